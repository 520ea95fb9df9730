/*
 * Serves the parts grid from the DataSet's rows in memory: m_fieldIndex maps each PartsColumn to a
 * query field, and m_order maps grid rows to query rows when the ListNo order must be made here.
 * reset has to run after every reopen of the query. It sizes the rows; then showReadRows adds the
 * rows that readStep, fetchMore or rowOfId read, and it sends allRowsRead once. setData cleans and
 * checks typed text, then writeField finds the part again by ID and posts the value. setPrintMarks
 * writes many rows in one transaction and reopens the query if that fails.
 */
#include "PartsTableModel.h"

#include "QuantityEntry.h"
#include "app/ErrorReport.h"
#include "app/ExcDialogFilter.h"
#include "book/DisplayStyles.h"
#include "engine/DataSet.h"
#include "engine/Transaction.h"
#include "shared/NumberText.h"
#include "shared/ProgramError.h"
#include "shared/Prompter.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Characters of a category code (CatNo).
constexpr int CategoryCodeLength = 2;

} // namespace

QString PriceDisplayText(const QVariant& value, bool threeDecimals) {
    // A null value, or a string of blanks only, shows as an empty cell rather than as 0.00.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return {};
    const double number = TextToNumber(value);
    return threeDecimals ? FixedText(3, number) : TwoDecimalText(number);
}

QString TechSpecHint() {
    return QStringLiteral("Blue description allows right click to link to Technical Specification");
}

QString MultiplierDisplayText(const QVariant& value) {
    if (value.isNull())
        return {};
    return TrimNumberText(value.toString(), true);
}

namespace {

// How long one step of reading rows from the event loop may keep the window from answering.
constexpr int ReadStepMs = 12;
// Rows read when the grid scrolls past the rows read so far.
constexpr qsizetype ScrollRows = 2000;

} // namespace

PartsTableModel::PartsTableModel(DataSet& parts, QObject* parent)
    : QAbstractTableModel(parent)
    , m_parts(parts) {
    // -1 marks every column as missing until reset finds its field, so hasField and value give
    // nothing before the first reset.
    m_fieldIndex.fill(-1);
    // An interval of 0 fires whenever the event loop is idle, so reading carries on right after
    // the window has handled its events.
    m_readTimer.setInterval(0);
    connect(&m_readTimer, &QTimer::timeout, this, &PartsTableModel::readStep);
}

void PartsTableModel::reset(const QString& partNumberField) {
    beginResetModel();
    for (int column = 0; column < PartsColumnCount; ++column) {
        QString field = QString::fromUtf8(ColumnSpec(PartsColumn(column)).field);
        // The part-number column reads the field the caller names (Partno in the oldest books) in
        // place of the spec's field.
        if (PartsColumn(column) == PartsColumn::Zorvan)
            field = partNumberField;
        m_fieldIndex[size_t(column)] = m_parts.isOpen() ? m_parts.fieldIndex(field) : -1;
    }
    // Rows in another order than ListNo's are sorted here, which needs them all.
    const int listNo = m_fieldIndex[size_t(PartsColumn::ListNo)];
    // The SQL is simplified before the check, so extra spaces or line breaks inside "ORDER BY
    // Listno" still match; a query in that order keeps reading in steps.
    if (m_parts.isOpen() && listNo >= 0 &&
        !m_parts.sql().simplified().contains(QLatin1String("ORDER BY Listno"), Qt::CaseInsensitive))
        (void)m_parts.fetchAll();
    // Only rows read so far count here; later ones arrive through showReadRows.
    m_rows = m_parts.isOpen() ? int(m_parts.fetchedCount()) : 0;
    m_focusedRow = m_rows > 0 ? 0 : -1;
    sortByListNo();
    endResetModel();
    // This is cleared after the reset so that the showReadRows call below reports completion for
    // this query, even when every row is already read.
    m_reportedComplete = false;
    showReadRows();
}

bool PartsTableModel::rowsPending() const {
    return m_parts.isOpen() && m_parts.fetchPending();
}

