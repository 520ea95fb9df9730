// The purchase order as a PDF on letter pages: a page header with the list kind, the book's
// effective date and the order's job, the ranked columns of the ordered items with their
// quantities, lengths and marked-up amounts, the total, and the "Extra Information" text.
#include "PoDocument.h"

#include "book/TDBmod.h"
#include "document/PageWriter.h"
#include "engine/DataSet.h"
#include "po/OtherInformation.h"
#include "shared/FieldValues.h"
#include "shared/Prompter.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qreal NoticeLeft = 6.0;    // inches from the page's left edge
constexpr qreal RuleEnd = 8.0;       // where the line under the column headings ends
constexpr qreal RulePen = 0.75;      // points
constexpr qreal WidthLimit = 8.0;    // the columns shrink until they stay under this
// A fixed allowance scaled along with the columns in PoLayoutColumns, counted whether or not the
// length and price columns print.
constexpr qreal RightColumns = 2.15; // what the rule counts for the quantity and amount columns
constexpr int ExtraInfoDashes = 135;

qreal columnWidth(PoColumn column, const PoPrintChoices& choices, qreal s) {
    switch (column) {
    case PoColumn::Zorvan:
        return 0.6 * s;
    case PoColumn::Pentrac:
        return 0.95 * s;
    case PoColumn::Abbr:
        return 0.65 * s;
    case PoColumn::Sizes:
        return 1.3 * s;
    case PoColumn::Desc:
        return 2.85 * s + (choices.includePrices ? 0 : 1.5) - (choices.includeLength ? 0.3 : 0);
    case PoColumn::Finish:
        return 0.45 * s;
    case PoColumn::Price:
        break;
    }
    return 0;
}

// Long ordering-system part names and abbreviations print smaller, by their length.
qreal pentracPoints(const QString& text, qreal body) {
    // Names of 10 characters or fewer give 0. Longer ones lose one point per 4 characters, never
    // going below 4: 14 characters at body 10 gives 10 - 3 = 7, and 30 characters gives 10 - 7 =
    // 3, raised to 4.
    return text.size() > 10 ? std::max(4.0, body - qreal(int(text.size() / 4))) : 0;
}

qreal abbrPoints(const QString& text, qreal body) {
    return text.size() > 6 ? std::max(4.0, body - qreal(int(qreal(text.size()) / 2.7))) : 0;
}

// Holds references to the caller's lines, heading, choices, context and monitor, so those must
// outlive the object; WritePoDocument builds one and writes at once. m_writer must stay declared
// before m_layout, because the layout is built from the writer's left margin.
class PoPdf {
public:
    PoPdf(const QList<OrderLine>& lines, const QString& heading, const PoPrintChoices& choices,
          const PoDocumentContext& context, PrintMonitor& monitor)
        : m_lines(lines)
        , m_heading(heading)
        , m_choices(choices)
        , m_context(context)
        , m_monitor(monitor)
        , m_writer(setup(context))
        , m_columns(PoPrintedColumns(choices))
        , m_layout(PoLayoutColumns(choices, m_writer.leftMargin()))
        , m_order(PoRowOrderOf(choices)) {}

    PoDocumentOutcome write(const QString& path, const GroupFactor& listMarkUp, const GroupFactor& onFactor);

private:
    static PageSetup setup(const PoDocumentContext& context) {
        PageSetup page;
        page.title = QStringLiteral("Halvorn Purchase Order");
        page.creator = context.programTitle + QLatin1Char(' ') + context.programVersion;
        return page;
    }

    PageFont bodyFont() const { return PageFont::arial(m_layout.points, true); }
    void header(PageWriter& w);
    void footer(PageWriter& w) const;
    QList<PageCell> captionCells() const;
    QList<PageCell> rowCells(const OrderLine& line, const PoRowCells& amounts) const;
    void printCaptions();
    void printTotal(const Money& total);
    void printExtraInformation();
    QString progress(const OrderLine& line) const;
    PoDocumentOutcome failed(const QString& path, const QString& problem) const;

