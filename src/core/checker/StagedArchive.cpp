/*
 * Unpacks a zip archive with libarchive into a temporary folder made inside the target folder,
 * checking each entry's name, type, count and size before and while writing, so a refused archive
 * leaves the target untouched. unpack returns a StagedArchive that owns the staging folder and the
 * list of files written. install then renames each file over the target, keeping a replaced file
 * under ".replaced" in the staging folder so a failed step can be undone in reverse order. The
 * QTemporaryDir removes the staging folder, backups included, when the object is destroyed.
 */
#include "StagedArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

namespace {

// Deleter for unique_ptr, so the reader is freed on every early return of unpack.
struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Prefers the UTF-8 name the archive records, then the raw bytes in the local 8-bit encoding; an
// entry with neither gets an empty name, which UnsafeEntryReason refuses.
QString entryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(raw);
    return QString();
}

// libarchive's last error text is added in parentheses when it has one.
QString damaged(const QString& name, archive* a) {
    const char* text = archive_error_string(a);
    return QStringLiteral("The update file ") + name + QStringLiteral(" is damaged") +
           (text ? QStringLiteral(" (") + QString::fromUtf8(text) + QLatin1Char(')') : QString()) + QLatin1Char('.');
}

} // namespace

// The checks run in order and the first match gives the reason: "a/../b" passes the backslash,
// slash and drive tests and is refused at its ".." part; "C:x" is refused by the colon in second
// place even without a slash.
QString UnsafeEntryReason(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("an entry without a name");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("a backslash in \"") + name + QLatin1Char('"');
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("an absolute path \"") + name + QLatin1Char('"');
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return QStringLiteral("a drive letter in \"") + name + QLatin1Char('"');
    // Empty parts from "a//b" or a trailing slash pass here; only ".." and characters below 0x20
    // are refused per part.
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return QStringLiteral("a path leading outside: \"") + name + QLatin1Char('"');
        for (const QChar c : part) {
            if (c.unicode() < 0x20)
                return QStringLiteral("a control character in a name");
        }
    }
    return QString();
}

// Defined here, where QTemporaryDir is a complete type, because unique_ptr needs the full type to
// destroy it.
StagedArchive::StagedArchive(StagedArchive&&) noexcept = default;
StagedArchive& StagedArchive::operator=(StagedArchive&&) noexcept = default;
StagedArchive::~StagedArchive() = default;

// A moved-from object has no staging folder and gives an empty path.
QString StagedArchive::stagedPath(const QString& relativePath) const {
    return m_staging ? m_staging->filePath(relativePath) : QString();
}

