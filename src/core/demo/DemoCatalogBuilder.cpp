#include "DemoCatalogBuilder.h"

namespace {

// Manufacturers of the further product lines (made-up names).
const char* const Makers[] = {"NORVIK",    "CASTELL", "BRENMOOR",  "ALDRIDGE",  "KESTREL",   "MARLOW",
                              "TIDEWELL",  "GRANBY",  "SUMMERTON", "PINECREST", "REDSTONE",  "IRONGATE",
                              "BLUEWATER", "FALKNER", "HARLAND",   "OAKHURST",  "WESTBROOK", "CALDER"};
constexpr int MakerCount = int(sizeof(Makers) / sizeof(Makers[0]));

QString LineCode(int line) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return QString(QLatin1Char(digits[(line / 36) % 36])) + QLatin1Char(digits[line % 36]);
}

QString MakerName(int line) {
    const QString name = QLatin1String(Makers[(line - 1) % MakerCount]);
    const int round = (line - 1) / MakerCount;
    return round == 0 ? name : name + QLatin1Char(' ') + QString::number(round + 1);
}

} // namespace

DemoCatalogBuilder::DemoCatalogBuilder(quint64 seed)
    : m_seed(seed)
    , m_random(DemoRandom::mix(seed, 0xCA7A106ULL)) {
    m_catalog.seed = seed;
}

DemoCatalog DemoCatalogBuilder::build(int minimumParts) {
    addReferenceTables();
    addPipe();
    addGroovedFittings();
    addGroovedCouplings();
    addThreadedFittings();
    addCastIronFittings();
    addOutlets();
    addValves();
    addSprinklerHeads();
    addHangers();
    addRodAndStrut();
    addFlexibleDrops();
    addValveTrim();
    addBackflowAndConnections();
    addCpvc();
    addSignsAndCabinets();

    // Families interleaved, so that the first parts of the list already hold every kind of item.
    const int baseFamilies = int(m_familyParts.size());
    for (int i = 0;; ++i) {
        bool any = false;
        for (int f = 0; f < baseFamilies; ++f) {
            if (i < m_familyParts[f].size()) {
                m_catalog.parts.append(m_familyParts[f][i]);
                any = true;
            }
        }
        if (!any)
            break;
    }
    m_baseParts = m_catalog.parts.size();
    for (int line = 1; m_catalog.parts.size() < minimumParts && line < 36 * 36; ++line) {
        const qsizetype before = m_catalog.parts.size();
        addManufacturerLine(line);
        if (m_catalog.parts.size() == before)
            break;
    }

    addLabor();
    for (const DemoPart& part : std::as_const(m_familyParts.last()))
        m_catalog.parts.append(part);
    return std::move(m_catalog);
}

int DemoCatalogBuilder::beginFamily(const QString& catNo, const QString& pnGroupName, const QString& groupName) {
    m_families.append(Family{catNo, pnGroupName, groupName});
    m_familyParts.append(QList<DemoPart>());
    m_family = int(m_families.size()) - 1;
    return m_family;
}

void DemoCatalogBuilder::addAbbr(const QString& abbr, const QString& desc, const QString& descSpanish, int urlPercent) {
    if (m_abbrNames.contains(abbr))
        return;
    m_abbrNames.insert(abbr);
    DemoAbbr row{abbr, desc, descSpanish, QString()};
    if (m_random.chance(urlPercent)) {
        // Older data sheets still live on the plain http server.
        row.techSpecUrl = (m_random.chance(25) ? QStringLiteral("http://") : QStringLiteral("https://")) +
                          QStringLiteral("specs.halvorn-supply.example/datasheets/") + abbr.toLower() +
                          QStringLiteral(".pdf");
    }
    m_catalog.abbrIndex.insert(abbr, m_catalog.abbrs.size());
    m_catalog.abbrs.append(row);
}

