// The settings files that the print, PO print and export windows save and restore ("Save settings" and
// "Restore settings": PFC, POP and EFC files, INI text), on any bytes, each read over the window's defaults.
// What is read stays within what the windows can show (column boxes that arrange into one column each, file
// names without folders, a replacement character other than a comma, folders that exist), and a file saved
// from what was read restores the same choices.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "export/ExportSettings.h"
#include "po/PoPrintSettings.h"
#include "print/PrintChoices.h"
#include "print/PrintSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Arranged boxes stand at 16, 32, 48 ..., one to a place.
template <size_t N> bool arrangedInPlaces(std::array<int, N> tops) {
    // The tops are copied, so sorting leaves the caller's order alone and only the set of values
    // counts. For N = 3, {48, 16, 32} sorts to {16, 32, 48} and passes, while {16, 16, 48} fails
    // at index 1 because 16 ≠ 32.
    std::sort(tops.begin(), tops.end());
    for (size_t i = 0; i < N; ++i)
        if (tops[i] != int(16 * (i + 1)))
            return false;
    return true;
}

template <typename T> bool noDuplicates(QList<T> list) {
    std::sort(list.begin(), list.end());
    // After sorting, equal elements stand side by side, so adjacent_find finds a pair exactly when
    // the list holds a duplicate.
    return std::adjacent_find(list.begin(), list.end()) == list.end();
}

bool samePrintChoices(const PrintChoices& a, const PrintChoices& b) {
    // A field left out of this comparison goes unchecked by the save-and-restore round trip.
    return a.linesPerPage == b.linesPerPage && a.margin == b.margin && a.pageBreaks == b.pageBreaks &&
           a.catBreaks == b.catBreaks && a.groupBreaks == b.groupBreaks && a.selectedGroup == b.selectedGroup &&
           a.tops == b.tops && a.checked == b.checked && a.listNo == b.listNo && a.pdf == b.pdf && a.folder == b.folder;
}

void printFile(const QString& path) {
    const QString data = FuzzFolder();
    PrintChoices choices;
    // The restore must succeed on any bytes; afterwards the choices must arrange into one column
    // box per place.
    FUZZ_REQUIRE(RestorePrintSettingsFile(path, data, choices));
    FUZZ_REQUIRE(arrangedInPlaces(ArrangeColumnBoxes(choices.tops)));
    // Both format versions are tried, with the old price shown, so the printed columns and line
    // width hold under either layout.
    for (const bool oldLayout : {false, true}) {
        PrintContext context;
        context.formatVersion = oldLayout ? 10300 : 11300;
        context.oldPriceShown = true;
        const QList<PrintColumn> columns = PrintedColumns(choices, context);
        FUZZ_REQUIRE(columns.size() <= PrintColumnCount && noDuplicates(columns));
        FUZZ_REQUIRE(TextLineWidth(choices, context) > 0);
    }
    // The entries shown for lines per page and margin must read back as numbers, at least 10 and
    // 0.
    FUZZ_REQUIRE(LinesPerPageEntry(choices.linesPerPage).toInt() >= 10);
    FUZZ_REQUIRE(MarginEntry(choices.margin).toInt() >= 0);

    const QString saved = data + QStringLiteral("saved.PFC");
    // A file saved for an earlier input is removed first, so the restore below reads only what
    // this save wrote.
    QFile::remove(saved);
    FUZZ_REQUIRE(SavePrintSettingsFile(saved, choices));
    PrintChoices restored;
    FUZZ_REQUIRE(RestorePrintSettingsFile(saved, data, restored));
    FUZZ_REQUIRE(samePrintChoices(restored, choices));
}

bool samePoChoices(const PoPrintChoices& a, const PoPrintChoices& b) {
    return a.tops == b.tops && a.checked == b.checked && a.extraInfo == b.extraInfo && a.listNo == b.listNo &&
           a.includeLength == b.includeLength && a.includePrices == b.includePrices && a.folder == b.folder &&
           a.markupFactor == b.markupFactor && a.markupMode == b.markupMode;
}

void poPrintFile(const QString& path) {
    // Each input is restored both without and with groups, each time over fresh defaults.
    for (const bool groups : {false, true}) {
        PoPrintChoices choices;
        FUZZ_REQUIRE(RestorePoPrintSettingsFile(path, groups, choices));
        for (const int top : choices.tops)
            FUZZ_REQUIRE(top >= 0 && top <= 100 * PoBoxSpacing);
        FUZZ_REQUIRE(arrangedInPlaces(ArrangePoBoxes(choices.tops)));
        const QList<PoColumn> columns = PoPrintedColumns(choices);
        // There are at most six printed columns, no column twice, and never Price.
        FUZZ_REQUIRE(columns.size() <= 6 && noDuplicates(columns) && !columns.contains(PoColumn::Price));
        FUZZ_REQUIRE(choices.markupFactor.size() <= 25);

        const QString saved = FuzzFolder() + QStringLiteral("saved.POP");
        QFile::remove(saved);
        FUZZ_REQUIRE(SavePoPrintSettingsFile(saved, choices));
        PoPrintChoices restored;
        FUZZ_REQUIRE(RestorePoPrintSettingsFile(saved, groups, restored));
        FUZZ_REQUIRE(samePoChoices(restored, choices));
    }
}

void exportFile(const QString& path) {
    const QString data = FuzzFolder();
    // Each mode gets its own controls and fresh choices whose folders start at the fuzz folder.
    // The reader's result is ignored, and only the state it leaves is checked.
    for (const ExportMode mode : {ExportMode::FixedWidth, ExportMode::Csv, ExportMode::Mep}) {
        ExportContext context;
        context.mode = mode;
        const ExportControls controls = ExportControlsFor(context);
        ExportChoices choices;
        choices.mode = mode;
        choices.folder = data;
        choices.mepFolder = data;
        ReadExportSettingsFile(path, choices, controls, data);
        // The file name may hold no folder: no "/", and neither "." nor "..".
        FUZZ_REQUIRE(!choices.fileName.contains(QLatin1Char('/')) && choices.fileName != QLatin1String(".") &&
                     choices.fileName != QLatin1String(".."));
        FUZZ_REQUIRE(!choices.replaceChar.isEmpty() && !choices.replaceChar.contains(QLatin1Char(',')));
        QList<ExportColumn> order = choices.boxes.order();
        // The box order must hold every export column exactly once.
        FUZZ_REQUIRE(order.size() == ExportColumnCount && noDuplicates(order));
        FUZZ_REQUIRE(noDuplicates(choices.boxes.printed()));
        // Both folders must end in "/" and name an existing directory.
        for (const QString& folder : {choices.folder, choices.mepFolder})
            FUZZ_REQUIRE(folder.endsWith(QLatin1Char('/')) && QFileInfo(folder).isDir());
    }
}

} // namespace

// The same bytes are read three times, each under the extension its window reads; each check stops
// the run when it fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)FuzzFolder();
    printFile(FuzzInputFile(data, size, ".PFC"));
    poPrintFile(FuzzInputFile(data, size, ".POP"));
    exportFile(FuzzInputFile(data, size, ".EFC"));
    return 0;
}