    const QList<OrderLine>& m_lines;
    const QString& m_heading;
    const PoPrintChoices& m_choices;
    const PoDocumentContext& m_context;
    PrintMonitor& m_monitor;
    PageWriter m_writer;
    QList<PoColumn> m_columns;
    PoColumnLayout m_layout;
    PoRowOrder m_order;
    // Set by header at each page start and cleared by printCaptions, so the column captions print
    // on a page only when a row or the total actually lands on it.
    bool m_captionsDue = false;
};

void PoPdf::header(PageWriter& w) {
    const qreal body = m_layout.points;
    w.setFont(PageFont::arial(body + 4, true));
    // The title tab may shrink to fit within 5.5 inches; the date is printed right-aligned at the
    // right margin.
    w.setTabs(TabSet(w.leftMargin()).add(5.5, TabAlign::Left, TabFit::Shrink).add(0.6).add(0.6));
    w.printTab(0, QStringLiteral("     Halvorn Fire & Fabrication Price Book    ") + PoListKind(m_choices));
    w.setFont(PageFont::arial(body - 4, true));
    w.print(w.rightMargin(), m_context.today.toString(m_context.shortDateFormat), TabAlign::Right);
    w.newLine(2);

    w.setFont(bodyFont());
    // The heading fills up to 0.1 inch short of NoticeLeft, and the price notice runs from
    // NoticeLeft to the right margin, each shrinking to fit.
    w.setTabs(TabSet(w.leftMargin())
                  .add(NoticeLeft - w.leftMargin() - 0.1, TabAlign::Left, TabFit::Shrink)
                  .addAt(NoticeLeft, w.rightMargin() - NoticeLeft, TabAlign::Left, TabFit::Shrink));
    w.printTab(0, m_heading);
    if (m_choices.includePrices) {
        w.setFont(PageFont::arial(body - 4, true));
        w.printTab(1, QStringLiteral("These prices are subject to change without notice"));
    }
    w.newLine();

    const QString job = m_choices.jobName.trimmed();
    const QString po = m_choices.poNumber.trimmed();
    // The line prints only if a job name or a PO number is given; when both are given, four spaces
    // separate them.
    if (!job.isEmpty() || !po.isEmpty()) {
        w.moveDown(0.08 * 72);
        w.setFont(bodyFont());
        QString text;
        if (!job.isEmpty())
            text = QStringLiteral("Job Name: ") + job + QStringLiteral("    ");
        if (!po.isEmpty())
            text += QStringLiteral("PO Number: ") + po;
        w.setTabs(TabSet(w.leftMargin()).add(w.rightMargin() - w.leftMargin(), TabAlign::Left, TabFit::Shrink));
        w.printTab(0, text);
        w.newLine();
    }
    w.newLine();
    m_captionsDue = true;
}

void PoPdf::footer(PageWriter& w) const {
    w.setFont(PageFont::arial(6));
    w.print(w.leftMargin(), QStringLiteral("Page ") + QString::number(w.pageNumber()));
    w.print(w.rightMargin(), m_context.programTitle + QLatin1Char(' ') + m_context.programVersion, TabAlign::Right);
}

QList<PageCell> PoPdf::captionCells() const {
    // The leading empty cell matches the 0.01-inch right-aligned tab that PoLayoutColumns adds
    // first, so cell i lands in tab i.
    QList<PageCell> cells{PageCell(QString())};
    for (const PoColumn column : m_columns)
        cells << PageCell(QString::fromUtf8(PoColumnOf(column).heading));
    // Qty, Feet, Price and Extended follow the order in which PoLayoutColumns adds the right-hand
    // tabs; the two must change together.
    cells << PageCell(QStringLiteral("Qty "));
    if (m_choices.includeLength)
        cells << PageCell(QStringLiteral("Feet"));
    if (m_choices.includePrices)
        cells << PageCell(QStringLiteral("Price  ")) << PageCell(QStringLiteral("Extended  "));
    return cells;
}

