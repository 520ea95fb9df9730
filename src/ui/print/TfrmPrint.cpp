/*
 * A modal dialog that writes the open price book to a PDF or a text file. ShowPrintWindow builds a
 * PrintContext from the main window and opens the dialog. On the first show, stored settings are
 * read into a PrintChoices, and PrepareForm derives which controls are shown or enabled (m_form).
 * Create captures choices() and hands them, together with the dialog as the PrintMonitor, to
 * PrintPriceBook; the monitor supplies status text and polls for Abort. Choices are saved to the
 * settings on every close and can also be saved to or restored from .PFC files.
 */
#include "TfrmPrint.h"

#include "app/AppState.h"
#include "app/MainSettings.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "print/PrintSettings.h"
#include "shared/Prompter.h"
#include "shared/RankedBoxes.h"
#include "shared/SystemServices.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Escapes the folder so that it shows literally in a rich-text label; the href only has to
// activate the link, and chooseFolder is connected to it.
QString folderLink(const QString& folder) {
    return QStringLiteral("<a href=\"folder\">") + folder.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace

TfrmPrint::TfrmPrint(TDBmod& db, const PrintContext& context, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_context(context) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print File Creation"));
    setModal(true);
    buildControls();
}

TfrmPrint::~TfrmPrint() = default;

void TfrmPrint::buildControls() {
    auto* layout = new QVBoxLayout(this);
    const auto box = [this](const char* name, const char* caption, QWidget* parent) {
        auto* check = new QCheckBox(QString::fromUtf8(caption), parent);
        check->setObjectName(QString::fromUtf8(name));
        return check;
    };

    // The doubled ampersand shows as one.
    m_textFilter = box("chkTextFilter", "Utilize Description Filter && Zero priced option", this);
    // The book prints as the grid shows it unless the user says otherwise.
    m_textFilter->setChecked(true);
    layout->addWidget(m_textFilter);

    auto* groupsRow = new QHBoxLayout;
    m_categories = new QGroupBox(QStringLiteral("Categories"), this);
    m_categories->setObjectName(QStringLiteral("grbCategories"));
    auto* categoriesLayout = new QVBoxLayout(m_categories);
    m_selectedCategory = box("chkSelectedCategory", "Selected Category", m_categories);
    m_catBreaks = box("chkCatBreaks", "Page Breaks between Categories", m_categories);
    categoriesLayout->addWidget(m_selectedCategory);
    categoriesLayout->addWidget(m_catBreaks);
    m_groups = new QGroupBox(QStringLiteral("Groups"), this);
    m_groups->setObjectName(QStringLiteral("grbGroups"));
    auto* groupsLayout = new QVBoxLayout(m_groups);
    m_selectedGroup = box("chkSelectedGroup", "Selected Group", m_groups);
    m_groupBreaks = box("chkGroupBreaks", "Page Breaks between Groups", m_groups);
    groupsLayout->addWidget(m_selectedGroup);
    groupsLayout->addWidget(m_groupBreaks);
    groupsRow->addWidget(m_categories);
    groupsRow->addWidget(m_groups);
    layout->addLayout(groupsRow);

    layout->addWidget(buildOrdering());
    m_listNo = box("chkListNo", "Sort data by Sprindle ListNo", this);
    layout->addWidget(m_listNo);

    auto* output = new QGridLayout;
    m_pdf = box("chkPDF", "PDF output", this);
    // The PDF box starts checked and hidden; applyForm shows it only where m_form allows.
    m_pdf->setChecked(true);
    m_pdf->hide();
    output->addWidget(m_pdf, 0, 0, 1, 2);
    m_pageBreaks = box("chkPageBreaks", "Page Breaks to fit Lines per page", this);
    m_pageBreaks->setChecked(true);
    output->addWidget(m_pageBreaks, 1, 0, 1, 2);
    m_linesPerPageLabel = new QLabel(QStringLiteral("Lines per page"), this);
    m_linesPerPage = new QLineEdit(QStringLiteral("60"), this);
    m_linesPerPage->setObjectName(QStringLiteral("edtLinesPerPage"));
    m_marginLabel = new QLabel(QStringLiteral("Left Margin"), this);
    m_margin = new QLineEdit(QStringLiteral("10"), this);
    m_margin->setObjectName(QStringLiteral("edtMargin"));
    output->addWidget(m_linesPerPageLabel, 2, 0);
    output->addWidget(m_linesPerPage, 2, 1);
    output->addWidget(m_marginLabel, 3, 0);
    output->addWidget(m_margin, 3, 1);
    output->addWidget(new QLabel(QStringLiteral("File name"), this), 4, 0);
    m_fileName = new QLineEdit(QStringLiteral("HalvPrices.PDF"), this);
    m_fileName->setObjectName(QStringLiteral("edtPrintFile"));
    output->addWidget(m_fileName, 4, 1);
    m_folderLabel = new QLabel(QStringLiteral("Folder:"), this);
    m_folderLabel->setObjectName(QStringLiteral("lblFolder"));
    m_folderLabel->setCursor(Qt::PointingHandCursor);
    m_folderLabel->installEventFilter(this);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("lblFolderDir"));
    m_folder->setToolTip(QStringLiteral("Click to change"));
    m_folder->setTextFormat(Qt::RichText);
    m_folder->setWordWrap(true);
    output->addWidget(m_folderLabel, 5, 0);
    output->addWidget(m_folder, 5, 1);
    output->setColumnStretch(1, 1);
    layout->addLayout(output);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const char* caption) {
        auto* push = new QPushButton(QString::fromUtf8(caption), this);
        push->setObjectName(QString::fromUtf8(name));
        push->setAutoDefault(false);
        buttons->addWidget(push);
        return push;
    };
    m_create = button("btnCreate", "Create");
    m_exit = button("btnExit", "Exit");
    m_abortButton = button("btnAbort", "Abort");
    m_abortButton->hide();
    m_save = button("btnSaveSettings", "Save settings");
    m_restore = button("btnRestoreSettings", "Restore settings");
    layout->addLayout(buttons);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("stbPrint"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    // Page breaks between categories take over from group breaks, so the group option is disabled
    // while category breaks are on.
    connect(m_catBreaks, &QCheckBox::toggled, this, [this](bool on) { m_groupBreaks->setEnabled(!on); });
    connect(m_pdf, &QCheckBox::toggled, this, &TfrmPrint::pdfToggled);
    connect(m_fileName, &QLineEdit::editingFinished, this, &TfrmPrint::fileNameEdited);
    connect(m_linesPerPage, &QLineEdit::editingFinished, this,
            [this] { m_linesPerPage->setText(LinesPerPageEntry(m_linesPerPage->text())); });
    connect(m_margin, &QLineEdit::editingFinished, this, [this] { m_margin->setText(MarginEntry(m_margin->text())); });
    connect(m_folder, &QLabel::linkActivated, this, &TfrmPrint::chooseFolder);
    connect(m_create, &QPushButton::clicked, this, &TfrmPrint::create);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    // Abort only raises a flag; the running print sees it through aborted().
    connect(m_abortButton, &QPushButton::clicked, this, [this] { m_abort = true; });
    connect(m_save, &QPushButton::clicked, this, &TfrmPrint::saveSettings);
    connect(m_restore, &QPushButton::clicked, this, &TfrmPrint::restoreSettings);
}

