#pragma once

#include "UpdateHosts.h"

#include <QString>

struct AppState;

// What the update check needs of the main window.
class UpdateCheckHost {
public:
    virtual ~UpdateCheckHost() = default;
    virtual void setBusy(bool busy) = 0;
    // Closes the main window; the program ends (the checker is taking over, or the user went to
    // the web site).
    virtual void closeProgram() = 0;
    // The material database file was replaced: its synonyms are read again.
    virtual void materialDatabaseReplaced() = 0;
};

// The price book program's "Update Check": compares its version (and, for administrators, the
// material database's) with the version list of the update host, hands a program update over to
// the checker and updates the material database itself.
class PriceBookUpdateCheck {
public:
    PriceBookUpdateCheck(AppState& app, UpdateCheckHost& host, UpdateHosts hosts);

    void run();

    // The location of the last check (the fallback once the primary failed).
    QString location() const { return m_location; }

private:
    void check();
    qint64 materialVersion();
    bool fetchVersionList(const QString& listPath);
    bool updateMaterialDatabase(qint64 published, qint64 installed);
    // Where the downloaded list is kept: the program folder, or the user's data folder.
    QString updateFilesFolder() const;
    void goToWebSite(const QString& address);

    AppState& m_app;
    UpdateCheckHost& m_host;
    UpdateHosts m_hosts;
    QString m_location;
};

// Puts a newer checker delivered beside the program ("HalvVersionX") in the place of the checker;
// true when the checker exists in the program folder.
bool PrepareChecker(const QString& programFolder);

// AdminVersion of the material database's System table; -1 when the file cannot be read.
qint64 ReadMaterialVersion(const QString& path);
