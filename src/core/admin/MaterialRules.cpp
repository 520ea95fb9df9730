/*
 * Loads the material database's rules for one plant and uses them to complete imported price-list
 * parts and to add labor parts. open and openPlant both go through load. load reads the
 * plant-independent tables through loadShared, or copies them from an already loaded
 * MaterialRules. It then reads the plant's outlets, the items its fab shop makes, its alternative
 * part names and its labor rows. completeItem matches each part to a material item through
 * matchItem, fills in the part's fields and grows the caller's BookAbbrs. addLabor appends labor
 * parts, and removeAlternativeDuplicates drops parts displaced by alternative matches. Warnings go
 * to the prompter, or in quiet mode only to the status callback.
 */
#include "MaterialRules.h"

#include "book/BookSchema.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "files/OpenDatabase.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const QString tooOld = QStringLiteral("The Matl.mdb is too old.  Please update Sprindle.");
const QString outOfDate = QStringLiteral("Out of date Matl.mdb file");

// Reads the rows of a data set by column names; a column the table lacks reads as null.
class Columns {
public:
    // Each name is looked up once. A missing column keeps index -1, and value() then returns a
    // null QVariant for every row. The column argument of value() is the position in this names
    // list, not the data set's own field index.
    Columns(const DataSet& ds, std::initializer_list<const char*> names)
        : m_ds(ds) {
        for (const char* name : names)
            m_index.append(ds.fieldIndex(QLatin1String(name)));
    }
    QVariant value(qsizetype row, int column) const {
        const int index = m_index.at(column);
        return index < 0 ? QVariant() : m_ds.valueAt(row, index);
    }
    QString text(qsizetype row, int column) const { return FieldRawText(value(row, column)); }

private:
    const DataSet& m_ds;
    QList<int> m_index;
};

QString Abbreviation8(const QString& abbr) {
    return abbr.left(8).trimmed();
}

// A missing status callback is allowed; reports then go nowhere.
void Report(const MaterialRules::Status& status, const QString& text) {
    if (status)
        status(text);
}

} // namespace

bool MaterialRules::open(const QString& matlPath, const QString& password, const QString& plant, const Status& status) {
    // close() runs first so no earlier plant's rules remain; a failed load closes again to drop
    // what was partly read.
    close();
    if (!load(matlPath, password, plant, status, nullptr)) {
        close();
        return false;
    }
    return true;
}

bool MaterialRules::openPlant(const MaterialRules& read, const QString& matlPath, const QString& password,
                              const QString& plant, const Status& status) {
    close();
    // The shared tables are copied only from a rules object whose item table is loaded; otherwise
    // they are read from the file.
    if (!load(matlPath, password, plant, status, read.m_items ? &read : nullptr)) {
        close();
        return false;
    }
    return true;
}

void MaterialRules::close() {
    // Assigning a default object clears every loaded table. m_quiet is a setting rather than
    // loaded data, so it is kept across the reset.
    const bool quiet = m_quiet;
    *this = MaterialRules();
    m_quiet = quiet;
}

void MaterialRules::warn(const QString& text, const QString& caption, const Status& status) const {
    if (m_quiet)
        Report(status, text);
    else
        prompter().warn(text, caption);
}

