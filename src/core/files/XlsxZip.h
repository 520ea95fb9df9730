#pragma once

// What the .xlsx readers share of a workbook's zip: opening it, the name of an entry, and the
// wording of a failure.

#include <QDir>
#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <expected>
#include <memory>

struct XlsxArchiveFreer {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using XlsxArchive = std::unique_ptr<archive, XlsxArchiveFreer>;

inline QString XlsxFailure(const QString& path, const QString& reason) {
    return QStringLiteral("The spreadsheet \"%1\" cannot be read: %2.").arg(QDir::toNativeSeparators(path), reason);
}

// The workbook's zip, open for reading its entries in order.
inline std::expected<XlsxArchive, QString> OpenXlsxZip(const QString& path) {
    XlsxArchive zip(archive_read_new());
    if (!zip)
        return std::unexpected(XlsxFailure(path, QStringLiteral("out of memory")));
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_filename(zip.get(), QFile::encodeName(path).constData(), 65536) != ARCHIVE_OK)
        return std::unexpected(XlsxFailure(path, QStringLiteral("it is not a valid .xlsx file")));
    return zip;
}

// An entry's name as the workbook's relations write it (without a leading slash).
inline QString XlsxEntryName(archive_entry* entry) {
    const char* rawName = archive_entry_pathname(entry);
    QString name = rawName ? QString::fromUtf8(rawName) : QString();
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name;
}
