/*
 * Fetches the manifest and its signature that sit beside a published archive, each through a
 * size-capped download into a local file that is read and deleted at once, then hands both to
 * VerifyManifest. When the manifest answers 404 and the archive itself answers 404 too, the error
 * is empty, as for an abort. Any other missing or empty manifest or signature gives the "not
 * signed" error.
 */
#include "SignedArchive.h"

#include "Download.h"
#include "UpdateSignature.h"

#include "shared/Updating.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Only the path gets the suffix, so the host and any query of the archive's address stay as they
// are; a path "/u/Prog.zip" becomes "/u/Prog.zip.manifest".
QUrl besideArchive(const QUrl& archiveUrl, const QString& suffix) {
    QUrl url = archiveUrl;
    url.setPath(archiveUrl.path() + suffix);
    return url;
}

// A small published file read into memory; empty when it is missing, an error page or too long.
QByteArray fetchSmall(const QUrl& url, const QString& localPath, qint64 maxBytes, int* status = nullptr) {
    DownloadOptions options;
    options.maxBytes = maxBytes;
    const DownloadResult fetched = DownloadWithProgress(url, localPath, options);
    if (status)
        *status = fetched.httpStatus;
    QByteArray bytes;
    // Reading one byte past maxBytes lets the caller see that the file ran over the cap instead of
    // getting it cut to an acceptable length.
    if (fetched.ok && fetched.httpStatus == 200) {
        QFile file(localPath);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(maxBytes + 1);
    }
    // The local copy goes whether or not the download or the read succeeded.
    DeleteFileQuietly(localPath);
    return bytes;
}

} // namespace

std::expected<UpdateManifest, QString> FetchVerifiedManifest(const QUrl& archiveUrl, const QString& workFolder,
                                                             const ManifestExpectation& expected) {
    const QString local = QDir(workFolder).filePath(expected.archive + QStringLiteral(".manifest"));
    int status = 0;
    const QByteArray text =
        fetchSmall(besideArchive(archiveUrl, QStringLiteral(".manifest")), local, UpdateManifest::MaxBytes, &status);
    // Aborted: nothing to say.
    if (UpdatingAbortRequested())
        return std::unexpected(QString());
    // Nothing published there at all: as for a server's "not found" page, nothing to say either.
    int archiveStatus = 0;
    // The comma expression runs the size request only for its status; the archive is probed only
    // when the manifest itself answered 404.
    if (status == 404 && (RemoteFileSize(archiveUrl, &archiveStatus), archiveStatus == 404))
        return std::unexpected(QString());
    // No signature is fetched when the manifest came back empty.
    const QByteArray signature = text.isEmpty()
                                     ? QByteArray()
                                     : fetchSmall(besideArchive(archiveUrl, QStringLiteral(".manifest.sig")),
                                                  local + QStringLiteral(".sig"), UpdateManifest::SignatureBytes);
    if (text.isEmpty() || signature.isEmpty())
        return std::unexpected(QStringLiteral("The update file ") + expected.archive +
                               QStringLiteral(" is not signed."));
    return VerifyManifest(text, signature, UpdatePublicKey(), expected);
}

void DeleteFileQuietly(const QString& path) {
    // A path that is not there returns before any permission change.
    if (!QFileInfo::exists(path))
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}
