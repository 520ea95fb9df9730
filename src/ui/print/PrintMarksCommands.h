#pragma once

#include "print/CompanyPrintMarks.h"
#include "print/PrintSettingsFile.h"

#include <QObject>

#include <functional>
#include <optional>

class PartsTableModel;
class QTableView;
class TfrmBranchPick;
class TfrmPriceView;

// The Admin Options commands that set Print marks in bulk (check or uncheck all displayed, by a
// branch's stock, save and restore print settings, marks from a company's spreadsheet, the
// designated PRP file) and "Find Pentrac value" of the grid's menu. The main window creates it
// once; it lives as the window's child.
class PrintMarksCommands : public QObject {
    Q_OBJECT

public:
    explicit PrintMarksCommands(TfrmPriceView& window);

    // Where the PRP file name comes from: the picker window, or what a test names. True when a
    // name was chosen (it is then the designated file).
    using PrpPicker = std::function<bool(PrpPickMode)>;
    void setPrpPicker(PrpPicker picker) { m_pickPrp = std::move(picker); }
    // The company whose spreadsheet marks the parts; none when the choice was cancelled.
    using CompanyChooser = std::function<std::optional<CompanyPrintSource>()>;
    void setCompanyChooser(CompanyChooser chooser) { m_chooseCompany = std::move(chooser); }

    void setPrintForDisplayed(bool checked);
    void printByLocation();
    void changeDesignatedFile();
    void savePrintSettings();
    void restorePrintSettings();
    void addPrintFromSpreadsheet();
    void findPentracValue();

    TfrmBranchPick* locationWindow() const { return m_location; }

private:
    bool pickWithWindow(PrpPickMode mode);
    std::optional<CompanyPrintSource> chooseCompanyFromList();
    MarkRun statusRun();
    qint64 currentPartId() const;
    void selectPart(qint64 id);
    void refreshKeeping(qint64 id);
    void showFailure(const MarkFailure& failure);

    TfrmPriceView& m_window;
    QTableView* m_grid = nullptr;
    PartsTableModel* m_model = nullptr;
    TfrmBranchPick* m_location = nullptr;
    PrpPicker m_pickPrp;
    CompanyChooser m_chooseCompany;
};
