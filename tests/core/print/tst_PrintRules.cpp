/*
 * Checks the print rules that need no PDF. These are how ComposePrintQuery builds the SQL order
 * and where clauses from PrintChoices and PrintContext, how column boxes are arranged and
 * measured, and how typed names become output and settings file names. They also cover how
 * PrepareForm adapts the form to the book, and how choices round-trip through a .PFC file and the
 * window settings. bookContext supplies a book with groups, Spanish text and ready category and
 * group filters. topsInOrder turns a wished column order into box tops, the form these functions
 * read column order from. Each test builds fresh choices and context, so PrintChoices defaults set
 * its starting point.
 */
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "print/PrintChoices.h"
#include "print/PrintQuery.h"
#include "print/PrintSettings.h"

#include <QFile>
#include <QTest>

namespace {

// Format 11300 by default, with one category filter (07) and one group filter (10) waiting for the
// selected-category and selected-group boxes to turn them on.
PrintContext bookContext(int version = 11300) {
    PrintContext context;
    context.formatVersion = version;
    context.hasGroups = true;
    context.hasSpanish = true;
    context.filters.category = {QStringLiteral("CatNo = ?"), {QStringLiteral("07")}};
    context.filters.group = {QStringLiteral("PNGroupName = ?"), {QStringLiteral("10")}};
    return context;
}

// Tops that put the columns in the given order (tags), the rest after them.
std::array<int, PrintColumnCount> topsInOrder(const QList<PrintColumn>& order) {
    std::array<int, PrintColumnCount> tops{};
    // Tops step by 16 from 16, so earlier columns get smaller tops, e.g. {Price, Desc} gives Price
    // 16 and Desc 32, and the remaining tags then get 48, 64 and so on.
    int top = 16;
    for (const PrintColumn column : order) {
        tops[size_t(TagOf(column))] = top;
        top += 16;
    }
    for (int tag = 0; tag < PrintColumnCount; ++tag) {
        // Columns not in the list follow in tag order, so each tag gets its own distinct top.
        if (!order.contains(PrintColumnByTag(tag))) {
            tops[size_t(tag)] = top;
            top += 16;
        }
    }
    return tops;
}

} // namespace

class TestPrintRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order clause follows the leftmost printed one of Zorvan, Pentrac and Abbr.
    void orderClause_data() {
        QTest::addColumn<QList<PrintColumn>>("order");
        QTest::addColumn<QList<PrintColumn>>("unchecked");
        QTest::addColumn<bool>("listNo");
        QTest::addColumn<bool>("catBreaks");
        QTest::addColumn<bool>("groupBreaks");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QString>("sortField");
        using C = PrintColumn;
        const QList<C> none;
        // No row uses the filter box, so no WHERE appears. Here Zorvan is leftmost, Pentrac comes
        // before Abbr and so follows it, Abbr itself is not a key, and ListNo closes the clause.
        QTest::newRow("Zorvan, then Pentrac before Abbr") << QList<C>{C::Zorvan, C::Pentrac, C::Abbr} << none << false
                                                          << false << false << "Zorvan, PentracPartName, ListNo"
                                                          << "Zorvan";
        // Abbr standing before Pentrac stops the keys after Zorvan; ListNo is still last.
        QTest::newRow("Zorvan, then Abbr before Pentrac")
            << QList<C>{C::Zorvan, C::Abbr, C::Pentrac} << none << false << false << false << "Zorvan, ListNo"
            << "Zorvan";
        // Desc is not one of the three and does not count, so Pentrac is leftmost and becomes the
        // sort field.
        QTest::newRow("Pentrac, then Zorvan before Abbr")
            << QList<C>{C::Desc, C::Pentrac, C::Zorvan, C::Abbr} << none << false << false << false
            << "PentracPartName, Zorvan, ListNo"
            << "PentracPartName";
        // Zorvan is unchecked, so it is not printed and drops out of the clause even though it has
        // a top.
        QTest::newRow("Pentrac, then Abbr before Zorvan") << QList<C>{C::Pentrac, C::Abbr} << QList<C>{C::Zorvan}
                                                          << false << false << false << "PentracPartName, ListNo"
                                                          << "PentracPartName";
        // With Abbr leftmost, the clause orders by Abbr but reports ListNo as the sort field.
        QTest::newRow("Abbr first") << QList<C>{C::Abbr, C::Zorvan} << none << false << false << false << "Abbr, ListNo"
                                    << "ListNo";
        // With none of the three printed, only ListNo remains.
        QTest::newRow("none of the three printed")
            << QList<C>{C::Desc} << QList<C>{C::Zorvan, C::Pentrac, C::Abbr} << false << false << false << "ListNo"
            << "ListNo";
        // The ListNo box replaces every column key, whatever the order of the boxes.
        QTest::newRow("ListNo chosen") << QList<C>{C::Zorvan} << none << true << false << false << "ListNo"
                                       << "ListNo";
        // Category breaks put the category number ahead of the column keys and take precedence
        // when group breaks are also on.
        QTest::newRow("category breaks first") << QList<C>{C::Zorvan, C::Pentrac} << none << false << true << true
                                               << "VAL(CatNo), Zorvan, PentracPartName, ListNo"
                                               << "Zorvan";
        // The group number leads the clause only when category breaks are off.
        QTest::newRow("group breaks when category breaks are off")
            << QList<C>{C::Abbr} << none << false << false << true << "VAL(PNGroupName), Abbr, ListNo"
            << "ListNo";
    }

    void orderClause() {
        QFETCH(QList<PrintColumn>, order);
        QFETCH(QList<PrintColumn>, unchecked);
        QFETCH(bool, listNo);
        QFETCH(bool, catBreaks);
        QFETCH(bool, groupBreaks);
        QFETCH(QString, clause);
        QFETCH(QString, sortField);
        PrintChoices choices;
        // Box tops give the column order; unchecked columns keep their tops but are not printed.
        choices.tops = topsInOrder(order);
        for (const PrintColumn column : unchecked)
            choices.checked[size_t(TagOf(column))] = false;
        choices.listNo = listNo;
        choices.catBreaks = catBreaks;
        choices.groupBreaks = groupBreaks;
        // With the filter box off and nothing selected, no condition applies, so each expected
        // clause follows the bare SELECT.
        choices.textFilter = false;
        const PrintQuery query = ComposePrintQuery(choices, bookContext());
        QCOMPARE(query.sql, QStringLiteral("SELECT * FROM parts ORDER BY ") + clause);
        QCOMPARE(query.sortField, sortField);
    }

    void conditionsFollowTheWindowsBoxes() {
        PrintContext context = bookContext();
        // The description filter brings its own leading space and price condition. All conditions
        // sit inside one pair of parentheses, joined by AND in the order description, group, old
        // price.
        context.filters.description = {QStringLiteral(" Desc LIKE ? ESCAPE '\\' AND price>0.005"),
                                       {QStringLiteral("%PIPE%")}};
        context.filters.oldPrice = {QStringLiteral("Price <> PriceOther"), {}};
        PrintChoices choices;
        choices.listNo = true;
        choices.catBreaks = false;
        choices.groupBreaks = false;
        choices.selectedGroup = true;
        PrintQuery query = ComposePrintQuery(choices, context);
        QCOMPARE(query.sql, QStringLiteral("SELECT * FROM parts WHERE ( Desc LIKE ? ESCAPE '\\' AND price>0.005 AND "
                                           "PNGroupName = ? AND Price <> PriceOther) ORDER BY ListNo"));
        // Parameters follow the order of the conditions; the old-price condition adds none.
        QCOMPARE(query.params, (QVariantList{QStringLiteral("%PIPE%"), QStringLiteral("10")}));

        // Without the filter box only the selected category or group limits the book.
        choices.textFilter = false;
        choices.selectedGroup = false;
        choices.selectedCategory = true;
        query = ComposePrintQuery(choices, context);
        QCOMPARE(query.sql, QStringLiteral("SELECT * FROM parts WHERE (CatNo = ?) ORDER BY ListNo"));
        QCOMPARE(query.params, (QVariantList{QStringLiteral("07")}));

        // An administrator's own view keeps only the items with a Zorvan number, never a customer's.
        choices.textFilter = true;
        choices.selectedCategory = false;
        context.filters.oldPrice = {};
        context.admin = true;
        context.filters.viewAsCustomer = false;
        context.filters.includeNoZorvan = false;
        // The Zorvan condition joins the others after the description filter, inside the
        // parentheses.
        QVERIFY(ComposePrintQuery(choices, context)
                    .sql.contains(QStringLiteral("price>0.005 AND LEN(TRIM(Zorvan)) > 0) ORDER BY")));
        context.filters.viewAsCustomer = true;
        // Viewing as a customer removes that condition altogether.
        QVERIFY(!ComposePrintQuery(choices, context).sql.contains(QStringLiteral("Zorvan")));
    }

    void oldestBooksAreOrderedByPartno() {
        PrintChoices choices;
        choices.textFilter = false;
        // Format 10300 orders by partno whatever the columns. It also gives text output with a
        // fixed line width of 96 and no printed columns.
        const PrintContext context = bookContext(10300);
        QCOMPARE(ComposePrintQuery(choices, context).sql, QStringLiteral("SELECT * FROM parts ORDER BY partno"));
        QVERIFY(!PdfOutput(choices, context));
        QCOMPARE(TextLineWidth(choices, context), 96);
        QVERIFY(PrintedColumns(choices, context).isEmpty());
    }

    void arrangingKeepsDropOrderAndTagOrderOnTies() {
        // Price (6) dropped between Zorvan and Pentrac; Finish (5) dropped on Desc (4).
        const std::array<int, PrintColumnCount> dropped{16, 32, 48, 64, 80, 80, 20, 128};
        const std::array<int, PrintColumnCount> arranged = ArrangeColumnBoxes(dropped);
        // Tops are sorted with ties broken by tag, then renumbered 16, 32 and so on. Price at 20
        // becomes 32, Pentrac at 32 becomes 48, Desc and Finish at 80 become 96 and 112, and tag 7
        // stays at 128.
        QCOMPARE(arranged, (std::array<int, PrintColumnCount>{16, 48, 64, 80, 96, 112, 32, 128}));
        PrintChoices choices;
        choices.tops = arranged;
        // Sizes is unchecked and Old Price is not shown, leaving six printed columns.
        choices.checked[size_t(TagOf(PrintColumn::Sizes))] = false;
        PrintContext context = bookContext();
        QCOMPARE(PrintedColumns(choices, context),
                 (QList<PrintColumn>{PrintColumn::Zorvan, PrintColumn::Price, PrintColumn::Pentrac, PrintColumn::Abbr,
                                     PrintColumn::Desc, PrintColumn::Finish}));
        // The line width is the sum of one width for each printed column, in printed order.
        QCOMPARE(TextLineWidth(choices, context), 7 + 10 + 19 + 9 + 41 + 7);
        // A hidden Old Price box keeps its place but is not printed.
        context.oldPriceShown = true;
        // Old Price's top of 128 puts it last once it is shown.
        QCOMPARE(PrintedColumns(choices, context).last(), PrintColumn::OldPrice);
    }

    void outputFileName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("expected");
        // Everything from the first dot is dropped, and the extension is replaced by an upper-case
        // one for the output kind.
        QTest::newRow("space, two dots, lower-case extension") << "my prices.v2.pdf" << true << "my prices.PDF";
        QTest::newRow("text output") << "my prices.v2.pdf" << false << "my prices.TXT";
        QTest::newRow("no extension") << "Prices" << true << "Prices.PDF";
        // An empty name falls back to HalvPrices with the output's extension.
        QTest::newRow("empty") << "" << false << "HalvPrices.TXT";
        // Names with path separators or parent folders also fall back to the default name, so the
        // file stays in the chosen folder.
        QTest::newRow("path separators and parent folders") << "../../etc/passwd" << true << "HalvPrices.PDF";
        // A name of symbols only leaves nothing usable, so it too gets the default.
        QTest::newRow("only symbols") << "/*?" << true << "HalvPrices.PDF";
    }

    void outputFileName() {
        QFETCH(QString, typed);
        QFETCH(bool, pdf);
        QFETCH(QString, expected);
        QCOMPARE(OutputFileName(typed, pdf), expected);
        // No result may contain a slash, whatever was typed.
        QVERIFY(!OutputFileName(typed, pdf).contains(QLatin1Char('/')));
    }

    void entriesOfTheTextList() {
        // Leading digits are kept and the rest of the entry dropped.
        QCOMPARE(LinesPerPageEntry(QStringLiteral("55 lines")), QStringLiteral("55"));
        // A count of 4 is raised to 10, and text with no digits also becomes 10.
        QCOMPARE(LinesPerPageEntry(QStringLiteral("4")), QStringLiteral("10"));
        QCOMPARE(LinesPerPageEntry(QStringLiteral("x")), QStringLiteral("10"));
        // Margins are clamped: negatives go to 0, fractions are cut (12.7 gives 12), and large
        // values go to 255.
        QCOMPARE(MarginEntry(QStringLiteral("-3")), QStringLiteral("0"));
        QCOMPARE(MarginEntry(QStringLiteral("12.7")), QStringLiteral("12"));
        QCOMPARE(MarginEntry(QStringLiteral("2000000000")), QStringLiteral("255"));
    }

    void formFollowsTheBookAndTheMainWindow() {
        PrintContext context = bookContext();
        context.filters.category = {};
        context.filters.description = {};
        PrintChoices choices;
        choices.selectedCategory = true;
        choices.selectedGroup = true;
        // PrepareForm changes the choices as well as returning the form state: the box whose
        // filter is empty is disabled and cleared.
        PrintFormState form = PrepareForm(context, choices);
        QVERIFY(!form.selectedCategoryEnabled && !choices.selectedCategory);
        // The group filter from bookContext is still there, so the selected-group box stays on.
        QVERIFY(form.selectedGroupEnabled && choices.selectedGroup);
        QVERIFY(!form.textFilterEnabled && !choices.textFilter);
        QVERIFY(form.pdfVisible && form.orderingVisible && form.catBreaksVisible);

        // A book without groups hides the group controls and clears a selected group.
        context.hasGroups = false;
        choices = {};
        choices.selectedGroup = true;
        form = PrepareForm(context, choices);
        QVERIFY(!form.groupsVisible && !form.selectedGroupEnabled && !choices.selectedGroup);

        // Books of 10400 have no category numbers to break on.
        choices = {};
        form = PrepareForm(bookContext(10400), choices);
        QVERIFY(!form.catBreaksVisible && !choices.catBreaks);

        // The oldest books print text only; those of the ordering system have no category list.
        context = bookContext(10300);
        context.pentrac = true;
        choices = {};
        form = PrepareForm(context, choices);
        QVERIFY(!form.orderingVisible && !form.pdfVisible && !form.categoriesVisible);
    }

    void settingsFileRoundTrip() {
        TestEnvironment env;
        PrintChoices saved;
        saved.linesPerPage = QStringLiteral("55");
        saved.margin = QStringLiteral("4");
        saved.pageBreaks = false;
        saved.catBreaks = false;
        saved.groupBreaks = true;
        saved.selectedGroup = true;
        saved.listNo = true;
        saved.pdf = false;
        saved.folder = env.root() + QStringLiteral("out/");
        // Old Price moves to 24, away from its default, so the restore can be seen to keep its own
        // position.
        saved.tops[size_t(TagOf(PrintColumn::OldPrice))] = 24;
        saved.checked[size_t(TagOf(PrintColumn::Finish))] = false;
        // The name gets the settings file's extension in place of its own.
        QVERIFY(SavePrintSettingsFile(env.root() + QStringLiteral("mine.txt"), saved));
        const QString file = env.root() + QStringLiteral("mine.PFC");
        QVERIFY(QFile::exists(file));

        PrintChoices restored;
        // The root passed here is the folder the restore falls back on.
        QVERIFY(RestorePrintSettingsFile(file, env.root(), restored));
        QCOMPARE(restored.linesPerPage, saved.linesPerPage);
        QCOMPARE(restored.margin, saved.margin);
        QCOMPARE(restored.pageBreaks, false);
        QCOMPARE(restored.catBreaks, false);
        QCOMPARE(restored.groupBreaks, true);
        QCOMPARE(restored.selectedGroup, true);
        QCOMPARE(restored.listNo, true);
        QCOMPARE(restored.pdf, false);
        QCOMPARE(restored.folder, saved.folder);
        QCOMPARE(restored.checked, saved.checked);
        // Old Price gets its own position back; Price keeps its own.
        QCOMPARE(restored.tops[size_t(TagOf(PrintColumn::OldPrice))], 24);
        // Price was not changed before saving and comes back at 112.
        QCOMPARE(restored.tops[size_t(TagOf(PrintColumn::Price))], 112);

        // An existing file is replaced only when the user says so.
        saved.margin = QStringLiteral("8");
        // The prompter answers no to the overwrite question, so the save fails and the file keeps
        // margin 4.
        env.prompter().script({QStringLiteral("no")});
        QVERIFY(!SavePrintSettingsFile(file, saved));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("OVERWRITE"));
        QCOMPARE(env.prompter().last().text,
                 QStringLiteral("File ") + file + QStringLiteral(" already exists.\r\nReplace with current settings?"));
        env.prompter().script({QStringLiteral("yes")});
        QVERIFY(SavePrintSettingsFile(file, saved));
        QVERIFY(RestorePrintSettingsFile(file, env.root(), restored));
        QCOMPARE(restored.margin, QStringLiteral("8"));

        // A missing file restores nothing and reports failure.
        QVERIFY(!RestorePrintSettingsFile(env.root() + QStringLiteral("missing.PFC"), env.root(), restored));
    }

    void settingsFileWithOtherContentChangesNothingElse() {
        TestEnvironment env;
        // Known keys with bad values are ignored, the unreadable line is skipped, and keys under
        // another section do not count.
        const QString file =
            env.writeFile(QStringLiteral("odd.PFC"), QByteArray("[Print]\nMargin=3\nPriceTop=abc\nPDFChecked=maybe\n"
                                                                "\x01\xff\xfe=\n[Other]\nLinesPerPage=1\n"));
        PrintChoices choices;
        choices.pdf = false;
        QVERIFY(RestorePrintSettingsFile(file, env.root(), choices));
        QCOMPARE(choices.margin, QStringLiteral("3"));
        // LinesPerPage=1 sat under [Other], so the default of 60 stays.
        QCOMPARE(choices.linesPerPage, QStringLiteral("60"));
        QCOMPARE(choices.tops[size_t(TagOf(PrintColumn::Price))], 112);
        QCOMPARE(choices.pdf, false);
        // No folder was in the file, so the folder passed to the restore is used.
        QCOMPARE(choices.folder, env.root());
    }

    void pfcNames() {
        // A name already ending in .pfc is kept as typed, lower case included.
        QCOMPARE(PfcFileName(QStringLiteral("/data/set.pfc")), QStringLiteral("/data/set.pfc"));
        // Everything from the first dot of the file name is replaced by the PFC extension.
        QCOMPARE(PfcFileName(QStringLiteral("/data/my.settings.txt")), QStringLiteral("/data/my.PFC"));
        // Only the file's name loses its dots; a folder with one stays as it is.
        QCOMPARE(PfcFileName(QStringLiteral("/home/a.b/print")), QStringLiteral("/home/a.b/print.PFC"));
    }

    void windowSettingsRoundTrip() {
        TestEnvironment env;
        PrintChoices choices;
        choices.groupBreaks = false;
        // Tops are arranged the way the form keeps them, so they can read back unchanged.
        choices.tops = ArrangeColumnBoxes(topsInOrder({PrintColumn::Desc, PrintColumn::Price}));
        choices.folder = env.root();
        WritePrintSettings(env.settings(), choices);
        PrintChoices read;
        // Set to true first, so reading false proves the stored value replaced it.
        read.groupBreaks = true;
        ReadPrintSettings(env.settings(), read);
        QCOMPARE(read.tops, choices.tops);
        // GroupBreaks is read after GroupPageBreaks and decides.
        QCOMPARE(read.groupBreaks, false);
        QCOMPARE(read.folder, env.root());
    }
};

// QTEST_MAIN builds a main that runs each private slot, data-driven ones once per row; the moc
// include is needed because the class lives in this .cpp.
QTEST_MAIN(TestPrintRules)
#include "tst_PrintRules.moc"
