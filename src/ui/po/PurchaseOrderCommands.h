#pragma once

#include "po/PoCommands.h"

#include <QObject>

class EmailCommands;
class QPushButton;
class TfrmPriceView;

// The Purchase Order menu's file commands in the main window: create a QPO file with its other
// information (and e-mail it), add quantities from one, clear them, the PO folder and the review
// of existing PO files. The main window creates it once; it lives as the window's child.
class PurchaseOrderCommands : public QObject, public PoCommandHost {
    Q_OBJECT

public:
    explicit PurchaseOrderCommands(TfrmPriceView& window);

    OtherInformation askOtherInformation() override;
    void startStatus() override;
    void showStatus(const QString& text) override;
    void endStatus() override;
    void keepResponsive() override;

private:
    void createPoFile();
    void printItems();
    void addQuantities();
    void clearQuantities();
    void chooseFolder();
    void reviewPdf();
    void reviewPoFile();
    void createJobPanel();
    bool bookOpen() const;

    TfrmPriceView& m_window;
    EmailCommands* m_email = nullptr;
    QPushButton* m_showQty = nullptr;
};
