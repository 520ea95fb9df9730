#include "QpoReader.h"

#include "QpoWriter.h"
#include "book/PartIdentity.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/Transaction.h"
#include "shared/NumberText.h"
#include "shared/TextHelpers.h"
#include "shared/Windows1252.h"

#include <QFile>

#include <algorithm>

#include <cmath>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
constexpr double LargestQty = 2147483647.0;

bool isBlank(const QString& line) {
    return line.trimmed().isEmpty();
}

// The next line that is not blank; false at the end of the file.
bool nextNonBlank(QpoLineReader& reader, QString& line) {
    while (reader.next(line)) {
        if (!isBlank(line))
            return true;
    }
    return false;
}

// A book's key as a QPO file written from it holds it: cut to its column, in the file's
// character set, without surrounding blanks.
QString keyAsWritten(const QVariant& value, int width) {
    return FromWindows1252(ToWindows1252(PadRight(value, width))).trimmed();
}

// Every part of the book by its list number and the part number of the file's system, in the
// book's order of IDs. A book without the part-number column finds by list number alone.
PartIdentityIndex partsOf(Connection& book, const QString& partField) {
    const bool hasPartField = book.columnNames(QStringLiteral("Parts")).contains(partField, Qt::CaseInsensitive);
    DataSet parts(&book);
    DbCheck(parts.open(QStringLiteral("SELECT ID, ListNo, ") +
                       (hasPartField ? Connection::quoteIdentifier(partField) : QStringLiteral("NULL")) +
                       QStringLiteral(" FROM Parts ORDER BY ID")));
    PartIdentityIndex index;
    for (qsizetype row = 0; row < parts.recordCount(); ++row)
        index.add(parts.valueAt(row, 0).toLongLong(), keyAsWritten(parts.valueAt(row, 1), Qpo::ListNoWidth),
                  keyAsWritten(parts.valueAt(row, 2), Qpo::PartWidth));
    return index;
}

// A quantity text that reads as a number: it starts with a digit, a point or a minus sign
// before a digit or point, as the lenient reading of numbers wants.
bool isQuantityText(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (first.isDigit())
        return true;
    const QChar second = text.size() > 1 ? text.at(1) : QChar();
    if (first == QLatin1Char('.'))
        return second.isDigit();
    return first == QLatin1Char('-') && (second.isDigit() || second == QLatin1Char('.'));
}

QString itemName(const QpoItem& item) {
    return item.sizes + QLatin1Char(' ') + item.desc;
}

} // namespace

QString QpoLineReader::textOf(QByteArray& bytes) {
    // A byte-order mark some editors put in front of the file is no part of its first line.
    if (m_first && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    m_first = false;
    return FromWindows1252(bytes);
}

bool QpoLineReader::fill() {
    if (m_atEnd)
        return false;
    m_buffer.remove(0, m_position);
    m_position = 0;
    const QByteArray chunk = m_device.read(ChunkSize);
    if (chunk.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_buffer.append(chunk);
    return true;
}

bool QpoLineReader::next(QString& line) {
    QByteArray kept;
    bool any = false;
    for (;;) {
        if (m_position >= m_buffer.size() && !fill())
            break;
        any = true;
        const char* data = m_buffer.constData();
        qsizetype end = m_position;
        while (end < m_buffer.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (kept.size() < KeptLength)
            kept.append(data + m_position, std::min<qsizetype>(end - m_position, KeptLength - kept.size()));
        m_position = end;
        if (end == m_buffer.size())
            continue; // the line goes on in the next chunk
        // CR LF is one line end; a CR at the end of a chunk may still have its LF to come.
        const bool cr = data[end] == '\r';
        ++m_position;
        if (cr) {
            if (m_position >= m_buffer.size())
                fill();
            if (m_position < m_buffer.size() && m_buffer.at(m_position) == '\n')
                ++m_position;
        }
        line = textOf(kept);
        return true;
    }
    if (!any)
        return false;
    line = textOf(kept);
    return !kept.isEmpty();
}

QpoItem ReadQpoItem(const QString& line) {
    qsizetype start = 0;
    const auto field = [&](qsizetype width) {
        const QString text = line.mid(start, width).trimmed();
        start += width;
        return text;
    };
    QpoItem item;
    item.quantity = field(9);
    item.partNumber = field(19);
    item.price = field(13);
    item.extended = field(13);
    item.sizes = field(23);
    item.finish = field(7);
    item.desc = field(51);
    item.listNo = field(21);
    return item;
}

double QpoQuantity(const QString& text) {
    const double number = TextToNumber(text);
    return std::isfinite(number) ? std::trunc(number) : 0.0;
}

QpoAddResult AddQuantitiesFromQpo(Connection& book, const QString& path) {
    QpoAddResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QpoLineReader reader(file);
    QString line;
    if (!nextNonBlank(reader, line) || !line.startsWith(Qpo::Title)) {
        result.status = QpoAddResult::Status::NotAnOrder;
        return result;
    }
    // The column heading has "Qty" within its first nine columns.
    result.status = QpoAddResult::Status::NoHeading;
    bool pentrac = true;
    while (nextNonBlank(reader, line)) {
        const qsizetype qty = line.indexOf(QLatin1String("Qty"));
        if (qty >= 0 && qty < 9) {
            pentrac = !line.contains(QLatin1String("Zorvan"));
            result.status = QpoAddResult::Status::Read;
            break;
        }
    }
    if (result.status != QpoAddResult::Status::Read)
        return result;

    const QString partField = pentrac ? QStringLiteral("PentracPartName") : QStringLiteral("Zorvan");
    try {
        const PartIdentityIndex parts = partsOf(book, partField);
        Transaction transaction(book);
        // The separator line ends the items: the total and the non-stock section are no items.
        while (nextNonBlank(reader, line) && !line.startsWith(QLatin1Char('='))) {
            const QpoItem item = ReadQpoItem(line);
            const std::optional<qint64> id = parts.find(item.listNo, item.partNumber);
            if (!id) {
                if (result.unknownItems.size() < QpoAddResult::MostListedUnknown)
                    result.unknownItems << itemName(item);
                else
                    ++result.unknownNotListed;
                continue;
            }
            // A quantity that is no number, one the field cannot hold, and a sum beyond it leave
            // the part as it was; the line is told as not added.
            const double quantity = isQuantityText(item.quantity) ? QpoQuantity(item.quantity) : std::nan("");
            bool changed = false;
            if (std::isfinite(quantity) && std::fabs(quantity) <= LargestQty) {
                const qint64 rows = DbCheck(book.exec(QStringLiteral("UPDATE Parts SET Qty = COALESCE(Qty, 0) + ?1 "
                                                                     "WHERE ID = ?2 AND abs(COALESCE(Qty, 0) + ?1) "
                                                                     "<= 2147483647"),
                                                      {qint64(quantity), *id}));
                changed = rows > 0;
            }
            if (changed)
                ++result.added;
            else if (result.notAddedItems.size() < QpoAddResult::MostListedUnknown)
                result.notAddedItems << itemName(item) + QStringLiteral(" (quantity \"") + item.quantity +
                                            QStringLiteral("\")");
            else
                ++result.notAddedNotListed;
        }
        if (auto committed = transaction.commit(); !committed) {
            result.status = QpoAddResult::Status::NotSaved;
            result.error = committed.error().message;
        }
    } catch (const DbException& e) {
        result.status = QpoAddResult::Status::NotSaved;
        result.error = e.message();
    }
    return result;
}
