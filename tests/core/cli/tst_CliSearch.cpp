/*
 * Runs the search command on a 200-part demo book that initTestCase writes once, and compares the
 * printed ID column with IDs picked by hand-written SQL. initTestCase also edits a few known rows,
 * and later tests depend on those edits, so it must run before them. The reference queries always
 * order by ListNo then PentracPartName, so the comparison checks the listing's order as well as
 * its rows. Every test except bookWithoutOptionalSystemFieldsOrDamaged reads the shared book, and
 * that test works on a copy.
 */
#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include "engine/Connection.h"
#include "engine/DataSet.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

// Empty pieces are dropped, so a trailing newline adds no row, and empty output gives an empty
// list.
QStringList lines(const QString& out) {
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The ID column of a listing, in its order (the header line left out).
QStringList ids(const CliRun& run) {
    QStringList result;
    // Output that holds only a header, or nothing, gives an empty list. A row without a tab yields
    // the whole row as its ID.
    const QStringList rows = lines(run.out).mid(1);
    for (const QString& row : rows)
        result << row.section(QLatin1Char('\t'), 0, 0);
    return result;
}

} // namespace

// The search command on a small demo data set. Expected rows come from plain SQL on the same
// book, written out by hand, so the listing is checked against the book, not against the query
// composition it uses.
class TestCliSearch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_book;
    QString m_matl;
    QString m_zeroPricedId;
    QString m_galId;

    // An empty condition selects every row of Parts. On a failure the result is a single entry
    // naming the problem, so a comparison against it fails and shows the reason instead of
    // matching by chance.
    QStringList expectedIds(const QString& where) {
        Connection book;
        if (!book.open(m_book, DatabasePassword()))
            return {QStringLiteral("cannot open the book")};
        DataSet parts(&book);
        const QString sql = QStringLiteral("SELECT ID FROM Parts") + (where.isEmpty() ? QString() : " WHERE " + where) +
                            QStringLiteral(" ORDER BY ListNo, PentracPartName");
        if (!parts.open(sql))
            return {QStringLiteral("query failed: ") + sql};
        QStringList result;
        for (qsizetype row = 0; row < parts.recordCount(); ++row)
            result << parts.valueAt(row, 0).toString();
        return result;
    }

    // Puts the search command and the shared book path in front of the given words and options.
    CliRun search(const QStringList& arguments) {
        return RunCli(QStringList{QStringLiteral("search"), m_book} + arguments);
    }

