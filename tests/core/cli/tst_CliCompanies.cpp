#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

} // namespace

// The company commands run the company window's and the copies' core code.
class TestCliCompanies : public QObject {
    Q_OBJECT

private:
    QString makeCompanies(TestEnvironment& env) {
        const QString path = env.root() + QStringLiteral("PrbComp.mdb");
        if (!CreateDatabaseFromSchema(path, QStringLiteral("XPrbComp"), DatabasePassword()))
            return {};
        Connection db;
        if (!db.open(path, DatabasePassword()) ||
            !db.exec(QStringLiteral("INSERT INTO Company (Company, PentracCustomerID, FilePrefix, Warehouse) VALUES "
                                    "('Zeta, \"North\" Fire', '2001', 'ZNF', 'W1'), ('Acme Sprinkler', '1001', '', "
                                    "'W2')")))
            return {};
        return path;
    }

private Q_SLOTS:
    void companiesAreListed() {
        TestEnvironment env;
        const QString companies = makeCompanies(env);
        QVERIFY(!companies.isEmpty());
        const CliRun plain = RunCli({QStringLiteral("companies"), companies});
        QCOMPARE(plain.status, 0);
        const QStringList lines = plain.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("ID\tCompany\tPentracCustomerID\tFilePrefix\tPRPfile")));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("2\tAcme Sprinkler\t1001\t\tPRBprint.prp\t1\t0")),
                 qPrintable(lines.at(1)));
        const CliRun csv = RunCli({QStringLiteral("companies"), companies, QStringLiteral("--csv")});
        QCOMPARE(csv.status, 0);
        QVERIFY2(csv.out.contains(QStringLiteral("1,\"Zeta, \"\"North\"\" Fire\",2001,ZNF,")), qPrintable(csv.out));

        const CliRun notThere = RunCli({QStringLiteral("companies"), env.root() + QStringLiteral("none.mdb")});
        QCOMPARE(notThere.status, 1);
        QVERIFY(notThere.err.contains(QStringLiteral("cannot find the company database")));
    }

    void saveAsCopiesButNeverOverTheBook() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("book.prb"));
        QVERIFY(!book.isEmpty());
        const CliRun same = RunCli(
            {QStringLiteral("saveas"), book, QStringLiteral("--out"), env.root() + QStringLiteral("./book.prb")});
        QCOMPARE(same.status, 1);
        QVERIFY(same.err.contains(QStringLiteral("is the book itself")));

        const QString copy = env.root() + QStringLiteral("copy.prb");
        QCOMPARE(RunCli({QStringLiteral("saveas"), book, QStringLiteral("--out"), copy}).status, 0);
        QCOMPARE(Bytes(copy), Bytes(book));
        // An existing file is replaced only when asked.
        QCOMPARE(RunCli({QStringLiteral("saveas"), book, QStringLiteral("--out"), copy}).status, 1);
        QCOMPARE(
            RunCli({QStringLiteral("saveas"), book, QStringLiteral("--out"), copy, QStringLiteral("--replace")}).status,
            0);
    }

    void newBookHoldsThePrintableItemsOfTheCompany() {
        TestEnvironment env;
        const QString companies = makeCompanies(env);
        const QString book = MakeTestBook(env.root() + QStringLiteral("book.prb"));
        Connection source;
        QVERIFY(source.open(book, DatabasePassword()));
        QVERIFY(source.exec(QStringLiteral("UPDATE Parts SET PBinclude = (ID % 3 = 0)")));
        const int printable =
            source.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE PBinclude")).value_or(0).toInt();
        QVERIFY(printable > 0);
        source.close();

        const QString target = env.root() + QStringLiteral("ZNF-new.prb");
        const CliRun run = RunCli({QStringLiteral("newbook"), book, QStringLiteral("--company"), QStringLiteral("2001"),
                                   QStringLiteral("--companies"), companies, QStringLiteral("--out"), target});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, target + QStringLiteral(" : New PRB file created with ") + QString::number(printable) +
                              QStringLiteral(" items for Zeta, \"North\" Fire\n"));
        Connection made;
        QVERIFY(made.open(target, DatabasePassword()));
        QCOMPARE(made.scalar(QStringLiteral("SELECT count(*) FROM Parts")).value_or(-1).toInt(), printable);
        QCOMPARE(made.scalar(QStringLiteral("SELECT Company FROM System")).value_or(QVariant()).toString(),
                 QStringLiteral("Zeta, \"North\" Fire"));

        const CliRun unknown = RunCli({QStringLiteral("newbook"), book, QStringLiteral("--company"),
                                       QStringLiteral("999"), QStringLiteral("--companies"), companies,
                                       QStringLiteral("--out"), env.root() + QStringLiteral("x.prb")});
        QCOMPARE(unknown.status, 1);
        QVERIFY(!QFile::exists(env.root() + QStringLiteral("x.prb")));
    }
};

QTEST_GUILESS_MAIN(TestCliCompanies)
#include "tst_CliCompanies.moc"