bool PartsTableModel::readingRows() const {
    // Rows the data set read meanwhile (a look-up, a write) are shown at the next step.
    return rowsPending() || (m_order.empty() && m_parts.isOpen() && m_parts.fetchedCount() > m_rows);
}

void PartsTableModel::readAllRows() {
    readRows(-1);
}

void PartsTableModel::readStep() {
    QElapsedTimer timer;
    timer.start();
    // Reads 500 rows at a time until nothing is pending or ReadStepMs have passed; time is checked
    // only between batches, so one batch can run past the limit.
    while (rowsPending() && timer.elapsed() < ReadStepMs)
        (void)m_parts.fetchMore(500);
    showReadRows();
}

void PartsTableModel::readRows(qsizetype rows) {
    // A negative count becomes qsizetype's maximum, which reads the rest of the query in one call.
    if (rowsPending())
        (void)m_parts.fetchMore(rows < 0 ? std::numeric_limits<qsizetype>::max() : rows);
    showReadRows();
}

void PartsTableModel::showReadRows() {
    const int read = m_parts.isOpen() ? int(m_parts.fetchedCount()) : 0;
    // Rows are appended only in the query's own order, since rows read later would not fit a
    // sorted m_order. Example: with 200 rows shown and 700 read, grid rows 200 to 699 are
    // inserted.
    if (m_order.empty() && read > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, read - 1);
        m_rows = read;
        endInsertRows();
    }
    // While rows remain, the timer keeps readStep going; it is started only when stopped.
    if (rowsPending()) {
        if (!m_readTimer.isActive())
            m_readTimer.start();
        return;
    }
    m_readTimer.stop();
    // Completion is reported once per reset: rowsReadFailed first if the engine failed, then
    // allRowsRead in every case.
    if (m_reportedComplete)
        return;
    m_reportedComplete = true;
    if (m_parts.isOpen() && m_parts.fetchError())
        Q_EMIT rowsReadFailed(m_parts.fetchError()->message);
    Q_EMIT allRowsRead();
}

bool PartsTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && readingRows();
}

void PartsTableModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        readRows(ScrollRows);
}

void PartsTableModel::sortByListNo() {
    m_order.clear();
    const int listNo = m_fieldIndex[size_t(PartsColumn::ListNo)];
    const QString sql = m_parts.sql().simplified();
    // No sort is made without a ListNo field, with fewer than two rows, or when the query already
    // orders by Listno; an empty m_order then makes grid rows equal query rows.
    if (listNo < 0 || m_rows < 2 || sql.contains(QLatin1String("ORDER BY Listno"), Qt::CaseInsensitive))
        return;
    m_order.resize(size_t(m_rows));
    std::iota(m_order.begin(), m_order.end(), 0);
    // ListNo is a text column: its texts are compared as the engine's ORDER BY compares them.
    std::vector<QString> keys(static_cast<size_t>(m_rows));
    for (int row = 0; row < m_rows; ++row)
        keys[size_t(row)] = m_parts.valueAt(row, listNo).toString();
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
}

QVariant PartsTableModel::fieldValue(int row, const QString& field) const {
    // The field is looked up by name on every call, so any field of the query can be read, not
    // only the columns' fields; an unknown field gives null.
    const int index = m_parts.isOpen() ? m_parts.fieldIndex(field) : -1;
    return index < 0 || row < 0 || row >= m_rows ? QVariant() : m_parts.valueAt(sourceRow(row), index);
}

qint64 PartsTableModel::idAt(int row) const {
    // A null or missing ID gives 0.
    return value(row, PartsColumn::ID).toLongLong();
}

int PartsTableModel::rowOfId(qint64 id) {
    const int field = m_fieldIndex[size_t(PartsColumn::ID)];
    if (field < 0)
        return -1;
    // Scans grid rows from the top. Past the rows shown, it reads ScrollRows more and goes on. It
    // gives -1 when nothing more can be read or a read added no row, so a part far down reads
    // every row before it.
    for (int row = 0;; ++row) {
        if (row >= m_rows) {
            if (!readingRows())
                return -1;
            readRows(ScrollRows);
            if (row >= m_rows)
                return -1;
        }
        if (m_parts.valueAt(sourceRow(row), field).toLongLong() == id)
            return row;
    }
}

