#pragma once

#include <QStringList>

// "version FILE": the version block embedded in an executable, read without running it.
int RunVersionCommand(const QStringList& arguments);
