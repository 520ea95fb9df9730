/*
 * Shows the export window for one mode. m_controls, derived from the request's context, decides
 * which controls appear and which are enabled. Saved choices are loaded, put into the widgets, and
 * read back by choices(). m_boxes keeps the column order, while the checks are read live from the
 * ordering widget. Create runs RunExport with the current choices and closes the window on
 * success. The choices go to the settings store whenever the window loses activation while
 * visible, and on every close. The save and restore buttons use a settings file in the data
 * folder. The output folder is m_mepFolder in Mep mode and m_folder otherwise.
 */
#include "TfrmExport.h"

#include "app/SettingsStore.h"
#include "shared/RankedBoxes.h"
#include "shared/SystemServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Creates a named check box owned by the parent and appends it to the layout.
QCheckBox* addCheck(QWidget* parent, QLayout* layout, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromUtf8(name));
    layout->addWidget(box);
    return box;
}

} // namespace

TfrmExport::TfrmExport(const ExportRequest& request, QWidget* parent)
    : QDialog(parent)
    , m_request(request)
    , m_controls(ExportControlsFor(request.context)) {
    setObjectName(QStringLiteral("frmExport"));
    buildControls();
    ExportChoices choices = LoadExportChoices(Settings(), request.context.mode, request.dataFolder);
    // The loaded choices are fitted to the controls before they are shown. applyControls runs
    // after showChoices because replaceEnabled reads choices() back from the widgets.
    ApplyExportControls(m_controls, request.context, choices);
    showChoices(choices);
    applyControls();
    showStatus(QStringLiteral("Print from created file."));
    m_exitButton->setFocus();
}