qint64 PartsTableModel::neighbourId(int row) const {
    // With 5 rows: row 2 gives row 3's ID, row 4 gives row 3's ID, and row 0 of a one-row list
    // gives 0.
    if (row + 1 < m_rows)
        return idAt(row + 1);
    return row > 0 && row - 1 < m_rows ? idAt(row - 1) : 0;
}

void PartsTableModel::setFocusedRow(int row) {
    if (row == m_focusedRow)
        return;
    const int previous = m_focusedRow;
    m_focusedRow = row;
    // The row losing focus and the row gaining it both repaint their style across all columns; -1
    // or a row past the end is skipped.
    for (const int changed : {previous, row}) {
        if (changed >= 0 && changed < m_rows)
            Q_EMIT dataChanged(index(changed, 0), index(changed, PartsColumnCount - 1), {StyleRole});
    }
}

void PartsTableModel::setAlternateRows(bool alternate) {
    m_alternateRows = alternate;
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, PartsColumnCount - 1), {StyleRole});
}

void PartsTableModel::setPricesToThreeDecimals(bool threeDecimals) {
    m_threeDecimals = threeDecimals;
    // Price and PriceOther are adjacent in PartsColumn, so this range covers just the two price
    // columns.
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, int(PartsColumn::Price)), index(m_rows - 1, int(PartsColumn::PriceOther)),
                           {Qt::DisplayRole});
}

void PartsTableModel::setViewAsCustomer(bool viewAsCustomer) {
    // No signal is sent: isEditable and flags read the new value on their next call.
    m_viewAsCustomer = viewAsCustomer;
}

void PartsTableModel::setAdmin(bool admin) {
    m_admin = admin;
}

void PartsTableModel::setOldPriceCaption(const QString& caption) {
    m_oldPriceCaption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, int(PartsColumn::PriceOther), int(PartsColumn::PriceOther));
}

void PartsTableModel::setImportedDescCaption(const QString& caption) {
    m_importedDescCaption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, int(PartsColumn::ImportedDesc), int(PartsColumn::ImportedDesc));
}

int PartsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int PartsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : PartsColumnCount;
}

QVariant PartsTableModel::value(int row, PartsColumn column) const {
    const int field = m_fieldIndex[size_t(column)];
    return field < 0 || row < 0 || row >= m_rows ? QVariant() : m_parts.valueAt(sourceRow(row), field);
}

QString PartsTableModel::displayText(int row, PartsColumn column) const {
    const QVariant cell = value(row, column);
    switch (column) {
    case PartsColumn::Price:
    case PartsColumn::PriceOther:
        return PriceDisplayText(cell, m_threeDecimals);
    case PartsColumn::Multiplier:
        return MultiplierDisplayText(cell);
    case PartsColumn::Print:
        return {};
    default:
        return cell.isNull() ? QString() : cell.toString();
    }
}

QString PartsTableModel::cellStyle(int row, PartsColumn column) const {
    const bool focused = row == m_focusedRow;
    if (column == PartsColumn::Desc || column == PartsColumn::DescSpanish) {
        // A description with a data sheet stays sky blue even in the focused row, matching the
        // tooltip that data gives it.
        if (value(row, PartsColumn::TechSpecURLavail).toLongLong() != 0)
            return QString::fromUtf8(Style::SkyBlueBlack);
        if (focused)
            return QString::fromUtf8(Style::DarkGoldBlack);
    } else if (column == PartsColumn::PriceOther) {
        if (focused)
            return QString::fromUtf8(Style::DarkGoldBlack);
        // Outside the focused row, an old price above 0 that differs from the price shows light
        // red: 12.50 against 13.00 is red, while 0 or 13.00 is not.
        const double old = value(row, PartsColumn::PriceOther).toDouble();
        if (old > 0 && old != value(row, PartsColumn::Price).toDouble())
            return QString::fromUtf8(Style::LightRedBlack);
    } else if (column == PartsColumn::ImportedDesc) {
        // The imported description always has a colour of its own, so it never takes the alternate
        // stripe.
        return QString::fromUtf8(focused ? Style::DarkGoldBlack : Style::LightPurpleBlack);
    } else if (focused) {
        return QString::fromUtf8(Style::DarkGoldBlack);
    }
    // Cells with no colour of their own take the stripe on odd rows when alternate rows are on; an
    // empty result leaves the grid's row style.
    if (m_alternateRows && row % 2 == 1)
        return QString::fromUtf8(Style::LightGoldBlack);
    return {};
}

