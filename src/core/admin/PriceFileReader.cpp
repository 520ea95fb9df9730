#include "PriceFileReader.h"

#include "files/SpreadsheetReader.h"
#include "shared/NumberText.h"
#include "shared/Windows1252.h"

#include <cmath>

namespace {

const QString notFormatted = QStringLiteral("Import file not correctly formatted.");

// count characters from the 1-based column, fewer when the line ends first
QString Columns(const QString& line, int column, int count) {
    return line.mid(column - 1, count);
}

} // namespace

std::expected<std::optional<ImportedPart>, QString> TextPriceListReader::readLine(QByteArrayView bytes) {
    // A NUL byte or an endless line: a binary file, not a price list.
    if (bytes.size() > MaxLineLength || bytes.contains('\0'))
        return std::unexpected(notFormatted);
    const QString line = FromWindows1252(bytes);
    // The heading words are compared with the letter case of the file.
    if (line.left(8) == QLatin1String("HVR Code")) {
        m_pentrac = true;
        const auto position = [&line](QLatin1StringView word, int fallback) {
            const qsizetype found = line.indexOf(word);
            return found >= 0 ? int(found) + 1 : fallback;
        };
        m_descColumn = position(QLatin1StringView("Description"), 19);
        m_unitColumn = position(QLatin1StringView("UM"), 54);
        m_priceColumn = position(QLatin1StringView(" Net-Price"), 56);
        return std::optional<ImportedPart>{};
    }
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

ImportedPart TextPriceListReader::pentracItem(const QString& line) const {
    ImportedPart item;
    item.partno = Columns(line, 1, 18).trimmed();
    item.pentracPartName = item.partno;
    const QString raw = Columns(line, m_descColumn, 35);
    item.desc = raw.trimmed();
    item.descSpanish = item.desc;
    item.importedDesc = raw;
    item.rawDescription = raw;
    item.unit = Columns(line, m_unitColumn, 2).trimmed();
    double price = TextToNumber(Columns(line, m_priceColumn, 12));
    if (!std::isfinite(price))
        price = 0;
    if (item.unit == QLatin1String("C"))
        price /= 100.0;
    item.price = RoundTo(price, 3);
    return item;
}

std::expected<ImportedPart, QString> TextPriceListReader::legacyItem(const QString& line) const {
    ImportedPart item;
    item.partno = Columns(line, 1, 6);
    item.zorvan = item.partno;
    const QString desc = Columns(line, 8, 38);
    item.desc = desc;
    item.descSpanish = desc;
    item.importedDesc = desc;
    item.pentracPartName = QString();
    // The Zorvan price is read strictly: a text that is no plain decimal number ends the import.
    const QString priceText = Columns(line, 47, 11).trimmed();
    bool ok = false;
    const double price = priceText.toDouble(&ok);
    if (!ok || !std::isfinite(price))
        return std::unexpected(notFormatted);
    item.price = RoundTo(price, 3);
    return item;
}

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

QString ColumnLetters(int number) {
    if (number < 1 || number > 26 * 27)
        return {};
    QString text;
    if (number > 26)
        text += QChar(u'A' + (number - 1) / 26 - 1);
    text += QChar(u'A' + (number - 1) % 26);
    return text;
}

std::expected<QList<ImportedPart>, QString> ReadSpreadsheetPriceList(const QString& path,
                                                                     const SpreadsheetColumns& columns) {
    auto sheet = ReadSpreadsheet(path);
    if (!sheet)
        return std::unexpected(sheet.error());
    const auto cell = [](const QStringList& row, int column) {
        return column >= 0 && column < row.size() ? row.at(column) : QString();
    };
    QList<ImportedPart> items;
    for (qsizetype r = 1; r < sheet->rows.size(); ++r) {
        const QStringList& row = sheet->rows.at(r);
        const QString name = cell(row, columns.partName);
        if (name.trimmed().isEmpty())
            break;
        ImportedPart item;
        item.pentracPartName = name.left(18);
        item.partno = item.pentracPartName;
        item.desc = cell(row, columns.description).trimmed();
        item.descSpanish = item.desc;
        item.importedDesc = item.desc;
        const double price = TextToNumber(cell(row, columns.price));
        item.price = RoundTo(std::isfinite(price) ? price : 0.0, 3);
        items.append(std::move(item));
    }
    return items;
}
