/*
 * Tests the rules of the export window: how file names are fixed for each mode, which controls
 * each mode and format version offers, how column boxes are ordered, and how choices move to and
 * from the settings store and settings files. ExportControlsFor turns an ExportContext into
 * ExportControls. ApplyExportControls then forces ExportChoices to what those controls allow. The
 * save, load and file functions take the controls as well, so that only the settings a window
 * offers are written or restored. TestEnvironment supplies the settings store, the files and a
 * scripted prompter.
 */
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "export/ExportSettings.h"

#include <QFile>
#include <QTest>

// Lets ExportMode serve as a column type in the data-driven fileNames test.
Q_DECLARE_METATYPE(ExportMode)

namespace {

// Controls for a mode with all three main-window filters present, so no control is turned off for
// lack of a filter.
ExportControls Controls(ExportMode mode, int version = 11300) {
    ExportContext context;
    context.mode = mode;
    context.formatVersion = version;
    context.hasDescriptionFilter = context.hasCategoryFilter = context.hasGroupFilter = true;
    return ExportControlsFor(context);
}

} // namespace

class TestExportSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data() {
        QTest::addColumn<ExportMode>("mode");
        QTest::addColumn<bool>("loaded"); // read from the settings, or left in the field
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* tag, ExportMode mode, bool loaded, const char* name, const char* expected) {
            QTest::newRow(tag) << mode << loaded << QString::fromUtf8(name) << QString::fromUtf8(expected);
        };
        // A loaded fixed-width name keeps its .TXT extension, matched without regard to case; any
        // other name falls back to the mode's default.
        row("text file keeps a TXT name", ExportMode::FixedWidth, true, "Prices.txt", "Prices.txt");
        row("text file without TXT", ExportMode::FixedWidth, true, "Prices.DOC", "HalvExport.TXT");
        row("CSV without TXT", ExportMode::Csv, true, "List.CSV", "HalvCSV.TXT");
        // A name that is only an extension is replaced by the default.
        row("extension only", ExportMode::Csv, true, ".TXT", "HalvExport.TXT");
        // MEP keeps the text before the first dot and adds .CSV, so Mep.list.TXT becomes Mep.CSV.
        // A name with no dot gets the default.
        row("MEP keeps up to the dot", ExportMode::Mep, true, "Mep.list.TXT", "Mep.CSV");
        row("MEP without a dot", ExportMode::Mep, true, "MepList", "HalvCSV.CSV");
        row("spreadsheet name kept", ExportMode::Xls, true, "Prices.XLS", "Prices.XLS");
        // A name left in the field is cut at its first comma and gets .XLSX when it has no
        // extension.
        row("spreadsheet comma cut", ExportMode::Xls, false, "Prices,2027", "Prices.XLSX");
        row("spreadsheet without extension", ExportMode::Xls, false, "Prices", "Prices.XLSX");
        // An empty left MEP name gets HalvMEPCSV.CSV, which differs from the loaded MEP fallback
        // HalvCSV.CSV.
        row("empty name takes the default", ExportMode::Mep, false, "", "HalvMEPCSV.CSV");
        // Same input as the loaded extension-only row, and the same result for a name left in the
        // field.
        row("four characters", ExportMode::FixedWidth, false, ".TXT", "HalvExport.TXT");
    }

    void fileNames() {
        QFETCH(ExportMode, mode);
        QFETCH(bool, loaded);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // loaded chooses which of the two naming functions is under test.
        QCOMPARE(loaded ? LoadedExportFileName(mode, name) : LeftExportFileName(mode, name), expected);
    }

    void replacementIsNeverAComma() {
        // A comma or an empty replacement becomes a semicolon; any other character is kept.
        QCOMPARE(NormalizedReplaceChar(QStringLiteral(",")), QStringLiteral(";"));
        QCOMPARE(NormalizedReplaceChar(QString()), QStringLiteral(";"));
        QCOMPARE(NormalizedReplaceChar(QStringLiteral("|")), QStringLiteral("|"));
    }

    void boxesStandInTheOrderTheyWereDropped() {
        ExportColumnBoxes boxes;
        // Description dropped above everything, Price dropped on Pentrac's place.
        boxes.topOf(ExportColumn::Desc) = 5;
        // On a tie with Pentrac's top, the dropped Price sorts after Pentrac. arrange then spaces
        // the boxes evenly, steps of 16: the first box sits at 16 and the eighth at 128.
        boxes.topOf(ExportColumn::Price) = 32;
        boxes.arrange();
        QCOMPARE(boxes.order(), (QList<ExportColumn>{ExportColumn::Desc, ExportColumn::Zorvan, ExportColumn::Pentrac,
                                                     ExportColumn::Price, ExportColumn::Abbr, ExportColumn::Sizes,
                                                     ExportColumn::Finish, ExportColumn::Listno}));
        QCOMPARE(boxes.topOf(ExportColumn::Desc), 16);
        QCOMPARE(boxes.topOf(ExportColumn::Listno), 128);
        boxes.checkedOf(ExportColumn::Zorvan) = false;
        // printed skips unchecked boxes. With Zorvan off, the first three printed are Desc,
        // Pentrac and Price.
        QCOMPARE(boxes.printed().mid(0, 3),
                 (QList<ExportColumn>{ExportColumn::Desc, ExportColumn::Pentrac, ExportColumn::Price}));
    }

    void mepListIsAlwaysListNumberThenPrice() {
        ExportContext context;
        context.mode = ExportMode::Mep;
        context.hasDescriptionFilter = context.hasCategoryFilter = context.hasGroupFilter = true;
        const ExportControls controls = ExportControlsFor(context);
        QCOMPARE(controls.windowTitle, QStringLiteral("MepCad CSV File Creation"));
        QVERIFY(!controls.textFilterVisible && !controls.categoryVisible && !controls.groupVisible);
        QVERIFY(controls.titleVisible && !controls.titleEnabled && !controls.orderingEnabled);
        QVERIFY(!controls.quotesVisible && !controls.replaceVisible);

        ExportChoices choices;
        choices.removeSpaces = false;
        choices.title = false;
        // Applying the controls overrides the caller's choices: the filters go off, space removal
        // and title are forced on, and only Listno then Price are printed, whatever the boxes
        // held.
        ApplyExportControls(controls, context, choices);
        QVERIFY(!choices.textFilter && !choices.selectedCategory && !choices.selectedGroup);
        QVERIFY(choices.removeSpaces && choices.title);
        QCOMPARE(choices.boxes.printed(), (QList<ExportColumn>{ExportColumn::Listno, ExportColumn::Price}));
    }

    void filtersTheMainWindowLacksAreOff() {
        ExportContext context;
        context.mode = ExportMode::Csv;
        // Only the group filter exists in the main window, so only it stays enabled and selected
        // after applying.
        context.hasGroupFilter = true;
        const ExportControls controls = ExportControlsFor(context);
        ExportChoices choices;
        ApplyExportControls(controls, context, choices);
        QVERIFY(!controls.textFilterEnabled && !choices.textFilter);
        QVERIFY(!controls.categoryEnabled && !choices.selectedCategory);
        QVERIFY(controls.groupEnabled && choices.selectedGroup);
        // Books without column positions offer the price's place instead of the column boxes.
        context.formatVersion = 10300;
        const ExportControls old = ExportControlsFor(context);
        QVERIFY(!old.orderingVisible && old.price2ndVisible);
    }

    void settingsKeptByMode() {
        TestEnvironment env;
        SettingsStore& store = env.settings();
        ExportChoices csv;
        csv.mode = ExportMode::Csv;
        csv.fileName = QStringLiteral("Mine.TXT");
        csv.folder = env.root();
        csv.mepFolder = env.root() + QStringLiteral("mep/");
        csv.quotes = false;
        csv.boxes.topOf(ExportColumn::Price) = 8;
        csv.boxes.arrange();
        csv.boxes.checkedOf(ExportColumn::Abbr) = false;
        // A CSV save writes neither the MEP folder nor the title key.
        SaveExportChoices(store, csv, Controls(ExportMode::Csv));
        QVERIFY(!store.contains(QStringLiteral("Export"), QStringLiteral("MEPExportDir")));
        QVERIFY(!store.contains(QStringLiteral("Export"), QStringLiteral("Title")));

        // Loading restores the name, folder, quotes and the whole box layout, including the
        // unchecked Abbr.
        const ExportChoices back = LoadExportChoices(store, ExportMode::Csv, env.root());
        QCOMPARE(back.fileName, QStringLiteral("Mine.TXT"));
        QCOMPARE(back.folder, env.root());
        QVERIFY(!back.quotes);
        QCOMPARE(back.boxes, csv.boxes);

        ExportChoices mep = back;
        mep.mode = ExportMode::Mep;
        mep.fileName = QStringLiteral("Design.CSV");
        mep.textFilter = false;
        // In the MEP run every box is unchecked and the text filter is off; the checks below show
        // that neither reaches the stored CSV settings.
        mep.boxes.checked.fill(false);
        SaveExportChoices(store, mep, Controls(ExportMode::Mep));
        // An MEP run keeps its folder and name only: the other modes' settings stay.
        QVERIFY(store.truth(QStringLiteral("Export"), QStringLiteral("TextFilter")));
        QCOMPARE(LoadExportChoices(store, ExportMode::Csv, env.root()).boxes, csv.boxes);
        QCOMPARE(LoadExportChoices(store, ExportMode::Mep, env.root()).fileName, QStringLiteral("Design.CSV"));
    }

    void settingsFileRestoresWhatTheWindowOffers() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("mine.EFC");
        ExportChoices saved;
        saved.mode = ExportMode::Csv;
        saved.fileName = QStringLiteral("Saved.TXT");
        saved.folder = env.root();
        saved.textFilter = false;
        saved.quotes = false;
        saved.replaceChar = QStringLiteral("|");
        saved.boxes.topOf(ExportColumn::Listno) = 0;
        saved.boxes.arrange();
        QVERIFY(WriteExportSettingsFile(path, saved, Controls(ExportMode::Csv)));

        ExportChoices csv;
        csv.mode = ExportMode::Csv;
        // Reading back through the same mode's controls restores each written value, including
        // Listno moved to the top.
        ReadExportSettingsFile(path, csv, Controls(ExportMode::Csv), env.root());
        QCOMPARE(csv.fileName, QStringLiteral("Saved.TXT"));
        QVERIFY(!csv.textFilter && !csv.quotes);
        QCOMPARE(csv.replaceChar, QStringLiteral("|"));
        QCOMPARE(csv.boxes.order().first(), ExportColumn::Listno);

        // A fixed-width window offers no quotes or replacement; a MEP window no column boxes.
        ExportChoices fixed;
        // Through fixed-width controls, quotes and replacement stay at their defaults of on and
        // ';', while the text filter is still read from the file.
        ReadExportSettingsFile(path, fixed, Controls(ExportMode::FixedWidth), env.root());
        QVERIFY(fixed.quotes);
        QCOMPARE(fixed.replaceChar, QStringLiteral(";"));
        QVERIFY(!fixed.textFilter);
        ExportChoices mep;
        mep.mode = ExportMode::Mep;
        // Through MEP controls the boxes keep their defaults, and the text filter is not taken
        // from the file.
        ReadExportSettingsFile(path, mep, Controls(ExportMode::Mep), env.root());
        QCOMPARE(mep.boxes, ExportColumnBoxes{});
        QVERIFY(mep.textFilter);
    }

    void settingsFileFromOutsideCannotHurt() {
        TestEnvironment env;
        const QString folder = env.root();
        // The file gives a name with path separators, box tops that are out of range or negative,
        // a flag that is neither true nor false, a folder that doesn't exist and a comma
        // replacement.
        const QString path =
            env.writeFile(QStringLiteral("hostile.EFC"),
                          QByteArray("[Export]\nCSVFileName=../../etc/passwd.TXT\nPriceTop=99999999999\nDescTop=-5\n"
                                     "TextFilter=maybe\nExportDir=/no/such/folder\nReplaceChar=,\n"));
        ExportChoices choices;
        choices.mode = ExportMode::Csv;
        choices.folder = folder;
        ReadExportSettingsFile(path, choices, Controls(ExportMode::Csv), folder);
        // Slashes are removed from the name, which leaves ....etcpasswd.TXT.
        QCOMPARE(choices.fileName, QStringLiteral("....etcpasswd.TXT"));
        // Bad tops leave the boxes at their defaults and the unreadable flag leaves the filter on.
        // The missing folder leaves the folder as it was, and the comma replacement becomes ';'.
        QCOMPARE(choices.boxes, ExportColumnBoxes{});
        QVERIFY(choices.textFilter);
        QCOMPARE(choices.folder, folder);
        QCOMPARE(choices.replaceChar, QStringLiteral(";"));

        // A file that is no settings file at all changes nothing.
        const QString garbage =
            env.writeFile(QStringLiteral("garbage.EFC"), QByteArray("\x01\xff\xfe[broken\n=\0x", 14));
        ExportChoices untouched = choices;
        ReadExportSettingsFile(garbage, untouched, Controls(ExportMode::Csv), folder);
        QCOMPARE(untouched.fileName, choices.fileName);
        QCOMPARE(untouched.boxes, choices.boxes);
    }

    void savingAsksBeforeReplacing() {
        TestEnvironment env;
        const QString existing = env.writeFile(QStringLiteral("data/Mine.EFC"), "[Export]\nRepFileName=Old.TXT\n");
        ExportChoices choices;
        choices.fileName = QStringLiteral("New.TXT");
        // The prompter is scripted to answer no, so the save is refused.
        env.prompter().script({env.root() + QStringLiteral("data/Mine.efc.bak"), QStringLiteral("no")});
        QVERIFY(
            !SaveExportSettingsFile(choices, Controls(ExportMode::FixedWidth), env.root() + QStringLiteral("data/")));
        // The question names the existing file and puts CRLF between its two lines.
        QCOMPARE(env.prompter().last().caption, QStringLiteral("OVERWRITE"));
        QCOMPARE(env.prompter().last().text,
                 QStringLiteral("File Mine.EFC already exists.\r\nReplace with current settings?"));
        // This time the answer is yes, so the save replaces the old file; the name read back shows
        // it.
        env.prompter().script({existing, QStringLiteral("yes")});
        QVERIFY(
            SaveExportSettingsFile(choices, Controls(ExportMode::FixedWidth), env.root() + QStringLiteral("data/")));
        ExportChoices back;
        ReadExportSettingsFile(existing, back, Controls(ExportMode::FixedWidth), env.root());
        QCOMPARE(back.fileName, QStringLiteral("New.TXT"));
    }
};

QTEST_GUILESS_MAIN(TestExportSettings)
#include "tst_ExportSettings.moc"