QVariant PartsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= PartsColumnCount)
        return {};
    const auto column = PartsColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), column);
    case Qt::EditRole:
        return value(index.row(), column);
    case Qt::CheckStateRole:
        // Print shows a check box only: nonzero is checked, while 0 or null is unchecked.
        if (column == PartsColumn::Print)
            return value(index.row(), column).toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return ColumnSpec(column).rightAligned ? int(Qt::AlignRight | Qt::AlignVCenter)
                                               : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if ((column == PartsColumn::Desc || column == PartsColumn::DescSpanish) &&
            value(index.row(), PartsColumn::TechSpecURLavail).toLongLong() != 0)
            return TechSpecHint();
        return {};
    case EditTextRole:
        // The editor opens with the shown text, so a price opens rounded as displayed rather than
        // with the file's digits.
        return displayText(index.row(), column);
    case StyleRole:
        return cellStyle(index.row(), column);
    case ColumnRole:
        return index.column();
    default:
        return {};
    }
}

QVariant PartsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= PartsColumnCount)
        return {};
    const PartsColumnSpec& spec = ColumnSpec(PartsColumn(section));
    if (role == Qt::TextAlignmentRole) {
        // Print's header is centred over its check box; every header sits at the bottom.
        if (PartsColumn(section) == PartsColumn::Print)
            return int(Qt::AlignHCenter | Qt::AlignBottom);
        return int((spec.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
    }
    if (role != Qt::DisplayRole)
        return {};
    if (PartsColumn(section) == PartsColumn::PriceOther)
        return m_oldPriceCaption;
    if (PartsColumn(section) == PartsColumn::ImportedDesc)
        return m_importedDescCaption;
    // Columns without a caption fall back to their field name.
    return QString::fromUtf8(spec.caption ? spec.caption : spec.field);
}

bool PartsTableModel::isEditable(PartsColumn column) const {
    if (!hasField(column))
        return false;
    // Qty accepts typing in every mode, the customer view included, as long as the query has the
    // field.
    if (column == PartsColumn::Qty)
        return true;
    if (m_viewAsCustomer)
        return false;
    switch (column) {
    case PartsColumn::Zorvan:
    case PartsColumn::Pentrac:
    case PartsColumn::Sizes:
    case PartsColumn::Desc:
    case PartsColumn::Finish:
    case PartsColumn::Price:
    case PartsColumn::PriceOther:
    case PartsColumn::PipeMaxLength:
    case PartsColumn::Multiplier:
        return true;
    case PartsColumn::ListNo:
    case PartsColumn::CatNo:
    case PartsColumn::PNGroupName:
        // Administrators can open ListNo for editing, but setData never stores it.
        return m_admin;
    default:
        return false;
    }
}

Qt::ItemFlags PartsTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return result;
    const auto column = PartsColumn(index.column());
    // The Print check box can be toggled only outside the customer view and only when the query
    // has the field.
    if (column == PartsColumn::Print && !m_viewAsCustomer && hasField(column))
        result |= Qt::ItemIsUserCheckable;
    if (isEditable(column))
        result |= Qt::ItemIsEditable;
    return result;
}