bool MaterialRules::load(const QString& matlPath, const QString& password, const QString& plant, const Status& status,
                         const MaterialRules* read) {
    // The plant is trimmed and uppercased once here. plantBranch still compares it
    // case-insensitively.
    m_plant = plant.trimmed().toUpper();
    if (matlPath.isEmpty() || !QFileInfo(matlPath).isFile()) {
        warn(QStringLiteral("Could not find Matl.mdb file."), QStringLiteral("Invalid file assignment"), status);
        return false;
    }
    Connection matl;
    if (auto opened = OpenDatabaseFile(matl, matlPath, password); !opened) {
        warn(QStringLiteral("The Matl.mdb can not be read: ") + opened.error().message,
             QStringLiteral("Invalid file assignment"), status);
        return false;
    }
    if (const QString problem = SchemaProblem(matl, MaterialDatabaseNeeds()); !problem.isEmpty()) {
        warn(QStringLiteral("The file ") + matlPath + QStringLiteral(" is not a material database: ") + problem +
                 QLatin1Char('.'),
             QStringLiteral("Invalid file assignment"), status);
        return false;
    }
    const auto versionValue = matl.scalar(QStringLiteral("SELECT AdminVersion FROM System"));
    m_adminVersion = versionValue ? FieldInt(*versionValue) : 0;
    const auto fail = [&](const QString& text, const QString& caption) {
        Report(status, QStringLiteral("Change Matl.mdb"));
        warn(text, caption, status);
        return false;
    };
    // A plant needs admin version 1810 or above; with no plant any version passes.
    if (!m_plant.isEmpty() && m_adminVersion < 1810)
        return fail(tooOld, outOfDate);

    DataSet ds(&matl);
    // The copied members include the m_items pointer, so both rules objects share one ItemTable.
    // Only the per-plant data below is read again.
    if (read) {
        m_abbrs = read->m_abbrs;
        m_finishLabels = read->m_finishLabels;
        m_branches = read->m_branches;
        m_pipeMaxLen = read->m_pipeMaxLen;
        m_hasRangeSizes = read->m_hasRangeSizes;
        m_items = read->m_items;
    } else if (!loadShared(ds)) {
        return fail(tooOld, outOfDate);
    }
    if (const Branch* branch = plantBranch()) {
        m_fab = QString::number(branch->fabId);
        m_email = branch->email;
        m_emailCc = branch->emailCc;
    }
    // withBranch is false when m_fab is "0". In that case no branch column is read, no outlet or
    // item is marked as made, and every labor row is skipped.
    const bool withBranch = m_fab != QLatin1String("0");
    // The per-branch column is named from the fab id: fab 3 reads column Branch3.
    const QString branchColumn = QStringLiteral("Branch") + m_fab;

    if (!ds.open(QStringLiteral("SELECT * FROM Outlets ORDER BY SortOrder, ID")))
        return fail(tooOld, outOfDate);
    {
        const QByteArray branchName = branchColumn.toLatin1();
        // branchName keeps the Latin-1 bytes alive while the Columns constructor looks the names
        // up.
        const Columns c(ds, {"Abbr", "Group", "Labor", branchName.constData()});
        for (qsizetype r = 0; r < ds.recordCount(); ++r) {
            const int index = int(m_outlets.size());
            m_outlets.push_back({c.text(r, 0), c.text(r, 2), c.value(r, 1), withBranch && FieldBool(c.value(r, 3))});
            // m_firstOutlet keeps the first index of each abbreviation. value() returns the stored
            // index when the key exists, so inserting it again leaves that index unchanged.
            m_firstOutlet.insert(m_outlets.back().abbr, m_firstOutlet.value(m_outlets.back().abbr, index));
            // Outlets are also grouped by their Labor abbreviation, for the welding check in
            // addLabor.
            m_outletsByLabor[m_outlets.back().labor].append(index);
        }
    }
    // Which items this plant's fab shop makes.
    m_itemMade.assign(m_items->items.size(), false);
    // m_itemMade runs parallel to the shared item table and is rebuilt per plant. It stays all
    // false without a fab shop, and matchItem then falls back to the first item of a key.
    if (withBranch) {
        if (!ds.open(QStringLiteral("SELECT rowid AS MatlRow, %1 FROM Matl").arg(branchColumn)))
            return fail(tooOld, outOfDate);
        for (qsizetype r = 0; r < ds.recordCount(); ++r) {
            // Rows are matched by rowid through byRow; a rowid absent from the shared table is
            // skipped.
            const auto index = m_items->byRow.constFind(ds.valueAt(r, 0).toLongLong());
            if (index != m_items->byRow.constEnd() && FieldBool(ds.valueAt(r, 1)))
                m_itemMade[size_t(*index)] = true;
        }
    }

    // The plant's alternative part names (the plant is a bound value, never SQL text).
    if (!ds.open(QStringLiteral("SELECT Pentrac, Warehouse, ListNo FROM AltPentrac WHERE Warehouse = ? "
                                "ORDER BY Pentrac"),
                 {m_plant}))
        return fail(tooOld, outOfDate);
    {
        const Columns c(ds, {"Pentrac", "ListNo"});
        for (qsizetype r = 0; r < ds.recordCount(); ++r) {
            const QString key = c.text(r, 0);
            // A part name listed more than once keeps its first ListNo.
            if (!m_altListNo.contains(key))
                m_altListNo.insert(key, c.text(r, 1));
        }
    }

    // The labor items: material rows of the labor group with their costs at this fab shop.
    QString laborSql = QStringLiteral(
        "SELECT Matl.PartNo AS PartNo, Matl.PentracPartName AS PentracPartName, Matl.ListNo AS ListNo, "
        "A.\"Desc\" AS LaborDesc, Matl.Abbr AS Abbr, A.Desc_Spanish AS Desc_Spanish, Matl.Size1 AS Size1, "
        "Matl.Size2 AS Size2, Matl.Size3 AS Size3, Matl.Size4 AS Size4, Matl.Finish AS Finish, Matl.CatNo AS CatNo, "
        "Matl.GroupName AS GroupName, Matl.Kind AS Kind, Matl.Type AS Type");
    // The branch and cost columns are selected only with a fab shop; without them the loop below
    // keeps no labor row anyway.
    if (withBranch)
        laborSql += QStringLiteral(", Matl.%1 AS LaborBranch, LaborCost.Cost%2 AS LaborCost").arg(branchColumn, m_fab);
    laborSql += QStringLiteral(" FROM Matl, Abbr A, LaborCost WHERE Matl.Abbr = A.Abbr AND LaborCost.ListNo = "
                               "Matl.ListNo AND Matl.PNGroupName = ? ORDER BY Matl.ListNo, Matl.Abbr");
    // Labor items are the Matl rows whose PNGroupName is "20", passed as a bound value.
    if (!ds.open(laborSql, {QStringLiteral("20")}))
        return fail(QStringLiteral("The Matl.mdb is not compatible.  Please update Sprindle."),
                    QStringLiteral("Error with Matl.mdb file"));
    {
        const Columns c(ds,
                        {"PartNo", "PentracPartName", "ListNo", "LaborDesc", "Abbr", "Desc_Spanish", "Finish", "CatNo",
                         "GroupName", "Kind", "Type", "Size1", "Size2", "Size3", "Size4", "LaborBranch", "LaborCost"});
        // Column 15 is LaborBranch, this fab shop's own Matl column; rows where it is false or
        // absent are not kept.
        for (qsizetype r = 0; r < ds.recordCount(); ++r) {
            // Only the rows this fab shop does.
            if (!withBranch || !FieldBool(c.value(r, 15)))
                continue;
            m_labor.push_back({c.text(r, 0), c.text(r, 1), c.text(r, 2), c.text(r, 3), c.text(r, 4), c.text(r, 5),
                               c.text(r, 6), c.text(r, 7), c.text(r, 8), c.text(r, 9), c.text(r, 10), c.value(r, 11),
                               c.value(r, 12), c.value(r, 13), c.value(r, 14), FieldFloat(c.value(r, 16))});
        }
    }
    return true;
}

