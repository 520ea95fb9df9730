/*
 * Tests the PO print window's rules that need no page: which checked column boxes and list-number
 * choice decide the row order and progress field, how dropped boxes are re-laid, how row and fixed
 * mark-up factors are derived, and how settings survive the settings store and POP files. The
 * helper `ranked` builds choices whose box tops encode a rank, so tests can state a box order as a
 * plain list. Each data-driven slot is fed rows by its `_data` twin. The round trip runs in a
 * `TestEnvironment`, which supplies the root folder, the settings store and a scripted prompter.
 */
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "po/PoPrintSettings.h"

#include <QTest>

namespace {

using C = PoColumn;

// Boxes checked at ranks 1, 2, 3 ... in the order given; the others unchecked below them.
PoPrintChoices ranked(const QList<PoColumn>& order) {
    PoPrintChoices choices;
    // Clearing every box first means only the columns passed in end up checked.
    choices.checked.fill(false);
    // Tops grow in steps of PoBoxSpacing from PoBoxSpacing, so the first listed column gets the
    // smallest top; for {Desc, Abbr} Desc gets one step and Abbr two.
    int top = PoBoxSpacing;
    for (const PoColumn column : order) {
        choices.checked.at(size_t(TagOf(column))) = true;
        choices.tops.at(size_t(TagOf(column))) = top;
        top += PoBoxSpacing;
    }
    // Unchecked columns follow below the checked ones in tag order, so every tag gets a distinct
    // top and no two boxes share a rank.
    for (int tag = 0; tag < PoColumnCount; ++tag) {
        if (!order.contains(PoColumn(tag))) {
            choices.tops.at(size_t(tag)) = top;
            top += PoBoxSpacing;
        }
    }
    return choices;
}

} // namespace

