/*
 * A modal window for editing the open book's category list: two grid columns, code and
 * description, with Add, Delete and Exit. Edits go at once through a CategoryEditor over the
 * book's categories data set. The model reads straight from the editor's data set and is reset
 * after rows are added, removed or read again. Every way out runs through done, which commits the
 * open cell. If the editor reports a change, done copies the list to the price books of the
 * folder, reopens the book's own list and warns about any skipped books. The result is Accepted
 * only when something changed.
 */
#include "TfrmCat.h"

#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "shared/Prompter.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct CatColumn {
    const char* caption;
    const char* field;
};
// A grid column's index is its index into this table; column 0 is the code.
constexpr CatColumn catColumns[] = {{"CatNo", "CatNo"}, {"Description", "CatName"}};

// Takes a grid column, 0 or 1, and gives the name of its data set field.
QString FieldOf(int column) {
    return QString::fromUtf8(catColumns[column].field);
}

// The category list as the grid shows it; an edit is written through the editor at once.
class CategoryModel : public QAbstractTableModel {
public:
    CategoryModel(CategoryEditor& editor, QObject* parent)
        : QAbstractTableModel(parent)
        , m_editor(editor) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        const DataSet& data = m_editor.dataSet();
        return parent.isValid() || !data.isOpen() ? 0 : int(data.recordCount());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(std::size(catColumns));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const DataSet& data = m_editor.dataSet();
        const int field = data.fieldIndex(FieldOf(index.column()));
        // A missing field shows empty. Values are shown and edited as text.
        return field < 0 ? QVariant() : QVariant(data.valueAt(index.row(), field).toString());
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // dataChanged is sent even when the write fails, so the view redraws the cell from the
        // stored value.
        const bool written = m_editor.setField(index.row(), FieldOf(index.column()), value.toString());
        Q_EMIT dataChanged(index, index);
        return written;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Every cell is editable, including the code column.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(std::size(catColumns)))
            return QString::fromUtf8(catColumns[section].caption);
        return {};
    }
    // Reset only: cells are read from the data set on demand, so a reset is enough after the set
    // changes.
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    CategoryEditor& m_editor;
};

// CatNo is two characters long.
class CatNoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The length limit applies only when the default editor is a line edit.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(2);
        return editor;
    }
};

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    // With autoDefault off, no button becomes the dialog's default, so Enter in a grid editor does
    // not press one.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmCat::TfrmCat(TDBmod& db, const QString& prbFolder, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_prbFolder(prbFolder)
    , m_editor(db.adsCategories) {
    setObjectName(QStringLiteral("frmCat"));
    setWindowTitle(QStringLiteral("Categories"));
    resize(460, 520);
    auto* layout = new QVBoxLayout(this);
    // The model is kept as a QAbstractTableModel pointer, and the members below cast it back to
    // CategoryModel to reset it.
    auto* model = new CategoryModel(m_editor, this);
    m_model = model;
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdCategories"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegateForColumn(0, new CatNoDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 60);
    layout->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = Button(this, "btnAdd", QStringLiteral("Add"));
    auto* remove = Button(this, "btnDelete", QStringLiteral("Delete"));
    auto* exitButton = Button(this, "btnExit", QStringLiteral("Exit"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &TfrmCat::addCategory);
    connect(remove, &QPushButton::clicked, this, &TfrmCat::deleteCategory);
    // Exit, Escape and closing the window all reach done, which decides the result itself.
    connect(exitButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // An empty list leaves the grid with no current cell.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

TfrmCat::~TfrmCat() = default;

void TfrmCat::commitEdit() {
    // Moving the current cell away commits an open editor (and closes it).
    const QModelIndex current = m_grid->currentIndex();
    // Clearing the current index first makes the grid commit its editor. The old cell is set back
    // only if its row still exists.
    m_grid->setCurrentIndex(QModelIndex());
    if (current.isValid() && current.row() < m_model->rowCount())
        m_grid->setCurrentIndex(current);
}

void TfrmCat::addCategory() {
    commitEdit();
    // A refused add leaves the grid as it was.
    if (!m_editor.add())
        return;
    static_cast<CategoryModel*>(m_model)->reload();
    // The new row is found from the editor's data set position after the add.
    const int row = int(m_editor.dataSet().recNo());
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->setFocus();
}

void TfrmCat::deleteCategory() {
    commitEdit();
    const QModelIndex current = m_grid->currentIndex();
    // Nothing is deleted without a current cell.
    if (!current.isValid() || !m_editor.remove(current.row()))
        return;
    static_cast<CategoryModel*>(m_model)->reload();
    const int rows = m_model->rowCount();
    if (rows > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(current.row(), rows - 1), current.column()));
    m_grid->setFocus();
}

void TfrmCat::done(int result) {
    Q_UNUSED(result);
    // m_leaving makes done act only once; a later call returns without closing.
    if (m_leaving)
        return;
    m_leaving = true;
    commitEdit();
    if (m_editor.changed())
        copyToFolder();
    // The result depends only on whether the list changed, not on the result passed in.
    // adjustCategories refreshes its filter lists only on Accepted.
    QDialog::done(m_editor.changed() ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmCat::copyToFolder() {
    // The rows are read from the book's own data set after the last commit, so the folder gets the
    // list as it stands now.
    const QList<CategoryRow> rows = CategoryRows(m_db.adsCategories);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Painting is off while the data set is reopened and the model reset, so the grid does not
    // paint a half-read list.
    m_grid->setUpdatesEnabled(false);
    m_report = CopyCategoriesToFolder(rows, m_prbFolder, DatabasePassword(), m_progress);
    // The open book was rewritten through a connection of its own: its list is read again.
    (void)m_db.adsCategories.open(CategoryListSql);
    static_cast<CategoryModel*>(m_model)->reload();
    m_grid->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // Books that could not be given the list are only reported, and the window still closes.
    if (!m_report.skipped.isEmpty())
        prompter().warn(QStringLiteral("These price books keep their old category list:\n") +
                            SkippedBooksText(m_report),
                        QStringLiteral("Categories"));
}
