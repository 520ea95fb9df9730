/*
 * Streams the first worksheet of an .xlsx to a callback row by row, without holding the sheet in
 * memory. StreamZipEntry unpacks one zip entry in chunks, XmlStream feeds each chunk to a pull
 * parser, and the parser's tokens drive either SheetRows or SharedStrings. When the workbook has
 * shared strings, ReadXlsxRows makes three passes, each reopening the zip. First it reads the
 * sheet with no callback to note which string indices the listed columns use, then the shared
 * strings part to keep just those, and finally the sheet again to build and hand over the rows.
 * The one SharedStrings object carries what the passes share.
 */
#include "files/SpreadsheetReader.h"
#include "files/SpreadsheetSheet.h"
#include "files/XlsxReader.h"
#include "files/XlsxZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString Failure(const QString& path, const QString& reason) {
    return XlsxFailure(path, reason);
}

using Chunk = std::function<bool(QByteArrayView bytes)>; // false stops the unpacking

// Hands the unpacked bytes of one zip entry over chunk by chunk, counting them against the limits.
// False: the zip has no such entry.
std::expected<bool, QString> StreamZipEntry(const QString& path, const QString& wanted, const Chunk& chunk) {
    auto opened = OpenXlsxZip(path);
    if (!opened)
        return std::unexpected(opened.error());
    XlsxArchive zip = std::move(*opened);
    // The cap grows with the file, min(8 GB, max(128 MB, 100 × size)): a 2 MB file may unpack to
    // 200 MB per part, a 500 KB file gets the 128 MB floor, and a 100 MB file is capped at 8 GB.
    const qint64 limit =
        std::min(kXlsxMaxStreamBytes, std::max(kXlsxStreamFloorBytes, kXlsxMaxStreamRatio * QFileInfo(path).size()));
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // An entry read with ARCHIVE_WARN is still used; any end other than ARCHIVE_EOF is reported as
    // an invalid file.
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        const QString name = XlsxEntryName(entry);
        if (name != wanted) {
            archive_read_data_skip(zip.get());
            continue;
        }
        qint64 total = 0;
        char buffer[65536];
        for (;;) {
            const la_ssize_t got = archive_read_data(zip.get(), buffer, sizeof buffer);
            if (got == 0)
                return true;
            if (got < 0)
                return std::unexpected(Failure(path, QStringLiteral("the part \"%1\" is damaged").arg(name)));
            // What the entry claims is not trusted: what it unpacks to is counted.
            total += got;
            // total is counted before the chunk is handed on, so no byte past the limit reaches
            // the parser.
            if (total > limit)
                return std::unexpected(
                    Failure(path, QStringLiteral("the part \"%1\" is too large: it unpacks to more than %2 MB, "
                                                 "too much for a file of this size")
                                      .arg(name)
                                      .arg(limit >> 20)));
            // A stop from chunk also gives true; the caller tells a stop from a finished read by
            // its own state.
            if (!chunk(QByteArrayView(buffer, got)))
                return true;
        }
    }
    if (status != ARCHIVE_EOF)
        return std::unexpected(Failure(path, QStringLiteral("it is not a valid .xlsx file")));
    // The zip was read to its end without finding the entry.
    return false;
}

// Feeds chunks to a pull parser and hands on its tokens; a token split between chunks waits for the next.
class XmlStream {
public:
    // token returns false to stop.
    template <typename Token> std::expected<bool, QString> feed(QByteArrayView bytes, const Token& token) {
        // The chunk is copied into the reader's own buffer, so the caller's buffer can be reused
        // for the next chunk.
        m_xml.addData(bytes.toByteArray());
        for (;;) {
            const QXmlStreamReader::TokenType type = m_xml.readNext();
            // Running out of data shows as PrematureEndOfDocumentError, which is the normal end of
            // a chunk: true asks for more, and parsing resumes when the next chunk is added. Any
            // other error comes from the XML itself.
            if (m_xml.hasError())
                return m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                           ? std::expected<bool, QString>(true)
                           : std::unexpected(m_xml.errorString());
            if (type == QXmlStreamReader::EndDocument)
                return true;
            // The handler sees the reader standing on the token; false stops here and leaves the
            // rest of the chunk unparsed.
            if (!token(m_xml))
                return false;
        }
    }
    // True only once the document's end has been parsed; a stream cut short still holds the
    // premature-end error, so a truncated part does not count as complete.
    bool complete() const { return !m_xml.hasError() && m_xml.atEnd(); }

private:
    QXmlStreamReader m_xml;
};

