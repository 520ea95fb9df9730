/*
 * Turns the print window's boxes and entries into what a print run uses. PrepareForm decides which
 * boxes show or are usable, unchecking choices that cannot apply to the book. The other functions
 * give the output type, the ordered printed columns, the text line width, the output file name and
 * the clamped number entries. Column order always comes from tagsByPosition, so PrintedColumns,
 * ArrangeColumnBoxes and TextLineWidth agree. Books of the oldest layout get no PDF and no column
 * choice.
 */
#include "PrintChoices.h"

#include "book/FormatVersion.h"
#include "shared/NumberText.h"
#include "shared/SystemServices.h"

#include <algorithm>
#include <numeric>

namespace {

// A left margin wider than any printer's line only fills the file with blanks.
constexpr int LargestMargin = 255;

bool legacyLayout(const PrintContext& context) {
    return FormatVersion::featuresOf(context.formatVersion).legacyLayout();
}

// Tags in the order of their boxes: by position, equal positions by tag.
std::array<int, PrintColumnCount> tagsByPosition(const std::array<int, PrintColumnCount>& tops) {
    // Tags start as 0 to 7 and are stably sorted by their box's top, so tops {32, 16, ...} put tag
    // 1 before tag 0, and equal tops keep ascending tags.
    std::array<int, PrintColumnCount> tags{};
    std::iota(tags.begin(), tags.end(), 0);
    std::stable_sort(tags.begin(), tags.end(), [&tops](int a, int b) { return tops[size_t(a)] < tops[size_t(b)]; });
    return tags;
}

} // namespace

PrintFormState PrepareForm(const PrintContext& context, PrintChoices& choices) {
    PrintFormState form;
    const FormatVersion::Features features = FormatVersion::featuresOf(context.formatVersion);
    form.oldPriceVisible = context.oldPriceShown;
    if (context.filters.category.isEmpty()) {
        form.selectedCategoryEnabled = false;
        choices.selectedCategory = false;
    }
    if (context.filters.group.isEmpty() || !context.hasGroups) {
        form.selectedGroupEnabled = false;
        choices.selectedGroup = false;
    }
    form.groupsVisible = context.hasGroups;
    if (context.filters.description.text.trimmed().isEmpty()) {
        form.textFilterEnabled = false;
        choices.textFilter = false;
    }
    if (features.legacyLayout()) {
        form.orderingVisible = false;
        form.pdfVisible = false;
        form.categoriesVisible = !context.pentrac;
    }
    if (!features.categoryPageBreaks) {
        form.catBreaksVisible = false;
        choices.catBreaks = false;
    }
    return form;
}

bool PdfOutput(const PrintChoices& choices, const PrintContext& context) {
    return choices.pdf && !legacyLayout(context);
}

QList<PrintColumn> PrintedColumns(const PrintChoices& choices, const PrintContext& context) {
    QList<PrintColumn> columns;
    // The oldest layout prints no chosen columns at all, which also makes its line width the fixed
    // 96.
    if (legacyLayout(context))
        return columns;
    for (const int tag : tagsByPosition(choices.tops)) {
        const PrintColumn column = PrintColumnByTag(tag);
        if (choices.checked[size_t(tag)] && (column != PrintColumn::OldPrice || context.oldPriceShown))
            columns << column;
    }
    return columns;
}

std::array<int, PrintColumnCount> ArrangeColumnBoxes(const std::array<int, PrintColumnCount>& tops) {
    std::array<int, PrintColumnCount> arranged{};
    // Tops {16, 32, 48, 10, 80, ...} order tag 3 first, so it gets 16, tags 0, 1 and 2 get 32, 48
    // and 64, and the rest follow 16 apart.
    int top = 16;
    for (const int tag : tagsByPosition(tops)) {
        arranged[size_t(tag)] = top;
        top += 16;
    }
    return arranged;
}

int TextLineWidth(const PrintChoices& choices, const PrintContext& context) {
    if (legacyLayout(context))
        return 96;
    int width = 0;
    for (const PrintColumn column : PrintedColumns(choices, context))
        width += PrintColumnOf(column).textWidth;
    return width;
}

QString WithOutputExtension(const QString& fileName, bool pdf) {
    const QString extension = pdf ? QStringLiteral("PDF") : QStringLiteral("TXT");
    // Everything from the first dot is dropped: "Prices.v2.txt" becomes "Prices.PDF", and ".pdf"
    // becomes "HalvPrices.PDF".
    const qsizetype point = fileName.indexOf(QLatin1Char('.'));
    const QString stem = point >= 0 ? fileName.left(point) : fileName;
    // A name that is only an extension would make a hidden file.
    return (stem.isEmpty() ? QStringLiteral("HalvPrices") : stem) + QLatin1Char('.') + extension;
}

QString OutputFileName(const QString& typed, bool pdf) {
    return WithOutputExtension(CleanFileName(typed), pdf);
}

QString LinesPerPageEntry(const QString& text) {
    // An entry of "5" gives "10".
    return QString::number(std::max(10, LeadingInt(text)));
}

QString MarginEntry(const QString& text) {
    // An entry of "300" gives "255", and a negative number gives "0".
    return QString::number(std::clamp(LeadingInt(text), 0, LargestMargin));
}
