/*
 * Writes the open price book's parts to a text file (column lines, fixed layout, CSV or MEP list)
 * or to a spreadsheet. RunExport checks the folder and name and builds the query from the Parts
 * columns the book has. It maps each wanted field to its result column and reads the heading from
 * the system table. It then hands the rows to WriteText with a LineMaker, or to WriteSpreadsheet.
 * LineMaker turns one row into one line, padding, trimming, quoting and neutralising cells as the
 * choices say. Both writers report progress every 100 rows and hand the finished file to the
 * prompter to open.
 */
#include "PartsExport.h"

#include "AnsiTextFile.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "files/SpreadsheetWriter.h"
#include "shared/DateText.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"
#include "shared/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <filesystem>

namespace {

// The first line of every non-MEP text export and the first row of every spreadsheet.
const QString bookTitle = QStringLiteral("Halvorn Fire & Fabrication Price Book    Net Price List");
const QString notCreated = QStringLiteral("FILE NOT CREATED");
// Status goes out on rows 0, 100, 200 and so on.
constexpr int statusEvery = 100;

// The fields an export reads, in this order.
enum Field {
    // The enumerators must stay in the order of FieldNames, since RunExport looks up wanted.at(f)
    // for each f.
    PartnoField,
    ZorvanField,
    PentracField,
    AbbrField,
    SizesField,
    DescField,
    FinishField,
    PriceField,
    ListnoField,
    FieldCount
};
using RowValues = std::array<QVariant, FieldCount>;

// Any column not listed here falls through to PartnoField.
Field FieldOf(ExportColumn column) {
    switch (column) {
    case ExportColumn::Zorvan:
        return ZorvanField;
    case ExportColumn::Pentrac:
        return PentracField;
    case ExportColumn::Abbr:
        return AbbrField;
    case ExportColumn::Sizes:
        return SizesField;
    case ExportColumn::Desc:
        return DescField;
    case ExportColumn::Finish:
        return FinishField;
    case ExportColumn::Price:
        return PriceField;
    case ExportColumn::Listno:
        return ListnoField;
    }
    return PartnoField;
}

QStringList FieldNames(bool spanish) {
    // With Spanish chosen, Desc_Spanish takes the DescField slot, so all later code reads it as
    // the description.
    return {QStringLiteral("Partno"),          QStringLiteral("Zorvan"),
            QStringLiteral("PentracPartName"), QStringLiteral("Abbr"),
            QStringLiteral("Sizes"),           spanish ? QStringLiteral("Desc_Spanish") : QStringLiteral("Desc"),
            QStringLiteral("Finish"),          QStringLiteral("Price"),
            QStringLiteral("ListNo")};
}

// Cells that "Remove preceding and  trailing spaces" trims (sizes and list numbers keep theirs).
bool TrimmedColumn(ExportColumn column) {
    return column != ExportColumn::Sizes && column != ExportColumn::Listno;
}

bool IsBlank(QChar c) {
    // Control characters below 0x20 count as blanks as well as Unicode spaces.
    return c.isSpace() || c.unicode() < 0x20;
}

// A price right-aligned in its cell; a longer price widens its cell rather than lose digits.
QString priceCell(const QVariant& value, int width) {
    // With width 9, "123.45" becomes "   123.45"; a text of 9 or more characters is returned
    // whole.
    const QString text = PriceText(value);
    return text.size() >= width ? text : PadLeft(text, width);
}

// A text cell that a spreadsheet would run as a formula (it starts with "=", "+", "-" or "@")
// gets an apostrophe in front, which spreadsheets take as "text follows" and do not show.
QString neutralised(const QString& text) {
    // Leading blanks are skipped and the apostrophe goes after them: "  -5 mm" becomes "  '-5 mm".
    qsizetype first = 0;
    while (first < text.size() && IsBlank(text.at(first)))
        ++first;
    if (first < text.size() && QStringView(u"=+-@").contains(text.at(first)))
        return text.left(first) + QLatin1Char('\'') + text.mid(first);
    return text;
}

// The lines of a text export: heading lines and one line per part.
class LineMaker {
public:
    // CSV settings cover both CSV and MEP. Quoting needs the control shown and chosen, and
    // trimming applies only in CSV. Part numbers are 18 wide when the book is keyed by part names,
    // else 6. m_choices is held by reference, so the maker must not outlive the choices.
    LineMaker(const ExportChoices& choices, const ExportControls& controls, const ExportBook& book)
        : m_choices(choices)
        , m_fixedLayout(ExportHasFixedLayout(book.formatVersion))
        , m_csv(choices.mode == ExportMode::Csv || choices.mode == ExportMode::Mep)
        , m_quoted(controls.quotesVisible && choices.quotes)
        , m_trim(m_csv && choices.removeSpaces)
        , m_partWidth(book.keyedByPartNames ? 18 : 6)
        , m_printed(choices.boxes.printed()) {}

