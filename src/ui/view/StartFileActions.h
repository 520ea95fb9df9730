#pragma once

#include <QObject>
#include <QString>

class TfrmPriceView;

// What the main window does with the file the program was started with once the first price
// book request has run: a purchase order (.qpo, a double-click in the file manager) has its
// quantities added to the open book after the question of "Add Quantities from a QPO file".
// With HALVORN_QUIT_AFTER_FIRST_BOOK set (scripts and tests) the window then closes.
class StartFileActions : public QObject {
    Q_OBJECT

public:
    // argument: the path given on the command line (may be empty).
    StartFileActions(TfrmPriceView& window, const QString& argument);

    // True for a path the program opens as a purchase order rather than as a price book.
    static bool isPurchaseOrder(const QString& path);

private:
    void firstBookDefined();
    void addPurchaseOrder();

    TfrmPriceView& m_window;
    QString m_purchaseOrder;
    bool m_quitAfterFirstBook = false;
};
