#pragma once

#include <QObject>

class TfrmPriceView;

// The main window's copies of the book and its company commands: "Save As", "Save book as New
// with only Printable items", the company window of "Generate customer PRB files", and the
// company database upgrade that follows every definition of the databases.
class AdminMenuCommands : public QObject {
    Q_OBJECT

public:
    explicit AdminMenuCommands(TfrmPriceView& window);

    void saveAs();
    void saveAsNew();
    void openGenerationWindow();
    // The deferred company database upgrade (posted at the end of DefineDB).
    void postCompanyUpgrade();

private:
    void companyUpgrade();
    void closeBook();

    TfrmPriceView& m_window;
};
