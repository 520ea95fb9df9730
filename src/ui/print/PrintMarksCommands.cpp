/*
 * Carries out the Admin Options commands that set or clear parts' Print marks in bulk, plus the
 * grid's Find Pentrac value command, for the main price window. The constructor finds the window's
 * parts grid and its model, then connects each menu action to one method. Most bulk commands
 * follow one order: commit the grid edit, mark the window busy, remember the current part's id,
 * run a print-marks function whose progress goes to the status bar through statusRun, then
 * reselect that id. The PRP picker and the company chooser are kept as replaceable functions, by
 * default the picker window and the company window. Any failure comes back in the MarkOutcome and
 * is shown in a warning box.
 */
#include "PrintMarksCommands.h"

#include "TfrmBranchPick.h"
#include "TfrmPRPPick.h"
#include "admin/Companies.h"
#include "admin/TfrmCompany.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "print/PrintMarks.h"
#include "shared/Prompter.h"
#include "shared/WindowPlacement.h"
#include "view/PartsTableModel.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QFileInfo>
#include <QTableView>

// The object is parented to the window, which owns it. m_grid is null when no tvParts view exists,
// and m_model is null when the view's model is not a PartsTableModel; later methods check both.
PrintMarksCommands::PrintMarksCommands(TfrmPriceView& window)
    : QObject(&window)
    , m_window(window)
    , m_grid(window.findChild<QTableView*>(QStringLiteral("tvParts")))
    , m_model(m_grid ? qobject_cast<PartsTableModel*>(m_grid->model()) : nullptr)
    , m_pickPrp([this](PrpPickMode mode) { return pickWithWindow(mode); })
    , m_chooseCompany([this] { return chooseCompanyFromList(); }) {
    const auto bind = [this, &window](const char* name, auto handler) {
        connect(window.menus().action(QString::fromUtf8(name)), &QAction::triggered, this, handler);
    };
    bind("mnuAdminCheckPrint", [this] { setPrintForDisplayed(true); });
    bind("mnuAdminUnCheckPrint", [this] { setPrintForDisplayed(false); });
    bind("mnuAdminPrintCheckForLocation", [this] { printByLocation(); });
    bind("mnuAdminChangePrintSettingsFile", [this] { changeDesignatedFile(); });
    bind("mnuAdminSavePrintSettings", [this] { savePrintSettings(); });
    bind("mnuAdminRestorePrintSettings", [this] { restorePrintSettings(); });
    bind("mnuAdminAddPrintFromXLS", [this] { addPrintFromSpreadsheet(); });
    // The find action is added to the window itself so that its shortcut works anywhere in the
    // window.
    if (auto* find = window.findChild<QAction*>(QStringLiteral("mnuFindPentrac"))) {
        find->setEnabled(true);
        // The pop-up menu is not shown when Ctrl+T is pressed: the window carries the shortcut.
        find->setShortcutContext(Qt::WindowShortcut);
        window.addAction(find);
        connect(find, &QAction::triggered, this, &PrintMarksCommands::findPentracValue);
    }
}

// Only the status callback is filled in; it forwards each progress message to the window's status
// bar.
MarkRun PrintMarksCommands::statusRun() {
    MarkRun run;
    run.status = [this](const QString& text) { m_window.showStatus(text); };
    return run;
}

// Returns -1 when there is no grid, no model, no current cell, or no positive id. selectPart
// ignores ids of 0 or below, so -1 means there is nothing to reselect.
qint64 PrintMarksCommands::currentPartId() const {
    if (m_grid == nullptr || m_model == nullptr || !m_grid->currentIndex().isValid())
        return -1;
    const qint64 id = m_model->idAt(m_grid->currentIndex().row());
    return id > 0 ? id : -1;
}

