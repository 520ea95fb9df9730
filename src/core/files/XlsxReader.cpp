/*
 * Reads the first worksheet of an .xlsx workbook wholly into memory. FindXlsxSheetParts reads only
 * the workbook and its relationships part from the zip to learn which parts hold the first
 * worksheet and the shared strings. ReadXlsx then opens the zip a second time for just those
 * parts, each held to kXlsxMaxEntryBytes. It parses the shared strings into a list and builds the
 * grid from the sheet, looking string cells up by their index in that list. DecodeXlsxEscapes and
 * ParseCellReference are also used by the streaming reader in XlsxRows.cpp, so both readers decode
 * cells the same way.
 */
#include "files/XlsxReader.h"
#include "files/XlsxZip.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace {

// Every workbook the reader accepts must hold both of these parts; FindFirstWorksheet fails
// without either.
const QString kWorkbookPath = QStringLiteral("xl/workbook.xml");
const QString kWorkbookRelsPath = QStringLiteral("xl/_rels/workbook.xml.rels");

QString Failure(const QString& path, const QString& reason) {
    return XlsxFailure(path, reason);
}

// Reads the wanted entries of the zip file; every other entry is skipped unread.
std::expected<QHash<QString, QByteArray>, QString> ReadZipEntries(const QString& path, const QSet<QString>& wanted,
                                                                  qint64 maxBytes) {
    // Each call opens the zip afresh and reads its entries in order from the start, which is why
    // ReadXlsx opens it twice.
    auto opened = OpenXlsxZip(path);
    if (!opened)
        return std::unexpected(opened.error());
    XlsxArchive zip = std::move(*opened);

    QHash<QString, QByteArray> found;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // An entry read with ARCHIVE_WARN is still used; the loop ends at ARCHIVE_EOF or on any
    // failure, and the status check after it tells the two apart.
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        const QString name = XlsxEntryName(entry);
        // Only the first entry of a wanted name is kept; a later entry of the same name is
        // skipped, as are entries not asked for.
        if (!wanted.contains(name) || found.contains(name)) {
            archive_read_data_skip(zip.get());
            continue;
        }
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const la_ssize_t got = archive_read_data(zip.get(), buffer, sizeof buffer);
            if (got == 0)
                break;
            // A negative count is a read error within this entry, so nothing of it is kept.
            if (got < 0)
                return std::unexpected(Failure(path, QStringLiteral("the part \"%1\" is damaged").arg(name)));
            // The size the entry claims is not trusted: what is counted here is what it unpacks to.
            if (data.size() + got > maxBytes)
                return std::unexpected(
                    Failure(path, QStringLiteral("the part \"%1\" is too large: it unpacks to more than %2 MB")
                                      .arg(name)
                                      .arg(maxBytes >> 20)));
            // Because the check comes before appending, data never exceeds maxBytes; the limit is
            // reported in whole MB, so kXlsxMaxIndexBytes shows as 4.
            data.append(buffer, static_cast<qsizetype>(got));
        }
        found.insert(name, data);
    }
    // Any status but ARCHIVE_EOF means reading a header failed, so even the entries already found
    // are not returned.
    if (status != ARCHIVE_EOF)
        return std::unexpected(Failure(path, QStringLiteral("it is not a valid .xlsx file")));
    return found;
}

} // namespace

