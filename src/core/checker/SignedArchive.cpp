#include "SignedArchive.h"

#include "Download.h"
#include "UpdateSignature.h"

#include <QFile>
#include <QFileInfo>

std::expected<void, QString> FetchAndVerifySignature(const QUrl& archiveUrl, const QString& archivePath) {
    const QString signaturePath = archivePath + QStringLiteral(".sig");
    QUrl signatureUrl = archiveUrl;
    signatureUrl.setPath(archiveUrl.path() + QStringLiteral(".sig"));
    const DownloadResult fetched = DownloadWithProgress(signatureUrl, signaturePath);
    const QString published = QFileInfo(archiveUrl.path()).fileName();
    std::expected<void, QString> verdict;
    if (!fetched.ok || fetched.httpStatus != 200)
        verdict = std::unexpected(QStringLiteral("The update file ") + published + QStringLiteral(" is not signed."));
    else
        verdict = VerifyUpdateSignature(archivePath, signaturePath, published);
    DeleteFileQuietly(signaturePath);
    return verdict;
}

void DeleteFileQuietly(const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}
