// The printable price book as a PDF on letter pages: an index page of the categories or groups,
// then the parts under a page header, one column per printed field, a new page where the
// category or group changes.
#include "PrintRun.h"

#include "document/PageWriter.h"
#include "engine/DataSet.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"

#include <algorithm>

namespace {

// The header's second line splits here: the heading's tab ends a tenth of an inch before it, so
// the two never touch, and the disclaimer's tab runs from it to the right margin.
constexpr qreal DisclaimerLeft = 6.0; // inches from the page's left edge
constexpr qreal RuleEnd = 8.1;        // where the line under the column captions ends
constexpr qreal RulePen = 0.75;       // points
// Five spaces that start the title line and the category or group line of each page header.
const QString Indent = QStringLiteral("     ");

// Long ordering-system part names and abbreviations print smaller, by their length.
qreal pentracPoints(const QString& text) {
    // Names of ten characters or fewer give 0. Longer ones lose a point for every four characters,
    // but never go below 4: 18 characters give 10 - 4 = 6, and 30 give 10 - 7 = 3, raised to 4.
    return text.size() > 10 ? std::max(4.0, 10.0 - qreal(int(text.size() / 4))) : 0;
}

// Abbreviations of six characters or fewer give 0. Longer ones lose a point per 2.7 characters,
// truncated, and never go below 4: 7 characters give 10 - 2 = 8, 16 give 10 - 5 = 5, and 20 give
// 10 - 7 = 3, raised to 4.
qreal abbrPoints(const QString& text) {
    return text.size() > 6 ? std::max(4.0, 10.0 - qreal(int(qreal(text.size()) / 2.7))) : 0;
}

// write() installs header and footer callbacks and prints the optional index page, then one row
// per part. Two fields let each header follow the body: the current category and group codes
// decide which name it prints, and m_captionsDue makes sure column captions come before the first
// row under every header.
class PriceBookPdf {
public:
    explicit PriceBookPdf(PrintRun& run)
        : m_run(run)
        , m_writer(setup(run)) {}

    PrintOutcome write(const QString& path);

private:
    // The PDF's title and creator metadata; the creator joins the program title and version with a
    // space.
    static PageSetup setup(const PrintRun& run) {
        PageSetup page;
        page.title = QStringLiteral("Halvorn Price Report");
        page.creator = run.context.programTitle + QLatin1Char(' ') + run.context.programVersion;
        return page;
    }

    QString caption(const char* english) const { return m_run.caption(QString::fromUtf8(english)); }
    void header(PageWriter& w);
    void footer(PageWriter& w) const;
    bool hasIndexPage() const;
    void printIndexPage();
    void printIndex(const char* title, const QList<PrintRun::Named>& entries, qreal points);
    TabSet bodyTabs() const;
    QList<PageCell> captionCells() const;
    QList<PageCell> itemCells(qsizetype row) const;
    void printCaptions();
    PrintOutcome failed(const QString& path, const QString& problem) const;