// Excel writes characters that XML cannot hold as "_xHHHH_" (and a literal "_x" as "_x005F_x").
QString DecodeXlsxEscapes(const QString& text) {
    // Without "_x" nothing can be an escape, and the text is returned as it is.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, "_x", four hex digits and "_": "_x0041_" becomes "A".
        // After a match i moves past the whole escape, so "_x005F_x0041_" gives "_" and then the
        // plain text "x0041_", that is the literal "_x0041_".
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            // Four characters that are not hex leave ok false, and the underscore is copied as an
            // ordinary character.
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

namespace {

QString DecodeEscapes(const QString& text) {
    return DecodeXlsxEscapes(text);
}

// The text of an <si> or <is> element: its <t> parts, leaving out phonetic runs (<rPh>).
QString ReadRichText(QXmlStreamReader& xml) {
    QString text;
    // depth counts open elements from the <si> or <is> the reader stands on, so it starts at 1;
    // the end tag of that element brings it to 0 and leaves the reader just past it.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // readElementText consumes the <t> end tag and skipCurrentElement the <rPh> one, so
            // only other elements, such as runs, raise depth, and their end tags lower it again.
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::SkipChildElements);
            else if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return DecodeEscapes(text);
}

// The <sheet> element's r:id is matched by its local name with any non-empty namespace, so the
// prefix the file uses does not matter, while an unprefixed id attribute is passed over; empty
// when there is none.
QString RelationshipId(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    return QString();
}

struct Relationship {
    QString type;
    QString target;
};

// Targets are relative to xl/, where the workbook part lives, unless they start with '/', which
// makes them relative to the zip's root: "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml"
// both give "xl/worksheets/sheet1.xml". cleanPath folds "." and "..", so the result can be
// compared with entry names.
QString ResolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

using SheetParts = XlsxSheetParts;

// The first <sheet> in workbook order whose relationship is a worksheet wins; a sheet whose id is
// unknown gets an empty Relationship and, like one of another type, is passed over.
std::expected<SheetParts, QString> FindFirstWorksheet(const QString& path, const QHash<QString, QByteArray>& parts) {
    if (!parts.contains(kWorkbookPath) || !parts.contains(kWorkbookRelsPath))
        return std::unexpected(Failure(path, QStringLiteral("it is not a valid .xlsx file")));

    QHash<QString, Relationship> relationships;
    QString sharedStrings;
    QXmlStreamReader rels(parts.value(kWorkbookRelsPath));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes attributes = rels.attributes();
            const Relationship relationship{attributes.value(QLatin1String("Type")).toString(),
                                            ResolveTarget(attributes.value(QLatin1String("Target")).toString())};
            relationships.insert(attributes.value(QLatin1String("Id")).toString(), relationship);
            // If several relationships have the shared strings type, the last one read is used.
            if (relationship.type.endsWith(QLatin1String("/sharedStrings")))
                sharedStrings = relationship.target;
        }
    }
    // The reader stops at its first error and then reports atEnd, so the loop above ends and the
    // error is caught here.
    if (rels.hasError())
        return std::unexpected(Failure(path, QStringLiteral("its list of parts is damaged")));

    QXmlStreamReader workbook(parts.value(kWorkbookPath));
    while (!workbook.atEnd()) {
        if (workbook.readNext() != QXmlStreamReader::StartElement || workbook.name() != QLatin1String("sheet"))
            continue;
        const Relationship relationship = relationships.value(RelationshipId(workbook.attributes()));
        if (relationship.type.endsWith(QLatin1String("/worksheet")))
            return SheetParts{relationship.target, sharedStrings};
    }
    if (workbook.hasError())
        return std::unexpected(Failure(path, QStringLiteral("its workbook part is damaged")));
    return std::unexpected(QStringLiteral("A worksheet could not be found in the spreadsheet."));
}

std::expected<QStringList, QString> ReadSharedStrings(const QString& path, const QByteArray& data) {
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
            // The check comes before appending, so a part with exactly kSheetMaxSharedStrings
            // items is accepted and one more is refused. ReadRichText leaves the reader past
            // </si>, so the loop carries on with the next item.
            if (strings.size() >= kSheetMaxSharedStrings)
                return std::unexpected(
                    Failure(path, QStringLiteral("it is too large: it has more than %1 shared strings, and a sheet the "
                                                 "program reads may have at most that many")
                                      .arg(QLocale(QLocale::English).toString(kSheetMaxSharedStrings))));
            strings.append(ReadRichText(xml));
        }
    }
    if (xml.hasError())
        return std::unexpected(Failure(path, QStringLiteral("its shared strings are damaged")));
    return strings;
}

