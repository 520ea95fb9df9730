#include "TestBooks.h"

#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/StartUp.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QDir>

namespace {
const QString password = QStringLiteral("qzj");
}

QString MakeTestBook(const QString& path, const QVariant& version) {
    DemoOptions options;
    options.parts = TestBookParts;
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
