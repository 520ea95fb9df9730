#pragma once

#include "print/PriceBookPrint.h"
#include "print/PrintChoices.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class RankedBoxes;
class TDBmod;
class TfrmPriceView;

// "Print File Creation": the open price book as a PDF or a fixed-width text list. Which parts,
// in which order, with which columns (dragged with the right mouse button to rank them), and
// where the file goes. The window is modal and lives while it is shown.
class TfrmPrint : public QDialog, private PrintMonitor {
    Q_OBJECT

public:
    TfrmPrint(TDBmod& db, const PrintContext& context, QWidget* parent = nullptr);
    ~TfrmPrint() override;

    // The choices as the controls hold them.
    PrintChoices choices() const;
    bool running() const { return m_running; }
    QString lastOutput() const { return m_lastOutput; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildOrdering();
    void formShow();
    void applyChoices(const PrintChoices& choices);
    void applyForm();
    void pdfToggled();
    void fileNameEdited();
    void chooseFolder();
    void saveSettings();
    void restoreSettings();
    void create();
    void arrangeBoxes();
    bool pdfOutput() const;
    void setRunning(bool running);

    // PrintMonitor: the status line and the Abort button while a run goes on.
    void status(const QString& text) override;
    bool aborted() override;

    TDBmod& m_db;
    PrintContext m_context;
    PrintFormState m_form;
    bool m_shown = false;
    bool m_running = false;
    bool m_abort = false;
    QString m_lastOutput;

    QCheckBox* m_textFilter = nullptr;
    QCheckBox* m_pageBreaks = nullptr;
    QLineEdit* m_linesPerPage = nullptr;
    QLabel* m_linesPerPageLabel = nullptr;
    QLineEdit* m_margin = nullptr;
    QLabel* m_marginLabel = nullptr;
    QGroupBox* m_categories = nullptr;
    QCheckBox* m_selectedCategory = nullptr;
    QCheckBox* m_catBreaks = nullptr;
    QGroupBox* m_groups = nullptr;
    QCheckBox* m_selectedGroup = nullptr;
    QCheckBox* m_groupBreaks = nullptr;
    RankedBoxes* m_ordering = nullptr;
    QCheckBox* m_listNo = nullptr;
    QCheckBox* m_pdf = nullptr;
    QLineEdit* m_fileName = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLabel* m_folder = nullptr;
    QString m_folderPath;
    QPushButton* m_create = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_abortButton = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_restore = nullptr;
    QStatusBar* m_status = nullptr;
};

// File > Printable File: the print window over the main window, for the book it shows.
void ShowPrintWindow(TfrmPriceView& mainWindow);
