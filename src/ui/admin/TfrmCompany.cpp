/*
 * Shows the company list of the company database in a grid, as a chooser or as the generation
 * window, depending on the mode. The grid reads a CompanyList through a CompanyTableModel, and the
 * grid's focused row is kept as the list's current record through locateId. Each action (add,
 * delete, marks, group selection, choosing a file in a cell) first changes the list, then calls
 * reload() on the model, then puts the focus back by id through focusId. Around every reset the
 * scroll position and column are saved and then restored. "Select" copies the focused record into
 * CurrentCompanyRecord and accepts.
 */
#include "TfrmCompany.h"

#include "CompanyTableModel.h"
#include "admin/Companies.h"
#include "book/TDBmod.h"
#include "shared/Prompter.h"
#include "shared/QuietConversion.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Long folders show their end, where the folder's own name is.
class FolderTailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the options first, so only the elide mode changes: the "..." goes at the
    // start of the text and the folder's last part stays visible.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

// No button is pressed by Enter on its own: Enter in the group box selects the group, and a
// dialog would otherwise also press its first button ("Add").
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The order of steps matters: the model has to exist before buildControls hands it to the grid,
// applyMode hides columns and buttons of the grid that buildControls made, and the reset hooks are
// connected before any reload can happen.
TfrmCompany::TfrmCompany(TDBmod& db, Mode mode, const QString& dataFolder, const QString& bookCompany, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_mode(mode)
    , m_dataFolder(dataFolder)
    , m_list(std::make_unique<CompanyList>(db.adsCompany)) {
    setObjectName(QStringLiteral("frmCompany"));
    m_model = new CompanyTableModel(*m_list, dataFolder, this);
    buildControls();
    applyMode();
    keepScrollAcrossReload();
    connect(m_model, &CompanyTableModel::rowWritten, this, [this](qint64 id) { focusId(id); });
    // Generation mode starts with no current cell. An empty bookCompany skips the loop and leaves
    // row 0. For example, if bookCompany matches the Company cell of row 2, the chooser starts on
    // row 2; with no match it starts on row 0.
    if (m_mode != Mode::Generation && m_model->rowCount() > 0) {
        // The chooser starts on the open book's company, else on the first one.
        QuietConversionGuard quiet;
        int row = 0;
        for (int r = 0; r < m_model->rowCount() && !bookCompany.isEmpty(); ++r) {
            if (m_model->index(r, CompanyTableModel::columnOf(QStringLiteral("Company"))).data().toString() ==
                bookCompany) {
                row = r;
                break;
            }
        }
        m_grid->setCurrentIndex(m_model->index(row, CompanyTableModel::columnOf(QStringLiteral("Company"))));
    }
    // This runs after the current index is set, so Select and Delete follow the row count the list
    // has now.
    enableButtons();
    m_grid->setFocus();
}

TfrmCompany::~TfrmCompany() = default;

// An empty function leaves "Create Selected PRB files" disabled, and createSelected then does
// nothing.
void TfrmCompany::setGeneration(std::function<void()> run) {
    m_generation = std::move(run);
    m_create->setEnabled(bool(m_generation));
}

void TfrmCompany::createSelected() {
    if (!m_generation)
        return;
    // An open cell editor writes its text when it loses the focus.
    m_create->setFocus();
    m_generation();
}

// Relies on m_model being set already, because the grid is given the model and its column layout
// here.
void TfrmCompany::buildControls() {
    auto* layout = new QVBoxLayout(this);
    m_hint = new QLabel(QStringLiteral("Right click on the \"file\" cell to select an existing Print file (or type in "
                                       "a name for a new one)."),
                        this);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->hide();
    layout->addWidget(m_hint);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("tvCompany"));
    m_grid->setModel(m_model);
    // Only the XLSdir column uses the left-eliding delegate; every other column keeps the default,
    // which cuts the end of the text.
    m_grid->setItemDelegateForColumn(CompanyTableModel::columnOf(QStringLiteral("XLSdir")),
                                     new FolderTailDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The filter sits on the viewport because that is the widget that gets the mouse presses;
    // eventFilter checks for this exact object.
    m_grid->viewport()->installEventFilter(this);
    // The focused row is the list's current company, as the callers read it after the window.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index, as after a model reset, is ignored, so the list keeps
                // its record until the focus is set again.
                if (current.isValid())
                    m_list->locateId(m_model->idAt(current.row()));
            });
    layout->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    m_add = Button(this, "btnAdd", QStringLiteral("Add"));
    m_delete = Button(this, "btnDelete", QStringLiteral("Delete"));
    m_create = Button(this, "btnCreate", QStringLiteral("Create Selected PRB files"));
    // Enabled once the main window hands over its generation run (setGeneration).
    m_create->setEnabled(false);
    auto* marks = new QVBoxLayout;
    m_selectHighlighted = Button(this, "btnSelectHighlighted", QStringLiteral("Select highlighted"));
    m_unselectHighlighted = Button(this, "btnUnSelectHighlighted", QStringLiteral("UnSelect highlighted"));
    marks->addWidget(m_selectHighlighted);
    marks->addWidget(m_unselectHighlighted);
    m_groupPanel = new QWidget(this);
    m_groupPanel->setObjectName(QStringLiteral("pnlGroup"));
    auto* group = new QHBoxLayout(m_groupPanel);
    group->setContentsMargins(0, 0, 0, 0);
    m_group = new QLineEdit(m_groupPanel);
    m_group->setObjectName(QStringLiteral("edtSelGroup"));
    m_group->setMaxLength(6);
    m_group->setMaximumWidth(80);
    // The box has no caption of its own: the placeholder says what goes in.
    m_group->setPlaceholderText(QStringLiteral("Group"));
    m_group->setToolTip(QStringLiteral("The group whose companies \"Select Group\" marks"));
    // textEdited fires only for typing by the user, so the setText below does not trigger it
    // again. The cursor is put back because setText moves it to the end: typing "b" into "A|C"
    // gives "AB|C", not "ABC|".
    connect(m_group, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = m_group->cursorPosition();
        m_group->setText(text.toUpper());
        m_group->setCursorPosition(cursor);
    });
    auto* selectGroupButton = Button(m_groupPanel, "btnSelectGroup", QStringLiteral("Select Group"));
    group->addWidget(m_group);
    group->addWidget(selectGroupButton);
    m_select = Button(this, "btnSelect", QStringLiteral("Select"));
    auto* exitButton = Button(this, "btnExit", QStringLiteral("Exit"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_create);
    buttons->addLayout(marks);
    buttons->addWidget(m_groupPanel);
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &TfrmCompany::addCompany);
    connect(m_delete, &QPushButton::clicked, this, &TfrmCompany::deleteCompany);
    connect(m_selectHighlighted, &QPushButton::clicked, this, [this] { markHighlighted(true); });
    connect(m_unselectHighlighted, &QPushButton::clicked, this, [this] { markHighlighted(false); });
    connect(selectGroupButton, &QPushButton::clicked, this, &TfrmCompany::selectGroup);
    connect(m_create, &QPushButton::clicked, this, &TfrmCompany::createSelected);
    // Enter in the group box runs selectGroup directly; since no button is auto-default, Enter
    // does not also press another button.
    connect(m_group, &QLineEdit::returnPressed, this, &TfrmCompany::selectGroup);
    connect(m_select, &QPushButton::clicked, this, &TfrmCompany::selectCompany);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Generation shows the mark and labor columns and the generation buttons, and allows extended
