#pragma once

#include "book/TDBmod.h"

#include <QString>

// The filter state of the main window, read by the parts query, printing and export. Every
// filter is condition text with its bound values.
struct PartsFilters {
    SqlCondition description{QStringLiteral("price>0.005"), {}};
    SqlCondition category;
    SqlCondition group;
    SqlCondition oldPrice;
    QString sortOrder = QStringLiteral("Listno, PentracPartName");

    bool viewAsCustomer = true;
    bool includeNoZorvan = true; // "Include items with no Zorvan part number"
    bool onlyNoZorvan = false;   // "Include only items with no Zorvan part number"
    bool onlyWithQty = false;    // "Show only items with a PO Qty"
    bool purchaseOrderVisible = false;
    int formatVersion = 10300;
};

struct PartsQuery {
    QString sql;
    QVariantList params;
    // "Show only items with a PO Qty" on a book whose format has no quantities.
    bool quantitiesUnsupported = false;
};

// The parts query: "SELECT * FROM parts", the filters in their order inside one WHERE (...),
// the Zorvan conditions for an administrator's own view, the PO quantity condition, the sort.
PartsQuery ComposePartsQuery(const PartsFilters& filters);
