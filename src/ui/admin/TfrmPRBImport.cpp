/*
 * Imports a price file into a new price book. The user picks a folder and file, the file kind,
 * spreadsheet columns, plant, labor options and a target name. Settings are read from the
 * SettingsStore at construction and written back on close and after a successful import. On the
 * first show, a company is chosen and the material database is checked; the check fills the plant
 * list and can block Import. doImport builds an ImportRequest from the controls and runs
 * RunPriceImport with callbacks that keep the window responsive and report aborts. After
 * enterProcedureMode, another run drives the window through runImport, labelChecklist and
 * showGenerationStep, and settings are not written.
 */
#include "TfrmPRBImport.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/SettingsStore.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString settingsSection = QStringLiteral("Settings");
const QString importSection = QStringLiteral("ImportSettings");

// The widget is returned so that creating, naming and placing it fit into one expression.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TfrmPRBImport::TfrmPRBImport(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmPRBImport"));
    setWindowTitle(QStringLiteral("Import"));
    buildControls();
    readSettings();
}

TfrmPRBImport::~TfrmPRBImport() = default;

void TfrmPRBImport::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    m_columns = columns;
    layout->addLayout(columns, 1);

    // Source: folder tree and the price files in the chosen folder.
    auto* source = new QVBoxLayout;
    columns->addLayout(source, 1);
    m_sourceLabel = Named(new QLabel(QStringLiteral("Source:")), "lblSource");
    source->addWidget(m_sourceLabel);
    m_folderModel = new QFileSystemModel(this);
    // The tree lists folders only; showFolder fills the file list separately.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setRootPath(QStringLiteral("/"));
    m_folders = Named(new QTreeView, "dirSource");
    m_folders->setModel(m_folderModel);
    // Only the name column of the file-system model is shown.
    for (int c = 1; c < m_folderModel->columnCount(); ++c)
        m_folders->hideColumn(c);
    m_folders->setHeaderHidden(true);
    source->addWidget(m_folders, 2);
    m_folderLabel = Named(new QLabel, "lblFolder");
    source->addWidget(m_folderLabel);
    m_files = Named(new QListWidget, "filSource");
    source->addWidget(m_files, 2);
    // Picking a folder in the tree refills the file list through showFolder.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { showFolder(m_folderModel->filePath(index)); });
    // The model reads folders in the background: the tree opens down to the source folder as
    // its parents arrive.
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // m_currentFolder carries the same trailing separator, so a loaded folder counts as a
        // parent only as a whole path part: a folder "a" does not match a current folder "ab".
        if (m_currentFolder.startsWith(WithTrailingBackslash(loaded)))
            m_folders->scrollTo(m_folders->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    connect(m_files, &QListWidget::currentTextChanged, this, [this] { sourceFileChanged(); });
    // A double-click goes through btnImportClick, which applies the same checks as the button.
    connect(m_files, &QListWidget::itemDoubleClicked, this, [this] { btnImportClick(); });

    // Settings of the import.
    auto* settings = new QVBoxLayout;
    columns->addLayout(settings, 1);
    auto* kinds = Named(new QGroupBox(QStringLiteral("Source file")), "grbSourceKind");
    m_sourceKinds = kinds;
    auto* kindLayout = new QVBoxLayout(kinds);
    m_fixedColumn = Named(new QRadioButton(QStringLiteral("Fixed Column file")), "rdoFixedColumn");
    m_xls = Named(new QRadioButton(QStringLiteral("XLS file")), "rdoXLS");
    m_commaDelimited = Named(new QRadioButton(QStringLiteral("Comma Delimited file")), "rdoCommaDelimited");
    m_fixedColumn->setChecked(true);
    m_commaDelimited->setVisible(MarkerExists(Marker::OrvinShow));
    for (QRadioButton* button : {m_fixedColumn, m_xls, m_commaDelimited}) {
        kindLayout->addWidget(button);
        // toggled fires for the button being turned off as well as on; reacting only to "on"
        // refreshes the list once per change.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                sourceKindChanged();
        });
    }
    settings->addWidget(kinds);

    m_xlsColumns = Named(new QGroupBox(QStringLiteral("XLS columns")), "grbXLSColumns");
    auto* xlsLayout = new QFormLayout(m_xlsColumns);
    m_colPentrac = Named(new QLineEdit, "edtColPentrac");
    m_colDescription = Named(new QLineEdit, "edtColDescription");
    m_colPrice = Named(new QLineEdit, "edtColPrice");
    for (QLineEdit* edit : {m_colPentrac, m_colDescription, m_colPrice}) {
        // Column names are letters, at most two.
        edit->setMaxLength(2);
        edit->setMaximumWidth(50);
    }
    xlsLayout->addRow(QStringLiteral("Pentrac part"), m_colPentrac);
    xlsLayout->addRow(QStringLiteral("Description"), m_colDescription);
    xlsLayout->addRow(QStringLiteral("Price"), m_colPrice);
    m_xlsColumns->setVisible(false);
    settings->addWidget(m_xlsColumns);

    auto* form = new QFormLayout;
    m_plantBox = Named(new QComboBox, "cboPlant");
    form->addRow(Named(new QLabel(QStringLiteral("Location")), "lblPlant"), m_plantBox);
    // m_plant holds PlantOfEntry of the shown entry; request() sends that value, not the entry's
    // full text.
    connect(m_plantBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        m_plant = PlantOfEntry(text);
        if (m_exitButton && m_plantBox->hasFocus())
            m_exitButton->setFocus();
    });
    settings->addLayout(form);

    m_laborGroup = Named(new QGroupBox(QStringLiteral("Labor")), "grbLabor");
    auto* laborLayout = new QFormLayout(m_laborGroup);
    m_includeLabor = Named(new QCheckBox(QStringLiteral("Include Labor from Sprindle")), "chkIncludeLabor");
    laborLayout->addRow(m_includeLabor);
    m_laborFactorLabel = Named(new QLabel(QStringLiteral("Labor Factor")), "lblLaborFactor");
    m_laborFactor = Named(new QLineEdit(QStringLiteral("1")), "edtLaborFactor");
    m_laborFactor->setMaximumWidth(80);
    laborLayout->addRow(m_laborFactorLabel, m_laborFactor);
    m_burdenRate = Named(new QRadioButton(QStringLiteral("Burden Rate")), "rdoBurdenRate");
    m_laborCosts = Named(new QRadioButton(QStringLiteral("Labor Costs")), "rdoLaborCosts");
    m_laborCosts->setChecked(true);
    // Both radio buttons are hidden, and Labor Costs is checked, so request() sends burdenRate
    // false.
    m_burdenRate->setVisible(false);
    m_laborCosts->setVisible(false);
    laborLayout->addRow(m_burdenRate, m_laborCosts);
    settings->addWidget(m_laborGroup);

    auto* targetForm = new QFormLayout;
    m_target = Named(new QLineEdit, "edtTarget");
    connect(m_target, &QLineEdit::textChanged, this, [this] { updateImportButton(); });
    targetForm->addRow(Named(new QLabel(QStringLiteral("Target File:")), "lblTargetCaption"), m_target);
    m_targetFolder = Named(new QLabel, "lblTargetFolder");
    targetForm->addRow(QString(), m_targetFolder);
    // The text "lblMatl" stays until checkMaterialDatabase puts a path here; writeSettings checks
    // for the "lbl" prefix so it does not store an unchecked path.
    m_matlLabel = Named(new QLabel(QStringLiteral("lblMatl")), "lblMatl");
    m_matlLabel->setCursor(Qt::PointingHandCursor);
    m_matlLabel->setWordWrap(true);
    auto* matlCaption = Named(new QPushButton(QStringLiteral("Matl.mdb:")), "btnMatl");
    matlCaption->setFlat(true);
    matlCaption->setAutoDefault(false); // Enter in a box does not open the file dialog
    connect(matlCaption, &QPushButton::clicked, this, [this] { chooseMaterialDatabase(); });
    targetForm->addRow(matlCaption, m_matlLabel);
    settings->addLayout(targetForm);

    m_procedures = Named(new QGroupBox(QStringLiteral("Import procedures")), "grbImportProcedures");
    auto* procedureLayout = new QVBoxLayout(m_procedures);
    m_companyName = Named(new QLabel, "lblCompanyName");
    procedureLayout->addWidget(m_companyName);
    const char* stepNames[] = {"chkCreateBase", "chkAltPentrac", "chkSetPrint",
                               "chkCreateNew",  "chkCopyData",   "chkAddAbbr"};
    const char* stepCaptions[] = {"Create Base file", "Alt Pentrac duplicate check", "Set print settings in Base",
                                  "Create New PRB",   "Copy data to new PRB",        "Add Abbr data"};
    // m_steps has six entries to match the names and captions; labelChecklist and
    // showGenerationStep index them 0 to 5.
    for (size_t i = 0; i < m_steps.size(); ++i) {
        m_steps[i] = Named(new QCheckBox(QLatin1String(stepCaptions[i])), stepNames[i]);
        m_steps[i]->setAutoFillBackground(true);
        procedureLayout->addWidget(m_steps[i]);
    }
    m_procedures->setVisible(false);
    settings->addWidget(m_procedures);
    settings->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_importButton = Named(new QPushButton(QStringLiteral("Import")), "btnImport");
    m_exitButton = Named(new QPushButton(QStringLiteral("Exit")), "btnExit");
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);
    connect(m_importButton, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { btnExitClick(); });

    m_status = Named(new QLabel, "stbStatus");
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    resize(820, 600);
}