// selection so that markHighlighted can act on many rows. The spreadsheet chooser hides the
// print-file columns and shows the hint. BurdenRate and ID are hidden in every mode.
void TfrmCompany::applyMode() {
    const bool generation = m_mode == Mode::Generation;
    const bool spreadsheet = m_mode == Mode::ChooserSpreadsheet;
    setWindowTitle(generation ? QStringLiteral("Generate PRB files") : QStringLiteral("Company Selection"));
    const auto hide = [this](const char* field, bool hidden) {
        m_grid->setColumnHidden(CompanyTableModel::columnOf(QString::fromUtf8(field)), hidden);
    };
    for (const char* field : {"Selected", "SelGroup", "IncludeLabor", "LaborFactor"})
        hide(field, !generation);
    for (const char* field : {"FilePrefix", "PentracCustomerID", "UsePRP", "PRPfile", "UseXLS"})
        hide(field, spreadsheet);
    hide("BurdenRate", true);
    hide("ID", true);
    m_hint->setVisible(spreadsheet);
    for (QWidget* widget : {static_cast<QWidget*>(m_create), static_cast<QWidget*>(m_selectHighlighted),
                            static_cast<QWidget*>(m_unselectHighlighted), m_groupPanel})
        widget->setVisible(generation);
    m_select->setVisible(!generation);
    // Enter on a row of the chooser chooses it.
    m_select->setDefault(!generation);
    m_grid->setSelectionMode(generation ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_grid->resizeColumnsToContents();
    resize(generation ? 1100 : 950, 420);
    if (generation)
        setMinimumWidth(708);
}

// The column saved here is what focusId falls back to after a reset, when the grid no longer has a
// current index.
void TfrmCompany::keepScrollAcrossReload() {
    // The list is read again after every edit: the grid stays where it was, on the same column
    // (a reset model forgets the current cell, and the grid would scroll to the company's name).
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_scrolled = QPoint(m_grid->horizontalScrollBar()->value(), m_grid->verticalScrollBar()->value());
        m_column = m_grid->currentIndex().column();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The grid is laid out before the scroll bars are set, so their ranges fit the new rows;
        // without this the stored values would be clamped to the old ranges.
        m_grid->doItemsLayout(); // the scroll ranges of the new rows
        m_grid->horizontalScrollBar()->setValue(m_scrolled.x());
        m_grid->verticalScrollBar()->setValue(m_scrolled.y());
    });
}

