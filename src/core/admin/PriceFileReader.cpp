/*
 * Reads price lists for the import, turning each line or row into an ImportedPart: text lists in
 * fixed columns (the Pentrac layout, switched on by an "HVR Code" heading, or the Zorvan layout)
 * and spreadsheets with chosen columns. Before a text list is read, its bytes are scanned in 64
 * KiB chunks to pick the encoding: UTF-8 only when non-ASCII bytes appear and all of them form
 * well-formed sequences, otherwise Windows-1252. PriceFileLines splits a device into lines ended
 * by LF, CR or CR LF and refuses over-long lines. Both scans seek the device back to where they
 * began, so the reader sees the same bytes afterwards.
 */
#include "PriceFileReader.h"

#include "files/SpreadsheetReader.h"
#include "shared/NumberText.h"
#include "shared/Windows1252.h"

#include <QIODevice>

#include <cmath>

namespace {

// The one error for any line that cannot belong to a price list.
const QString notFormatted = QStringLiteral("Import file not correctly formatted.");

// count characters from the 1-based column, fewer when the line ends first
QString Columns(const QString& line, int column, int count) {
    return line.mid(column - 1, count);
}

constexpr qsizetype chunkSize = 64 * 1024;

} // namespace

// m_pending counts the continuation bytes still expected, and m_lower/m_upper bound the next one
// before being reset to 80..BF. This state outlives the call, so a sequence split across chunks
// still checks out. Examples: E0 80 (overlong) fails because E0 needs A0..BF; ED A0 (a surrogate)
// fails because ED allows only up to 9F; F4 90 (past U+10FFFF) fails. C0, C1, F5..FF and a stray
// continuation byte all reach the final else branch.
void PriceFileEncodingDetector::add(QByteArrayView bytes) {
    // The well-formed sequences of UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
    for (const char c : bytes) {
        if (m_invalid)
            return;
        const auto b = uchar(c);
        if (m_pending > 0) {
            if (b < m_lower || b > m_upper) {
                m_invalid = true;
                return;
            }
            --m_pending;
            m_lower = 0x80;
            m_upper = 0xBF;
            continue;
        }
        if (b < 0x80)
            continue;
        m_nonAscii = true;
        if (b >= 0xC2 && b <= 0xDF) {
            m_pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_pending = 2;
            if (b == 0xE0)
                m_lower = 0xA0;
            else if (b == 0xED)
                m_upper = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_pending = 3;
            if (b == 0xF0)
                m_lower = 0x90;
            else if (b == 0xF4)
                m_upper = 0x8F;
        } else {
            m_invalid = true;
        }
    }
}

PriceFileEncoding PriceFileEncodingDetector::encoding() const {
    // A pure ASCII file, or one that stops partway through a sequence, counts as Windows-1252.
    return m_nonAscii && !m_invalid && m_pending == 0 ? PriceFileEncoding::Utf8 : PriceFileEncoding::Windows1252;
}

PriceFileEncoding DetectPriceFileEncoding(QIODevice& device) {
    const qint64 start = device.pos();
    PriceFileEncodingDetector detector;
    QByteArray chunk;
    while (!(chunk = device.read(chunkSize)).isEmpty())
        detector.add(chunk);
    // Restores the position so the caller can read from the same place again.
    device.seek(start);
    return detector.encoding();
}

