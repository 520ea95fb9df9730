#pragma once

#include <QString>

class TDBmod;

// What the company database upgrade needs to know.
struct CompanyUpgradeFolders {
    QString programFolder; // where a newly shipped "XPrbComp.mdb" is placed (trailing separator)
    QString dataFolder;    // where "PrbComp.mdb" lives (trailing separator)
};

struct CompanyUpgradeDefaults {
    bool includeLabor = true; // the IncludeLabor setting
    QString plant;            // the Plant setting
};

enum class CompanyUpgradeResult {
    NotNeeded,  // no new "XPrbComp.mdb" beside the program (or it was applied), or no "PrbComp.mdb" to move
    Upgraded,   // the companies are in the new file, which is now "PrbComp.mdb"
    Failed,     // the new file could not be filled; the old one is unchanged and still in use
    Incomplete, // the old file could not be put aside: the program should close (message shown)
};

// Moves every company into a newly shipped empty company database: the template is copied under
// a temporary name in the data folder and filled in one transaction; only then is the old
// "PrbComp.mdb" kept as "PrbComp.old.mdb" and the new file put in its place, and the template
// removed from the program folder. The company connection of the data module is closed during
// the move and opened again on the new file with its list.
CompanyUpgradeResult UpgradeCompanyDatabase(TDBmod& db, const CompanyUpgradeFolders& folders,
                                            const CompanyUpgradeDefaults& defaults, const QString& password);

// The settings IncludeLabor and Plant of section Settings.
CompanyUpgradeDefaults CompanyUpgradeDefaultsFromSettings();

// The file the old company database is kept as after an upgrade.
inline const QString OldCompanyDatabaseName = QStringLiteral("PrbComp.old.mdb");