// Stored columns are zero-based and shown as letters, so a stored 0 is shown as ColumnLetters(1).
// The source folder falls back to the data folder when the stored one is not an existing folder.
void TfrmPRBImport::readSettings() {
    SettingsStore& s = Settings();
    m_includeLabor->setChecked(s.truth(settingsSection, QStringLiteral("IncludeLabor")));
    m_plant = s.text(settingsSection, QStringLiteral("Plant")).trimmed();
    m_colPentrac->setText(ColumnLetters(s.integer(importSection, QStringLiteral("ColPentrac")) + 1));
    m_colDescription->setText(ColumnLetters(s.integer(importSection, QStringLiteral("ColDescription")) + 1));
    m_colPrice->setText(ColumnLetters(s.integer(importSection, QStringLiteral("ColPrice")) + 1));
    m_matlPath = App().matlPath;
    const bool factorShown = MarkerExists(Marker::LaborFactorFlag);
    m_laborFactorLabel->setVisible(factorShown);
    m_laborFactor->setVisible(factorShown);
    const QString folder = App().sourceDir.isEmpty() ? App().dataFolder : App().sourceDir;
    showFolder(QFileInfo(folder).isDir() ? folder : App().dataFolder);
}

// This is the reverse of readSettings: letters become ColumnNumber minus 1, clamped at 0, so an
// empty or unreadable box stores 0. The material database path is stored only once it has been
// checked and the file exists.
void TfrmPRBImport::writeSettings() {
    SettingsStore& s = Settings();
    s.setText(settingsSection, QStringLiteral("SourceDir"), m_currentFolder);
    if (!m_matlLabel->text().startsWith(QLatin1String("lbl")) && QFileInfo(m_matlPath).isFile())
        s.setText(settingsSection, QStringLiteral("MatlDirFile"), m_matlPath);
    s.setTruth(settingsSection, QStringLiteral("IncludeLabor"), m_includeLabor->isChecked());
    s.setText(settingsSection, QStringLiteral("Plant"), m_plant);
    s.setInteger(importSection, QStringLiteral("ColPentrac"), qMax(0, ColumnNumber(m_colPentrac->text()) - 1));
    s.setInteger(importSection, QStringLiteral("ColDescription"), qMax(0, ColumnNumber(m_colDescription->text()) - 1));
    s.setInteger(importSection, QStringLiteral("ColPrice"), qMax(0, ColumnNumber(m_colPrice->text()) - 1));
    s.sync();
    App().sourceDir = m_currentFolder;
    App().matlPath = m_matlPath;
}

