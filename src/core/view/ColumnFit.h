#pragma once

#include <vector>

// A visible column of a grid whose columns fill the grid's width: its width at the grid's font
// and the narrowest it may get (what its values and the words of its caption need, or the least
// a description column may have).
struct FitColumn {
    int width = 0;
    int minimum = 0;
    // The column whose text matters most (the description): it gives up width only once the
    // others are down to their minimums, which cost them nothing but blank space.
    bool yieldsLast = false;
};

// The widths that fill `available` pixels. Columns grow in proportion to their widths when there
// is room; when there is not, the other columns give up what they have above their minimum, in
// proportion, and then the columns that yield last do the same, so that no column gets narrower
// than its minimum. When even the minimums do not fit, every
// column keeps its minimum and the grid scrolls: a value cut off is worse than a scroll bar.
std::vector<int> FitColumnWidths(const std::vector<FitColumn>& columns, int available);
