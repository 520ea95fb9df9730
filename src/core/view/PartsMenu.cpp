/*
 * Builds the context menu's state from the click and the selection: a Description click keeps
 * everything hidden; otherwise Find shows, and with 3 rows the captions read "Set selected 3 items
 * Print to Checked".
 */
#include "PartsMenu.h"

PartsMenuState PreparePartsMenu(bool rightClickOnDescription, int selectedRows) {
    PartsMenuState state;
    if (rightClickOnDescription)
        return state;
    if (selectedRows > 1) {
        const QString count = QString::number(selectedRows);
        state.printCommandsVisible = true;
        state.checkedCaption = QStringLiteral("Set selected ") + count + QStringLiteral(" items Print to Checked");
        state.uncheckedCaption = QStringLiteral("Set selected ") + count + QStringLiteral(" items Print to Unchecked");
    }
    state.findVisible = true;
    return state;
}
