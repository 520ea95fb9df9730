/*
 * Tests that write a printable book from an open source book, and the Save As commands. The
 * helpers build a five-part source book with parts A, B and E marked PBinclude, add a company
 * record, and read tables back through fresh connections. Most tests open the source, fill a
 * PrintableBookRequest and call WritePrintableBook. They then check the returned counts, the
 * progress texts, the files left in the folder and the values in the new book. Later tests drive
 * SaveBookAsNew with scripted prompter answers, and call SaveAsAllowed, SaveBookAs and
 * SaveAsFileName directly, each inside its own TestEnvironment.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "admin/BookCopy.h"
#include "admin/Companies.h"
#include "admin/PrintableBook.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Every value of a query's rows with its type, one line per row.
QStringList Cells(const QString& path, const QString& sql) {
    // Cells opens its own connection, so it reads what is on disk rather than anything still held
    // by the test's connections.
    Connection db;
    DataSet rows(&db);
    // On failure the result is a single line beginning "cannot read", which the caller checks so
    // that two failed reads cannot compare equal.
    if (!db.open(path, DatabasePassword()) || !rows.open(sql))
        return {QStringLiteral("cannot read ") + path};
    QStringList lines;
    for (qsizetype row = 0; row < rows.recordCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < rows.fieldCount(); ++c) {
            const QVariant v = rows.valueAt(row, c);
            // Each cell is prefixed with its type name, so a Multiplier stored as the text '3.5'
            // and one stored as the number 3.5 give different lines, and the comparison checks
            // type as well as value.
            cells << QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// A null zorvan pointer gives a null QVariant, while "" gives an empty string, so the source holds
// both kinds of missing Zorvan number. The Pentrac name is derived from the part number: part "B"
// gets "PX-B", which is checked later as PentracPartName.
TestPart Part(const char* partno, const char* zorvan, double price) {
    TestPart part;
    part.partno = QString::fromUtf8(partno);
    part.zorvan = zorvan ? QVariant(QString::fromUtf8(zorvan)) : QVariant();
    part.pentrac = QStringLiteral("PX-") + part.partno.toString();
    part.price = price;
    part.desc = QStringLiteral("Part ") + part.partno.toString();
    return part;
}

// Five parts, three of them printable (one of those without a Zorvan number), two abbreviations.
QString MakeSourceBook(const QString& path) {
    // Returns an empty string if any step fails, otherwise the path; callers test isEmpty. Only A,
    // B and E get PBinclude = 1, with Qty 4 and TechSpecURLavail 7, values the new book is
    // expected to rewrite.
    if (MakeBookWithParts(path, {Part("A", "Z1", 10), Part("B", nullptr, 20), Part("C", "Z3", 30), Part("D", "Z4", 40),
                                 Part("E", "", 50)})
            .isEmpty())
        return {};
    // The TEE URL is stored with surrounding spaces and ELL with a NULL URL, so the copy's
    // handling of both can be checked.
    Connection book;
    if (!book.open(path, DatabasePassword()) ||
        !book.exec(QStringLiteral("UPDATE Parts SET PBinclude = 1, PNGroupName = 'GR', GroupName = 'Grooved', "
                                  "Kind = 'Tee', Type = 'Std', Multiplier = 2.5, TechSpecURLavail = 7, Qty = 4 "
                                  "WHERE Partno IN ('A', 'B', 'E')")) ||
        !book.exec(QStringLiteral("UPDATE System SET Email = 'branch@example.com', EmailCC = 'cc@example.com', "
                                  "Warehouse = 'W2', MatlVersion = 17, Pentrac = 1")) ||
        !book.exec(QStringLiteral("INSERT INTO Abbr (Abbr, TechSpecURL) VALUES ('TEE', '  https://x.example/tee  '), "
                                  "('ELL', NULL)")))
        return {};
    return path;
}

// Each call returns a fresh record, so changes one test makes to its request do not reach another
// test.
CompanyRecord Company() {
    CompanyRecord company;
    company.company = QStringLiteral("Blue Ridge Sprinkler");
    company.filePrefix = QStringLiteral(" BRS ");
    company.prpFile = QStringLiteral("BRS.PRP");
    return company;
}

// Collects the first column of every row as text. A failed query yields the single entry "query
// failed", so the comparison shows the failure instead of an empty list.
QStringList Column(Connection& book, const QString& sql) {
    QStringList values;
    DataSet rows(&book);
    if (!rows.open(sql))
        return {QStringLiteral("query failed")};
    for (rows.first(); !rows.eof(); rows.next())
        values << rows.value(0).toString();
    return values;
}

// Hidden files are listed too, so a leftover journal or temporary file would make the folder
// comparisons fail. Sorting by name keeps the expected lists stable.
QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each slot builds its own TestEnvironment and folder, so books made by one test never reach
// another.
class TestPrintableBook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The copy inside the engine (the source attached) and the copy row by row (a source with
    // changes of its own not yet committed cannot be attached) give the same book.
    // Copied inside the engine (the source attached to the new book, or the new book attached to
    // the source's connection) or row by row (a source with changes pending): the same book,
    // table by table, value and type.
    void everyCopyGivesTheSameBook() {
        TestEnvironment env;
        // The source and all three copies share one folder; the table comparison at the end reads
        // them by name.
        const QString folder = env.root() + QStringLiteral("books/");
        QDir().mkpath(folder);
        QVERIFY(!MakeSourceBook(folder + QStringLiteral("base.prb")).isEmpty());
        Connection source;
        QVERIFY(source.open(folder + QStringLiteral("base.prb"), DatabasePassword()));
        // Values the conversions change, beside those they keep.
        QVERIFY(source.exec(QStringLiteral("UPDATE Parts SET PNGroupName = 5, Multiplier = '3.5', TechSpecURLavail = 1 "
                                           "WHERE Partno = 'E'")));
        // One request is reused for all three copies, and only targetPath and writeThroughSource
        // change between them, so any difference between the books comes from the copy path alone.
        PrintableBookRequest request;
        request.source = &source;
        request.company = Company();
        request.password = DatabasePassword();
        request.targetPath = folder + QStringLiteral("attached.prb");
        // The first copy keeps the default writeThroughSource and is the reference the other two
        // are compared against.
        const auto attached = WritePrintableBook(request);
        QVERIFY(attached);
        request.targetPath = folder + QStringLiteral("through.prb");
        request.writeThroughSource = true;
        // Another reader of the source does not hold the copy up: the source is only read.
        Connection reader;
        QVERIFY(reader.open(folder + QStringLiteral("base.prb"), DatabasePassword()));
        // BEGIN followed by a SELECT keeps the reader's read transaction open through the whole
        // second copy, until the COMMIT that follows it.
        QVERIFY(reader.exec(QStringLiteral("BEGIN")));
        QVERIFY(reader.scalar(QStringLiteral("SELECT count(*) FROM Parts")));
        const auto through = WritePrintableBook(request);
        QVERIFY(through);
        QVERIFY(reader.exec(QStringLiteral("COMMIT")));
        QCOMPARE(through->parts, attached->parts);
        // The new book is no longer attached, and the source's file is not held.
        QVERIFY(source.exec(QStringLiteral("UPDATE Parts SET Qty = Qty")).has_value());
        {
            // The transaction stays open only inside this block, so the third copy runs while the
            // source has uncommitted changes. writeThroughSource is still true from the second
            // run.
            Transaction pending(source);
            request.targetPath = folder + QStringLiteral("rows.prb");
            const auto rows = WritePrintableBook(request);
            QVERIFY(rows);
            QCOMPARE(rows->parts, attached->parts);
        }
        // Every row of each table is compared in ID order, value and type. The check on the
        // reference rejects an empty or unreadable result, which would otherwise let three
        // failures compare equal.
        for (const char* table : {"Parts", "System", "Abbr"}) {
            const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table));
            const QStringList expected = Cells(folder + QStringLiteral("attached.prb"), all);
            QVERIFY(!expected.isEmpty() && !expected.first().startsWith(QLatin1String("cannot")));
            QCOMPARE(Cells(folder + QStringLiteral("through.prb"), all), expected);
            QCOMPARE(Cells(folder + QStringLiteral("rows.prb"), all), expected);
        }
    }

    // Checks which rows and System values the new book gets, and that it replaces a file already
    // at the target path.
    void newBookHoldsExactlyThePrintablePartsWithTheCompanyStamp() {
        TestEnvironment env;
        const QString folder = env.root() + QStringLiteral("books/");
        QDir().mkpath(folder);
        QVERIFY(!MakeSourceBook(folder + QStringLiteral("base.prb")).isEmpty());
        Connection source;
        QVERIFY(source.open(folder + QStringLiteral("base.prb"), DatabasePassword()));
        // An older file of the same name is replaced by the complete new book.
        env.writeFile(QStringLiteral("books/BRS-new.prb"), "old contents");

        PrintableBookRequest request;
        request.source = &source;
        request.company = Company();
        request.targetPath = folder + QStringLiteral("BRS-new.prb");
        request.password = DatabasePassword();
        QStringList progress;
        // The callback records every progress text. Exactly two are expected, one for the parts
        // and one for the abbreviations, each with its final count.
        request.progress = [&progress](const QString& text) { progress << text; };
        const auto result = WritePrintableBook(request);
        QVERIFY(result);
        // Three is the number of parts marked PBinclude (A, B, E); C and D are left out. The two
        // abbreviations are TEE and ELL.
        QCOMPARE(result->parts, 3);
        QCOMPARE(result->abbreviations, 2);
        QCOMPARE(progress, (QStringList{QStringLiteral(" Copying data:  Checking: 3 / 3"),
                                        QStringLiteral(" Adding Abbr data:  Checking: 2 / 2")}));
        // Only the source and the new book remain, so the old file was replaced in place and
        // nothing temporary was left behind.
        QCOMPARE(FolderEntries(folder), (QStringList{QStringLiteral("BRS-new.prb"), QStringLiteral("base.prb")}));

        Connection made;
        QVERIFY(made.open(request.targetPath, DatabasePassword()));
        QCOMPARE(Column(made, QStringLiteral("SELECT Partno FROM Parts ORDER BY ID")),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("E")}));
        // Part B keeps its group fields and Multiplier 2.5. Its source TechSpecURLavail of 7 comes
        // out as 1, Qty 4 as 0, Price 20 as 20.0, and PentracPartName is "PX-B" from Part().
        QCOMPARE(Column(made, QStringLiteral("SELECT PNGroupName || '/' || GroupName || '/' || Kind || '/' || Type || "
                                             "'/' || Multiplier || '/' || TechSpecURLavail || '/' || Price || '/' || "
                                             "PentracPartName || '/' || Qty FROM Parts WHERE Partno = 'B'")),
                 QStringList{QStringLiteral("GR/Grooved/Tee/Std/2.5/1/20.0/PX-B/0")});
        // Company comes from the request's CompanyRecord. Email, EmailCC, Warehouse, MatlVersion
        // and Pentrac are carried over from the source's System row.
        QCOMPARE(Column(made, QStringLiteral("SELECT Company || '|' || PriceDate || '|' || Email || '|' || EmailCC || "
                                             "'|' || Warehouse || '|' || MatlVersion || '|' || Pentrac || '|' || "
                                             "Version FROM System")),
                 QStringList{QStringLiteral(
                     "Blue Ridge Sprinkler|2027-01-04|branch@example.com|cc@example.com|W2|17|1|11300")});
        // TEE's URL loses its surrounding spaces. ELL shows as "ELL=" rather than a NULL row,
        // because concatenating with NULL yields NULL in SQL, so the NULL URL must be stored as
        // empty text.
        QCOMPARE(Column(made, QStringLiteral("SELECT Abbr || '=' || TechSpecURL FROM Abbr ORDER BY ID")),
                 (QStringList{QStringLiteral("TEE=https://x.example/tee"), QStringLiteral("ELL=")}));
        // The template's categories come along.
        QVERIFY(Column(made, QStringLiteral("SELECT CatNo FROM Categories")).contains(QStringLiteral("00")));
    }

    // Each row lists the Parts columns dropped from the source, whether a book is made, and the
    // expected group fields of part A. Dropping Kind also blanks Type, a missing Multiplier
    // becomes 1.0, and a missing Desc_Spanish refuses the copy.
    void bookWithoutOptionalColumnsOrSpanishDescriptions_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("groups"); // PNGroupName/GroupName/Kind/Type/Multiplier of the copied part
        QTest::newRow("no groups") << QStringList{QStringLiteral("PNGroupName"), QStringLiteral("GroupName"),
                                                  QStringLiteral("Kind"), QStringLiteral("Type")}
                                   << true << QStringLiteral("////2.5");
        QTest::newRow("no Kind: Type is skipped too")
            << QStringList{QStringLiteral("Kind")} << true << QStringLiteral("GR/Grooved///2.5");
        QTest::newRow("no Multiplier") << QStringList{QStringLiteral("Multiplier")} << true
                                       << QStringLiteral("GR/Grooved/Tee/Std/1.0");
        QTest::newRow("no Desc_Spanish") << QStringList{QStringLiteral("Desc_Spanish")} << false << QString();
    }

    void bookWithoutOptionalColumnsOrSpanishDescriptions() {
        QFETCH(QStringList, dropped);
        QFETCH(bool, made);
        QFETCH(QString, groups);
        TestEnvironment env;
        const QString folder = env.root();
        QVERIFY(!MakeSourceBook(folder + QStringLiteral("base.prb")).isEmpty());
        Connection source;
        QVERIFY(source.open(folder + QStringLiteral("base.prb"), DatabasePassword()));
        // The parts table of an older book: the same table without those columns.
        QStringList kept;
        // Quotes each kept column name so that names like Desc survive in the rebuilt SELECT.
        for (const QString& column : source.columnNames(QStringLiteral("Parts"))) {
            if (!dropped.contains(column))
                kept << Connection::quoteIdentifier(column);
        }
        // The three statements copy the kept columns into a new table, drop the old Parts and
        // rename the copy, leaving a Parts table that lacks only the dropped columns.
        QVERIFY(source.exec(QStringLiteral("CREATE TABLE OlderParts AS SELECT ") + kept.join(u',') +
                            QStringLiteral(" FROM Parts; DROP TABLE Parts; ALTER TABLE OlderParts RENAME TO Parts")));

        PrintableBookRequest request;
        request.source = &source;
        request.company = Company();
        request.targetPath = folder + QStringLiteral("new.prb");
        request.password = DatabasePassword();
        const auto result = WritePrintableBook(request);
        // A refused copy must leave no file at the target, not even a partial one.
        QCOMPARE(bool(result), made);
        QCOMPARE(QFile::exists(request.targetPath), made);
        if (!made) {
            QCOMPARE(result.error(), PrintableBookError::OldBase);
            return;
        }
        Connection book;
        QVERIFY(book.open(request.targetPath, DatabasePassword()));
        // ifnull turns missing group fields into empty text, so "////2.5" means four blanks
        // followed by the multiplier. Multiplier is not wrapped, because the row "no Multiplier"
        // expects the value 1.0.
        QCOMPARE(Column(book, QStringLiteral("SELECT ifnull(PNGroupName, '') || '/' || ifnull(GroupName, '') || '/' || "
                                             "ifnull(Kind, '') || '/' || ifnull(Type, '') || '/' || Multiplier "
                                             "FROM Parts WHERE Partno = 'A'")),
                 QStringList{groups});
    }

    // Aborting during the copy must fail with Aborted and leave nothing but the source in the
    // folder.
    void abortLeavesNoFile() {
        TestEnvironment env;
        const QString folder = env.root() + QStringLiteral("books/");
        QDir().mkpath(folder);
        QVERIFY(!MakeSourceBook(folder + QStringLiteral("base.prb")).isEmpty());
        Connection source;
        QVERIFY(source.open(folder + QStringLiteral("base.prb"), DatabasePassword()));
        // WritePrintableBook reads the flag through request.abort. The progress callback sets it
        // at the first report, so the copy stops after that point.
        std::atomic<bool> abort = false;
        PrintableBookRequest request;
        request.source = &source;
        request.targetPath = folder + QStringLiteral("new.prb");
        request.password = DatabasePassword();
        request.abort = &abort;
        request.progress = [&abort](const QString&) { abort = true; };
        const auto result = WritePrintableBook(request);
        QVERIFY(!result);
        QCOMPARE(result.error(), PrintableBookError::Aborted);
        QCOMPARE(FolderEntries(folder), QStringList{QStringLiteral("base.prb")});
    }

    // The menu command on the open book, with its questions.
    void saveAsNewAsksAndRefuses_data() {
        // Answers are fed to the prompter in order. "cleaned name" loses its slash and ".v2" and
        // then answers no to the Zorvan question. A name matching the open book in another case is
        // refused. An empty name ends after the first question.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("marks");   // the book has printable parts
        QTest::addColumn<QString>("made"); // the file made, or empty
        QTest::addColumn<QString>("lastCaption");
        QTest::newRow("cleaned name") << QStringList{QStringLiteral("Blue/Ridge.v2"), QStringLiteral("no")} << true
                                      << QStringLiteral("BlueRidge.prb") << QStringLiteral("File created");
        QTest::newRow("current book in other case") << QStringList{QStringLiteral("DEFPRICES")} << true << QString()
                                                    << QStringLiteral("Can not overwrite open book");
        QTest::newRow("cancelled name") << QStringList{QStringLiteral("")} << true << QString()
                                        << QStringLiteral("New PRB file");
        QTest::newRow("nothing printable") << QStringList{QStringLiteral("fresh"), QStringLiteral("no")} << false
                                           << QString() << QStringLiteral("Can not save new PRB");
    }

    void saveAsNewAsksAndRefuses() {
        QFETCH(QStringList, answers);
        QFETCH(bool, marks);
        QFETCH(QString, made);
        QFETCH(QString, lastCaption);
        TestEnvironment env;
        const QString bookPath = InstallProgramWithBook(env);
        QVERIFY(!bookPath.isEmpty());
        // SaveBookAsNew works on the parts connection of TDBmod, opened here on the installed
        // book.
        TDBmod db;
        QVERIFY(db.aconParts.open(bookPath, DatabasePassword()));
        // Marks every part printable or none, which decides between a new file and the "Can not
        // save new PRB" refusal.
        QVERIFY(db.aconParts.exec(QStringLiteral("UPDATE Parts SET PBinclude = ?"), {marks ? 1 : 0}));
        const QString before = QString::fromLatin1(QFile(bookPath).exists() ? "there" : "");
        env.prompter().script(answers);
        // Returns the name of the file made, or an empty string when the user cancelled or the
        // command refused.
        const QString name = SaveBookAsNew(db, App(), {});
        QCOMPARE(name, made);
        QCOMPARE(env.prompter().asked().first().caption, QStringLiteral("New PRB file"));
        QCOMPARE(env.prompter().last().caption, lastCaption);
        // The folder holds the installed book plus the new file only when one was made.
        QCOMPARE(FolderEntries(App().prbFolder).size(), made.isEmpty() ? 1 : 2);
        // The default book switches to the new file only when one was made; otherwise it stays
        // Defprices.prb.
        QCOMPARE(App().defaultPrb, made.isEmpty() ? QStringLiteral("Defprices.prb") : made);
        if (!made.isEmpty()) {
            QCOMPARE(env.prompter().last().text, QStringLiteral("File: ") + App().prbFolder + made +
                                                     QStringLiteral(" created.\r\n\r\nWill now open new file."));
            QVERIFY(env.prompter().texts().contains(
                QStringLiteral("Also include only those items with a Zorvan part number?")));
        }
        QVERIFY(!before.isEmpty());
    }

    // Save As: never the open file itself, a byte-for-byte copy otherwise.
    void saveAsTarget_data() {
        // Save As is refused for the open file itself, whether it is named in another case, padded
        // with spaces, left blank, or reached through a linked folder. It is allowed under another
        // name or in another folder.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("same name") << QStringLiteral("books") << QStringLiteral("Defprices.prb") << false;
        QTest::newRow("same name in other case")
            << QStringLiteral("books") << QStringLiteral(" DEFPRICES.PRB ") << false;
        QTest::newRow("blank name") << QStringLiteral("books") << QStringLiteral("  ") << false;
        QTest::newRow("the same file through a link")
            << QStringLiteral("link") << QStringLiteral("Defprices.prb") << false;
        QTest::newRow("other name") << QStringLiteral("books") << QStringLiteral("Copy.prb") << true;
        QTest::newRow("other folder") << QStringLiteral("other") << QStringLiteral("Defprices.prb") << true;
    }

    void saveAsTarget() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        TestEnvironment env;
        const QString book = InstallProgramWithBook(env);
        QDir().mkpath(env.root() + QStringLiteral("other"));
        // "link" points to the books folder, so "link/Defprices.prb" is the open file under a
        // different path. It must still be refused, which plain string comparison would miss.
        QVERIFY(QFile::link(env.root() + QStringLiteral("books"), env.root() + QStringLiteral("link")));
        // The check and the command must agree for every row.
        QCOMPARE(SaveAsAllowed(book, env.root() + folder, name), allowed);
        QCOMPARE(SaveBookAs(book, env.root() + folder, name), allowed);
    }

    void saveAsCopiesTheBookAndAsksBeforeReplacing() {
        TestEnvironment env;
        const QString book = InstallProgramWithBook(env);
        // The copy is written through the engine: the same rows, checked, under a key of its own.
        const auto contentOf = [](const QString& path) {
            Connection db;
            if (!db.open(path, DatabasePassword()))
                return QString();
            const auto parts = db.scalar(QStringLiteral(
                "SELECT group_concat(ID || '|' || Partno || '|' || \"Desc\" || '|' || Price, ';') FROM Parts"));
            const auto header = db.scalar(QStringLiteral("SELECT Company || '|' || PriceDate FROM System"));
            // An empty result on any failure lets the check on the original catch a book that
            // cannot be read.
            return parts && header ? parts->toString() + header->toString() : QString();
        };
        const QString content = contentOf(book);
        QVERIFY(!content.isEmpty());
        // The target already exists with plain text, so the overwrite question comes up.
        const QString target = env.writeFile(QStringLiteral("out/Copy.prb"), "keep me");

        // Answering no to "Over Write" must leave the existing file byte for byte as it was.
        env.prompter().script({QStringLiteral("no")});
        QVERIFY(!SaveBookAs(book, env.root() + QStringLiteral("out"), QStringLiteral("Copy.prb")));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Over Write"));
        QCOMPARE(env.prompter().last().text,
                 QStringLiteral("The Copy.prb file currently exists\r\nDo you wish to replace it?"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        kept.close();

        env.prompter().script({QStringLiteral("yes")});
        // The folder is given with a trailing slash this time, so both folder forms are accepted.
        QVERIFY(SaveBookAs(book, env.root() + QStringLiteral("out/"), QStringLiteral("Copy.prb")));
        QCOMPARE(contentOf(target), content);
        // After replacing, only Copy.prb is in the folder, with no leftover temporary file.
        QCOMPARE(FolderEntries(env.root() + QStringLiteral("out")), QStringList{QStringLiteral("Copy.prb")});

        // A folder that cannot be written: the message, and nothing else changes.
        QVERIFY(!SaveBookAs(book, env.root() + QStringLiteral("missing/folder"), QStringLiteral("Copy.prb")));
        // A folder that does not exist ends with the PROBLEM caption and the "Could not copy file"
        // text.
        QCOMPARE(env.prompter().last().caption, QStringLiteral("PROBLEM"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Could not copy file"));
    }

    // Typed names lose any extension and get ".prb". Slashes are dropped, while spaces are kept.
    // The "../../etc/x" input yields an empty name, meaning no file name is produced.
    void saveAsFileName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("Copy") << QStringLiteral("Copy.prb");
        QTest::newRow("extension replaced") << QStringLiteral("Copy.v2.txt") << QStringLiteral("Copy.prb");
        QTest::newRow("folders removed") << QStringLiteral("../../etc/x") << QString();
        QTest::newRow("separators dropped") << QStringLiteral("a/b c") << QStringLiteral("ab c.prb");
    }

    void saveAsFileName() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(SaveAsFileName(typed), expected);
    }
};

// Runs the tests without a GUI application object; prompts go through the environment's scripted
// prompter.
QTEST_GUILESS_MAIN(TestPrintableBook)
#include "tst_PrintableBook.moc"
