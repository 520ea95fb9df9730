#pragma once

#include "PriceBookPrint.h"
#include "document/PageWriter.h"
#include "po/OrderLines.h"
#include "po/PoPrintChoices.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TDBmod;

// What the PO document needs besides the window's choices: the book's kind, the main window's
// price option and what the page header and footer print.
struct PoDocumentContext {
    bool bookHasGroups = false;
    bool threeDecimals = false; // "Prices to 3 decimals"
    QString programTitle = QStringLiteral("Halvorn Pricing");
    QString programVersion;
    QString shortDateFormat = QStringLiteral("MM/dd/yy");
    QDate today;
    // The "Other Information" text printed under "Extra Information" when the choice is on;
    // empty for none.
    QString otherInfoPath;
};

// The body's font size and column scale after the shrinking rule, and the tabs of a row.
struct PoColumnLayout {
    qreal points = 10;
    qreal scale = 1;
    TabSet tabs;
};
PoColumnLayout PoLayoutColumns(const PoPrintChoices& choices, qreal leftMargin);

struct PoDocumentOutcome {
    PrintResult result = PrintResult::Failed;
    QString path;
    qsizetype items = 0;
    int pages = 0;
    Money total; // the sum of the printed extended amounts
    qreal bodyPoints = 10;
    QString message; // why it failed, as the user was told
};

// The PO document of the rows given, in their order, with the book's effective-date line. The
// total is the exact sum of the extended amounts printed.
PoDocumentOutcome WritePoDocument(const QList<OrderLine>& lines, const QString& heading, const PoPrintChoices& choices,
                                  const PoDocumentContext& context, const GroupFactor& listMarkUp,
                                  const GroupFactor& onFactor, const QString& path, PrintMonitor& monitor);

// The ordered items of the open book (every Qty other than zero) as a PDF at path: the rows in
// the order of the choices, mark-ups from the book's groups. The file appears under its name
// only when complete.
PoDocumentOutcome PrintPoDocument(TDBmod& db, const PoPrintChoices& choices, const PoDocumentContext& context,
                                  const QString& path, PrintMonitor& monitor);

// "Effective: 01/04/27    Acme Sprinkler Co", or "Effective date not assigned    " + company.
QString PoHeadingLine(TDBmod& db, const QString& shortDateFormat);
