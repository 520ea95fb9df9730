#include "ItemSelection.h"

#include "QuantityEntry.h"

#include "ItemSelectionHost.h"

#include "book/TDBmod.h"
#include "engine/DataSet.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "shared/TextHelpers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>

// Sets the busy flag for one event and clears it on every way out, errors included.
class ItemSelection::BusyScope {
public:
    explicit BusyScope(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

namespace {

// The text of an item list entry is the abbreviation in 8 characters, ": " and the description.
constexpr int abbreviationWidth = 8;

} // namespace

QString ItemSelection::zeroPriceQuestion() {
    return QStringLiteral("Be aware: This item has a zero price and you are not showing zero priced items.\r\n\r\n"
                          "Do you wish to include Zero Priced items in the display?");
}

ItemSelection::ItemSelection(TDBmod& dbmod, ItemSelectionHost& host)
    : m_db(dbmod)
    , m_host(host) {}

void ItemSelection::setGroups(const QStringList& entries) {
    m_groups.entries = entries;
    m_groups.index = entries.isEmpty() ? -1 : 0;
}

void ItemSelection::setSpanish(bool spanish, bool bookHasSpanish) {
    m_spanish = spanish && bookHasSpanish;
}

void ItemSelection::select(List& list, int index) {
    list.index = index >= 0 && index < list.entries.size() ? index : -1;
}

ItemSelection::Focus ItemSelection::takeFocusRequest() {
    return std::exchange(m_focus, Focus::None);
}

bool ItemSelection::canRefresh() const {
    return !m_busy && m_possible && m_db.aconParts.isOpen() && !m_host.generatingBooks();
}

void ItemSelection::groupChanged(int index) {
    select(m_groups, index);
    refreshLists(Sender::Group);
}

void ItemSelection::kindChanged(int index) {
    select(m_kinds, index);
    refreshLists(Sender::Kind);
}

void ItemSelection::typeClicked(int index) {
    select(m_types, index);
    refreshItems(true);
}

void ItemSelection::finishClicked(int index) {
    select(m_finishes, index);
    refreshItems(false);
}

void ItemSelection::itemClicked(int index) {
    select(m_items, index);
    fillSizes();
}

void ItemSelection::sizesChosen(int index) {
    select(m_sizes, index);
}

void ItemSelection::defaults() {
    select(m_finishes, 0);
    select(m_groups, 0);
    refreshLists(Sender::Group);
    m_focus = Focus::Group;
}

void ItemSelection::refreshLists(Sender sender) {
    if (!canRefresh())
        return;
    {
        BusyScope busy(m_busy);
        int kindPosition = m_kinds.index;
        int typePosition = m_types.index;
        QString kindText = m_kinds.text();
        QString typeText = m_types.text();
        // The lists below the sender start again at "All", with no finish remembered.
        typeText.clear();
        typePosition = 0;
        if (sender == Sender::Group) {
            kindText.clear();
            kindPosition = 0;
        }
        m_finishes.index = -1;
        buildKinds(kindText, kindPosition);
        buildTypes(typeText, typePosition);
        buildFinishes(m_types.atAll() ? QString() : m_types.text());
        buildItems();
    }
    m_focus = Focus::Add;
}

void ItemSelection::buildKinds(const QString& rememberedKind, int kindPosition) {
    DataSet& kinds = m_db.adsKinds;
    if (m_groups.atAll())
        DbCheck(kinds.open(QStringLiteral("SELECT DISTINCT Kind FROM Parts ORDER BY Kind")));
    else
        DbCheck(kinds.open(QStringLiteral("SELECT DISTINCT GroupName, Kind FROM Parts WHERE GroupName=? ORDER BY Kind"),
                           {m_groups.text()}));
    m_kinds.entries = QStringList{allEntry()};
    for (kinds.first(); !kinds.eof(); kinds.next()) {
        const QString kind = kinds.text(QStringLiteral("Kind"));
        if (kind.isEmpty() || m_kinds.entries.contains(kind))
            continue;
        m_kinds.entries.append(kind);
        if (kind == rememberedKind)
            kindPosition = int(m_kinds.entries.size()) - 1;
    }
    // A position from a longer list of before falls back to "All".
    m_kinds.index = kindPosition >= 0 && kindPosition < m_kinds.entries.size() ? kindPosition : 0;
}

void ItemSelection::buildTypes(const QString& rememberedType, int typePosition) {
    DataSet& types = m_db.adsTypes;
    const bool byGroup = !m_groups.atAll();
    const bool byKind = !m_kinds.atAll();
    if (byGroup && byKind)
        DbCheck(types.open(QStringLiteral("SELECT DISTINCT GroupName, Kind, Type, Finish FROM Parts "
                                          "WHERE GroupName=? AND Kind=? ORDER BY Type"),
                           {m_groups.text(), m_kinds.text()}));
    else if (byGroup)
        DbCheck(
            types.open(QStringLiteral("SELECT DISTINCT Kind, Type, Finish FROM Parts WHERE GroupName=? ORDER BY Type"),
                       {m_groups.text()}));
    else if (byKind)
        DbCheck(types.open(
            QStringLiteral("SELECT DISTINCT GroupName, Kind, Type, Finish FROM Parts WHERE Kind=? ORDER BY Type"),
            {m_kinds.text()}));
    else
        DbCheck(types.open(QStringLiteral("SELECT DISTINCT Kind, Type, Finish FROM Parts ORDER BY Type")));

    // With a group and every kind, only the types of the kinds listed (rows without a kind are left out).
    const QStringList listedKinds = m_kinds.entries.mid(1);
    m_types.entries = QStringList{allEntry()};
    for (types.first(); !types.eof(); types.next()) {
        const QString type = types.text(QStringLiteral("Type"));
        if (type.isEmpty() || m_types.entries.contains(type))
            continue;
        const QString kind = types.text(QStringLiteral("Kind"));
        if (byGroup && !byKind && !listedKinds.contains(kind))
            continue;
        if (byKind && kind != m_kinds.text())
            continue;
        m_types.entries.append(type);
        if (type == rememberedType)
            typePosition = int(m_types.entries.size()) - 1;
    }
    m_types.index = typePosition >= 0 && typePosition < m_types.entries.size() ? typePosition : 0;
}

// The finish list begins with "All", so that an item can be seen in every finish; the finish
// selected before stays selected when the rows still have it.
void ItemSelection::buildFinishes(const QString& type) {
    const QString remembered = m_finishes.text();
    m_finishes.entries = QStringList{allEntry()};
    m_finishes.index = 0;
    DataSet& types = m_db.adsTypes;
    if (!types.isOpen())
        return;
    for (types.first(); !types.eof(); types.next()) {
        const QString finish = types.text(QStringLiteral("Finish"));
        if (finish.isEmpty() || m_finishes.entries.contains(finish))
            continue;
        if (!type.isEmpty() && types.text(QStringLiteral("Type")) != type)
            continue;
        m_finishes.entries.append(finish);
        if (finish == remembered)
            m_finishes.index = int(m_finishes.entries.size()) - 1;
    }
}

void ItemSelection::refreshItems(bool typeClicked) {
    if (!canRefresh())
        return;
    {
        BusyScope busy(m_busy);
        if (typeClicked)
            buildFinishes(m_types.atAll() ? QString() : m_types.text());
        buildItems();
    }
    m_focus = Focus::Add;
}

QString ItemSelection::describe(const DataSet& row) const {
    const QString description = m_spanish && row.hasField(QStringLiteral("Desc_Spanish"))
                                    ? row.text(QStringLiteral("Desc_Spanish"))
                                    : row.text(QStringLiteral("Desc"));
    return PadRight(row.field(QStringLiteral("Abbr")), abbreviationWidth) + QStringLiteral(": ") + description;
}

void ItemSelection::buildItems() {
    QStringList conditions;
    QVariantList params;
    const auto condition = [&](const List& list, const char* field) {
        if (list.atAll())
            return;
        conditions << QStringLiteral(" (%1 = ?)").arg(QLatin1String(field));
        params << list.text();
    };
    condition(m_groups, "GroupName");
    condition(m_kinds, "Kind");
    condition(m_types, "Type");
    condition(m_finishes, "Finish");
    QString sql = QStringLiteral("SELECT * FROM Parts");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE") + conditions.join(QStringLiteral(" AND"));
    sql += QStringLiteral(" ORDER BY Abbr");

    DataSet& rows = m_db.adsSelectMatl;
    DbCheck(rows.open(sql, params));
    m_items.entries.clear();
    m_itemAbbreviations.clear();
    QString previous;
    bool first = true;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString abbreviation = rows.text(QStringLiteral("Abbr"));
        if (!first && abbreviation == previous)
            continue;
        first = false;
        previous = abbreviation;
        m_items.entries.append(describe(rows));
        m_itemAbbreviations.append(abbreviation);
    }
    if (m_items.entries.isEmpty()) {
        m_items.index = -1;
        m_sizes = List{};
        m_sizeRows.clear();
        m_pipeLengths = false;
        return;
    }
    m_items.index = 0;
    buildSizes();
}

void ItemSelection::fillSizes() {
    if (!canRefresh() || m_items.index < 0)
        return;
    {
        BusyScope busy(m_busy);
        buildSizes();
    }
    m_focus = Focus::Add;
}

void ItemSelection::buildSizes() {
    // The list shows at most 8 characters of an abbreviation; the sizes are those of the whole one.
    const QString abbreviation = m_items.index >= 0 && m_items.index < m_itemAbbreviations.size()
                                     ? m_itemAbbreviations.at(m_items.index)
                                     : TextBefore(m_items.text(), QStringLiteral(":")).trimmed();
    const bool anyFinish = m_finishes.atAll();
    DataSet& rows = m_db.adsSelectMatl;
    if (anyFinish)
        DbCheck(rows.open(QStringLiteral("SELECT * FROM Parts WHERE (abbr=?) ORDER BY ListNo"), {abbreviation}));
    else
        DbCheck(rows.open(QStringLiteral("SELECT * FROM Parts WHERE (abbr=?) AND (finish=?) ORDER BY ListNo"),
                          {abbreviation, m_finishes.text()}));

    m_sizes = List{};
    m_sizeRows.clear();
    m_pipeLengths = false;
    if (rows.isEmpty()) {
        m_sizes.entries = QStringList{noMatchEntry()};
        m_sizes.index = 0;
        return;
    }
    // With every finish shown, one size can stand for parts of several finishes: each entry then
    // names its finish. Parts that share size and finish too (a domestic and an imported pipe)
    // each get an entry of their own that says what tells them apart, so that a quantity reaches
    // the part the user picked.
    struct SizeRow {
        QString entry;
        qint64 id;
        QStringList tells; // the fields that can tell colliding parts apart, in order of preference
    };
    static const char* const tellFields[] = {"PentracPartName", "Zorvan", "ListNo", "Desc"};
    QSet<QString> finishesSeen;
    int sizesWidth = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        finishesSeen.insert(rows.text(QStringLiteral("Finish")));
        sizesWidth = std::max(sizesWidth, int(rows.text(QStringLiteral("Sizes")).size()));
    }
    const bool showFinish = anyFinish && finishesSeen.size() > 1;
    QList<SizeRow> sizeRows;
    QHash<QString, int> sharing; // parts per entry
    int entryWidth = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString sizesText = rows.text(QStringLiteral("Sizes"));
        SizeRow row{showFinish
                        ? PadRight(sizesText, sizesWidth) + QStringLiteral("  ") + rows.text(QStringLiteral("Finish"))
                        : sizesText,
                    rows.integer(QStringLiteral("ID")),
                    {}};
        for (const char* field : tellFields) {
            const QString name = QString::fromUtf8(field);
            row.tells.append(rows.hasField(name) ? rows.text(name).trimmed() : QString());
        }
        ++sharing[row.entry];
        entryWidth = std::max(entryWidth, int(row.entry.size()));
        sizeRows.append(row);
    }
    // For each entry that several parts share: the first field whose values differ among them all.
    QHash<QString, int> tellOf;
    for (auto it = sharing.cbegin(); it != sharing.cend(); ++it) {
        if (it.value() < 2)
            continue;
        int chosen = -1;
        for (int field = 0; field < int(std::size(tellFields)) && chosen < 0; ++field) {
            QSet<QString> values;
            bool usable = true;
            for (const SizeRow& row : std::as_const(sizeRows)) {
                if (row.entry != it.key())
                    continue;
                const QString& value = row.tells.at(field);
                usable = usable && !value.isEmpty() && !values.contains(value);
                values.insert(value);
            }
            if (usable)
                chosen = field;
        }
        tellOf.insert(it.key(), chosen);
    }
    QHash<QString, int> counted;
    for (const SizeRow& row : std::as_const(sizeRows)) {
        QString entry = row.entry;
        if (tellOf.contains(row.entry)) {
            const int field = tellOf.value(row.entry);
            // Parts alike in every field are told apart by their place in the list.
            const QString tell = field >= 0 ? row.tells.at(field) : QStringLiteral("(%1)").arg(++counted[row.entry]);
            entry = PadRight(row.entry, entryWidth) + QStringLiteral("  ") + tell;
        }
        m_sizes.entries.append(entry);
        m_sizeRows.append(row.id);
    }
    m_sizes.index = 0;
    rows.last();
    m_pipeLengths = rows.text(QStringLiteral("GroupName")).contains(QStringLiteral("Pipe"));
}

