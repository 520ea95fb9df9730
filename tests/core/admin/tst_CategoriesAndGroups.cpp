/*
 * Tests for three areas of price-book administration: editing a book's category list and copying
 * it into every book of a folder; formatting and editing group factors, with their effect on PO
 * totals; and the effective date and company fields of a book's System table. Each test builds its
 * own books inside a TestEnvironment. BookFolder stages a folder holding writable, read-only and
 * non-database files, so CopyCategoriesToFolder's report can be checked file by file.
 * PoDocumentCents prints a real PO document so that its total can be compared with the totals line
 * from ComputePoTotals.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "admin/BookHeader.h"
#include "admin/CategoryList.h"
#include "admin/GroupFactors.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"
#include "po/PoTotals.h"
#include "print/PoDocument.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Every book and groups database in this file is created and opened with this one password, so
// categoriesOf can read what the tests wrote.
const QString password = QStringLiteral("qzj");

// A monitor that drops status text and never asks to abort, so PrintPoDocument always runs to its
// end without prompting.
class QuietMonitor : public PrintMonitor {
public:
    void status(const QString&) override {}
    bool aborted() override { return false; }
};

// The total of the PO document of the book's order with the groups' list mark-ups, in cents (the
// document adds up in single precision, as the PO file does).
qint64 PoDocumentCents(TDBmod& db, const QString& path) {
    // List mark-up mode, with bookHasGroups set, makes the document apply each group's ListMarkUp.
    // This matches the "MarkList" choice that groupMarkUpsChangeTotals passes to ComputePoTotals.
    PoPrintChoices choices;
    choices.markupMode = PoMarkupMode::MarkList;
    PoDocumentContext context;
    context.bookHasGroups = true;
    QuietMonitor monitor;
    const PoDocumentOutcome outcome = PrintPoDocument(db, choices, context, path, monitor);
    // A document that was not written gives -1, which can never equal an expected total such as
    // 2000 cents.
    return outcome.result == PrintResult::Written ? outcome.total.units() : -1;
}

// Uses a connection of its own. A book that cannot be opened or read gives an empty list, so
// comparisons against expected rows fail instead of stopping the test.
QList<CategoryRow> categoriesOf(const QString& path) {
    Connection book;
    if (!book.open(path, password))
        return {};
    return ReadCategories(book).value_or(QList<CategoryRow>());
}

// A price book folder: the open book A, a second book B, a read-only book C, a file D that is
// no database and a text file that is no price book at all.
struct BookFolder {
    TestEnvironment env;
    QString folder = env.root() + QStringLiteral("books/");
    QList<CategoryRow> before;

    BookFolder() {
        QDir().mkpath(folder);
        // B has an upper-case extension and is still expected among the books the copy visits.
        for (const char* name : {"A.prb", "B.PRB", "C.prb"}) {
            if (MakeTestBook(folder + QString::fromUtf8(name)).isEmpty())
                qFatal("no test book");
        }
        // Recorded here so copyAcrossFolder can check that C.prb ends exactly as it started.
        before = categoriesOf(path("C.prb"));
        // Only read bits remain, which CopyCategoriesToFolder reports as "the file is read-only".
        QFile::setPermissions(path("C.prb"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        // Has the book extension but holds 64 repeats of plain text. It is visited, then reported
        // as damaged or not a price book.
        env.writeFile(QStringLiteral("books/D.prb"), QByteArray("not a price book, just some text").repeated(64));
        // Has no book extension, so it never appears in the visited list.
        env.writeFile(QStringLiteral("books/notes.txt"), "kept as it is");
    }
    // Gives the owner write permission on C.prb back. This runs before the env member is
    // destroyed, because members are destroyed after the destructor body.
    ~BookFolder() { QFile::setPermissions(path("C.prb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner); }
    QString path(const char* name) const { return folder + QString::fromUtf8(name); }
};

} // namespace

class TestCategoriesAndGroups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window's edits on the open book, then the copy into the folder: the books that can be
    // written end with the open book's list, the others are reported and left whole.
    void copyAcrossFolder() {
        BookFolder books;
        Connection open;
        QVERIFY(open.open(books.path("A.prb"), password));
        DataSet categories(&open);
        QVERIFY(categories.open(CategoryListSql));
        const qsizetype count = categories.recordCount();
        QVERIFY(count > 2);
        // The CatNo of row 1, read before remove(1), and checked to be absent from the rewritten
        // list.
        const QString deleted = categories.valueAt(1, categories.fieldIndex(QStringLiteral("CatNo"))).toString();

        CategoryEditor editor(categories);
        QVERIFY(!editor.changed());
        // A row added without a typed number. After the copy it reads back as CatNo "99" with
        // empty names.
        QVERIFY(editor.add());
        QVERIFY(editor.remove(1));
        QVERIFY(editor.changed());
        // A typed number longer than two characters keeps its first two.
        QVERIFY(editor.add());
        // " 775" is stored as "77": the leading space is dropped and only the first two characters
        // are kept.
        QVERIFY(editor.setField(categories.recNo(), QStringLiteral("CatNo"), QStringLiteral(" 775")));
        QVERIFY(editor.setField(categories.recNo(), QStringLiteral("CatName"), QStringLiteral("Valves")));

        // Collects every file name the copy opens, in folder order. notes.txt never appears.
        QStringList visited;
        // The source rows come from book A's data set. A is in the folder too, so it is rewritten
        // along with B.
        const CategoryCopyReport report = CopyCategoriesToFolder(CategoryRows(categories), books.folder, password,
                                                                 [&visited](const QString& name) { visited << name; });
        QCOMPARE(visited, (QStringList{"A.prb", "B.PRB", "C.prb", "D.prb"}));
        QCOMPARE(report.updated, (QStringList{"A.prb", "B.PRB"}));
        QCOMPARE(report.skipped.size(), 2);
        QCOMPARE(report.skipped.at(0).fileName, QStringLiteral("C.prb"));
        QCOMPARE(report.skipped.at(0).reason, QStringLiteral("the file is read-only"));
        QCOMPARE(report.skipped.at(1).fileName, QStringLiteral("D.prb"));
        QCOMPARE(report.skipped.at(1).reason, QStringLiteral("the file is damaged or is not a price book"));
        // One "name: reason" line per skipped book, joined by newlines with no trailing newline.
        QCOMPARE(SkippedBooksText(report), QStringLiteral("C.prb: the file is read-only\n"
                                                          "D.prb: the file is damaged or is not a price book"));

        // Reopened so that `after` reflects what was written to A's file. Two adds and one remove
        // make count + 1 rows.
        QVERIFY(categories.open(CategoryListSql));
        const QList<CategoryRow> after = CategoryRows(categories);
        QCOMPARE(after.size(), count + 1);
        QVERIFY(after.contains(CategoryRow{QStringLiteral("99"), QString(), QString()}));
        QVERIFY(after.contains(CategoryRow{QStringLiteral("77"), QStringLiteral("Valves"), QString()}));
        QVERIFY(std::none_of(after.begin(), after.end(), [&](const CategoryRow& row) { return row.catNo == deleted; }));
        // B now matches A row for row, while the read-only C keeps the list it had before.
        QCOMPARE(categoriesOf(books.path("B.PRB")), after);
        QCOMPARE(categoriesOf(books.path("C.prb")), books.before);
    }

    // A book another program is writing is skipped whole, and the others are still done.
    void busyBookIsSkipped() {
        BookFolder books;
        Connection writer;
        QVERIFY(writer.open(books.path("B.PRB"), password));
        // Read before the transaction starts, so it is the list B must still have after being
        // skipped.
        const QList<CategoryRow> kept = categoriesOf(books.path("B.PRB"));
        const QList<CategoryRow> one{{QStringLiteral("01"), QStringLiteral("Pipe"), QStringLiteral("Tubo")}};
        CategoryCopyReport report;
        {
            Transaction holding(writer);
            // The copy runs while the transaction is open. Closing the block ends the transaction
            // before B is read again. C and D are skipped for their own reasons, so A is the only
            // book updated.
            report = CopyCategoriesToFolder(one, books.folder, password);
        }
        QCOMPARE(report.updated, QStringList{"A.prb"});
        QCOMPARE(report.skipped.at(0).fileName, QStringLiteral("B.PRB"));
        QCOMPARE(report.skipped.at(0).reason, QStringLiteral("the book is in use"));
        QCOMPARE(categoriesOf(books.path("A.prb")), one);
        QCOMPARE(categoriesOf(books.path("B.PRB")), kept);
    }

    // Zero and no value both show as blank. Values are rounded to four decimals with trailing
    // zeros dropped: 1.33339 becomes 1.3334 and 2.0 becomes 2. The row 1.04989 rounds to 1.0499
    // and is expected as 1.05.
    void factorText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << QVariant(1.25) << "1.25";
        QTest::newRow("zero is blank") << QVariant(0.0) << "";
        QTest::newRow("no value is blank") << QVariant() << "";
        QTest::newRow("five decimals rounded") << QVariant(1.33339) << "1.3334";
        QTest::newRow("rounded to 99 goes up") << QVariant(1.04989) << "1.05";
        QTest::newRow("whole") << QVariant(2.0) << "2";
    }
    void factorText() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(FactorText(value), text);
    }

    // Changed group mark-ups change the PO totals line; a text that is no number changes nothing.
    void groupMarkUpsChangeTotals() {
        TestEnvironment env;
        TDBmod db;
        const QString groups = env.root() + QStringLiteral("Groups.mdb");
        QVERIFY(db.aconParts.open(MakeTestBook(env.root() + QStringLiteral("Book.prb")), password));
        QVERIFY(CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), password));
        QVERIFY(db.aconGroups.open(groups, password));
        // Zero quantity on every part leaves part 2 as the only ordered item.
        QVERIFY(db.aconParts.exec(QStringLiteral("UPDATE Parts SET Qty = 0, PipeMaxLength = 1, Multiplier = 1")));
        QVERIFY(
            db.aconParts.exec(QStringLiteral("UPDATE Parts SET Qty = 2, Price = 10, PNGroupName = '01' WHERE ID = 2")));
        // With a ListMarkUp of 1, the total is 2 × 10 × 1 = $20.00, which is 2000 cents.
        QVERIFY(db.aconGroups.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = 1")));
        QVERIFY(db.adsGroups.open(GroupListSql));
        const PoMarkup markup{QStringLiteral("MarkList"), QStringLiteral("1.0")};
        QCOMPARE(PoTotalsText(*ComputePoTotals(db, markup, true)),
                 QStringLiteral("PO Items: 1  Tot.Qty: 2  Tot.Price: $20.00"));
        QCOMPARE(PoDocumentCents(db, env.root() + QStringLiteral("before.pdf")), 2000);

        GroupFactorEditor editor(db.adsGroups);
        QVERIFY(db.adsGroups.locate(QStringLiteral("PN"), QStringLiteral("01")));
        const qsizetype row = db.adsGroups.recNo();
        // Cleared so that last() is the message raised by the next setFactor.
        env.prompter().clear();
        // A comma and trailing text are rejected with a message, and the editor stays unchanged.
        QVERIFY(!editor.setFactor(row, ListMarkUpField, QStringLiteral("1,5x")));
        QCOMPARE(env.prompter().last().text, QStringLiteral("'1,5x' is not a valid floating point value"));
        QVERIFY(!editor.changed());
        // A ListMarkUp of 1.5 gives 2 × 10 × 1.5 = $30.00. The OnFactor of 0.8 does not touch the
        // list mark-up total.
        QVERIFY(editor.setFactor(row, ListMarkUpField, QStringLiteral("1.5")));
        QVERIFY(editor.setFactor(row, OnFactorField, QStringLiteral("0.8")));
        QVERIFY(editor.changed());
        QCOMPARE(PoTotalsText(*ComputePoTotals(db, markup, true)),
                 QStringLiteral("PO Items: 1  Tot.Qty: 2  Tot.Price: $30.00"));
        // the PO document applies the same mark-up
        QCOMPARE(PoDocumentCents(db, env.root() + QStringLiteral("after.pdf")), 3000);
        // Written to the file, not only to the data set.
        QCOMPARE(
            db.aconGroups
                .scalar(QStringLiteral("SELECT ListMarkUp || '/' || OnFactorDiscount FROM GroupTypes WHERE PN = '01'"))
                .value_or(QVariant())
                .toString(),
            QStringLiteral("1.5/0.8"));

        // SetGroupFactors writes straight to the connection. A PN with no row fails with
        // RowNotLocated.
        QVERIFY(SetGroupFactors(db.aconGroups, QStringLiteral("01"), 2, 1));
        QCOMPARE(SetGroupFactors(db.aconGroups, QStringLiteral("ZZ"), 2, 1).error().kind, DbErrorKind::RowNotLocated);
    }

    // The effective date: a short date is stored as a date, text that is no date clears it.
    void effectiveDate_data() {
        // A typed MM/DD/YY date is stored as yyyy-MM-dd and shown again as typed. Empty or
        // non-date text stores and shows nothing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << "03/15/27"
                              << "2027-03-15"
                              << "03/15/27";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("no date") << "next week"
                                 << ""
                                 << "";
    }
    void effectiveDate() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestEnvironment env;
        Connection book;
        QVERIFY(book.open(MakeTestBook(env.root() + QStringLiteral("Book.prb")), password));
        DataSet system(&book);
        QVERIFY(system.open(QStringLiteral("SELECT * FROM System")));
        // A new test book starts with an effective date of 01/04/27.
        QCOMPARE(EffectiveDateText(system), QStringLiteral("01/04/27"));
        QVERIFY(SetEffectiveDate(system, EffectiveDateFromText(typed)));
        QCOMPARE(book.scalar(QStringLiteral("SELECT PriceDate FROM System")).value_or(QVariant()).toString(), stored);
        // Reopened so the shown text comes from the stored value, not from the edited record.
        QVERIFY(system.open(QStringLiteral("SELECT * FROM System")));
        QCOMPARE(EffectiveDateText(system), shown);
        // The same System data set also writes the Company column.
        QVERIFY(SetBookCompany(system, QStringLiteral("Harbor Fire Protection")));
        QCOMPARE(book.scalar(QStringLiteral("SELECT Company FROM System")).value_or(QVariant()).toString(),
                 QStringLiteral("Harbor Fire Protection"));
    }
};

// The PO document is drawn with Qt's painter, which needs the GUI application.
QTEST_MAIN(TestCategoriesAndGroups)
#include "tst_CategoriesAndGroups.moc"