    QStringList heading(const QString& headingLine) const {
        // An MEP list has at most one heading line: each column's csvTitle is appended as it
        // stands, then a final comma is dropped.
        if (m_choices.mode == ExportMode::Mep) {
            if (!m_choices.title)
                return {};
            QString titles;
            for (const ExportColumn column : m_printed)
                titles += QString::fromUtf8(ExportColumnOf(column).csvTitle);
            if (titles.endsWith(QLatin1Char(',')))
                titles.chop(1);
            return {titles};
        }
        QStringList lines{bookTitle, headingLine};
        if (m_fixedLayout) {
            lines << PadRight(QStringLiteral("PartNo"), m_partWidth) +
                         (m_choices.price2nd
                              ? QStringLiteral("       Price   Description")
                              : QStringLiteral("   Description                                    Price"));
            // The rule spans one fixed-layout line: 61 dashes for part width 6, 73 for 18.
            lines << QString(m_partWidth + 55, QLatin1Char('-'));
            return lines;
        }
        QString captions;
        int width = 0;
        // Each caption takes its column width plus one separator space, aligned as the column is.
        // The rule drops the last space: widths 6 and 40 give 48 caption characters and a 47-dash
        // rule.
        for (const ExportColumn column : m_printed) {
            const ExportColumnSpec& spec = ExportColumnOf(column);
            const QString caption = QString::fromUtf8(spec.textCaption);
            captions += spec.rightAligned ? PadLeft(caption, spec.width + 1) : PadRight(caption, spec.width + 1);
            width += spec.width + 1;
        }
        lines << captions << QString(std::max(width - 1, 0), QLatin1Char('-'));
        return lines;
    }

    // The part's line; nothing for a part an MEP list leaves out.
    std::optional<QString> line(const RowValues& row) const {
        // The fixed layout ignores the chosen columns and the MEP skip.
        if (m_fixedLayout)
            return fixedLayoutLine(row);
        // An MEP list leaves out parts with a blank list number; WriteText counts only lines it
        // writes.
        if (m_choices.mode == ExportMode::Mep && FieldRawText(row[ListnoField]).trimmed().isEmpty())
            return std::nullopt;
        QString line;
        for (const ExportColumn column : m_printed) {
            line += cell(column, row[FieldOf(column)]);
            line += QLatin1Char(' ');
            // Each time, the whole line so far loses blanks at both ends before the comma. So
            // padding never reaches the CSV even without the trim choice: "AB    " becomes "AB,".
            if (m_csv) {
                // The line so far loses its surrounding blanks before each comma.
                qsizetype end = line.size();
                while (end > 0 && IsBlank(line.at(end - 1)))
                    --end;
                qsizetype start = 0;
                while (start < end && IsBlank(line.at(start)))
                    ++start;
                line = line.mid(start, end - start);
                line += QLatin1Char(',');
            }
        }
        // The final comma goes, so n columns are joined by n - 1 commas.
        if (m_csv && line.endsWith(QLatin1Char(',')))
            line.chop(1);
        return line;
    }

private:
    QString cell(ExportColumn column, const QVariant& value) const {
        const ExportColumnSpec& spec = ExportColumnOf(column);
        const bool description = column == ExportColumn::Desc;
        QString text;
        // A quoted description skips padding, trimming and csvCell, since it is already a finished
        // field.
        if (description && m_quoted)
            return quotedDescription(value);
        if (column == ExportColumn::Price)
            text = priceCell(value, spec.width);
        else
            text = PadRight(value, spec.width);
        // Trimming spares sizes and list numbers, as TrimmedColumn decides.
        if (m_trim && TrimmedColumn(column))
            text = text.trimmed();
        return m_csv ? csvCell(text, description, column == ExportColumn::Price) : text;
    }