// Builds the grid in one pass over the sheet XML. row and column carry over from cell to cell, so
// elements without a reference continue from the last one, and the widths from <col> elements are
// gathered along the way.
std::expected<SpreadsheetSheet, QString> ReadSheet(const QString& path, const QByteArray& data,
                                                   const QStringList& sharedStrings) {
    SpreadsheetGridBuilder grid;
    QList<double> widths;
    // Counts accepted <col> elements only; once more than kSpreadsheetMaxColumns have been
    // accepted, further ones are ignored.
    int columnRanges = 0;
    QXmlStreamReader xml(data);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("col")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            bool minOk = false, maxOk = false, widthOk = false;
            const int first = attributes.value(QLatin1String("min")).toInt(&minOk);
            const int last = attributes.value(QLatin1String("max")).toInt(&maxOk);
            const double width = attributes.value(QLatin1String("width")).toDouble(&widthOk);
            // Widths of the columns that hold cells are what matters; a range to the sheet's end is
            // cut there rather than filling a list of sixteen thousand.
            if (minOk && maxOk && widthOk && first >= 1 && first <= last && first <= kSpreadsheetMaxColumns &&
                ++columnRanges <= kSpreadsheetMaxColumns) {
                // A range is cut at the column limit and at 1024 columns past its start: min=3,
                // max=16384 sets at most columns 3 to 1027. Columns that no range names keep the
                // width 0.0.
                const int end = std::min({last, kSpreadsheetMaxColumns, first + 1024});
                if (widths.size() < end)
                    widths.resize(end, 0.0);
                for (int c = first; c <= end; ++c)
                    widths[c - 1] = width;
            }
            continue;
        }
        if (xml.name() == QLatin1String("row")) {
            const QStringView number = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            // A <row> without r follows the previous one. Before any row, row is -1, so a first
            // unnumbered row is row 0; r="5" gives row 4.
            row = number.isEmpty() ? row + 1 : number.toInt(&ok) - 1;
            if (!ok || row < 0 || row >= kSpreadsheetMaxRows)
                return std::unexpected(Failure(path, QStringLiteral("it has a row number that is not valid")));
            // Reset so that the first cell without a reference in this row lands in column 0.
            column = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;

        const QXmlStreamAttributes attributes = xml.attributes();
        const QString reference = attributes.value(QLatin1String("r")).toString();
        if (reference.isEmpty()) {
            // A cell without r that comes before any row element is put in row 0; otherwise it
            // takes the next column of the current row.
            row = std::max(row, 0);
            ++column;
        } else if (!ParseCellReference(reference, &row, &column)) {
            return std::unexpected(Failure(
                path, QStringLiteral("it has a cell reference \"%1\" that is not valid").arg(reference.left(20))));
        }
        if (column >= kSpreadsheetMaxColumns)
            return std::unexpected(Failure(path, QStringLiteral("it has more columns than a worksheet can hold")));

        const QStringView type = attributes.value(QLatin1String("t"));
        QString value;
        QString inlineText;
        // readNextStartElement walks the children of <c> and returns false at its end tag, leaving
        // the reader there for the outer loop.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText(QXmlStreamReader::SkipChildElements);
            else if (xml.name() == QLatin1String("is"))
                inlineText = ReadRichText(xml);
            else
                xml.skipCurrentElement(); // the formula itself; its stored result is in <v>
        }

        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || index >= sharedStrings.size())
                return std::unexpected(
                    Failure(path, QStringLiteral("a cell refers to a shared string that is missing")));
            text = sharedStrings.at(index);
        } else if (type == QLatin1String("inlineStr")) {
            text = inlineText;
        } else if (type == QLatin1String("b")) {
            // Only "1" after trimming is TRUE and any other value FALSE, but an empty <v> leaves
            // the cell empty.
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            if (value.isEmpty())
                text.clear();
        } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) {
            // These types are kept as their stored text, with escapes decoded.
            text = DecodeEscapes(value);
        } else if (!value.isEmpty()) { // a number
            bool ok = false;
            const double number = value.toDouble(&ok);
            // A value that does not parse as a number is kept as written rather than dropped.
            text = ok ? SpreadsheetNumberText(number) : value;
        }
        grid.set(row, column, text); // empty cells (formatting only) do not extend the sheet
        // The builder is asked after every cell, so reading stops at the first cell for which it
        // reports a size problem instead of after the whole part.
        if (const QString problem = grid.sizeProblem(); !problem.isEmpty())
            return std::unexpected(Failure(path, problem));
    }
    if (xml.hasError())
        return std::unexpected(Failure(path, QStringLiteral("its worksheet is damaged")));
    SpreadsheetSheet sheet;
    sheet.rows = grid.take();
    sheet.columnWidths = std::move(widths);
    return sheet;
}

} // namespace

