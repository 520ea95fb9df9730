/*
 * Copies a price book to another path so that nobody ever sees a half-written file under the
 * target's name. Each copy is written to a hidden temporary sibling in the target's folder and
 * renamed over the target only when it is complete. CopyBookFile copies the bytes.
 * CopyBookConsistent opens the source through the engine, copies every page with the SQLite online
 * backup under one read transaction, and runs an integrity check on the copy before the rename.
 * Save As chains SaveAsAllowed, ConfirmSaveAsTarget and CopyBookAs. Temporaries left by copies
 * that ended abruptly are removed before a new consistent copy starts.
 */
#include "BookCopy.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>
#include <filesystem>

#include <sqlcipher/sqlite3.h>

namespace {

// Every page of source into the open, empty copy, in one step under one read transaction.
bool BackUp(Connection& source, Connection& copy) {
    // BEGIN alone takes no lock, since SQLite's default transaction is deferred. The count query
    // below is the first read, so it takes the read lock that holds the source still while the
    // pages are copied.
    if (!source.exec(QStringLiteral("BEGIN")))
        return false;
    bool done = source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).has_value();
    if (done) {
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
        // A step of -1 copies every remaining page in one call, and only SQLITE_DONE means the
        // whole book was copied.
        done = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        // Finish comes before "&& done" so it runs even when the step failed; this releases the
        // backup object, and a failure of finish also fails the copy.
        done = sqlite3_backup_finish(backup) == SQLITE_OK && done;
    }
    (void)source.exec(QStringLiteral("COMMIT"));
    return done;
}

bool PassesIntegrityCheck(Connection& copy) {
    const auto result = copy.scalar(QStringLiteral("PRAGMA integrity_check"));
    // integrity_check gives the single row "ok" when it finds nothing wrong; any other first row
    // describes a problem, so the copy is refused.
    return result && result->toString() == QLatin1String("ok");
}

} // namespace

QString SaveAsTarget(const QString& folder, const QString& name) {
    // Only the name is trimmed, not the folder.
    return WithTrailingBackslash(folder) + name.trimmed();
}

bool IsSameFile(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a file that does not exist, so a missing file never matches,
    // not even another missing file.
    const QString left = QFileInfo(a).canonicalFilePath();
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

bool SaveAsAllowed(const QString& sourcePath, const QString& folder, const QString& name) {
    const QString target = SaveAsTarget(folder, name);
    // The lower-case text comparison catches another spelling of the open book even when the
    // target does not exist yet, where IsSameFile gives false.
    if (name.trimmed().isEmpty() || target.toLower() == sourcePath.toLower())
        return false;
    return !IsSameFile(sourcePath, target);
}

QString SaveAsFileName(const QString& typed) {
    QString name = CleanFileName(typed);
    // Everything from the first point on is dropped. For example, a cleaned "Spring list.old"
    // gives "Spring list.prb", and a cleaned ".prb" leaves nothing and gives empty text.
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    if (point >= 0)
        name.truncate(point);
    name = name.trimmed();
    return name.isEmpty() ? QString() : name + QStringLiteral(".prb");
}

QString TemporarySibling(const QString& path) {
    const QFileInfo info(path);
    // The six X's become unique characters, which gives a hidden ".NAME.XXXXXX" file that
    // RemoveLeftoverSiblings recognises. Being in the target's own folder keeps the later rename
    // within one file system.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The file must outlive this QTemporaryFile object: the caller either renames it over the
    // target or removes it.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    // Temporary files start private; the finished book is an ordinary file of the folder.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                        QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return file.fileName();
}

bool ReplaceFile(const QString& from, const QString& to) {
    std::error_code error;
    // std::filesystem::rename replaces an existing target. The error_code overload reports failure
    // instead of throwing.
    std::filesystem::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), error);
    return !error;
}

