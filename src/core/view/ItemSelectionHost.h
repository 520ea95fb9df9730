#pragma once

// What the item selection panel needs from the main window when a quantity is added: the grid's
// parts query is closed while the row is written and reopened after, and a zero-priced item the
// grid would hide can switch on "Include zero priced items".
class ItemSelectionHost {
public:
    virtual ~ItemSelectionHost() = default;

    virtual void closeParts() = 0;
    virtual void reopenParts() = 0;
    // "Include zero priced items" is checked.
    virtual bool includeZeroPriced() const = 0;
    // Checks "Include zero priced items" and runs the search.
    virtual void includeZeroPricedItems() = 0;
    // Price books are being generated: the lists stay as they are meanwhile.
    virtual bool generatingBooks() const = 0;
};
