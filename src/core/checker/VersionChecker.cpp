/*
 * Checks a suite of programs against a published version list and installs their signed update
 * archives. start reads the settings and usually the version list; show turns a command-line
 * argument into the key, the beta flag and the row; display builds the window texts from that
 * state. update and selfUpdateCheck pass through mayInstallInto and downloadAndInstall. That
 * method fetches the verified manifest, downloads the archive from the host the manifest came
 * from, checks the archive's size and hash, then stages and installs it. The selected row, key,
 * beta flag, location and list flag are shared state, so start, optionally fetchVersionList, then
 * show must come before any update.
 */
#include "VersionChecker.h"

#include "DesktopShortcuts.h"
#include "Download.h"
#include "SignedArchive.h"
#include "StagedArchive.h"
#include "TVersionInfo.h"
#include "UpdateSignature.h"
#include "VersionList.h"

#include "app/AppState.h"
#include "shared/ProgramRunner.h"
#include "shared/Prompter.h"
#include "shared/Updating.h"
#include "shared/VersionInfo.h"
#include "shared/VersionNumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <filesystem>
#include <system_error>

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString notAvailable = QStringLiteral("Not Available");
const QString archiveFileName = QStringLiteral("Download.zip");
// An answer this small is an error page rather than an archive.
constexpr qint64 smallestArchive = 10000;

// Only the first smallestArchive bytes are read. A file that cannot be opened counts as having no
// "404".
bool anyLineContains404(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(smallestArchive);
    for (const QByteArray& line : text.split('\n')) {
        if (line.contains("404"))
            return true;
    }
    return false;
}

// Replaces target with a copy of source in one rename, so a failure leaves target as it was.
bool replaceWithCopy(const QString& source, const QString& target) {
    // For example, the target "…/HalvVersion" is first copied to "…/HalvVersion.new"; any leftover
    // from an earlier try is removed first.
    const QString temporary = target + QStringLiteral(".new");
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which QFile::rename would refuse to do.
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

// A null view is replaced by the do-nothing member view, so m_view is never null.
VersionChecker::VersionChecker(Environment environment, CheckerView* view)
    : m_env(std::move(environment))
    , m_view(view ? view : &m_noView) {
    // The trailing slash lets later code join the folder and a file name directly.
    if (!m_env.folder.endsWith(QLatin1Char('/')))
        m_env.folder += QLatin1Char('/');
}

QString VersionChecker::settingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/HalvVersion/HalvVersion.ini");
}

void VersionChecker::start(const QStringList& arguments, ListFetch fetch) {
    // A missing argument gives an empty string, which show treats as interactive mode.
    m_argument = arguments.value(0);
    // "HalvornPricing Beta" typed as two words means the same as "HalvornPricingBeta".
    if (arguments.value(1) == QLatin1String("Beta"))
        m_argument += QStringLiteral("Beta");
    // Every call resets the table and the modes, so a second start begins afresh.
    m_apps = CheckerAppTable();
    m_beta = false;
    m_commandLine = false;
    readSettings();
    if (fetch == ListFetch::Now)
        fetchVersionList();
}

void VersionChecker::readSettings() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    m_key = settings.value(QStringLiteral("App"), QStringLiteral("Sprindle")).toString();
    for (CheckerApp& app : m_apps)
        app.exePath =
            settings.value(app.key + QStringLiteral("_EXE"), DefaultExecutablePath(app.key, m_env.folder)).toString();
    m_hosts.primary = UpdateBaseAddress(settings.value(QStringLiteral("UpdateHost"), DefaultUpdateHost()).toString());
    m_hosts.fallback =
        UpdateBaseAddress(settings.value(QStringLiteral("UpdateHost2"), DefaultUpdateHost2()).toString());
    m_hosts.webSite = settings.value(QStringLiteral("WebSite"), DefaultUpdateWebSite()).toString();
    // The mere presence of this marker file in the checker's folder makes the fallback host the
    // starting location.
    m_hosts.startAtFallback = QFileInfo::exists(m_env.folder + QStringLiteral("HostDomainName2.xxx"));
    m_location = m_hosts.startAtFallback ? m_hosts.fallback : m_hosts.primary;
}