PriceFileScan ScanPriceFile(QIODevice& device) {
    const qint64 start = device.pos();
    PriceFileScan scan;
    PriceFileEncodingDetector detector;
    // The detector is fed lines without their CR/LF, which are ASCII and so change nothing. If a
    // line is too long, next() yields nothing and the scan stops at that point.
    PriceFileLines lines(device);
    while (const std::optional<QByteArray> line = lines.next(TextPriceListReader::MaxLineLength)) {
        detector.add(*line);
        QByteArrayView text(*line);
        if (lines.lineNumber() == 1 && text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        if (text.startsWith("HVR Code"))
            scan.heading = true;
    }
    scan.encoding = detector.encoding();
    device.seek(start);
    return scan;
}

bool PriceFileLines::fill() {
    if (m_end)
        return false;
    // Drops the bytes already handed out, so the buffer holds only unread data before the new
    // chunk is appended.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const QByteArray more = m_device.read(chunkSize);
    if (more.isEmpty()) {
        // Once the device returns nothing, m_end stays set and every later fill fails.
        m_end = true;
        return false;
    }
    m_buffer.append(more);
    return true;
}

// After a line is refused as too long, every later call returns nothing. scanned keeps the search
// from re-reading bytes it has already checked. Empty lines between line ends come back as empty
// arrays.
std::optional<QByteArray> PriceFileLines::next(qsizetype maxLength) {
    if (m_tooLong)
        return std::nullopt;
    qsizetype scanned = 0;
    for (;;) {
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_start);
        qsizetype end = -1;
        for (qsizetype i = scanned; i < rest.size(); ++i) {
            if (rest[i] == '\n' || rest[i] == '\r') {
                end = i;
                break;
            }
        }
        // With a limit of 10, eleven bytes without a line end fail at once, without waiting for
        // more data.
        if (end < 0 && rest.size() > maxLength) {
            m_tooLong = true;
            return std::nullopt;
        }
        // A CR at the end of what was read may be the first half of CR LF: read on to know.
        if (end >= 0 && (rest[end] == '\n' || end + 1 < rest.size() || m_end)) {
            if (end > maxLength) {
                m_tooLong = true;
                return std::nullopt;
            }
            QByteArray line = rest.first(end).toByteArray();
            qsizetype skip = end + 1;
            if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n')
                ++skip;
            m_start += skip;
            ++m_lineNumber;
            return line;
        }
        // A CR at the end of the buffer is searched again from its own position once more bytes
        // arrive. If the next chunk begins with LF, both bytes are skipped together.
        scanned = end >= 0 ? end : rest.size();
        if (!fill()) {
            const QByteArrayView left = QByteArrayView(m_buffer).sliced(m_start);
            if (left.isEmpty())
                return std::nullopt;
            // With m_end now set, the next pass takes the trailing CR as a complete line end.
            if (left.endsWith('\r')) // the file's last line, ended by a CR alone
                continue;
            // A final line with no line end is returned as it stands.
            m_start = m_buffer.size();
            ++m_lineNumber;
            return left.toByteArray();
        }
    }
}

// Accepts an optional sign, digits and at most one point, with at least one digit: "+.5" and "5."
// pass; ".", "", "1e3", "1,000" and "1.2.3" fail (the second point reaches the else).
bool IsCleanNumber(QStringView text) {
    text = text.trimmed();
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.sliced(1);
    int digits = 0;
    int points = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && ++points == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

// Returns an error, an empty optional for the heading or a skipped labor line, or the item.
// m_priceUnclean and m_priceText are reset here so they describe only this line.
std::expected<std::optional<ImportedPart>, QString> TextPriceListReader::readLine(QByteArrayView bytes) {
    // A UTF-8 byte-order mark is no part of the first line's text.
    if (m_firstLine && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    m_firstLine = false;
    m_priceUnclean = false;
    m_priceText.clear();
    // A NUL byte or an endless line: a binary file, not a price list.
    if (bytes.size() > MaxLineLength || bytes.contains('\0'))
        return std::unexpected(notFormatted);
    // Columns are counted in characters, so a line saved in UTF-8 keeps its fields in place.
    const QString line = m_encoding == PriceFileEncoding::Utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes);
    // The heading words are compared with the letter case of the file.
    if (line.left(8) == QLatin1String("HVR Code")) {
        m_pentrac = true;
        // Turns a found index into a 1-based column. "Description" found at index 18 gives column
        // 19, the same as its fallback.
        const auto position = [&line](QLatin1StringView word, int fallback) {
            const qsizetype found = line.indexOf(word);
            return found >= 0 ? int(found) + 1 : fallback;
        };
        m_descColumn = position(QLatin1StringView("Description"), 19);
        m_unitColumn = position(QLatin1StringView("UM"), 54);
        m_priceColumn = position(QLatin1StringView(" Net-Price"), 56);
        return std::optional<ImportedPart>{};
    }
    // Once the heading has been read, every later line is treated as Pentrac, and labor lines are
    // then recognised by "M=" instead of "99".
    const bool labor = line.startsWith(m_pentrac ? QLatin1String("M=") : QLatin1String("99"));
    if (labor && m_skipLabor)
        return std::optional<ImportedPart>{};
    if (m_pentrac)
        return std::optional<ImportedPart>{pentracItem(line)};
    auto item = legacyItem(line);
    if (!item)
        return std::unexpected(item.error());
    return std::optional<ImportedPart>{std::move(*item)};
}

ImportedPart TextPriceListReader::pentracItem(const QString& line) {
    ImportedPart item;
    item.partno = Columns(line, 1, 18).trimmed();
    item.pentracPartName = item.partno;
    // The description is kept untrimmed in importedDesc and rawDescription, so words in it keep
    // their spaces.
    const QString raw = Columns(line, m_descColumn, 35);
    item.desc = raw.trimmed();
    item.descSpanish = item.desc;
    item.importedDesc = raw;
    item.rawDescription = raw;
    item.unit = Columns(line, m_unitColumn, 2).trimmed();
    m_priceText = Columns(line, m_priceColumn, 12);
    // A blank line is no price that could not be read: it stands as the empty item it gives.
    m_priceUnclean = !line.trimmed().isEmpty() && !IsCleanNumber(m_priceText);
    // A Pentrac price never fails the line: an unreadable text only sets m_priceUnclean, and a
    // non-finite value becomes 0.
    double price = TextToNumber(m_priceText);
    if (!std::isfinite(price))
        price = 0;
    // A unit of "C" divides the price by 100, so 250 becomes 2.5.
    if (item.unit == QLatin1String("C"))
        price /= 100.0;
    item.price = RoundTo(price, 3);
    return item;
}

std::expected<ImportedPart, QString> TextPriceListReader::legacyItem(const QString& line) const {
    ImportedPart item;
    // Fixed columns are used: part number in 1-6 (not trimmed), description in 8-45, price in
    // 47-57.
    item.partno = Columns(line, 1, 6);
    item.zorvan = item.partno;
    const QString desc = Columns(line, 8, 38);
    item.desc = desc;
    item.descSpanish = desc;
    item.importedDesc = desc;
    item.pentracPartName = QString();
    // The Zorvan price is read strictly: a text that is no plain decimal number ends the import.
    const QString priceText = Columns(line, 47, 11).trimmed();
    // Only a plain decimal number: toDouble alone also takes "1e30", "inf" and "nan".
    bool ok = false;
    const double price = IsCleanNumber(priceText) ? priceText.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(price))
        return std::unexpected(notFormatted);
    item.price = RoundTo(price, 3);
    return item;
}

