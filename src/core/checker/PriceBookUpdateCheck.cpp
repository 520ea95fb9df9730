/*
 * Runs the manual update check: downloads the version list from the primary or fallback host,
 * compares the program version and, for administrators, the material database version with the
 * published ones, then shows messages, starts the separate checker program or runs MaterialUpdate.
 * m_location holds the host that answered and is used afterwards for the material download and the
 * web links. The host's busy state is turned off around each message box and back on before
 * further work.
 */
#include "PriceBookUpdateCheck.h"
#include "app/SettingsStore.h"

#include "Download.h"
#include "MaterialUpdate.h"
#include "SignedArchive.h"
#include "UpdateSignature.h"
#include "VersionList.h"

#include "app/AppState.h"
#include "engine/DataSet.h"
#include "files/OpenDatabase.h"
#include "shared/FieldValues.h"
#include "shared/ProgramRunner.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"
#include "shared/VersionNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

const QString crlf = QStringLiteral("\r\n");

// Not an error a user could act on: the check simply ends.
struct CheckEnded {};

} // namespace

// Returns -1 when the file cannot be opened, the System table is empty or a read throws; the data
// set and connection are closed on each of these paths.
qint64 ReadMaterialVersion(const QString& path) {
    Connection connection;
    if (!OpenDatabaseFile(connection, path, DatabasePassword()))
        return -1;
    DataSet system(&connection);
    qint64 version = -1;
    try {
        if (system.open(QStringLiteral("SELECT * FROM System")) && !system.isEmpty())
            version = FieldInt(system.field(QStringLiteral("AdminVersion")));
    } catch (const std::exception&) {
        version = -1;
    }
    system.close();
    connection.close();
    return version;
}

// A checker delivered under the new name replaces the present one before use; the result is
// whether a checker exists afterwards, so a failed rename still succeeds when the old checker is
// there.
bool PrepareChecker(const QString& programFolder) {
    const QDir folder(programFolder);
    const QString checker = folder.filePath(ProgramFile::Checker);
    const QString delivered = folder.filePath(ProgramFile::NewChecker);
    if (QFileInfo::exists(delivered)) {
        // One rename replaces the old checker at once; a failure leaves it as it was.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(delivered).toStdString(), QFile::encodeName(checker).toStdString(),
                                error);
        // Execute bits are added only after a successful rename; a checker already in place keeps
        // its permissions.
        if (!error)
            QFile::setPermissions(checker, QFile::permissions(checker) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                               QFileDevice::ExeOther | QFileDevice::ReadOwner);
    }
    return QFileInfo::exists(checker);
}

PriceBookUpdateCheck::PriceBookUpdateCheck(AppState& app, UpdateCheckHost& host, UpdateHosts hosts)
    : m_app(app)
    , m_host(host)
    , m_hosts(std::move(hosts)) {}

// setBusy brackets the whole check; CheckEnded and any other std::exception end it without a
// message, and busy is cleared either way.
void PriceBookUpdateCheck::run() {
    m_host.setBusy(true);
    try {
        check();
    } catch (const CheckEnded&) {
    } catch (const std::exception&) {
        // A failure while checking ends the check without a message.
    }
    m_host.setBusy(false);
}

qint64 PriceBookUpdateCheck::materialVersion() {
    // Non-administrators get 99999, so m < d is false whenever the published number is at most
    // 99999 and the material branches in check stay closed.
    if (!m_app.admin)
        return 99999;
    if (QFileInfo::exists(m_app.matlPath))
        return std::max<qint64>(0, ReadMaterialVersion(m_app.matlPath));
    // A configured path that is missing is reported, with busy cleared around the message; an
    // empty path returns 0 silently.
    if (!m_app.matlPath.isEmpty()) {
        m_host.setBusy(false);
        ShowMessageBox(QStringLiteral("Unable to find: ") + m_app.matlPath, QStringLiteral("Missing Matl.mdb file"),
                       MessageStyle::IconWarning);
        m_host.setBusy(true);
    }
    return 0;
}

