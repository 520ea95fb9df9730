#include "TestEnvironment.h"

#include "admin/GenerationReport.h"
#include "admin/GenerationRun.h"
#include "app/SettingsStore.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

// The print settings files are opened with the database password, as every file of the system.
QString Password() {
    return DatabasePassword();
}
const QDateTime runTime(QDate(2026, 3, 2), QTime(9, 30));

// Every row of every table of a book, as text, in table and row order.
QStringList BookTables(const QString& path) {
    Connection book;
    if (!book.open(path, Password()))
        return {QStringLiteral("cannot open ") + path};
    QStringList lines;
    QStringList tables = book.tableNames();
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : std::as_const(tables)) {
        DataSet rows(&book);
        if (!rows.open(QStringLiteral("SELECT * FROM ") + Connection::quoteIdentifier(table) +
                       QStringLiteral(" ORDER BY rowid")))
            return {QStringLiteral("cannot read ") + table};
        lines << QStringLiteral("[") + table + QStringLiteral("]");
        for (rows.first(); !rows.eof(); rows.next()) {
            QStringList cells;
            for (int c = 0; c < rows.fieldCount(); ++c)
                cells << rows.value(c).toString();
            lines << cells.join(QLatin1Char('|'));
        }
    }
    return lines;
}

QVariant Scalar(const QString& path, const QString& sql) {
    Connection db;
    if (!db.open(path, Password()))
        return QStringLiteral("cannot open");
    return db.scalar(sql).value_or(QVariant(QStringLiteral("query failed")));
}