    PrintRun& m_run;
    PageWriter m_writer;
    // "0" means no category or group yet, and header prints no name line for it. write replaces
    // both codes with the first part's when there are rows.
    QString m_category = QStringLiteral("0");
    QString m_group = QStringLiteral("0");
    // Set by every header and cleared by printCaptions; write checks it before each row.
    bool m_captionsDue = false;
    // True while the index page prints, so its header leaves out the category or group line.
    bool m_onIndex = false;
};

void PriceBookPdf::header(PageWriter& w) {
    w.setFont(PageFont::arial(14, true));
    // One tab, 5.5 inches wide from the left margin, that shrinks the title to fit. The date is
    // then printed right-aligned at the right margin on the same line, before the line advances.
    w.setTabs(TabSet(w.leftMargin()).add(5.5, TabAlign::Left, TabFit::Shrink));
    w.printTab(0, Indent + QStringLiteral("Halvorn Fire & Fabrication ") + caption("Price Book") +
                      QStringLiteral("    ") + caption("Net Price List"));
    w.setFont(PageFont::arial(6, true));
    w.print(w.rightMargin(), m_run.context.today.toString(m_run.context.shortDateFormat), TabAlign::Right);
    w.newLine(2);

    w.setFont(PageFont::arial(10, true));
    w.setTabs(TabSet(w.leftMargin())
                  .add(DisclaimerLeft - w.leftMargin() - 0.1, TabAlign::Left, TabFit::Shrink)
                  .addAt(DisclaimerLeft, w.rightMargin() - DisclaimerLeft, TabAlign::Left, TabFit::Shrink));
    w.printTab(0, m_run.heading);
    w.setFont(PageFont::arial(6, true));
    w.printTab(1, caption("These prices are subject to change without notice"));
    w.newLine(2);
    w.setFont(PageFont::arial(10));

    // The index pages list every category or group: none of them is the page's own.
    if (!m_onIndex) {
        // Category breaks are checked first. The group line can only print when category breaks
        // are off and group breaks are in force, and it shows the code, then " - name" when the
        // name is known.
        if (m_run.choices.catBreaks && m_category != QLatin1String("0")) {
            w.print(w.leftMargin(),
                    Indent + caption("Category") + QStringLiteral(": ") + m_run.categoryName(m_category));
            w.newLine();
        } else if (m_run.groupBreaks && m_group != QLatin1String("0")) {
            const QString name = m_run.groupName(m_group);
            w.print(w.leftMargin(), Indent + caption("Group") + QStringLiteral(": ") + m_group +
                                        (name.isEmpty() ? QString() : QStringLiteral(" - ") + name));
            w.newLine();
        }
    }
    m_captionsDue = true;
}

// Prints the page number at the left and the program title and version at the right, both in 6
// points, on every page.
void PriceBookPdf::footer(PageWriter& w) const {
    w.setFont(PageFont::arial(6));
    w.print(w.leftMargin(), caption("Page") + QLatin1Char(' ') + QString::number(w.pageNumber()));
    w.print(w.rightMargin(), m_run.context.programTitle + QLatin1Char(' ') + m_run.context.programVersion,
            TabAlign::Right);
}

void PriceBookPdf::printIndex(const char* title, const QList<PrintRun::Named>& entries, qreal points) {
    PageWriter& w = m_writer;
    w.newLine();
    w.setFont(PageFont::arial(14, true));
    // The title is centred halfway between the margins. The entries then print one per line in a
    // single full-width tab that shrinks long names.
    w.print((w.leftMargin() + w.rightMargin()) / 2, caption(title), TabAlign::Centre);
    w.setFont(PageFont::arial(points, true));
    w.newLine(2);
    w.setTabs(TabSet(w.leftMargin()).add(w.rightMargin() - w.leftMargin(), TabAlign::Left, TabFit::Shrink));
    // "00" stands for all of them.
    for (const PrintRun::Named& entry : entries) {
        // Entries whose code starts with "00" are skipped, so they never appear on the index page.
        if (entry.code.startsWith(QLatin1String("00")))
            continue;
        w.keepRoom(w.lineHeight());
        w.printTab(0, entry.code + QStringLiteral(" : ") + entry.name);
        w.newLine();
    }
}

// The categories are listed unless one is selected or pages break on groups; otherwise the
// groups unless one is selected or pages break on categories.
bool PriceBookPdf::hasIndexPage() const {
    const PrintChoices& choices = m_run.choices;
    // If category breaks are on, group breaks cannot be in force, so with no category selected the
    // categories are listed. If a category is selected as well, no index page prints. If category
    // breaks are off and group breaks are on with no group selected, the groups are listed.
    return (!choices.selectedCategory && !m_run.groupBreaks) || (!choices.selectedGroup && !choices.catBreaks);
}

void PriceBookPdf::printIndexPage() {
    // The same test as the first half of hasIndexPage decides which list prints. Spanish category
    // names print at 7 points instead of 10.
    if (!m_run.choices.selectedCategory && !m_run.groupBreaks)
        printIndex("CATEGORIES", m_run.categories, m_run.spanishNames ? 7 : 10);
    else
        printIndex("GROUPS", m_run.groups, 10);
}

// A 0.01-inch right-aligned tab comes first, then one tab per printed column in order, with the
// spec's width. Descriptions wrap; every other column shrinks.
TabSet PriceBookPdf::bodyTabs() const {
    TabSet tabs(m_writer.leftMargin());
    tabs.add(0.01, TabAlign::Right);
    for (const PrintColumn column : m_run.columns) {
        const PrintColumnSpec& spec = PrintColumnOf(column);
        tabs.add(spec.pdfWidth, spec.right ? TabAlign::Right : TabAlign::Left,
                 column == PrintColumn::Desc ? TabFit::Wrap : TabFit::Shrink);
    }
    // With every column printed the widths add up to more than the page holds.
    tabs.fitInto(m_writer.rightMargin());
    return tabs;
}

QList<PageCell> PriceBookPdf::captionCells() const {
    // The empty first cell fills the leading tab, so cell index equals tab index, as printCaptions
    // relies on. The two trailing spaces on the price captions match those on the price cells. The
    // Zorvan and Pentrac captions are not translated.
    QList<PageCell> cells{PageCell(QString())};
    for (const PrintColumn column : m_run.columns) {
        switch (column) {
        case PrintColumn::Price:
            cells << PageCell(caption("Price") + QStringLiteral("  "));
            break;
        case PrintColumn::OldPrice:
            cells << PageCell(caption("Old Price") + QStringLiteral("  "));
            break;
        case PrintColumn::Zorvan:
            cells << PageCell(QStringLiteral("Zorvan"));
            break;
        case PrintColumn::Pentrac:
            cells << PageCell(QStringLiteral("Pentrac"));
            break;
        case PrintColumn::Abbr:
            cells << PageCell(caption("Abbr"));
            break;
        case PrintColumn::Sizes:
            cells << PageCell(caption("Size"));
            break;
        case PrintColumn::Desc:
            cells << PageCell(caption("Description"));
            break;
        case PrintColumn::Finish:
            cells << PageCell(caption("Finish"));
            break;
        }
    }
    return cells;
}

QList<PageCell> PriceBookPdf::itemCells(qsizetype row) const {
    const PrintRun& r = m_run;
    // Values are read through the field indexes PrintPriceBook found; a missing field gives empty
    // text. Pentrac and Abbr cells carry the point size their length gives.
    QList<PageCell> cells{PageCell(QString())};
    for (const PrintColumn column : r.columns) {
        switch (column) {
        case PrintColumn::Price:
            cells << PageCell(PriceText(r.parts.valueAt(row, r.price)) + QStringLiteral("  "));
            break;
        case PrintColumn::OldPrice:
            cells << PageCell(CurrencyText(r.parts.valueAt(row, r.priceOther)) + QStringLiteral("  "));
            break;
        case PrintColumn::Zorvan:
            cells << PageCell(r.text(row, r.zorvan));
            break;
        case PrintColumn::Pentrac: {
            const QString text = r.text(row, r.pentrac);
            cells << PageCell(text, pentracPoints(text));
            break;
        }
        case PrintColumn::Abbr: {
            const QString text = r.text(row, r.abbr);
            cells << PageCell(text, abbrPoints(text));
            break;
        }
        case PrintColumn::Sizes:
            cells << PageCell(r.text(row, r.sizes));
            break;
        case PrintColumn::Desc:
            cells << PageCell(r.description(row));
            break;
        case PrintColumn::Finish:
            cells << PageCell(r.text(row, r.finish));
            break;
        }
    }
    return cells;
}

void PriceBookPdf::printCaptions() {
    PageWriter& w = m_writer;
    // Prints one caption per tab and underlines them up to RuleEnd, then moves down before the
    // first row and clears the due flag.
    const QList<PageCell> cells = captionCells();
    for (qsizetype tab = 0; tab < cells.size(); ++tab)
        w.printTab(tab, cells.at(tab).text);
    w.rule(w.leftMargin(), RuleEnd, 4, RulePen);
    w.moveDown(2);
    w.newLine();
    m_captionsDue = false;
}

// The outcome's result stays Failed and its item count zero. The user sees the path and the
// problem before the outcome returns.
PrintOutcome PriceBookPdf::failed(const QString& path, const QString& problem) const {
    PrintOutcome outcome;
    outcome.path = path;
    outcome.message =
        QStringLiteral("The price book could not be written to ") + path + QStringLiteral(":\r\n") + problem;
    ShowMessageBox(outcome.message, QStringLiteral("FILE NOT CREATED"), MessageStyle::IconWarning);
    return outcome;
}

PrintOutcome PriceBookPdf::write(const QString& path) {
    PrintRun& r = m_run;
    const qsizetype rows = r.parts.recordCount();
    // The first page is headed by the first part's category or group, so it is never empty.
    if (rows > 0) {
        // With no rows, both codes stay "0", so the page header prints no category or group line.
        m_category = r.categoryCode(0);
        m_group = r.groupCode(0);
    }
    m_writer.setHeader([this](PageWriter& w) { header(w); });
    m_writer.setFooter([this](PageWriter& w) { footer(w); });
    r.monitor.status(QStringLiteral("  Creating Price Book file"));

    // m_onIndex is set before begin and cleared only after the index page, so every header printed
    // on index pages leaves out the category or group line.
    const bool index = hasIndexPage();
    m_onIndex = index;
    if (auto begun = m_writer.begin(path); !begun)
        return failed(path, begun.error());
    if (index) {
        printIndexPage();
        m_onIndex = false;
        // Parts always start on a fresh page, whose header names the first part's category or
        // group.
        m_writer.newPage();
    }

    m_writer.setTabs(bodyTabs());
    m_writer.setFont(PageFont::arial(10, true));
    // Room for one line of captions plus two points.
    const qreal captionHeight = m_writer.lineHeight() + 2.0 / 72.0;
    for (qsizetype row = 0; row < rows; ++row) {
        // Status and abort are checked at rows 0, 100, 200 and so on. On abort the writer's file
        // is cancelled, and the count is the rows already printed; the path is filled in by
        // PrintPriceBook.
        if (row % 100 == 0) {
            r.monitor.status(r.status(row));
            if (r.monitor.aborted()) {
                m_writer.cancel();
                PrintOutcome aborted;
                aborted.result = PrintResult::Aborted;
                aborted.items = row;
                return aborted;
            }
        }
        // A change of code from the previous row starts a new page. Row 0 matches the codes set
        // before the loop, so the first body page is never left empty. Group breaks apply only
        // when category breaks are off.
        if (r.choices.catBreaks) {
            const QString code = r.categoryCode(row);
            if (code != m_category) {
                m_category = code;
                m_writer.newPage();
            }
        } else if (r.groupBreaks) {
            const QString code = r.groupCode(row);
            if (code != m_group) {
                m_group = code;
                m_writer.newPage();
            }
        }
        // The row is prepared first so its height, including a wrapped description, is known. The
        // room kept then covers the captions too when they are due, so captions never end a page
        // without a row under them.
        const PageRow line = m_writer.prepareRow(itemCells(row));
        m_writer.keepRoom(line.height + (m_captionsDue ? captionHeight : 0));
        if (m_captionsDue)
            printCaptions();
        m_writer.printRow(line);
    }
    // An empty selection still shows which columns it would have had.
    if (m_captionsDue)
        printCaptions();

    PrintOutcome outcome;
    // The page count is taken before finish. A failed finish returns the failed outcome without
    // it.
    outcome.pages = m_writer.pageNumber();
    if (auto finished = m_writer.finish(); !finished)
        return failed(path, finished.error());
    outcome.result = PrintResult::Written;
    outcome.items = rows;
    return outcome;
}

} // namespace

// The document object lives only for this call.
PrintOutcome WritePriceBookPdf(PrintRun& run, const QString& path) {
    PriceBookPdf document(run);
    return document.write(path);
}