// The tables that are the same for every plant: abbreviations, finishes, branches, pipe lengths
// and the items. False when the database lacks one.
bool MaterialRules::loadShared(DataSet& ds) {
    if (!ds.open(QStringLiteral("SELECT * FROM Abbr ORDER BY Abbr")))
        return false;
    {
        const Columns c(ds, {"Abbr", "Desc", "Desc_Spanish", "TechSpecURL"});
        for (qsizetype r = 0; r < ds.recordCount(); ++r) {
            const QString key = c.text(r, 0);
            // A duplicate abbreviation keeps its first row in Abbr order.
            if (!m_abbrs.contains(key))
                m_abbrs.insert(key, {c.text(r, 1), c.text(r, 2), c.text(r, 3)});
        }
    }
    if (!ds.open(QStringLiteral("SELECT * FROM Finishes ORDER BY SortOrder")))
        return false;
    {
        const Columns c(ds, {"Finish", "LabelFinish"});
        for (qsizetype r = 0; r < ds.recordCount(); ++r) {
            // Finish keys are lowercased so finishLabel finds them whatever the letter case of the
            // item's finish.
            const QString key = c.text(r, 0).toLower();
            if (!m_finishLabels.contains(key))
                m_finishLabels.insert(key, c.text(r, 1));
        }
    }
    if (!ds.open(QStringLiteral("SELECT * FROM Branches ORDER BY SortOrder")))
        return false;
    {
        const Columns c(ds, {"BranchCode", "Warehouse", "Email", "EmailCC", "FabID", "SortOrder"});
        for (qsizetype r = 0; r < ds.recordCount(); ++r)
            m_branches.push_back({c.text(r, 0), c.text(r, 1), c.text(r, 2), c.text(r, 3), FieldInt(c.value(r, 4)),
                                  FieldInt(c.value(r, 5))});
    }
    if (!ds.open(QStringLiteral("SELECT * FROM Pipe ORDER BY SortOrder")))
        return false;
    {
        const Columns c(ds, {"Abbr", "MaxLen"});
        for (qsizetype r = 0; r < ds.recordCount(); ++r) {
            const QString key = c.text(r, 0);
            if (!m_pipeMaxLen.contains(key))
                m_pipeMaxLen.insert(key, FieldFloat(c.value(r, 1)));
        }
    }

    // The items. An older material database has no RangeSizes.
    const QString itemSql =
        QStringLiteral("SELECT rowid AS MatlRow, PartNo, PentracPartName, ListNo, CatNo, PNGroupName, "
                       "Abbr, %1Size1, Size2, Size3, Size4, Finish, GroupName, Kind, Type FROM Matl "
                       "ORDER BY PentracPartName, rowid");
    // The query is tried first with RangeSizes. If that open fails the column is taken as absent
    // and the query is rerun without it, and m_hasRangeSizes records which form worked.
    m_hasRangeSizes = bool(ds.open(itemSql.arg(QStringLiteral("RangeSizes, "))));
    if (!m_hasRangeSizes && !ds.open(itemSql.arg(QString())))
        return false;
    auto table = std::make_shared<ItemTable>();
    const Columns c(ds, {"PartNo", "PentracPartName", "ListNo", "CatNo", "PNGroupName", "Abbr", "RangeSizes", "Size1",
                         "Size2", "Size3", "Size4", "Finish", "GroupName", "Kind", "Type", "MatlRow"});
    table->items.reserve(size_t(ds.recordCount()));
    for (qsizetype r = 0; r < ds.recordCount(); ++r) {
        Item item{c.text(r, 0),  c.text(r, 1),  c.text(r, 2),   c.text(r, 3),  c.text(r, 4),  c.text(r, 5),
                  c.text(r, 6),  c.text(r, 11), c.text(r, 12),  c.text(r, 13), c.text(r, 14), c.value(r, 7),
                  c.value(r, 8), c.value(r, 9), c.value(r, 10), QString()};
        // A non-empty RangeSizes text replaces the four sizes; otherwise SizesText builds the
        // sizes text from them.
        item.sizes = m_hasRangeSizes && !item.rangeSizes.isEmpty()
                         ? item.rangeSizes
                         : SizesText(item.size1, item.size2, item.size3, item.size4);
        const int index = int(table->items.size());
        // byName and byPartNo list every item index of a key, in query order (part name, then
        // rowid). firstByListNo keeps only the first index of each ListNo. byRow maps rowid to
        // index for the plant's made flags.
        table->byName[item.pentracPartName].append(index);
        table->byPartNo[item.partNo.trimmed()].append(index);
        if (!table->firstByListNo.contains(item.listNo))
            table->firstByListNo.insert(item.listNo, index);
        table->byRow.insert(c.value(r, 15).toLongLong(), index);
        table->items.push_back(std::move(item));
    }
    m_items = std::move(table);
    return true;
}

