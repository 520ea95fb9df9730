/*
 * Tests TDBmod's word searches, lookups and database repair, together with the parts-query
 * builders. Helpers build real databases from schema files: makeBook fills a Parts table in one
 * transaction, and openMatl fills the synonym, finish and outlet tables and then opens TDBmod's
 * datasets over them. Word searches go through WordFilter or WordCondition, whose text and
 * parameters are appended to a SELECT and run by DataSet, so tests check both the generated SQL
 * pieces and the rows the engine returns. The repair tests damage a copied file on disk, then
 * check what RepairDatabase keeps, reports and leaves beside it.
 */
#include "TestEnvironment.h"

#include "book/PartsQuery.h"
#include "book/RepairDatabase.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"
#include "shared/RecordingUpdatingView.h"

#include <QFile>
#include <QTest>

namespace {

// Every database in these tests is created and opened with this one password.
const QString password = QStringLiteral("qzj");

// A price book with the given descriptions, one part each.
QString makeBook(const TestEnvironment& env, const QString& name, const QStringList& descriptions,
                 bool withIndexes = true) {
    // Returns an empty path when the schema copy or the open fails, so the test's later open of
    // that path fails.
    const QString path = env.root() + name;
    if (!CreateDatabaseFromSchema(path, QStringLiteral("PrbInit"), password))
        return {};
    Connection book;
    if (!book.open(path, password))
        return {};
    // Dropping the two Parts indexes leaves the file mostly row pages, which the damaged-page
    // repair test needs.
    if (!withIndexes) {
        (void)book.exec(QStringLiteral("DROP INDEX Parts_ListNo"));
        (void)book.exec(QStringLiteral("DROP INDEX Parts_PentracPartName"));
    }
    // All rows go in under one transaction, committed once after the loop.
    Transaction transaction(book);
    int n = 0;
    for (const QString& description : descriptions) {
        // Numbering starts at 1: row 1 gets part name P000001 and price 1.5, row 2 gets P000002
        // and 3.0; the tests' expected lists follow the order the descriptions are passed.
        ++n;
        (void)book.exec(QStringLiteral("INSERT INTO Parts (PentracPartName, \"Desc\", Price) VALUES (?, ?, ?)"),
                        {QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0')), description, 1.5 * n});
    }
    (void)transaction.commit();
    return path;
}

// Descriptions found by the word search, in ID order.
QStringList search(TDBmod& dbmod, const QString& book, const QString& words) {
    // Failing to open or to query returns a single marker entry instead of an empty list, so a
    // failure cannot pass for nothing found.
    Connection connection;
    if (!connection.open(book, password))
        return {QStringLiteral("<cannot open>")};
    const SqlCondition filter = dbmod.WordFilter(QStringLiteral("\"Desc\""), words);
    DataSet parts(&connection);
    // No space follows WHERE because the filter text starts with one, as wordFilterText shows.
    if (!parts.open(QStringLiteral("SELECT * FROM Parts WHERE") + filter.text + QStringLiteral(" ORDER BY ID"),
                    filter.params))
        return {QStringLiteral("<query failed>")};
    QStringList found;
    for (parts.first(); !parts.eof(); parts.next())
        found << parts.text(QStringLiteral("Desc"));
    return found;
}

void openMatl(TDBmod& dbmod, const TestEnvironment& env) {
    const QString path = env.root() + QStringLiteral("Matl.mdb");
    // Synonym group 1 holds three spellings and group 2 two; the outlet rows give a group W with
    // two outlets at different branches and a group X whose only outlet is marked at none of the
    // first three branches.
    QVERIFY(CreateDatabaseFromSchema(path, QStringLiteral("Matl"), password));
    QVERIFY(dbmod.aconMatl.open(path, password));
    Connection& matl = dbmod.aconMatl;
    const QList<QStringList> synonyms{{"1", "GAL"}, {"1", "GALV"}, {"1", "GALVANIZED"}, {"2", "ELL"}, {"2", "ELBOW"}};
    for (const QStringList& row : synonyms)
        QVERIFY(matl.exec(QStringLiteral("INSERT INTO Synonyms (\"Group\", Word) VALUES (?, ?)"), {row[0], row[1]}));
    QVERIFY(
        matl.exec(QStringLiteral("INSERT INTO Finishes (Finish, LabelFinish, SortOrder) VALUES ('Chrome', 'Chr', 1)")));
    // Outlet group W: WOL1 made at branches 1 and 2, WOL2 at branch 3; group X: XOL at branch 4.
    QVERIFY(matl.exec(QStringLiteral("INSERT INTO Outlets (Abbr, \"Group\", SortOrder, Branch1, Branch2, Branch3) "
                                     "VALUES ('WOL1', 'W', 1, 1, 1, 0), ('WOL2', 'W', 2, 0, 0, 1), "
                                     "('XOL', 'X', 3, 0, 0, 0)")));
    // The module's datasets are opened only after the rows are inserted, so they read the filled
    // tables.
    QVERIFY(dbmod.aconSyns.open(path, password));
    QVERIFY(dbmod.adsSynonyms.open(QStringLiteral("SELECT * FROM Synonyms ORDER BY \"Group\"")));
    QVERIFY(dbmod.adsFinishes.open(QStringLiteral("SELECT * FROM Finishes ORDER BY SortOrder")));
    QVERIFY(dbmod.adsWeldOutlet.open(QStringLiteral("SELECT * FROM Outlets ORDER BY SortOrder, ID")));
}

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wordFilterText() {
        TDBmod dbmod;
        // Leading, trailing and repeated blanks are dropped: the two words give two LIKE terms
        // joined by AND, each with its own %word% parameter.
        const SqlCondition filter = dbmod.WordFilter(QStringLiteral("Desc"), QStringLiteral("  PIPE   GAL "));
        QCOMPARE(filter.text, QStringLiteral(" Desc LIKE ? ESCAPE '\\' AND Desc LIKE ? ESCAPE '\\'"));
        QCOMPARE(filter.params, (QVariantList{QStringLiteral("%PIPE%"), QStringLiteral("%GAL%")}));
        // A blank entry gives an empty condition rather than a term.
        QVERIFY(dbmod.WordFilter(QStringLiteral("Desc"), QStringLiteral("   ")).isEmpty());
    }

    void typedCharactersAreData_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("expected");
        // Each row's word should match only one of two descriptions that differ in the character
        // under test; an unescaped underscore in A_B, for example, would also match HANGER AXB.
        QTest::newRow("double quote") << "1/2\"" << QStringList{"1/2\" BLACK PIPE"};
        QTest::newRow("percent") << "100%" << QStringList{"100% TESTED VALVE"};
        QTest::newRow("underscore") << "A_B" << QStringList{"HANGER A_B"};
        QTest::newRow("apostrophe") << "O'NEIL" << QStringList{"O'NEIL CLAMP"};
        QTest::newRow("backslash") << "C\\D" << QStringList{"STRUT C\\D"};
        // Text shaped like SQL is bound as a parameter, matches no description and does not break
        // the query.
        QTest::newRow("sql text") << "' OR 1=1 --" << QStringList{};
        // Lower-case words match upper-case descriptions, and word order does not matter since
        // each word is its own AND term.
        QTest::newRow("two words") << "pipe black" << QStringList{"1/2\" BLACK PIPE", "1/2 BLACK PIPE"};
        // Case folding covers the accented capital, but VALVULA without the accent is not matched.
        QTest::newRow("letters beyond A to Z") << "válvula" << QStringList{"VÁLVULA DE BOLA"};
    }
    void typedCharactersAreData() {
        QFETCH(QString, words);
        QFETCH(QStringList, expected);
        TestEnvironment env;
        const QString book = makeBook(env, QStringLiteral("Chars.prb"),
                                      {"1/2\" BLACK PIPE", "1/2 BLACK PIPE", "100% TESTED VALVE", "1000 TESTED VALVE",
                                       "HANGER A_B", "HANGER AXB", "O'NEIL CLAMP", "ONEIL CLAMP", "STRUT C\\D",
                                       "STRUT CD", "VÁLVULA DE BOLA", "VALVULA DE BOLA"});
        TDBmod dbmod;
        QCOMPARE(search(dbmod, book, words), expected);
    }

    void synonymsFindTheOtherWordsOfTheGroup() {
        TestEnvironment env;
        TDBmod dbmod;
        openMatl(dbmod, env);
        // A word found in a synonym group becomes an OR of the word as typed followed by each
        // member of its group, so GAL appears twice: four terms, four parameters.
        const SqlCondition condition = dbmod.WordCondition(QStringLiteral("Desc"), QStringLiteral("GAL"));
        QCOMPARE(condition.text, QStringLiteral("(Desc LIKE ? ESCAPE '\\' OR Desc LIKE ? ESCAPE '\\' OR Desc LIKE ? "
                                                "ESCAPE '\\' OR Desc LIKE ? ESCAPE '\\') "));
        QCOMPARE(condition.params, (QVariantList{QStringLiteral("%GAL%"), QStringLiteral("%GAL%"),
                                                 QStringLiteral("%GALV%"), QStringLiteral("%GALVANIZED%")}));
        // Synonyms match the word exactly as typed.
        QCOMPARE(dbmod.WordCondition(QStringLiteral("Desc"), QStringLiteral("gal")).params.size(), 1);

        const QString book = makeBook(env, QStringLiteral("Syn.prb"),
                                      {"GALV TEE 2", "BLACK ELBOW 2", "GALVANIZED PIPE 1", "BLACK PIPE 1", "GAL CAP"});
        // GALV TEE and GALVANIZED PIPE already contain GAL, so here the synonyms add no rows;
        // BLACK PIPE stays out.
        QCOMPARE(search(dbmod, book, QStringLiteral("GAL")),
                 (QStringList{"GALV TEE 2", "GALVANIZED PIPE 1", "GAL CAP"}));
        // ELL finds BLACK ELBOW through group 2, and BLACK must match as well because the words
        // are ANDed.
        QCOMPARE(search(dbmod, book, QStringLiteral("ELL BLACK")), (QStringList{"BLACK ELBOW 2"}));
    }

    // Any text the filter box holds gives a query the engine runs, or is refused with the limit
    // named: never an engine failure, which the program would take for a damaged book.
    void searchesUpToTheLimitRun() {
        TestEnvironment env;
        TDBmod dbmod;
        openMatl(dbmod, env);
        const QString book = makeBook(env, QStringLiteral("Many.prb"), {"GALV TEE 2", "BLACK ELBOW 2", "GAL CAP"});
        // GAL brings its group of three words: four values each.
        const QStringList galvanized(MostSearchWords / 4, QStringLiteral("GAL"));
        // MostSearchWords/4 copies of GAL carry that number times four values, which does not
        // exceed the limit, and repeating one word still returns each matching row once.
        QCOMPARE(search(dbmod, book, galvanized.join(u' ')), (QStringList{"GALV TEE 2", "GAL CAP"}));

        // The longest query of the window: every filter and the administrator's Zorvan conditions.
        QStringList words;
        // Each of these words has no synonyms, so each adds a single value.
        for (int i = 0; i < MostSearchWords; ++i)
            words << QStringLiteral("W%1").arg(i);
        PartsFilters filters;
        filters.description = DescriptionFilter(dbmod, {words.join(u' '), false, false, false, false});
        // An empty limit message means the description filter is within the limit and is used.
        QVERIFY(SearchLimitMessage(filters.description).isEmpty());
        filters.category = {QStringLiteral("CatNo = ?"), {QStringLiteral("03")}};
        filters.group = {QStringLiteral("PNGroupName = ?"), {QStringLiteral("10")}};
        filters.viewAsCustomer = false;
        filters.includeNoZorvan = false;
        // These settings add category, group and Zorvan conditions on top of the full word filter,
        // and the engine must accept the combined query.
        filters.onlyNoZorvan = true;
        const PartsQuery query = ComposePartsQuery(filters);
        Connection connection;
        QVERIFY(connection.open(book, password));
        DataSet parts(&connection);
        const auto opened = parts.open(query.sql, query.params);
        // On failure the engine's own message is printed with the check.
        QVERIFY2(opened.has_value(), opened ? "" : qPrintable(opened.error().message));

        // One word more, and the search is refused with the limit named.
        const QString refused =
            SearchLimitMessage(dbmod.WordFilter(QStringLiteral("Desc"), galvanized.join(u' ') + QStringLiteral(" X")));
        QVERIFY2(refused.contains(QString::number(MostSearchWords)), qPrintable(refused));
        // One word as long as the filter box takes.
        QCOMPARE(search(dbmod, book, QString(32767, QLatin1Char('G'))), QStringList());
    }

    void finishLabels() {
        TestEnvironment env;
        TDBmod dbmod;
        // With no Finishes dataset open every finish reads as Blk.
        QCOMPARE(dbmod.FinishLabel(QStringLiteral("Chrome")), QStringLiteral("Blk")); // no table open
        openMatl(dbmod, env);
        QCOMPARE(dbmod.FinishLabel(QStringLiteral("Black")), QStringLiteral("Blk"));
        // Galvanized gives Glv although the Finishes table holds only Chrome, so that label does
        // not come from the table.
        QCOMPARE(dbmod.FinishLabel(QStringLiteral("Galvanized")), QStringLiteral("Glv"));
        // Lower-case chrome finds the Chrome row, so the lookup ignores case; an unknown finish or
        // a null value falls back to Blk.
        QCOMPARE(dbmod.FinishLabel(QStringLiteral("chrome")), QStringLiteral("Chr"));
        QCOMPARE(dbmod.FinishLabel(QStringLiteral("Painted Red")), QStringLiteral("Blk"));
        QCOMPARE(dbmod.FinishLabel(QVariant()), QStringLiteral("Blk"));
    }

    void groupsAndLabels() {
        TestEnvironment env;
        TDBmod dbmod;
        // With no groups dataset open the markup is 1.0.
        QCOMPARE(dbmod.GroupListMarkUp(QStringLiteral("10")), 1.0); // no groups open
        const QString path = env.root() + QStringLiteral("Groups.mdb");
        QVERIFY(CreateDatabaseFromSchema(path, QStringLiteral("GroupsInit"), password));
        QVERIFY(dbmod.aconGroups.open(path, password));
        // The schema's own GroupTypes rows are removed first, so only the two rows below are
        // looked up.
        QVERIFY(dbmod.aconGroups.exec(QStringLiteral("DELETE FROM GroupTypes")));
        QVERIFY(dbmod.aconGroups.exec(
            QStringLiteral("INSERT INTO GroupTypes (PN, GroupName, GroupName_Spanish, ListMarkUp, OnFactorDiscount) "
                           "VALUES ('10', 'Grooved', 'Ranurado', 1.25, 0.8), ('11', 'Threaded', 'Roscado', 0, -1)")));
        QVERIFY(dbmod.adsGroups.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY PN")));
        QCOMPARE(dbmod.GroupListMarkUp(QStringLiteral("10")), 1.25);
        QCOMPARE(dbmod.GroupOnFactor(QStringLiteral("10")), 0.8);
        // Group 11 stores a markup of 0 and a factor of -1, and both read back as 1.0, as does the
        // factor of the unknown group 99.
        QCOMPARE(dbmod.GroupListMarkUp(QStringLiteral("11")), 1.0);
        QCOMPARE(dbmod.GroupOnFactor(QStringLiteral("11")), 1.0);
        QCOMPARE(dbmod.GroupOnFactor(QStringLiteral("99")), 1.0);
        QCOMPARE(dbmod.GroupNameOf(QStringLiteral("10")), QStringLiteral("Grooved"));
        // An unknown group has an empty name.
        QCOMPARE(dbmod.GroupNameOf(QStringLiteral("99")), QString());
        // Labels are trimmed before lookup; in English the trimmed text comes back as it is.
        QCOMPARE(dbmod.TranslateLabel(QStringLiteral(" Price ")), QStringLiteral("Price"));
        dbmod.setSpanishDescriptions(true);
        // With Spanish descriptions on, the group name comes from the Spanish column and known
        // labels are translated; a label with no translation, such as Job, is returned unchanged.
        QCOMPARE(dbmod.GroupNameOf(QStringLiteral("10")), QStringLiteral("Ranurado"));
        QCOMPARE(dbmod.TranslateLabel(QStringLiteral(" Price ")), QStringLiteral("Precio"));
        QCOMPARE(dbmod.TranslateLabel(QStringLiteral("Effective date not assigned")),
                 QStringLiteral("La fecha de vigencia no asignó"));
        QCOMPARE(dbmod.TranslateLabel(QStringLiteral("Job")), QStringLiteral("Job"));
    }

    void outletForBranch() {
        TestEnvironment env;
        TDBmod dbmod;
        openMatl(dbmod, env);
        // Text after the abbreviation does not stop it being recognised as an outlet.
        QVERIFY(dbmod.IsOutlet(QStringLiteral("WOL1    extra")));
        QVERIFY(!dbmod.IsOutlet(QStringLiteral("TEE")));
        // Branch 0 keeps the outlet given.
        QCOMPARE(dbmod.OutletForBranch(QStringLiteral("WOL1"), QStringLiteral("0")), QStringLiteral("WOL1"));
        QCOMPARE(dbmod.OutletForBranch(QStringLiteral("WOL1"), QStringLiteral("2")), QStringLiteral("WOL1"));
        // WOL1 is not made at branch 3, so WOL2, the other outlet of group W, replaces it; for
        // branch 1 WOL2 maps back to WOL1.
        QCOMPARE(dbmod.OutletForBranch(QStringLiteral("WOL1"), QStringLiteral("3")), QStringLiteral("WOL2"));
        QCOMPARE(dbmod.OutletForBranch(QStringLiteral("WOL2"), QStringLiteral("1")), QStringLiteral("WOL1"));
        // XOL has no other outlet in group X, so it stays; an unknown abbreviation and an unknown
        // branch also come back unchanged.
        QCOMPARE(dbmod.OutletForBranch(QStringLiteral("XOL"), QStringLiteral("4")), QStringLiteral("XOL"));
        QCOMPARE(dbmod.OutletForBranch(QStringLiteral("NOPE"), QStringLiteral("1")), QStringLiteral("NOPE"));
        QCOMPARE(dbmod.OutletForBranch(QStringLiteral("WOL1"), QStringLiteral("77")), QStringLiteral("WOL1"));
    }

    void techSpecLinksOpenOnlyWebPages() {
        TestEnvironment env;
        const QString book = makeBook(env, QStringLiteral("Abbr.prb"), {});
        TDBmod dbmod;
        QVERIFY(dbmod.aconParts.open(book, password));
        QVERIFY(dbmod.aconParts.exec(
            QStringLiteral("INSERT INTO Abbr (Abbr, TechSpecURL) VALUES ('GRV', 'https://specs.example.com/grv.pdf'), "
                           "('EVIL', 'file:///etc/passwd'), ('CMD', '/usr/bin/xterm')")));
        QVERIFY(dbmod.adsPartsAbbrs.open(QStringLiteral("SELECT * FROM Abbr ORDER BY Abbr")));
        // A file URL, a bare program path, a null abbreviation and one missing from the table must
        // each pass nothing to the prompter.
        dbmod.OpenTechSpec(QStringLiteral("EVIL"));
        dbmod.OpenTechSpec(QStringLiteral("CMD"));
        dbmod.OpenTechSpec(QVariant());
        dbmod.OpenTechSpec(QStringLiteral("NONE"));
        QVERIFY(env.prompter().asked().isEmpty());
        dbmod.OpenTechSpec(QStringLiteral("GRV"));
        // Only the https link is handed on, as the text stored in the table.
        QCOMPARE(env.prompter().last().text, QStringLiteral("https://specs.example.com/grv.pdf"));
    }

    void sizesText_data() {
        QTest::addColumn<QVariantList>("sizes");
        QTest::addColumn<QString>("expected");
        // Absent trailing sizes are dropped, so a single size prints with no separator.
        QTest::newRow("one size") << QVariantList{2, 0, 0, 0} << "2";
        QTest::newRow("two sizes") << QVariantList{2, 1, 0, 0} << "2   x 1";
        QTest::newRow("long first") << QVariantList{"1-1/2", "1/2", QVariant(), ""} << "1-1/2 x 1/2";
        // 0.1 and the text 0.15 count as absent, while the text 1/8 in the next row counts as a
        // size; an absent slot in the middle keeps its spacing between the sizes around it.
        QTest::newRow("small values absent") << QVariantList{0.1, 3, "0.15", 4} << "x 3      x 4";
        QTest::newRow("eighth inch is a size") << QVariantList{"1/8", 3, 0, 0} << "1/8 x 3";
        QTest::newRow("all absent") << QVariantList{0, 0, 0, 0} << "";
    }
    void sizesText() {
        QFETCH(QVariantList, sizes);
        QFETCH(QString, expected);
        QCOMPARE(SizesText(sizes[0], sizes[1], sizes[2], sizes[3]), expected);
    }

    void repairCompactsIntoTheFixCopy() {
        TestEnvironment env;
        RecordingUpdatingView view;
        // The recording view collects progress messages and visibility; it is unset before the
        // local view goes out of scope.
        SetUpdatingView(&view);
        QStringList descriptions;
        for (int i = 0; i < 200; ++i)
            descriptions << QStringLiteral("PART %1").arg(i);
        const QString book = makeBook(env, QStringLiteral("Book.PRB"), descriptions);
        TDBmod dbmod;
        QVERIFY(dbmod.RepairDatabase(book));
        // The repair copy sits beside the book with the extension replaced by FIX, and after a
        // successful repair it no longer exists.
        QCOMPARE(RepairCopyPath(book), env.root() + QStringLiteral("Book.FIX"));
        QVERIFY(!QFile::exists(env.root() + QStringLiteral("Book.FIX")));
        Connection reopened;
        QVERIFY(reopened.open(book, password));
        QCOMPARE(reopened.scalar(QStringLiteral("SELECT count(*) FROM Parts"))->toInt(), 200);
        QCOMPARE(view.history().mid(0, 2),
                 (QStringList{QStringLiteral("Repairing file"), QStringLiteral("File compacting . .")}));
        // The view shows the repairing and compacting steps first and is hidden again when the
        // repair ends.
        QVERIFY(!view.isShown());
        // The file as it was stays beside it.
        QVERIFY(dbmod.lastRepair().replaced);
        // The unrepaired file is kept under the book's name followed by .damaged- and more text,
        // and an undamaged book records no losses.
        QVERIFY(dbmod.lastRepair().keptOriginal.startsWith(book + QStringLiteral(".damaged-")));
        QVERIFY(QFile::exists(dbmod.lastRepair().keptOriginal));
        QVERIFY(dbmod.lastRepair().losses.isEmpty());
        SetUpdatingView(nullptr);
    }

    void repairSavesTheRowsAroundADamagedPage() {
        TestEnvironment env;
        QStringList descriptions;
        for (int i = 0; i < 3000; ++i)
            descriptions << QStringLiteral("GROOVED COUPLING %1 WITH A DESCRIPTION LONG ENOUGH TO FILL PAGES").arg(i);
        const QString original = makeBook(env, QStringLiteral("Original.PRB"), descriptions, false);
        // Pages of rows far outnumber the few pages that index them; a damaged index page takes
        // its whole subtree with it, so the damage moves on to the next page in that rare case.
        int rows = 0;
        for (int attempt = 0; attempt < 4 && rows <= 2900; ++attempt) {
            const QString book = env.root() + QStringLiteral("Damaged.PRB");
            QFile::remove(book);
            QVERIFY(QFile::copy(original, book));
            {
                QFile file(book);
                QVERIFY(file.open(QIODevice::ReadWrite));
                // The file is treated as 1024-byte pages: with 2000 pages the first attempt writes
                // 64 bytes at 1000 * 1024 + 200, and each further attempt moves one page on.
                const qint64 pages = file.size() / 1024;
                QVERIFY(file.seek((pages / 2 + attempt) * 1024 + 200));
                file.write(QByteArray(64, '\x5A'));
            }
            {
                Connection damaged;
                QVERIFY(damaged.open(book, password));
                // A count over the whole column must fail on the damaged copy, proving the damage
                // was hit before repair runs.
                QVERIFY(!damaged.scalar(QStringLiteral("SELECT count(\"Desc\") FROM Parts")));
            }
            TDBmod dbmod;
            QVERIFY(dbmod.RepairDatabase(book));
            QVERIFY(!QFile::exists(env.root() + QStringLiteral("Damaged.FIX")));
            Connection repaired;
            QVERIFY(repaired.open(book, password));
            rows = repaired.scalar(QStringLiteral("SELECT count(\"Desc\") FROM Parts"))->toInt();
            // Some rows must be lost, and the single loss entry must account for all 3000 as kept
            // plus lost.
            QVERIFY2(rows < 3000, qPrintable(QString::number(rows)));
            QCOMPARE(dbmod.lastRepair().losses.size(), 1);
            QCOMPARE(dbmod.lastRepair().losses.first().kept, rows);
            QCOMPARE(dbmod.lastRepair().losses.first().lost, 3000 - rows);
        }
        // The loop stops once more than 2900 rows survive; after at most four attempts the last
        // count must have got there.
        QVERIFY2(rows > 2900, qPrintable(QString::number(rows)));
        Connection repaired;
        QVERIFY(repaired.open(env.root() + QStringLiteral("Damaged.PRB"), password));
        // The first and last rows both survive, so rows on both sides of the damaged page were
        // saved.
        QCOMPARE(repaired.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE ID IN (1, 3000)"))->toInt(), 2);
        // The System table keeps at least one row through the repair.
        QVERIFY(repaired.scalar(QStringLiteral("SELECT count(*) FROM System"))->toInt() >= 1);
    }

    void repairOfANonDatabaseMakesNoCopy() {
        TestEnvironment env;
        // 4096 copies of one byte make a file the engine cannot open as a database.
        const QString junk = env.writeFile(QStringLiteral("Junk.PRB"), QByteArray(4096, '\x11'));
        TDBmod dbmod;
        // The repair reports failure, leaves the file in place and makes no FIX copy.
        QVERIFY(!dbmod.RepairDatabase(junk));
        QVERIFY(QFile::exists(junk));
        QVERIFY(!QFile::exists(env.root() + QStringLiteral("Junk.FIX")));
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_DataModule.moc"