QList<PageCell> PoPdf::rowCells(const OrderLine& line, const PoRowCells& amounts) const {
    const qreal body = m_layout.points;
    QList<PageCell> cells{PageCell(QString())};
    for (const PoColumn column : m_columns) {
        switch (column) {
        case PoColumn::Zorvan:
            cells << PageCell(line.zorvan.trimmed());
            break;
        case PoColumn::Pentrac: {
            const QString text = line.pentracPartName.trimmed();
            cells << PageCell(text, pentracPoints(text, body));
            break;
        }
        case PoColumn::Abbr: {
            const QString text = line.abbr.trimmed();
            cells << PageCell(text, abbrPoints(text, body));
            break;
        }
        case PoColumn::Sizes:
            cells << PageCell(line.sizes.trimmed());
            break;
        case PoColumn::Desc:
            cells << PageCell(line.desc.trimmed());
            break;
        case PoColumn::Finish:
            cells << PageCell(line.finish.trimmed());
            break;
        // Price is never a text column; prices go into the amount cells after the loop.
        case PoColumn::Price:
            break;
        }
    }
    cells << PageCell(amounts.qty);
    if (m_choices.includeLength)
        cells << PageCell(amounts.feet);
    if (m_choices.includePrices)
        cells << PageCell(amounts.price) << PageCell(amounts.extended);
    return cells;
}

void PoPdf::printCaptions() {
    PageWriter& w = m_writer;
    const QList<PageCell> cells = captionCells();
    for (qsizetype tab = 0; tab < cells.size(); ++tab)
        w.printTab(tab, cells.at(tab).text);
    w.rule(w.leftMargin(), RuleEnd, 4, RulePen);
    w.moveDown(2);
    w.newLine();
    m_captionsDue = false;
}

void PoPdf::printTotal(const Money& total) {
    PageWriter& w = m_writer;
    // The last tab is Extended, because printTotal is called only when prices print.
    const qsizetype last = m_layout.tabs.size() - 1;
    // Keeps room for two lines so the underline and the total land on the same page, printing
    // captions first if a new page has just begun.
    w.keepRoom(2 * w.lineHeight());
    if (m_captionsDue)
        printCaptions();
    w.printTab(last, QStringLiteral("=========="));
    w.newLine();
    w.printTab(last, PoTotalText(total) + QStringLiteral("  "));
    w.newLine();
}

void PoPdf::printExtraInformation() {
    // Skips silently when the choice is off, no path is set or the file is missing. A failed read
    // shows a warning, and the PDF is finished without the section.
    if (!m_choices.extraInfo || m_context.otherInfoPath.isEmpty() || !QFileInfo::exists(m_context.otherInfoPath))
        return;
    const auto lines = ReadSavedOtherInfo(m_context.otherInfoPath);
    if (!lines) {
        ShowMessageBox(lines.error(), RetrieveFailureCaption, MessageStyle::IconWarning);
        return;
    }
    PageWriter& w = m_writer;
    w.setTabs(TabSet(w.leftMargin()).add(w.rightMargin() - w.leftMargin(), TabAlign::Left, TabFit::Wrap));
    w.newLine();
    w.printRow({PageCell(QStringLiteral("Extra Information"))});
    w.printRow({PageCell(QString(ExtraInfoDashes, QLatin1Char('-')))});
    for (const QString& line : *lines)
        w.printRow({PageCell(line)});
}

// The status line follows the row order's field; any field other than Zorvan or PentracPartName
// shows ListNo.
QString PoPdf::progress(const OrderLine& line) const {
    if (m_order.progressField == QLatin1String("Zorvan"))
        return line.zorvan;
    if (m_order.progressField == QLatin1String("PentracPartName"))
        return line.pentracPartName;
    return line.listNo;
}