// The rules of the PO print window that need no page: row order, box layout, mark-ups, settings.
class TestPoPrintRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowOrder_data() {
        QTest::addColumn<QList<PoColumn>>("columns");
        QTest::addColumn<bool>("listNo");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("progress");
        // The expected keys follow the boxes' rank among Zorvan, Pentrac and Abbr, always end in
        // ListNo, and stop at Abbr: in the next row Abbr ranks second, so Pentrac below it is
        // dropped.
        QTest::newRow("zorvan first, pentrac before abbr")
            << QList<C>{C::Zorvan, C::Pentrac, C::Abbr} << false << "Zorvan, PentracPartName, ListNo"
            << "Zorvan";
        QTest::newRow("zorvan first, abbr before pentrac")
            << QList<C>{C::Zorvan, C::Abbr, C::Pentrac} << false << "Zorvan, ListNo"
            << "Zorvan";
        QTest::newRow("pentrac first, zorvan before abbr")
            << QList<C>{C::Sizes, C::Pentrac, C::Zorvan} << false << "PentracPartName, Zorvan, ListNo"
            << "PentracPartName";
        QTest::newRow("pentrac first, abbr before zorvan")
            << QList<C>{C::Pentrac, C::Abbr, C::Zorvan} << false << "PentracPartName, ListNo"
            << "PentracPartName";
        // When Abbr leads, or none of the three is checked, the progress field falls back to
        // ListNo.
        QTest::newRow("abbr first") << QList<C>{C::Abbr, C::Desc} << false << "Abbr, ListNo"
                                    << "ListNo";
        QTest::newRow("none of the three") << QList<C>{C::Sizes, C::Desc} << false << "ListNo"
                                           << "ListNo";
        QTest::newRow("no box") << QList<C>{} << false << "ListNo"
                                << "ListNo";
        // With the list number chosen, a checked Zorvan box no longer affects the order.
        QTest::newRow("list number wins") << QList<C>{C::Zorvan} << true << "ListNo"
                                          << "ListNo";
    }
    void rowOrder() {
        QFETCH(QList<PoColumn>, columns);
        QFETCH(bool, listNo);
        QFETCH(QString, orderBy);
        QFETCH(QString, progress);
        // `ranked` returns fresh choices, so `listNo` must be set after it.
        PoPrintChoices choices = ranked(columns);
        choices.listNo = listNo;
        const PoRowOrder order = PoRowOrderOf(choices);
        QCOMPARE(order.orderBy, orderBy);
        QCOMPARE(order.progressField, progress);
    }

    // Boxes are re-laid in the order they were dropped; equal tops keep their tag order.
    void boxesAreReLaid() {
        // Indexed by tag: indices 0 and 2 share 40, index 4 is lowest at 5, and index 3 is lowest
        // on the page at 200.
        const std::array<int, PoColumnCount> dropped{40, 16, 40, 200, 5, 96, 112};
        // Desc (5) is first, then Pentrac (16), Zorvan and Abbr at 40 in tag order, Finish, Price, Sizes.
        const std::array<int, PoColumnCount> expected{48, 32, 64, 112, 16, 80, 96};
        // Sorting by top, with ties in tag order, gives 4, 1, 0, 2, 5, 6, 3, and those get 16, 32,
        // 48 and so on; index 3 ends last at 112.
        QCOMPARE(ArrangePoBoxes(dropped), expected);
    }

    // The group list mark-up, times the on-factor discount; 1 where a group gives nothing usable
    // and for books without groups.
    void rowFactors_data() {
        QTest::addColumn<PoMarkupMode>("mode");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("group");
        QTest::addColumn<double>("factor");
        QTest::newRow("fixed") << PoMarkupMode::MarkTxt << true << "03" << 1.25;
        QTest::newRow("list") << PoMarkupMode::MarkList << true << "03" << 1.5;
        // Group 03 gives 1.5 from the list and 0.8 on factor, so 1.5 x 0.8 = 1.2.
        QTest::newRow("list on factor") << PoMarkupMode::MarkListOnfactor << true << "03" << 1.2;
        // Group 99 gets 0 from the list and -1 on factor; neither counts, so the factor stays 1.
        QTest::newRow("no group value") << PoMarkupMode::MarkListOnfactor << true << "99" << 1.0;
        // Without groups a list mode gives 1, not the fixed 1.25 set below.
        QTest::newRow("book without groups") << PoMarkupMode::MarkList << false << "03" << 1.0;
        QTest::newRow("none") << PoMarkupMode::NoMarkup << true << "03" << 1.0;
    }
    void rowFactors() {
        QFETCH(PoMarkupMode, mode);
        QFETCH(bool, groups);
        QFETCH(QString, group);
        QFETCH(double, factor);
        PoPrintChoices choices;
        choices.markupMode = mode;
        choices.markupFactor = QStringLiteral("1.25");
        OrderLine line;
        line.groupCode = group;
        // Only group 03 has values; any other code gets 0 from the list and -1 on factor.
        const GroupFactor list = [](const QString& g) { return g == QLatin1String("03") ? 1.5 : 0.0; };
        const GroupFactor on = [](const QString& g) { return g == QLatin1String("03") ? 0.8 : -1.0; };
        QCOMPARE(PoRowFactor(choices, groups, line, list, on), factor);
    }

    // A factor that is no number above zero marks nothing up; the list kind follows the text.
    void fixedFactor() {
        PoPrintChoices choices;
        for (const auto& [text, factor, kind] :
             {std::tuple{"1.0", 1.0, "Net Price List"}, std::tuple{"1.5", 1.5, "Price List"},
              std::tuple{"-2", 1.0, "Price List"}, std::tuple{"x", 1.0, "Price List"}}) {
            choices.markupFactor = QString::fromUtf8(text);
            QCOMPARE(PoFixedFactor(choices), factor);
            QCOMPARE(PoListKind(choices), QString::fromUtf8(kind));
        }
        // With no mark-up the kind is the net list and the factor is 1, whatever the text says.
        choices.markupMode = PoMarkupMode::NoMarkup;
        QCOMPARE(PoListKind(choices), QStringLiteral("Net Price List"));
        QCOMPARE(PoFixedFactor(choices), 1.0);
    }

    // The settings go to the store and to POP files and come back the same; a list mode read
    // for a book without groups is the fixed factor.
    void settingsRoundTrip() {
        TestEnvironment env;
        PoPrintChoices choices = ranked({C::Desc, C::Abbr});
        choices.extraInfo = false;
        choices.listNo = true;
        choices.includeLength = false;
        choices.includePrices = false;
        choices.folder = env.root() + QStringLiteral("pdf/");
        choices.markupFactor = QStringLiteral("1.35");
        choices.markupMode = PoMarkupMode::MarkListOnfactor;
        const auto same = [&choices](const PoPrintChoices& read) {
            return read.tops == choices.tops && read.checked == choices.checked &&
                   read.extraInfo == choices.extraInfo && read.listNo == choices.listNo &&
                   read.includeLength == choices.includeLength && read.includePrices == choices.includePrices &&
                   read.folder == choices.folder && read.markupFactor == choices.markupFactor &&
                   read.markupMode == choices.markupMode;
        };

        WritePoPrintSettings(env.settings(), choices);
        PoPrintChoices fromStore;
        ReadPoPrintSettings(env.settings(), true, fromStore);
        QVERIFY(same(fromStore));
        PoPrintChoices withoutGroups;
        // A list mode read with no groups comes back as the fixed factor.
        ReadPoPrintSettings(env.settings(), false, withoutGroups);
        QCOMPARE(withoutGroups.markupMode, PoMarkupMode::MarkTxt);

        const QString chosen = env.root() + QStringLiteral("job.settings.txt");
        // The POP name drops both suffixes of the chosen name, so job.settings.txt becomes
        // job.POP; the restore below reads that name.
        QCOMPARE(PopFileName(chosen), env.root() + QStringLiteral("job.POP"));
        QVERIFY(SavePoPrintSettingsFile(chosen, choices));
        PoPrintChoices fromFile;
        QVERIFY(RestorePoPrintSettingsFile(env.root() + QStringLiteral("job.POP"), true, fromFile));
        QVERIFY(same(fromFile));
        // A POP file that does not exist restores nothing.
        QVERIFY(!RestorePoPrintSettingsFile(env.root() + QStringLiteral("none.POP"), true, fromFile));
        // Replacing the file is asked first; No keeps it.
        env.prompter().script({QStringLiteral("no")});
        // job.POP now exists, so saving there asks first; the scripted "no" makes the save fail
        // and keeps the file.
        QVERIFY(!SavePoPrintSettingsFile(env.root() + QStringLiteral("job.POP"), PoPrintChoices{}));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("OVERWRITE"));
    }
};

QTEST_MAIN(TestPoPrintRules)
#include "tst_PoPrintRules.moc"