std::expected<StagedArchive, QString> StagedArchive::unpack(const QString& archivePath, const QString& targetFolder,
                                                            const ExtractLimits& limits, const QString& shownName) {
    const QString archiveName = shownName.isEmpty() ? QFileInfo(archivePath).fileName() : shownName;
    const QString refusedPrefix = QStringLiteral("The update file ") + archiveName + QStringLiteral(" was refused: ");
    // The target must exist before the staging folder can be made inside it.
    if (!QDir().mkpath(targetFolder))
        return std::unexpected(QStringLiteral("Cannot create the folder ") + QDir::toNativeSeparators(targetFolder));
    StagedArchive staged;
    staged.m_target = QDir(targetFolder).absolutePath();
    // The staging folder lives inside the target so install's renames stay on one file system;
    // QTemporaryDir fills the X's with a unique suffix.
    staged.m_staging = std::make_unique<QTemporaryDir>(staged.m_target + QStringLiteral("/.update-XXXXXX"));
    if (!staged.m_staging->isValid())
        return std::unexpected(QStringLiteral("Cannot write to the folder ") + QDir::toNativeSeparators(targetFolder));
    const QDir staging(staged.m_staging->path());

    // Only zip without an outer compression filter is read; any other format fails at open or at
    // the first header and is reported as damaged.
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    archive_read_support_filter_none(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return std::unexpected(damaged(archiveName, reader.get()));

    qint64 total = 0;
    int entries = 0;
    archive_entry* entry = nullptr;
    // One 64 KiB buffer is reused for the data of every entry.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // ARCHIVE_WARN still yields a usable entry; any other status ends the unpack.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return std::unexpected(damaged(archiveName, reader.get()));
        // The count rises before any other check, so folder entries count too; with the default
        // 20000, the 20001st entry refuses the archive.
        if (++entries > limits.maxEntries)
            return std::unexpected(refusedPrefix + QStringLiteral("it holds too many files."));
        const QString name = entryName(entry);
        if (const QString reason = UnsafeEntryReason(name); !reason.isEmpty())
            return std::unexpected(refusedPrefix + reason + QLatin1Char('.'));
        // Links are refused before the type check, so a link entry never becomes a file or folder.
        if (archive_entry_symlink(entry) || archive_entry_hardlink(entry))
            return std::unexpected(refusedPrefix + QStringLiteral("a link \"") + name + QStringLiteral("\"."));
        const mode_t type = archive_entry_filetype(entry);
        // cleanPath collapses "." parts and doubled slashes, so "dir/./a" becomes "dir/a" and "./"
        // becomes ".".
        QString relative = QDir::cleanPath(name);
        if (relative.endsWith(QLatin1Char('/')))
            relative.chop(1);
        if (type == AE_IFDIR) {
            // A folder entry of "." is the staging folder itself and needs nothing.
            if (relative != QLatin1String(".") && !staging.mkpath(relative))
                return std::unexpected(QStringLiteral("Cannot write to the folder ") +
                                       QDir::toNativeSeparators(targetFolder));
            continue;
        }
        // After links and folders only regular files remain allowed; device, fifo and socket
        // entries refuse the archive.
        if (type != AE_IFREG)
            return std::unexpected(refusedPrefix + QStringLiteral("\"") + name +
                                   QStringLiteral("\" is not a plain file."));
        if (relative == QLatin1String("."))
            return std::unexpected(refusedPrefix + QStringLiteral("an entry without a name."));
        // A header that already announces too much is refused before a byte is written.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxEntryBytes)
            return std::unexpected(refusedPrefix + QStringLiteral("\"") + name + QStringLiteral("\" is too large."));
        const QString path = staging.filePath(relative);
        // An existing file means two entries clean to the same path, such as "a/b" and "a/./b";
        // mkpath also fails when a parent part already exists as a file.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || QFileInfo::exists(path))
            return std::unexpected(refusedPrefix + QStringLiteral("\"") + name + QStringLiteral("\" comes twice."));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return std::unexpected(QStringLiteral("Cannot write to the folder ") +
                                   QDir::toNativeSeparators(targetFolder));
        qint64 written = 0;
        for (;;) {
            // Reads the entry in chunks; 0 marks its end and a negative value an error.
            const la_ssize_t read = archive_read_data(reader.get(), buffer.data(), size_t(buffer.size()));
            if (read == 0)
                break;
            if (read < 0)
                return std::unexpected(damaged(archiveName, reader.get()));
            written += read;
            total += read;
            // The header's size may lie; what is actually unpacked counts.
            if (written > limits.maxEntryBytes)
                return std::unexpected(refusedPrefix + QStringLiteral("\"") + name +
                                       QStringLiteral("\" is too large."));
            // total spans all entries, so the 4 GiB default can be reached by many files each
            // under 1 GiB.
            if (total > limits.maxTotalBytes)
                return std::unexpected(refusedPrefix + QStringLiteral("its contents are too large."));
            if (out.write(buffer.constData(), read) != read)
                return std::unexpected(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(path) +
                                       QStringLiteral(" (is the disk full?)"));
        }
        // Flushing surfaces write errors still buffered in QFile before the file is counted as
        // written.
        if (!out.flush())
            return std::unexpected(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(path));
        out.close();
        // Only the execute bit travels; nothing else of the archive's modes (no set-user-ID).
        const bool executable = archive_entry_perm(entry) & 0111;
        // The result is rw-r--r--, or rwxr-xr-x when any execute bit was set in the archive.
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                      (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                  : QFileDevice::Permissions()));
        // Only completely written files are listed, in archive order, which is the order install
        // moves them.
        staged.m_files << relative;
    }
    // An archive of folders only is refused as empty.
    if (staged.m_files.isEmpty())
        return std::unexpected(refusedPrefix + QStringLiteral("it holds no files."));
    return staged;
}

