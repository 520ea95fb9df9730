#pragma once

#include <QStringList>

// generate --companies PrbComp.mdb --matl MATL --source FOLDER --out FOLDER [--company NUMBER ...]
// [--jobs N]: the generation run of the company window, with a progress bar on a terminal and the
// same creation report. The arguments follow the word "generate". Returns 0 when every company
// got its book, 1 when one did not or the run could not start, 2 for usage.
int RunGenerateCommand(const QStringList& arguments);
