#include "PageWriter.h"

#include "DocumentFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Dots per inch of the PDF's coordinates: fine enough that positions never visibly round.
constexpr int Resolution = 1200;
// A text that shrinks to fit its tab goes no smaller than this...
constexpr qreal SmallestPoints = 4.0;
// ...and a text that may wrap shrinks only this far before it takes another line.
constexpr qreal WrapShrink = 0.75;
// A text fitted to its tab keeps this far (inches) from the next tab.
constexpr qreal FitGap = 0.03;
// A wrapped text takes at most this many lines (the last one ends in "..."), so that no row
// is taller than a page.
constexpr qsizetype MostWrappedLines = 12;

// Qt's PDF engine compresses every finished page through two buffers of ten megabytes. With the
// C library's default limits those come from fresh memory and go back to the system page after
// page whenever the heap's top is free (as it is while a large data set lies below), and every
// page then faults its buffers in again, huge page by huge page: a document of hundreds of pages
// spent more time in the kernel than in drawing. Blocks of that size stay in the heap instead.
void keepPageBuffersInTheHeap() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

// Line breaks, tabs and other control characters from data would draw as boxes or break the
// layout; they print as blanks.
QString printable(const QString& text) {
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }))
        return text;
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return result;
}

// Sizes are kept to quarter points, so that shrunk texts share a few fonts.
qreal quarterPointsDown(qreal points) {
    return std::floor(points * 4.0) / 4.0;
}

} // namespace

TabSet& TabSet::add(qreal width, TabAlign align, TabFit fit) {
    return addAt(right(), width, align, fit);
}

TabSet& TabSet::addAt(qreal left, qreal width, TabAlign align, TabFit fit) {
    m_tabs.append({left, std::max<qreal>(width, 0), align, fit});
    m_next = m_tabs.last().right();
    return *this;
}

void TabSet::fitInto(qreal right) {
    if (m_tabs.isEmpty() || this->right() <= right)
        return;
    const qreal start = m_tabs.first().left;
    const qreal scale = (right - start) / (this->right() - start);
    for (PageTab& tab : m_tabs) {
        tab.left = start + (tab.left - start) * scale;
        tab.width *= scale;
    }
    m_next = this->right();
}

// The fonts of one document with their metrics on its device, made on first use.
struct PageWriter::Fonts {
    struct Entry {
        PageFont spec;
        QFont font;
        QFontMetricsF metrics;
        // Advances of the Latin-1 characters, measured when first needed (negative until then).
        std::array<qreal, 256> latin;

        // Width (device units) as the sum of the characters' advances. Shaping seldom makes a
        // text wider than that (kerning mostly pulls letters closer, and the gap kept before the
        // next tab takes the rest), so a text that fits by this measure is taken to fit: most
        // cells of a long document then need no shaping just to learn that they fit.
        qreal quickWidth(const QString& text) {
            qreal width = 0;
            for (const QChar c : text) {
                if (c.unicode() >= latin.size())
                    return metrics.horizontalAdvance(text);
                qreal& advance = latin[c.unicode()];
                if (advance < 0)
                    advance = metrics.horizontalAdvance(c);
                width += advance;
            }
            return width;
        }
    };

    explicit Fonts(const QPaintDevice* paintDevice)
        : device(paintDevice) {}

    // Sizes differ more often than families: they are compared first.
    static bool same(const PageFont& a, const PageFont& b) {
        return a.points == b.points && a.bold == b.bold && a.italic == b.italic && a.family == b.family;
    }

    Entry& get(const PageFont& spec) {
        if (last && same(last->spec, spec))
            return *last;
        for (const auto& entry : entries) {
            if (same(entry->spec, spec))
                return *(last = entry.get());
        }
        QFont font(DocumentFontFamily(spec.family));
        font.setPointSizeF(spec.points);
        font.setBold(spec.bold);
        font.setItalic(spec.italic);
        font.setHintingPreference(QFont::PreferNoHinting);
        auto entry = std::make_unique<Entry>(Entry{spec, font, QFontMetricsF(font, device), {}});
        entry->latin.fill(-1);
        entries.push_back(std::move(entry));
        return *(last = entries.back().get());
    }

