#include "StartFileActions.h"

#include "TfrmPriceView.h"
#include "app/AppState.h"
#include "book/PriceBookOpener.h"
#include "book/TDBmod.h"
#include "po/PoCommands.h"
#include "shared/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

StartFileActions::StartFileActions(TfrmPriceView& window, const QString& argument)
    : QObject(&window)
    , m_window(window)
    , m_quitAfterFirstBook(!qEnvironmentVariableIsEmpty("HALVORN_QUIT_AFTER_FIRST_BOOK")) {
    if (isPurchaseOrder(argument))
        m_purchaseOrder = QFileInfo(QDir::current(), argument).absoluteFilePath();
    if (!m_purchaseOrder.isEmpty() || m_quitAfterFirstBook)
        connect(&window, &TfrmPriceView::bookDefined, this, &StartFileActions::firstBookDefined,
                Qt::SingleShotConnection);
}

bool StartFileActions::isPurchaseOrder(const QString& path) {
    return path.endsWith(QLatin1String(".qpo"), Qt::CaseInsensitive);
}

void StartFileActions::firstBookDefined() {
    // After the request that opened the book has finished and the window shows it.
    QTimer::singleShot(0, this, [this] {
        if (!m_purchaseOrder.isEmpty())
            addPurchaseOrder();
        if (m_quitAfterFirstBook)
            m_window.close();
    });
}

void StartFileActions::addPurchaseOrder() {
    Connection& book = m_window.dbmod().aconParts;
    if (!book.isOpen()) {
        ShowMessageBox(QStringLiteral("No price book is open to add the quantities of\r\n") + m_purchaseOrder,
                       QStringLiteral("Add Quantities from a QPO file"), MessageStyle::IconWarning);
        return;
    }
    m_window.commitGridEdit();
    AddQuantitiesCommand(book, App().poFolder, m_purchaseOrder);
    m_window.opener().RefreshParts();
    m_window.postPoTotals();
}