bool DemoCatalogBuilder::addPart(const QString& pentrac, const QString& rawDescription, const QString& unit,
                                 qint64 cents, const QList<Item>& items, const QString& listNo, quint64 stocking) {
    if (pentrac.size() > 18 || m_pentracNames.contains(pentrac))
        return false;
    m_pentracNames.insert(pentrac);
    const Family& family = m_families[m_family];
    DemoPart part;
    part.pentracPartName = pentrac;
    part.rawDescription = rawDescription.left(35);
    part.unit = unit;
    part.baseCents = qMax<qint64>(cents, 5);
    part.firstMatlRow = int(m_catalog.matl.size());
    part.matlRowCount = int(items.size());
    part.family = m_family;
    part.labor = family.pnGroupName == QLatin1String("20");
    for (const Item& item : items) {
        DemoMatlRow row;
        row.partNo = nextPartNo(part.labor ? QStringLiteral("99") : family.catNo);
        row.pentracPartName = pentrac;
        row.listNo = listNo.isEmpty() || items.size() > 1 ? nextListNo() : listNo;
        row.catNo = family.catNo;
        row.pnGroupName = family.pnGroupName;
        row.abbr = item.abbr;
        row.rangeSizes = item.rangeSizes;
        row.sizes = item.sizes;
        row.finish = item.finish;
        row.groupName = family.groupName;
        row.kind = item.kind;
        row.type = item.type;
        row.branches = stocking != 0 ? stocking : randomStocking();
        if (const DemoOutlet* outlet = m_catalog.outlet(item.abbr); outlet && !part.labor)
            row.branches = outlet->branches;
        m_catalog.matl.append(row);
    }
    m_familyParts[m_family].append(part);
    return true;
}

QString DemoCatalogBuilder::nextListNo() {
    return QString::number(++m_listNo);
}

// Zorvan numbers: the category and four digits; when a category's 10,000 numbers are used up,
// two letters and two digits; past that the item has no Zorvan number.
QString DemoCatalogBuilder::nextPartNo(const QString& prefix) {
    const int n = m_partNoCounters[prefix]++;
    if (n < 10000)
        return prefix + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    const int m = n - 10000;
    if (m >= 26 * 26 * 100)
        return QString();
    return prefix + QLatin1Char(char('A' + m / 2600)) + QLatin1Char(char('A' + (m / 100) % 26)) +
           QStringLiteral("%1").arg(m % 100, 2, 10, QLatin1Char('0'));
}

quint64 DemoCatalogBuilder::randomStocking() {
    quint64 mask = 0;
    for (int fab : std::as_const(m_fabs))
        if (m_random.chance(85))
            mask |= quint64(1) << fab;
    if (mask == 0 && !m_fabs.isEmpty())
        mask = quint64(1) << m_fabs[m_random.below(int(m_fabs.size()))];
    return mask;
}

quint64 DemoCatalogBuilder::fabMask(std::initializer_list<int> fabs) const {
    quint64 mask = 0;
    for (int fab : fabs)
        mask |= quint64(1) << fab;
    return mask;
}

