#pragma once

#include <QHash>
#include <QString>

// The version list the maker publishes ("Versions.txt"), kept as "Halvorn.ini" by the price book
// program and as "Versions.ini" by the checker. It comes from the network, so it is read as
// hostile text: a size limit, no crash on any bytes, and anything unreadable reads as 0.
class VersionList {
public:
    // Lists larger than this are not read at all (a real one holds a few dozen lines).
    static constexpr qint64 MaxBytes = 256 * 1024;

    // The first line decides: a section header "[Version]" or "[ZipVersion]" (any non-empty part of
    // "[Version][ZipVersion]"); an error page fails.
    static bool FirstLineIsVersionList(const QByteArray& text);

    // Parses INI text; section and key names are compared without regard to case.
    static VersionList parse(const QByteArray& text);
    // Empty list when the file is missing, too large or unreadable.
    static VersionList read(const QString& path);

    // The integer of a key in section "ZipVersion"; 0 when missing or not a whole number.
    qint64 number(const QString& key) const;
    bool isEmpty() const { return m_zipVersion.isEmpty(); }

private:
    QHash<QString, QString> m_zipVersion; // lower-case key -> value text
};

// The file exists and its first line passes the list test.
bool IsVersionList(const QString& path);
