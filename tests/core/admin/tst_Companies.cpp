/*
 * Tests for the company database: how typed values are normalized per column, how the
 * print-settings and spreadsheet sources exclude each other, adding and deleting companies,
 * marking them by hand or by group, naming customer books, and upgrading an old-layout database.
 * MakeCompanies builds a current-layout database from the XPrbComp schema. The Companies fixture
 * opens three companies and binds a CompanyList to db.adsCompany. Rows and fieldOf read back from
 * the file itself, so each check sees what was written rather than what the data set holds.
 * UpgradeFolders places the shipped template in the program folder and gives each upgrade test an
 * empty data folder.
 */
#include "TestEnvironment.h"

#include "admin/Companies.h"
#include "admin/CompanyDatabase.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// A company database of the current layout with the given rows (column list, values).
bool MakeCompanies(const QString& path, const QString& columns, const QList<QVariantList>& rows) {
    // Every company database in this file is created and opened with DatabasePassword().
    if (!CreateDatabaseFromSchema(path, QStringLiteral("XPrbComp"), DatabasePassword()))
        return false;
    Connection db;
    if (!db.open(path, DatabasePassword()))
        return false;
    for (const QVariantList& row : rows) {
        // One placeholder per value: a row of three values gives "?,?,?", bound in order. The
        // columns text must name as many fields as each row holds.
        const QString marks = QStringList(row.size(), QStringLiteral("?")).join(u',');
        // Stops at the first rejected insert; rows already inserted stay.
        if (!db.exec(QStringLiteral("INSERT INTO Company (") + columns + QStringLiteral(") VALUES (") + marks +
                         QLatin1Char(')'),
                     row))
            return false;
    }
    return true;
}