QWidget* TfrmPrint::buildOrdering() {
    QList<RankedBoxes::Box> boxes;
    // There is one ranked box per print column, indexed by its column tag; choices() and
    // arrangeBoxes depend on there being exactly PrintColumnCount boxes.
    for (int tag = 0; tag < PrintColumnCount; ++tag) {
        const PrintColumnSpec& column = PrintColumnOf(PrintColumn(tag));
        boxes << RankedBoxes::Box{column.boxName, QString::fromUtf8(column.boxCaption)};
    }
    // A step of 16 gives the boxes tops of 16, 32, 48 and so on, in slot order.
    m_ordering = new RankedBoxes("lblRearrange", boxes, 16, this);
    m_ordering->setObjectName(QStringLiteral("grbOrdering"));
    m_ordering->setMinimumWidth(260);
    for (int tag = 0; tag < PrintColumnCount; ++tag)
        m_ordering->box(tag)->setChecked(true);
    // The old price column stays hidden until applyForm shows it for forms that allow it.
    m_ordering->box(TagOf(PrintColumn::OldPrice))->hide();
    connect(m_ordering, &RankedBoxes::dropped, this, &TfrmPrint::arrangeBoxes);
    return m_ordering;
}

void TfrmPrint::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog lives only while shown, so the settings and the form layout are read once, on the
    // first show.
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void TfrmPrint::formShow() {
    PrintChoices choices = this->choices();
    // The current control values go in first; ReadPrintSettings then gets the chance to replace
    // them from the stored settings.
    ReadPrintSettings(Settings(), choices);
    m_status->showMessage(QStringLiteral("  Print from created file."));
    // m_form has to be ready before applyChoices, because checking the PDF box there triggers
    // pdfToggled, which reads m_form.pdfVisible.
    m_form = PrepareForm(m_context, choices);
    applyChoices(choices);
    applyForm();
    arrangeBoxes();
    CentreOverForm(this, parentWidget());
    m_exit->setFocus();
}