const MaterialRules::Branch* MaterialRules::plantBranch() const {
    if (m_plant.isEmpty())
        return nullptr;
    // A four-character plant is matched against Warehouse and any other length against BranchCode;
    // the first branch in SortOrder wins.
    const bool byWarehouse = m_plant.size() == 4;
    for (const Branch& branch : m_branches) {
        const QString& key = byWarehouse ? branch.warehouse : branch.code;
        if (key.trimmed().compare(m_plant, Qt::CaseInsensitive) == 0)
            return &branch;
    }
    return nullptr;
}

QString MaterialRules::finishLabel(const QString& finish) const {
    // "Black" and "Galvanized" are mapped before the table, by exact case-sensitive comparison. An
    // empty finish, or one not in Finishes, becomes "Blk".
    if (finish == QLatin1String("Black"))
        return QStringLiteral("Blk");
    if (finish == QLatin1String("Galvanized"))
        return QStringLiteral("Glv");
    const auto found = m_finishLabels.constFind(finish.toLower());
    if (!finish.isEmpty() && found != m_finishLabels.constEnd())
        return *found;
    return QStringLiteral("Blk");
}

bool MaterialRules::isOutlet(const QString& abbr) const {
    return m_firstOutlet.contains(Abbreviation8(abbr));
}