void TfrmExport::buildControls() {
    setWindowTitle(m_controls.windowTitle);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* left = new QVBoxLayout;
    top->addLayout(left);
    m_textFilter =
        addCheck(this, left, "chkTextFilter", QStringLiteral("Utilize Description Filter && Zero priced option"));
    m_category = addCheck(this, left, "chkSelectedCategory", QStringLiteral("Selected Category"));
    m_group = addCheck(this, left, "chkSelectedGroup", QStringLiteral("Selected Group"));
    m_title = addCheck(this, left, "chkTitle", QStringLiteral("Include Column Titles"));
    m_quotes = addCheck(this, left, "chkQuotes", QStringLiteral("Wrap description in double quotes"));
    m_removeSpaces = addCheck(this, left, "chkRemoveSpaces", QStringLiteral("Remove preceding and  trailing spaces"));
    auto* replace = new QHBoxLayout;
    m_replaceLabel = new QLabel(QStringLiteral("Replace commas in Description with"), this);
    m_replaceLabel->setObjectName(QStringLiteral("lblReplaceChar"));
    m_replaceChar = new QLineEdit(this);
    m_replaceChar->setObjectName(QStringLiteral("edtReplaceChar"));
    m_replaceChar->setMaxLength(1);
    // One character fits, and the box is as wide as two "W" glyphs plus 12 pixels.
    m_replaceChar->setFixedWidth(m_replaceChar->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    replace->addWidget(m_replaceLabel);
    replace->addWidget(m_replaceChar);
    replace->addStretch();
    left->addLayout(replace);
    m_price2nd = addCheck(this, left, "chkPrice2nd", QStringLiteral("Place Price as second field"));
    left->addStretch();

    // The column boxes stand where the user drags them; their places are the columns' order.
    QList<RankedBoxes::Box> boxes;
    for (int tag = 0; tag < ExportColumnCount; ++tag)
        boxes << RankedBoxes::Box{ExportColumnOf(tag).box, QString::fromUtf8(ExportColumnOf(tag).caption)};
    m_ordering = new RankedBoxes("lblDrag", boxes, ExportColumnBoxes::Step, this);
    m_ordering->setObjectName(QStringLiteral("grbOrder"));
    // Pinned to its minimum size so the layout never stretches the box area.
    m_ordering->setFixedSize(m_ordering->minimumSize());
    connect(m_ordering, &RankedBoxes::dropped, this, &TfrmExport::dropBox);
    top->addWidget(m_ordering, 0, Qt::AlignTop);

    auto* file = new QGridLayout;
    layout->addLayout(file);
    file->addWidget(new QLabel(QStringLiteral("File name"), this), 0, 0);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("edtPrintFile"));
    // eventFilter drops typed characters that IsIgnoredFileNameCharacter rejects.
    m_fileName->installEventFilter(this);
    file->addWidget(m_fileName, 0, 1);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("lblFolder"));
    m_folderLabel->setWordWrap(true);
    file->addWidget(m_folderLabel, 1, 0, 1, 2);
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("cboDrive"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Only volumes that are valid and ready are listed, sorted by their root path.
        if (volume.isValid() && volume.isReady())
            m_drives->addItem(volume.rootPath());
    }
    m_drives->model()->sort(0);
    file->addWidget(m_drives, 2, 0, 1, 2);
    m_folderModel = new QFileSystemModel(this);
    // The tree lists directories only, without "." and "..".
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setRootPath(QDir::rootPath());
    m_folders = new QTreeView(this);
    m_folders->setObjectName(QStringLiteral("dirExport"));
    m_folders->setModel(m_folderModel);
    // Every column except the name is hidden.
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folders->hideColumn(column);
    m_folders->header()->hide();
    m_folders->setMinimumHeight(140);
    file->addWidget(m_folders, 3, 0, 1, 2);
    auto* hint = new QLabel(QStringLiteral("Double Click to Change Folder"), this);
    hint->setObjectName(QStringLiteral("lblDoubleClick"));
    file->addWidget(hint, 4, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        // With auto-default off on every button, Enter in a field presses no button, so Create
        // only runs when clicked.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_createButton = button("btnCreate", QStringLiteral("Create"));
    m_exitButton = button("btnExit", QStringLiteral("Exit"));
    QPushButton* save = button("btnSaveSettings", QStringLiteral("Save settings"));
    QPushButton* restore = button("btnRestoreSettings", QStringLiteral("Restore settings"));
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    connect(m_createButton, &QPushButton::clicked, this, &TfrmExport::create);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TfrmExport::saveSettings);
    connect(restore, &QPushButton::clicked, this, &TfrmExport::restoreSettings);
    connect(m_quotes, &QCheckBox::toggled, this, &TfrmExport::quotesToggled);
    connect(m_replaceChar, &QLineEdit::editingFinished, this,
            [this] { m_replaceChar->setText(NormalizedReplaceChar(m_replaceChar->text())); });
    connect(m_fileName, &QLineEdit::editingFinished, this, &TfrmExport::fileNameLeft);
    connect(m_folders, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { setFolder(m_folderModel->filePath(index)); });
    // Until the user browses the folders, the tree keeps the export folder in view as the folders
    // around it arrive from the background.
    auto* reveal = new QTimer(this);
    reveal->setSingleShot(true);
    reveal->setInterval(50);
    connect(reveal, &QTimer::timeout, this, &TfrmExport::revealFolder);
    connect(m_folderModel, &QAbstractItemModel::rowsInserted, reveal, [this, reveal] {
        if (m_revealFolder)
            reveal->start();
    });
    // Pressing in the tree stops the automatic reveal until setFolder turns it on again.
    connect(m_folders, &QTreeView::pressed, this, [this] { m_revealFolder = false; });
    connect(m_drives, &QComboBox::activated, this,
            [this] { m_folders->setRootIndex(m_folderModel->index(m_drives->currentText())); });
}