QStringList Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestGenerationRun : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    QString m_data;  // demo data: material database, companies, price files, print settings files
    QString m_books; // where the books are written

    GenerationRequest request(int jobs = 1) const {
        GenerationRequest r;
        r.companiesPath = m_data + QStringLiteral("PrbComp.mdb");
        r.password = Password();
        r.matlPath = m_data + QStringLiteral("Matl.mdb");
        r.sourceFolder = m_data;
        r.bookFolder = m_books;
        r.dataFolder = m_data;
        r.templatePath = m_env->root() + QStringLiteral("PrbInit.mdb");
        r.categoriesPath = m_data + QStringLiteral("PRBCats.mdb");
        r.programVersion = QStringLiteral("2.2.2");
        r.jobs = jobs;
        r.now = runTime;
        return r;
    }

    void execCompanies(const QString& sql) {
        Connection companies;
        QVERIFY(companies.open(m_data + QStringLiteral("PrbComp.mdb"), Password()));
        QVERIFY(companies.exec(sql));
    }

    QStringList marked() const {
        Connection companies;
        if (!companies.open(m_data + QStringLiteral("PrbComp.mdb"), Password()))
            return {QStringLiteral("cannot open")};
        QStringList names;
        DataSet rows(&companies);
        if (!rows.open(QStringLiteral("SELECT Company FROM Company WHERE Selected ORDER BY Company")))
            return {QStringLiteral("cannot read")};
        for (rows.first(); !rows.eof(); rows.next())
            names << rows.text(QStringLiteral("Company"));
        return names;
    }

    // The customer books of the folder, none of them left under a temporary name.
    QStringList customerBooks() const {
        QStringList books;
        for (const QString& file : Files(m_books)) {
            if (!file.endsWith(QLatin1String("-Base.PRB")))
                books << file;
        }
        return books;
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_data = m_env->root() + QStringLiteral("data/");
        m_books = m_env->root() + QStringLiteral("books/");
        QDir().mkpath(m_books);
        DemoOptions options;
        options.parts = 150;
        options.companies = 6;
        options.password = Password();
        QVERIFY(DemoData::writeAll(m_data, options).has_value());
        QVERIFY(CreateDatabaseFromSchema(m_env->root() + QStringLiteral("PrbInit.mdb"), QStringLiteral("PrbInit"),
                                         Password()));
        // Every demo company marked, and one more without a customer number.
        execCompanies(QStringLiteral("UPDATE Company SET Selected = 1"));
        execCompanies(QStringLiteral("INSERT INTO Company (Company, PentracCustomerID, FilePrefix, PRPfile, UsePRP, "
                                     "UseXLS, Warehouse, Selected) VALUES ('Aaa No Number', '', 'AAA', "
                                     "'PRBprint.prp', 1, 0, 'HOU1', 1)"));
    }
    void cleanup() { m_env.reset(); }

    // One book per company with its printable items, the report line by line, the marks cleared.
    void oneBookPerCompanyWithReport() {
        QStringList started;
        GenerationCallbacks callbacks;
        callbacks.event = [&started](const GenerationEvent& event) {
            if (event.kind == GenerationEvent::Kind::CompanyStarted)
                started << event.company.company;
        };
        const GenerationResult result = RunGeneration(request(), callbacks);
        QCOMPARE(result.outcome, GenerationResult::Outcome::Done);
        QCOMPARE(result.listed, 7);
        QCOMPARE(started.size(), 7);
        QVERIFY2(result.failed == QStringList{QStringLiteral("Aaa No Number")},
                 qPrintable(result.reportText.join(u'\n')));
        QCOMPARE(result.generated.size(), 6);
        QCOMPARE(QFileInfo(result.reportPath).fileName(), QStringLiteral("PRB Creation Report-20260302.TXT"));

        QFile report(result.reportPath);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(report.readAll()), result.reportText.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(result.reportText.at(0), QStringLiteral("The following actions were performed when creating PRB "
                                                         "files 2026-03-02 09:30:00  Using program version: 2.2.2"));
        QCOMPARE(result.reportText.at(1), QString());
        QCOMPARE(result.reportText.at(2), QStringLiteral("Aaa No Number : Company Import"));
        QCOMPARE(result.reportText.at(3),
                 QStringLiteral("*  Operation aborted.  Customer ID# not assigned.  No PRB created."));

        QCOMPARE(result.reportText.filter(QStringLiteral("-Base.PRB : Base file created from: C")).size(), 6);
        for (const QString& book : result.generated) {
            const QString line = result.reportText.filter(QDir::toNativeSeparators(book)).value(0);
            QVERIFY2(line.startsWith(QStringLiteral("  ")) &&
                         line.contains(QStringLiteral(" : New PRB file created with ")),
                     qPrintable(line));
            QVERIFY(QFileInfo(book).fileName().endsWith(QLatin1String("-20260302.PRB")));
            // Exactly the printable items of the company's base book, stamped with the company.
            const qlonglong parts = Scalar(book, QStringLiteral("SELECT count(*) FROM Parts")).toLongLong();
            QVERIFY(parts > 50);
            QVERIFY(line.endsWith(QStringLiteral(" %1 items.").arg(parts)));
            QCOMPARE(Scalar(book, QStringLiteral("SELECT count(*) FROM Parts WHERE NOT PBinclude")).toInt(), 0);
        }
        // Each company's print selections are named in the report.
        QCOMPARE(
            result.reportText.filter(QRegularExpression(QStringLiteral("^  (PRP|XLS) print settings used from file ")))
                .size(),
            6);
        // The base books keep the parts the selections leave out.
        const QString base =
            m_books + result.reportText.filter(QStringLiteral("-Base.PRB : Base")).first().mid(2).section(u' ', 0, 0);
        QVERIFY2(Scalar(base, QStringLiteral("SELECT count(*) FROM Parts WHERE NOT PBinclude")).toInt() > 0,
                 qPrintable(base));

        QCOMPARE(marked(), QStringList());
        QCOMPARE(Scalar(m_data + QStringLiteral("PrbComp.mdb"),
                        QStringLiteral("SELECT count(*) FROM Company WHERE LastPRBgenerated = '2026-03-02'"))
                     .toInt(),
                 6);
        QCOMPARE(customerBooks().size(), 6);

        // A second run on the same day writes a report of its own.
        execCompanies(QStringLiteral("UPDATE Company SET Selected = 1 WHERE Company = 'Aaa No Number'"));
        const GenerationResult again = RunGeneration(request());
        QCOMPARE(QFileInfo(again.reportPath).fileName(), QStringLiteral("PRB Creation Report-20260302(1).TXT"));
        QCOMPARE(again.listed, 1);
    }

    // A missing or garbled price file costs only that company its book, with the reason.
    void brokenPriceFilesAreReportedAndTheOthersComplete() {
        const QStringList prices = QDir(m_data).entryList({QStringLiteral("C*.TXT")}, QDir::Files, QDir::Name);
        QVERIFY(prices.size() >= 3);
        QVERIFY(QFile::remove(m_data + prices.at(0)));
        QFile garbled(m_data + prices.at(1));
        QVERIFY(garbled.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbled.write(QByteArray(5000, 'x'));
        garbled.close();

        const GenerationResult result = RunGeneration(request(2));
        QCOMPARE(result.outcome, GenerationResult::Outcome::Done);
        QCOMPARE(result.generated.size(), 4);
        QCOMPARE(result.failed.size(), 3);
        QCOMPARE(result.reportText
                     .filter(QStringLiteral("*  Operation aborted.  File: ") +
                             QDir::toNativeSeparators(m_data + prices.at(0)) +
                             QStringLiteral(" does not exist.  No PRB created."))
                     .size(),
                 1);
        const qsizetype garbledAt = result.reportText.indexOf(QStringLiteral("*  Operation aborted.  No PRB created."));
        QVERIFY(garbledAt > 0);
        QCOMPARE(result.reportText.at(garbledAt + 1), QStringLiteral("   Import file not correctly formatted."));
        QCOMPARE(customerBooks().size(), 4);
        // Every company was handled: none keeps its mark, and nothing asked the user anything.
        QCOMPARE(marked(), QStringList());
        QVERIFY(m_env->prompter().texts().isEmpty());
    }

    // A material database that cannot be read costs every company its book, each with the reason,
    // and no plant waits on another.
    void unreadableMaterialsAreReportedForEveryCompany() {
        QFile matl(m_data + QStringLiteral("Matl.mdb"));
        QVERIFY(matl.open(QIODevice::WriteOnly | QIODevice::Truncate));
        matl.write(QByteArray(8192, 'x'));
        matl.close();
        const GenerationResult result = RunGeneration(request(2));
        QCOMPARE(result.outcome, GenerationResult::Outcome::Done);
        QCOMPARE(result.generated.size(), 0);
        QCOMPARE(result.failed.size(), 7);
        const QStringList reasons = result.reportText.filter(QStringLiteral("   The Matl.mdb can not be read: "));
        QVERIFY2(reasons.size() == 6, qPrintable(result.reportText.join(u'\n'))); // the seventh has no number
        QVERIFY(customerBooks().isEmpty());
        QVERIFY(m_env->prompter().texts().isEmpty());
    }

    // Companies that share a Customer ID# write one base book: it is the last one's in name order,
    // however many workers run.
    void companiesOfOneCustomerNumberInNameOrder_data() {
        QTest::addColumn<int>("jobs");
        QTest::newRow("one worker") << 1;
        QTest::newRow("three workers") << 3;
    }
    void companiesOfOneCustomerNumberInNameOrder() {
        QFETCH(int, jobs);
        Connection companies;
        QVERIFY(companies.open(m_data + QStringLiteral("PrbComp.mdb"), Password()));
        DataSet list(&companies);
        QVERIFY(list.open(QStringLiteral("SELECT ID, Company, PentracCustomerID FROM Company "
                                         "WHERE PentracCustomerID <> '' ORDER BY Company")));
        list.first();
        const QString id = list.text(QStringLiteral("PentracCustomerID")).trimmed();
        list.next();
        const QString later = list.text(QStringLiteral("Company"));
        QVERIFY(companies.exec(QStringLiteral("UPDATE Company SET PentracCustomerID = ? WHERE ID = ?"),
                               {id, list.field(QStringLiteral("ID"))}));
        list.close();
        companies.close();

        const GenerationResult result = RunGeneration(request(jobs));
        QVERIFY2(result.outcome == GenerationResult::Outcome::Done, qPrintable(result.reportText.join(u'\n')));
        QCOMPARE(Scalar(m_books + id + QStringLiteral("-Base.PRB"), QStringLiteral("SELECT Company FROM System")),
                 QVariant(later));
    }

    // A second run on the same book folder is refused while the first holds it.
    void secondRunOnTheFolderIsRefused() {
        QLockFile first(m_books + QStringLiteral(".PRB creation.lock"));
        QVERIFY(first.tryLock(0));
        const GenerationResult refused = RunGeneration(request());
        QCOMPARE(refused.outcome, GenerationResult::Outcome::FolderInUse);
        QVERIFY2(refused.failure.startsWith(QLatin1String("Another PRB creation is writing to ")),
                 qPrintable(refused.failure));
        QVERIFY(refused.reportPath.isEmpty());
        QCOMPARE(marked().size(), 7);
        first.unlock();
        QCOMPARE(RunGeneration(request()).outcome, GenerationResult::Outcome::Done);
        QVERIFY(marked().isEmpty());
    }

    // Each line is in the report file as soon as it happens: a run that is killed leaves a report
    // naming every book it put in place.
    void reportLinesAreWrittenAsTheyHappen() {
        const QString reportPath = CreationReportPath(m_data, runTime.date());
        QMap<int, QString> books; // by company index
        int checked = 0;
        GenerationCallbacks callbacks;
        callbacks.event = [&](const GenerationEvent& event) {
            if (event.kind == GenerationEvent::Kind::CompanyStarted)
                books.insert(event.index, event.customerBook);
            if (event.kind != GenerationEvent::Kind::Step || event.step != 6)
                return;
            QFile report(reportPath);
            QVERIFY(report.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(report.readAll());
            const QString line = QStringLiteral("  ") + QDir::toNativeSeparators(books.value(event.index)) +
                                 QStringLiteral(" : New PRB file created with ");
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n---\n") + text));
            ++checked;
        };
        const GenerationResult result = RunGeneration(request(2), callbacks);
        QCOMPARE(result.outcome, GenerationResult::Outcome::Done);
        QCOMPARE(result.reportPath, reportPath);
        QCOMPARE(checked, 6);
        // At the end the report is in name order, as one worker writes it.
        QFile report(result.reportPath);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(report.readAll()), result.reportText.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // Workers give the same books and report as one worker, whatever order they finish in.
    void parallelRunGivesTheSameBooksAsOneWorker() {
        const QString companies = m_data + QStringLiteral("PrbComp.mdb");
        QVERIFY(QFile::copy(companies, m_env->root() + QStringLiteral("PrbComp-marked.mdb")));
        const GenerationResult one = RunGeneration(request(1));
        const QString sequentialBooks = m_env->root() + QStringLiteral("sequential/");
        QVERIFY(QDir().rename(m_books, sequentialBooks));
        QDir().mkpath(m_books);
        QVERIFY(QFile::remove(companies));
        QVERIFY(QFile::copy(m_env->root() + QStringLiteral("PrbComp-marked.mdb"), companies));
        QVERIFY(QFile::remove(one.reportPath));

        const GenerationResult three = RunGeneration(request(3));
        QCOMPARE(three.reportText, one.reportText);
        QCOMPARE(Files(m_books), Files(sequentialBooks));
        for (const QString& file : Files(m_books))
            QCOMPARE(BookTables(m_books + file), BookTables(sequentialBooks + file));
    }

    void abortLeavesNoHalfBook_data() {
        QTest::addColumn<int>("jobs");
        QTest::newRow("one worker") << 1;
        QTest::newRow("two workers") << 2;
    }
    // Abort as the second company is taken up: the report ends with the abort, that company and
    // the later ones keep their marks, and no book is left half written or under a temporary name.
    void abortLeavesNoHalfBook() {
        QFETCH(int, jobs);
        // The company in hand (the first with a customer number) has a book of an earlier run today.
        CompanyRecord inHand;
        inHand.company = QStringLiteral("x");
        inHand.filePrefix = Scalar(m_data + QStringLiteral("PrbComp.mdb"),
                                   QStringLiteral("SELECT FilePrefix || '|' || Company FROM Company ORDER BY Company "
                                                  "LIMIT 1 OFFSET 1"))
                                .toString();
        inHand.company = inHand.filePrefix.section(u'|', 1);
        inHand.filePrefix = inHand.filePrefix.section(u'|', 0, 0);
        const QString olderBook = CompanyRules::CustomerBookName(m_books, inHand, runTime.date());
        QFile older(olderBook);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("a book of this morning");
        older.close();

        bool abort = false;
        GenerationCallbacks callbacks;
        callbacks.event = [&abort](const GenerationEvent& event) {
            if (event.kind == GenerationEvent::Kind::CompanyStarted && event.index == 1)
                abort = true;
        };
        callbacks.aborted = [&abort] { return abort; };
        const GenerationResult result = RunGeneration(request(jobs), callbacks);
        QCOMPARE(result.outcome, GenerationResult::Outcome::Aborted);
        QCOMPARE(result.reportText.last(), QStringLiteral("***  Operation aborted  ***"));
        QCOMPARE(result.reportText.filter(QStringLiteral("***  Operation aborted  ***")).size(), 1);
        // The book of the company in hand is the one it had; the books the report names are
        // complete; there are no others.
        QFile kept(olderBook);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("a book of this morning"));
        QStringList reported{QFileInfo(olderBook).fileName()};
        for (const QString& book : result.generated)
            reported << QFileInfo(book).fileName();
        reported.sort();
        QCOMPARE(customerBooks(), reported);
        for (const QString& file : Files(m_books)) {
            if (m_books + file == olderBook)
                continue;
            QVERIFY2(!file.startsWith(QLatin1Char('.')), qPrintable(file));
            QVERIFY(Scalar(m_books + file, QStringLiteral("SELECT count(*) FROM Parts")).toLongLong() > 0);
        }
        // The companies handled lost their marks; the one in hand and the later ones kept them.
        const int handled = int(result.generated.size() + result.failed.size());
        QVERIFY(handled < 7);
        QCOMPARE(marked().size(), 7 - handled);

        // The next run starts cleanly and finishes the rest.
        const GenerationResult rest = RunGeneration(request(jobs));
        QCOMPARE(rest.outcome, GenerationResult::Outcome::Done);
        QCOMPARE(rest.listed, 7 - handled);
        QCOMPARE(marked(), QStringList());
    }

    // Price files older than 32 days: the question, and No makes nothing but the report.
    void oldPriceFilesAsk() {
        const QStringList prices = QDir(m_data).entryList({QStringLiteral("C*.TXT")}, QDir::Files, QDir::Name);
        QFile old(m_data + prices.first());
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(runTime.addDays(-40), QFileDevice::FileModificationTime));
        old.close();
        const QString ageLine = QDir::toNativeSeparators(m_data + prices.first()) + QStringLiteral(" is 40 days old");

        QStringList asked;
        GenerationCallbacks callbacks;
        callbacks.continueWithOldFiles = [&asked](const QStringList& files) {
            asked = files;
            return false;
        };
        const GenerationResult stopped = RunGeneration(request(), callbacks);
        QCOMPARE(stopped.outcome, GenerationResult::Outcome::StoppedOldFiles);
        QCOMPARE(asked, QStringList{ageLine});
        QCOMPARE(stopped.reportText.value(2), ageLine);
        QVERIFY(QFileInfo::exists(stopped.reportPath));
        QCOMPARE(Files(m_books), QStringList());
        QCOMPARE(marked().size(), 7);

        callbacks.continueWithOldFiles = [](const QStringList&) { return true; };
        const GenerationResult done = RunGeneration(request(), callbacks);
        QCOMPARE(done.outcome, GenerationResult::Outcome::Done);
        QCOMPARE(done.generated.size(), 6);
    }

    void nothingToDo_data() {
        QTest::addColumn<bool>("withMaterials");
        QTest::addColumn<int>("outcome");
        QTest::newRow("no company marked") << true << int(GenerationResult::Outcome::NothingSelected);
        QTest::newRow("no material database") << false << int(GenerationResult::Outcome::NoMaterials);
    }
    void nothingToDo() {
        QFETCH(bool, withMaterials);
        QFETCH(int, outcome);
        execCompanies(QStringLiteral("UPDATE Company SET Selected = 0"));
        if (!withMaterials)
            QVERIFY(QFile::remove(m_data + QStringLiteral("Matl.mdb")));
        const GenerationResult result = RunGeneration(request());
        QCOMPARE(int(result.outcome), outcome);
        QVERIFY(result.reportPath.isEmpty());
        QVERIFY(QDir(m_data).entryList({QStringLiteral("PRB Creation Report*")}).isEmpty());
    }

    // Companies named on the command line, by ID or customer number, whatever their marks.
    void namedCompanies() {
        execCompanies(QStringLiteral("UPDATE Company SET Selected = 0"));
        const QString customer =
            Scalar(m_data + QStringLiteral("PrbComp.mdb"),
                   QStringLiteral("SELECT PentracCustomerID FROM Company WHERE UsePRP AND PentracCustomerID <> '' "
                                  "ORDER BY Company LIMIT 1"))
                .toString();
        GenerationRequest r = request();
        r.companies = QStringList{customer.toLower(), QStringLiteral("9999")};
        const GenerationResult result = RunGeneration(r);
        QCOMPARE(result.listed, 1);
        QVERIFY2(result.generated.size() == 1, qPrintable(result.reportText.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestGenerationRun)
#include "tst_GenerationRun.moc"