    // Line breaks are removed and the text trimmed. It is neutralised only for CSV, yet wrapped in
    // quotes in every mode.
    QString quotedDescription(const QVariant& value) const {
        // Quotes inside the description are doubled, so that the field ends where it should.
        QString text = RemoveLineBreaks(FieldRawText(value)).trimmed();
        if (m_csv)
            text = neutralised(text);
        return QLatin1Char('"') + DoubleQuotes(text) + QLatin1Char('"');
    }

    // A CSV field never carries a comma of its own: descriptions get the replacement character,
    // and any other field that holds one (a price with a thousands separator) is quoted.
    QString csvCell(QString text, bool description, bool price = false) const {
        // Prices are not neutralised, so a negative price such as "-5.00" stays a number to a
        // spreadsheet.
        if (!price)
            text = neutralised(text);
        if (description)
            text.replace(QLatin1Char(','), m_choices.replaceChar);
        // A field starting with a quote is quoted too, with its inner quotes doubled: 1,234.50
        // becomes "1,234.50".
        if (text.contains(QLatin1Char(',')) || text.startsWith(QLatin1Char('"')))
            return QLatin1Char('"') + DoubleQuotes(text) + QLatin1Char('"');
        return text;
    }

    // Part, gap, description, gap and price give 6 + 3 + 40 + 3 + 9 = 61 characters for part width
    // 6, matching the heading rule's m_partWidth + 55. Price2nd swaps description and price.
    QString fixedLayoutLine(const RowValues& row) const {
        QString part = PadRight(row[PartnoField], m_partWidth);
        QString price = priceCell(row[PriceField], 9);
        QString description = m_quoted ? quotedDescription(row[DescField]) : PadRight(row[DescField], 40);
        if (m_trim) {
            part = part.trimmed();
            price = price.trimmed();
            description = description.trimmed();
        }
        if (m_csv) {
            part = csvCell(part, false);
            price = csvCell(price, false, true);
            // A quoted description is already a complete CSV field; passing it through csvCell
            // would quote it a second time.
            if (!m_quoted)
                description = csvCell(description, true);
            return m_choices.price2nd ? part + QLatin1Char(',') + price + QLatin1Char(',') + description
                                      : part + QLatin1Char(',') + description + QLatin1Char(',') + price;
        }
        const QString gap = QStringLiteral("   ");
        return m_choices.price2nd ? part + gap + price + gap + description : part + gap + description + gap + price;
    }

