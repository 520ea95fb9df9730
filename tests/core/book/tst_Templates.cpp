// The templates built beside the programs, checked from the outside with the command-line tools:
// keyed with the database password, holding the tables and seed rows that new files start from.

#include "app/SettingsTable.h"
#include "book/FormatVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

QString templatePath(const QString& name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QString databasePassword() {
    const SettingSpec* known = FindSetting(Section::Settings, QStringLiteral("DatabasePassword"));
    return known ? QString::fromUtf8(known->literal) : QString();
}

ToolResult runTool(const QString& program, const QStringList& arguments, const QString& script) {
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(10000)) {
        result.err = program + QStringLiteral(" did not start");
        return result;
    }
    process.write(script.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        result.err = program + QStringLiteral(" did not finish");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Runs SQL through the sqlcipher tool keyed with the password; the output rows, fields split at "|".
ToolResult sqlcipher(const QString& file, const QString& sql, const QString& password) {
    QString quoted = password;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString script =
        QStringLiteral("PRAGMA key='%1';\n.bail on\n.mode list\n.headers off\n%2\n").arg(quoted, sql);
    return runTool(QStringLiteral("sqlcipher"), {file}, script);
}

QStringList rows(const ToolResult& result) {
    QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Older tools answer the key pragma with "ok".
    lines.removeAll(QStringLiteral("ok"));
    return lines;
}

QStringList query(const QString& name, const QString& sql) {
    const ToolResult result = sqlcipher(templatePath(name), sql, databasePassword());
    if (result.exitCode != 0 || !result.err.isEmpty()) {
        qWarning().noquote() << name << sql << "failed:" << result.err;
        return {QStringLiteral("<error>")};
    }
    return rows(result);
}

const QStringList TemplateNames{QStringLiteral("PrbInit.mdb"), QStringLiteral("XPrbComp.mdb"),
                                QStringLiteral("GroupsInit.mdb"), QStringLiteral("PrpInit.mdb"),
                                QStringLiteral("PRBCats.mdb")};

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!databasePassword().isEmpty(), "no default for DatabasePassword");
        for (const QString& name : TemplateNames) {
            QVERIFY2(QFile::exists(templatePath(name)), qPrintable(templatePath(name) + QStringLiteral(" not built")));
        }
    }

    void tables_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("price book") << "PrbInit.mdb" << QStringList{"Abbr", "Categories", "Parts", "System"};
        QTest::newRow("companies") << "XPrbComp.mdb" << QStringList{"Company"};
        QTest::newRow("groups") << "GroupsInit.mdb" << QStringList{"GroupTypes", "System"};
        QTest::newRow("print settings") << "PrpInit.mdb" << QStringList{"parts"};
        QTest::newRow("master categories") << "PRBCats.mdb" << QStringList{"Categories"};
    }
    void tables() {
        QFETCH(QString, name);
        QFETCH(QStringList, tables);
        QCOMPARE(query(name, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                            "'sqlite_%' ORDER BY name;")),
                 tables);
    }

    // Later code names these columns in SQL and by field name; a misspelt column breaks it there.
    void columns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("Parts") << "PrbInit.mdb"
                               << "Parts"
                               << QStringList{"ID",           "Partno",        "Zorvan",     "PentracPartName",
                                              "ListNo",       "Abbr",          "Desc",       "Desc_Spanish",
                                              "ImportedDesc", "Sizes",         "Finish",     "Price",
                                              "PriceOther",   "Qty",           "PBinclude",  "CatNo",
                                              "PNGroupName",  "GroupName",     "Kind",       "Type",
                                              "PipeAbbr",     "PipeMaxLength", "Multiplier", "TechSpecURLavail",
                                              "AltPentrac"};
        QTest::newRow("System of a book")
            << "PrbInit.mdb"
            << "System" << QStringList{"ID",     "PriceDate",  "Company", "Email",   "EmailCC",    "Warehouse",
                                       "OldPrb", "OldPRBdate", "Pentrac", "Version", "MatlVersion"};
        QTest::newRow("Abbr") << "PrbInit.mdb"
                              << "Abbr" << QStringList{"ID", "Abbr", "TechSpecURL"};
        QTest::newRow("Categories") << "PRBCats.mdb"
                                    << "Categories" << QStringList{"ID", "CatNo", "CatName", "CatName_Spanish"};
        QTest::newRow("Company")
            << "XPrbComp.mdb"
            << "Company"
            << QStringList{"ID",        "Company",         "PentracCustomerID", "FilePrefix", "PRPfile",
                           "UsePRP",    "UseXLS",          "XLSfile",           "XLSdir",     "XLSPentracColumn",
                           "Warehouse", "IncludeLabor",    "LaborFactor",       "BurdenRate", "Selected",
                           "SelGroup",  "LastPRBgenerated"};
        QTest::newRow("GroupTypes") << "GroupsInit.mdb"
                                    << "GroupTypes" << QStringList{"ID",         "PN",
                                                                   "GroupName",  "GroupName_Spanish",
                                                                   "ListMarkUp", "OnFactorDiscount"};
        QTest::newRow("System of groups") << "GroupsInit.mdb"
                                          << "System" << QStringList{"ID", "Version"};
        QTest::newRow("print settings") << "PrpInit.mdb"
                                        << "parts" << QStringList{"ID",        "Listno", "PentracPartName",
                                                                  "PBinclude", "CatNo",  "PartNo"};
    }
    void columns() {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QStringList names;
        for (const QString& row : query(name, QStringLiteral("PRAGMA table_info(%1);").arg(table))) {
            const QStringList fields = row.split(QLatin1Char('|'));
            names << fields.value(1, row);
        }
        QCOMPARE(names, columns);
    }

    void priceBookHasOneSystemRowOfTheCurrentVersion() {
        QCOMPARE(query(QStringLiteral("PrbInit.mdb"), QStringLiteral("SELECT Version, Pentrac FROM System;")),
                 QStringList{QStringLiteral("%1|0").arg(FormatVersion::Current)});
        QCOMPARE(query(QStringLiteral("PrbInit.mdb"), QStringLiteral("SELECT count(*) FROM Parts;")), QStringList{"0"});
    }

    void categoryListStartsWithAllCategories() {
        const QStringList master =
            query(QStringLiteral("PRBCats.mdb"),
                  QStringLiteral("SELECT CatNo, CatName, CatName_Spanish FROM Categories ORDER BY CatNo;"));
        QVERIFY(master.size() > 10);
        QVERIFY2(master.first().startsWith(QStringLiteral("00|")), qPrintable(master.first()));
        // The import files unmatched pipe under "07".
        QVERIFY(master.contains(QStringLiteral("07|Pipe|Tubería")));

        QSet<QString> numbers;
        for (const QString& row : master) {
            const QString number = row.section(QLatin1Char('|'), 0, 0);
            QCOMPARE(number.size(), 2);
            QVERIFY2(!numbers.contains(number), qPrintable(number + QStringLiteral(" twice")));
            numbers.insert(number);
        }

        // Books copied from the empty template without a generation run keep its list: the same.
        QCOMPARE(query(QStringLiteral("PrbInit.mdb"),
                       QStringLiteral("SELECT CatNo, CatName, CatName_Spanish FROM Categories ORDER BY CatNo;")),
                 master);
    }

    void groupsHaveAVersionAndTheLaborGroup() {
        const QStringList version =
            query(QStringLiteral("GroupsInit.mdb"), QStringLiteral("SELECT Version FROM System;"));
        QCOMPARE(version.size(), 1);
        QVERIFY(version.first().toInt() >= 1);
        QCOMPARE(
            query(QStringLiteral("GroupsInit.mdb"),
                  QStringLiteral("SELECT GroupName, ListMarkUp, OnFactorDiscount FROM GroupTypes WHERE PN = '20';")),
            QStringList{"Labor|1.0|1.0"});
        QCOMPARE(query(QStringLiteral("GroupsInit.mdb"),
                       QStringLiteral("SELECT count(*) FROM GroupTypes WHERE length(PN) <> 2 OR GroupName = '';")),
                 QStringList{"0"});
    }

    void companyAndPrintSettingsTemplatesAreEmpty() {
        QCOMPARE(query(QStringLiteral("XPrbComp.mdb"), QStringLiteral("SELECT count(*) FROM Company;")),
                 QStringList{"0"});
        QCOMPARE(query(QStringLiteral("PrpInit.mdb"), QStringLiteral("SELECT count(*) FROM parts;")), QStringList{"0"});
    }

    void unreadableWithoutThePassword_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : TemplateNames) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void unreadableWithoutThePassword() {
        QFETCH(QString, name);
        const QString path = templatePath(name);

        const ToolResult plain =
            runTool(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT count(*) FROM sqlite_master;")}, {});
        QVERIFY2(plain.exitCode != 0, qPrintable(plain.out));
        QVERIFY2(plain.err.contains(QStringLiteral("file is not a database")), qPrintable(plain.err));

        const ToolResult wrongKey = sqlcipher(path, QStringLiteral("SELECT count(*) FROM sqlite_master;"),
                                              databasePassword() + QLatin1Char('x'));
        // This tool version says "file is encrypted or is not a database".
        QVERIFY2(wrongKey.exitCode != 0, qPrintable(wrongKey.out));
        QVERIFY2(wrongKey.err.contains(QStringLiteral("is not a database")), qPrintable(wrongKey.err));
        QVERIFY(rows(wrongKey).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_Templates.moc"
