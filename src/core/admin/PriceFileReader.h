#pragma once

#include "admin/ImportedPart.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class QIODevice;

// The price files of the distributor: the Pentrac list (a heading line "HVR Code" and fixed
// columns it places), the older Zorvan list (fixed columns, no heading) and a spreadsheet with
// the part name, description and price in chosen columns. Every reader takes its file as
// hostile: any bytes give items or a clear failure, never a crash.

// How the bytes of a text price list are characters. Files come from the ordering system in
// Windows-1252, or saved again by an editor in UTF-8.
enum class PriceFileEncoding { Windows1252, Utf8 };

// Looks at a file's bytes chunk by chunk: UTF-8 when they are valid UTF-8 and hold at least one
// non-ASCII byte (a byte-order mark counts), else Windows-1252 (every byte is a character).
class PriceFileEncodingDetector {
public:
    void add(QByteArrayView bytes);
    PriceFileEncoding encoding() const;

private:
    int m_pending = 0;    // continuation bytes still expected
    uchar m_lower = 0x80; // the range the next continuation byte must fall in
    uchar m_upper = 0xBF;
    bool m_nonAscii = false;
    bool m_invalid = false;
};

// The encoding of the whole device, read from its current position to its end; the position is
// put back afterwards.
PriceFileEncoding DetectPriceFileEncoding(QIODevice& device);

// What a first pass over a text price list tells before its items are read: the encoding, and
// whether a heading line makes it a Pentrac list. False when a line is longer than any price list
// has (the reading then fails on it).
struct PriceFileScan {
    PriceFileEncoding encoding = PriceFileEncoding::Windows1252;
    bool heading = false;
};
PriceFileScan ScanPriceFile(QIODevice& device);

// Splits a text file into lines at CR LF, LF or a CR alone, reading it in chunks.
class PriceFileLines {
public:
    explicit PriceFileLines(QIODevice& device)
        : m_device(device) {}
    // The next line without its line end; nullopt at the end of the file. A line longer than
    // maxLength ends the reading with tooLong() set.
    std::optional<QByteArray> next(qsizetype maxLength);
    bool tooLong() const { return m_tooLong; }
    qint64 lineNumber() const { return m_lineNumber; } // of the line last returned, from 1

private:
    bool fill();
    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_end = false;
    bool m_tooLong = false;
    qint64 m_lineNumber = 0;
};

// Whether the text is a plain decimal number: an optional sign, digits with at most one point,
// nothing else but blanks around it. Exponents, thousands separators, decimal commas and words
// are not.
bool IsCleanNumber(QStringView text);

// Reads a text price list line by line. Lines before a heading line are Zorvan lines; the
// heading switches to Pentrac columns.
class TextPriceListReader {
public:
    // Labor lines ("M=" in a Pentrac list, "99" in a Zorvan list) are skipped when the labor
    // comes from the material database instead.
    explicit TextPriceListReader(bool skipLaborLines, PriceFileEncoding encoding = PriceFileEncoding::Windows1252)
        : m_skipLabor(skipLaborLines)
        , m_encoding(encoding) {}

    // One line without its line end. An item, nothing (the heading, a skipped labor line), or
    // the failure that makes the file unusable.
    std::expected<std::optional<ImportedPart>, QString> readLine(QByteArrayView line);

    // Whether the price of the item last returned was read leniently: its field held no plain
    // number (a blank field, a word, "12,50", "1e5"), so the price is what could be made of it.
    bool lastPriceUnclean() const { return m_priceUnclean; }
    // The text of the price field of the item last returned.
    QString lastPriceText() const { return m_priceText; }

    bool pentracMode() const { return m_pentrac; }
    int descriptionColumn() const { return m_descColumn; }
    int unitColumn() const { return m_unitColumn; }
    int priceColumn() const { return m_priceColumn; }

    // The longest line a price list may hold; a longer one means the file is no price list.
    static constexpr qsizetype MaxLineLength = 4096;

private:
    std::expected<ImportedPart, QString> legacyItem(const QString& line) const;
    ImportedPart pentracItem(const QString& line);

    bool m_skipLabor;
    PriceFileEncoding m_encoding;
    bool m_firstLine = true;
    bool m_priceUnclean = false;
    QString m_priceText;
    bool m_pentrac = false;
    // 1-based columns; before a heading the Zorvan layout.
    int m_descColumn = 8;
    int m_unitColumn = 54;
    int m_priceColumn = 47;
};

// The three columns of a spreadsheet price list, 0-based (A is 0).
struct SpreadsheetColumns {
    int partName = 1;
    int description = 2;
    int price = 5;
};

// The spreadsheet column number of a column name ("A" gives 1, "Z" 26, "AA" 27); 0 for a text
// that is no column name of one or two letters.
int ColumnNumber(const QString& letters);
// The column name of a 1-based column number ("B" for 2); empty outside 1 to 702.
QString ColumnLetters(int number);

// The items of a spreadsheet price list: the first worksheet's rows after the heading row, up to
// the first row without a part name. The failure is a one-line reason.
std::expected<QList<ImportedPart>, QString> ReadSpreadsheetPriceList(const QString& path,
                                                                     const SpreadsheetColumns& columns);

// One item of a spreadsheet price list as it is read.
struct SpreadsheetPriceRow {
    ImportedPart item;
    qint64 rowNumber = 0;      // 1-based, as the spreadsheet shows it
    bool priceUnclean = false; // the price cell held no number
    QString priceText;         // the price cell as it stood
};

// The same items handed over one at a time as the sheet is read, so that a sheet of any length
// is never held whole. The callback returns false to stop the reading (an abort).
std::expected<void, QString> ReadSpreadsheetPriceRows(const QString& path, const SpreadsheetColumns& columns,
                                                      const std::function<bool(SpreadsheetPriceRow&)>& row);
