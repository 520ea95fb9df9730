#pragma once

#include <QTextStream>

// The command line's standard output and error: one stream of each for the whole program (every
// stream keeps a buffer of its own, so two on the same file could print out of order).
QTextStream& out();
QTextStream& err();
