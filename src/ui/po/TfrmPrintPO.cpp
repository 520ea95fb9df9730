/*
 * Builds and runs the modal PO Print dialog, which writes the open book's ordered items to a PDF.
 * The constructor only lays out the controls. On the first show, formShow loads the job fields and
 * the stored print choices into them. choices() reads the controls back into a PoPrintChoices, and
 * applyChoices writes one into them. create hands the current choices to PrintPoDocument, with the
 * dialog itself as the PrintMonitor. Closing goes through done, which saves the job and choices
 * unless a print is running; ShowPrintPoWindow builds the document context and refreshes the main
 * window's PO totals after the dialog closes.
 */
#include "TfrmPrintPO.h"

#include "TfrmPRBNonStock.h"
#include "app/AppState.h"
#include "app/MainSettings.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "po/OtherInformation.h"
#include "po/PoPrintSettings.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "shared/RankedBoxes.h"
#include "shared/SystemServices.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Object names of the ordering boxes, indexed by column tag. buildOrdering pairs entry N with
// PoColumnOf(PoColumn(N)), so this order has to follow the tag order of PoColumn.
const std::array<const char*, PoColumnCount> boxNames{"chkOrderZorvan", "chkOrderPentrac", "chkOrderAbbr",
                                                      "chkOrderSizes",  "chkOrderDesc",    "chkOrderFinish",
                                                      "chkOrderPrice"};

// The folder is shown as a link so that clicking the label raises linkActivated. The path is
// HTML-escaped so characters such as & or < show literally, and the href text itself is never
// read.
QString folderLink(const QString& folder) {
    return QStringLiteral("<a href=\"folder\">") + folder.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace

TfrmPrintPO::TfrmPrintPO(TDBmod& db, const PoDocumentContext& context, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_context(context) {
    setObjectName(QStringLiteral("frmPrintPO"));
    setWindowTitle(QStringLiteral("PO Print"));
    setModal(true);
    // Only the widgets are made here; their values are filled in by formShow on the first show.
    buildControls();
}

TfrmPrintPO::~TfrmPrintPO() = default;

void TfrmPrintPO::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);

    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    left->addWidget(buildOrdering());
    auto* job = new QFormLayout;
    m_jobName = new QLineEdit(this);
    m_jobName->setObjectName(QStringLiteral("edtJobName"));
    m_jobName->setMaxLength(JobNameLength);
    m_poNumber = new QLineEdit(this);
    m_poNumber->setObjectName(QStringLiteral("edtPOnum"));
    m_poNumber->setMaxLength(PoNumberLength);
    job->addRow(QStringLiteral("Job Name:"), m_jobName);
    job->addRow(QStringLiteral("PO Number"), m_poNumber);
    left->addLayout(job);
    left->addStretch();

    auto* right = new QVBoxLayout;
    columns->addLayout(right);
    const auto check = [this](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromUtf8(name));
        return box;
    };
    m_includeLength = check("chkIncludeLength", "Include extended Length");
    m_includePrices = check("chkIncludePrices", "Include prices");
    m_listNo = check("chkListNo", "Sort data by Sprindle ListNo");
    right->addWidget(m_includeLength);
    right->addWidget(m_includePrices);
    right->addWidget(m_listNo);
    auto* extra = new QHBoxLayout;
    m_extraInfo = check("chkExtraInfo", "Include Extra Info");
    m_review = new QPushButton(QStringLiteral("Review Info"), this);
    m_review->setObjectName(QStringLiteral("btnReview"));
    m_review->setAutoDefault(false); // Enter in a field does not open the window
    extra->addWidget(m_extraInfo);
    extra->addWidget(m_review);
    extra->addStretch();
    right->addLayout(extra);
    right->addWidget(buildMarkup());

    auto* where = new QGridLayout;
    auto* folderCaption = new QLabel(QStringLiteral("Folder:"), this);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("lblFolderDir"));
    m_folder->setToolTip(QStringLiteral("Click to change"));
    m_folder->setTextFormat(Qt::RichText);
    m_folder->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_folder->setWordWrap(true);
    // The running check keeps the output folder from changing while a PDF is being written.
    connect(m_folder, &QLabel::linkActivated, this, [this] {
        if (!m_running)
            chooseFolder();
    });
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("edtPrintFile"));
    where->addWidget(folderCaption, 0, 0);
    where->addWidget(m_folder, 0, 1);
    where->addWidget(new QLabel(QStringLiteral("Save in File:"), this), 1, 0);
    where->addWidget(m_fileName, 1, 1);
    right->addLayout(where);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_save = button("btnSaveSettings", "Save settings");
    m_restore = button("btnRestoreSettings", "Restore settings");
    buttons->addStretch();
    m_create = button("btnCreate", "Create");
    m_exit = button("btnAbort", "Exit");
    layout->addLayout(buttons);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    // Leaving the file-name field tidies the name against the job name. Leaving the job-name field
    // replaces the file name with one built from the job.
    connect(m_fileName, &QLineEdit::editingFinished, this, &TfrmPrintPO::normaliseFileName);
    connect(m_jobName, &QLineEdit::editingFinished, this, &TfrmPrintPO::jobNameEdited);
    connect(m_review, &QPushButton::clicked, this, &TfrmPrintPO::reviewInfo);
    connect(m_save, &QPushButton::clicked, this, &TfrmPrintPO::saveSettings);
    connect(m_restore, &QPushButton::clicked, this, &TfrmPrintPO::restoreSettings);
    connect(m_create, &QPushButton::clicked, this, &TfrmPrintPO::create);
    // Exit rejects, and the reject still passes through done, so the choices are saved on Exit
    // too.
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TfrmPrintPO::buildOrdering() {
    QList<RankedBoxes::Box> boxes;
    // One box per column tag, from 0 to PoColumnCount - 1, captioned from the column table.
    for (int tag = 0; tag < PoColumnCount; ++tag)
        boxes << RankedBoxes::Box{boxNames.at(size_t(tag)), QString::fromUtf8(PoColumnOf(PoColumn(tag)).boxCaption)};
    m_ordering = new RankedBoxes("lblSectionDrag", boxes, PoBoxSpacing, this);
    m_ordering->setObjectName(QStringLiteral("grbOrdering"));
    m_ordering->setMinimumWidth(220);
    // Price takes part in the ordering only.
    m_ordering->box(TagOf(PoColumn::Price))->hide();
    // After a box is dragged and dropped, arrangeBoxes re-lays all the boxes from their new
    // positions.
    connect(m_ordering, &RankedBoxes::dropped, this, &TfrmPrintPO::arrangeBoxes);
    return m_ordering;
}

