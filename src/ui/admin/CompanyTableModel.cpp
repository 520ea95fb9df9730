/*
 * Presents the company list as a flat table for a grid. Rows are the records of the list's data
 * set in its current order, and columns come from one fixed static table that maps a caption to a
 * field and marks the check-box columns. Reads go straight to the data set by row and field name.
 * Writes go to the list by the row's ID; the whole model is then reset from a queued call, and
 * rowWritten lets the view find the row again. Row numbers therefore hold only until the next
 * reload, while IDs stay fixed.
 */
#include "CompanyTableModel.h"

#include "admin/Companies.h"
#include "engine/DataSet.h"
#include "shared/FieldValues.h"

CompanyTableModel::CompanyTableModel(CompanyList& list, const QString& dataFolder, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
    , m_dataFolder(dataFolder) {}

const QList<CompanyTableModel::Column>& CompanyTableModel::columns() {
    // The order of this list is the grid's column order, which columnOf, data and headerData index
    // into. The ID column has an empty caption.
    static const QList<Column> all{
        {QStringLiteral("Selected"), QStringLiteral("Selected"), true},
        {QStringLiteral("Group"), QStringLiteral("SelGroup")},
        {QStringLiteral("Company"), QStringLiteral("Company")},
        {QStringLiteral("File Prefix"), QStringLiteral("FilePrefix")},
        {QStringLiteral("Customer ID#"), QStringLiteral("PentracCustomerID")},
        {QStringLiteral("Use PRP"), QStringLiteral("UsePRP"), true},
        {QStringLiteral("Print settings file"), QStringLiteral("PRPfile")},
        {QStringLiteral("Use XLS"), QStringLiteral("UseXLS"), true},
        {QStringLiteral("XLS file"), QStringLiteral("XLSfile")},
        {QStringLiteral("XLS Folder"), QStringLiteral("XLSdir")},
        {QStringLiteral("XLS Pentrac Column"), QStringLiteral("XLSPentracColumn")},
        {QStringLiteral("Whse"), QStringLiteral("Warehouse")},
        {QStringLiteral("Include Labor"), QStringLiteral("IncludeLabor"), true},
        {QStringLiteral("Burden Rate"), QStringLiteral("BurdenRate"), true},
        {QStringLiteral("Labor Factor"), QStringLiteral("LaborFactor")},
        {QString(), QStringLiteral("ID")},
        {QStringLiteral("Last PRB Created"), QStringLiteral("LastPRBgenerated")},
    };
    return all;
}

// Linear search by field name. For example, columnOf("ID") gives 15, and a name that has no column
// gives -1.
int CompanyTableModel::columnOf(const QString& field) {
    for (int i = 0; i < columns().size(); ++i) {
        if (columns().at(i).field == field)
            return i;
    }
    return -1;
}

int CompanyTableModel::rowCount(const QModelIndex& parent) const {
    // A closed data set shows as an empty table. The table has no child rows, so any valid parent
    // gives zero.
    return parent.isValid() || !m_list.dataSet().isOpen() ? 0 : int(m_list.dataSet().recordCount());
}

int CompanyTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant CompanyTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Column& column = columns().at(index.column());
    const DataSet& set = m_list.dataSet();
    // A column whose field is missing from the data set shows a null value instead of failing.
    const int field = set.fieldIndex(column.field);
    const QVariant value = field >= 0 ? set.valueAt(index.row(), field) : QVariant();
    // Check-box columns answer only the check state role, so they have no display or edit text.
    if (column.check) {
        if (role == Qt::CheckStateRole)
            return FieldBool(value) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Only the display role shows the data folder in place of an empty value. The edit role
        // still gives the empty text, so editing the cell does not write the data folder into the
        // field.
        if (column.field == QLatin1String("XLSdir") && role == Qt::DisplayRole && FieldRawText(value).isEmpty())
            return m_dataFolder;
        if (column.field == QLatin1String("LastPRBgenerated") && role == Qt::DisplayRole) {
            // Only the first ten characters are parsed as an ISO date. Text that does not start
            // with a valid yyyy-MM-dd date shows as empty.
            const QDate date = QDate::fromString(FieldRawText(value).left(10), Qt::ISODate);
            return date.isValid() ? date.toString(QStringLiteral("MM/dd/yy")) : QString();
        }
        return FieldRawText(value);
    }
    return {};
}

bool CompanyTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid())
        return false;
    const Column& column = columns().at(index.column());
    QVariant written = value;
    if (column.check) {
        if (role != Qt::CheckStateRole)
            return false;
        // The check state is turned into a plain bool before it is written: Checked gives true,
        // and Unchecked or PartiallyChecked gives false.
        written = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    // The row is turned into its record ID before the write, because the list is written by ID and
    // rows can move when it is reloaded.
    const qint64 id = idAt(index.row());
    // A refused write returns false and leaves the model as it is, with no reload.
    if (!m_list.setField(id, column.field, written))
        return false;
    // The list is read again once the grid has finished its edit: a rule may have changed other
    // cells of the row, and a new name gives a new order.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            // The reset clears the grid's current index, which is why rowWritten follows it
            // carrying the ID.
            reload();
            Q_EMIT rowWritten(id);
        },
        Qt::QueuedConnection);
    return true;
}

Qt::ItemFlags CompanyTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Column& column = columns().at(index.column());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The ID and the date of the last PRB are shown and can be selected, but are never edited.
    if (column.field == QLatin1String("ID") || column.field == QLatin1String("LastPRBgenerated"))
        return flags;
    // Every other column is either user-checkable or editable, never both, following its check
    // flag.
    return flags | (column.check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant CompanyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns().size())
        return columns().at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

qint64 CompanyTableModel::idAt(int row) const {
    const DataSet& set = m_list.dataSet();
    const int field = set.fieldIndex(QStringLiteral("ID"));
    // Gives -1 when there is no ID field or the row is outside 0 to recordCount - 1.
    return field >= 0 && row >= 0 && row < set.recordCount() ? set.valueAt(row, field).toLongLong() : -1;
}

int CompanyTableModel::rowOf(qint64 id) const {
    // Scans every row and reads each row's ID. Gives -1 when no row carries the ID, for example
    // after the record has been removed.
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

void CompanyTableModel::reload() {
    // The reset wraps the list's own reload, so the view drops every index and row count it held
    // before the data set changes.
    beginResetModel();
    m_list.reload();
    endResetModel();
}