// One text per company, ordered by Company then ID, so the two "Alpha Fire" rows of the upgrade
// test keep their insertion order. A failed query gives the single line "query failed", which no
// expected list contains.
QStringList Rows(Connection& db, const QString& expression) {
    QStringList rows;
    DataSet set(&db);
    if (!set.open(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM Company ORDER BY Company, ID")))
        return {QStringLiteral("query failed")};
    for (set.first(); !set.eof(); set.next())
        rows << set.value(0).toString();
    return rows;
}

// A program folder that ships an empty company database under the name given, and a data folder.
struct UpgradeFolders {
    TestEnvironment env;
    QString program = env.programFolder();
    QString data = env.root() + QStringLiteral("data/");
    bool shipped = false;

    // The template name is passed in so a test can ship it in a different letter case. shipped is
    // true only when the template was created.
    explicit UpgradeFolders(const QString& templateName) {
        QDir().mkpath(program);
        QDir().mkpath(data);
        shipped = CreateDatabaseFromSchema(program + templateName, QStringLiteral("XPrbComp"), DatabasePassword())
                      .has_value();
    }
};

// Three companies, each with UsePRP on and UseXLS off. Alpha and Gamma are in group EAST, Beta in
// WEST. Only Beta has IncludeLabor set, and Gamma has no warehouse.
struct Companies {
    TestEnvironment env;
    QString path = env.root() + QStringLiteral("PrbComp.mdb");
    TDBmod db;
    // Members are initialized in declaration order, so db and its adsCompany exist before list is
    // bound to it.
    CompanyList list{db.adsCompany};

    Companies() {
        MakeCompanies(path, QStringLiteral("Company, Warehouse, IncludeLabor, SelGroup, UsePRP, UseXLS"),
                      {{QStringLiteral("Alpha Fire"), QStringLiteral("W1"), 0, QStringLiteral("EAST"), 1, 0},
                       {QStringLiteral("Beta Sprinkler"), QStringLiteral("W2"), 1, QStringLiteral("WEST"), 1, 0},
                       {QStringLiteral("Gamma Pipe"), QString(), 0, QStringLiteral("EAST"), 1, 0}});
        (void)db.aconCompany.open(path, DatabasePassword());
        (void)db.adsCompany.open(CompanyListSql);
    }
    // Returns -1 when no company has that name.
    qint64 idOf(const char* company) {
        return db.aconCompany
            .scalar(QStringLiteral("SELECT ID FROM Company WHERE Company = ?"), {QString::fromUtf8(company)})
            .value_or(-1)
            .toLongLong();
    }
    // The field text is spliced into the SQL so it can be an expression such as "UsePRP ||
    // UseXLS". The company name is bound as a value.
    QString fieldOf(const char* company, const char* field) {
        return db.aconCompany
            .scalar(QStringLiteral("SELECT ") + QString::fromUtf8(field) +
                        QStringLiteral(" FROM Company WHERE Company = ?"),
                    {QString::fromUtf8(company)})
            .value_or(QVariant())
            .toString();
    }
};

} // namespace

class TestCompanies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // PRPfile always ends in ".PRP": a missing extension is added, another one is replaced,
    // folders are stripped, and blank becomes PRBprint.prp. XLSfile is trimmed and gets ".XLS"
    // only when it has no extension. SelGroup and XLSPentracColumn are upper-cased. Company keeps
    // quotes verbatim.
    void columnRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("print file without a point")
            << QStringLiteral("PRPfile") << QStringLiteral("CUST") << QStringLiteral("CUST.PRP");
        QTest::newRow("print file with another extension")
            << QStringLiteral("PRPfile") << QStringLiteral("cust.txt") << QStringLiteral("cust.PRP");
        QTest::newRow("empty print file")
            << QStringLiteral("PRPfile") << QStringLiteral(" ") << QStringLiteral("PRBprint.prp");
        QTest::newRow("print file with folders")
            << QStringLiteral("PRPfile") << QStringLiteral("../../etc/cust.prp") << QStringLiteral("cust.PRP");
        QTest::newRow("spreadsheet without extension")
            << QStringLiteral("XLSfile") << QStringLiteral(" prices ") << QStringLiteral("prices.XLS");
        QTest::newRow("spreadsheet xlsx")
            << QStringLiteral("XLSfile") << QStringLiteral("prices.xlsx") << QStringLiteral("prices.xlsx");
        QTest::newRow("group upper case")
            << QStringLiteral("SelGroup") << QStringLiteral("east") << QStringLiteral("EAST");
        QTest::newRow("column upper case")
            << QStringLiteral("XLSPentracColumn") << QStringLiteral("c") << QStringLiteral("C");
        QTest::newRow("company free text")
            << QStringLiteral("Company") << QStringLiteral("O'Brien \"Fire\"") << QStringLiteral("O'Brien \"Fire\"");
    }

    void columnRules() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Companies c;
        const qint64 id = c.idOf("Beta Sprinkler");
        QVERIFY(c.list.setField(id, field, typed));
        // Reads the column straight from the file. quoteIdentifier makes each row's field name
        // usable as a column name.
        const QString read = c.db.aconCompany
                                 .scalar(QStringLiteral("SELECT ") + Connection::quoteIdentifier(field) +
                                             QStringLiteral(" FROM Company WHERE ID = ?"),
                                         {id})
                                 ->toString();
        QCOMPARE(read, stored);
    }

    void printSourcesExcludeEachOtherAndSpreadsheetGetsItsColumn() {
        Companies c;
        const qint64 id = c.idOf("Alpha Fire");
        // The two flags are read as one string: "01" means spreadsheet only. Turning UsePRP on
        // turns UseXLS off, giving "10".
        QVERIFY(c.list.setField(id, QStringLiteral("UseXLS"), true));
        QCOMPARE(c.fieldOf("Alpha Fire", "UsePRP || UseXLS"), QStringLiteral("01"));
        QVERIFY(c.list.setField(id, QStringLiteral("UsePRP"), true));
        QCOMPARE(c.fieldOf("Alpha Fire", "UsePRP || UseXLS"), QStringLiteral("10"));
        // Switching one off leaves the other alone.
        QVERIFY(c.list.setField(id, QStringLiteral("UsePRP"), false));
        QCOMPARE(c.fieldOf("Alpha Fire", "UsePRP || UseXLS"), QStringLiteral("00"));

        // Naming a spreadsheet while the column is empty sets column B. A column already set (the
        // "d" typed below is stored as D) survives a change of file.
        QVERIFY(c.list.setField(id, QStringLiteral("XLSfile"), QStringLiteral("prices")));
        QCOMPARE(c.fieldOf("Alpha Fire", "XLSPentracColumn"), QStringLiteral("B"));
        QVERIFY(c.list.setField(id, QStringLiteral("XLSPentracColumn"), QStringLiteral("d")));
        QVERIFY(c.list.setField(id, QStringLiteral("XLSfile"), QStringLiteral("other")));
        QCOMPARE(c.fieldOf("Alpha Fire", "XLSPentracColumn"), QStringLiteral("D"));
    }

    void addTakesDefaultsAndDeleteAsks() {
        Companies c;
        // Beta is made current first, so the new record takes its Warehouse W2 and IncludeLabor 1.
        QVERIFY(c.list.locateId(c.idOf("Beta Sprinkler")));
        // The argument becomes XLSdir. The new company, named NEW, prints from PRBprint.prp with
        // PRP on, is unmarked, and gets a LaborFactor of 1.0.
        const qint64 id = c.list.add(QStringLiteral("/data/"));
        QVERIFY(id > 0);
        QCOMPARE(c.list.currentId(), id);
        QCOMPARE(c.db.adsCompany.recordCount(), 4);
        QCOMPARE(c.fieldOf("NEW", "PRPfile || '|' || UsePRP || UseXLS || '|' || XLSdir || '|' || Selected || '|' || "
                                  "LaborFactor || '|' || Warehouse || '|' || IncludeLabor"),
                 QStringLiteral("PRBprint.prp|10|/data/|0|1.0|W2|1"));

        // The first deletion is answered "no" and the second "yes", so removeCurrent returns
        // false, then true.
        c.env.prompter().script({QStringLiteral("no"), QStringLiteral("yes")});
        QVERIFY(!c.list.removeCurrent());
        QCOMPARE(c.env.prompter().last().text, QStringLiteral("Delete company NEW?"));
        QCOMPARE(c.env.prompter().last().caption, QStringLiteral("Confirmation"));
        QVERIFY(c.list.removeCurrent());
        QCOMPARE(Rows(c.db.aconCompany, QStringLiteral("Company")),
                 (QStringList{QStringLiteral("Alpha Fire"), QStringLiteral("Beta Sprinkler"),
                              QStringLiteral("Gamma Pipe")}));

        // Without an open list: the message, nothing added.
        TDBmod closed;
        // The data set of this TDBmod is never opened, so add gives -1 and shows the "Can Not
        // perform request" message.
        CompanyList none(closed.adsCompany);
        QCOMPARE(none.add(QString()), -1);
        QCOMPARE(c.env.prompter().last().caption, QStringLiteral("Can Not perform request"));
    }

    void marksByHandAndByGroup() {
        Companies c;
        QVERIFY(c.list.locateId(c.idOf("Beta Sprinkler")));
        // Marks by ID without moving off the current company Beta.
        QVERIFY(c.list.setSelected({c.idOf("Alpha Fire"), c.idOf("Gamma Pipe")}, true));
        QCOMPARE(c.list.currentId(), c.idOf("Beta Sprinkler"));
        QCOMPARE(Rows(c.db.aconCompany, QStringLiteral("Selected")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}));

        // The box is trimmed. " WEST " marks only Beta, returns the count 1, and unmarks the
        // others.
        QCOMPARE(c.list.selectGroup(QStringLiteral(" WEST ")), 1);
        QCOMPARE(Rows(c.db.aconCompany, QStringLiteral("Selected")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")}));
        // A group that matched sorts the list by group, then by name, also when it is read again.
        const auto listed = [&c] {
            QStringList names;
            for (c.db.adsCompany.first(); !c.db.adsCompany.eof(); c.db.adsCompany.next())
                names << ReadCompany(c.db.adsCompany).company;
            return names;
        };
        // Group order EAST then WEST, and name order within each group.
        const QStringList byGroup{QStringLiteral("Alpha Fire"), QStringLiteral("Gamma Pipe"),
                                  QStringLiteral("Beta Sprinkler")};
        QCOMPARE(listed(), byGroup);
        QVERIFY(c.list.reload());
        QCOMPARE(listed(), byGroup);
        // A group with no match returns 0, unmarks everyone, and returns the list to name order.
        QCOMPARE(c.list.selectGroup(QStringLiteral("NONE")), 0);
        QCOMPARE(Rows(c.db.aconCompany, QStringLiteral("Selected")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(listed(), (QStringList{QStringLiteral("Alpha Fire"), QStringLiteral("Beta Sprinkler"),
                                        QStringLiteral("Gamma Pipe")}));
        // An empty box selects the companies of no group (a new company has none).
        QVERIFY(
            c.db.aconCompany.exec(QStringLiteral("UPDATE Company SET SelGroup = NULL WHERE Company = 'Gamma Pipe'")));
        // Whitespace counts as empty and matches the one company whose SelGroup is NULL.
        QCOMPARE(c.list.selectGroup(QStringLiteral("  ")), 1);
        QCOMPARE(Rows(c.db.aconCompany, QStringLiteral("Selected")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}));
        // The list shows what was written.
        QVERIFY(c.db.adsCompany.locate(QStringLiteral("Company"), QStringLiteral("Beta Sprinkler")));
        // The data set shows the written Selected value, not the value it held before.
        QCOMPARE(ReadCompany(c.db.adsCompany).selected, false);
    }

    void customerBookName() {
        CompanyRecord company;
        company.company = QStringLiteral("Delta Fire");
        // With no prefix, the name is the folder, the first three letters of the company, "-", the
        // date as yyyyMMdd, and ".PRB": "/b/Del-20270305.PRB".
        QCOMPARE(CompanyRules::CustomerBookName(QStringLiteral("/b/"), company, QDate(2027, 3, 5)),
                 QStringLiteral("/b/Del-20270305.PRB"));
        // A prefix is trimmed and replaces the three letters.
        company.filePrefix = QStringLiteral(" DF ");
        QCOMPARE(CompanyRules::CustomerBookName(QStringLiteral("/b/"), company, QDate(2027, 3, 5)),
                 QStringLiteral("/b/DF-20270305.PRB"));
    }

    void upgradeKeepsEveryRecord() {
        UpgradeFolders folders(QStringLiteral("xprbcomp.MDB")); // the name in any case
        QVERIFY(folders.shipped);
        TestEnvironment& env = folders.env;
        const QString& program = folders.program;
        const QString& data = folders.data;
        // An old layout: no spreadsheet columns, no labor or marks.
        Connection old;
        // Create mode makes a new file for the hand-built old layout.
        QVERIFY(old.open(data + QStringLiteral("PrbComp.mdb"), DatabasePassword(), Connection::OpenMode::Create));
        QVERIFY(old.exec(QStringLiteral("CREATE TABLE Company (ID INTEGER PRIMARY KEY AUTOINCREMENT, Company TEXT, "
                                        "PentracCustomerID TEXT, FilePrefix TEXT, PRPfile TEXT, Warehouse TEXT, "
                                        "LaborFactor REAL)")));
        QVERIFY(old.exec(QStringLiteral("INSERT INTO Company (Company, PentracCustomerID, FilePrefix, PRPfile, "
                                        "Warehouse, LaborFactor) VALUES ('Zulu Fire', '900', '', 'Z.PRP', '', 0), "
                                        "('Alpha Fire', '100', 'ALF', 'A.PRP', 'W1', 1.5), "
                                        "('Alpha Fire', '101', 'AL2', NULL, 'W3', 2)")));
        old.close();
        // These settings feed CompanyUpgradeDefaultsFromSettings. Zulu's empty warehouse becomes
        // P7, and IncludeLabor becomes 0 for every company.
        env.settings().setText(QStringLiteral("Settings"), QStringLiteral("Plant"), QStringLiteral("P7"));
        env.settings().setTruth(QStringLiteral("Settings"), QStringLiteral("IncludeLabor"), false);

        TDBmod db;
        QVERIFY(db.aconCompany.open(data + QStringLiteral("PrbComp.mdb"), DatabasePassword()));
        QVERIFY(db.adsCompany.open(CompanyListSql));
        const auto result =
            UpgradeCompanyDatabase(db, {program, data}, CompanyUpgradeDefaultsFromSettings(), DatabasePassword());
        QCOMPARE(result, CompanyUpgradeResult::Upgraded);
        // The template stays where it was installed; a note says the companies follow it.
        QVERIFY(QFile::exists(program + QStringLiteral("xprbcomp.MDB")));
        // Hidden files are listed too. The data folder then holds the new file, the old one under
        // OldCompanyDatabaseName, and the XPrbComp.applied note.
        QCOMPARE(
            QDir(data).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("PrbComp.mdb"), OldCompanyDatabaseName, QStringLiteral("XPrbComp.applied")}));
        // The list is open on the new file with every company.
        QCOMPARE(db.adsCompany.recordCount(), 3);
        // An empty FilePrefix becomes the first three letters ("Zul"). A NULL PRPfile becomes
        // PRBprint.prp, and a LaborFactor of 0 becomes 1.0. Every company gets PRP on and XLS off,
        // and duplicate names keep both rows.
        QCOMPARE(Rows(db.aconCompany, QStringLiteral("Company || '|' || PentracCustomerID || '|' || FilePrefix || '|' "
                                                     "|| PRPfile || '|' || UsePRP || UseXLS || '|' || Warehouse || "
                                                     "'|' || LaborFactor || '|' || IncludeLabor")),
                 (QStringList{QStringLiteral("Alpha Fire|100|ALF|A.PRP|10|W1|1.5|0"),
                              QStringLiteral("Alpha Fire|101|AL2|PRBprint.prp|10|W3|2.0|0"),
                              QStringLiteral("Zulu Fire|900|Zul|Z.PRP|10|P7|1.0|0")}));

        // A second definition of the databases finds nothing to do.
        QCOMPARE(UpgradeCompanyDatabase(db, {program, data}, {}, DatabasePassword()), CompanyUpgradeResult::NotNeeded);
    }

    // Only a company that prints from a print settings file is given the default one; a
    // spreadsheet-only company keeps naming none.
    void upgradeGivesThePrintSettingsFileOnlyWhereItIsUsed() {
        // Sheet Co uses the spreadsheet only, so its PRPfile stays NULL (shown as "" through
        // coalesce). Unset Co, with neither source on, is given PRP and the default file, just
        // like Print Co.
        UpgradeFolders folders(QStringLiteral("XPrbComp.mdb"));
        QVERIFY(folders.shipped);
        const QString& program = folders.program;
        const QString& data = folders.data;
        QVERIFY(MakeCompanies(data + QStringLiteral("PrbComp.mdb"), QStringLiteral("Company, PRPfile, UsePRP, UseXLS"),
                              {{QStringLiteral("Print Co"), QString(), 1, 0},
                               {QStringLiteral("Sheet Co"), QString(), 0, 1},
                               {QStringLiteral("Unset Co"), QString(), 0, 0}}));
        TDBmod db;
        QVERIFY(db.aconCompany.open(data + QStringLiteral("PrbComp.mdb"), DatabasePassword()));
        QVERIFY(db.adsCompany.open(CompanyListSql));
        QCOMPARE(UpgradeCompanyDatabase(db, {program, data}, {}, DatabasePassword()), CompanyUpgradeResult::Upgraded);
        QCOMPARE(
            Rows(db.aconCompany, QStringLiteral("Company || '|' || coalesce(PRPfile, '') || '|' || UsePRP || UseXLS")),
            (QStringList{QStringLiteral("Print Co|PRBprint.prp|10"), QStringLiteral("Sheet Co||01"),
                         QStringLiteral("Unset Co|PRBprint.prp|10")}));
    }
};

// Runs without a GUI application, since nothing here draws.
QTEST_GUILESS_MAIN(TestCompanies)
#include "tst_Companies.moc"
