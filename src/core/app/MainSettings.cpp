#include "MainSettings.h"

#include "AppState.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QFileInfo>
#include <QStandardPaths>

const QStringList& MenuOptionKeys() {
    using namespace OptionKey;
    static const QStringList keys{PricesTo3Decimals, ShowZorvan,   ShowPentrac,      ShowSprindleAbbr,
                                  ShowListNo,        ShowCategory, ShowGroup,        ShowPipeMaxLength,
                                  ShowMultiplier,    ShowSpanish,  RequireTwoClicks, EveryOtherInColor};
    return keys;
}

bool WrittenOnlyWhileVisible(const QString& key) {
    using namespace OptionKey;
    static const QStringList keys{PricesTo3Decimals, ShowZorvan,        ShowPentrac,    ShowSprindleAbbr,
                                  ShowListNo,        ShowPipeMaxLength, ShowMultiplier, EveryOtherInColor};
    return keys.contains(key);
}

bool AdminOnlyOption(const QString& key) {
    return key == OptionKey::ShowPipeMaxLength || key == OptionKey::ShowMultiplier || key == OptionKey::ShowSpanish;
}

const QStringList& EmailKeys() {
    static const QStringList keys{
        QStringLiteral("EmailJobName"),
        QStringLiteral("EmailPoNumber"),
        QStringLiteral("EmailAddress"),
        QStringLiteral("EmailName"),
        QStringLiteral("EmailBody"),
        QStringLiteral("EmailSendTo"),
        QStringLiteral("EmailSendToCC"),
        QStringLiteral("EmailSendToCC2"),
        QStringLiteral("EmailSendToChk"),
        QStringLiteral("EmailSendToCCChk"),
        QStringLiteral("EmailSendToCC2Chk"),
        QStringLiteral("EmailSMTPuseCustom"),
        QStringLiteral("EmailSMTPHost"),
        QStringLiteral("EmailSMTPPort"),
        QStringLiteral("EmailSMTPSSL"),
        QStringLiteral("EmailSMTPAuthorization"),
        QStringLiteral("EmailSMTPAuthAccount"),
        QStringLiteral("EmailSMTPAcceptSelfSigned"),
    };
    return keys;
}

SettingFolders DefaultFolders(const QString& programFolder, bool programFolderWritable, const QString& userDataFolder) {
    SettingFolders folders;
    folders.programFolder = WithTrailingBackslash(programFolder);
    if (programFolderWritable) {
        folders.defaultFolder = folders.programFolder;
        folders.matlPath = folders.programFolder + QStringLiteral("Matl.mdb");
    } else {
        const QString base = WithTrailingBackslash(
            userDataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                     : userDataFolder);
        folders.defaultFolder = base + QStringLiteral("Halvorn Pricing/");
        folders.matlPath = base + QStringLiteral("Sprindle/Matl.mdb");
    }
    return folders;
}

QString MatlPathFromSetting(const QString& value, const QString& defaultPath) {
    if (value.isEmpty())
        return defaultPath;
    const qsizetype slash = value.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return defaultPath;
    return value.left(slash + 1) + QStringLiteral("Matl.mdb");
}

namespace {

const QString S = Section::Settings;

QString folderSetting(const SettingsStore& store, const QString& key) {
    return WithTrailingBackslash(store.text(S, key));
}

// An installed copy keeps its files in a folder the user cannot write; books there cannot be
// saved or repaired.
bool insideReadOnlyFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && !info.isWritable();
}

} // namespace