// The shared strings the listed columns use; every other one is counted and dropped.
class SharedStrings {
public:
    // Filled by the first sheet pass: true at each shared string index that a listed column uses.
    std::vector<bool> wanted; // by index
    // Text of the wanted strings only, keyed by their index in the part.
    QHash<qint64, QString> kept;

    // Gathers the text of <t> elements inside each <si>, leaving out text inside <rPh>. m_index
    // counts every <si>, wanted or not, so it stays equal to the string's index in the part.
    bool token(QXmlStreamReader& xml) {
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("si")) {
                m_text.clear();
                m_in = true;
            } else if (xml.name() == QLatin1String("rPh")) {
                ++m_phonetic;
            } else if (xml.name() == QLatin1String("t")) {
                m_inText = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("si")) {
                // An index past the end of wanted was used by no listed cell, so its string is
                // dropped.
                if (m_index < qint64(wanted.size()) && wanted[size_t(m_index)])
                    kept.insert(m_index, DecodeXlsxEscapes(m_text));
                ++m_index;
                m_in = false;
            } else if (xml.name() == QLatin1String("rPh")) {
                --m_phonetic;
            } else if (xml.name() == QLatin1String("t")) {
                m_inText = false;
            }
            break;
        case QXmlStreamReader::Characters:
            if (m_in && m_inText && m_phonetic == 0)
                m_text += xml.text();
            break;
        default:
            break;
        }
        return true;
    }

private:
    qint64 m_index = 0;
    QString m_text;
    bool m_in = false;
    bool m_inText = false;
    // Depth of the open <rPh> elements; text counts only at 0.
    int m_phonetic = 0;
};

// One pass over the worksheet. The first pass only notes the shared strings of the listed
// columns; the second makes the rows.
class SheetRows {
public:
    // m_width is one past the highest listed column within the sheet's limit, and every row handed
    // over has that many cells, with unlisted ones left empty: columns {0, 3} give width 4, with
    // cells 1 and 2 always empty. Negative or too-large columns are dropped.
    SheetRows(const QList<int>& columns, SharedStrings* strings, const SpreadsheetRowCallback* take)
        : m_strings(strings)
        , m_take(take) {
        for (const int column : columns)
            if (column >= 0 && column < kSpreadsheetMaxColumns)
                m_width = std::max(m_width, column + 1);
        m_wantedColumn.assign(size_t(m_width), false);
        for (const int column : columns)
            if (column >= 0 && column < m_width)
                m_wantedColumn[size_t(column)] = true;
    }

    QString problem; // why the sheet cannot be read

    bool token(QXmlStreamReader& xml);
    // The last row when the sheet ends within a row element (it never does in a sound file).
    bool finish() { return problem.isEmpty(); }

private:
    bool startRow(const QXmlStreamAttributes& attributes);
    bool startCell(const QXmlStreamAttributes& attributes);
    bool endCell();
    bool endRow();
    // In the first pass (m_take null) nothing is handed over and no row stops the pass.
    bool emit(qint64 row, const QStringList& cells) { return !m_take || (*m_take)(row, cells); }

    SharedStrings* m_strings;
    const SpreadsheetRowCallback* m_take; // null in the first pass
    int m_width = 0;
    // Indexed by column; true for the listed ones.
    std::vector<bool> m_wantedColumn;
    qint64 m_row = -1;    // of the row element in hand
    qint64 m_emitted = 0; // rows handed over so far
    int m_column = -1;
    bool m_cellWanted = false;
    // The cell in hand: its t attribute and the text gathered from its <v> and from its inline <t>
    // parts.
    QString m_type;
    QString m_value;
    QString m_inline;
    bool m_inValue = false;
    bool m_inInlineText = false;
    int m_phonetic = 0;
    QStringList m_cells;
};