// The result is left at its default rather than Written. The message is both shown in a box and
// returned.
PoDocumentOutcome PoPdf::failed(const QString& path, const QString& problem) const {
    PoDocumentOutcome outcome;
    outcome.path = path;
    outcome.message = QStringLiteral("The PO could not be written to ") + path + QStringLiteral(":\r\n") + problem;
    ShowMessageBox(outcome.message, QStringLiteral("FILE NOT CREATED"), MessageStyle::IconWarning);
    return outcome;
}

PoDocumentOutcome PoPdf::write(const QString& path, const GroupFactor& listMarkUp, const GroupFactor& onFactor) {
    m_writer.setHeader([this](PageWriter& w) { header(w); });
    m_writer.setFooter([this](PageWriter& w) { footer(w); });
    m_monitor.status(QStringLiteral("  Creating Price Book file"));
    if (auto begun = m_writer.begin(path); !begun)
        return failed(path, begun.error());

    m_writer.setTabs(m_layout.tabs);
    m_writer.setFont(bodyFont());
    // One text line plus the 2-point drop that printCaptions makes after its rule, expressed in
    // inches.
    const qreal captionHeight = m_writer.lineHeight() + 2.0 / 72.0;
    // The total's precision follows the book: three decimals or cents.
    Money total = Money::ofUnits(0, m_context.threeDecimals ? 3 : Money::Cents);
    for (qsizetype row = 0; row < m_lines.size(); ++row) {
        const OrderLine& line = m_lines.at(row);
        // Status and the abort check run on row 0 and every 100th row after it. An abort seen at
        // row 200 cancels the writer and reports 200 items, the rows already printed.
        if (row % 100 == 0) {
            m_monitor.status(QStringLiteral("  Creating Price Book file  ") + progress(line));
            if (m_monitor.aborted()) {
                m_writer.cancel();
                PoDocumentOutcome aborted;
                aborted.result = PrintResult::Aborted;
                aborted.path = path;
                aborted.items = row;
                return aborted;
            }
        }
        const double factor = PoRowFactor(m_choices, m_context.bookHasGroups, line, listMarkUp, onFactor);
        const PoRowCells amounts = PoRowCellsOf(line, factor, m_context.threeDecimals);
        if (m_choices.includePrices)
            total += amounts.amount;
        const PageRow printed = m_writer.prepareRow(rowCells(line, amounts));
        // Reserves room for the captions as well when they are due, so a row is never separated
        // from the captions a page break just made due.
        m_writer.keepRoom(printed.height + (m_captionsDue ? captionHeight : 0));
        if (m_captionsDue)
            printCaptions();
        m_writer.printRow(printed);
    }
    // Covers a page break after the last row and an empty line list, which still gets its
    // captions.
    if (m_captionsDue)
        printCaptions();
    if (m_choices.includePrices)
        printTotal(total);
    printExtraInformation();

    PoDocumentOutcome outcome;
    outcome.path = path;
    // Pages and point size are taken before finish. A failed finish returns the failure outcome
    // instead, with none of these counts.
    outcome.pages = m_writer.pageNumber();
    outcome.bodyPoints = m_layout.points;
    if (auto finished = m_writer.finish(); !finished)
        return failed(path, finished.error());
    outcome.result = PrintResult::Written;
    outcome.items = m_lines.size();
    outcome.total = total;
    m_monitor.status(QStringLiteral("  Completed."));
    return outcome;
}

} // namespace

