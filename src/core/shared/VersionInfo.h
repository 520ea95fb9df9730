#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The version block that the build embeds in every executable, read from the file itself
// without running it.
struct VersionBlock {
    QString fileVersion; // "2.2.2.0"
    QString productName;
    // Every item of the block by name ("CompanyName", "FileDescription", "InternalName", ...).
    QHash<QString, QString> items;
    bool isValid() const { return !fileVersion.isEmpty(); }
};

// The item names of a block in their usual order: CompanyName, FileDescription, FileVersion,
// InternalName, LegalCopyRight, OriginalFileName, ProductName, ProductVersion.
const QStringList& VersionItemNames();

// Empty block when the file cannot be read or holds no block.
VersionBlock ReadVersionBlock(const QString& executablePath);

// Drops one final ".0": "2.2.2.0" becomes "2.2.2".
QString ShortProgramVersion(const QString& fileVersion);

// The version of the running program (from its own executable), final ".0" dropped.
QString ReadProgramVersion();