// Without a fab shop, or for an abbreviation that is no outlet, the first eight characters trimmed
// come back as they are.
QString MaterialRules::outletForBranch(const QString& abbr) const {
    const QString result = Abbreviation8(abbr);
    const auto first = m_firstOutlet.constFind(result);
    if (m_fab == QLatin1String("0") || first == m_firstOutlet.constEnd())
        return result;
    // The first scan starts at the first outlet with this abbreviation. It continues only while
    // the rows keep the same group and abbreviation, so it covers that abbreviation's consecutive
    // entries in SortOrder.
    const QVariant group = m_outlets[size_t(*first)].group;
    // The outlet itself, when this fab shop makes it.
    for (size_t i = size_t(*first); i < m_outlets.size(); ++i) {
        if (m_outlets[i].group != group || m_outlets[i].abbr != result)
            break;
        if (m_outlets[i].branch)
            return m_outlets[i].abbr;
    }
    // Otherwise the first outlet of the same group that it makes.
    for (const Outlet& outlet : m_outlets) {
        // The second scan runs over all outlets from the start. When no outlet of the group is
        // made, the abbreviation comes back unchanged.
        if (outlet.group == group && outlet.branch)
            return outlet.abbr;
    }
    return result;
}

QString MaterialRules::finishFromDescription(const QString& desc, const QString& pentracPartName) {
    // Words are matched with their surrounding spaces, so a word at the very start or end of the
    // description, or inside a longer word, does not count. The checks run in order: " GAL " is
    // ignored beside " TANK" or " FIRE", and the part-name prefix then decides.
    const auto has = [&desc](const char* word) { return desc.contains(QLatin1String(word)); };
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
    return {};
}

std::optional<double> MaterialRules::pipeLengthFromDescription(const QString& rawDescription) {
    // Entries are tried in table order and the first substring found wins. "PIPE 10.5 FT" gives
    // 10.5, and "X10 FT 6 " is tried before the plain "10 " it contains.
    static const std::pair<const char*, double> words[] = {
        {"21 ", 21},     {"24 ", 24},         {"25 ", 25}, {"15 ", 15}, {"10.5 ", 10.5},
        {"10-5 ", 10.5}, {"X10 FT 6 ", 10.5}, {"20 ", 20}, {"10 ", 10},
    };
    for (const auto& [word, length] : words) {
        if (rawDescription.contains(QLatin1String(word)))
            return length;
    }
    return std::nullopt;
}

bool MaterialRules::hasPipePrefix(const QString& partName) {
    static const QStringList prefixes = {QStringLiteral("DB"), QStringLiteral("IB"), QStringLiteral("DG"),
                                         QStringLiteral("IG"), QStringLiteral("GB"), QStringLiteral("GG"),
                                         QStringLiteral("DS"), QStringLiteral("GS")};
    // Only the first two characters are compared, case-sensitively.
    return prefixes.contains(partName.left(2));
}

