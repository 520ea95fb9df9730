#include "AppState.h"

#include "shared/SystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppState& App() {
    static AppState state;
    return state;
}

QString DetectProgramFolder() {
    const QString overridden = qEnvironmentVariable("HALVORN_PROGRAM_DIR");
    const QString folder = overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
    return WithTrailingBackslash(QDir::cleanPath(QDir(folder).absolutePath()));
}

QString ResourceFolder(const AppState& state) {
    return state.resourceFolder.isEmpty() ? state.programFolder : state.resourceFolder;
}

QString InstalledResourceFolder(const QString& programFolder) {
    static const QString probe = QStringLiteral("PrbInit.mdb");
    const QDir program(programFolder);
    if (QFileInfo::exists(program.filePath(probe)))
        return QString();
    const QString shared = QDir::cleanPath(program.filePath(QStringLiteral("../share/halvorn-pricing")));
    if (!QFileInfo::exists(QDir(shared).filePath(probe)))
        return QString();
    return WithTrailingBackslash(shared);
}

bool IsPackageFolder(const QString& programFolder) {
    return !InstalledResourceFolder(programFolder).isEmpty();
}

QString RunningResourceFolder() {
    const QString program = DetectProgramFolder();
    const QString installed = InstalledResourceFolder(program);
    return installed.isEmpty() ? program : installed;
}

QString UserDataFolder() {
    return WithTrailingBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Halvorn Pricing/");
}
