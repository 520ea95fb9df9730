/*
 * Fills the shared AppState at process start from the program folder and the marker files, and
 * drives the program log through its lifetime. StartProgramLog opens the log. Then either
 * FinishProgramLog, after the first book load, or CloseProgramLogAtExit, when the window closes,
 * writes the closing lines. Each of these clears logging, so whichever runs second does nothing
 * and the log is closed once. The file also builds the main caption and splits a book path given
 * on the command line.
 */
#include "StartUp.h"

#include "AppState.h"
#include "MarkerFiles.h"
#include "ProgramLog.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QFileInfo>

void InitProgramState(AppState& state, const QString& programFolder, const QString& programVersion) {
    state.applicationTitle = QStringLiteral("Halvorn Pricing");
    state.programFolder = WithTrailingBackslash(programFolder);
    // The database folder starts out as the program folder.
    state.mdbFolder = state.programFolder;
    state.networkRun = IsNetworkPath(state.programFolder);
    const QString installed = InstalledResourceFolder(state.programFolder);
    // Resources come from the installed folder when one is found, else from the program folder
    // itself.
    state.resourceFolder = installed.isEmpty() ? state.programFolder : installed;
    // An installed copy keeps its data out of the system folders even for a user (root) who
    // could write there.
    state.programFolderReadOnly = !installed.isEmpty() || !QFileInfo(state.programFolder).isWritable();
    state.userDataFolder = UserDataFolder();
    state.helpFolder = state.resourceFolder + QStringLiteral("help/");
    state.programVersion = programVersion;
    state.admin = MarkerExistsFor(state, Marker::Admin);
    // At start the customer view is always the opposite of the admin marker.
    state.viewAsCustomer = !state.admin;
    state.cleanTitle = MarkerExistsFor(state, Marker::CleanTitle);
    state.prbTemplate = state.resourceFolder + QStringLiteral("PrbInit.mdb");
    state.prpTemplate = state.resourceFolder + QStringLiteral("PrpInit.mdb");
    state.shortDateFormat = QStringLiteral("MM/dd/yy");
}

bool MustTerminateAtStart(const AppState& state) {
    return state.networkRun && MarkerExistsFor(state, Marker::Terminate);
}

QString ProgramLogFolder(const AppState& state) {
    // A writable program folder holds the log itself. A read-only one uses the user data folder,
    // unless that is empty, in which case the program folder is returned anyway.
    if (!state.programFolderReadOnly || state.userDataFolder.isEmpty())
        return state.programFolder;
    QDir().mkpath(state.userDataFolder);
    return state.userDataFolder;
}

void StartProgramLog(AppState& state) {
    // Cleared first, so a NoLog marker and a failed open both leave logging false.
    state.logging = false;
    if (MarkerExistsFor(state, Marker::NoLog))
        return;
    state.logging = Log().open(ProgramLogFolder(state) + QStringLiteral("HalvornPricing.log"), state.applicationTitle,
                               state.programVersion);
}

void FinishProgramLog(AppState& state, const QString& loadedBookPath) {
    if (!state.logging)
        return;
    Log().close({loadedBookPath.isEmpty() ? QStringLiteral("Database not loaded")
                                          : QStringLiteral("Database successfully loaded: ") + loadedBookPath,
                 QStringLiteral("Closing logging")});
    // Clearing the flag makes a later CloseProgramLogAtExit a no-op.
    state.logging = false;
}

void CloseProgramLogAtExit(AppState& state) {
    if (!state.logging)
        return;
    Log().close({QStringLiteral("FormClose called"), QStringLiteral("Closing logging")});
    state.logging = false;
}

QString MainCaption(const AppState& state, const QString& bookFileName) {
    QString caption = QStringLiteral("Halvorn Fire Prices ");
    if (!state.cleanTitle)
        caption += state.programVersion;
    if (!bookFileName.isEmpty())
        caption += QStringLiteral("    Book: ") + bookFileName;
    return caption;
}

BookPath SplitBookPath(const QString& argument) {
    // Resolving against the current folder turns a relative argument into an absolute one. For
    // example, "books/a.prb" run from "/home/u" gives the folder "/home/u/books" plus the
    // separator WithTrailingBackslash adds, and the file name "a.prb".
    const QFileInfo info(QDir::current(), argument);
    return {WithTrailingBackslash(info.absolutePath()), info.fileName()};
}

QString ParameterMessage(const BookPath& path) {
    // The lines are joined with CR LF pairs.
    return QStringLiteral("Parameter Dir:\r\n") + path.folder + QStringLiteral("\r\nParameter File:\r\n") +
           path.fileName;
}
