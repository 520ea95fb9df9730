#pragma once

#include <QString>

// Program-wide run-time state: one instance for the life of the process, read by every part of
// the program. Folder texts end with a separator.
struct AppState {
    QString programFolder;   // folder of the executable (or HALVORN_PROGRAM_DIR)
    QString mdbFolder;       // same as the program folder
    bool networkRun = false; // the program folder lies on a network file system
    QString applicationTitle = QStringLiteral("Halvorn Pricing");
    QString programVersion;             // "2.2.2"
    QString helpFolder;                 // resource folder + "help/"
    bool admin = false;                 // "Admin.xxx" at start; never changes
    bool viewAsCustomer = true;         // starts as !admin
    bool cleanTitle = false;            // "CleanTitle.xxx"
    bool logging = false;               // the program log is open
    bool programFolderReadOnly = false; // an installed copy: data goes to the user's data folder
    // Templates, help pages and "PRBCats.mdb": the program folder, or the shared data folder of
    // an installed copy (share/halvorn-pricing/ beside the bin folder). Empty: the program folder.
    QString resourceFolder;
    // "~/.local/share/Halvorn Pricing/": where an installed copy writes its files and where its
    // marker files may lie as well.
    QString userDataFolder;

    QString defaultFolder; // base of the folder settings
    QString prbFolder;
    QString dataFolder;
    QString poFolder;
    QString sourceDir;
    QString defaultPrb = QStringLiteral("Defprices.prb");
    QString matlPath; // path of Matl.mdb
    QString prpFile = QStringLiteral("PRBprint.prp");

    QString prbTemplate; // resource folder + "PrbInit.mdb"
    QString prpTemplate; // resource folder + "PrpInit.mdb"
    QString shortDateFormat = QStringLiteral("MM/dd/yy");
    QString osShortName; // "Debian12"; empty when unknown
    QString osProductName;

    // Error reporting: set whenever the error filter runs; the query text being opened; and
    // a message that replaces every error message while a folder choice is under way.
    bool errorFlag = false;
    QString lastQueryText;
    bool customMessageMode = false;
    QString customMessage;
    QString supportEmail = QStringLiteral("support@halvornfire.com");
};

AppState& App();

// The folder of the running program with a trailing separator: HALVORN_PROGRAM_DIR when set,
// otherwise the executable's folder.
QString DetectProgramFolder();

// The folder of the templates and help pages of the state (its program folder unless set).
QString ResourceFolder(const AppState& state);

// The shared data folder of a copy installed in a prefix ("<prefix>/bin" holding the programs,
// "<prefix>/share/halvorn-pricing/" their templates), with a trailing separator; empty when the
// templates lie in the program folder itself (a build tree or a copied folder) or nowhere.
QString InstalledResourceFolder(const QString& programFolder);

// A program folder with the layout of an installed copy (a package, or `cmake --install`): its
// files belong to the package manager, so nothing is written or updated there.
bool IsPackageFolder(const QString& programFolder);

// The templates' folder of the running program: its shared data folder when it is an installed
// copy, else its own folder (for the command line, which has no AppState set up).
QString RunningResourceFolder();

// The user's data folder "Halvorn Pricing/" under the XDG data folder, with a trailing separator.
QString UserDataFolder();
