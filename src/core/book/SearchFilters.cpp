/*
 * Builds the parameterized conditions of the filter box: the description filter from the search
 * words through the data module's WordFilter, a limit check that refuses searches with too many
 * bound values, and the category and group filters taken from the first two characters of a list
 * entry. Each result's params match its "?" marks one for one.
 */
#include "SearchFilters.h"

#include "book/FormatVersion.h"
#include "book/TDBmod.h"

SqlCondition DescriptionFilter(const TDBmod& dbmod, const SearchChoices& choices) {
    // Imported wins over Spanish, and Spanish counts only when the book has the column. Desc is
    // quoted because DESC is an SQL keyword.
    const QString field = choices.imported                            ? QStringLiteral("ImportedDesc")
                          : choices.bookHasSpanish && choices.spanish ? QStringLiteral("Desc_Spanish")
                                                                      : QStringLiteral("\"Desc\"");
    SqlCondition filter = dbmod.WordFilter(field, choices.words);
    // " AND " is added only after a word condition. The test drops prices up to half a cent.
    if (!choices.includeZeroPriced)
        filter.text += filter.text.isEmpty() ? QStringLiteral("price>0.005") : QStringLiteral(" AND price>0.005");
    return filter;
}

QString SearchLimitMessage(const SqlCondition& description) {
    // Every word of the search, and every synonym it brings, is one value of the condition.
    const qsizetype words = description.params.size();
    if (words <= MostSearchWords)
        return {};
    return QStringLiteral("Too many words to search: a search can hold at most %1 words, synonyms "
                          "included, and this one has %2.\r\nPlease search with fewer words.")
        .arg(MostSearchWords)
        .arg(words);
}

SqlCondition CategoryFilter(const QString& entry, int formatVersion) {
    // "07 : Pipe" gives "07". "00" means every category.
    const QString code = entry.left(2);
    if (code == QLatin1String("00") || code.trimmed().isEmpty())
        return {};
    return {FormatVersion::featuresOf(formatVersion).categoryCondition(), {code}};
}

SqlCondition GroupFilter(const QString& entry, bool bookHasGroups) {
    const QString code = entry.left(2);
    if (!bookHasGroups || code == QLatin1String("Al") || code.trimmed().isEmpty())
        return {};
    return {QStringLiteral("PNGroupName = ?"), {code}};
}
