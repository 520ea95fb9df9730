#include "QpoReader.h"

#include "QpoWriter.h"
#include "engine/Connection.h"
#include "engine/Transaction.h"
#include "shared/NumberText.h"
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

// The part's ID by an exact match of the field, the first part in the book's order; 0 when none.
qint64 partWith(Connection& book, const QString& field, const QString& value) {
    const QString sql =
        QStringLiteral("SELECT ID FROM Parts WHERE ") + field + QStringLiteral(" = ? ORDER BY ID LIMIT 1");
    const auto id = book.scalar(sql, {value});
    return id ? id->toLongLong() : 0;
}

} // namespace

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
        line = FromWindows1252(kept);
        return true;
    }
    if (!any)
        return false;
    line = FromWindows1252(kept);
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
        Transaction transaction(book);
        // The separator line ends the items: the total and the non-stock section are no items.
        while (nextNonBlank(reader, line) && !line.startsWith(QLatin1Char('='))) {
            const QpoItem item = ReadQpoItem(line);
            qint64 id = item.listNo.isEmpty() ? 0 : partWith(book, QStringLiteral("ListNo"), item.listNo);
            if (id == 0 && !item.partNumber.isEmpty())
                id = partWith(book, partField, item.partNumber);
            if (id == 0) {
                if (result.unknownItems.size() < QpoAddResult::MostListedUnknown)
                    result.unknownItems << item.sizes + QLatin1Char(' ') + item.desc;
                else
                    ++result.unknownNotListed;
                continue;
            }
            // A quantity the field cannot hold skips its line; so does a sum beyond it.
            const double quantity = QpoQuantity(item.quantity);
            if (std::fabs(quantity) > LargestQty)
                continue;
            const auto changed = book.exec(QStringLiteral("UPDATE Parts SET Qty = COALESCE(Qty, 0) + ?1 WHERE ID = ?2 "
                                                          "AND abs(COALESCE(Qty, 0) + ?1) <= 2147483647"),
                                           {qint64(quantity), id});
            if (changed && *changed > 0)
                ++result.added;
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
