#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <memory>

class QTemporaryDir;

// Limits that keep a hostile archive from filling the disk.
struct ExtractLimits {
    qint64 maxEntryBytes = qint64(1) << 30; // 1 GiB
    qint64 maxTotalBytes = qint64(4) << 30; // 4 GiB
    int maxEntries = 20000;
};

// A zip archive unpacked into a new staging folder inside the target folder (so that moving into
// place is a rename on the same file system). Every entry must be a plain file or folder with a
// relative path that stays inside: absolute paths, "..", backslashes, drive letters, links and
// device entries refuse the whole archive before anything reaches the target. install() then
// moves the files into place; the staging folder goes away with the object.
class StagedArchive {
public:
    // Messages name the archive by shownName (its published name) when given.
    static std::expected<StagedArchive, QString> unpack(const QString& archive, const QString& targetFolder,
                                                        const ExtractLimits& limits = {},
                                                        const QString& shownName = QString());

    StagedArchive(StagedArchive&&) noexcept;
    StagedArchive& operator=(StagedArchive&&) noexcept;
    ~StagedArchive();

    // The unpacked files, relative to the staging folder ('/' separated).
    const QStringList& files() const { return m_files; }
    // Where a file of the archive lies before install().
    QString stagedPath(const QString& relativePath) const;

    // Moves every file over the target's files. When a move fails part-way, the files already
    // moved are put back, so the old program keeps working.
    std::expected<void, QString> install();

private:
    StagedArchive() = default;

    QString m_target;
    std::unique_ptr<QTemporaryDir> m_staging;
    QStringList m_files;
};

// The reason an entry name is refused, or empty when it is a safe relative path.
QString UnsafeEntryReason(const QString& name);
