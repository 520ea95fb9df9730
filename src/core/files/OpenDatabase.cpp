/*
 * Chooses how to open a database file from the kind its contents show. A problem with the kind
 * fails before the connection is touched, Jet files are copied into a fresh in-memory SQLite
 * connection, and all other kinds open the file directly. Both successful paths apply
 * ReadLimit::bound and return the detected kind.
 */
#include "OpenDatabase.h"

#include "engine/ReadLimit.h"
#include "files/JetReader.h"

std::expected<FileKind, DbError> OpenDatabaseFile(Connection& connection, const QString& path,
                                                  const QString& password) {
    const FileKind kind = DetectFileKindOfFile(path);
    if (const QString problem = FileKindProblem(kind, path); !problem.isEmpty()) {
        // Only an unreadable file counts as not found; every other refused kind is reported as not
        // a database.
        const DbErrorKind errorKind =
            kind == FileKind::Unreadable ? DbErrorKind::FileNotFound : DbErrorKind::NotADatabase;
        return std::unexpected(DbError{errorKind, 0, problem, {}});
    }
    if (IsJetKind(kind)) {
        if (auto opened = connection.openMemory(); !opened)
            return std::unexpected(opened.error());
        if (auto loaded = LoadJetIntoSqlite(path, connection.handle()); !loaded) {
            connection.close();
            return std::unexpected(DbError{DbErrorKind::NotADatabase, 0, loaded.error(), {}});
        }
        ReadLimit::bound(connection);
        return kind;
    }
    const QString key = kind == FileKind::SQLite ? QString() : password;
    if (auto opened = connection.open(path, key); !opened)
        return std::unexpected(opened.error());
    ReadLimit::bound(connection);
    return kind;
}
