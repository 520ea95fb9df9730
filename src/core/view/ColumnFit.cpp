#include "ColumnFit.h"

#include <algorithm>
#include <cmath>

namespace {

// Shares `amount` out in proportion to `weights`, rounding the running totals so that the shares
// add up to the amount exactly.
std::vector<long long> share(const std::vector<long long>& weights, long long amount) {
    long long total = 0;
    for (const long long weight : weights)
        total += weight;
    std::vector<long long> shares(weights.size(), 0);
    if (total <= 0)
        return shares;
    long long running = 0;
    long long given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        const auto upTo = static_cast<long long>(std::llround(double(running) * double(amount) / double(total)));
        shares[i] = upTo - given;
        given = upTo;
    }
    return shares;
}

} // namespace

std::vector<int> FitColumnWidths(const std::vector<FitColumn>& columns, int available) {
    std::vector<int> widths;
    widths.reserve(columns.size());
    long long total = 0;
    long long minimums = 0;
    std::vector<long long> natural;
    std::vector<long long> slack;
    for (const FitColumn& column : columns) {
        const int minimum = std::max(column.minimum, 1);
        const int width = std::max(column.width, minimum);
        natural.push_back(width);
        slack.push_back(width - minimum);
        total += width;
        minimums += minimum;
    }
    if (columns.empty())
        return widths;
    if (total <= available) {
        const std::vector<long long> shares = share(natural, available);
        for (const long long width : shares)
            widths.push_back(int(width));
        return widths;
    }
    if (minimums >= available) {
        for (size_t i = 0; i < columns.size(); ++i)
            widths.push_back(int(natural[i] - slack[i]));
        return widths;
    }
    // The columns that yield last keep their width while the others have room to give.
    long long excess = total - available;
    for (const bool last : {false, true}) {
        std::vector<long long> tierSlack(columns.size(), 0);
        long long room = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].yieldsLast == last) {
                tierSlack[i] = slack[i];
                room += slack[i];
            }
        }
        const std::vector<long long> cuts = share(tierSlack, std::min(excess, room));
        for (size_t i = 0; i < columns.size(); ++i)
            natural[i] -= std::min(cuts[i], tierSlack[i]);
        excess -= std::min(excess, room);
    }
    for (const long long width : natural)
        widths.push_back(int(width));
    return widths;
}