// Up to four ASCII letters are read so that a fourth is seen and refused before the column number
// grows further; lowercase counts as uppercase. "B3": B gives 2 and the digits give 3, written out
// as row 2, column 1. "AA10": 1*26+1 gives 27, so column 26, row 9.
bool ParseCellReference(QStringView reference, int* row, int* column) {
    qsizetype i = 0;
    qint64 columnNumber = 0;
    while (i < reference.size() && i < 4 && reference[i].isLetter() && reference[i].unicode() < 128) {
        columnNumber = columnNumber * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || columnNumber > kSpreadsheetMaxColumns)
        return false;
    const QStringView digits = reference.sliced(i);
    // The digits must number 1 to 7 with no leading zero, so "A0" and "A01" are refused and
    // rowNumber cannot overflow before the limit check.
    if (digits.isEmpty() || digits.size() > 7 || digits[0] == QLatin1Char('0'))
        return false;
    qint64 rowNumber = 0;
    for (QChar digit : digits) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
            return false;
        rowNumber = rowNumber * 10 + (digit.unicode() - '0');
    }
    // The outputs are written only after every check has passed, so on false the caller's row and
    // column keep their values.
    if (rowNumber > kSpreadsheetMaxRows)
        return false;
    *row = static_cast<int>(rowNumber - 1);
    *column = static_cast<int>(columnNumber - 1);
    return true;
}

std::expected<XlsxSheetParts, QString> FindXlsxSheetParts(const QString& path) {
    // Checked first so that a missing file gets its own message instead of failing when the zip is
    // opened.
    if (!QFile::exists(path))
        return std::unexpected(Failure(path, QStringLiteral("the file does not exist")));
    // Only the two small index parts are unpacked here, under kXlsxMaxIndexBytes, before anything
    // large is read.
    const auto index = ReadZipEntries(path, {kWorkbookPath, kWorkbookRelsPath}, kXlsxMaxIndexBytes);
    if (!index)
        return std::unexpected(index.error());
    return FindFirstWorksheet(path, *index);
}

std::expected<SpreadsheetSheet, QString> ReadXlsx(const QString& path) {
    const auto parts = FindXlsxSheetParts(path);
    if (!parts)
        return std::unexpected(parts.error());

    QSet<QString> wanted{parts->sheet};
    // An empty name means the relationships list no shared strings; it is left out of wanted, and
    // contains() on the empty name below is then false.
    if (!parts->sharedStrings.isEmpty())
        wanted.insert(parts->sharedStrings);
    const auto contents = ReadZipEntries(path, wanted, kXlsxMaxEntryBytes);
    if (!contents)
        return std::unexpected(contents.error());
    // The part the relationships name may still be absent from the zip.
    if (!contents->contains(parts->sheet))
        return std::unexpected(QStringLiteral("A worksheet could not be found in the spreadsheet."));

    QStringList sharedStrings;
    // A shared strings part that is named but absent leaves the list empty, so any cell of type
    // "s" then fails as referring to a missing string.
    if (contents->contains(parts->sharedStrings)) {
        auto strings = ReadSharedStrings(path, contents->value(parts->sharedStrings));
        if (!strings)
            return std::unexpected(strings.error());
        sharedStrings = std::move(*strings);
    }
    return ReadSheet(path, contents->value(parts->sheet), sharedStrings);
}