    const QPaintDevice* device;
    std::vector<std::unique_ptr<Entry>> entries;
    Entry* last = nullptr;
};

// The file, the PDF device on it and the painter, in the order they are made and ended.
struct PageWriter::Output {
    explicit Output(const QString& path)
        : file(path)
        , pdf(&file) {}

    QSaveFile file;
    QPdfWriter pdf;
    QPainter painter;
    const QFont* painterFont = nullptr;
    qreal dpi = Resolution;
};

PageWriter::PageWriter(PageSetup setup)
    : m_setup(std::move(setup)) {}

PageWriter::~PageWriter() {
    cancel();
}

std::expected<void, QString> PageWriter::begin(const QString& path) {
    if (auto fonts = LoadDocumentFonts(); !fonts)
        return std::unexpected(fonts.error());
    cancel();
    keepPageBuffersInTheHeap();
    auto out = std::make_unique<Output>(path);
    if (!out->file.open(QIODevice::WriteOnly))
        return std::unexpected(out->file.errorString());
    out->pdf.setResolution(Resolution);
    out->pdf.setPageLayout(
        QPageLayout(m_setup.pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
    out->pdf.setTitle(m_setup.title);
    out->pdf.setCreator(m_setup.creator);
    if (!out->painter.begin(&out->pdf)) {
        out->file.cancelWriting();
        return std::unexpected(QStringLiteral("The document could not be started."));
    }
    out->dpi = out->pdf.resolution();
    m_fonts = std::make_unique<Fonts>(&out->pdf);
    m_out = std::move(out);
    m_page = 1;
    m_y = topMargin();
    m_lineBase = -1;
    m_lineAdvance = 0;
    m_bodyPrinted = false;
    runHeader();
    return {};
}

std::expected<void, QString> PageWriter::finish() {
    if (!m_out)
        return std::unexpected(QStringLiteral("No document is open."));
    runFooter();
    const bool ended = m_out->painter.end();
    QString problem;
    if (!ended) {
        problem = QStringLiteral("The document could not be completed.");
        m_out->file.cancelWriting();
    } else if (!m_out->file.commit()) {
        problem = m_out->file.errorString();
    }
    m_fonts.reset();
    m_out.reset();
    if (!problem.isEmpty())
        return std::unexpected(problem);
    return {};
}

void PageWriter::cancel() {
    if (!m_out)
        return;
    if (m_out->painter.isActive())
        m_out->painter.end();
    m_out->file.cancelWriting();
    m_fonts.reset();
    m_out.reset();
}

bool PageWriter::isActive() const {
    return m_out != nullptr;
}

qreal PageWriter::pageWidth() const {
    return m_setup.pageSize.size(QPageSize::Inch).width();
}

qreal PageWriter::pageHeight() const {
    return m_setup.pageSize.size(QPageSize::Inch).height();
}

qreal PageWriter::bodyBottom() const {
    return pageHeight() - m_setup.margins.bottom() - m_setup.footerHeight;
}

void PageWriter::setFont(const PageFont& font) {
    m_font = font;
}

qreal PageWriter::lineHeight() const {
    return m_fonts ? m_fonts->get(m_font).metrics.lineSpacing() / m_out->dpi : m_font.points * 1.15 / 72.0;
}

qreal PageWriter::textWidth(const QString& text) const {
    return m_fonts ? m_fonts->get(m_font).metrics.horizontalAdvance(printable(text)) / m_out->dpi : 0;
}

void PageWriter::newLine(int count) {
    for (int i = 0; i < count; ++i) {
        m_y += std::max(m_lineAdvance, lineHeight());
        m_lineBase = -1;
        m_lineAdvance = 0;
    }
}

void PageWriter::moveDown(qreal points) {
    m_y += points / 72.0;
}

bool PageWriter::hasRoom(qreal height) const {
    return m_y + height <= bodyBottom() + 1e-9;
}

bool PageWriter::keepRoom(qreal height) {
    // A page that holds nothing yet gets the text anyway: another page would not have more room.
    if (hasRoom(height) || pageEmpty())
        return false;
    newPage();
    return true;
}

void PageWriter::newPage() {
    if (!m_out || m_hookDepth > 0)
        return;
    runFooter();
    m_out->pdf.newPage();
    ++m_page;
    m_y = topMargin();
    m_lineBase = -1;
    m_lineAdvance = 0;
    m_bodyPrinted = false;
    runHeader();
}

qreal PageWriter::baseline(const PageFont& font) {
    const auto& entry = m_fonts->get(font);
    if (m_lineBase < 0)
        m_lineBase = m_y + entry.metrics.ascent() / m_out->dpi;
    m_lineAdvance = std::max(m_lineAdvance, entry.metrics.lineSpacing() / m_out->dpi);
    return m_lineBase;
}

void PageWriter::draw(qreal x, qreal base, const QString& text, const PageFont& font, TabAlign align) {
    if (text.isEmpty())
        return;
    const auto& entry = m_fonts->get(font);
    const qreal dpi = m_out->dpi;
    qreal left = x;
    if (align != TabAlign::Left) {
        const qreal width = entry.metrics.horizontalAdvance(text) / dpi;
        left = align == TabAlign::Right ? x - width : x - width / 2;
    }
    if (m_out->painterFont != &entry.font) {
        m_out->painter.setFont(entry.font);
        m_out->painterFont = &entry.font;
    }
    m_out->painter.drawText(QPointF(left * dpi, base * dpi), text);
}

PageWriter::Placed PageWriter::fitted(const QString& text, const PageFont& font, qreal tabWidth, bool shrink) const {
    const qreal room = std::max<qreal>(tabWidth - FitGap, tabWidth / 2) * m_out->dpi;
    const qreal natural = m_fonts->get(font).quickWidth(text);
    if (natural <= room)
        return {font, true};
    // Widths grow with the size (the fonts are not hinted): the size that fits is found at once,
    // and the quarter points below it are tried only where rounding needs them.
    const qreal floor = shrink ? std::min(SmallestPoints, font.points) : font.points * WrapShrink;
    PageFont smaller = font;
    smaller.points = std::max(floor, quarterPointsDown(font.points * room / natural));
    qreal width = m_fonts->get(smaller).quickWidth(text);
    while (smaller.points > floor && width > room) {
        smaller.points = std::max(floor, smaller.points - 0.25);
        width = m_fonts->get(smaller).quickWidth(text);
    }
    return {smaller, width <= room};
}

QStringList PageWriter::wrapped(const QString& text, const PageFont& font, qreal tabWidth) const {
    Fonts::Entry& entry = m_fonts->get(font);
    const qreal room = std::max<qreal>(tabWidth - FitGap, tabWidth / 2) * m_out->dpi;
    const qreal blank = entry.quickWidth(QStringLiteral(" "));
    QStringList lines;
    QString line;
    qreal width = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qreal wordWidth = entry.quickWidth(word);
        if (!line.isEmpty() && width + blank + wordWidth <= room) {
            line += QLatin1Char(' ') + word;
            width += blank + wordWidth;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        width = wordWidth;
        if (wordWidth <= room)
            continue;
        // A word longer than the whole tab is cut where it has to be.
        line.clear();
        width = 0;
        for (const QChar c : word) {
            const qreal advance = entry.quickWidth(QString(c));
            if (!line.isEmpty() && width + advance > room) {
                lines << line;
                line.clear();
                width = 0;
            }
            line += c;
            width += advance;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

void PageWriter::print(qreal x, const QString& text, TabAlign align) {
    if (!m_out)
        return;
    draw(x, baseline(m_font), printable(text), m_font, align);
    markBody();
}

void PageWriter::printTab(qsizetype tab, const QString& text) {
    if (!m_out || tab < 0 || tab >= m_tabs.size())
        return;
    const PageTab& stop = m_tabs.at(tab);
    const qreal base = baseline(m_font);
    const QString shown = printable(text);
    const Placed placed = stop.fit == TabFit::Spill ? Placed{m_font} : fitted(shown, m_font, stop.width, true);
    const qreal x = stop.align == TabAlign::Left    ? stop.left
                    : stop.align == TabAlign::Right ? stop.right()
                                                    : stop.left + stop.width / 2;
    draw(x, base, shown, placed.font, stop.align);
    markBody();
}

PageRow PageWriter::prepareRow(const QList<PageCell>& cells) const {
    PageRow row;
    if (!m_out)
        return row;
    const qreal dpi = m_out->dpi;
    const QFontMetricsF& rowMetrics = m_fonts->get(m_font).metrics;
    row.ascent = rowMetrics.ascent() / dpi;
    row.height = rowMetrics.lineSpacing() / dpi;
    const qsizetype count = std::min(cells.size(), m_tabs.size());
    row.cells.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = printable(cells.at(i).text);
        if (text.isEmpty())
            continue;
        const PageTab& tab = m_tabs.at(i);
        PageFont font = m_font;
        if (cells.at(i).points > 0)
            font.points = cells.at(i).points;
        PageRow::Cell cell{tab, font, {text}, 0};
        if (tab.fit != TabFit::Spill) {
            const Placed placed = fitted(text, font, tab.width, tab.fit == TabFit::Shrink);
            cell.font = placed.font;
            if (tab.fit == TabFit::Wrap && !placed.fits) {
                cell.lines = wrapped(text, placed.font, tab.width);
                if (cell.lines.size() > MostWrappedLines) {
                    cell.lines.resize(MostWrappedLines);
                    cell.lines.last() = cell.lines.last().chopped(std::min<qsizetype>(3, cell.lines.last().size())) +
                                        QStringLiteral("...");
                }
            }
        }
        const QFontMetricsF& metrics = m_fonts->get(cell.font).metrics;
        cell.spacing = metrics.lineSpacing() / dpi;
        // Its first line stands on the row's text base; the others follow at its own spacing.
        const qreal height =
            row.ascent + qreal(cell.lines.size() - 1) * cell.spacing + (metrics.lineSpacing() - metrics.ascent()) / dpi;
        row.height = std::max(row.height, height);
        row.cells.append(std::move(cell));
    }
    return row;
}

void PageWriter::printRow(const PageRow& row) {
    if (!m_out)
        return;
    keepRoom(row.height);
    const qreal base = m_lineBase >= 0 ? m_lineBase : m_y + row.ascent;
    for (const PageRow::Cell& cell : row.cells) {
        const qreal x = cell.tab.align == TabAlign::Left    ? cell.tab.left
                        : cell.tab.align == TabAlign::Right ? cell.tab.right()
                                                            : cell.tab.left + cell.tab.width / 2;
        for (qsizetype line = 0; line < cell.lines.size(); ++line)
            draw(x, base + qreal(line) * cell.spacing, cell.lines.at(line), cell.font, cell.tab.align);
    }
    m_y += row.height;
    m_lineBase = -1;
    m_lineAdvance = 0;
    markBody();
}

void PageWriter::rule(qreal x1, qreal x2, qreal below, qreal pen) {
    if (!m_out)
        return;
    const qreal dpi = m_out->dpi;
    const qreal base = m_lineBase >= 0 ? m_lineBase : m_y + m_fonts->get(m_font).metrics.ascent() / dpi;
    const qreal y = (base + below / 72.0) * dpi;
    m_out->painter.setPen(QPen(Qt::black, pen / 72.0 * dpi, Qt::SolidLine, Qt::FlatCap));
    m_out->painter.drawLine(QPointF(x1 * dpi, y), QPointF(x2 * dpi, y));
    markBody();
}

void PageWriter::runHeader() {
    if (!m_header)
        return;
    const PageFont font = m_font;
    const TabSet tabs = m_tabs;
    ++m_hookDepth;
    m_header(*this);
    --m_hookDepth;
    m_font = font;
    m_tabs = tabs;
}

void PageWriter::runFooter() {
    if (!m_footer)
        return;
    const PageFont font = m_font;
    const TabSet tabs = m_tabs;
    const qreal y = m_y;
    const qreal lineBase = m_lineBase;
    const qreal lineAdvance = m_lineAdvance;
    m_y = bodyBottom();
    m_lineBase = -1;
    m_lineAdvance = 0;
    ++m_hookDepth;
    m_footer(*this);
    --m_hookDepth;
    m_font = font;
    m_tabs = tabs;
    m_y = y;
    m_lineBase = lineBase;
    m_lineAdvance = lineAdvance;
}

void PageWriter::markBody() {
    if (m_hookDepth == 0)
        m_bodyPrinted = true;
}
