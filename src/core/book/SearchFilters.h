#pragma once

#include "book/PartsQuery.h"

class TDBmod;

// The filter box's choices, as the main window and the command line hold them.
struct SearchChoices {
    QString words;               // the search box
    bool imported = false;       // "Imported" check box, visible and checked
    bool spanish = false;        // "Show Spanish Descriptions" checked
    bool bookHasSpanish = false; // the book has Desc_Spanish
    bool includeZeroPriced = false;
};

// The description filter: the word conditions on ImportedDesc, Desc_Spanish or Desc, then the
// zero-price condition unless zero-priced items are included.
SqlCondition DescriptionFilter(const TDBmod& dbmod, const SearchChoices& choices);

// The most words, synonyms included, one search may hold. A statement of the engine takes at
// most 999 values and nests its conditions at most 1000 deep; the other filters need a few.
inline constexpr int MostSearchWords = 900;

// The message for a description filter of more words than that; empty when it is within it.
// Such a search is refused rather than run (the engine would fail on it).
QString SearchLimitMessage(const SqlCondition& description);

// The category filter of a category list entry ("07 : Pipe"); empty for "00" or blank.
SqlCondition CategoryFilter(const QString& entry, int formatVersion);

// The group filter of a group list entry ("10 : Grooved"); empty for "All", blank, or a book
// without groups.
SqlCondition GroupFilter(const QString& entry, bool bookHasGroups);
