#include "PriceBookWriter.h"

#include "book/TDBmod.h"

#include "DemoRandom.h"
#include "book/FormatVersion.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"
#include "shared/NumberText.h"

#include <QHash>
#include <QSet>

namespace {

QString Failure(const QString& path, const DbError& error) {
    return QStringLiteral("Cannot write %1: %2").arg(path, error.message);
}

bool Stocked(quint64 branches, int fab) {
    return fab >= 1 && fab <= DemoCatalog::MaxFab && (branches >> fab & 1) != 0;
}

// The outlet a fab shop uses instead of the one named: itself when stocked, else the first
// stocked outlet of the same group.
QString OutletForBranch(const DemoCatalog& catalog, const QString& abbr, int fab) {
    const DemoOutlet* outlet = catalog.outlet(abbr);
    if (!outlet || fab == 0 || Stocked(outlet->branches, fab))
        return abbr;
    for (const DemoOutlet& other : catalog.outlets)
        if (other.group == outlet->group && Stocked(other.branches, fab))
            return other.abbr;
    return abbr;
}

const QString InsertSql = QStringLiteral(
    "INSERT INTO Parts (Partno, Zorvan, PentracPartName, ListNo, Abbr, \"Desc\", Desc_Spanish, ImportedDesc, Sizes, "
    "Finish, Price, Qty, PBinclude, CatNo, PNGroupName, GroupName, Kind, Type, PipeAbbr, PipeMaxLength, Multiplier, "
    "TechSpecURLavail, AltPentrac) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

QString PriceBookWriter::sizesText(const std::array<double, 4>& sizes) {
    const auto text = [&sizes](size_t i) { return QVariant(QString::number(sizes[i], 'g', 15)); };
    return SizesText(text(0), text(1), text(2), text(3));
}

QString PriceBookWriter::finishFromDescription(const QString& desc, const QString& pentracPartName) {
    auto has = [&](const char* word) { return desc.contains(QLatin1String(word)); };
    if (has(" BLK "))
        return QStringLiteral("Blk");
    if (has(" GAL ") && !has(" TANK") && !has(" FIRE"))
        return QStringLiteral("Glv");
    if (has(" GALV "))
        return QStringLiteral("Glv");
    if (has(" BRS ") || has(" BRASS "))
        return QStringLiteral("Brass");
    if (has(" STAINLESS "))
        return QStringLiteral("SS");
    if (has(" CHR ") || has(" CHROME "))
        return QStringLiteral("Chr");
    if (pentracPartName.startsWith(QLatin1Char('B')))
        return QStringLiteral("Blk");
    if (pentracPartName.startsWith(QLatin1Char('G')))
        return QStringLiteral("Glv");
    return QString();
}

std::expected<qsizetype, QString> PriceBookWriter::write(const QString& path, const DemoCatalog& catalog,
                                                         const DemoCompany& company, const DemoPriceList& list,
                                                         const Header& header, const QString& password) {
    const DemoBranch* branch = catalog.branchByWarehouse(company.warehouse);
    const int fab = branch ? branch->fabId : 0;
    QHash<QString, QString> altListNos; // part name -> list number, for the company's warehouse
    for (const DemoAltPentrac& alt : catalog.altPentrac)
        if (alt.warehouse == company.warehouse)
            altListNos.insert(alt.pentrac, alt.listNo);
    // The material row a list number leads to: the first in part name order.
    QHash<QString, int> rowOfListNo;
    if (!altListNos.isEmpty()) {
        QSet<QString> wanted(altListNos.cbegin(), altListNos.cend());
        for (int i = 0; i < catalog.matl.size(); ++i) {
            const DemoMatlRow& row = catalog.matl[i];
            if (!wanted.contains(row.listNo))
                continue;
            const auto it = rowOfListNo.constFind(row.listNo);
            if (it == rowOfListNo.cend() || row.pentracPartName < catalog.matl[*it].pentracPartName)
                rowOfListNo.insert(row.listNo, i);
        }
    }

    qsizetype written = 0;
    try {
        DbCheck(CreateDatabaseFromSchema(path, QStringLiteral("PrbInit"), password));
        Connection db;
        DbCheck(db.open(path, password));
        Transaction transaction(db);
        QSet<QString> bookAbbrs;
        QVariantList params;
        params.reserve(22);
        for (const DemoPriceList::Line& line : list.lines()) {
            if (line.replaced)
                continue;
            const DemoPart& part = catalog.parts[line.part];
            const QString desc = part.rawDescription.trimmed();
            const QString altListNo = altListNos.value(part.pentracPartName);
            const bool alt = !altListNo.isEmpty() && rowOfListNo.contains(altListNo);
            int matched = part.firstMatlRow;
            if (alt) {
                matched = rowOfListNo.value(altListNo);
            } else {
                for (int r = part.firstMatlRow; r < part.firstMatlRow + part.matlRowCount; ++r) {
                    if (Stocked(catalog.matl[r].branches, fab)) {
                        matched = r;
                        break;
                    }
                }
            }
            QString abbr = catalog.matl[matched].abbr;
            if (catalog.outlet(abbr)) {
                abbr = OutletForBranch(catalog, abbr, fab);
                if (!alt) {
                    for (int r = part.firstMatlRow; r < part.firstMatlRow + part.matlRowCount; ++r)
                        if (catalog.matl[r].abbr == abbr)
                            matched = r;
                }
            }
            const DemoMatlRow& m = catalog.matl[matched];
            const DemoAbbr* text = catalog.abbr(m.abbr);
            QString finish = finishFromDescription(desc, part.pentracPartName);
            if (finish != QLatin1String("Brass"))
                finish = catalog.finishLabel(m.finish);
            QString description = text ? text->desc : QString();
            double multiplier = 1;
            if (description.endsWith(QLatin1String("PER FT")) && m.sizes[1] > 0.1) {
                description =
                    (description.chopped(6) + QStringLiteral("$/FT, QTY=Length") + QString(50, QLatin1Char(' ')))
                        .left(50)
                        .trimmed();
                multiplier = m.sizes[1] / 12;
            }
            QString spanish = text ? text->descSpanish : QString();
            if (spanish.isEmpty())
                spanish = description;
            const DemoPipe* pipe = catalog.pipe(abbr);
            double value = double(line.cents) / 100.0;
            double pipeLength = 1;
            if (part.unit == QLatin1String("C"))
                value /= 100.0;
            if (pipe && pipe->maxLen > 0) {
                pipeLength = pipe->maxLen;
                if (part.unit != QLatin1String("C") && part.unit != QLatin1String("FT"))
                    value /= pipeLength;
            }
            const bool url = text && !text->techSpecUrl.isEmpty();
            if (!bookAbbrs.contains(abbr)) {
                bookAbbrs.insert(abbr);
                DbCheck(db.exec(QStringLiteral("INSERT INTO Abbr (Abbr, TechSpecURL) VALUES (?, ?)"),
                                {abbr, text ? text->techSpecUrl : QString()}));
            }
            const bool print =
                DemoRandom::chance(DemoRandom::mix(catalog.seed, 0x9817ULL, quint64(line.part)), header.printPercent);
            params = {part.pentracPartName,
                      m.partNo.isEmpty() ? QVariant() : QVariant(m.partNo),
                      part.pentracPartName,
                      m.listNo,
                      abbr,
                      description,
                      spanish,
                      part.rawDescription.leftJustified(35, QLatin1Char(' ')),
                      m.rangeSizes.isEmpty() ? sizesText(m.sizes) : m.rangeSizes,
                      finish,
                      RoundTo(value, 3),
                      print ? 1 : 0,
                      m.catNo,
                      m.pnGroupName,
                      m.groupName,
                      m.kind,
                      m.type,
                      pipe ? 1 : 0,
                      pipeLength,
                      multiplier,
                      url ? 1 : 0,
                      alt ? 1 : 0};
            DbCheck(db.exec(InsertSql, params));
            ++written;
        }
        for (int index : list.bookLabor()) {
            const DemoPart& part = catalog.parts[index];
            const DemoMatlRow& m = catalog.matl[part.firstMatlRow];
            const DemoAbbr* text = catalog.abbr(m.abbr);
            double cost = 0;
            for (const DemoLaborCost& labor : catalog.laborCosts)
                if (labor.listNo == m.listNo)
                    cost = labor.cost[size_t(qBound(0, fab, DemoCatalog::MaxFab))];
            const QString description = text ? text->desc : QString();
            params = {m.partNo,
                      m.partNo,
                      part.pentracPartName,
                      m.listNo,
                      m.abbr,
                      description,
                      text && !text->descSpanish.isEmpty() ? text->descSpanish : description,
                      QVariant(),
                      sizesText(m.sizes),
                      catalog.finishLabel(m.finish),
                      RoundTo(cost * company.laborFactor, 3),
                      1,
                      m.catNo,
                      QStringLiteral("20"),
                      m.groupName,
                      m.kind,
                      m.type,
                      0,
                      1.0,
                      1.0,
                      0,
                      0};
            DbCheck(db.exec(InsertSql, params));
            ++written;
        }
        const QString email = branch ? branch->email : QString();
        const QString emailCc = branch ? branch->emailCc : QString();
        DbCheck(db.exec(QStringLiteral("UPDATE System SET PriceDate = ?, Company = ?, Email = ?, EmailCC = ?, "
                                       "Warehouse = ?, OldPrb = ?, OldPRBdate = ?, Pentrac = 1, Version = ?, "
                                       "MatlVersion = ?"),
                        {header.priceDate.isValid() ? QVariant(header.priceDate.toString(Qt::ISODate)) : QVariant(),
                         company.company, email, emailCc, company.warehouse, header.oldBookName,
                         header.oldBookDate.isValid() ? QVariant(header.oldBookDate.toString(Qt::ISODate)) : QVariant(),
                         FormatVersion::Current, DemoCatalog::AdminVersion}));
        DbCheck(transaction.commit());
    } catch (const DbException& e) {
        return std::unexpected(Failure(path, e.error()));
    }
    return written;
}