bool PriceBookUpdateCheck::fetchVersionList(const QString& listPath) {
    const QUrl url = UpdateFileUrl(m_location, QStringLiteral("Versions.txt"));
    DownloadOptions options;
    options.maxBytes = VersionList::MaxBytes;
    // IsVersionList is needed because an error page is also saved as a successful download;
    // maxBytes keeps a wrong answer small.
    return url.isValid() && DownloadWithProgress(url, listPath, options).ok && IsVersionList(listPath);
}

void PriceBookUpdateCheck::goToWebSite(const QString& address) {
    OpenWebAddress(address);
}

QString PriceBookUpdateCheck::updateFilesFolder() const {
    // An installed copy, or one the user cannot write beside, keeps the list in the data folder.
    if (!m_app.programFolderReadOnly)
        return m_app.programFolder;
    // Otherwise userDataFolder, or dataFolder when that is empty, is used and created when
    // missing.
    const QString folder = m_app.userDataFolder.isEmpty() ? m_app.dataFolder : m_app.userDataFolder;
    QDir().mkpath(folder);
    return folder;
}

void PriceBookUpdateCheck::check() {
    const QString programFolder = m_app.programFolder;
    const bool packaged = IsPackageFolder(programFolder);
    if (!m_app.programFolderReadOnly)
        DeleteFileQuietly(QDir(programFolder).filePath(ProgramFile::ObsoleteUpdater));
    const qint64 m = materialVersion();

    m_location = m_hosts.startAtFallback ? m_hosts.fallback : m_hosts.primary;
    const QString listPath = QDir(updateFilesFolder()).filePath(QStringLiteral("Halvorn.ini"));
    DeleteFileQuietly(listPath);
    // The first host, the fallback when startAtFallback is set, is tried, then the fallback;
    // m_location stays on the host that answered.
    if (!fetchVersionList(listPath)) {
        m_location = m_hosts.fallback;
        if (!fetchVersionList(listPath)) {
            m_host.setBusy(false);
            if (ShowMessageBox(QStringLiteral("Unable to determine if a newer version is available.") + crlf +
                                   QStringLiteral("This may be due to Firewall settings on your computer or company "
                                                  "network.") +
                                   crlf +
                                   QStringLiteral("Also, be sure that your Internet connection is currently "
                                                  "active.") +
                                   crlf + crlf + QStringLiteral("Do you wish to visit the web site now?"),
                               QStringLiteral("Current Version Undetermined"),
                               MessageStyle::YesNoQuestion) == MessageResult::Yes)
                goToWebSite(m_hosts.webSite);
            return;
        }
    }

    // v is the published program version and d the published material version.
    const VersionList list = VersionList::read(listPath);
    const qint64 v = list.number(QStringLiteral("HalvornPricing"));
    const qint64 d = list.number(QStringLiteral("SprindleData"));
    // An installed copy is updated by its package, and nothing can be installed without a key:
    // the checker is neither prepared nor offered.
    const bool canInstall = HasUpdateKey() && !packaged;
    // c means the checker can actually run: a key, no package and a checker file in place.
    const bool c = canInstall && PrepareChecker(programFolder);
    const qint64 p = VersionToInt(m_app.programVersion);
    const QString version = m_app.programVersion;
    bool updated = false;

    // Nothing to offer when the program is current and the material database is current or the
    // user is no administrator; if both published numbers are 0 the list gave nothing usable and
    // verification is reported as failed.
    if (p >= v && !(m_app.admin && m < d)) {
        m_host.setBusy(false);
        if (v != 0 || d != 0) {
            ShowMessageBox(QStringLiteral("Versions appear to be up to date."), QStringLiteral("Verified"),
                           MessageStyle::Ok);
        } else if (ShowMessageBox(QStringLiteral("Version verification check failed.") + crlf +
                                      QStringLiteral("Do you wish to leave this program and go to the update web "
                                                     "site?"),
                                  QStringLiteral("Check Version ") + version,
                                  MessageStyle::YesNoQuestion) == MessageResult::Yes) {
            goToWebSite(m_location);
            m_host.closeProgram();
        }
        return;
    }

    // Only informs; the check goes on so an administrator's material update can still run.
    if (p < v && !canInstall) {
        m_host.setBusy(false);
        ShowMessageBox(packaged
                           ? PackageUpdateText(QDir::toNativeSeparators(programFolder), v, m_hosts.webSite)
                           : QStringLiteral("Version ") + IntToVersion(v) + QStringLiteral(" is available.") + crlf +
                                 QStringLiteral("This copy cannot install updates itself; updates come with the "
                                                "distributor's package."),
                       QStringLiteral("Update from Version ") + version, MessageStyle::Ok);
        m_host.setBusy(true);
    }

    // A started checker closes this program; a failed start shows a message and the check
    // continues.
    if (p < v && c) {
        m_host.setBusy(false);
        if (ShowMessageBox(QStringLiteral("Version ") + IntToVersion(v) + QStringLiteral(" is available.") + crlf +
                               QStringLiteral("Do you wish to update?"),
                           QStringLiteral("Update from Version ") + version,
                           MessageStyle::YesNoQuestion) == MessageResult::Yes) {
            if (RunProgram(QDir(programFolder).filePath(ProgramFile::Checker), {QStringLiteral("HalvornPricing")})) {
                m_host.closeProgram();
                return;
            }
            ShowMessageBox(QStringLiteral("Update was unsuccessful"), QStringLiteral("Failure"), MessageStyle::Ok);
        }
        m_host.setBusy(true);
    }

    // The material database is a data file in the user's folder: it is updated in an installed
    // copy too, but only with a key to check it.
    if (m_app.admin && m < d && HasUpdateKey()) {
        updated = updateMaterialDatabase(d, m);
        if (updated)
            m_host.materialDatabaseReplaced();
    }

    m_host.setBusy(false);
    // updated covers only the material database; these messages explain what stayed as it was.
    if (!updated) {
        if (p >= v) {
            ShowMessageBox(QStringLiteral("Version ") + IntToVersion(v) + QStringLiteral(" is the current version."),
                           QStringLiteral("Version is current"), MessageStyle::Ok);
        } else if (!c && canInstall) {
            if (ShowMessageBox(QStringLiteral("Version ") + IntToVersion(v) + QStringLiteral(" is available.") + crlf +
                                   QStringLiteral("Do you wish to leave this program and go to the update web "
                                                  "site?"),
                               QStringLiteral("Update needed from Version ") + version,
                               MessageStyle::YesNoQuestion) == MessageResult::Yes) {
                goToWebSite(m_location);
                m_host.closeProgram();
                return;
            }
        }
        if (m_app.admin) {
            if (m < d) {
                if (ShowMessageBox(QStringLiteral("Material table ") + QString::number(d) +
                                       QStringLiteral(" is available.") + crlf +
                                       QStringLiteral("Do you wish to leave this program and go to the update web "
                                                      "site to install Sprindle?"),
                                   QStringLiteral("Update needed from Material table ") + QString::number(m),
                                   MessageStyle::YesNoQuestion) == MessageResult::Yes) {
                    goToWebSite(m_location);
                    m_host.closeProgram();
                    return;
                }
            } else {
                ShowMessageBox(QStringLiteral("Material table Version ") + QString::number(d) +
                                   QStringLiteral(" is the current version."),
                               QStringLiteral("Material table is current"), MessageStyle::Ok);
            }
        }
    } else if (p >= v) {
        ShowMessageBox(QStringLiteral("Versions have been brought up to date."), QStringLiteral("Updated"),
                       MessageStyle::Ok);
    }
}

// Runs against m_location, the host that gave the version list.
bool PriceBookUpdateCheck::updateMaterialDatabase(qint64 published, qint64 installed) {
    MaterialUpdate update(m_app, m_location);
    return update.run(published, installed);
}
