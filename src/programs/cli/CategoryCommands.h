#pragma once

#include <QStringList>

// categories BOOK --list | --add CC NAME | --delete CC | --copy-to FOLDER: the category list of a
// price book, and its copy into every price book of a folder.
int RunCategoriesCommand(const QStringList& arguments);
// groups BOOK [--groups FILE] --list | --set GG --markup M --onfactor F: the list mark-up and
// on-factor discount of the part groups.
int RunGroupsCommand(const QStringList& arguments);