// Spontaneous shows, which come from the window system, are skipped, so the company is asked for
// only when the program shows the window. A cancelled choice rejects through the event queue,
// after the show has finished.
void TfrmPRBImport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_procedureMode && !m_companySet && !chooseCompany()) {
        QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection);
        return;
    }
    checkMaterialDatabase();
    m_targetFolder->setText(App().prbFolder);
    sourceFileChanged();
}

// While a run is going, closing only sets the abort flag, which the aborted callback reads, and
// the window stays open.
void TfrmPRBImport::closeEvent(QCloseEvent* event) {
    if (m_running) {
        m_abort = true; // the run stops at its next item
        event->ignore();
        return;
    }
    if (!m_procedureMode)
        writeSettings();
    QDialog::closeEvent(event);
}

// A chooser set from outside is used when present; otherwise the company database in the data
// folder is read. Either way, the chosen company's warehouse replaces the plant read from the
// settings.
bool TfrmPRBImport::chooseCompany() {
    if (m_chooseCompany) {
        const std::optional<ImportCompany> chosen = m_chooseCompany();
        if (!chosen)
            return false;
        setCompany(*chosen);
        m_plant = m_company.warehouse.trimmed();
        return true;
    }
    auto companies = ReadImportCompanies(App().dataFolder + QStringLiteral("PrbComp.mdb"), DatabasePassword());
    if (!companies || companies->isEmpty()) {
        prompter().warn(companies ? QStringLiteral("There is no company in the company database.") : companies.error(),
                        QStringLiteral("Company Selection"));
        return false;
    }
    // Chosen by its place in the list: two companies may carry the same name.
    const QStringList entries = CompanyChoiceEntries(*companies);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, QStringLiteral("Company Selection"),
                              QStringLiteral("Company (Customer ID#, name, file prefix)"), entries, 0, false, &ok);
    const qsizetype row = entries.indexOf(chosen);
    if (!ok || row < 0)
        return false;
    setCompany(companies->at(row));
    m_plant = m_company.warehouse.trimmed();
    return true;
}