QWidget* TfrmPrintPO::buildMarkup() {
    auto* group = new QGroupBox(QStringLiteral("Mark up"), this);
    group->setObjectName(QStringLiteral("grbMarkup"));
    auto* layout = new QGridLayout(group);
    const auto radio = [group](const char* name, const char* caption) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), group);
        r->setObjectName(QString::fromUtf8(name));
        return r;
    };
    m_markTxt = radio("rdoMarkTxt", "Mark up (e.g. 1.5 for 50% more)");
    m_markupAmount = new QLineEdit(group);
    m_markupAmount->setObjectName(QStringLiteral("edtMarkUpAmount"));
    m_markupAmount->setMaxLength(25);
    m_markupAmount->setMaximumWidth(80);
    m_markList = radio("rdoMarkList", "Mark up by Group List Mark Up");
    m_markListOnfactor = radio("rdoMarkListOnfactor", "Mark up by List Mark Up * On Factor Discount");
    m_noMarkup = radio("rdoNoMarkup", "No Mark up");
    layout->addWidget(m_markTxt, 0, 0);
    layout->addWidget(m_markupAmount, 0, 1);
    layout->addWidget(m_markList, 1, 0, 1, 2);
    layout->addWidget(m_markListOnfactor, 2, 0, 1, 2);
    layout->addWidget(m_noMarkup, 3, 0, 1, 2);
    // The group modes need the book's part groups.
    m_markList->setVisible(m_context.bookHasGroups);
    m_markListOnfactor->setVisible(m_context.bookHasGroups);
    return group;
}

void TfrmPrintPO::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_shown makes formShow run only on the first show, so later show events do not overwrite
    // what the user has edited.
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void TfrmPrintPO::formShow() {
    const OtherInformation job = CurrentJobInfo(Settings());
    m_jobName->setText(job.jobName);
    m_poNumber->setText(job.poNumber);
    PoPrintChoices choices;
    // The folder starts as the data folder before ReadPoPrintSettings fills the choices from the
    // settings store.
    choices.folder = App().dataFolder;
    ReadPoPrintSettings(Settings(), m_context.bookHasGroups, choices);
    applyChoices(choices);
    // This runs after applyChoices so that the file name is built with the job name loaded just
    // above; arrangeBoxes then tidies the loaded box positions.
    normaliseFileName();
    arrangeBoxes();
    m_exit->setFocus();
}