// Select and Delete need at least one row; Add stays enabled even when the list is empty.
void TfrmCompany::enableButtons() {
    const bool rows = m_model->rowCount() > 0;
    m_select->setEnabled(rows);
    m_delete->setEnabled(rows);
}

// An id with no row, such as -1 when there was no focus, changes nothing. The column is picked in
// this order: the current column, else the column saved before the last reset, else Company. For
// example, after a reload that followed an edit in column 5, the id's row gets the focus again at
// column 5. locateId then moves the list's current record to match.
void TfrmCompany::focusId(qint64 id) {
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column()
                       : m_column >= 0                  ? m_column
                                                        : CompanyTableModel::columnOf(QStringLiteral("Company"));
    m_grid->setCurrentIndex(m_model->index(row, column));
    m_list->locateId(id);
}

// locateId puts the list on the focused record so that ReadCompany reads that record. An empty
// xlsDir falls back to the data folder. Fields listed in missing cause a warning, but the company
// is still chosen and the dialog is accepted.
void TfrmCompany::selectCompany() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !m_list->locateId(m_model->idAt(current.row())))
        return;
    QStringList missing;
    CompanyRecord company = ReadCompany(m_db.adsCompany, &missing);
    if (company.xlsDir.isEmpty())
        company.xlsDir = m_dataFolder;
    CurrentCompanyRecord() = company;
    if (!missing.isEmpty())
        ShowMessageBox(QStringLiteral("Company file needs updating.\r\nPlease close, re-install, and re-open the "
                                      "program."),
                       QStringLiteral("UPDATE NEEDED"), MessageStyle::IconWarning);
    accept();
}

// The list is put on the focused record before add. A negative id means nothing was added, and the
// grid is left as it was.
void TfrmCompany::addCompany() {
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        m_list->locateId(m_model->idAt(current.row()));
    const qint64 id = m_list->add(m_dataFolder);
    if (id < 0)
        return;
    m_model->reload();
    focusId(id);
    enableButtons();
}

// The model is reloaded only when removeCurrent reports success; the buttons are updated in either
// case.
void TfrmCompany::deleteCompany() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !m_list->locateId(m_model->idAt(current.row())))
        return;
    if (m_list->removeCurrent())
        m_model->reload();
    enableButtons();
}

