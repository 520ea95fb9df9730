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

bool MaterialUpdate::run(qint64 published) {
    ShowUpdating(QStringLiteral("Updating Material file"));
    bool updated = false;
    try {
        updated = downloadAndInstall(published);
    } catch (const std::exception&) {
        updated = false;
    }
    CloseUpdating();
    return updated;
}

bool MaterialUpdate::downloadAndInstall(qint64 published) {
    SetUpdatingLine1(QStringLiteral("Version ") + QString::number(published) + QStringLiteral(" available"));
    const QUrl url = UpdateFileUrl(m_location, QStringLiteral("HalvMatl.zip"));
    const QString archive = QDir(m_app.dataFolder).filePath(QStringLiteral("HalvMatl.zip"));
    DeleteFileQuietly(archive);
    SetUpdatingLine2(QStringLiteral("Downloading material file . ."));
    ShowUpdatingProgress(true);
    ShowUpdatingAbort(true);
    SetUpdatingWarning(QStringLiteral("Check Firewall settings for \r\n") + url.toString());
    SetUpdatingAbortRequested(false);
    DownloadOptions options;
    options.dataArrived = [] { SetUpdatingWarning(QString()); };
    const DownloadResult result = DownloadWithProgress(url, archive, options);
    SetUpdatingProgress(100);
    ShowUpdatingProgress(false);
    ShowUpdatingAbort(false);
    // Nothing published (an error page) or aborted: the usual messages follow.
    if (!result.ok || result.httpStatus != 200 || !QFileInfo::exists(archive)) {
        DeleteFileQuietly(archive);
        return false;
    }
    if (const auto verified = FetchAndVerifySignature(url, archive); !verified) {
        DeleteFileQuietly(archive);
        ShowMessageBox(verified.error() + QStringLiteral("\r\nThe material file was not changed."),
                       QStringLiteral("Update refused"), MessageStyle::IconWarning);
        return false;
    }
    SetUpdatingLine2(QStringLiteral("Extracting material file . ."));
    const QString matlPath =
        m_app.matlPath.isEmpty() ? QDir(m_app.programFolder).filePath(matlFileName) : m_app.matlPath;
    const QString folder = QFileInfo(matlPath).absolutePath();
    auto staged = StagedArchive::unpack(archive, folder, {}, QStringLiteral("HalvMatl.zip"));
    DeleteFileQuietly(archive);
    if (!staged) {
        ShowMessageBox(staged.error() + QStringLiteral("\r\nThe material file was not changed."),
                       QStringLiteral("Update refused"), MessageStyle::IconWarning);
        return false;
    }
    SetUpdatingLine2(QStringLiteral("Verifying material file . ."));
    const QString fileName = QFileInfo(matlPath).fileName();
    if (!staged->files().contains(fileName) || ReadMaterialVersion(staged->stagedPath(fileName)) != published)
        return false;
    if (!staged->install())
        return false;
    if (m_app.matlPath.isEmpty())
        m_app.matlPath = matlPath;
    return ReadMaterialVersion(matlPath) == published;
}
