/*
 * Lists the price books of a folder for the picker, saves the chosen book as the default in both
 * the app state and the settings store, and picks the message for a folder with no books, which
 * depends on whether the user is an administrator.
 */
#include "PriceBookPicker.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QFileInfo>

PriceBookList ListPriceBooks(const QString& prbFolder, const QString& programFolder, const QString& defaultPrb) {
    PriceBookList list;
    QString folder = prbFolder;
    // An empty, missing or unreadable price book folder falls back to the program folder, which is
    // then the listed folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(folder).isReadable())
        folder = programFolder;
    list.folder = WithTrailingBackslash(folder);
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.prb")}, QDir::Files | QDir::Readable,
                                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        list.files << entry.fileName();
    // A lone book is highlighted even when it is not the default; otherwise the default is found
    // by an exact, case-sensitive match, so files {"A.prb", "B.prb"} with default "b.prb" give -1,
    // nothing highlighted.
    if (list.files.size() == 1)
        list.highlighted = 0;
    else
        list.highlighted = int(list.files.indexOf(defaultPrb));
    return list;
}

void ChoosePriceBook(AppState& state, SettingsStore& store, const QString& folder, const QString& fileName) {
    // The folder is saved with its trailing separator, the same form ListPriceBooks returns.
    state.prbFolder = WithTrailingBackslash(folder);
    state.defaultPrb = fileName;
    WriteRegistryValue(store, QStringLiteral("Settings"), QStringLiteral("DefaultPrb"), state.defaultPrb);
    WriteRegistryValue(store, QStringLiteral("Settings"), QStringLiteral("PRBFolder"), state.prbFolder);
}

NoPriceBooksMessage NoPriceBooks(bool admin, const QString& prbFolder) {
    if (admin)
        return {QStringLiteral("No Price Books in ") + prbFolder +
                    QStringLiteral("\r\nCreate Price Books via Admin Options, Import"),
                QStringLiteral("No Price Books")};
    return {QStringLiteral("Please request a PRB file from Halvorn Fire and Fabrication"),
            QStringLiteral("Price Book File missing")};
}