MainSettings ReadMainSettings(SettingsStore& store, AppState& state) {
    MainSettings result;
    const SettingFolders folders = store.folders();
    state.defaultFolder = folders.defaultFolder;
    state.matlPath = folders.matlPath;
    state.dataFolder = folders.defaultFolder;
    state.prbFolder = folders.defaultFolder;
    state.poFolder = folders.defaultFolder;
    state.sourceDir = folders.programFolder;

    // An unreadable file gives every setting its default (the store has read nothing of it), so
    // options that are on by default stay on, and are written so at shutdown.
    if (!store.readable())
        ShowMessageBox(QStringLiteral("A problem occurred while reading the Windows Registry"),
                       QStringLiteral("Registry Repair may be needed"), MessageStyle::IconWarning);

    result.left = store.integer(S, QStringLiteral("Left"));
    result.top = store.integer(S, QStringLiteral("Top"));
    result.height = store.integer(S, QStringLiteral("MainHeight"));
    result.width = store.integer(S, QStringLiteral("MainWidth"));

    const QString matl =
        store.contains(S, QStringLiteral("MatlDirFile")) ? store.text(S, QStringLiteral("MatlDirFile")) : QString();
    state.matlPath = MatlPathFromSetting(matl, folders.matlPath);

    state.defaultPrb = store.text(S, QStringLiteral("DefaultPrb"));
    state.sourceDir = folderSetting(store, QStringLiteral("SourceDir"));
    state.poFolder = folderSetting(store, QStringLiteral("POFolder"));
    state.dataFolder = folders.defaultFolder;
    state.prbFolder = folderSetting(store, QStringLiteral("PRBFolder"));
    if (insideReadOnlyFolder(state.prbFolder)) {
        ShowMessageBox(QStringLiteral("Data files may not open properly in this folder with your version of "
                                      "Windows\r\n  ") +
                           state.prbFolder,
                       QStringLiteral("Invalid Folder"), MessageStyle::IconWarning);
    }

    state.prpFile = store.text(S, QStringLiteral("PRPfile"));
    for (const QString& key : EmailKeys())
        result.email.insert(key, store.text(S, key));
    for (const QString& key : MenuOptionKeys())
        result.options.insert(key, AdminOnlyOption(key) && !state.admin ? false : store.truth(S, key));
    result.options.insert(OptionKey::ReviewPO, store.truth(S, OptionKey::ReviewPO));
    result.options.insert(OptionKey::AddViaSelectMode, store.truth(S, OptionKey::AddViaSelectMode));
    result.fontSize = store.integer(S, QStringLiteral("FontSize"));

    if (!EnsureFolder(state.poFolder))
        state.poFolder = folders.defaultFolder;
    if (!EnsureFolder(state.dataFolder))
        state.dataFolder = folders.defaultFolder;
    if (!EnsureFolder(state.prbFolder)) {
        ShowMessageBox(QStringLiteral("Could not find folder: ") + state.prbFolder + QStringLiteral("\r\nWill use ") +
                           folders.defaultFolder + QStringLiteral(" instead."),
                       QStringLiteral("Folder not found"), MessageStyle::IconWarning);
        state.prbFolder = folders.defaultFolder;
        EnsureFolder(state.prbFolder);
    }

    result.poMarkup = store.text(Section::PrintPO, QStringLiteral("POMarkup"));
    result.rdoMarkup = store.text(Section::PrintPO, QStringLiteral("rdoMarkup"));
    return result;
}

bool WriteMainSettings(SettingsStore& store, const AppState& state, const MainSettings& settings,
                       const WindowGeometry& window) {
    if (!EnsureRegistryKey(store, S))
        return false;
    if (window.maximisedOrMinimised) {
        store.setText(S, QStringLiteral("MainState"), QStringLiteral("Max"));
    } else {
        if (window.active) {
            store.setInteger(S, QStringLiteral("Left"), window.left);
            store.setInteger(S, QStringLiteral("Top"), window.top);
        }
        store.setInteger(S, QStringLiteral("MainHeight"), window.height);
        store.setInteger(S, QStringLiteral("MainWidth"), window.width);
        store.setText(S, QStringLiteral("MainState"), QStringLiteral("Normal"));
    }
    store.setText(S, QStringLiteral("DefaultPrb"), state.defaultPrb);
    store.setText(S, QStringLiteral("SourceDir"), state.sourceDir);
    if (!state.matlPath.startsWith(QLatin1String("lbl")))
        store.setText(S, QStringLiteral("MatlDirFile"), state.matlPath);
    store.setText(S, QStringLiteral("POFolder"), state.poFolder);
    store.setText(S, QStringLiteral("DataFolder"), state.dataFolder);
    store.setText(S, QStringLiteral("PRBFolder"), state.prbFolder);
    store.setText(S, QStringLiteral("PRPfile"), state.prpFile);
    for (const QString& key : EmailKeys()) {
        if (settings.email.contains(key))
            store.setText(S, key, settings.email.value(key));
    }
    for (const QString& key : MenuOptionKeys()) {
        if (!settings.options.contains(key))
            continue;
        if (WrittenOnlyWhileVisible(key) && !settings.visible.value(key, false))
            continue;
        store.setTruth(S, key, settings.options.value(key));
    }
    store.setInteger(S, QStringLiteral("FontSize"), settings.fontSize);
    store.setTruth(S, OptionKey::ReviewPO, settings.options.value(OptionKey::ReviewPO));
    store.setTruth(S, OptionKey::AddViaSelectMode, settings.options.value(OptionKey::AddViaSelectMode));
    return store.sync();
}