int MaterialRules::matchItem(const ImportedPart& item, bool pentracMode, bool& viaAlternative) const {
    // A plant alternative for the part name overrides the usual lookup. It returns the first item
    // of the alternative's ListNo, or -1 when there is none, without looking at the made flags.
    viaAlternative = false;
    if (!item.pentracPartName.isEmpty()) {
        const auto alt = m_altListNo.constFind(item.pentracPartName);
        if (alt != m_altListNo.constEnd()) {
            viaAlternative = true;
            return m_items->firstByListNo.value(*alt, -1);
        }
    }
    // Zorvan lists carry no part names: their numbers are the material items' PartNo.
    const QList<int>* rows = nullptr;
    // The part-name index is used in Pentrac mode or whenever the part has a name. Otherwise the
    // trimmed zorvan number is looked up in byPartNo, and an empty number matches nothing.
    if (pentracMode || !item.pentracPartName.isEmpty()) {
        const auto found = m_items->byName.constFind(item.pentracPartName);
        rows = found == m_items->byName.constEnd() ? nullptr : &*found;
    } else {
        const auto found = m_items->byPartNo.constFind(item.zorvan.trimmed());
        rows = found == m_items->byPartNo.constEnd() || item.zorvan.trimmed().isEmpty() ? nullptr : &*found;
    }
    if (!rows || rows->isEmpty())
        return -1;
    // Among several items of the key, the first one this fab shop makes is chosen; otherwise the
    // first in query order.
    for (const int row : *rows) {
        if (m_itemMade[size_t(row)])
            return row;
    }
    return rows->first();
}