void TfrmPrintPO::applyChoices(const PoPrintChoices& choices) {
    for (int tag = 0; tag < PoColumnCount; ++tag)
        m_ordering->box(tag)->setChecked(choices.checked.at(size_t(tag)));
    // tops holds one vertical position per column tag, and place moves each box to its position.
    m_ordering->place(QList<int>(choices.tops.cbegin(), choices.tops.cend()));
    m_extraInfo->setChecked(choices.extraInfo);
    m_listNo->setChecked(choices.listNo);
    m_includeLength->setChecked(choices.includeLength);
    m_includePrices->setChecked(choices.includePrices);
    // The folder is kept with a trailing backslash, the same form chooseFolder stores.
    m_folderPath = WithTrailingBackslash(choices.folder);
    m_folder->setText(folderLink(m_folderPath));
    m_markupAmount->setText(choices.markupFactor);
    // The stored mode is turned into its name and back through PoMarkupModeOf, together with
    // whether the book has groups, so the radio that gets checked is the one PoMarkupModeOf picks
    // for this book.
    switch (PoMarkupModeOf(PoMarkupModeName(choices.markupMode), m_context.bookHasGroups)) {
    case PoMarkupMode::MarkTxt:
        m_markTxt->setChecked(true);
        break;
    case PoMarkupMode::MarkList:
        m_markList->setChecked(true);
        break;
    case PoMarkupMode::MarkListOnfactor:
        m_markListOnfactor->setChecked(true);
        break;
    case PoMarkupMode::NoMarkup:
        m_noMarkup->setChecked(true);
        break;
    }
}

PoPrintChoices TfrmPrintPO::choices() const {
    PoPrintChoices choices;
    const QList<int> tops = m_ordering->tops();
    for (int tag = 0; tag < PoColumnCount; ++tag) {
        // m_ordering->tops() is indexed by tag like the boxes, so entry N is the position of box
        // N.
        choices.tops.at(size_t(tag)) = tops.at(tag);
        choices.checked.at(size_t(tag)) = m_ordering->box(tag)->isChecked();
    }
    choices.extraInfo = m_extraInfo->isChecked();
    choices.listNo = m_listNo->isChecked();
    choices.includeLength = m_includeLength->isChecked();
    choices.includePrices = m_includePrices->isChecked();
    choices.folder = m_folderPath;
    choices.markupFactor = m_markupAmount->text();
    // Mark up by amount is the fallback, including when no radio is checked.
    choices.markupMode = m_markList->isChecked()           ? PoMarkupMode::MarkList
                         : m_markListOnfactor->isChecked() ? PoMarkupMode::MarkListOnfactor
                         : m_noMarkup->isChecked()         ? PoMarkupMode::NoMarkup
                                                           : PoMarkupMode::MarkTxt;
    choices.fileName = m_fileName->text();
    // Only the job fields are trimmed; the file name is passed on as typed.
    choices.jobName = m_jobName->text().trimmed();
    choices.poNumber = m_poNumber->text().trimmed();
    return choices;
}

void TfrmPrintPO::normaliseFileName() {
    // The name is rebuilt by PoPdfFileName from the current text, using the job name as the second
    // argument.
    m_fileName->setText(PoPdfFileName(m_fileName->text(), m_jobName->text()));
}

void TfrmPrintPO::jobNameEdited() {
    // A blank job name leaves the file name alone. Otherwise the file name is replaced by one
    // built from the job name alone, which discards any name the user typed.
    if (m_jobName->text().trimmed().isEmpty())
        return;
    m_fileName->setText(PoPdfFileName(m_jobName->text(), QString()));
}

void TfrmPrintPO::chooseFolder() {
    const QString chosen = prompter().chooseFolder(QStringLiteral("Folder for the PO PDF"), m_folderPath);
    // An empty result means the chooser was cancelled; the folder stays as it was.
    if (chosen.isEmpty())
        return;
    m_folderPath = WithTrailingBackslash(chosen);
    m_folder->setText(folderLink(m_folderPath));
}

void TfrmPrintPO::reviewInfo() {
    // The saved text is shown from the PO folder; nothing is read back from the window.
    TfrmPRBNonStock window(App().poFolder, TfrmPRBNonStock::Mode::Review, this);
    CentreOverForm(&window, this);
    window.exec();
}