    const ExportChoices& m_choices;
    const bool m_fixedLayout;
    const bool m_csv;
    const bool m_quoted;
    const bool m_trim;
    const int m_partWidth;
    // The printed columns are taken once at construction and reused for every line.
    const QList<ExportColumn> m_printed;
};

struct BookHeader {
    QVariant priceDate;
    QVariant company;
};

// Reads the first row of the system table. Both values stay null when the table cannot be read or
// is empty, and each absent field reads as null.
BookHeader ReadHeader(Connection& book) {
    DataSet system(&book);
    if (!system.open(QStringLiteral("SELECT * FROM system")) || system.isEmpty())
        return {};
    const auto optional = [&system](const char* name) {
        const QString field = QString::fromUtf8(name);
        return system.hasField(field) ? system.field(field) : QVariant();
    };
    return {optional("PriceDate"), optional("Company")};
}

void Report(const ExportStatus& status, const QString& text) {
    if (status)
        status(text);
}

void CannotCreate(const QString& path) {
    ShowMessageBox(QStringLiteral("There was a problem trying to create ") + path +
                       QStringLiteral("\r\nMake sure it is not open by another application."),
                   notCreated, MessageStyle::IconWarning);
}

// Reads the row's fields into values; a field the book lacks stays null.
void ReadRow(const DataSet& parts, qsizetype row, const std::array<int, FieldCount>& index, RowValues& values) {
    // Every slot is overwritten, so a reused RowValues never carries a value from the previous
    // row.
    for (int f = 0; f < FieldCount; ++f)
        values[size_t(f)] = index[size_t(f)] >= 0 ? parts.valueAt(row, index[size_t(f)]) : QVariant();
}

// Writes the heading lines, then one line per part that LineMaker returns. result.rows counts only
// written lines, so parts an MEP list leaves out are not counted.
std::optional<ExportResult> WriteText(const QString& path, const LineMaker& lines, const QString& heading,
                                      const DataSet& parts, const std::array<int, FieldCount>& index,
                                      const ExportStatus& status) {
    AnsiTextFile file(path);
    if (!file.open()) {
        CannotCreate(path);
        return std::nullopt;
    }
    for (const QString& line : lines.heading(heading))
        file.writeLine(line);
    ExportResult result{path, 0};
    RowValues values;
    for (qsizetype row = 0; row < parts.recordCount(); ++row) {
        ReadRow(parts, row, index, values);
        if (row % statusEvery == 0)
            Report(status, QStringLiteral("Creating Export file  ") + FieldRawText(values[PartnoField]));
        if (const std::optional<QString> line = lines.line(values)) {
            file.writeLine(*line);
            ++result.rows;
        }
    }
    // A failed commit gets the same cannot-create message as a failed open and gives no result, so
    // no file is opened.
    if (!file.commit()) {
        CannotCreate(path);
        return std::nullopt;
    }
    prompter().openDocument(path);
    return result;
}

// The spreadsheet takes its name only when it is complete: a file open elsewhere or a folder that
// cannot be written leaves the previous file as it was.
std::optional<ExportResult> WriteSpreadsheet(const QString& folder, const QString& path, const ExportChoices& choices,
                                             const ExportBook& book, const QString& heading, const DataSet& parts,
                                             const std::array<int, FieldCount>& index, const ExportStatus& status) {
    // Serves both a temporary file that cannot be made and a rename that fails, and always yields
    // no result.
    const auto inUse = [&path] {
        ShowMessageBox(path + QStringLiteral(" currently open by another application!"),
                       QStringLiteral("Can not create file"), MessageStyle::IconWarning);
        return std::nullopt;
    };
    // The heading goes in the second cell of the second row, under the title.
    QList<QVariantList> rows{QVariantList{bookTitle}, QVariantList{QVariant(), heading}};
    QList<XlsxColumn> columns;
    ExportResult result{path, 0};
    // A fixed-layout book's spreadsheet holds only the title and heading rows, with no columns,
    // and reports 0 rows.
    if (!ExportHasFixedLayout(book.formatVersion)) {
        const QList<ExportColumn> printed = choices.boxes.printed();
        const int decimals = PricesToThreeDecimals() ? 3 : 2;
        const QString priceFormat = decimals == 3 ? QStringLiteral("0.000") : QStringLiteral("0.00");
        QVariantList titles;
        for (const ExportColumn column : printed) {
            const ExportColumnSpec& spec = ExportColumnOf(column);
            titles << QString::fromUtf8(spec.xlsTitle);
            columns.append(XlsxColumn{spec.xlsWidth, column == ExportColumn::Price ? priceFormat : QString()});
        }
        // An empty row separates the heading from the column titles.
        rows << QVariantList{} << titles;
        RowValues values;
        for (qsizetype row = 0; row < parts.recordCount(); ++row) {
            ReadRow(parts, row, index, values);
            if (row % statusEvery == 0)
                Report(status, QStringLiteral("Creating Export file  ") + FieldRawText(values[PartnoField]));
            QVariantList cells;
            for (const ExportColumn column : printed) {
                const QVariant& value = values[FieldOf(column)];
                // The price goes through FixedText at the chosen decimals and back to a double, so
                // the cell holds a number shown in the column's format. Other cells lose line
                // breaks and surrounding blanks but are not neutralised.
                if (column == ExportColumn::Price)
                    cells << FixedText(decimals, FieldFloat(value)).toDouble();
                else
                    cells << RemoveLineBreaks(FieldRawText(value)).trimmed();
            }
            rows << cells;
            ++result.rows;
        }
    }
    Report(status, QStringLiteral("Saving file."));

    // The temporary file sits in the target folder, so the rename below stays within one folder.
    // QTemporaryFile fills the XXXXXX with unique characters.
    QTemporaryFile temporary(folder + QStringLiteral(".HalvExport-XXXXXX.xlsx"));
    if (!temporary.open())
        return inUse();
    // Closed so that WriteXlsx can write to it by name.
    temporary.close();
    if (const auto written = WriteXlsx(temporary.fileName(), rows, columns); !written) {
        ShowMessageBox(written.error(), notCreated, MessageStyle::IconWarning);
        return std::nullopt;
    }
    // An existing file's permissions are kept. A new file gets owner read and write and read for
    // group and others, and owner write is always added.
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(path)
            ? QFile::permissions(path)
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temporary.fileName(), permissions | QFileDevice::WriteOwner);
    std::error_code error;
    // The rename replaces an existing file in one step. On failure the previous file stays as it
    // was, and the temporary file is still removed automatically.
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), error);
    if (error)
        return inUse();
    // After the rename the temporary name no longer exists, so auto-removal is switched off for
    // it.
    temporary.setAutoRemove(false);
    Report(status, QStringLiteral("Completed."));
    ShowMessageBox(QStringLiteral("File ") + path + QStringLiteral(" has been created."), QStringLiteral("SUCCESS"),
                   MessageStyle::IconInformation);
    prompter().openDocument(path);
    return result;
}

} // namespace