void TfrmExport::applyControls() {
    const ExportControls& c = m_controls;
    const auto set = [](QWidget* widget, bool visible, bool enabled) {
        widget->setVisible(visible);
        widget->setEnabled(enabled);
    };
    set(m_textFilter, c.textFilterVisible, c.textFilterEnabled);
    set(m_category, c.categoryVisible, c.categoryEnabled);
    set(m_group, c.groupVisible, c.groupEnabled);
    set(m_title, c.titleVisible, c.titleEnabled);
    set(m_quotes, c.quotesVisible, c.quotesEnabled);
    set(m_removeSpaces, c.removeSpacesVisible, c.removeSpacesEnabled);
    m_replaceLabel->setVisible(c.replaceVisible);
    m_replaceChar->setVisible(c.replaceVisible);
    // Whether the replacement character can be edited depends on the other choices, so it is read
    // from the widgets as they stand now.
    m_replaceChar->setEnabled(c.replaceEnabled(choices()));
    m_price2nd->setVisible(c.price2ndVisible);
    set(m_ordering, c.orderingVisible, c.orderingEnabled);
    // The drag hint shows only while the boxes can be reordered.
    m_ordering->hint()->setVisible(c.orderingEnabled);
    // Resizes the window to fit the controls that are now visible.
    adjustSize();
}

void TfrmExport::showChoices(const ExportChoices& choices) {
    m_textFilter->setChecked(choices.textFilter);
    m_category->setChecked(choices.selectedCategory);
    m_group->setChecked(choices.selectedGroup);
    m_title->setChecked(choices.title);
    m_quotes->setChecked(choices.quotes);
    m_removeSpaces->setChecked(choices.removeSpaces);
    m_replaceChar->setText(choices.replaceChar);
    m_price2nd->setChecked(choices.price2nd);
    m_boxes = choices.boxes;
    // Boxes always stand in one column, also after a settings file that left them apart.
    m_boxes.arrange();
    for (int tag = 0; tag < ExportColumnCount; ++tag)
        m_ordering->box(tag)->setChecked(m_boxes.checked[size_t(tag)]);
    m_ordering->place(QList<int>(m_boxes.top.cbegin(), m_boxes.top.cend()));
    m_fileName->setText(choices.fileName);
    m_folder = choices.folder;
    m_mepFolder = choices.mepFolder;
    // setFolder stores the folder for the current mode and falls back to the data folder when the
    // path is not a directory.
    setFolder(choices.outputFolder());
}

ExportChoices TfrmExport::choices() const {
    ExportChoices result;
    result.mode = m_request.context.mode;
    result.textFilter = m_textFilter->isChecked();
    result.selectedCategory = m_category->isChecked();
    result.selectedGroup = m_group->isChecked();
    result.title = m_title->isChecked();
    result.quotes = m_quotes->isChecked();
    result.removeSpaces = m_removeSpaces->isChecked();
    result.replaceChar = NormalizedReplaceChar(m_replaceChar->text());
    result.price2nd = m_price2nd->isChecked();
    result.boxes = m_boxes;
    for (int tag = 0; tag < ExportColumnCount; ++tag)
        result.boxes.checked[size_t(tag)] = m_ordering->box(tag)->isChecked();
    result.fileName = m_fileName->text();
    result.folder = m_folder;
    result.mepFolder = m_mepFolder;
    return result;
}

void TfrmExport::dropBox() {
    // The boxes are stacked again in the order they stand, the dropped one among them.
    const QList<int> tops = m_ordering->tops();
    // The positions left by the drag replace the stored ones; arrange then restacks them and place
    // moves the boxes there.
    std::copy_n(tops.cbegin(), ExportColumnCount, m_boxes.top.begin());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_boxes.arrange();
    m_ordering->place(QList<int>(m_boxes.top.cbegin(), m_boxes.top.cend()));
    QApplication::restoreOverrideCursor();
}

