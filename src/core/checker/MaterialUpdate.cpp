/*
 * Updates the material database inside the Updating window: fetches the signed manifest, downloads
 * the archive with the manifest's size as both progress total and limit, checks the archive
 * against the manifest, then stages its contents beside the database. The staged file must read
 * the published version before install puts it in place, and the installed file is read once more
 * at the end.
 */
#include "MaterialUpdate.h"

#include "Download.h"
#include "PriceBookUpdateCheck.h"
#include "SignedArchive.h"
#include "StagedArchive.h"
#include "UpdateHosts.h"

#include "app/AppState.h"
#include "shared/Prompter.h"
#include "shared/Updating.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString matlFileName = QStringLiteral("Matl.mdb");

} // namespace

MaterialUpdate::MaterialUpdate(AppState& app, QString location)
    : m_app(app)
    , m_location(std::move(location)) {}

// Exceptions count as a failed update, and the Updating window is closed on every path.
bool MaterialUpdate::run(qint64 published, qint64 installed) {
    ShowUpdating(QStringLiteral("Updating Material file"));
    bool updated = false;
    try {
        updated = downloadAndInstall(published, installed);
    } catch (const std::exception&) {
        updated = false;
    }
    CloseUpdating();
    return updated;
}

bool MaterialUpdate::downloadAndInstall(qint64 published, qint64 installed) {
    SetUpdatingLine1(QStringLiteral("Version ") + QString::number(published) + QStringLiteral(" available"));
    const QString archiveName = QStringLiteral("HalvMatl.zip");
    const QUrl url = UpdateFileUrl(m_location, archiveName);
    const QString archive = QDir(m_app.dataFolder).filePath(archiveName);
    DeleteFileQuietly(archive);
    SetUpdatingLine2(QStringLiteral("Downloading material file . ."));
    ShowUpdatingProgress(true);
    ShowUpdatingAbort(true);
    SetUpdatingWarning(QStringLiteral("Check Firewall settings for \r\n") + url.toString());
    // Deletes the downloaded archive and returns false; a warning appears only when there is a
    // reason, so an abort or an error page ends silently here.
    const auto refused = [&archive](const QString& why) {
        DeleteFileQuietly(archive);
        if (!why.isEmpty())
            ShowMessageBox(why + QStringLiteral("\r\nThe material file was not changed."),
                           QStringLiteral("Update refused"), MessageStyle::IconWarning);
        return false;
    };
    // The signed manifest first: it names the version and the size the archive must have.
    const auto manifest = FetchVerifiedManifest(url, m_app.dataFolder,
                                                {QStringLiteral("SprindleData"), archiveName, published, installed});
    if (!manifest) {
        ShowUpdatingProgress(false);
        ShowUpdatingAbort(false);
        return refused(manifest.error());
    }
    // The manifest's size serves as expected size and limit: progress runs to 100 percent and a
    // longer answer fails as tooLarge.
    DownloadOptions options;
    options.expectedSize = manifest->size;
    options.maxBytes = manifest->size;
    // The firewall hint stays until the first block arrives.
    options.dataArrived = [] { SetUpdatingWarning(QString()); };
    options.progress = [](int percent) { SetUpdatingProgress(percent); };
    const DownloadResult result = DownloadWithProgress(url, archive, options);
    SetUpdatingProgress(100);
    ShowUpdatingProgress(false);
    ShowUpdatingAbort(false);
    if (result.aborted)
        return refused(QString());
    // Nothing published (an error page): the usual messages follow.
    if (!result.ok || result.httpStatus != 200 || !QFileInfo::exists(archive))
        return refused(result.tooLarge ? result.error : QString());
    if (const auto matches = CheckArchiveAgainstManifest(archive, *manifest); !matches)
        return refused(matches.error());
    SetUpdatingLine2(QStringLiteral("Extracting material file . ."));
    // Without a setting the file goes beside the program, or for an installed copy into the
    // user's data folder.
    const QString home = m_app.programFolderReadOnly ? m_app.dataFolder : m_app.programFolder;
    const QString matlPath = m_app.matlPath.isEmpty() ? QDir(home).filePath(matlFileName) : m_app.matlPath;
    const QString folder = QFileInfo(matlPath).absolutePath();
    // Unpacked into the database's folder; the archive is deleted right after, whether staging
    // worked or not.
    auto staged = StagedArchive::unpack(archive, folder, {}, archiveName);
    DeleteFileQuietly(archive);
    if (!staged)
        return refused(staged.error());
    SetUpdatingLine2(QStringLiteral("Verifying material file . ."));
    const QString fileName = QFileInfo(matlPath).fileName();
    // The staged copy must be in the archive and read the published version before anything
    // replaces the present file; these failures return without a message.
    if (!staged->files().contains(fileName) || ReadMaterialVersion(staged->stagedPath(fileName)) != published)
        return false;
    if (!staged->install())
        return false;
    // A path chosen here is kept in the app state so later reads find the new file.
    if (m_app.matlPath.isEmpty())
        m_app.matlPath = matlPath;
    // Read back after install, so true means the file in place really reads the published version.
    return ReadMaterialVersion(matlPath) == published;
}