void TfrmPrintPO::saveSettings() {
    // The dialog opens in the data folder with a *.POP pattern, and DontConfirmOverwrite means an
    // existing file is replaced without a prompt.
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save settings"), WithTrailingBackslash(App().dataFolder) + QStringLiteral("*.POP"),
        QStringLiteral("PO print settings (*.POP *.pop)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        SavePoPrintSettingsFile(chosen, choices());
}

void TfrmPrintPO::restoreSettings() {
    const QString chosen = prompter().chooseFile(QStringLiteral("Restore settings"), App().dataFolder,
                                                 QStringLiteral("PO print settings (*.POP *.pop)"), false);
    if (chosen.isEmpty())
        return;
    // Restoring starts from the current choices, which the file then overwrites. They are applied
    // only when the restore returns true.
    PoPrintChoices restored = choices();
    // The boxes go where the file puts them, without being re-laid.
    if (RestorePoPrintSettingsFile(chosen, m_context.bookHasGroups, restored))
        applyChoices(restored);
}

void TfrmPrintPO::arrangeBoxes() {
    const QList<int> now = m_ordering->tops();
    std::array<int, PoColumnCount> tops{};
    // copy_n assumes tops() holds at least PoColumnCount entries.
    std::copy_n(now.cbegin(), PoColumnCount, tops.begin());
    tops = ArrangePoBoxes(tops);
    m_ordering->place(QList<int>(tops.cbegin(), tops.cend()));
}

void TfrmPrintPO::setRunning(bool running) {
    m_running = running;
    // Every direct child widget except the status bar is disabled, so progress messages stay
    // readable during a print. The override cursor is set on true and restored on false, so calls
    // must come in pairs.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child != m_status && child->parentWidget() == this)
            child->setEnabled(!running);
    }
    m_ordering->setEnabled(!running);
    if (running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmPrintPO::status(const QString& text) {
    m_status->showMessage(text);
    // This is the PrintMonitor status callback. processEvents lets the message paint while
    // PrintPoDocument runs on this same thread.
    QCoreApplication::processEvents();
}

void TfrmPrintPO::storeJob() const {
    StoreJobInfo(Settings(), m_jobName->text(), m_poNumber->text());
}

void TfrmPrintPO::create() {
    if (m_running)
        return;
    // The job is stored before the path is checked, so it is kept even when the output path is
    // refused.
    storeJob();
    normaliseFileName();
    const PoPrintChoices current = choices();
    const std::optional<QString> path = PoPdfOutputPath(current);
    // When no path is returned, the dialog stays open with nothing done.
    if (!path)
        return;
    setRunning(true);
    m_status->showMessage(QStringLiteral("  Creating Price Book file"));
    // The dialog serves as the monitor. Because aborted always returns false, a run cannot be
    // cancelled from here.
    const PoDocumentOutcome outcome = PrintPoDocument(m_db, current, m_context, *path, *this);
    setRunning(false);
    // On any result other than Written, the status message is cleared and the dialog stays open.
    if (outcome.result != PrintResult::Written) {
        m_status->clearMessage();
        return;
    }
    m_lastOutput = *path;
    prompter().openDocument(*path);
    accept();
}

void TfrmPrintPO::done(int result) {
    // Close requests are ignored while a print is running, which also keeps the settings from
    // being written mid-run.
    if (m_running)
        return;
    storeJob();
    WritePoPrintSettings(Settings(), choices());
    QDialog::done(result);
}

void ShowPrintPoWindow(TfrmPriceView& mainWindow) {
    // If the grid's pending edit cannot be committed, the window is not opened.
    if (!mainWindow.commitGridEdit())
        return;
    const QAction* threeDecimals = mainWindow.menus().action(OptionKey::PricesTo3Decimals);
    PoDocumentContext context;
    context.bookHasGroups = mainWindow.opener().book().hasPNGroupName;
    // The menu's "prices to 3 decimals" check is used when that action exists; otherwise
    // PricesToThreeDecimals decides.
    context.threeDecimals = threeDecimals != nullptr ? threeDecimals->isChecked() : PricesToThreeDecimals();
    context.programTitle = App().applicationTitle;
    context.programVersion = App().programVersion;
    context.shortDateFormat = App().shortDateFormat;
    context.today = QDate::currentDate();
    context.otherInfoPath = SavedOtherInfoPath(App().poFolder);

    TfrmPrintPO window(mainWindow.dbmod(), context, &mainWindow);
    window.adjustSize();
    CentreOverForm(&window, &mainWindow);
    window.exec();
    // The totals are refreshed however the dialog was closed.
    mainWindow.postPoTotals();
}
