#pragma once

#include "book/TDBmod.h"

#include <QString>

#include <functional>
#include <optional>

class Connection;

// The old-price filter: parts whose price changed, both prices above half a cent.
inline const QString OldPriceFilterText = QStringLiteral("(Price>0.005 and PriceOther>0.005 and Price<>PriceOther)");
SqlCondition OldPriceFilter();

// What a comparison wrote into the open book.
struct OldPriceResult {
    QString oldPrb;        // the other book's file name, without its folder
    QString oldPrbDate;    // its price date as the book stores dates (ISO), empty when it has none
    qsizetype parts = 0;   // parts of the open book
    qsizetype found = 0;   // parts that found themselves in the other book
    qsizetype changed = 0; // parts whose price differs from the old one (both above half a cent)
};

using ComparisonProgress = std::function<void(const QString&)>;

// Loads every part's price in the other book into PriceOther of the open book: the part of the
// other book with the same ListNo and PentracPartName (the part number decides among parts that
// share a list number; the part number alone when the list number finds none), else the first
// with the same Partno (texts compared without regard to case; an empty key is never looked
// for); 0 when none matches. The
// other book is opened on `otherConnection` by its kind (ours, or an old Jet book) and closed
// afterwards. Every part and the book's OldPrb and OldPRBdate are written in one transaction.
// Failures and an empty other book are told through the prompter and change nothing.
std::optional<OldPriceResult> CompareWithOldBook(Connection& openBook, Connection& otherConnection,
                                                 const QString& otherPath, const ComparisonProgress& progress = {});

// What the "Old Prices" menu, the Old Price column and the "Old PRB" label show.
struct OldPriceView {
    bool menuVisible = false;
    bool showEnabled = false;   // "Show Old Price Comparison"
    bool filterEnabled = false; // "Filter to show just price differences"
    bool columnVisible = false;
    QString caption = QStringLiteral("Old Price");
    bool labelVisible = false;
    QString labelText;
};

// available: the book has the PriceOther column; oldPrb and oldPrbDate: what the book names.
OldPriceView OldPriceViewOf(bool available, const QString& oldPrb, const QString& oldPrbDate, bool showChecked);

// "01/04/27 Price", or "Old Price" when the book names no date.
QString OldPriceCaption(const QString& oldPrbDate);