std::expected<void, DbError> PartsTableModel::writeField(int row, qint64 partId, PartsColumn column,
                                                         const QVariant& value) {
    // When the row no longer holds partId, the part is looked up again, which may read more rows;
    // -1 or a failed move ends in RowNotLocated.
    if (idAt(row) != partId)
        row = rowOfId(partId);
    if (row < 0 || !m_parts.moveTo(sourceRow(row)))
        return std::unexpected(
            DbError{DbErrorKind::RowNotLocated, 0, QStringLiteral("The part being edited is no longer listed"), {}});
    m_parts.edit();
    m_parts.setValue(m_fieldIndex[size_t(column)], value);
    // A failed post is cancelled so the data set leaves edit mode, and the engine's error goes
    // back to the caller to show.
    if (auto posted = m_parts.post(); !posted) {
        m_parts.cancel();
        return posted;
    }
    return {};
}

void PartsTableModel::showError(const std::exception& error, PartsColumn column) const {
    // The context names the field, as in "cell Price", so the message tells which column failed.
    TExcDialogFilter::Handle(
        ExceptionInfoOf(error, QStringLiteral("cell ") + QString::fromUtf8(ColumnSpec(column).field)));
}

void PartsTableModel::showWriteError(const DbError& error, PartsColumn column) const {
    // A book that cannot be written (read-only file or folder, no permission) gets the filter's
    // message about permissions; anything else (a full disk, a file locked too long) is
    // reported as unexpected.
    showError(DbException(error), column);
}

void PartsTableModel::refuse(qint64 partId, PartsColumn column, const QString& typed, const std::exception& error) {
    showError(error, column);
    Q_EMIT editRefused(partId, int(column), typed);
}

bool PartsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_rows)
        return false;
    const auto column = PartsColumn(index.column());
    const qint64 partId = idAt(index.row());
    if (role == Qt::CheckStateRole) {
        if (column != PartsColumn::Print || m_viewAsCustomer || !hasField(column))
            return false;
        // Qt::Checked stores 1; anything else stores 0.
        if (auto written = writeField(index.row(), partId, column, value.toInt() == Qt::Checked ? 1 : 0); !written) {
            showWriteError(written.error(), column);
            return false;
        }
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role != Qt::EditRole || !isEditable(column))
        return false;
    // The list number is Sprindle's: the stored value comes back whatever was typed.
    if (column == PartsColumn::ListNo) {
        // Repaints the cell from the stored value so the typed text disappears, and returns false
        // because nothing was written.
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole});
        return false;
    }
    if (column == PartsColumn::Qty)
        return storeQuantity(index.row(), value.toString());
    const QString typed = value.toString();
    QVariant stored = value;
    if (IsNumberColumn(column)) {
        // Typed numbers lose every "+"; an emptied cell stores nothing.
        const QString cleaned = CleanNumberEntry(typed);
        bool ok = false;
        const double number = cleaned.toDouble(&ok);
        // Text that does not parse, or parses to infinity or NaN, is refused with the cleaned text
        // named: "abc" in Price is refused, while an emptied cell stores null.
        if (!cleaned.isEmpty() && !(ok && std::isfinite(number))) {
            refuse(partId, column, typed, NotANumberError(cleaned, QString::fromUtf8(ColumnSpec(column).field)));
            return false;
        }
        stored = cleaned.isEmpty() ? QVariant() : QVariant(number);
    } else if (column == PartsColumn::CatNo && typed.trimmed().size() > CategoryCodeLength) {
        // CatNo holds the two-character code of a category; a longer one would match none.
        ShowMessageBox(QStringLiteral("A category code has at most %1 characters: \"%2\" is too long.")
                           .arg(CategoryCodeLength)
                           .arg(typed.trimmed()),
                       QStringLiteral("Invalid Input"), MessageStyle::IconWarning);
        // The refusal is sent after the message box has closed, so the window can then put the
        // typed text back in the cell.
        Q_EMIT editRefused(partId, int(column), typed);
        return false;
    }
    if (auto written = writeField(index.row(), partId, column, stored); !written) {
        showWriteError(written.error(), column);
        Q_EMIT editRefused(partId, int(column), typed);
        return false;
    }
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole});
    return true;
}