void VersionChecker::saveSettings() const {
    // Command-line runs leave the settings alone, so the key of one unattended update never
    // becomes the remembered "App".
    if (m_commandLine)
        return;
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("App"), m_key);
    for (const CheckerApp& app : m_apps)
        settings.setValue(app.key + QStringLiteral("_EXE"), app.exePath);
    settings.endGroup();
    settings.sync();
}

QString VersionChecker::versionListUrl() const {
    return UpdateFileUrl(m_location, QStringLiteral("Versions.txt")).toString();
}

QString VersionChecker::listFolder() const {
    // The list lies beside the checker; an installed copy (or one in a folder the user cannot
    // write) keeps it in the user's cache folder.
    if (!IsPackageFolder(m_env.folder) && QFileInfo(m_env.folder).isWritable())
        return m_env.folder;
    // The folder is created if missing, because the download writes the list straight into it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

void VersionChecker::fetchVersionList() {
    const QString listPath = listFolder() + QStringLiteral("Versions.ini");
    const QUrl url = UpdateFileUrl(m_location, QStringLiteral("Versions.txt"));
    DownloadOptions options;
    options.maxBytes = VersionList::MaxBytes;
    // A failed download leaves no list, so nothing of an earlier or a cut one is read.
    m_listRead = url.isValid() && DownloadWithProgress(url, listPath, options).ok && IsVersionList(listPath);
    // No list at the update location (an error page): the fallback location may have it.
    if (!m_listRead && !UpdatingAbortRequested() && m_location == m_hosts.primary && !m_hosts.fallback.isEmpty()) {
        const QUrl fallback = UpdateFileUrl(m_hosts.fallback, QStringLiteral("Versions.txt"));
        m_listRead =
            fallback.isValid() && DownloadWithProgress(fallback, listPath, options).ok && IsVersionList(listPath);
    }
    // Without a list, every program's numbers are read from an empty VersionList.
    const VersionList list = m_listRead ? VersionList::read(listPath) : VersionList();
    for (CheckerApp& app : m_apps) {
        app.official = list.number(app.key);
        app.beta = list.number(app.key + QStringLiteral("Beta"));
        app.externalFiles = list.number(app.key + QStringLiteral("ExternalFiles"));
    }
}

void VersionChecker::show() {
    if (!m_argument.isEmpty()) {
        m_commandLine = true;
        // "SprindleBeta" becomes the key "Sprindle" with beta on; chopped(4) drops the last four
        // characters.
        if (m_argument.contains(QLatin1String("Beta"))) {
            m_beta = true;
            m_key = m_argument.chopped(4);
        } else {
            m_key = m_argument;
        }
    }
    const int row = CheckerRowOf(m_apps, m_key);
    // Only the offered programs can be picked by a key; anything else leaves the first row and,
    // on the command line, installs nothing.
    m_knownKey = row >= 0 && row < CheckerRow::Offered;
    // An unknown key still selects row 0 for display. m_knownKey stays false, so update and
    // unattendedUpdate do nothing.
    m_row = m_knownKey ? row : 0;
    if (!m_commandLine && !m_knownKey)
        m_key = m_apps.at(0).key;
}

CheckerDisplay VersionChecker::display() {
    CheckerDisplay shown;
    shown.caption = m_commandLine ? QStringLiteral("Updating ") + m_key : QStringLiteral("Halvorn App Version");
    shown.officialLabel = m_beta ? QStringLiteral("Beta version") : QStringLiteral("Official version");
    const CheckerApp& app = row();
    // The remembered path stays as it is (it may be the launcher); what is shown and updated is
    // the program it leads to.
    shown.exePath = m_commandLine ? m_env.folder + m_key : resolveLauncher(app.exePath);
    if (m_beta)
        shown.publishedVersion = app.beta < 1 ? notAvailable : IntToVersion(app.beta);
    else
        shown.publishedVersion = IntToVersion(app.official);
    const QFileInfo exe(shown.exePath);
    // Update is enabled only for an existing file of a known key.
    if (exe.isFile() && m_knownKey) {
        const TVersionInfo info(exe.absoluteFilePath());
        shown.exeVersion = info.error().isEmpty() ? ShortProgramVersion(info.item(3)) : notAvailable;
        shown.updateEnabled = true;
    } else {
        shown.exeVersion = notAvailable;
    }
    return shown;
}

QString VersionChecker::resolveLauncher(const QString& path) {
    // The flagship program is started through a launcher that may be the remembered path.
    const QFileInfo info(path);
    QString resolved = path;
    // A remembered launcher named "roster" (case ignored) leads to "Sprindle" beside it. After an
    // update the shortcuts are refreshed once, and m_updateDone is then cleared.
    if (info.exists() && info.fileName().toLower() == QLatin1String("roster")) {
        const QString program = info.absoluteDir().filePath(QStringLiteral("Sprindle"));
        if (QFileInfo::exists(program)) {
            resolved = program;
            if (m_updateDone) {
                RefreshSprindleShortcuts(program);
                m_updateDone = false;
            }
        }
    } else if (!info.exists() && path.toLower().contains(QLatin1String("sprindle"))) {
        const QString launcher = info.absoluteDir().filePath(QStringLiteral("Roster"));
        if (QFileInfo::exists(launcher))
            resolved = launcher;
    }
    return resolved;
}

void VersionChecker::selectRow(int selected) {
    // Rows outside the offered range are ignored and leave the selection as it is.
    if (selected < 0 || selected >= CheckerRow::Offered)
        return;
    m_row = selected;
    m_key = m_apps.at(selected).key;
    m_knownKey = true;
}

void VersionChecker::setBeta(bool on) {
    m_beta = on;
}

bool VersionChecker::chooseExecutable(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // The stored path is the resolved program, so a chosen launcher is remembered as the program
    // it starts.
    row().exePath = resolveLauncher(QFileInfo(path).absoluteFilePath());
    return true;
}

bool VersionChecker::selfUpdateCheck() {
    const QString updater = m_env.folder + ProgramFile::CheckerUpdater;
    const QString checker = m_env.folder + ProgramFile::Checker;
    // Running as the updater copy: it overwrites the checker with itself and starts it; true tells
    // the caller to close.
    if (m_env.ownFileName == ProgramFile::CheckerUpdater) {
        // The updater copy puts itself in the checker's place and starts it.
        if (replaceWithCopy(updater, checker) && RunProgram(checker, {}))
            return true;
        return false;
    }
    // The published checker version; 0 when no list was read, so the comparison below finds
    // nothing newer.
    const qint64 published = m_apps.at(CheckerRow::Checker).official;
    // An installed checker is updated with its package; without a key nothing can be installed.
    if (IsPackageFolder(m_env.folder) || !HasUpdateKey())
        return false;
    // Once the checker is current, a leftover updater copy from an earlier self-update is removed.
    if (VersionToInt(m_env.ownVersion) >= published) {
        if (QFileInfo::exists(updater))
            DeleteFileQuietly(updater);
        return false;
    }
    if (ShowMessageBox(QStringLiteral("There is a program update available.") + crlf +
                           QStringLiteral("Do you wish to close this program and automatically download the update?"),
                       QStringLiteral("HalvVersion ") + IntToVersion(published) + QStringLiteral(" update"),
                       MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return false;
    // The checker row is selected for the download and restored if the self-update fails. The
    // manifest must name the checker, and the installed version is the running one.
    const int previousRow = m_row;
    m_row = CheckerRow::Checker;
    row().exePath = updater;
    DeleteFileQuietly(updater);
    m_archiveName = QStringLiteral("HalvVersion.zip");
    const ManifestExpectation expected{ProgramFile::Checker, m_archiveName, published, VersionToInt(m_env.ownVersion)};
    if (downloadAndInstall(expected, m_env.folder) && QFileInfo::exists(updater)) {
        QCoreApplication::processEvents();
        QThread::msleep(250);
        if (RunProgram(updater, {}))
            return true;
    }
    m_row = previousRow;
    return false;
}

bool VersionChecker::update() {
    if (!m_knownKey)
        return false;
    const CheckerApp& app = row();
    const QString program = resolveLauncher(app.exePath);
    if (!QFileInfo(program).isFile())
        return false;
    // For example, key "Sprindle" with beta on gives "SprindleBeta.zip".
    m_archiveName = app.key + (m_beta ? QStringLiteral("Beta") : QString()) + QStringLiteral(".zip");
    const QString folder = QFileInfo(program).absolutePath() + QLatin1Char('/');
    const qint64 published = m_beta ? app.beta : app.official;
    if (!mayInstallInto(folder, published))
        return false;
    const TVersionInfo info(program);
    // Unreadable version info gives 0, which the expectation treats as an unknown installed
    // version.
    const qint64 installed = info.error().isEmpty() ? VersionToInt(ShortProgramVersion(info.item(3))) : 0;
    if (!downloadAndInstall({app.key, m_archiveName, published, installed}, folder))
        return false;
    // Every program folder gets a checker, so the program can hand its next update over.
    const QString ownChecker = m_env.folder + ProgramFile::Checker;
    // The copy is made only when the folder has no checker yet; a failed copy does not fail the
    // update.
    if (!QFileInfo::exists(folder + ProgramFile::Checker) && QFileInfo::exists(ownChecker))
        QFile::copy(ownChecker, folder + ProgramFile::Checker);
    m_updateDone = true;
    return true;
}

void VersionChecker::unattendedUpdate() {
    if (!m_knownKey)
        return;
    // The path is pointed at the key's file in the checker's folder, so update resolves and
    // installs there.
    row().exePath = m_env.folder + m_key;
    update();
}

QString VersionChecker::restartPath() const {
    return m_knownKey ? m_env.folder + m_key : QString();
}

bool VersionChecker::mayInstallInto(const QString& folder, qint64 published) {
    const QString caption = QStringLiteral("Update refused");
    if (!HasUpdateKey()) {
        ShowMessageBox(QStringLiteral("This copy cannot install updates itself: no key to check them is built in.") +
                           crlf + QStringLiteral("Updates come with the distributor's package."),
                       caption, MessageStyle::IconWarning);
        return false;
    }
    if (IsPackageFolder(folder)) {
        ShowMessageBox(PackageUpdateText(QDir::toNativeSeparators(folder), published, m_hosts.webSite),
                       QStringLiteral("Update"), MessageStyle::Ok);
        return false;
    }
    // A list that was not read, or a published number below 1, stops the update before anything is
    // downloaded.
    if (!m_listRead || published < 1) {
        ShowMessageBox(QStringLiteral("The version list could not be read, so no update can be checked.") + crlf +
                           QStringLiteral("Nothing was installed."),
                       caption, MessageStyle::IconWarning);
        return false;
    }
    return true;
}

std::optional<UpdateManifest> VersionChecker::fetchManifest(const ManifestExpectation& expected, const QString& folder,
                                                            QString& source) {
    // source reports the host the manifest came from; downloadArchive later fetches the archive
    // from that same host.
    source = m_location;
    auto manifest = FetchVerifiedManifest(UpdateFileUrl(source, expected.archive), folder, expected);
    // A manifest refused at the primary host is retried at the fallback. The primary's error is
    // kept so it can be shown if the fallback has nothing.
    if (!manifest && !UpdatingAbortRequested() && m_location == m_hosts.primary && !m_hosts.fallback.isEmpty()) {
        const QString refused = manifest.error();
        source = m_hosts.fallback;
        manifest = FetchVerifiedManifest(UpdateFileUrl(source, expected.archive), folder, expected);
        // Nothing at the fallback: the primary's reason stands.
        if (!manifest && manifest.error().isEmpty() && !UpdatingAbortRequested())
            manifest = std::unexpected(refused);
    }
    if (manifest)
        return *manifest;
    // An empty error, as after an abort, ends the attempt without a message.
    if (!manifest.error().isEmpty())
        ShowMessageBox(manifest.error() + crlf + QStringLiteral("Nothing was installed."),
                       QStringLiteral("Update refused"), MessageStyle::IconWarning);
    return std::nullopt;
}

bool VersionChecker::downloadArchive(const UpdateManifest& manifest, const QString& localFile, QString& source) {
    const QUrl url = UpdateFileUrl(source, manifest.archive);
    if (!url.isValid())
        return false;
    DownloadOptions options;
    // The manifest announces the size: the progress follows it and nothing longer is taken.
    options.expectedSize = manifest.size;
    options.maxBytes = manifest.size;
    options.progress = [this](int percent) { m_view->setProgress(percent); };
    DownloadResult result = DownloadWithProgress(url, localFile, options);
    if (result.ok && QFileInfo(localFile).size() < smallestArchive && source == m_hosts.primary &&
        !m_hosts.fallback.isEmpty()) {
        source = m_hosts.fallback;
        options.dataArrived = [this] { m_view->setStatus(3, QString(), false); };
        result = DownloadWithProgress(UpdateFileUrl(source, manifest.archive), localFile, options);
    }
    m_view->setProgress(100);
    if (result.aborted)
        return false;
    if (!result.ok) {
        ShowMessageBox(result.error, QStringLiteral("Download failed"), MessageStyle::IconWarning);
        return false;
    }
    const qint64 size = QFileInfo(localFile).size();
    // Still too small after any retry: the attempt fails. The size message is shown only when the
    // file does not look like a "404" page.
    if (size < smallestArchive) {
        // A server's "not found" page needs no message of its own.
        if (!anyLineContains404(localFile))
            ShowMessageBox(QStringLiteral("FileSize too small (") + QString::number(size) + QLatin1Char(')'),
                           QStringLiteral("Download failed"), MessageStyle::IconWarning);
        return false;
    }
    return true;
}

bool VersionChecker::downloadAndInstall(const ManifestExpectation& expected, const QString& targetFolder) {
    // The folder is checked first, so nothing is downloaded into a place the archive cannot be
    // unpacked.
    const QString folder = targetFolder.endsWith(QLatin1Char('/')) ? targetFolder : targetFolder + QLatin1Char('/');
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        ShowMessageBox(QStringLiteral("Cannot write to the folder ") + QDir::toNativeSeparators(folder) + crlf +
                           QStringLiteral("Run the update as a user who may change this folder."),
                       QStringLiteral("Update failed"), MessageStyle::IconWarning);
        return false;
    }
    // The archive is always saved as Download.zip in the target folder and deleted on every
    // failure path.
    const QString localFile = folder + archiveFileName;
    m_view->setControlsEnabled(false);
    m_view->setStatus(2, QStringLiteral("Downloading update file . ."), true);
    m_view->setProgress(0);
    m_view->showProgress(true);
    m_view->showAbort(true);
    QString source;
    // The archive is downloaded only after a verified manifest exists, from the host that manifest
    // came from.
    const std::optional<UpdateManifest> manifest = fetchManifest(expected, folder, source);
    const bool downloaded = manifest && downloadArchive(*manifest, localFile, source);
    m_view->setControlsEnabled(true);
    m_view->setStatus(2, QString(), false);
    m_view->showProgress(false);
    m_view->showAbort(false);
    if (!downloaded) {
        DeleteFileQuietly(localFile);
        return false;
    }
    // Each refusal after the download deletes the archive, clears the status line and tells the
    // user nothing was installed.
    auto refuse = [&](const QString& text, const QString& caption) {
        DeleteFileQuietly(localFile);
        m_view->setStatus(2, QString(), false);
        ShowMessageBox(text + crlf + QStringLiteral("Nothing was installed."), caption, MessageStyle::IconWarning);
        return false;
    };
    // Size and SHA-256 are checked before any file is unpacked.
    if (const auto matches = CheckArchiveAgainstManifest(localFile, *manifest); !matches)
        return refuse(matches.error(), QStringLiteral("Update refused"));
    m_view->setStatus(2, QStringLiteral("Extracting files"), true);
    m_view->setStatus(2, QStringLiteral("Extracting from file . ."), true);
    // Unpacking stages the files without installing them, so a bad archive leaves the folder
    // unchanged.
    auto staged = StagedArchive::unpack(localFile, folder, {}, expected.archive);
    if (!staged)
        return refuse(staged.error(), QStringLiteral("Update refused"));
    // The archive is deleted after staging, before install moves the staged files into place.
    DeleteFileQuietly(localFile);
    if (const auto installed = staged->install(); !installed)
        return refuse(installed.error(), QStringLiteral("Update failed"));
    m_view->setStatus(2, QString(), false);
    return true;
}