void TfrmPRBImport::setCompany(const ImportCompany& company) {
    m_company = company;
    m_companySet = true;
    setWindowTitle(QStringLiteral("Import - ") + company.name);
}

// A missing file turns the label red and blocks Import through m_materialFailed. An unusable
// database opens the file chooser through the event queue, after the warning has been shown. For a
// usable one the plants are listed with signals blocked, so filling the box does not overwrite
// m_plant. The last entry whose plant matches m_plant, ignoring case, is chosen, else the first:
// with m_plant "w2" and plants W1 and W2, index 1 is chosen.
void TfrmPRBImport::checkMaterialDatabase() {
    const bool found = QFileInfo(m_matlPath).isFile();
    m_matlLabel->setText(found ? m_matlPath : m_matlPath + QStringLiteral(" (not found)"));
    m_matlLabel->setStyleSheet(found ? QString() : QStringLiteral("color: red"));
    m_materialFailed = !found;
    if (!found) {
        updateImportButton();
        return;
    }
    const MaterialCheck check = CheckMaterialDatabase(m_matlPath, DatabasePassword());
    setStatusText(QStringLiteral("Matl.mdb version: %1").arg(check.adminVersion));
    m_materialFailed = !check.usable;
    if (!check.message.isEmpty())
        prompter().warn(check.message, check.caption);
    if (!check.usable) {
        QMetaObject::invokeMethod(
            this, [this] { chooseMaterialDatabase(); }, Qt::QueuedConnection);
    } else {
        const QSignalBlocker blocker(m_plantBox);
        m_plantBox->clear();
        m_plantBox->addItems(check.plants);
        int selected = 0;
        for (int i = 0; i < check.plants.size(); ++i) {
            if (PlantOfEntry(check.plants.at(i)).compare(m_plant.trimmed(), Qt::CaseInsensitive) == 0)
                selected = i;
        }
        m_plantBox->setCurrentIndex(check.plants.isEmpty() ? -1 : selected);
        if (!check.plants.isEmpty())
            m_plant = PlantOfEntry(m_plantBox->currentText());
    }
    updateImportButton();
}

