#pragma once

#include "admin/ImportedPart.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The price files of the distributor: the Pentrac list (a heading line "HVR Code" and fixed
// columns it places), the older Zorvan list (fixed columns, no heading) and a spreadsheet with
// the part name, description and price in chosen columns. Every reader takes its file as
// hostile: any bytes give items or a clear failure, never a crash.

// Reads a text price list line by line. Lines before a heading line are Zorvan lines; the
// heading switches to Pentrac columns.
class TextPriceListReader {
public:
    // Labor lines ("M=" in a Pentrac list, "99" in a Zorvan list) are skipped when the labor
    // comes from the material database instead.
    explicit TextPriceListReader(bool skipLaborLines)
        : m_skipLabor(skipLaborLines) {}

    // One line without its line end. An item, nothing (the heading, a skipped labor line), or
    // the failure that makes the file unusable.
    std::expected<std::optional<ImportedPart>, QString> readLine(QByteArrayView line);

    bool pentracMode() const { return m_pentrac; }
    int descriptionColumn() const { return m_descColumn; }
    int unitColumn() const { return m_unitColumn; }
    int priceColumn() const { return m_priceColumn; }

    // The longest line a price list may hold; a longer one means the file is no price list.
    static constexpr qsizetype MaxLineLength = 4096;

private:
    std::expected<ImportedPart, QString> legacyItem(const QString& line) const;
    ImportedPart pentracItem(const QString& line) const;

    bool m_skipLabor;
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