void PrintMarksCommands::selectPart(qint64 id) {
    if (id <= 0 || m_grid == nullptr || m_model == nullptr)
        return;
    // A negative row means the part is no longer shown, and the selection is left as it is.
    const int row = m_model->rowOfId(id);
    if (row < 0)
        return;
    // Picks the first visible column but stops at the last column. For example, with five columns
    // and columns 0 and 1 hidden, the selection lands on column 2.
    int column = 0;
    while (column < m_model->columnCount() - 1 && m_grid->isColumnHidden(column))
        ++column;
    const QModelIndex index = m_model->index(row, column);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void PrintMarksCommands::refreshKeeping(qint64 id) {
    // RefreshParts rebuilds the rows, so the part is found again by its id rather than its old
    // row.
    m_window.opener().RefreshParts();
    selectPart(id);
}

void PrintMarksCommands::showFailure(const MarkFailure& failure) {
    ShowMessageBox(failure.text, failure.caption, MessageStyle::IconWarning);
}

void PrintMarksCommands::setPrintForDisplayed(bool checked) {
    m_window.commitGridEdit();
    TDBmod& db = m_window.dbmod();
    // With no open or non-empty parts table, the command returns before the window is marked busy.
    if (!db.adsParts.isOpen() || db.adsParts.isEmpty())
        return;
    m_window.setBusy(true);
    const qint64 kept = currentPartId();
    m_window.startStatus();
    const MarkOutcome outcome = SetPrintForDisplayed(db.aconParts, db.adsParts, checked, statusRun());
    m_window.endStatus();
    refreshKeeping(kept);
    m_window.setBusy(false);
    if (!outcome)
        showFailure(outcome.error());
}

void PrintMarksCommands::printByLocation() {
    m_window.commitGridEdit();
    const qint64 kept = currentPartId();
    // The branch picker is created once, parented to the window, and reused, so it keeps its state
    // between calls; locationWindow exposes it.
    if (m_location == nullptr)
        m_location = new TfrmBranchPick(m_window.dbmod(), &m_window);
    m_location->setView(&m_window.dbmod().adsParts);
    CentreOverForm(m_location, &m_window);
    // The parts are refreshed only when the picker is accepted.
    if (m_location->exec() == QDialog::Accepted) {
        m_window.setBusy(true);
        refreshKeeping(kept);
        m_window.setBusy(false);
    }
}

void PrintMarksCommands::changeDesignatedFile() {
    AppState& app = App();
    // The last four characters are dropped as the extension for editing; for example, "JOBS.PRP"
    // shows as "JOBS". Names shorter than four characters are shown whole.
    QString text = app.prpFile.size() >= 4 ? app.prpFile.chopped(4) : app.prpFile;
    if (!prompter().inputText(QStringLiteral("PRP File Name"),
                              QStringLiteral("Enter the file name (without any extension for .PRP)"), text) ||
        text.trimmed().isEmpty())
        return;
    // PrpNameFromInput can reject the text by returning an empty name, and then nothing changes.
    const QString name = PrpNameFromInput(text);
    if (name.isEmpty())
        return;
    // The new name is stored even when its file does not exist yet; a missing file only brings a
    // warning.
    app.prpFile = name;
    Settings().setText(Section::Settings, QStringLiteral("PRPfile"), name);
    if (!QFileInfo::exists(PrpPath(app.dataFolder, name)))
        ShowMessageBox(app.dataFolder + name + QStringLiteral("\r\nPrint settings file does not exist.\r\n") +
                           QStringLiteral("You will need to Save the print settings before any Restore can be "
                                          "performed."),
                       QStringLiteral("Warning"), MessageStyle::IconWarning);
}

bool PrintMarksCommands::pickWithWindow(PrpPickMode mode) {
    TfrmPRPPick picker(mode, &m_window);
    CentreOverForm(&picker, &m_window);
    return picker.exec() == QDialog::Accepted;
}

void PrintMarksCommands::savePrintSettings() {
    m_window.commitGridEdit();
    const AppState& app = App();
    // The template must exist before any name is asked for.
    if (!QFileInfo::exists(app.prpTemplate)) {
        ShowMessageBox(QStringLiteral("Unable to save print settings.\r\nCould not find: ") + app.prpTemplate,
                       QStringLiteral("Save Unsuccessful"), MessageStyle::IconWarning);
        return;
    }
    if (!m_pickPrp(PrpPickMode::Save))
        return;
    // The path is built after picking, because the picker can change the designated name in
    // app.prpFile.
    const QString path = PrpPath(app.dataFolder, app.prpFile);
    // Replacing an existing file needs an explicit Yes.
    if (QFileInfo::exists(path) &&
        ShowMessageBox(QStringLiteral("Do you wish to replace the print settings in the existing file?"),
                       app.prpFile + QStringLiteral(" already exists"),
                       MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return;
    m_window.setBusy(true);
    const qint64 kept = currentPartId();
    m_window.startStatus();
    const MarkOutcome outcome = SavePrintSettings(m_window.dbmod().adsParts, path, app.prpTemplate, statusRun());
    m_window.endStatus();
    // Saving reselects the part without refreshing the parts.
    selectPart(kept);
    m_window.setBusy(false);
    if (!outcome)
        showFailure(outcome.error());
    else if (outcome->changed == 0)
        ShowMessageBox(QStringLiteral("Saved file ") + path + QStringLiteral(" contains no settings.\r\n") +
                           QStringLiteral("Please select some items and re-Save the print settings."),
                       QStringLiteral("No print settings selected to save"), MessageStyle::IconWarning);
}

void PrintMarksCommands::restorePrintSettings() {
    m_window.commitGridEdit();
    // The file is picked first and checked for existence afterwards.
    if (!m_pickPrp(PrpPickMode::Restore))
        return;
    const AppState& app = App();
    const QString path = PrpPath(app.dataFolder, app.prpFile);
    if (!QFileInfo::exists(path)) {
        ShowMessageBox(QStringLiteral("Saved file does not exist"), QStringLiteral("Can Not Continue"),
                       MessageStyle::IconWarning);
        return;
    }
    m_window.setBusy(true);
    const qint64 kept = currentPartId();
    m_window.startStatus();
    const MarkOutcome outcome = RestorePrintSettings(m_window.dbmod().aconParts, path, statusRun());
    m_window.endStatus();
    refreshKeeping(kept);
    m_window.setBusy(false);
    if (!outcome)
        showFailure(outcome.error());
}

std::optional<CompanyPrintSource> PrintMarksCommands::chooseCompanyFromList() {
    TDBmod& db = m_window.dbmod();
    const DataSet& companies = db.adsCompany;
    if (!companies.isOpen() || companies.isEmpty()) {
        ShowMessageBox(QStringLiteral("The company database holds no companies."), QStringLiteral("Not set"),
                       MessageStyle::IconWarning);
        return std::nullopt;
    }
    // The company window chooses the row itself: two companies may carry the same name.
    const QString bookCompany = db.adsSystem.isOpen() && db.adsSystem.hasField(QStringLiteral("Company"))
                                    ? db.adsSystem.text(QStringLiteral("Company"))
                                    : QString();
    TfrmCompany chooser(db, TfrmCompany::Mode::ChooserSpreadsheet, App().dataFolder, bookCompany, &m_window);
    CentreOverForm(&chooser, &m_window);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    // The company window leaves its choice as the current company record, which is read here.
    const CompanyRecord& company = CurrentCompanyRecord();
    CompanyPrintSource source;
    source.company = company.company;
    // A blank PRP name leaves the source's own default in place.
    if (!company.prpFile.isEmpty())
        source.prpFile = company.prpFile;
    // PRP marking is on unless the company uses only a spreadsheet. For example, a company with
    // neither flag set still gets usePrp true.
    source.usePrp = company.usePrp || !company.useXls;
    source.useXls = company.useXls;
    // A company without a spreadsheet folder keeps its spreadsheet in the data folder.
    source.xlsFolder = company.xlsDir.trimmed().isEmpty() ? App().dataFolder : company.xlsDir;
    source.xlsFile = company.xlsFile;
    source.xlsColumn = company.xlsPentracColumn;
    return source;
}

void PrintMarksCommands::addPrintFromSpreadsheet() {
    m_window.commitGridEdit();
    // The chooser may be the company window or a function set through setCompanyChooser.
    const std::optional<CompanyPrintSource> company = m_chooseCompany();
    if (!company)
        return;
    m_window.setBusy(true);
    const qint64 kept = currentPartId();
    m_window.startStatus();
    const MarkOutcome outcome = MarkFromCompanySpreadsheet(m_window.dbmod().aconParts, *company, statusRun());
    m_window.endStatus();
    refreshKeeping(kept);
    m_window.setBusy(false);
    if (!outcome)
        showFailure(outcome.error());
    else if (!outcome->warnings.isEmpty())
        ShowMessageBox(outcome->warnings.join(QStringLiteral("\r\n")), QStringLiteral("Spreadsheet not read in full"),
                       MessageStyle::IconWarning);
}

void PrintMarksCommands::findPentracValue() {
    // Without a parts model the command does nothing and shows no message.
    if (m_model == nullptr)
        return;
    QString text;
    if (!prompter().inputText(QStringLiteral("SEARCH"),
                              QStringLiteral("Enter Pentrac number (or beginning of number) to find"), text) ||
        text.trimmed().isEmpty())
        return;
    // A negative row means no match. A found row is turned into its id, and selectPart finds the
    // row again from that id.
    const int row = FindPentracValue(*m_model, text);
    if (row < 0) {
        ShowMessageBox(QStringLiteral("Part number ") + text + QStringLiteral(" could not be located."),
                       QStringLiteral("NOT FOUND"), MessageStyle::IconWarning);
        return;
    }
    selectPart(m_model->idAt(row));
}
