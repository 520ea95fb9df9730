#pragma once

#include "shared/VersionInfo.h"

#include <QString>

// The version block of an executable, read from the file without running it. Created, asked and
// dropped at once.
class TVersionInfo {
public:
    // An empty file name means the running program's own executable.
    explicit TVersionInfo(const QString& fileName = QString());

    // Replaces the file and reads its block again.
    void setFileName(const QString& fileName);
    QString fileName() const { return m_fileName; }

    // Items by index: 1 CompanyName, 2 FileDescription, 3 FileVersion, 4 InternalName,
    // 5 LegalCopyRight, 6 OriginalFileName, 7 ProductName, 8 ProductVersion. Empty when the file
    // has no block, the item is missing or the index is outside 1-8.
    QString item(int index) const;
    bool hasBlock() const { return m_block.isValid(); }

    // "Cannot retrieve Version Information for " + file name when the file exists but cannot be
    // read; empty otherwise.
    QString error() const { return m_error; }

    static QString itemName(int index);

private:
    void load();

    QString m_fileName;
    VersionBlock m_block;
    QString m_error;
};