std::expected<void, BookCopyError> CopyBookFile(const QString& sourcePath, const QString& targetPath) {
    if (IsSameFile(sourcePath, targetPath))
        return std::unexpected(BookCopyError::SameFile);
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(BookCopyError::Failed);
    const QString temporary = TemporarySibling(targetPath);
    if (temporary.isEmpty())
        return std::unexpected(BookCopyError::Failed);
    QFile target(temporary);
    bool ok = target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block;
    // The copy goes in blocks of 1 MiB (1 << 20 bytes). A read error or a short write ends the
    // loop with ok false.
    while (ok && !source.atEnd()) {
        block = source.read(1 << 20);
        ok = source.error() == QFileDevice::NoError && target.write(block) == block.size();
    }
    // Flushing before the close means that a failure to write buffered data shows in ok and in the
    // error checked next.
    ok = ok && target.flush();
    target.close();
    // The rename runs only after every earlier step succeeded; otherwise the temporary is removed
    // and an existing target is left as it was.
    ok = ok && target.error() == QFileDevice::NoError && ReplaceFile(temporary, targetPath);
    if (!ok) {
        QFile::remove(temporary);
        return std::unexpected(BookCopyError::Failed);
    }
    return {};
}

std::expected<void, BookCopyError> CopyBookConsistent(const QString& sourcePath, const QString& targetPath,
                                                      const QString& password) {
    if (IsSameFile(sourcePath, targetPath))
        return std::unexpected(BookCopyError::SameFile);
    // Leftovers of earlier interrupted copies to this target are cleared before a new temporary is
    // made.
    RemoveLeftoverSiblings(targetPath);
    Connection source;
    // Opened for writing where the file allows it, so that a journal left by a crashed writer
    // is rolled back before anything is read.
    if (!QFileInfo(sourcePath).isFile() || !source.open(sourcePath, password, Connection::OpenMode::Existing))
        return std::unexpected(BookCopyError::Failed);
    const QString temporary = TemporarySibling(targetPath);
    if (temporary.isEmpty())
        return std::unexpected(BookCopyError::Failed);
    bool ok = false;
    {
        // The copy connection lives only in this block, so it is closed before the rename; the
        // source is closed just after.
        Connection copy;
        ok = copy.open(temporary, password, Connection::OpenMode::Create) && BackUp(source, copy) &&
             PassesIntegrityCheck(copy);
    }
    source.close();
    ok = ok && ReplaceFile(temporary, targetPath);
    if (!ok) {
        QFile::remove(temporary);
        // The copy's connection may have left a journal beside the temporary, and that is removed
        // too.
        QFile::remove(temporary + QStringLiteral("-journal"));
        return std::unexpected(BookCopyError::Failed);
    }
    return {};
}

void RemoveLeftoverSiblings(const QString& path) {
    const QFileInfo target(path);
    QDir folder = target.absoluteDir();
    // The file name is escaped so that its points match literally. For "a.prb", ".a.prb.Ab12Cd"
    // and ".a.prb.Ab12Cd-journal" match, while ".a.prb.backup" does not. The wildcard list below
    // only narrows the candidates; this pattern decides which are removed.
    const QRegularExpression temporaryName(QStringLiteral("^\\.") + QRegularExpression::escape(target.fileName()) +
                                           QStringLiteral("\\.[A-Za-z0-9]{6}(-journal)?$"));
    const QStringList candidates =
        folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        if (temporaryName.match(name).hasMatch())
            folder.remove(name);
    }
}

bool ConfirmSaveAsTarget(const QString& folder, const QString& name) {
    // When no file exists at the target, no question is asked.
    return !QFileInfo::exists(SaveAsTarget(folder, name)) ||
           ShowMessageBox(QStringLiteral("The ") + name.trimmed() + QStringLiteral(" file currently exists") +
                              QStringLiteral("\r\n") + QStringLiteral("Do you wish to replace it?"),
                          QStringLiteral("Over Write"), MessageStyle::YesNoQuestion) == MessageResult::Yes;
}

bool SaveBookAs(const QString& sourcePath, const QString& folder, const QString& name) {
    return SaveAsAllowed(sourcePath, folder, name) && ConfirmSaveAsTarget(folder, name) &&
           CopyBookAs(sourcePath, folder, name);
}

bool CopyBookAs(const QString& sourcePath, const QString& folder, const QString& name) {
    // The check is repeated here because CopyBookAs can be called without SaveBookAs.
    if (!SaveAsAllowed(sourcePath, folder, name))
        return false;
    // The old file is replaced only by a complete copy, so a failed copy keeps it.
    if (!CopyBookConsistent(sourcePath, SaveAsTarget(folder, name), DatabasePassword())) {
        ShowMessageBox(QStringLiteral("Could not copy file"), QStringLiteral("PROBLEM"), MessageStyle::IconWarning);
        return false;
    }
    return true;
}
