#pragma once

#include "UpdateManifest.h"

#include <QString>
#include <QUrl>

#include <expected>

// Fetches the signed manifest published beside an archive ("<archive>.manifest" and its
// signature "<archive>.manifest.sig", from the place the archive is taken from) and checks it
// against the trusted key and what is expected. Both files are capped at their small sizes and
// kept in workFolder only while they are read. The error says why the update is refused; it is empty when Abort stopped
// the download.
std::expected<UpdateManifest, QString> FetchVerifiedManifest(const QUrl& archiveUrl, const QString& workFolder,
                                                             const ManifestExpectation& expected);

// Deletes a file even when it is read-only; errors are ignored.
void DeleteFileQuietly(const QString& path);