void DemoCatalogBuilder::addReferenceTables() {
    auto branch = [&](const char* code, const char* name, const char* warehouse, int fab, int sortOrder, bool satellite,
                      bool excludeBurden, bool xml) {
        const QString lower = QString::fromLatin1(code).toLower();
        m_catalog.branches.append(DemoBranch{QLatin1String(code), QLatin1String(name), QLatin1String(warehouse),
                                             QStringLiteral("orders.%1@halvornfire.com").arg(lower),
                                             QStringLiteral("pricing.%1@halvornfire.com").arg(lower), fab, sortOrder,
                                             satellite, excludeBurden, xml});
    };
    branch("DAL", "Dallas", "DAL1", 1, 1, false, false, true);
    branch("HOU", "Houston", "HOU1", 2, 2, false, false, true);
    branch("SAT", "San Antonio", "SAT1", 5, 3, false, true, false);
    branch("OKC", "Oklahoma City", "OKC1", 8, 4, false, false, true);
    branch("ATL", "Atlanta", "ATL2", 12, 5, false, false, false);
    branch("AUS", "Austin", "AUS1", 5, 6, true, true, false); // fabricated in San Antonio
    m_fabs = m_catalog.fabIds();

    // Every fab shop stocks a welded or a mechanical outlet of each group, so every outlet part
    // can be priced at every branch; hole cuts come last and are labor only.
    auto outlet = [&](const char* abbr, const char* group, const char* labor, int sortOrder, quint64 branches) {
        m_catalog.outlets.append(
            DemoOutlet{QLatin1String(abbr), QLatin1String(group), QLatin1String(labor), sortOrder, branches});
    };
    outlet("TOL", "THRD", "WTOL", 1, fabMask({1, 2, 5}));
    outlet("MTO", "THRD", "", 2, fabMask({5, 8, 12}));
    outlet("GOL", "GRV", "WGOL", 3, fabMask({1, 5, 12}));
    outlet("MGO", "GRV", "", 4, fabMask({2, 8, 12}));
    outlet("SOL", "SOCK", "WSOL", 5, fabMask({1, 2, 5, 8}));
    outlet("HTO", "THRD", "", 6, fabMask({1, 2, 8}));
    outlet("HGO", "GRV", "", 7, fabMask({1, 2, 5, 8}));

    auto finish = [&](const char* name, const char* label) {
        m_catalog.finishes.append(
            DemoFinish{QLatin1String(name), QLatin1String(label), int(m_catalog.finishes.size()) + 1});
    };
    finish("Black", "Blk");
    finish("Galvanized", "Glv");
    finish("Painted", "Ptd");
    finish("Brass", "Brs");
    finish("Chrome", "Chr");
    finish("White", "Wht");
    finish("Plain", "Pln");
    finish("Stainless", "SS");
    finish("Orange", "Org");
    finish("Red", "Red");

    const char* const synonyms[][4] = {
        {"BLACK", "BLK", "BLACK", nullptr},          {"BRASS", "BRS", "BRASS", nullptr},
        {"CHROME", "CHR", "CHROME", nullptr},        {"COUPLING", "CPLG", "COUPLING", "CPL"},
        {"ELBOW", "ELL", "ELBOW", nullptr}, // "EL" would find every STEEL item
        {"GALVANIZED", "GAL", "GALV", "GALVANIZED"}, {"GROOVED", "GRV", "GROOVED", nullptr},
        {"HANGER", "HGR", "HANGER", nullptr},        {"PENDENT", "PEND", "PENDENT", nullptr},
        {"REDUCER", "RED", "REDUCER", "REDUCING"},   {"SPRINKLER", "SPKR", "SPRINKLER", "HEAD"},
        {"THREADED", "THRD", "THREADED", "THD"},     {"VALVE", "VLV", "VALVE", nullptr},
    };
    for (const auto& group : synonyms)
        for (int i = 1; i < 4 && group[i]; ++i)
            m_catalog.synonyms.append(DemoSynonym{QLatin1String(group[0]), QLatin1String(group[i])});
}

void DemoCatalogBuilder::addManufacturerLine(int line) {
    const QString code = LineCode(line);
    const QString maker = MakerName(line);
    const qint64 factor = 850 + DemoRandom::below(DemoRandom::mix(m_seed, 0x11AEULL, quint64(line)), 400);
    QHash<QString, QString> abbrs;
    QList<DemoPart> copies;
    // Only the parts of the base catalog (the first m_baseParts) are copied, never copies of copies;
    // copying them in list order keeps the families interleaved.
    for (qsizetype i = 0; i < m_baseParts; ++i) {
        const DemoPart base = m_catalog.parts[i];
        if (base.matlRowCount != 1)
            continue;
        const DemoMatlRow source = m_catalog.matl[base.firstMatlRow];
        if (m_catalog.pipe(source.abbr) || m_catalog.outlet(source.abbr))
            continue;
        QString abbr = abbrs.value(source.abbr);
        if (abbr.isEmpty()) {
            abbr = source.abbr + code;
            const DemoAbbr* origin = m_catalog.abbr(source.abbr);
            if (m_abbrNames.contains(abbr) || !origin)
                continue;
            addAbbr(abbr, origin->desc + QLatin1Char(' ') + maker, origin->descSpanish + QLatin1Char(' ') + maker);
            abbrs.insert(source.abbr, abbr);
        }
        m_family = base.family;
        const Item item{abbr, source.kind, source.type, source.finish, source.sizes, source.rangeSizes};
        const QString raw = base.rawDescription.left(31).trimmed() + QLatin1Char(' ') + code;
        if (addPart(base.pentracPartName + QLatin1Char('-') + code, raw, base.unit, base.baseCents * factor / 1000,
                    {item}))
            copies.append(m_familyParts[m_family].takeLast());
    }
    m_catalog.parts.append(copies);
}