bool ItemSelection::add(const QString& quantityText) {
    if (m_sizes.index < 0 || m_sizes.index >= m_sizeRows.size() || !m_db.aconParts.isOpen())
        return false;
    // The grid's query is closed while the row is written and reopened after, errors included.
    m_host.closeParts();
    bool written = false;
    try {
        written = addToRow(m_sizeRows.at(m_sizes.index), LeadingInt(quantityText));
    } catch (...) {
        m_host.reopenParts();
        throw;
    }
    m_host.reopenParts();
    return written;
}

bool ItemSelection::addToRow(qint64 id, int quantity) {
    // The quantity may have changed in the grid since the sizes were listed: the row is read again.
    DataSet& rows = m_db.adsSelectMatl;
    DbCheck(rows.open());
    if (!rows.locate(QStringLiteral("ID"), id))
        return false;
    const qint64 sum = qint64(rows.integer(QStringLiteral("Qty"))) + quantity;
    if (!FitsOrderFile(sum)) {
        ShowMessageBox(OrderQuantityMessage(sum), QStringLiteral("Invalid Input"), MessageStyle::IconWarning);
        return false;
    }
    rows.edit();
    rows.setField(QStringLiteral("Qty"), sum);
    DbCheck(rows.post());

    if (!m_host.includeZeroPriced() && rows.number(QStringLiteral("Price")) < 0.005 &&
        ShowMessageBox(zeroPriceQuestion(), zeroPriceCaption(), MessageStyle::YesNoQuestion) == MessageResult::Yes)
        m_host.includeZeroPricedItems();
    return true;
}