// Cancelling keeps the old path. Blue marks a file picked here and replaces the style the check
// set.
void TfrmPRBImport::chooseMaterialDatabase() {
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Matl.mdb"), QFileInfo(m_matlPath).path(),
                                                        QStringLiteral("Sprindle matl file (Matl.mdb)"));
    if (chosen.isEmpty())
        return;
    m_matlPath = chosen;
    checkMaterialDatabase();
    if (QFileInfo(m_matlPath).isFile())
        m_matlLabel->setStyleSheet(QStringLiteral("color: blue"));
}

// The tree's current index changes only when it differs, so the currentChanged signal this raises
// calls showFolder once more and then stops.
void TfrmPRBImport::showFolder(const QString& folder) {
    m_currentFolder = WithTrailingBackslash(folder);
    m_folderLabel->setText(m_currentFolder);
    const QModelIndex index = m_folderModel->index(folder);
    if (index.isValid() && m_folders->currentIndex() != index) {
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
    m_files->clear();
    const QStringList masks = m_xls->isChecked() ? QStringList{QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}
                                                 : QStringList{QStringLiteral("*.txt")};
    // The masks are compared without regard to letter case, as the price files come in both.
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
        for (const QString& mask : masks) {
            // mid(2) removes the "*.", so only the suffix is compared: "*.xlsx" matches "A.XLSX",
            // but not "a.xlsx.bak".
            if (info.suffix().compare(mask.mid(2), Qt::CaseInsensitive) == 0) {
                m_files->addItem(info.fileName());
                break;
            }
        }
    }
    sourceFileChanged();
}

void TfrmPRBImport::sourceKindChanged() {
    m_xlsColumns->setVisible(m_xls->isChecked());
    showFolder(m_currentFolder);
}

// With no file chosen, the proposal is made from an empty file name.
void TfrmPRBImport::sourceFileChanged() {
    const QListWidgetItem* item = m_files->currentItem();
    m_target->setText(ProposedTargetName(item ? item->text() : QString(), m_company.filePrefix));
    updateImportButton();
}

// Import needs all of these: no run in progress, a chosen file, a usable material database, and a
// target name that TargetAllowed accepts against the default book.
void TfrmPRBImport::updateImportButton() {
    m_importButton->setEnabled(!m_running && m_files->currentItem() && !m_materialFailed &&
                               TargetAllowed(m_target->text(), App().defaultPrb));
}

// In procedure mode, plant, labor and Exit are not touched here, so they keep the state
// enterProcedureMode gave them. The Import button's state comes from updateImportButton, which
// also looks at m_running.
void TfrmPRBImport::setControlsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_folders, m_files, m_fixedColumn, m_xls, m_commaDelimited,
                                                      m_xlsColumns, m_target})
        w->setEnabled(on);
    if (!m_procedureMode) {
        m_plantBox->setEnabled(on);
        m_laborGroup->setEnabled(on);
        m_exitButton->setEnabled(on);
    }
    updateImportButton();
}

// Columns are sent zero-based, with a minimum of 0. The labor factor is sent as "1" whenever its
// box is hidden. In procedure mode the spreadsheet flag comes from the company, not from the radio
// button.
ImportRequest TfrmPRBImport::request(const QString& sourcePath) const {
    ImportRequest r;
    r.sourcePath = sourcePath;
    r.kind = m_xls->isChecked() ? PriceFileKind::Spreadsheet : PriceFileKind::Text;
    r.columns.partName = qMax(0, ColumnNumber(m_colPentrac->text()) - 1);
    r.columns.description = qMax(0, ColumnNumber(m_colDescription->text()) - 1);
    r.columns.price = qMax(0, ColumnNumber(m_colPrice->text()) - 1);
    r.matlPath = m_matlPath;
    r.password = DatabasePassword();
    r.plant = m_plant;
    r.includeLabor = m_includeLabor->isChecked();
    r.laborFactorText = m_laborFactor->isVisible() ? m_laborFactor->text() : QStringLiteral("1");
    r.burdenRate = m_burdenRate->isChecked();
    r.targetFolder = App().prbFolder;
    r.targetName = m_target->text();
    r.templatePath = App().prbTemplate;
    r.categoriesPath = ResourceFolder(App()) + QStringLiteral("PRBCats.mdb");
    r.dataFolder = App().dataFolder;
    r.defaultBookPath = App().prbFolder + App().defaultPrb;
    r.programVersion = App().programVersion;
    r.company = m_company;
    r.procedureMode = m_procedureMode;
    r.xlsFlag = m_procedureMode ? m_company.useXls : m_xls->isChecked();
    return r;
}

