#pragma once

#include <QString>
#include <QUrl>

#include <expected>

// Fetches the detached signature published beside an archive ("<archive>.sig", from the same
// place the archive came from) and checks the downloaded archive against it. The signature file
// is deleted afterwards. The error says why the archive is refused.
std::expected<void, QString> FetchAndVerifySignature(const QUrl& archiveUrl, const QString& archivePath);

// Deletes a file even when it is read-only; errors are ignored.
void DeleteFileQuietly(const QString& path);