// Starts from the layout's default scale and points, and shrinks both until the columns plus
// RightColumns fit under WidthLimit. With all six columns at s = 1 the sum is 6.8 + 2.15 = 8.95.
// At 0.9 it is 8.055, and at 0.81 it is 7.25, so the layout stops two points smaller.
PoColumnLayout PoLayoutColumns(const PoPrintChoices& choices, qreal leftMargin) {
    const QList<PoColumn> columns = PoPrintedColumns(choices);
    PoColumnLayout layout;
    for (;;) {
        const qreal s = layout.scale;
        layout.tabs = TabSet(leftMargin);
        layout.tabs.add(0.01, TabAlign::Right);
        qreal w = 0;
        for (const PoColumn column : columns) {
            const bool desc = column == PoColumn::Desc;
            layout.tabs.add(columnWidth(column, choices, s), TabAlign::Left, desc ? TabFit::Wrap : TabFit::Shrink);
            // Desc counts at its base 2.85 * s, so widening it when prices are left out never
            // causes shrinking.
            w += desc ? 2.85 * s : columnWidth(column, choices, s);
        }
        layout.tabs.add(0.45 * s, TabAlign::Right, TabFit::Shrink);
        if (choices.includeLength)
            layout.tabs.add(0.4 * s, TabAlign::Right, TabFit::Shrink);
        if (choices.includePrices)
            layout.tabs.add(0.8 * s, TabAlign::Right, TabFit::Shrink).add(0.95 * s, TabAlign::Right, TabFit::Shrink);
        // Six columns need two steps; the floor only guards against a rule that never ends.
        if (w + RightColumns * s < WidthLimit - 1e-9 || layout.points <= 4)
            return layout;
        layout.points -= 1;
        layout.scale *= 0.9;
    }
}

// Reads the first row of the system table. If the table cannot be opened or is empty, the company
// is blank and the date is reported as not assigned, as is a null or missing PriceDate.
QString PoHeadingLine(TDBmod& db, const QString& shortDateFormat) {
    DataSet system(&db.aconParts);
    QString company;
    QDate date;
    if (system.open(QStringLiteral("SELECT * FROM system")) && !system.isEmpty()) {
        const int field = system.fieldIndex(QStringLiteral("Company"));
        company = field < 0 ? QString() : FieldRawText(system.valueAt(0, field));
        if (system.hasField(QStringLiteral("PriceDate")) && !system.isNull(QStringLiteral("PriceDate")))
            date = system.date(QStringLiteral("PriceDate"));
    }
    if (!date.isValid())
        return QStringLiteral("Effective date not assigned    ") + company;
    return QStringLiteral("Effective: ") + date.toString(shortDateFormat) + QStringLiteral("    ") + company;
}

PoDocumentOutcome WritePoDocument(const QList<OrderLine>& lines, const QString& heading, const PoPrintChoices& choices,
                                  const PoDocumentContext& context, const GroupFactor& listMarkUp,
                                  const GroupFactor& onFactor, const QString& path, PrintMonitor& monitor) {
    PoPdf document(lines, heading, choices, context, monitor);
    return document.write(path, listMarkUp, onFactor);
}

PoDocumentOutcome PrintPoDocument(TDBmod& db, const PoPrintChoices& choices, const PoDocumentContext& context,
                                  const QString& path, PrintMonitor& monitor) {
    // Starts as an error so that a closed parts connection takes the same failure path as a failed
    // read.
    std::expected<QList<OrderLine>, DbError> lines = std::unexpected(DbError{});
    if (db.aconParts.isOpen())
        lines = ReadOrderLines(db.aconParts, OrderSelection::NonZeroQty, PoRowOrderOf(choices).orderBy);
    if (!lines) {
        PoDocumentOutcome failed;
        failed.path = path;
        failed.message = QStringLiteral("The ordered items of the price book could not be read.");
        ShowMessageBox(failed.message, QStringLiteral("Data problem"), MessageStyle::IconWarning);
        return failed;
    }
    const QString heading = PoHeadingLine(db, context.shortDateFormat);
    // The group factors are looked up through lambdas that capture db by reference; this is sound
    // because the write finishes before this call returns.
    return WritePoDocument(
        *lines, heading, choices, context, [&db](const QString& group) { return db.GroupListMarkUp(group); },
        [&db](const QString& group) { return db.GroupOnFactor(group); }, path, monitor);
}
