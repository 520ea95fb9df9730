#pragma once

#include "po/PoPrintChoices.h"
#include "print/PoDocument.h"
#include "print/PriceBookPrint.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class RankedBoxes;
class TDBmod;
class TfrmPriceView;

// "PO Print": the ordered items of the open book as a PDF. Which columns in which order (the
// boxes of "Ordering priority", dragged with the right mouse button), prices and mark-up, lengths,
// the extra information, the job, and where the PDF goes. Modal; lives while it is shown.
class TfrmPrintPO : public QDialog, private PrintMonitor {
    Q_OBJECT

public:
    TfrmPrintPO(TDBmod& db, const PoDocumentContext& context, QWidget* parent = nullptr);
    ~TfrmPrintPO() override;

    // The choices as the controls hold them.
    PoPrintChoices choices() const;
    QString lastOutput() const { return m_lastOutput; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QWidget* buildOrdering();
    QWidget* buildMarkup();
    void formShow();
    void applyChoices(const PoPrintChoices& choices);
    void normaliseFileName();
    void jobNameEdited();
    void chooseFolder();
    void reviewInfo();
    void saveSettings();
    void restoreSettings();
    void create();
    void arrangeBoxes();
    void setRunning(bool running);
    void storeJob() const;

    void status(const QString& text) override;
    bool aborted() override { return false; }

    TDBmod& m_db;
    PoDocumentContext m_context;
    bool m_shown = false;
    bool m_running = false;
    QString m_lastOutput;
    QString m_folderPath;

    RankedBoxes* m_ordering = nullptr;
    QLineEdit* m_jobName = nullptr;
    QLineEdit* m_poNumber = nullptr;
    QCheckBox* m_includeLength = nullptr;
    QCheckBox* m_includePrices = nullptr;
    QCheckBox* m_extraInfo = nullptr;
    QPushButton* m_review = nullptr;
    QCheckBox* m_listNo = nullptr;
    QLabel* m_folder = nullptr;
    QLineEdit* m_fileName = nullptr;
    QLineEdit* m_markupAmount = nullptr;
    QRadioButton* m_markTxt = nullptr;
    QRadioButton* m_markList = nullptr;
    QRadioButton* m_markListOnfactor = nullptr;
    QRadioButton* m_noMarkup = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_exit = nullptr;
    QStatusBar* m_status = nullptr;
};

// Purchase Order > Print items in PO: the window over the main window, for the book it shows;
// the totals line is refreshed afterwards.
void ShowPrintPoWindow(TfrmPriceView& mainWindow);