bool TfrmExport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_fileName && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows a key press whose text holds an ignored character, so it never
        // reaches the field.
        if (std::any_of(typed.cbegin(), typed.cend(), IsIgnoredFileNameCharacter))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmExport::setFolder(const QString& folder) {
    // For example, a deleted folder shows the data folder instead. A kept folder is stored with a
    // trailing backslash.
    const QString shown = QFileInfo(folder).isDir() ? WithTrailingBackslash(folder) : m_request.dataFolder;
    if (m_request.context.mode == ExportMode::Mep)
        m_mepFolder = shown;
    else
        m_folder = shown;
    m_folderLabel->setText(QStringLiteral("Folder: ") + shown);
    // Turns the automatic reveal back on for the new folder.
    m_revealFolder = true;
    revealFolder();
}

void TfrmExport::revealFolder() {
    // The folders are read in the background: each level that arrives opens the way to the next.
    const QString folder = m_request.context.mode == ExportMode::Mep ? m_mepFolder : m_folder;
    const QModelIndex index = m_folderModel->index(QDir::cleanPath(folder));
    // The index is invalid while the model has not read that path yet. A later rowsInserted
    // retries through the timer.
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_folders->expand(parent);
    m_folders->setCurrentIndex(index);
    m_folders->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TfrmExport::fileNameLeft() {
    // The typed name is first made safe, then adjusted for the mode by LeftExportFileName.
    m_fileName->setText(LeftExportFileName(m_request.context.mode, SafeExportFileName(m_fileName->text())));
}

void TfrmExport::quotesToggled() {
    m_replaceChar->setEnabled(m_controls.replaceEnabled(choices()));
    m_replaceChar->setText(NormalizedReplaceChar(m_replaceChar->text()));
}

void TfrmExport::showStatus(const QString& text) {
    m_status->showMessage(text);
    // The export runs without returning to the event loop, so the status bar is repainted at once
    // to show each step.
    m_status->repaint();
}

void TfrmExport::create() {
    // Guards against a second Create while an export is still running.
    if (m_running)
        return;
    m_running = true;
    // The name is normalized here as well, because editingFinished may not have fired before
    // Create was clicked.
    fileNameLeft();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The file name, Create and Exit stay disabled while the export runs.
    for (QWidget* widget : {static_cast<QWidget*>(m_fileName), static_cast<QWidget*>(m_createButton),
                            static_cast<QWidget*>(m_exitButton)})
        widget->setEnabled(false);
    const std::optional<ExportResult> result =
        RunExport(*m_request.connection, choices(), m_controls, m_request.book, m_request.filters,
                  [this](const QString& text) { showStatus(text); });
    for (QWidget* widget : {static_cast<QWidget*>(m_fileName), static_cast<QWidget*>(m_createButton),
                            static_cast<QWidget*>(m_exitButton)})
        widget->setEnabled(true);
    QApplication::restoreOverrideCursor();
    m_running = false;
    if (result) {
        // accept closes through done, which saves the choices. After a failure the window stays
        // open and the status is cleared.
        accept();
        return;
    }
    m_status->clearMessage();
}

void TfrmExport::saveSettings() {
    SaveExportSettingsFile(choices(), m_controls, m_request.dataFolder);
}

void TfrmExport::restoreSettings() {
    // The file is read into a copy of the current choices. When it fails, the window is left as it
    // was.
    ExportChoices restored = choices();
    if (!RestoreExportSettingsFile(restored, m_controls, m_request.dataFolder))
        return;
    showChoices(restored);
    // Recomputed from the widgets, which now hold the restored choices.
    m_replaceChar->setEnabled(m_controls.replaceEnabled(choices()));
}

void TfrmExport::saveToSettings() {
    SaveExportChoices(Settings(), choices(), m_controls);
}

void TfrmExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The tree can scroll to the folder once it has its size.
    QTimer::singleShot(0, this, &TfrmExport::revealFolder);
}

void TfrmExport::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The choices are saved each time the window loses focus while still shown.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        saveToSettings();
}

void TfrmExport::done(int result) {
    // The choices are saved on every close, whether accepted or rejected, before the dialog ends.
    saveToSettings();
    QDialog::done(result);
}
