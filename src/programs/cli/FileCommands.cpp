#include "FileCommands.h"

#include "CliStreams.h"
#include "app/SettingsStore.h"

#include "book/FormatVersion.h"
#include "engine/DataSet.h"
#include "files/OpenDatabase.h"

#include <QTextStream>

namespace {

int fail(const QString& message, int status = 1) {
    QTextStream& err = ::err();
    err << "halvorn-pricing-cli: " << message << '\n';
    return status;
}

QString kindText(FileKind kind) {
    return kind == FileKind::EncryptedSQLite ? QStringLiteral("Price book system database (SQLCipher, keyed)")
                                             : FileKindName(kind);
}

QString cellText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    return value.toString();
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Tabs and line breaks inside values would break the plain listing's columns.
QString plainField(const QString& text) {
    QString flat = text;
    flat.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

int RunInfoCommand(const QStringList& arguments) {
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: info FILE"), 2);
    const QString path = arguments.first();
    Connection connection;
    const auto opened = OpenDatabaseFile(connection, path, DatabasePassword());
    if (!opened)
        return fail(opened.error().message);

    out() << "File: " << path << '\n' << "Kind: " << kindText(*opened) << '\n' << "Tables:\n";
    const QStringList tables = connection.tableNames();
    for (const QString& table : tables) {
        const auto rows =
            connection.scalar(QStringLiteral("SELECT count(*) FROM ") + Connection::quoteIdentifier(table));
        out() << "  " << table.leftJustified(24) << ' '
              << (rows ? rows->toString() + QStringLiteral(" rows")
                       : QStringLiteral("unreadable: ") + rows.error().message)
              << '\n';
    }
    if (tables.contains(QLatin1String("Parts")) && tables.contains(QLatin1String("System"))) {
        DataSet system(&connection);
        if (system.open(QStringLiteral("SELECT * FROM System"))) {
            const QVariant version = system.hasField(QStringLiteral("Version")) && !system.isEmpty()
                                         ? system.field(QStringLiteral("Version"))
                                         : QVariant();
            out() << "Price book, format version " << FormatVersion::fromSystemField(version) << '\n';
            if (!system.isEmpty()) {
                out() << "System:\n";
                for (int column = 0; column < system.fieldCount(); ++column)
                    out() << "  " << system.fieldName(column) << ": " << cellText(system.value(column)) << '\n';
            }
        }
    }
    out().flush();
    return 0;
}

int RunDumpCommand(const QStringList& arguments) {
    QStringList positional;
    bool csv = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--csv"))
            csv = true;
        else if (argument.startsWith(QLatin1String("--")))
            return fail(
                QStringLiteral("unknown option ") + argument + QStringLiteral(" (usage: dump FILE TABLE [--csv])"), 2);
        else
            positional << argument;
    }
    if (positional.size() != 2)
        return fail(QStringLiteral("usage: dump FILE TABLE [--csv]"), 2);

    Connection connection;
    const auto opened = OpenDatabaseFile(connection, positional[0], DatabasePassword());
    if (!opened)
        return fail(opened.error().message);
    QString table;
    for (const QString& name : connection.tableNames()) {
        if (name.compare(positional[1], Qt::CaseInsensitive) == 0)
            table = name;
    }
    if (table.isEmpty())
        return fail(QStringLiteral("no table named ") + positional[1] + QStringLiteral(" in ") + positional[0]);

    DataSet rows(&connection);
    if (const auto read = rows.open(QStringLiteral("SELECT * FROM ") + Connection::quoteIdentifier(table)); !read)
        return fail(read.error().message);
    const auto line = [&](const QStringList& fields) {
        QStringList written;
        for (const QString& field : fields)
            written << (csv ? csvField(field) : plainField(field));
        out() << written.join(csv ? QLatin1Char(',') : QLatin1Char('\t')) << '\n';
    };
    line(rows.fieldNames());
    for (qsizetype row = 0; row < rows.recordCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < rows.fieldCount(); ++column)
            fields << cellText(rows.valueAt(row, column));
        line(fields);
    }
    out().flush();
    return 0;
}