// m_running is set first so that updateImportButton disables Import during the run. When a book is
// created outside procedure mode, its name becomes the default book, the settings are written and
// the dialog is accepted. The function returns true only for a book that was created without an
// abort.
bool TfrmPRBImport::doImport(const QString& sourcePath) {
    m_running = true;
    setControlsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportCallbacks callbacks;
    qint64 shown = 0;
    callbacks.status = [this, &shown](const QString& text) {
        // Every line passes here; the window repaints with the pending events below.
        m_status->setText(text);
        if (++shown % 100 == 0)
            QCoreApplication::processEvents();
    };
    callbacks.progress = [](qint64, qint64) { QCoreApplication::processEvents(); };
    callbacks.aborted = [this] { return m_abort; };
    callbacks.generationStep = [this](int step) { showGenerationStep(step); };
    const ImportResult result = RunPriceImport(request(sourcePath), callbacks);
    QApplication::restoreOverrideCursor();
    m_running = false;
    setControlsEnabled(true);
    if (!result.failure.isEmpty())
        setStatusText(result.failure);
    // The lines whose price was read leniently: the administrator sees which before the book goes out.
    if (const QStringList unreadable = UnreadableLinesReport(result); !unreadable.isEmpty() && !m_procedureMode)
        prompter().warn(unreadable.join(QStringLiteral("\r\n")), QStringLiteral("Prices not read"));
    if (result.created && !m_procedureMode) {
        Settings().setText(settingsSection, QStringLiteral("DefaultPrb"), QFileInfo(result.targetPath).fileName());
        App().defaultPrb = QFileInfo(result.targetPath).fileName();
        writeSettings();
        accept();
    }
    return result.created && !result.aborted;
}

// A name without a dot gets ".TXT", so "PRICES" becomes "PRICES.TXT". If the company uses a print
// settings file that differs from the stored one (ignoring case), the user is asked first, and
// cancelling stops the import. The file is then stored, and if it does not exist the user is asked
// again.
void TfrmPRBImport::btnImportClick() {
    const QListWidgetItem* item = m_files->currentItem();
    if (!item || m_running || !m_importButton->isEnabled())
        return;
    QString file = item->text();
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".TXT");
    if (m_company.usePrp &&
        Settings().text(settingsSection, QStringLiteral("PRPfile")).compare(m_company.prpFile, Qt::CaseInsensitive) !=
            0) {
        if (!prompter().askOkCancel(QStringLiteral("Current \"Print Settings\" file changed to: \"") +
                                        m_company.prpFile + QStringLiteral("\"."),
                                    QStringLiteral("Attention")))
            return;
    }
    if (m_company.usePrp) {
        Settings().setText(settingsSection, QStringLiteral("PRPfile"), m_company.prpFile);
        App().prpFile = m_company.prpFile;
        if (!QFileInfo::exists(App().dataFolder + CleanFileName(m_company.prpFile)) &&
            !prompter().askOkCancel(App().dataFolder + m_company.prpFile + QStringLiteral("\r\n") +
                                        QStringLiteral("Print settings file does not exist.") + QStringLiteral("\r\n") +
                                        QStringLiteral("The default settings for ") + QStringLiteral("PRBprint.prp") +
                                        QStringLiteral(" will be used and saved in this file."),
                                    QStringLiteral("Warning")))
            return;
    }
    doImport(m_currentFolder + file);
}