// A filter is added only when its box is chosen and its condition is non-empty. Its parameters are
// appended in the same order as its text, so placeholders line up. With description and group
// chosen, the query ends in " WHERE (description AND group) ORDER BY PentracPartName".
PartsQuery ExportPartsQuery(const ExportChoices& choices, const PartsFilters& filters, const QStringList& fields) {
    PartsQuery query;
    QStringList columns;
    for (const QString& field : fields)
        columns << Connection::quoteIdentifier(field);
    query.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM parts");
    QStringList conditions;
    const auto add = [&](bool chosen, const SqlCondition& condition) {
        if (!chosen || condition.isEmpty())
            return;
        conditions << condition.text;
        query.params += condition.params;
    };
    add(choices.textFilter, filters.description);
    add(choices.selectedCategory, filters.category);
    add(choices.selectedGroup, filters.group);
    if (!conditions.isEmpty())
        query.sql += QStringLiteral(" WHERE (") + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    query.sql += QStringLiteral(" ORDER BY PentracPartName");
    return query;
}

QString ExportHeadingLine(const QVariant& priceDate, const QVariant& company) {
    const QString companyText = FieldRawText(company);
    // Without a date the heading names no effective date; the company follows in both forms after
    // four spaces.
    if (FieldHasNoDate(priceDate))
        return QStringLiteral("Effective date not assigned    ") + companyText;
    return QStringLiteral("Effective: ") + ShortDateText(FieldDate(priceDate)) + QStringLiteral("    ") + companyText;
}

std::optional<ExportResult> RunExport(Connection& book, const ExportChoices& choices, const ExportControls& controls,
                                      const ExportBook& facts, const PartsFilters& filters,
                                      const ExportStatus& status) {
    Report(status, QStringLiteral("Creating Export file"));
    // The trailing backslash lets the file name be appended directly.
    const QString folder = WithTrailingBackslash(choices.outputFolder());
    const QString name = SafeExportFileName(choices.fileName);
    // Files go to the folder the window shows, never to wherever the program happens to run.
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        CannotCreate(folder + name);
        return std::nullopt;
    }
    // For a spreadsheet, a name of four characters or fewer counts as not specified.
    if (choices.mode == ExportMode::Xls && name.size() <= 4) {
        ShowMessageBox(QStringLiteral("Export file name not specified."), notCreated, MessageStyle::IconWarning);
        return std::nullopt;
    }

    // The fields the book has; an older book may lack an optional one, which then reads as empty.
    const QStringList wanted = FieldNames(facts.spanishDescriptions);
    const QStringList present = book.columnNames(QStringLiteral("Parts"));
    QStringList fields;
    // The wanted order is kept while absent columns are dropped.
    for (const QString& field : wanted) {
        if (present.contains(field, Qt::CaseInsensitive))
            fields << field;
    }
    const PartsQuery query = ExportPartsQuery(choices, filters, fields);
    DataSet parts(&book);
    if (auto opened = parts.open(query.sql, query.params); !opened) {
        ShowMessageBox(QStringLiteral("The parts of the price book could not be read:\r\n") + opened.error().message,
                       QStringLiteral("Data problem"), MessageStyle::IconWarning);
        return std::nullopt;
    }
    // Each wanted name is looked up in the result. ReadRow leaves a field null when its index is
    // negative, as happens for a column the book lacks.
    std::array<int, FieldCount> index{};
    for (int f = 0; f < FieldCount; ++f)
        index[size_t(f)] = parts.fieldIndex(wanted.at(f));

    const BookHeader header = ReadHeader(book);
    const QString heading = ExportHeadingLine(header.priceDate, header.company);
    // The LineMaker is a temporary that lives until WriteText returns, which is all it needs.
    if (choices.mode == ExportMode::Xls)
        return WriteSpreadsheet(folder, folder + name, choices, facts, heading, parts, index, status);
    return WriteText(folder + name, LineMaker(choices, controls, facts), heading, parts, index, status);
}
