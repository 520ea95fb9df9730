#include "TestBooks.h"

#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/StartUp.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QFile>

namespace {
const QString password = QStringLiteral("qzj");
}

namespace {

QString makeBook(const QString& path, const QVariant& version, int parts) {
    DemoOptions options;
    options.parts = parts;
    options.password = password;
    if (!DemoData::writeBook(path, options))
        return {};
    // Known values on top of the demo book: the header, one part without a price and one
    // part with a quantity.
    Connection connection;
    if (!connection.open(path, password))
        return {};
    (void)connection.exec(QStringLiteral("UPDATE System SET Version = ?, Company = 'Acme Sprinkler Co', "
                                         "PriceDate = '2027-01-04'"),
                          {version});
    (void)connection.exec(QStringLiteral("UPDATE Parts SET Qty = 0, Price = CASE WHEN Price > 0.005 THEN Price "
                                         "ELSE 1 END"));
    (void)connection.exec(QStringLiteral("UPDATE Parts SET Price = 0 WHERE ID = (SELECT min(ID) FROM Parts)"));
    (void)connection.exec(QStringLiteral("UPDATE Parts SET Qty = 3 WHERE ID = (SELECT max(ID) FROM Parts)"));
    return path;
}

} // namespace

QString MakeTestBook(const QString& path, const QVariant& version) {
    return makeBook(path, version, TestBookParts);
}

QString MakeLargeTestBook(const QString& path, int parts) {
    if (makeBook(path, 11300, parts).isEmpty())
        return {};
    Connection connection;
    if (!connection.open(path, password) || !connection.exec(QStringLiteral("DROP INDEX Parts_ListNo")) ||
        !connection.exec(QStringLiteral("DROP INDEX Parts_PentracPartName")) ||
        !connection.exec(QStringLiteral("VACUUM")))
        return {};
    return path;
}

bool DamagePage(const QString& path, qint64 page) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * 1024 + 300))
        return false;
    return file.write(QByteArray(64, '\x5A')) == 64;
}

int RootPageOf(const QString& path, const QString& table) {
    Connection connection;
    if (!connection.open(path, password))
        return 0;
    const auto page = connection.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table});
    return page ? page->toInt() : 0;
}

bool DropBookColumn(const QString& path, const QString& table, const QString& column) {
    Connection connection;
    if (!connection.open(path, password))
        return false;
    QStringList kept;
    for (const QString& name : connection.columnNames(table)) {
        if (name.compare(column, Qt::CaseInsensitive) != 0)
            kept << Connection::quoteIdentifier(name);
    }
    const QString list = kept.join(QStringLiteral(", "));
    const QString quoted = Connection::quoteIdentifier(table);
    return connection.exec(QStringLiteral("CREATE TABLE Rebuilt AS SELECT ") + list + QStringLiteral(" FROM ") + quoted)
               .has_value() &&
           connection.exec(QStringLiteral("DROP TABLE ") + quoted).has_value() &&
           connection.exec(QStringLiteral("ALTER TABLE Rebuilt RENAME TO ") + quoted).has_value();
}

bool ExportUnkeyed(const QString& keyedPath, const QString& plainPath) {
    Connection connection;
    const auto check = [](const auto& result) {
        if (!result)
            qWarning("%s", qPrintable(result.error().message));
        return result.has_value();
    };
    if (QFile empty(plainPath); !empty.open(QIODevice::WriteOnly)) // attached files are not made
        return false;
    return check(connection.open(keyedPath, password)) &&
           check(connection.exec(QStringLiteral("ATTACH DATABASE ? AS plain KEY ''"), {plainPath})) &&
           check(connection.scalar(QStringLiteral("SELECT sqlcipher_export('plain')"))) &&
           check(connection.exec(QStringLiteral("DETACH DATABASE plain")));
}

QString InstallProgramWithBook(TestEnvironment& env) {
    InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
    App().dataFolder = env.root() + QStringLiteral("data/");
    App().prbFolder = env.root() + QStringLiteral("books/");
    App().defaultPrb = QStringLiteral("Defprices.prb");
    QDir().mkpath(App().dataFolder);
    QDir().mkpath(App().prbFolder);
    for (const char* name : {"XPrbComp", "GroupsInit", "PRBCats"}) {
        const QString schema = QString::fromUtf8(name);
        if (!CreateDatabaseFromSchema(env.programFolder() + schema + QStringLiteral(".mdb"), schema, password))
            return {};
    }
    return MakeTestBook(App().prbFolder + App().defaultPrb);
}

QString MakeBookWithParts(const QString& path, const QList<TestPart>& parts, const QVariant& version,
                          const QVariant& priceDate, bool keyedByPartNames) {
    if (!CreateDatabaseFromSchema(path, QStringLiteral("PrbInit"), password))
        return {};
    Connection connection;
    if (!connection.open(path, password) ||
        !connection.exec(QStringLiteral("UPDATE System SET Version = ?, Company = 'Acme Sprinkler Co', PriceDate = ?, "
                                        "Pentrac = ?"),
                         {version, priceDate, keyedByPartNames ? 1 : 0}))
        return {};
    for (const TestPart& part : parts) {
        if (!connection.exec(QStringLiteral("INSERT INTO Parts (Partno, Zorvan, PentracPartName, ListNo, Price, "
                                            "\"Desc\", Abbr, Sizes, Finish, CatNo, PriceOther) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {part.partno, part.zorvan, part.pentrac, part.listno, part.price, part.desc, part.abbr,
                              part.sizes, part.finish, part.catNo, part.priceOther}))
            return {};
    }
    return path;
}
