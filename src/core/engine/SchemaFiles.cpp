/*
 * Reads a schema's SQL from the program's resources and runs it on a new keyed file.
 */
#include "SchemaFiles.h"

#include "engine/Connection.h"

#include <QFile>

QString SchemaText(const QString& name) {
    QFile file(QStringLiteral(":/schema/") + name + QStringLiteral(".sql"));
    // A missing resource gives empty text, and so does an empty one; CreateDatabaseFromSchema
    // takes either as an unknown schema.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

std::expected<void, DbError> CreateDatabaseFromSchema(const QString& path, const QString& schemaName,
                                                      const QString& password) {
    const QString schema = SchemaText(schemaName);
    if (schema.isEmpty())
        return std::unexpected(DbError{DbErrorKind::Usage, 0, QStringLiteral("No schema named ") + schemaName, {}});
    // The old file goes first, so the connection opens in Create mode on a fresh file; a file that
    // cannot be removed stops here.
    if (QFile::exists(path) && !QFile::remove(path))
        return std::unexpected(DbError{DbErrorKind::Engine, 0, QStringLiteral("Cannot replace the file ") + path, {}});
    Connection connection;
    if (auto opened = connection.open(path, password, Connection::OpenMode::Create); !opened)
        return std::unexpected(opened.error());
    if (auto made = connection.exec(schema); !made)
        return std::unexpected(made.error());
    return {};
}
