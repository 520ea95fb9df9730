#pragma once

#include <QString>
#include <QStringList>

struct BookState;
struct PartsFilters;

// What opening a price book needs from the main window. The window implements it; tests use a
// recording host, so the opening logic runs without widgets.
class PriceViewHost {
public:
    virtual ~PriceViewHost() = default;

    virtual void setCaption(const QString& caption) = 0;
    virtual void setEmptyGridText(const QString& text) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void closeSplash() = 0;
    // Ends the program after a message that it cannot go on.
    virtual void endProgram() = 0;

    // Deferred requests.
    virtual void postSelectPriceBook() = 0;
    // Opens the book again (after a repair found during a refresh); hosts that never open a
    // book themselves leave it out.
    virtual void postDefineDB() {}
    virtual void postCompanyUpdate() = 0;
    virtual void postPoTotals() = 0;

    // The group list of the item selection panel ("All" and the group names).
    virtual void setItemSelectionGroups(const QStringList& entries) = 0;
    // The category and group lists of the filter box, from the open book and groups.
    virtual void fillFilterLists() = 0;
    // The commands that need an open book (Purchase Order, Old Prices, the administrator's).
    virtual void setBookCommandsEnabled(bool enabled, bool adminCommands) = 0;
    // The menus of the "No price book" state or of an open book.
    virtual void applyBookState(bool bookOpen) = 0;
    // After every refresh: labels, options by format version, column visibility, the grid.
    virtual void bookRefreshed(const BookState& state) = 0;
    // Opening a book: its first rows are in the grid; the window shows them now, while the rest
    // of the opening goes on.
    virtual void showFirstRows() {}
    // The saved "Add via Select mode" comes back once a book that allows it is open.
    virtual void restoreSelectMode(const BookState& state) = 0;
    // Keeps the window on its monitor once a book is open.
    virtual void keepOnMonitor() {}

    // Posts a value still being typed in the grid, before the parts are read again or the book
    // is closed. Hosts without a grid have nothing to post.
    virtual void postPendingEdit() {}
    // The ID of the part the user is on (0 when none): the refresh keeps it. Hosts without a
    // grid keep the query's current row.
    virtual qint64 focusedPartId() const { return 0; }

    // The filter state the parts query is composed from.
    virtual PartsFilters currentFilters() const = 0;
    // "Show only items with a PO Qty" is unchecked after the quantities were cleared.
    virtual void uncheckOnlyItemsWithQty() = 0;
};