// Turns parser tokens into state changes; false stops the pass, and problem says why unless the
// callback asked to stop.
bool SheetRows::token(QXmlStreamReader& xml) {
    switch (xml.tokenType()) {
    case QXmlStreamReader::StartElement: {
        const QStringView name = xml.name();
        if (name == QLatin1String("row"))
            return startRow(xml.attributes());
        if (name == QLatin1String("c"))
            return startCell(xml.attributes());
        // Text is gathered only inside a listed cell; the child tags of other cells are passed
        // over.
        if (!m_cellWanted)
            return true;
        if (name == QLatin1String("v"))
            m_inValue = true;
        else if (name == QLatin1String("rPh"))
            ++m_phonetic;
        else if (name == QLatin1String("t"))
            m_inInlineText = true;
        return true;
    }
    case QXmlStreamReader::EndElement: {
        const QStringView name = xml.name();
        if (name == QLatin1String("c"))
            return endCell();
        if (name == QLatin1String("row"))
            return endRow();
        if (name == QLatin1String("v"))
            m_inValue = false;
        else if (name == QLatin1String("rPh"))
            --m_phonetic;
        else if (name == QLatin1String("t"))
            m_inInlineText = false;
        return true;
    }
    case QXmlStreamReader::Characters:
        // <v> text and inline <t> text outside <rPh> are kept apart; endCell picks between them by
        // the cell type.
        if (m_cellWanted && m_inValue)
            m_value += xml.text();
        else if (m_cellWanted && m_inInlineText && m_phonetic == 0)
            m_inline += xml.text();
        return true;
    default:
        return true;
    }
}

bool SheetRows::startRow(const QXmlStreamAttributes& attributes) {
    const QStringView number = attributes.value(QLatin1String("r"));
    bool ok = true;
    // A <row> without r is the next row after those already counted; r is 1-based, so r="5" is row
    // 4.
    const qint64 row = number.isEmpty() ? m_emitted : number.toLongLong(&ok) - 1;
    if (!ok || row < 0 || row >= kSpreadsheetMaxRows) {
        problem = QStringLiteral("it has a row number that is not valid");
        return false;
    }
    // Earlier rows have already been handed over, so rows must come in rising order; a repeated
    // number is refused too.
    if (row < m_emitted) {
        problem = QStringLiteral("its rows are not in order");
        return false;
    }
    // Rows the sheet leaves out are empty rows.
    for (; m_emitted < row; ++m_emitted)
        if (!emit(m_emitted, QStringList(m_width)))
            return false;
    // With m_emitted at 2, r="5" has just handed over rows 2 and 3 as empty rows; row 4 is now in
    // hand, its cells starting empty.
    m_row = row;
    m_column = -1;
    m_cells = QStringList(m_width);
    return true;
}

bool SheetRows::startCell(const QXmlStreamAttributes& attributes) {
    if (m_row < 0) { // a cell outside a row element
        problem = QStringLiteral("its worksheet is damaged");
        return false;
    }
    // A cell without r takes the column after the previous cell in the row; one with r must name
    // the row in hand.
    const QStringView reference = attributes.value(QLatin1String("r"));
    if (reference.isEmpty()) {
        ++m_column;
    } else {
        int row = 0;
        int column = 0;
        if (!ParseCellReference(reference, &row, &column) || row != m_row) {
            problem = QStringLiteral("it has a cell reference \"%1\" that is not valid").arg(reference.left(20));
            return false;
        }
        m_column = column;
    }
    if (m_column >= kSpreadsheetMaxColumns) {
        problem = QStringLiteral("it has more columns than a worksheet can hold");
        return false;
    }
    // Cells beyond the widest listed column, or in unlisted columns, are read past; their text is
    // not gathered and endCell does nothing for them.
    m_cellWanted = m_column < m_width && m_wantedColumn[size_t(m_column)];
    m_type = attributes.value(QLatin1String("t")).toString();
    m_value.clear();
    m_inline.clear();
    m_inValue = m_inInlineText = false;
    // Reset for each cell so that no flag or text carries over from the previous one.
    m_phonetic = 0;
    return true;
}