bool PartsTableModel::storeQuantity(int row, const QString& typed) {
    const qint64 partId = idAt(row);
    const QString quantity = CleanQuantityEntry(typed);
    // An emptied Qty stores 0 rather than null; QuantityValue gives nothing for text that is not a
    // whole number, and that text is refused.
    const std::optional<qint64> stored = quantity.isEmpty() ? std::optional<qint64>(0) : QuantityValue(quantity);
    if (!stored) {
        refuse(partId, PartsColumn::Qty, typed, NotAnIntegerError(quantity, QStringLiteral("Qty")));
        return false;
    }
    // The order file keeps eight characters of a quantity: a longer one would be cut there.
    if (!FitsOrderFile(*stored)) {
        ShowMessageBox(OrderQuantityMessage(*stored), QStringLiteral("Invalid Input"), MessageStyle::IconWarning);
        Q_EMIT editRefused(partId, int(PartsColumn::Qty), typed);
        return false;
    }
    QuantityRow part;
    // These fields are read by name through fieldValue, so a query without one of them gives null
    // here rather than failing.
    part.pipe = fieldValue(row, QStringLiteral("PipeAbbr")).toLongLong() != 0;
    part.pipeMaxLength = fieldValue(row, QStringLiteral("PipeMaxLength"));
    part.multiplier = fieldValue(row, QStringLiteral("Multiplier"));
    part.description = fieldValue(row, QStringLiteral("Desc")).toString();
    // Each warning is its own message box shown before the write, and the write still follows
    // them.
    for (const QString& warning : QuantityWarnings(quantity, part))
        ShowMessageBox(warning, QStringLiteral("WARNING"), MessageStyle::IconWarning);
    if (auto written = writeField(row, partId, PartsColumn::Qty, *stored); !written) {
        showWriteError(written.error(), PartsColumn::Qty);
        Q_EMIT editRefused(partId, int(PartsColumn::Qty), typed);
        return false;
    }
    // The warnings' message boxes let the rows change, so the row is found again before the
    // repaint; an invalid index means the part is no longer listed, and no repaint is sent.
    if (idAt(row) != partId)
        row = rowOfId(partId);
    const QModelIndex cell = index(row, int(PartsColumn::Qty));
    if (cell.isValid())
        Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
    Q_EMIT quantityConfirmed(row, quantity);
    return true;
}

bool PartsTableModel::setPrintMarks(const QList<int>& rows, bool checked) {
    const int field = m_fieldIndex[size_t(PartsColumn::Print)];
    Connection* connection = m_parts.connection();
    // Nothing is done without a Print field, without a connection to hold the transaction, or
    // without rows.
    if (field < 0 || connection == nullptr || rows.isEmpty())
        return false;
    try {
        Transaction transaction(*connection);
        for (const int row : rows) {
            // Rows out of range, or rows that cannot be located, are skipped rather than failing
            // the whole write.
            if (row < 0 || row >= m_rows || !m_parts.moveTo(sourceRow(row)))
                continue;
            m_parts.edit();
            m_parts.setValue(field, checked ? 1 : 0);
            if (auto posted = m_parts.post(); !posted) {
                m_parts.cancel();
                // The post is cancelled first, then the error is thrown to leave the loop before
                // commit.
                throw DbException(posted.error());
            }
        }
        if (auto committed = transaction.commit(); !committed)
            throw DbException(committed.error());
    } catch (const DbException& error) {
        showError(error, PartsColumn::Print);
        // The rows in memory may hold marks the file no longer has: read them again.
        m_readTimer.stop();
        beginResetModel();
        (void)m_parts.open();
        m_rows = int(m_parts.recordCount());
        sortByListNo();
        endResetModel();
        return false;
    }
    // On success every Print cell is repainted, not only the rows that were written.
    Q_EMIT dataChanged(index(0, int(PartsColumn::Print)), index(m_rows - 1, int(PartsColumn::Print)),
                       {Qt::CheckStateRole});
    return true;
}