void TfrmPrint::applyForm() {
    m_selectedCategory->setEnabled(m_form.selectedCategoryEnabled);
    m_selectedGroup->setEnabled(m_form.selectedGroupEnabled);
    m_textFilter->setEnabled(m_form.textFilterEnabled);
    m_groups->setVisible(m_form.groupsVisible);
    m_categories->setVisible(m_form.categoriesVisible);
    m_catBreaks->setVisible(m_form.catBreaksVisible);
    m_ordering->setVisible(m_form.orderingVisible);
    m_pdf->setVisible(m_form.pdfVisible);
    m_ordering->box(TagOf(PrintColumn::OldPrice))->setVisible(m_form.oldPriceVisible);
    // Repeated here because setChecked in applyChoices sends no toggled signal when the state does
    // not change.
    m_groupBreaks->setEnabled(!m_catBreaks->isChecked());
    pdfToggled();
    adjustSize();
}

void TfrmPrint::applyChoices(const PrintChoices& choices) {
    m_textFilter->setChecked(choices.textFilter);
    m_pageBreaks->setChecked(choices.pageBreaks);
    m_linesPerPage->setText(choices.linesPerPage);
    m_margin->setText(choices.margin);
    m_selectedCategory->setChecked(choices.selectedCategory);
    m_catBreaks->setChecked(choices.catBreaks);
    m_selectedGroup->setChecked(choices.selectedGroup);
    m_groupBreaks->setChecked(choices.groupBreaks);
    for (int tag = 0; tag < PrintColumnCount; ++tag)
        m_ordering->box(tag)->setChecked(choices.checked[size_t(tag)]);
    m_ordering->place(QList<int>(choices.tops.cbegin(), choices.tops.cend()));
    m_listNo->setChecked(choices.listNo);
    m_pdf->setChecked(choices.pdf);
    m_fileName->setText(choices.fileName);
    m_folderPath = choices.folder;
    m_folder->setText(folderLink(m_folderPath));
}

