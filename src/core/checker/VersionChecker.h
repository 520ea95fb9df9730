#pragma once

#include "CheckerApps.h"
#include "UpdateHosts.h"
#include "UpdateManifest.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the checker's window shows while an update runs. The defaults do nothing, so the command
// line can run the same logic without a window.
class CheckerView {
public:
    virtual ~CheckerView() = default;
    // The program list, "Update", "Website", "Close" and the beta box.
    virtual void setControlsEnabled(bool enabled) { Q_UNUSED(enabled); }
    // lblStatus2 (line 2) or lblStatus3 (line 3).
    virtual void setStatus(int line, const QString& text, bool visible) {
        Q_UNUSED(line);
        Q_UNUSED(text);
        Q_UNUSED(visible);
    }
    virtual void showProgress(bool show) { Q_UNUSED(show); }
    virtual void setProgress(int percent) { Q_UNUSED(percent); }
    virtual void showAbort(bool show) { Q_UNUSED(show); }
};

// The texts of the window for the selected program.
struct CheckerDisplay {
    QString caption;          // lblCaption
    QString officialLabel;    // lblOfficialVersion
    QString publishedVersion; // lblCurrentVersion
    QString exePath;          // lblAppEXE
    QString exeVersion;       // lblExeVersion
    bool updateEnabled = false;
};

// The version checker: knows the suite's programs, reads the published versions, compares them
// with the installed executables and installs a program's signed update archive into its folder.
// Started with a program key it updates that program without questions and starts it again; it
// updates itself through a second copy of its own executable.
class VersionChecker {
public:
    struct Environment {
        QString folder;      // the checker's own folder
        QString ownFileName; // the file name it runs under ("HalvVersion" or the updater copy)
        QString ownVersion;  // its file version without a final ".0"
    };

    explicit VersionChecker(Environment environment, CheckerView* view = nullptr);

    enum class ListFetch { Now, Later };
    // Window creation: the table, the settings, and (unless Later) the version list from the
    // update location. The window fetches the list once it is shown, so Abort can be pressed.
    void start(const QStringList& arguments, ListFetch fetch = ListFetch::Now);
    // Downloads the version list (capped, under a temporary name) and reads the published versions.
    void fetchVersionList();
    // Window showing: the argument switches command-line mode and beta, and picks the row.
    void show();

    bool commandLineMode() const { return m_commandLine; }
    bool versionListRead() const { return m_listRead; }
    QString versionListUrl() const;
    const QList<CheckerApp>& apps() const { return m_apps; }
    int selectedRow() const { return m_row; }
    QString key() const { return m_key; }
    bool beta() const { return m_beta; }
    const UpdateHosts& hosts() const { return m_hosts; }

    // Refreshes and returns the display; the launcher rule may change the row's path.
    CheckerDisplay display();
    void selectRow(int row);
    void setBeta(bool on);
    // A chosen executable; false when the file does not exist.
    bool chooseExecutable(const QString& path);

    // The interactive self-update check; true when the window must close (the updater runs).
    bool selfUpdateCheck();
    // Update button: downloads and installs the selected program's archive; true when installed.
    bool update();
    // The unattended update of command-line mode; the window closes afterwards.
    void unattendedUpdate();
    // The executable the unattended update starts again; empty for an unknown key.
    QString restartPath() const;

    // "App" and every row's executable; only in interactive mode.
    void saveSettings() const;
    static QString settingsPath();

private:
    void readSettings();
    QString listFolder() const;
    QString resolveLauncher(const QString& path);
    // Refuses (with a message) what cannot be installed into folder: no key, no version list, or
    // a folder the package manager owns.
    bool mayInstallInto(const QString& folder, qint64 published);
    bool downloadAndInstall(const ManifestExpectation& expected, const QString& targetFolder);
    // The signed manifest, from the update location or else the fallback; source is where it
    // came from. Shows why it was refused.
    std::optional<UpdateManifest> fetchManifest(const ManifestExpectation& expected, const QString& folder,
                                                QString& source);
    // Downloads the archive the manifest names (with the small-answer retry at the fallback);
    // false on failure or abort.
    bool downloadArchive(const UpdateManifest& manifest, const QString& localFile, QString& source);
    CheckerApp& row() { return m_apps[m_row]; }

    Environment m_env;
    CheckerView* m_view;
    CheckerView m_noView;
    QList<CheckerApp> m_apps;
    UpdateHosts m_hosts;
    QString m_location;
    QString m_argument;
    QString m_key;
    QString m_archiveName;
    int m_row = 0;
    bool m_beta = false;
    bool m_commandLine = false;
    bool m_knownKey = true;
    bool m_updateDone = false;
    bool m_listRead = false;
};