void MaterialRules::completeItem(ImportedPart& item, bool pentracMode, BookAbbrs& abbrs) const {
    // The derived fields start from these defaults, so an unmatched part carries them instead of
    // whatever the reader set.
    item.pbInclude = false;
    item.multiplier = 1;
    item.pipeAbbr = false;
    item.pipeMaxLength = 1;
    item.pnGroupName = QStringLiteral("00");
    item.catNo = QStringLiteral("0");
    // A finish read from the description is applied now, so an unmatched part keeps it. A matched
    // part's finish is replaced below unless this finish is Brass.
    const QString descFinish = finishFromDescription(item.desc, item.pentracPartName);
    if (!descFinish.isEmpty())
        item.finish = descFinish;

    bool viaAlternative = false;
    int row = matchItem(item, pentracMode, viaAlternative);
    if (viaAlternative)
        item.altPentrac = true;
    // Units "C" and "FT" mark prices per length; those prices are not divided by the pipe length
    // below.
    const bool perLength = item.unit == QLatin1String("C") || item.unit == QLatin1String("FT");
    bool matched = row >= 0;
    if (row >= 0) {
        if (!pentracMode)
            item.pentracPartName = m_items->items[size_t(row)].pentracPartName;
        const QString materialAbbr = m_items->items[size_t(row)].abbr;
        // An outlet abbreviation is swapped for the outlet this fab shop makes. Via an alternative
        // only the abbreviation changes. Otherwise the same part name must exist with the outlet's
        // abbreviation: the match moves to that item, or the part loses its abbreviation and
        // counts as unmatched for the book's abbreviation table.
        if (isOutlet(materialAbbr)) {
            const QString outlet = outletForBranch(materialAbbr);
            if (viaAlternative) {
                item.abbr = outlet;
            } else {
                // The same part as the outlet this fab shop makes.
                int outletRow = -1;
                for (const int candidate : m_items->byName.value(item.pentracPartName)) {
                    if (m_items->items[size_t(candidate)].abbr == outlet) {
                        outletRow = candidate;
                        break;
                    }
                }
                if (outletRow >= 0) {
                    row = outletRow;
                    item.abbr = outlet;
                } else {
                    item.abbr = QString();
                    matched = false;
                }
            }
        } else {
            item.abbr = materialAbbr;
        }
        const Item& material = m_items->items[size_t(row)];
        item.listNo = material.listNo;
        item.pnGroupName = material.pnGroupName;
        item.groupName = material.groupName;
        item.kind = material.kind;
        item.type = material.type;
        if (pentracMode)
            item.zorvan = material.partNo;
        item.sizes = material.sizes;
        if (descFinish != QLatin1String("Brass"))
            item.finish = finishLabel(material.finish);
        item.catNo = material.catNo;

        // Looked up by the abbreviation of the item in use. After a move to an outlet item, that
        // is the outlet's abbreviation.
        const auto abbrRow = m_abbrs.constFind(material.abbr);
        if (abbrRow != m_abbrs.constEnd()) {
            QString desc = abbrRow->desc;
            const double size2 = FieldFloat(material.size2);
            // A description ending in "PER FT" on an item whose Size2 exceeds 0.1 is rewritten to
            // end in "$/FT, QTY=Length", cut to 50 characters. The multiplier becomes Size2 / 12,
            // so a Size2 of 24 gives 2.
            if (desc.right(6) == QLatin1String("PER FT") && size2 > 0.1) {
                desc = (desc.left(desc.size() - 6) + QStringLiteral("$/FT, QTY=Length") + QString(50, QLatin1Char(' ')))
                           .left(50)
                           .trimmed();
                item.multiplier = size2 / 12.0;
            }
            item.desc = desc;
            item.descSpanish = abbrRow->descSpanish;
        }
        if (item.descSpanish.isEmpty())
            item.descSpanish = item.desc;

        double maxLen = 0;
        if (!item.abbr.isEmpty()) {
            const auto pipe = m_pipeMaxLen.constFind(item.abbr);
            item.pipeAbbr = pipe != m_pipeMaxLen.constEnd();
            if (item.pipeAbbr)
                maxLen = *pipe;
        }
        // A pipe abbreviation priced per piece has its price divided by the maximum length: 42.00
        // over a length of 21 gives 2.000. Per-length prices keep their value and only record the
        // length.
        if (!perLength) {
            if (item.pipeAbbr && maxLen > 0) {
                item.pipeMaxLength = maxLen;
                item.price = RoundTo(item.price / maxLen, 3); // the price of one foot
            }
        } else if (item.pipeAbbr && maxLen > 0) {
            item.pipeMaxLength = maxLen;
        } else if (item.rawDescription.contains(QLatin1String("PIPE"))) {
            // Without a pipe table entry, a per-length "PIPE" description still sets the pipe flag
            // from the part-name prefix and takes the length from the description.
            item.pipeAbbr = hasPipePrefix(item.pentracPartName);
            if (const auto length = pipeLengthFromDescription(item.rawDescription))
                item.pipeMaxLength = *length;
        }

        // The book's abbreviation table lists every abbreviation its items use.
        if (matched && !item.abbr.isEmpty() && !abbrs.m_index.contains(item.abbr)) {
            // Only matched parts add their abbreviation, with the Abbr table's TechSpecURL when
            // there is one. m_index maps each abbreviation to its row, so each is added once.
            abbrs.m_index.insert(item.abbr, abbrs.m_rows.size());
            abbrs.m_rows.append({item.abbr, abbrRow != m_abbrs.constEnd() ? abbrRow->techSpecUrl : QString()});
        }
    } else if (pentracMode) {
        // An unmatched Pentrac-mode part whose description has "PIPE" and whose price is per
        // length still gets the pipe flag, catNo "07" and a length from the description.
        if (item.rawDescription.contains(QLatin1String("PIPE")) && perLength) {
            item.pipeAbbr = hasPipePrefix(item.pentracPartName);
            item.catNo = QStringLiteral("07");
            if (const auto length = pipeLengthFromDescription(item.rawDescription))
                item.pipeMaxLength = *length;
        }
    } else if (item.zorvan.startsWith(QLatin1String("07"))) {
        // An unmatched non-Pentrac part whose zorvan number begins with "07" gets a pipe length of
        // 21.
        item.pipeMaxLength = 21;
    }
    // Runs for matched and unmatched parts alike; an abbreviation absent from the book's table
    // gives false.
    item.techSpecUrlAvail = abbrs.hasTechSpec(item.abbr);
}

bool MaterialRules::BookAbbrs::hasTechSpec(const QString& abbr) const {
    const auto found = m_index.constFind(abbr);
    return !abbr.isEmpty() && found != m_index.constEnd() && !m_rows.at(*found).techSpecUrl.trimmed().isEmpty();
}