// Each file is moved in list order; an old file at the destination is first renamed to
// ".replaced/<relative>" inside staging. moved records each finished step so rollBack can, in
// reverse order, move the new file back into staging and the backup back into place.
std::expected<void, QString> StagedArchive::install() {
    if (!m_staging)
        return std::unexpected(QStringLiteral("Nothing to install."));
    const QDir target(m_target);
    const QDir staging(m_staging->path());
    const QString backupRoot = QStringLiteral(".replaced");
    struct Moved {
        QString relative;
        bool hadOld = false;
    };
    QList<Moved> moved;
    // The renames in rollBack are not checked; it undoes as much as the file system allows.
    auto rollBack = [&] {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            const QString destination = target.filePath(it->relative);
            QFile::rename(destination, staging.filePath(it->relative));
            if (it->hadOld)
                QFile::rename(staging.filePath(backupRoot + QLatin1Char('/') + it->relative), destination);
        }
    };
    for (const QString& relative : std::as_const(m_files)) {
        const QString source = staging.filePath(relative);
        const QString destination = target.filePath(relative);
        const QFileInfo existing(destination);
        // fail rolls back only the steps in moved; the current file's own half-step is undone
        // before fail is called.
        auto fail = [&](const QString& text) -> std::expected<void, QString> {
            rollBack();
            return std::unexpected(text);
        };
        // A real folder cannot be renamed over; a symlink to a folder is replaced like a file.
        if (existing.isDir() && !existing.isSymLink())
            return fail(QStringLiteral("Cannot replace the folder ") + QDir::toNativeSeparators(destination) +
                        QStringLiteral(" with a file."));
        if (!QDir().mkpath(existing.absolutePath()))
            return fail(QStringLiteral("Cannot create the folder ") +
                        QDir::toNativeSeparators(existing.absolutePath()));
        // A dangling symlink reports exists() false, so isSymLink() is checked too and the link is
        // backed up like an old file.
        Moved move{relative, existing.exists() || existing.isSymLink()};
        if (move.hadOld) {
            // A program that was executable stays executable, whatever the archive's tool recorded.
            if (existing.isExecutable())
                QFile::setPermissions(source, QFile::permissions(source) | QFileDevice::ExeOwner |
                                                  QFileDevice::ExeGroup | QFileDevice::ExeOther);
            const QString backup = staging.filePath(backupRoot + QLatin1Char('/') + relative);
            // The backup's parent folders mirror the relative path under ".replaced".
            if (!QDir().mkpath(QFileInfo(backup).absolutePath()) || !QFile::rename(destination, backup))
                return fail(QStringLiteral("Cannot replace ") + QDir::toNativeSeparators(destination) +
                            QStringLiteral(" (is it in use or read-only?)"));
        }
        // When the new file cannot be moved in, its own backup is restored at once, before earlier
        // files are rolled back.
        if (!QFile::rename(source, destination)) {
            if (move.hadOld)
                QFile::rename(staging.filePath(backupRoot + QLatin1Char('/') + relative), destination);
            return fail(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(destination));
        }
        moved << move;
    }
    // Once cleared, a second call finds no files and succeeds without moving anything; the backups
    // stay in staging until the object is destroyed.
    m_files.clear();
    return {};
}
