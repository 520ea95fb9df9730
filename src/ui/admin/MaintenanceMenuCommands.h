#pragma once

#include <QObject>

class TfrmPriceView;

// The maintenance commands of the main window: "Adjust Category List", "Adjust Mark Up and On
// Factors of Groups", "Change Company Name in current PRB" and "Change Effective Date in current
// PRB".
class MaintenanceMenuCommands : public QObject {
public:
    explicit MaintenanceMenuCommands(TfrmPriceView& window);

    void adjustCategories();
    void adjustGroups();
    void changeCompanyName();
    void changeEffectiveDate();

private:
    TfrmPriceView& m_window;
};