private Q_SLOTS:
    void initTestCase() {
        // The environment is held by pointer so that it lives across every test function until
        // cleanupTestCase destroys it.
        m_env = std::make_unique<TestEnvironment>();
        const QString folder = m_env->root() + QStringLiteral("demo");
        // Asks the demo command for 200 parts and one company in the folder; the book and Matl.mdb
        // read below are taken from it.
        const CliRun demo = RunCli({QStringLiteral("demo"), folder, QStringLiteral("--parts"), QStringLiteral("200"),
                                    QStringLiteral("--companies"), QStringLiteral("1")});
        QVERIFY2(demo.status == 0, qPrintable(demo.err));
        m_book = folder + QStringLiteral("/Defprices.prb");
        m_matl = folder + QStringLiteral("/Matl.mdb");
        // Known rows on top of the demo book: one without a price, one whose description says
        // GAL where the others say GALVANIZED, and two valves without a Zorvan number.
        Connection book;
        QVERIFY(book.open(m_book, DatabasePassword()));
        // The lowest-ID BLACK row gets a zero price, so default searches leave it out and
        // --include-zero finds it (zeroPricedItems).
        m_zeroPricedId =
            book.scalar(QStringLiteral("SELECT min(ID) FROM Parts WHERE \"Desc\" LIKE '%BLACK%'"))->toString();
        QVERIFY(book.exec(QStringLiteral("UPDATE Parts SET Price = 0 WHERE ID = ?"), {m_zeroPricedId}));
        // The highest-ID OUTLET row is rewritten to say GAL instead of GALVANIZED, with a nonzero
        // price so the price filter keeps it. synonymsFindMoreRows relies on this row being
        // reachable only through the synonym group.
        m_galId = book.scalar(QStringLiteral("SELECT max(ID) FROM Parts WHERE \"Desc\" LIKE '%OUTLET%'"))->toString();
        QVERIFY(book.exec(QStringLiteral("UPDATE Parts SET \"Desc\" = 'SCH 40 GAL STEEL PIPE THREADED', Price = 12.5 "
                                         "WHERE ID = ?"),
                          {m_galId}));
        // One VALVE row gets a NULL Zorvan and another gets one of only spaces, so the
        // no-Zorvan-only case covers both the IS NULL branch and the trimmed-length branch of its
        // condition.
        QVERIFY(book.exec(QStringLiteral("UPDATE Parts SET Zorvan = NULL WHERE ID = (SELECT min(ID) FROM Parts WHERE "
                                         "\"Desc\" LIKE '%VALVE%')")));
        QVERIFY(book.exec(QStringLiteral("UPDATE Parts SET Zorvan = '  ' WHERE ID = (SELECT max(ID) FROM Parts WHERE "
                                         "\"Desc\" LIKE '%VALVE%')")));
    }

    // Destroys the shared environment after the last test function has run.
    void cleanupTestCase() { m_env.reset(); }

    void listingHasTheGridsColumns() {
        // With all four words only the edited GAL row matches, so the listing must be the header
        // plus one row of seven tab-separated cells. Its price of 12.5 is printed with two
        // decimals, as 12.50.
        const CliRun run =
            search({QStringLiteral("GAL"), QStringLiteral("STEEL"), QStringLiteral("SCH"), QStringLiteral("40")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        const QStringList rows = lines(run.out);
        QCOMPARE(rows.value(0), QStringLiteral("ID\tZorvan\tPentracPartName\tSizes\tDesc\tFinish\tPrice"));
        QCOMPARE(rows.size(), 2);
        const QStringList cells = rows.at(1).split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 7);
        QCOMPARE(cells.at(0), m_galId);
        QCOMPARE(cells.at(4), QStringLiteral("SCH 40 GAL STEEL PIPE THREADED"));
        QCOMPARE(cells.at(6), QStringLiteral("12.50"));

        // In the CSV form the description is searched between commas, so it has to appear as one
        // whole field, neither cut nor quoted.
        const CliRun csv =
            search({QStringLiteral("GAL"), QStringLiteral("SCH"), QStringLiteral("40"), QStringLiteral("--csv")});
        QCOMPARE(csv.status, 0);
        QCOMPARE(lines(csv.out).value(0), QStringLiteral("ID,Zorvan,PentracPartName,Sizes,Desc,Finish,Price"));
        QVERIFY2(csv.out.contains(QStringLiteral(",SCH 40 GAL STEEL PIPE THREADED,")), qPrintable(csv.out));
    }

    // The words of each search word's synonym group in the material database (the word alone
    // when it has none), each alternative "Desc" LIKE '%w%': the rows a search should find.
    QStringList expectedSearch(const QStringList& words, bool synonyms) {
        // Builds one parenthesised OR of LIKE tests per word and joins the groups with AND. For
        // PIPE and GALVANIZED with synonyms this gives ("Desc" LIKE '%PIPE%' ...) AND ("Desc" LIKE
        // '%GALVANIZED%' OR ... '%GAL%' OR ...) AND Price > 0.005. When a word is in a group, it
        // appears twice among its alternatives, which does not change the rows.
        Connection matl;
        if (!matl.open(m_matl, DatabasePassword()))
            return {QStringLiteral("cannot open the material database")};
        QStringList conditions;
        for (const QString& word : words) {
            // The word itself is always an alternative, so a word with no synonyms, or a lookup
            // that failed, still yields a condition.
            QStringList alternatives{word};
            DataSet group(&matl);
            if (synonyms && group.open(QStringLiteral("SELECT Word FROM Synonyms WHERE \"Group\" = (SELECT \"Group\" "
                                                      "FROM Synonyms WHERE Word = ?)"),
                                       {word})) {
                for (qsizetype row = 0; row < group.recordCount(); ++row)
                    alternatives << group.valueAt(row, 0).toString();
            }
            QStringList likes;
            for (const QString& alternative : std::as_const(alternatives))
                likes << QStringLiteral("\"Desc\" LIKE '%%1%'").arg(alternative);
            conditions << QLatin1Char('(') + likes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        // Price > 0.005 is the filter the search applies by default. zeroPricedItems checks that
        // this filter drops the zero-priced row.
        return expectedIds(conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" AND Price > 0.005"));
    }

    void wordsWithAndWithoutSynonyms_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("synonyms");
        QTest::newRow("plain") << QStringList{"PIPE", "GALVANIZED"} << false;
        QTest::newRow("GALVANIZED finds GAL and GALV") << QStringList{"PIPE", "GALVANIZED"} << true;
        QTest::newRow("both words have synonyms") << QStringList{"ELBOW", "BLACK"} << true;
        // Words are matched as typed: the synonyms list holds upper-case words.
        QTest::newRow("lower case has no synonyms") << QStringList{"elbow"} << true;
    }
    void wordsWithAndWithoutSynonyms() {
        QFETCH(QStringList, words);
        QFETCH(bool, synonyms);
        // --matl with the material database turns on synonym expansion. Without it, the words
        // match only as typed.
        const CliRun run = search(words + (synonyms ? QStringList{QStringLiteral("--matl"), m_matl} : QStringList()));
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QStringList expected = expectedSearch(words, synonyms);
        // Each case must find at least one row, so an empty listing cannot pass by matching an
        // empty expectation.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ids(run), expected);
    }

    void synonymsFindMoreRows() {
        const QStringList words{QStringLiteral("PIPE"), QStringLiteral("GALVANIZED")};
        const QStringList plain = ids(search(words));
        const QStringList withSynonyms = ids(search(words + QStringList{QStringLiteral("--matl"), m_matl}));
        // The edited row says GAL and PIPE but not GALVANIZED, so only the synonym group reaches
        // it. The count of exactly one more shows that no other demo row is found through synonyms
        // alone.
        QVERIFY(!plain.contains(m_galId));
        QVERIFY(withSynonyms.contains(m_galId));
        QCOMPARE(withSynonyms.size(), plain.size() + 1);
    }

    void categoryAndGroup_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("where");
        QTest::newRow("category") << QStringList{"--category", "07"} << "CatNo = '07' AND Price > 0.005";
        // Category 00 and group All add no condition, so their expected set is every priced row.
        // When words are given as well, the category term follows the price filter, and the order
        // of ANDed terms does not change the rows.
        QTest::newRow("category 00 is every category") << QStringList{"--category", "00"} << "Price > 0.005";
        QTest::newRow("category and words")
            << QStringList{"STEEL", "--category", "07"} << "\"Desc\" LIKE '%STEEL%' AND Price > 0.005 AND CatNo = '07'";
        QTest::newRow("group") << QStringList{"--group", "05"} << "PNGroupName = '05' AND Price > 0.005";
        QTest::newRow("group All") << QStringList{"--group", "All"} << "Price > 0.005";
    }
    void categoryAndGroup() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, where);
        const CliRun run = search(arguments);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QStringList expected = expectedIds(where);
        // An empty expectation would hide a search that wrongly lists nothing, so each case must
        // select something.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ids(run), expected);
    }

    // The customer never gets the Zorvan conditions; an administrator's default includes the
    // items without a Zorvan number, and "only" keeps just those.
    void zorvanConditions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("where");
        // Every case shares the VALVE word and the price filter. Only --no-zorvan-only adds a
        // condition, and that condition treats NULL and whitespace-only Zorvan the same way.
        const QString all = QStringLiteral("\"Desc\" LIKE '%VALVE%' AND Price > 0.005");
        QTest::newRow("customer") << QStringList{"VALVE"} << all;
        QTest::newRow("admin") << QStringList{"VALVE", "--admin"} << all;
        QTest::newRow("admin, include explicit") << QStringList{"VALVE", "--admin", "--include-no-zorvan"} << all;
        QTest::newRow("admin, only without Zorvan") << QStringList{"VALVE", "--admin", "--no-zorvan-only"}
                                                    << all + " AND (Zorvan IS NULL OR length(trim(Zorvan)) = 0)";
    }
    void zorvanConditions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, where);
        const CliRun run = search(arguments);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QStringList expected = expectedIds(where);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ids(run), expected);
        // Exactly the two VALVE rows edited in initTestCase lack a Zorvan, so the demo book itself
        // must supply no others.
        if (arguments.contains(QStringLiteral("--no-zorvan-only")))
            QCOMPARE(expected.size(), 2);
    }

    void zeroPricedItems() {
        // With no words and no options, the search lists every row priced above 0.005.
        const QStringList priced = ids(search({}));
        QVERIFY(!priced.contains(m_zeroPricedId));
        QCOMPARE(priced, expectedIds(QStringLiteral("Price > 0.005")));
        // No filter at all: every row, even for an administrator asking for items without Zorvan.
        const QStringList everything = expectedIds(QString());
        // The expected set is the whole Parts table in listing order, so both runs must print
        // every row, the zero-priced one included.
        QCOMPARE(ids(search({QStringLiteral("--include-zero")})), everything);
        QCOMPARE(ids(search({QStringLiteral("--include-zero"), QStringLiteral("--admin"),
                             QStringLiteral("--no-zorvan-only")})),
                 everything);
        // The zero-priced row was picked among BLACK rows, so a BLACK search with --include-zero
        // has to find it.
        QVERIFY(ids(search({QStringLiteral("BLACK"), QStringLiteral("--include-zero")})).contains(m_zeroPricedId));
    }

    // The System row's optional fields may be missing; a damaged book is an error, never a listing.
    void bookWithoutOptionalSystemFieldsOrDamaged() {
        // A copy is used so that dropping columns and damaging a page leave the shared book
        // untouched for the other tests.
        const QString book = m_env->root() + QStringLiteral("optional.prb");
        // An earlier copy is removed first because QFile::copy does not overwrite an existing
        // file.
        QFile::remove(book);
        QVERIFY(QFile::copy(m_book, book));
        QVERIFY(DropBookColumn(book, QStringLiteral("System"), QStringLiteral("PriceDate")));
        QVERIFY(DropBookColumn(book, QStringLiteral("System"), QStringLiteral("Company")));
        const CliRun listed = RunCli({QStringLiteral("search"), book});
        QVERIFY2(listed.status == 0, qPrintable(listed.err));
        // Without PriceDate and Company the listing must still equal the default priced rows.
        QCOMPARE(ids(listed), expectedIds(QStringLiteral("Price > 0.005")));

        // Damaging the System table's root page must end the search with status 1, empty stdout
        // and the corruption message on stderr.
        QVERIFY(DamagePage(book, RootPageOf(book, QStringLiteral("System"))));
        const CliRun damaged = RunCli({QStringLiteral("search"), book});
        QCOMPARE(damaged.status, 1);
        QVERIFY(damaged.out.isEmpty());
        QVERIFY2(damaged.err.contains(QStringLiteral("File may be corrupted and need to be replaced.")),
                 qPrintable(damaged.err));
    }

    void problemsAreOneClearLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // @book and @junk stand for the shared book and a junk file and are replaced in the test.
        // In these rows status 2 goes with argument mistakes, and status 1 with files or contents
        // that cannot be used.
        QTest::newRow("no book") << QStringList{} << 2 << "no price book given";
        QTest::newRow("unknown option") << QStringList{"@book", "--colour"} << 2 << "unknown option --colour";
        QTest::newRow("missing value") << QStringList{"@book", "--category"} << 2 << "--category needs a value";
        QTest::newRow("long category") << QStringList{"@book", "--category", "070"} << 2 << "two characters";
        QTest::newRow("short group") << QStringList{"@book", "--group", "5"} << 2 << "two characters";
        QTest::newRow("customer with Zorvan option")
            << QStringList{"@book", "--no-zorvan-only"} << 2 << "the Zorvan options need --admin";
        QTest::newRow("both Zorvan options")
            << QStringList{"@book", "--admin", "--no-zorvan-only", "--include-no-zorvan"} << 2 << "exclude each other";
        QTest::newRow("missing book") << QStringList{"/nonexistent/book.prb"} << 1 << "/nonexistent/book.prb";
        QTest::newRow("not a database") << QStringList{"@junk"} << 1 << "is not a database of a known kind";
        QTest::newRow("unknown category")
            << QStringList{"@book", "--category", "ZZ"} << 1 << "category \"ZZ\" is not one of the book's categories";
        QTest::newRow("missing material database")
            << QStringList{"@book", "--matl", "/nonexistent/Matl.mdb"} << 1 << "/nonexistent/Matl.mdb";
        QTest::newRow("material database without synonyms")
            << QStringList{"@book", "--matl", "@book"} << 1 << "You should update your Sprindle Matl.mdb file.";
        // 901 copies of W is one word more than the limit of 900 named in the message.
        QTest::newRow("too many words") << QStringList{"@book"} + QStringList(901, QStringLiteral("W")) << 1
                                        << "at most 900 words";
    }
    void problemsAreOneClearLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The junk file is written for every row, whether or not the row refers to it.
        const QString junk = m_env->writeFile(QStringLiteral("junk.prb"), QByteArray("hello, not a database\n"));
        // replaceInStrings replaces every occurrence, including an @book given as the --matl
        // value.
        arguments.replaceInStrings(QStringLiteral("@book"), m_book);
        arguments.replaceInStrings(QStringLiteral("@junk"), junk);
        const CliRun run = RunCli(QStringList{QStringLiteral("search")} + arguments);
        QCOMPARE(run.status, status);
        QVERIFY(run.out.isEmpty());
        // Exactly one newline on stderr and nothing on stdout means each problem is reported as
        // one line.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliSearch)
#include "tst_CliSearch.moc"
