/*
 * Writes a QPO order file as fixed-width text lines in Windows-1252, each ended by CR LF. WriteQpo
 * first checks that every line's price and extended amount fit their columns, and writes nothing
 * when one does not. It then writes the header lines, one item line per order line while it sums
 * the extended amounts, and the end lines with that total and any non-stock text. After the first
 * failed write no further writes are attempted, and the result reports the failure through its ok
 * flag.
 */
#include "QpoWriter.h"

#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/SizeText.h"
#include "shared/TextHelpers.h"
#include "shared/VersionNumbers.h"
#include "shared/Windows1252.h"

#include <QIODevice>
#include <QLocale>

namespace {

using namespace Qpo;

// Pads each field to its column width with one blank between fields. Quantity and amounts are
// right-aligned; the text fields are left-aligned.
QString columns(const QString& qty, const QString& part, const QString& price, const QString& extended,
                const QString& sizes, const QString& finish, const QString& desc, const QString& listNo) {
    const QChar blank = QLatin1Char(' ');
    return PadLeft(qty, QtyWidth) + blank + PadRight(part, PartWidth) + blank + PadLeft(price, PriceWidth) + blank +
           PadLeft(extended, ExtendedWidth) + blank + PadRight(sizes, SizesWidth) + blank +
           PadRight(finish, FinishWidth) + blank + PadRight(desc, DescWidth) + blank + PadRight(listNo, ListNoWidth);
}

// "mm/dd/yy" and the time of day, which midnight leaves out.
QString createdText(const QDateTime& created) {
    QString text = created.date().toString(QStringLiteral("MM/dd/yy"));
    // QLocale::c() keeps "AM" and "PM" in English whatever the system locale is. For example
    // 14:05:09 gives " 2:05:09 PM".
    if (created.time() != QTime(0, 0))
        text += QLatin1Char(' ') + QLocale::c().toString(created.time(), QStringLiteral("h:mm:ss AP"));
    return text;
}

} // namespace

namespace Qpo {

// Gives five lines: the title, the version line, the PO number and job name line, a blank line and
// the column heading. The warehouse is added to the title only when one is given. The part-number
// caption in the heading is what the reader later checks for "Zorvan".
QStringList HeaderLines(const PoHeader& header, const OtherInformation& info) {
    QString title = Title + QStringLiteral("   Created:") + createdText(header.created) +
                    QStringLiteral("   Company:") + header.companyCaption + QStringLiteral("   Price Book:") +
                    header.bookFileName + QStringLiteral("   Prices Effective:") + header.pricesEffective;
    if (!header.warehouse.isEmpty())
        title += QStringLiteral("   Warehouse:") + header.warehouse;
    return {
        title,
        QStringLiteral("PRB version: ") + QString::number(header.formatVersion) + QStringLiteral(" Program version: ") +
            QString::number(VersionToInt(header.programVersion)),
        QStringLiteral("PO Number: ") + PadRight(info.poNumber, PoNumberLength) + QStringLiteral(" Job Name: ") +
            PadRight(info.jobName, JobNameLength),
        QString(),
        columns(QStringLiteral("Qty"), PartNumberCaption(header.pentrac), QStringLiteral("Price"),
                QStringLiteral("Extended"), QStringLiteral("Sizes"), QStringLiteral("Finish"),
                QStringLiteral("Description"), QStringLiteral("ListNo")),
    };
}

// The unit price times the quantity, the multiplier and the length. For example a price of 2.50, a
// Qty of 4, a multiplier of 1 and no length give 10.00.
Money ExtendedAmount(const OrderLine& line) {
    // A null or unreadable length reads as 0 and leaves the amount as it is.
    const double length = FieldFloat(line.pipeMaxLength);
    return line.unitPrice().times({double(line.quantity()), line.multiplier(), length != 0 ? length : 1.0});
}

bool AmountsFit(const OrderLine& line) {
    // Compares the printed texts with their column widths, so an amount never runs into the next
    // column.
    return line.unitPrice().text().size() <= PriceWidth && ExtendedAmount(line).text().size() <= ExtendedWidth;
}

QString ItemLine(const OrderLine& line, bool pentrac, Money* extended) {
    const Money amount = ExtendedAmount(line);
    if (extended != nullptr)
        *extended = amount;
    QString sizes = line.sizes.trimmed();
    // The length is shown only from 2 up, so a length of 1 or none leaves the sizes as they are.
    if (FieldFloat(line.pipeMaxLength) >= 2)
        sizes += QStringLiteral(" x ") + SizeText(FieldNumberText(line.pipeMaxLength));
    return columns(QString::number(line.quantity()), line.partNumber(pentrac).trimmed(), line.unitPrice().text(),
                   amount.text(), sizes, line.finish.trimmed(), line.desc.trimmed(), line.listNo.trimmed());
}

// Opens with a line of 153 "=" signs; the reader stops reading items at a line that starts with
// "=".
QStringList EndLines(const Money& total, const QStringList& otherInformation) {
    // The total's last digit falls in column 53, under the extended amounts.
    QStringList lines{
        QString(153, QLatin1Char('=')),
        Spaces(30) + QStringLiteral("Total") + PadLeft(total.text(), 18) +
            QStringLiteral("   (Prices are approximate only and are subject to change without notice)"),
    };
    // The "Non-Stock" heading and its dashed line appear only when there is other information.
    if (!otherInformation.isEmpty()) {
        lines << QStringLiteral("Non-Stock") << QString(135, QLatin1Char('-'));
        // A line break inside a line would end it early for the file's readers.
        for (const QString& line : otherInformation)
            lines << QString(line).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    }
    return lines;
}

} // namespace Qpo

QpoWritten WriteQpo(QIODevice& device, const PoHeader& header, const OtherInformation& info,
                    const QList<OrderLine>& lines, const std::function<void(int, int)>& progress) {
    QpoWritten written;
    for (const OrderLine& line : lines) {
        // One amount that is too wide stops the whole file before any byte is written. tooWide
        // names that row, and ok stays false.
        if (!Qpo::AmountsFit(line)) {
            written.tooWide = line.sizes.trimmed() + QLatin1Char(' ') + line.desc.trimmed();
            return written;
        }
    }
    bool ok = true;
    const auto write = [&](const QString& line) {
        const QByteArray bytes = ToWindows1252(line) + "\r\n";
        // The && stops all writes once one of them has been short.
        ok = ok && device.write(bytes) == bytes.size();
    };
    for (const QString& line : Qpo::HeaderLines(header, info))
        write(line);
    const int count = int(lines.size());
    for (int n = 0; n < count; ++n) {
        // Called before each item with a count that starts at 1, for example 1 of 3 up to 3 of 3.
        if (progress)
            progress(n + 1, count);
        Money extended;
        write(Qpo::ItemLine(lines.at(n), header.pentrac, &extended));
        // The total adds up the same amounts that were printed, so the Total line agrees with the
        // item lines.
        written.total += extended;
        ++written.items;
    }
    for (const QString& line : Qpo::EndLines(written.total, info.lines))
        write(line);
    written.ok = ok;
    return written;
}