bool MaterialRules::addLabor(QList<ImportedPart>& parts, double laborFactor, qsizetype& itemCount,
                             const Status& status) const {
    Report(status, QStringLiteral("Adding Labor"));
    const Branch* branch = plantBranch();
    // A missing branch, or one whose SortOrder is below 1, only warns and returns true, so the
    // import goes on without labor.
    if (!branch || branch->sortOrder < 1) {
        warn(QStringLiteral("Could not add labor."),
             QStringLiteral("Invalid ") +
                 (m_plant.size() == 4 ? QStringLiteral("Warehouse") : QStringLiteral("BranchCode")),
             status);
        return true;
    }
    try {
        // Labor whose abbreviation starts with "H" is skipped when that abbreviation is itself an
        // outlet this fab shop does not make. Labor starting with "W" is skipped when outlets name
        // it as their Labor and none of them is made. Labor that matches no outlet is always kept.
        for (const LaborRow& labor : m_labor) {
            // Welding and hanger labor only for outlets and hangers this fab shop makes.
            if (labor.abbr.startsWith(QLatin1Char('H'))) {
                const auto outlet = m_firstOutlet.constFind(labor.abbr);
                if (outlet != m_firstOutlet.constEnd() && !m_outlets[size_t(*outlet)].branch)
                    continue;
            }
            if (labor.abbr.startsWith(QLatin1Char('W'))) {
                const QList<int> outlets = m_outletsByLabor.value(labor.abbr);
                const bool made =
                    std::any_of(outlets.begin(), outlets.end(), [this](int i) { return m_outlets[size_t(i)].branch; });
                if (!outlets.isEmpty() && !made)
                    continue;
            }
            Report(status, QStringLiteral("Adding Labor: ") + labor.listNo);
            // itemCount is the caller's running count, raised once per labor part appended.
            ++itemCount;
            ImportedPart part;
            part.partno = labor.partNo;
            part.zorvan = labor.partNo;
            part.pentracPartName = labor.pentracPartName;
            part.pnGroupName = QStringLiteral("20");
            // The cost is scaled by the company's labor factor and rounded to three places: a cost
            // of 12.5 with factor 1.15 gives 14.375.
            part.price = RoundTo(labor.cost * laborFactor, 3);
            part.listNo = labor.listNo;
            part.abbr = labor.abbr;
            part.sizes = SizesText(labor.size1, labor.size2, labor.size3, labor.size4);
            part.finish = finishLabel(labor.finish);
            part.catNo = labor.catNo;
            part.desc = labor.desc;
            part.groupName = labor.groupName;
            part.kind = labor.kind;
            part.type = labor.type;
            part.descSpanish = labor.descSpanish;
            // The labor row's own fab shop column, true for every row added.
            part.pbInclude = true;
            parts.append(std::move(part));
        }
    } catch (const std::exception&) {
        // On an exception the labor parts already appended stay in the list, and false is returned
        // after the warning.
        warn(QStringLiteral("Labor problem."), QStringLiteral("Error with labor"), status);
        return false;
    }
    return true;
}

qsizetype MaterialRules::removeAlternativeDuplicates(QList<ImportedPart>& parts, const Status& status) {
    // Per list number, the items found through an alternative part name replace the others.
    QSet<QString> replaced;
    // The first pass collects the list numbers of alternative matches, ignoring blank ones. The
    // second pass removes every other part with one of those numbers. An alternative part and a
    // normal part both with ListNo 100 leave only the alternative, and 1 is returned.
    for (const ImportedPart& part : parts) {
        if (part.altPentrac && !part.listNo.trimmed().isEmpty()) {
            Report(status, QStringLiteral("Removing duplicate Pentrac from Alt Pentrac: ") + part.pentracPartName);
            replaced.insert(part.listNo);
        }
    }
    if (replaced.isEmpty())
        return 0;
    const qsizetype before = parts.size();
    parts.removeIf(
        [&replaced](const ImportedPart& part) { return !part.altPentrac && replaced.contains(part.listNo); });
    return before - parts.size();
}