PrintChoices TfrmPrint::choices() const {
    PrintChoices choices;
    choices.textFilter = m_textFilter->isChecked();
    choices.pageBreaks = m_pageBreaks->isChecked();
    choices.linesPerPage = m_linesPerPage->text();
    choices.margin = m_margin->text();
    choices.selectedCategory = m_selectedCategory->isChecked();
    choices.catBreaks = m_catBreaks->isChecked();
    choices.selectedGroup = m_selectedGroup->isChecked();
    choices.groupBreaks = m_groupBreaks->isChecked();
    const QList<int> tops = m_ordering->tops();
    for (int tag = 0; tag < PrintColumnCount; ++tag) {
        choices.checked[size_t(tag)] = m_ordering->box(tag)->isChecked();
        choices.tops[size_t(tag)] = tops.at(tag);
    }
    choices.listNo = m_listNo->isChecked();
    choices.pdf = m_pdf->isChecked();
    choices.fileName = m_fileName->text();
    choices.folder = m_folderPath;
    return choices;
}

bool TfrmPrint::pdfOutput() const {
    // A checked but hidden PDF box means text output; for example, a form with pdfVisible false
    // writes text even with the box checked.
    return m_pdf->isChecked() && m_form.pdfVisible;
}

// The file name takes the extension of what will be written; the text list's own entries show
// while the output is text.
void TfrmPrint::pdfToggled() {
    const bool pdf = pdfOutput();
    // For example, "HalvPrices.PDF" gets the text extension once the output turns to text, and
    // back again when PDF returns.
    m_fileName->setText(WithOutputExtension(m_fileName->text(), pdf));
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pageBreaks, m_linesPerPage, m_linesPerPageLabel, m_margin, m_marginLabel})
        control->setVisible(!pdf);
}

void TfrmPrint::fileNameEdited() {
    // The name is cleaned first, and then pdfToggled gives it the extension for the current
    // output.
    m_fileName->setText(CleanFileName(m_fileName->text()));
    pdfToggled();
}

void TfrmPrint::chooseFolder() {
    const QString chosen = prompter().chooseFolder(QStringLiteral("Folder for the printable file"), m_folderPath);
    if (chosen.isEmpty())
        return;
    // The folder is kept with a trailing backslash, so a file name can be appended directly.
    m_folderPath = WithTrailingBackslash(chosen);
    m_folder->setText(folderLink(m_folderPath));
}

void TfrmPrint::saveSettings() {
    // The dialog opens in the data folder with a *.PFC pattern and does not ask before
    // overwriting.
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save settings"), WithTrailingBackslash(App().dataFolder) + QStringLiteral("*.PFC"),
        QStringLiteral("Print settings (*.PFC *.pfc)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        SavePrintSettingsFile(chosen, choices());
}

void TfrmPrint::restoreSettings() {
    const QString chosen = prompter().chooseFile(QStringLiteral("Restore settings"), App().dataFolder,
                                                 QStringLiteral("Print settings (*.PFC *.pfc)"), false);
    if (chosen.isEmpty())
        return;
    // The current choices are the starting point, and a failed restore returns before anything
    // changes on the form.
    PrintChoices restored = choices();
    if (!RestorePrintSettingsFile(chosen, App().dataFolder, restored))
        return;
    // The same order as in formShow: the form layout, then the values, then the visibility, then
    // the box positions.
    m_form = PrepareForm(m_context, restored);
    applyChoices(restored);
    applyForm();
    arrangeBoxes();
}

void TfrmPrint::arrangeBoxes() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<int> now = m_ordering->tops();
    std::array<int, PrintColumnCount> tops{};
    // This assumes tops() returns at least PrintColumnCount entries, which holds because
    // buildOrdering created one box per column.
    std::copy_n(now.cbegin(), PrintColumnCount, tops.begin());
    // ArrangeColumnBoxes receives the tops as they are after a drop and returns the tops to place
    // the boxes at.
    tops = ArrangeColumnBoxes(tops);
    m_ordering->place(QList<int>(tops.cbegin(), tops.cend()));
    QApplication::restoreOverrideCursor();
}

