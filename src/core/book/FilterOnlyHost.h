#pragma once

#include "book/PartsQuery.h"
#include "book/PriceViewHost.h"

// A host without a window (command line, benchmarks): it holds the filters and ignores what
// only a window would show.
class FilterOnlyHost : public PriceViewHost {
public:
    void setFilters(const PartsFilters& filters) { m_filters = filters; }

    void setCaption(const QString&) override {}
    void setEmptyGridText(const QString&) override {}
    void setBusy(bool) override {}
    void closeSplash() override {}
    void endProgram() override {}
    void postSelectPriceBook() override {}
    void postCompanyUpdate() override {}
    void postPoTotals() override {}
    void setItemSelectionGroups(const QStringList&) override {}
    void fillFilterLists() override {}
    void setBookCommandsEnabled(bool, bool) override {}
    void applyBookState(bool) override {}
    void bookRefreshed(const BookState&) override {}
    void restoreSelectMode(const BookState&) override {}
    PartsFilters currentFilters() const override { return m_filters; }
    void uncheckOnlyItemsWithQty() override {}

private:
    PartsFilters m_filters;
};
