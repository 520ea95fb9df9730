/*
 * Drives a PRB generation run from the company window. It checks that the materials database
 * exists, releases the main window's book, disables the company window's controls, builds a
 * GenerationRequest from the application state and settings, and hands it to RunGeneration
 * together with callbacks. The callbacks connect the run back to the interface: they ask about old
 * source files, forward progress events to an import window, poll its Abort, and keep the event
 * loop running. After the run, the import window is destroyed, the controls are enabled again, the
 * outcome selects a message, the report is opened or its path is shown, and both the company list
 * and the main book are reloaded before the company window is accepted.
 */
#include "GenerationWindowRun.h"

#include "CompanyTableModel.h"
#include "TfrmCompany.h"
#include "TfrmPRBImport.h"
#include "admin/GenerationRun.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

const QString settingsSection = QStringLiteral("Settings");

// The workers of a run (setting GenerationJobs, 1 to 16, one when unset).
int GenerationJobs() {
    return Settings().integer(settingsSection, QStringLiteral("GenerationJobs"));
}

bool AskAboutOldFiles(const QStringList& oldFiles) {
    // Lists one file per line under the heading, separated by CRLF. Only a Yes answer lets the run
    // go on.
    QString text = QStringLiteral("Discovered old source files for some selected customers:");
    for (const QString& file : oldFiles)
        text += QStringLiteral("\r\n") + file;
    text += QStringLiteral("\r\n\r\nContinue?");
    return ShowMessageBox(text, QStringLiteral("Data may need updating"), MessageStyle::YesNoQuestion) ==
           MessageResult::Yes;
}

// The import window follows the companies as the workers take them up.
void ShowEvent(TfrmPRBImport& import, const GenerationEvent& event) {
    // For a company that has started, the window is labelled and its step display is reset to 0.
    // The title counts from one, so index 2 of a count of 5 shows "Customer 3 of 5".
    switch (event.kind) {
    case GenerationEvent::Kind::CompanyStarted:
        import.selectPlant(event.company.warehouse.trimmed());
        import.setTargetName(event.baseBook);
        import.labelChecklist(ImportCompanyOf(event.company), event.sourceFile, event.customerBook);
        import.setWindowTitle(QStringLiteral("PRB creation, Customer %1 of %2").arg(event.index + 1).arg(event.count));
        import.showGenerationStep(0);
        break;
    case GenerationEvent::Kind::Step:
        import.showGenerationStep(event.step);
        break;
    case GenerationEvent::Kind::Status:
        import.setStatusText(event.text);
        break;
    case GenerationEvent::Kind::CompanyDone:
        import.setStatusText(QString());
        break;
    }
}

} // namespace

void RunGenerationFromWindow(TfrmPriceView& mainWindow, TfrmCompany& companies,
                             const std::function<void()>& closeBook) {
    AppState& app = App();
    // This check runs before anything is closed or disabled, so a missing materials file leaves
    // the main window and its book as they were.
    if (app.matlPath.isEmpty() || !QFileInfo(app.matlPath).isFile()) {
        ShowMessageBox(QStringLiteral("Unable to find file:\r\n") + app.matlPath + QStringLiteral("\r\n\r\n") +
                           QStringLiteral("Select Options, \"Set location of Sprindle Matl.mdb\" to re-direct."),
                       QStringLiteral("Can Not create PRB files"), MessageStyle::Ok);
        return;
    }
    // The wait cursor stays on for the whole run; it is lifted only while the old-files question
    // waits for an answer.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The run writes books into the price book folder: the main window lets go of its own.
    closeBook();
    mainWindow.setCaption(QStringLiteral("Halvorn Fire Prices ") + app.programVersion +
                          QStringLiteral("    PRB creation"));

    // The company window stays open under the run but takes no clicks or edits meanwhile (a second
    // run, or marks changed under the run's feet); Abort is the import window's.
    const QList<QWidget*> controls = companies.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        control->setEnabled(false);

    // The import window is a child of the company window, held in a unique_ptr. It is reset right
    // after the run, so it is gone before any closing message appears.
    auto import = std::make_unique<TfrmPRBImport>(&companies);
    import->enterProcedureMode();
    CentreOverForm(import.get(), &companies);

    GenerationRequest request;
    request.companiesPath = app.dataFolder + QStringLiteral("PrbComp.mdb");
    request.password = DatabasePassword();
    request.matlPath = app.matlPath;
    // An unset source folder falls back to the data folder, while a set one gets a trailing
    // backslash, the same as the other folders that file names are appended to.
    request.sourceFolder = app.sourceDir.isEmpty() ? app.dataFolder : WithTrailingBackslash(app.sourceDir);
    request.bookFolder = app.prbFolder;
    request.dataFolder = app.dataFolder;
    request.templatePath = app.prbTemplate;
    request.categoriesPath = ResourceFolder(app) + QStringLiteral("PRBCats.mdb");
    request.defaultBookPath = app.prbFolder + app.defaultPrb;
    request.programVersion = app.programVersion;
    request.jobs = GenerationJobs();

    GenerationCallbacks callbacks;
    // The cursor is restored for the question and set again afterwards, so the run keeps its wait
    // cursor whatever the answer.
    callbacks.continueWithOldFiles = [](const QStringList& oldFiles) {
        QApplication::restoreOverrideCursor();
        const bool go = AskAboutOldFiles(oldFiles);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return go;
    };
    // The callbacks capture a raw pointer to the import window, which exists until import.reset()
    // below.
    TfrmPRBImport* window = import.get();
    callbacks.event = [window](const GenerationEvent& event) {
        // The import window stays hidden until a company starts.
        if (event.kind == GenerationEvent::Kind::CompanyStarted && !window->isVisible())
            window->show();
        ShowEvent(*window, event);
    };
    callbacks.aborted = [window] { return window->abortRequested(); };
    // Keeps the interface, including the Abort button, responding during the run. The controls
    // disabled above stop those events from starting anything else.
    callbacks.idle = [] { QCoreApplication::processEvents(); };
    const GenerationResult result = RunGeneration(request, callbacks);

    import.reset();
    for (QWidget* control : controls)
        control->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // These four outcomes show their failure as a refusal to create books. Every other outcome
    // shows its failure text as an incomplete report, and only when it has one.
    switch (result.outcome) {
    case GenerationResult::Outcome::NothingSelected:
        ShowMessageBox(QStringLiteral("No customers selected"), QStringLiteral("Nothing done"), MessageStyle::Ok);
        break;
    case GenerationResult::Outcome::NoMaterials:
    case GenerationResult::Outcome::NoCompanyList:
    case GenerationResult::Outcome::ReportNotWritten:
    case GenerationResult::Outcome::FolderInUse:
        ShowMessageBox(result.failure, QStringLiteral("Can Not create PRB files"), MessageStyle::IconWarning);
        break;
    default:
        if (!result.failure.isEmpty())
            ShowMessageBox(result.failure, QStringLiteral("Report incomplete"), MessageStyle::IconWarning);
        break;
    }
    // When the report cannot be opened as a document, its path is shown instead, with native
    // separators.
    if (!result.reportPath.isEmpty() && !prompter().openDocument(result.reportPath))
        ShowMessageBox(QStringLiteral("The report is in ") + QDir::toNativeSeparators(result.reportPath),
                       QStringLiteral("Report"), MessageStyle::IconInformation);
    // The marks and dates the run wrote; the main window opens its book again.
    companies.model()->reload();
    // The company window is accepted last, after its model has been reloaded and the book reopen
    // has been posted.
    mainWindow.postDefineDB();
    companies.accept();
}