bool TfrmPrint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_folderLabel && event->type() == QEvent::MouseButtonRelease) {
        // While a run is going on, a click on the caption is swallowed without opening the
        // chooser.
        if (!m_running)
            chooseFolder();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrint::setRunning(bool running) {
    m_running = running;
    // Dragging is turned off so that the column order cannot change under a running print.
    m_ordering->setDraggable(!running);
    m_fileName->setEnabled(!running);
    m_create->setEnabled(!running);
    m_exit->setEnabled(!running);
    m_save->setEnabled(!running);
    m_restore->setEnabled(!running);
    m_abortButton->setVisible(running);
    // The running true/false calls pair up set and restore of the override cursor, so each run
    // leaves the cursor as it found it.
    if (running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmPrint::status(const QString& text) {
    m_status->showMessage(text);
    // The Abort button and the window stay responsive during the run.
    QCoreApplication::processEvents();
}

bool TfrmPrint::aborted() {
    return m_abort;
}

void TfrmPrint::create() {
    if (m_running)
        return;
    // The name is cleaned and its extension matched before the choices are captured, so the path
    // uses the final name.
    fileNameEdited();
    const PrintChoices current = choices();
    const std::optional<QString> path = PrintOutputPath(current, m_context);
    // No path means nothing is written and the dialog stays open as it was.
    if (!path)
        return;
    // The flag is cleared before each run, so an earlier Abort or close request does not stop this
    // run.
    m_abort = false;
    setRunning(true);
    m_status->showMessage(QStringLiteral("  Creating Price Book file"));
    const PrintOutcome outcome = PrintPriceBook(m_db, current, m_context, *path, *this);
    setRunning(false);
    switch (outcome.result) {
    case PrintResult::Written:
        m_lastOutput = *path;
        prompter().openDocument(*path);
        // Only a written file closes the dialog; after an abort or a failure the dialog stays open
        // for another try.
        accept();
        break;
    case PrintResult::Aborted:
        m_status->showMessage(QStringLiteral("  Aborted: no file was written."));
        break;
    case PrintResult::Failed:
        m_status->clearMessage();
        break;
    }
}

void TfrmPrint::done(int result) {
    // Closing during a run stops the run first; the window closes once it has ended.
    if (m_running) {
        // The flag makes the print loop stop; done() returns without closing, so the dialog stays
        // open.
        m_abort = true;
        return;
    }
    // The choices are stored on every close, including Exit, so the next opening starts from them.
    WritePrintSettings(Settings(), choices());
    QDialog::done(result);
}

void TfrmPrint::closeEvent(QCloseEvent* event) {
    if (m_running) {
        m_abort = true;
        // Ignoring the event keeps the window open until the run has ended.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ShowPrintWindow(TfrmPriceView& mainWindow) {
    const BookState& book = mainWindow.opener().book();
    const auto checked = [&mainWindow](const QString& name) {
        const QAction* action = mainWindow.menus().action(name);
        // A menu option counts only if it exists, is visible and is checked.
        return action && action->isVisible() && action->isChecked();
    };
    PrintContext context;
    context.formatVersion = book.formatVersion;
    context.pentrac = book.pentrac;
    context.hasGroups = book.hasPNGroupName;
    context.hasSpanish = book.hasDescSpanish;
    // Spanish descriptions are used only when the option is on and the book actually has Spanish
    // text.
    context.spanish = checked(OptionKey::ShowSpanish) && book.hasDescSpanish;
    context.oldPriceShown = checked(QStringLiteral("mnuOldPricesShow"));
    context.admin = App().admin;
    context.filters = mainWindow.currentFilters();
    context.programTitle = App().applicationTitle;
    context.programVersion = App().programVersion;
    context.shortDateFormat = App().shortDateFormat;
    context.today = QDate::currentDate();

    // The dialog lives on the stack for the length of exec(), which is why formShow runs once per
    // opening.
    TfrmPrint window(mainWindow.dbmod(), context, &mainWindow);
    window.adjustSize();
    CentreOverForm(&window, &mainWindow);
    window.exec();
}
