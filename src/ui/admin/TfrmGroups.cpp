/*
 * Shows the groups data set in a grid where only the two factor columns can be edited. GroupModel
 * reads values through the GroupFactorEditor and shows factors through FactorText; edits go
 * straight to the editor's setFactor. FocusedRowDelegate draws the highlight instead of the view's
 * selection, and the viewport repaints whenever the current cell moves. done first commits an open
 * cell editor, then ends with a result taken from editor.changed().
 */
#include "TfrmGroups.h"

#include "book/DisplayStyles.h"
#include "book/TDBmod.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The factor flag controls three things for a column: right alignment, display through FactorText,
// and whether the column is editable.
struct GroupColumn {
    const char* caption;
    const char* field;
    bool factor;
};
// The position in this array is the model's column number; the constructor's starting column 2 is
// "List Mark Up".
constexpr GroupColumn groupColumns[] = {{"Description", "GroupName", false},
                                        {"PN", "PN", false},
                                        {"List Mark Up", "ListMarkUp", true},
                                        {"On Factor Discount", "OnFactorDiscount", true}};

QString FieldOf(int column) {
    return QString::fromUtf8(groupColumns[column].field);
}

// The group list as the grid shows it: the factors through FactorText, edits of the two factor
// columns written through the editor at once.
class GroupModel : public QAbstractTableModel {
public:
    GroupModel(GroupFactorEditor& editor, QObject* parent)
        : QAbstractTableModel(parent)
        , m_editor(editor) {}

    // A closed data set shows no rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        const DataSet& data = m_editor.dataSet();
        return parent.isValid() || !data.isOpen() ? 0 : int(data.recordCount());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(std::size(groupColumns));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const bool factor = groupColumns[index.column()].factor;
        if (role == Qt::TextAlignmentRole)
            return factor ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const DataSet& data = m_editor.dataSet();
        // If the data set has no field of this name, the cell is left empty.
        const int field = data.fieldIndex(FieldOf(index.column()));
        if (field < 0)
            return {};
        const QVariant value = data.valueAt(index.row(), field);
        return factor ? FactorText(value) : value.toString();
    }
    // Only EditRole on a factor column is written. The whole row is reported as changed even when
    // setFactor fails, so the view reads the stored value again instead of keeping the typed text.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || !groupColumns[index.column()].factor)
            return false;
        const bool written = m_editor.setFactor(index.row(), FieldOf(index.column()), value.toString());
        Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
        return written;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (index.isValid() && groupColumns[index.column()].factor)
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(std::size(groupColumns)))
            return QString::fromUtf8(groupColumns[section].caption);
        return {};
    }

private:
    GroupFactorEditor& m_editor;
};

// The cells of the focused row, except the focused cell itself, in the main window's highlight
// style; every other cell plain.
class FocusedRowDelegate : public QStyledItemDelegate {
public:
    FocusedRowDelegate(QTableView* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid) {}

protected:
    // Selection and focus states are removed, then colors are set per cell. For example, with the
    // focus on row 3, column 2, the cells of row 3 in columns 0, 1 and 3 get the light-blue style,
    // while cell (3,2) stays plain and only gets the focus frame.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        const QModelIndex current = m_grid->currentIndex();
        const bool rowFocused = current.isValid() && current.row() == index.row() && current != index;
        const DisplayStyle& style =
            FindDisplayStyle(QString::fromUtf8(rowFocused ? Style::LightBlueBlack : Style::WhiteBlack));
        option->backgroundBrush = QBrush(QColor(QRgb(style.background)));
        option->palette.setColor(QPalette::Text, QColor(QRgb(style.text)));
        if (current == index)
            option->state |= QStyle::State_HasFocus;
    }

private:
    QTableView* m_grid;
};

} // namespace

TfrmGroups::TfrmGroups(TDBmod& db, QWidget* parent)
    : QDialog(parent)
    , m_editor(db.adsGroups) {
    setObjectName(QStringLiteral("frmGroups"));
    setWindowTitle(QStringLiteral("Groups"));
    resize(620, 560);
    auto* layout = new QVBoxLayout(this);
    m_model = new GroupModel(m_editor, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdGroups"));
    m_grid->setModel(m_model);
    // Selection is turned off because the delegate alone marks the focused row.
    m_grid->setItemDelegate(new FocusedRowDelegate(m_grid));
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The whole focused row is drawn anew when the focus moves.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, m_grid->viewport(),
            qOverload<>(&QWidget::update));
    layout->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("btnExit"));
    exitButton->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    // The result passed here does not matter: done overrides it.
    connect(exitButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The grid starts on the first factor cell of the first row, so typing edits a value right
    // away.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 2));
}

TfrmGroups::~TfrmGroups() = default;

// Clearing the current index closes an open cell editor, which writes its text through setData;
// the cell is then made current again.
void TfrmGroups::commitEdit() {
    const QModelIndex current = m_grid->currentIndex();
    m_grid->setCurrentIndex(QModelIndex());
    if (current.isValid())
        m_grid->setCurrentIndex(current);
}

// Every way of leaving the dialog ends here, whether Exit, Escape or the close box. Once m_leaving
// is set, later calls return at once. The result is Accepted exactly when the editor reports a
// change.
void TfrmGroups::done(int result) {
    Q_UNUSED(result);
    if (m_leaving)
        return;
    m_leaving = true;
    commitEdit();
    QDialog::done(m_editor.changed() ? QDialog::Accepted : QDialog::Rejected);
}
