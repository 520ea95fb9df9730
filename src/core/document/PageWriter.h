#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>

// Printed documents (price books, purchase orders) are laid out like a typed page: a cursor that
// moves down line by line, fonts, tab stops, rules, page breaks, and a header and footer on every
// page. Positions and widths are in inches from the page's top left corner; font sizes, pen widths
// and small vertical steps are in points.

// Where a text sits in its tab.
enum class TabAlign { Left, Right, Centre };

// What a text wider than its tab does: run on past the tab, get smaller until it fits, or get
// smaller down to three quarters of its size and beyond that break onto further lines (of that
// size) of its row.
enum class TabFit { Spill, Shrink, Wrap };

struct PageFont {
    QString family = QStringLiteral("Arial");
    qreal points = 10;
    bool bold = false;
    bool italic = false;

    static PageFont arial(qreal points, bool bold = false) { return {QStringLiteral("Arial"), points, bold, false}; }
    bool operator==(const PageFont&) const = default;
};

struct PageTab {
    qreal left = 0;  // inches from the left edge of the page
    qreal width = 0; // inches
    TabAlign align = TabAlign::Left;
    TabFit fit = TabFit::Spill;

    qreal right() const { return left + width; }
};

// Tab stops, each starting where the one before ends unless placed explicitly.
class TabSet {
public:
    TabSet() = default;
    // The first tab starts at `left` inches from the page's left edge.
    explicit TabSet(qreal left)
        : m_next(left) {}

    TabSet& add(qreal width, TabAlign align = TabAlign::Left, TabFit fit = TabFit::Spill);
    TabSet& addAt(qreal left, qreal width, TabAlign align = TabAlign::Left, TabFit fit = TabFit::Spill);

    bool isEmpty() const { return m_tabs.isEmpty(); }
    qsizetype size() const { return m_tabs.size(); }
    const PageTab& at(qsizetype index) const { return m_tabs.at(index); }
    // Where the last tab ends (the start when there is none).
    qreal right() const { return m_tabs.isEmpty() ? m_next : m_tabs.last().right(); }
    // Narrows every tab in proportion, keeping the first tab's start, so that the set ends at
    // `right`; a set that already ends there or before stays as it is.
    void fitInto(qreal right);

private:
    QList<PageTab> m_tabs;
    qreal m_next = 0;
};

// One cell of a row: its text and, when above 0, its own point size.
struct PageCell {
    PageCell(const QString& cellText)
        : text(cellText) {}
    PageCell(const QString& cellText, qreal cellPoints)
        : text(cellText)
        , points(cellPoints) {}
    PageCell(const char*) = delete;

    QString text;
    qreal points = 0;
};

// A row laid out on a writer's font and tabs, measured before it is printed.
struct PageRow {
    struct Cell {
        PageTab tab;
        PageFont font;
        QStringList lines;
        qreal spacing = 0; // inches from one of its lines to the next
    };
    QList<Cell> cells;
    qreal height = 0; // inches
    qreal ascent = 0; // inches from its top to the base of its first line
};

struct PageSetup {
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QMarginsF margins{0.25, 0.375, 0.25, 0.5}; // inches: left, top, right, bottom
    qreal footerHeight = 0.2;                  // inches above the bottom margin kept for the footer
    QString title;                             // the document's title in the PDF
    QString creator;                           // the program that made it
};

// Writes one PDF document page by page: finished pages go to the file at once, so a document of
// any length needs little memory. The document is written under a temporary name and takes its
// own name only when finish() succeeds; a cancelled or failed run leaves no file behind.
class PageWriter {
public:
    using PageHook = std::function<void(PageWriter&)>;

    explicit PageWriter(PageSetup setup = {});
    ~PageWriter(); // cancels a document that was not finished
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // Run at the top of every page, and at the bottom of every page with the cursor on the
    // footer line. The font and tabs of the body are put back afterwards.
    void setHeader(PageHook hook) { m_header = std::move(hook); }
    void setFooter(PageHook hook) { m_footer = std::move(hook); }

    // Starts the document and its first page (with its header).
    std::expected<void, QString> begin(const QString& path);
    // Ends the last page, completes the file and gives it its name.
    std::expected<void, QString> finish();
    void cancel();
    bool isActive() const;

    // Page geometry, inches.
    qreal pageWidth() const;
    qreal pageHeight() const;
    qreal leftMargin() const { return m_setup.margins.left(); }
    qreal rightMargin() const { return pageWidth() - m_setup.margins.right(); } // x of the right margin
    qreal topMargin() const { return m_setup.margins.top(); }
    qreal bodyBottom() const; // where the footer band begins
    int pageNumber() const { return m_page; }

    void setFont(const PageFont& font);
    const PageFont& font() const { return m_font; }
    void setTabs(const TabSet& tabs) { m_tabs = tabs; }
    const TabSet& tabs() const { return m_tabs; }
    // Line spacing of the current font, inches.
    qreal lineHeight() const;
    qreal textWidth(const QString& text) const;

    // The top of the current line, inches.
    qreal y() const { return m_y; }
    // Down by the height of the current line (the tallest font on it, or the current font).
    void newLine(int count = 1);
    void moveDown(qreal points);
    bool hasRoom(qreal height) const;
    // Starts a new page when `height` inches no longer fit above the footer; true when it did.
    bool keepRoom(qreal height);
    void newPage();
    // Nothing has been printed on this page since its header.
    bool pageEmpty() const { return !m_bodyPrinted; }

    // Text on the current line: its left end, right end or centre at x.
    void print(qreal x, const QString& text, TabAlign align = TabAlign::Left);
    // Text in one tab of the current set, on the current line (Wrap behaves as Shrink here).
    void printTab(qsizetype tab, const QString& text);
    // One cell per tab from the current line on, moved to a new page first when the row does
    // not fit; a wrapped cell makes the row taller. The cursor ends below the row.
    void printRow(const QList<PageCell>& cells) { printRow(prepareRow(cells)); }
    PageRow prepareRow(const QList<PageCell>& cells) const;
    void printRow(const PageRow& row);
    // A horizontal line from x1 to x2, `below` points under the current line's text base.
    void rule(qreal x1, qreal x2, qreal below, qreal pen);

private:
    struct Fonts;
    struct Output;
    struct Placed {
        PageFont font;
        bool fits = true;
    };

    Placed fitted(const QString& text, const PageFont& font, qreal width, bool shrink) const;
    QStringList wrapped(const QString& text, const PageFont& font, qreal width) const;
    void draw(qreal x, qreal baseline, const QString& text, const PageFont& font, TabAlign align);
    qreal baseline(const PageFont& font);
    void runHeader();
    void runFooter();
    void markBody();

    PageSetup m_setup;
    PageHook m_header;
    PageHook m_footer;
    std::unique_ptr<Fonts> m_fonts;
    std::unique_ptr<Output> m_out;
    PageFont m_font;
    TabSet m_tabs;
    int m_page = 0;
    qreal m_y = 0;
    qreal m_lineBase = -1;   // the text base of the current line, once something is on it
    qreal m_lineAdvance = 0; // the tallest line spacing used on the current line
    int m_hookDepth = 0;
    bool m_bodyPrinted = false;
};
