#pragma once

#include <QString>

// The grid's right-button menu as it opens: no commands over a Description cell; the two Print
// commands only for more than one selected row, with the count in their captions; otherwise
// "Find Pentrac value".
struct PartsMenuState {
    bool printCommandsVisible = false;
    QString checkedCaption;
    QString uncheckedCaption;
    bool findVisible = false;
};

PartsMenuState PreparePartsMenu(bool rightClickOnDescription, int selectedRows);