// Turns the gathered text into the cell's value by the same rules as ReadSheet in XlsxReader.cpp;
// in the first pass a shared string cell only marks its index as wanted.
bool SheetRows::endCell() {
    if (!m_cellWanted)
        return true;
    m_cellWanted = false;
    QString text;
    if (m_type == QLatin1String("s")) {
        bool ok = false;
        const qint64 index = m_value.toLongLong(&ok);
        // The upper bound keeps the index, and with it the size the wanted list can grow to,
        // bounded.
        if (!ok || index < 0 || index >= kXlsxMaxStreamBytes) {
            problem = QStringLiteral("a cell refers to a shared string that is missing");
            return false;
        }
        if (!m_take) { // first pass: only note it
            // wanted grows to at least index+1 and to at least double its size: from 0 entries,
            // index 5 gives 6; from 6, index 7 gives 12.
            if (qint64(m_strings->wanted.size()) <= index)
                m_strings->wanted.resize(size_t(std::max(index + 1, qint64(m_strings->wanted.size()) * 2)), false);
            m_strings->wanted[size_t(index)] = true;
            return true;
        }
        const auto found = m_strings->kept.constFind(index);
        // In the second pass an index that no kept <si> holds is missing, as it is when the shared
        // strings part was named but absent.
        if (found == m_strings->kept.constEnd()) {
            problem = QStringLiteral("a cell refers to a shared string that is missing");
            return false;
        }
        text = *found;
    } else if (m_type == QLatin1String("inlineStr")) {
        text = DecodeXlsxEscapes(m_inline);
    } else if (m_type == QLatin1String("b")) {
        // An empty <v> leaves the cell empty; otherwise "1" is TRUE and anything else FALSE.
        if (!m_value.isEmpty())
            text = m_value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (m_type == QLatin1String("str") || m_type == QLatin1String("e") || m_type == QLatin1String("d")) {
        text = DecodeXlsxEscapes(m_value);
    } else if (!m_value.isEmpty()) { // a number
        bool ok = false;
        const double number = m_value.toDouble(&ok);
        text = ok ? SpreadsheetNumberText(number) : m_value;
    }
    // m_cellWanted was only set for m_column < m_width, so the index lies within m_cells.
    m_cells[m_column] = text;
    return true;
}

// m_row is cleared so that a <c> between this row and the next is refused, and m_emitted moves
// past this row so that a later row number not above it counts as out of order.
bool SheetRows::endRow() {
    const qint64 row = m_row;
    m_row = -1;
    ++m_emitted;
    return !m_take || emit(row, m_cells);
}

// One pass over the sheet part; stops early when the handler says so.
std::expected<void, QString> PassOverSheet(const QString& path, const QString& sheet, SheetRows& rows) {
    // Reports the first that holds: a zip error, a missing sheet, a problem SheetRows found, or a
    // damaged XML stream.
    XmlStream xml;
    bool stopped = false;
    QString damaged;
    auto streamed = StreamZipEntry(path, sheet, [&](QByteArrayView bytes) {
        auto fed = xml.feed(bytes, [&rows](QXmlStreamReader& reader) { return rows.token(reader); });
        if (!fed) {
            damaged = fed.error();
            return false;
        }
        // A stop by the handler is either a problem, reported below, or the callback asking to
        // stop; neither means a damaged file, so completeness is checked only when the pass ran to
        // the end.
        stopped = !*fed;
        return !stopped;
    });
    if (!streamed)
        return std::unexpected(streamed.error());
    if (!*streamed)
        return std::unexpected(QStringLiteral("A worksheet could not be found in the spreadsheet."));
    if (!rows.problem.isEmpty())
        return std::unexpected(Failure(path, rows.problem));
    if (!damaged.isEmpty() || (!stopped && !xml.complete()))
        return std::unexpected(Failure(path, QStringLiteral("its worksheet is damaged")));
    return {};
}

} // namespace

std::expected<void, QString> ReadXlsxRows(const QString& path, const QList<int>& columns,
                                          const SpreadsheetRowCallback& take) {
    const auto parts = FindXlsxSheetParts(path);
    if (!parts)
        return std::unexpected(parts.error());
    SharedStrings strings;
    if (!parts->sharedStrings.isEmpty()) {
        SheetRows noting(columns, &strings, nullptr);
        // The noting pass meets the same sheet problems the second pass would, so they are
        // reported before the strings are read.
        if (auto noted = PassOverSheet(path, parts->sheet, noting); !noted)
            return noted;
        XmlStream xml;
        QString damaged;
        auto streamed = StreamZipEntry(path, parts->sharedStrings, [&](QByteArrayView bytes) {
            // SharedStrings::token never stops the parser, so the strings part is read to its end
            // unless its XML is damaged.
            auto fed = xml.feed(bytes, [&strings](QXmlStreamReader& reader) { return strings.token(reader); });
            if (!fed)
                damaged = fed.error();
            return fed.has_value();
        });
        if (!streamed)
            return std::unexpected(streamed.error());
        // A workbook that names a shared strings part it lacks has none to give.
        if (!damaged.isEmpty() || (*streamed && !xml.complete()))
            return std::unexpected(Failure(path, QStringLiteral("its shared strings are damaged")));
        // The second pass looks strings up in kept only, so the index list is no longer needed.
        strings.wanted = {};
    }
    // Each row, including empty rows for gaps, goes to take; take returning false ends the reading
    // without an error.
    SheetRows rows(columns, &strings, &take);
    return PassOverSheet(path, parts->sheet, rows);
}
