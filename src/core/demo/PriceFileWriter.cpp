#include "PriceFileWriter.h"

#include "DemoRandom.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"
#include "files/SpreadsheetWriter.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write %1: %2").arg(path, reason);
}

QByteArray Field(const QString& text, int width) {
    return text.left(width).leftJustified(width, QLatin1Char(' ')).toLatin1();
}

QByteArray RightField(const QString& text, int width) {
    return text.rightJustified(width, QLatin1Char(' '), true).toLatin1();
}

QString CentsText(qint64 cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

std::expected<qsizetype, QString> Save(const QString& path, const QByteArray& bytes, qsizetype lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(Failure(path, file.errorString()));
    return lines;
}

} // namespace

double PriceFileWriter::pieceValue(const DemoCatalog& catalog, const DemoPart& part, qint64 cents) {
    if (part.unit == QLatin1String("C"))
        return double(cents) / 10000.0;
    if (part.unit == QLatin1String("FT")) {
        if (const DemoPipe* pipe = catalog.pipe(catalog.matl[part.firstMatlRow].abbr))
            return double(cents) * pipe->maxLen / 100.0;
    }
    return double(cents) / 100.0;
}

std::expected<qsizetype, QString> PriceFileWriter::writePentrac(const QString& path, const DemoCatalog& catalog,
                                                                const DemoPriceList& list) {
    QByteArray bytes;
    bytes.reserve((list.lines().size() + list.laborLines().size() + 1) * 70);
    bytes += Field(QStringLiteral("HVR Code"), DescriptionColumn - 1) +
             Field(QStringLiteral("Description"), UnitColumn - DescriptionColumn) +
             Field(QStringLiteral("UM"), PriceColumn - UnitColumn) + " Net-Price\r\n";
    auto line = [&](const DemoPriceList::Line& l) {
        const DemoPart& part = catalog.parts[l.part];
        bytes += Field(part.pentracPartName, DescriptionColumn - 1);
        bytes += Field(part.rawDescription, UnitColumn - DescriptionColumn);
        bytes += Field(part.unit, PriceColumn - UnitColumn);
        bytes += RightField(CentsText(l.cents), 12);
        bytes += "\r\n";
    };
    for (const DemoPriceList::Line& l : list.lines())
        line(l);
    for (const DemoPriceList::Line& l : list.laborLines())
        line(l);
    return Save(path, bytes, list.lines().size() + list.laborLines().size());
}

std::expected<qsizetype, QString> PriceFileWriter::writeLegacy(const QString& path, const DemoCatalog& catalog,
                                                               const DemoPriceList& list) {
    QByteArray bytes;
    qsizetype count = 0;
    auto line = [&](const DemoPriceList::Line& l) {
        const DemoPart& part = catalog.parts[l.part];
        const QString& number = catalog.matl[part.firstMatlRow].partNo;
        if (number.isEmpty())
            return;
        const double value = pieceValue(catalog, part, l.cents);
        bytes += Field(number, 6) + ' ' + Field(part.rawDescription, 38) + ' ';
        bytes += RightField(QString::number(value, 'f', part.unit == QLatin1String("C") ? 3 : 2), 11);
        bytes += "\r\n";
        ++count;
    };
    for (const DemoPriceList::Line& l : list.lines())
        line(l);
    for (const DemoPriceList::Line& l : list.laborLines())
        line(l);
    if (auto saved = Save(path, bytes, count); !saved)
        return saved;
    return count;
}

std::expected<qsizetype, QString> PriceFileWriter::writeSpreadsheet(const QString& path, const DemoCatalog& catalog,
                                                                    const DemoPriceList& list) {
    QList<QVariantList> rows;
    rows.reserve(list.lines().size() + 1);
    rows.append({QStringLiteral("Line"), QStringLiteral("HVR Code"), QStringLiteral("Description"),
                 QStringLiteral("UM"), QStringLiteral("List Price"), QStringLiteral("Net Price")});
    int number = 0;
    for (const DemoPriceList::Line& l : list.lines()) {
        const DemoPart& part = catalog.parts[l.part];
        const bool pipe = catalog.pipe(catalog.matl[part.firstMatlRow].abbr) != nullptr;
        const double net = pieceValue(catalog, part, l.cents);
        const double listPrice = pieceValue(catalog, part, part.baseCents);
        rows.append({++number, part.pentracPartName, part.rawDescription,
                     pipe ? QStringLiteral("LG") : QStringLiteral("EA"), listPrice, net});
    }
    if (auto written = WriteXlsx(path, rows, {6, 20, 38, 5, 11, 11}); !written)
        return std::unexpected(written.error());
    return number;
}

std::expected<qsizetype, QString> PriceFileWriter::writePrintSelection(const QString& path, const DemoCatalog& catalog,
                                                                       const DemoPriceList& list, quint64 seed) {
    QList<QVariantList> rows;
    rows.append({QStringLiteral("Line"), QStringLiteral("Part"), QStringLiteral("Description")});
    int number = 0;
    for (const DemoPriceList::Line& l : list.lines()) {
        if (!DemoRandom::chance(DemoRandom::mix(seed, 0x9A1E7ULL, quint64(l.part)), 67))
            continue;
        const DemoPart& part = catalog.parts[l.part];
        rows.append({++number, part.pentracPartName, part.rawDescription});
    }
    if (auto written = WriteXlsx(path, rows, {6, 20, 38}); !written)
        return std::unexpected(written.error());
    return number;
}

std::expected<qsizetype, QString> PriceFileWriter::writePrintSettings(const QString& path, const QString& blankPath,
                                                                      const DemoCatalog& catalog,
                                                                      const DemoPriceList& list, quint64 seed,
                                                                      const QString& password) {
    QList<int> marked;
    for (const DemoPriceList::Line& l : list.lines()) {
        if (DemoRandom::chance(DemoRandom::mix(seed, 0x5E771ULL, quint64(l.part)), 83))
            marked.append(l.part);
    }
    for (int part = 0; part < catalog.parts.size(); ++part) {
        if (catalog.parts[part].labor)
            marked.append(part);
    }
    try {
        QFile::remove(path);
        if (!QFile::copy(blankPath, path))
            return std::unexpected(Failure(path, QStringLiteral("cannot copy ") + blankPath));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        Connection prp;
        DbCheck(prp.open(path, password));
        Transaction transaction(prp);
        for (int index : std::as_const(marked)) {
            const DemoPart& part = catalog.parts[index];
            const DemoMatlRow& row = catalog.matl[part.firstMatlRow];
            DbCheck(prp.exec(QStringLiteral("INSERT INTO parts (Listno, PentracPartName, PBinclude, CatNo, PartNo) "
                                            "VALUES (?, ?, 1, ?, ?)"),
                             {row.listNo, part.pentracPartName, row.catNo, row.partNo}));
        }
        DbCheck(transaction.commit());
    } catch (const DbException& e) {
        return std::unexpected(Failure(path, e.error().message));
    }
    return marked.size();
}
