#include "MarkerFiles.h"

#include "AppState.h"

#include <QFileInfo>

bool MarkerExistsFor(const AppState& state, const QString& marker) {
    if (QFileInfo::exists(state.programFolder + marker))
        return true;
    return state.programFolderReadOnly && !state.userDataFolder.isEmpty() &&
           QFileInfo::exists(state.userDataFolder + marker);
}

bool MarkerExists(const QString& marker) {
    return MarkerExistsFor(App(), marker);
}