// Reads one or two letters in base 26 with A=1: "AB" gives 1*26+2 = 28, "ZZ" gives 702. Anything
// else gives 0.
int ColumnNumber(const QString& letters) {
    const QString text = letters.trimmed().toUpper();
    if (text.isEmpty() || text.size() > 2)
        return 0;
    int number = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return 0;
        number = number * 26 + (c.unicode() - 'A' + 1);
    }
    return number;
}

// The inverse, for 1..702: 28 gives (27/26)=1, so 'A', then 27%26=1, so 'B', making "AB"; 702
// gives "ZZ".
QString ColumnLetters(int number) {
    if (number < 1 || number > 26 * 27)
        return {};
    QString text;
    if (number > 26)
        text += QChar(u'A' + (number - 1) / 26 - 1);
    text += QChar(u'A' + (number - 1) % 26);
    return text;
}

std::expected<void, QString> ReadSpreadsheetPriceRows(const QString& path, const SpreadsheetColumns& columns,
                                                      const std::function<bool(SpreadsheetPriceRow&)>& take) {
    // Negative or missing columns read as empty, so a short row is never indexed out of range.
    const auto cell = [](const QStringList& row, int column) {
        return column >= 0 && column < row.size() ? row.at(column) : QString();
    };
    auto read = ReadSpreadsheetRows(path, {columns.partName, columns.description, columns.price},
                                    [&](qint64 rowIndex, const QStringList& cells) {
                                        if (rowIndex == 0) // the heading
                                            return true;
                                        const QString name = cell(cells, columns.partName);
                                        // A row with a blank part name is answered with false.
                                        // Otherwise take's answer is passed back.
                                        if (name.trimmed().isEmpty())
                                            return false;
                                        SpreadsheetPriceRow row;
                                        // rowIndex counts from 0 at the heading, so rowIndex 2 is
                                        // reported as row 3.
                                        row.rowNumber = rowIndex + 1;
                                        ImportedPart& item = row.item;
                                        // Part names are cut to 18 characters, the same width as
                                        // the Pentrac text column.
                                        item.pentracPartName = name.left(18);
                                        item.partno = item.pentracPartName;
                                        item.desc = cell(cells, columns.description).trimmed();
                                        item.descSpanish = item.desc;
                                        item.importedDesc = item.desc;
                                        row.priceText = cell(cells, columns.price);
                                        // A number cell may read "1.5E-05"; a text cell must be plain.
                                        bool number = false;
                                        (void)row.priceText.trimmed().toDouble(&number);
                                        // "1.5E-05" parses as a number and so is not flagged as
                                        // unclean, while "abc" is flagged. In both cases the price
                                        // comes from TextToNumber, and a non-finite value becomes
                                        // 0.
                                        row.priceUnclean = !number && !IsCleanNumber(row.priceText);
                                        const double price = TextToNumber(row.priceText);
                                        item.price = RoundTo(std::isfinite(price) ? price : 0.0, 3);
                                        return take(row);
                                    });
    if (!read)
        return std::unexpected(read.error());
    return {};
}

std::expected<QList<ImportedPart>, QString> ReadSpreadsheetPriceList(const QString& path,
                                                                     const SpreadsheetColumns& columns) {
    QList<ImportedPart> items;
    // Keeps every row, flagged or not. Any read error is passed on in place of the list.
    auto read = ReadSpreadsheetPriceRows(path, columns, [&items](SpreadsheetPriceRow& row) {
        items.append(std::move(row.item));
        return true;
    });
    if (!read)
        return std::unexpected(read.error());
    return items;
}