// The highlighted rows are used, or the focused row when none is highlighted. The focused id is
// read before clearSelection and reload so the focus can come back to it. For example, with rows 2
// and 4 highlighted and row 4 focused, both ids are changed and row 4's company has the focus
// again afterwards.
void TfrmCompany::markHighlighted(bool selected) {
    QList<qint64> ids;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        ids << m_model->idAt(index.row());
    const QModelIndex current = m_grid->currentIndex();
    if (ids.isEmpty() && current.isValid())
        ids << m_model->idAt(current.row());
    const qint64 before = current.isValid() ? m_model->idAt(current.row()) : -1;
    m_grid->clearSelection();
    m_list->setSelected(ids, selected);
    m_model->reload();
    focusId(before);
}

// When the group selected at least one company, the focus moves to the first row whose Selected
// cell is checked; otherwise it stays on the company focused before. The count is shown even when
// it is 0.
void TfrmCompany::selectGroup() {
    const QModelIndex current = m_grid->currentIndex();
    const qint64 before = current.isValid() ? m_model->idAt(current.row()) : -1;
    const int count = m_list->selectGroup(m_group->text());
    m_model->reload();
    qint64 focus = before;
    if (count > 0) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->index(row, CompanyTableModel::columnOf(QStringLiteral("Selected"))).data(Qt::CheckStateRole) ==
                Qt::Checked) {
                focus = m_model->idAt(row);
                break;
            }
        }
    }
    focusId(focus);
    ShowMessageBox(QString::number(count) + QStringLiteral(" selected"), QStringLiteral("Selected Set"),
                   MessageStyle::IconInformation);
}

// A right press on a cell is consumed, so the grid does not move its current cell or selection for
// it. Presses outside cells, and other buttons, go on to the default handling.
bool TfrmCompany::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                chooseFileForCell(index);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Only the PRPfile, XLSfile and XLSdir columns react; any other column returns without refocusing.
// Only the file name of a print settings file is stored. For a spreadsheet, XLSfile is written
// only from its own column, while XLSdir is written from both. After the first failed write, the
// later writes are skipped because of the ok chain, and the model is reloaded either way.
void TfrmCompany::chooseFileForCell(const QModelIndex& index) {
    const QString field = CompanyTableModel::columns().at(index.column()).field;
    const qint64 id = m_model->idAt(index.row());
    if (!m_list->locateId(id))
        return;
    const CompanyRecord company = ReadCompany(m_db.adsCompany);
    if (field == QLatin1String("PRPfile")) {
        const QString chosen = prompter().chooseFile(QStringLiteral("Print settings file"), m_dataFolder,
                                                     QStringLiteral("Print Setting Files (*.prp)"), false);
        if (!chosen.isEmpty() && m_list->setField(id, field, QFileInfo(chosen).fileName()))
            m_model->reload();
    } else if (field == QLatin1String("XLSfile") || field == QLatin1String("XLSdir")) {
        const QString start = !company.xlsDir.isEmpty() ? company.xlsDir : m_dataFolder;
        const QString chosen =
            prompter().chooseFile(QStringLiteral("XLS file"), start, QStringLiteral("XLS Files (*.xls *.xlsx)"), false);
        if (chosen.isEmpty())
            return;
        const QFileInfo info(chosen);
        bool ok = true;
        if (field == QLatin1String("XLSfile"))
            ok = m_list->setField(id, QStringLiteral("XLSfile"), info.fileName());
        // For example, choosing "/data/x/p.xlsx" stores XLSdir as "/data/x/", with a trailing '/'.
        ok = ok && m_list->setField(id, QStringLiteral("XLSdir"), info.absolutePath() + QLatin1Char('/'));
        if (ok && company.xlsPentracColumn.trimmed().isEmpty())
            ok = m_list->setField(id, QStringLiteral("XLSPentracColumn"), QStringLiteral("B"));
        if (ok && !company.useXls)
            ok = m_list->setField(id, QStringLiteral("UseXLS"), true);
        if (!ok)
            ShowMessageBox(QStringLiteral("The company file needs updating.\r\nPlease close, re-install, and re-open "
                                          "the program."),
                           QStringLiteral("Can Not perform request"), MessageStyle::IconWarning);
        m_model->reload();
    } else {
        return;
    }
    focusId(id);
}