// In procedure mode the window is only hidden; the flag it sets stops the import and the
// generation run.
void TfrmPRBImport::btnExitClick() {
    if (m_procedureMode) {
        m_abort = true; // Abort: the run stops at its next item and the generation run ends
        hide();
        return;
    }
    close();
}

// The first layout column loses its stretch, so the settings column takes the width left by the
// hidden source controls.
void TfrmPRBImport::enterProcedureMode() {
    m_procedureMode = true;
    for (QWidget* w : std::initializer_list<QWidget*>{m_sourceLabel, m_folders, m_folderLabel, m_files, m_importButton})
        w->setVisible(false);
    // Text price lists only; the window shows the settings and the checklist of the company in hand.
    m_fixedColumn->setChecked(true);
    m_sourceKinds->setVisible(false);
    m_columns->setStretch(0, 0);
    m_procedures->setVisible(true);
    m_plantBox->setEnabled(false);
    m_laborGroup->setEnabled(false);
    m_target->setEnabled(false);
    m_exitButton->setText(QStringLiteral("Abort"));
    setMinimumSize(0, 0);
    resize(520, sizeHint().height());
}

void TfrmPRBImport::setTargetName(const QString& name) {
    m_target->setText(name);
}

// An entry matches when its first four characters equal the warehouse exactly; for example "W001"
// matches an entry beginning "W001". A warehouse not in the list is added as an entry, and m_plant
// takes it as it is.
void TfrmPRBImport::selectPlant(const QString& warehouse) {
    for (int i = 0; i < m_plantBox->count(); ++i) {
        if (m_plantBox->itemText(i).left(4) == warehouse) {
            m_plantBox->setCurrentIndex(i);
            m_plant = PlantOfEntry(m_plantBox->itemText(i));
            return;
        }
    }
    // A warehouse the list does not offer is shown as it is, not as the plant shown before.
    m_plantBox->addItem(warehouse);
    m_plantBox->setCurrentIndex(m_plantBox->count() - 1);
    m_plant = warehouse;
}

// The first step caption uses the current target text, so setTargetName has to come first. Only
// steps 1, 3 and 4 get new captions; all six are unchecked.
void TfrmPRBImport::labelChecklist(const ImportCompany& company, const QString& sourceFile,
                                   const QString& newBookPath) {
    setCompany(company);
    m_companyName->setText(company.name);
    m_steps[0]->setText(QStringLiteral("Create Base file: ") + m_target->text() + QStringLiteral(" from: ") +
                        sourceFile);
    m_steps[2]->setText(
        QStringLiteral("Set print settings in Base from ") +
        (company.useXls ? company.xlsFile : Settings().text(settingsSection, QStringLiteral("PRPfile"))));
    m_steps[3]->setText(QStringLiteral(" Create New PRB file: ") + newBookPath);
    for (QCheckBox* box : m_steps)
        box->setChecked(false);
}

// A step value n checks box n and marks box n+1 yellow, counting from 1; boxes checked by earlier
// calls stay checked. For example, step 2 checks the second box and marks the third; step 0 only
// marks the first; step 6 checks the last and marks none.
void TfrmPRBImport::showGenerationStep(int step) {
    for (QCheckBox* box : m_steps)
        box->setStyleSheet(QString());
    if (step >= 1 && step <= 6)
        m_steps[size_t(step - 1)]->setChecked(true);
    if (step >= 0 && step <= 5)
        m_steps[size_t(step)]->setStyleSheet(QStringLiteral("background-color: yellow"));
}

void TfrmPRBImport::setStatusText(const QString& text) {
    m_status->setText(text);
}

// The target name is proposed from the file name and the company's prefix; the result is the one
// doImport returns.
bool TfrmPRBImport::runImport(const ImportCompany& company, const QString& sourceFolder, const QString& sourceFile) {
    setCompany(company);
    QString file = sourceFile;
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".TXT");
    m_target->setText(ProposedTargetName(file, company.filePrefix));
    return doImport(WithTrailingBackslash(sourceFolder) + file);
}

QString TfrmPRBImport::targetName() const {
    return ImportTargetName(m_target->text());
}
