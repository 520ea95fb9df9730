#pragma once

#include "admin/ImportSetup.h"
#include "admin/PriceImport.h"

#include <QDialog>

#include <functional>
#include <optional>

#include <array>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeView;

// The import window ("Import"): one price file of the distributor into a new base price book.
// Interactive from the Admin menu (a company is chosen first), or in procedure mode, driven by
// the generation run once per company with Abort. The work is the core's RunPriceImport.
class TfrmPRBImport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPRBImport(QWidget* parent = nullptr);
    ~TfrmPRBImport() override;

    // Procedure mode (the generation run).
    void enterProcedureMode();
    void selectPlant(const QString& warehouse);
    void setTargetName(const QString& name);
    void labelChecklist(const ImportCompany& company, const QString& sourceFile, const QString& newBookPath);
    void showGenerationStep(int step);
    void setStatusText(const QString& text);
    // Imports the company's price file from the source folder; true when the base book was made.
    bool runImport(const ImportCompany& company, const QString& sourceFolder, const QString& sourceFile);

    // The company of an interactive import (set before showing skips the company choice).
    void setCompany(const ImportCompany& company);
    // How the company is chosen when the window shows (the main window gives its company window);
    // nullopt cancels. Without one the window lists the companies with number, name and prefix.
    using CompanyChooser = std::function<std::optional<ImportCompany>()>;
    void setCompanyChooser(CompanyChooser chooser) { m_chooseCompany = std::move(chooser); }
    bool abortRequested() const { return m_abort; }
    QString targetName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void readSettings();
    void writeSettings();
    bool chooseCompany();
    void checkMaterialDatabase();
    void chooseMaterialDatabase();
    void showFolder(const QString& folder);
    void sourceKindChanged();
    void sourceFileChanged();
    void updateImportButton();
    void setControlsEnabled(bool on);
    void btnImportClick();
    void btnExitClick();
    ImportRequest request(const QString& sourcePath) const;
    bool doImport(const QString& sourcePath);

    QHBoxLayout* m_columns = nullptr;
    QGroupBox* m_sourceKinds = nullptr;
    QTreeView* m_folders = nullptr;
    QFileSystemModel* m_folderModel = nullptr;
    QListWidget* m_files = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QLabel* m_folderLabel = nullptr;
    QRadioButton* m_fixedColumn = nullptr;
    QRadioButton* m_xls = nullptr;
    QRadioButton* m_commaDelimited = nullptr;
    QGroupBox* m_xlsColumns = nullptr;
    QLineEdit* m_colPentrac = nullptr;
    QLineEdit* m_colDescription = nullptr;
    QLineEdit* m_colPrice = nullptr;
    QComboBox* m_plantBox = nullptr;
    QGroupBox* m_laborGroup = nullptr;
    QCheckBox* m_includeLabor = nullptr;
    QLabel* m_laborFactorLabel = nullptr;
    QLineEdit* m_laborFactor = nullptr;
    QRadioButton* m_burdenRate = nullptr;
    QRadioButton* m_laborCosts = nullptr;
    QLineEdit* m_target = nullptr;
    QLabel* m_targetFolder = nullptr;
    QLabel* m_matlLabel = nullptr;
    QGroupBox* m_procedures = nullptr;
    QLabel* m_companyName = nullptr;
    std::array<QCheckBox*, 6> m_steps{};
    QPushButton* m_importButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QLabel* m_status = nullptr;

    ImportCompany m_company;
    CompanyChooser m_chooseCompany;
    bool m_companySet = false;
    bool m_procedureMode = false;
    bool m_running = false;
    bool m_abort = false;
    bool m_materialFailed = false;
    QString m_plant;
    QString m_currentFolder;
    QString m_matlPath;
};
