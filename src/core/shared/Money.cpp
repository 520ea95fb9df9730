#include "Money.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

__extension__ typedef __int128 Wide;

constexpr int MostPlaces = 3;
// Factors keep at most this many decimals between steps; beyond it they are rounded (halves to
// even), far below the unit every amount is rounded to in the end.
constexpr int KeptScale = 12;
constexpr Wide WideLimit = Wide(1) << 120;
constexpr qint64 Most = std::numeric_limits<qint64>::max();

Wide power10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// value / 10^shift rounded to a whole number, halves to even.
Wide divideHalfEven(Wide value, int shift) {
    if (shift <= 0)
        return value;
    const Wide divisor = power10(shift);
    const bool negative = value < 0;
    const Wide magnitude = negative ? -value : value;
    Wide quotient = magnitude / divisor;
    const Wide twice = (magnitude % divisor) * 2;
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        ++quotient;
    return negative ? -quotient : quotient;
}

// A number as the decimal of its shortest text: digits and the count of decimals among them.
struct Decimal {
    Wide digits = 0;
    int scale = 0;
};

// False for a number too long for the wide digits (far beyond any amount): it is held at the
// end of the range.
bool decimalOf(double x, Decimal& result) {
    const QString text = ShortestNumberText(x);
    Wide digits = 0;
    int scale = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            point = true;
            continue;
        }
        if (!c.isDigit())
            continue;
        if (digits > WideLimit / 10)
            return false;
        digits = digits * 10 + (c.unicode() - '0');
        if (point)
            ++scale;
    }
    result.digits = text.startsWith(QLatin1Char('-')) ? -digits : digits;
    result.scale = scale;
    return true;
}

qint64 heldInRange(Wide value) {
    if (value > Wide(Most))
        return Most;
    if (value < -Wide(Most))
        return -Most;
    return qint64(value);
}

int clampedPlaces(int places) {
    return std::clamp(places, 0, MostPlaces);
}

} // namespace

Money Money::ofUnits(qint64 units, int places) {
    Money money;
    money.m_units = units;
    money.m_places = clampedPlaces(places);
    return money;
}

Money Money::ofPrice(double price, int places) {
    places = clampedPlaces(places);
    if (!std::isfinite(price))
        return ofUnits(0, places);
    Decimal decimal;
    if (!decimalOf(price, decimal))
        return ofUnits(price < 0 ? -Most : Most, places);
    // The decimal's digits at the wanted places, rounded once.
    const Wide units = decimal.scale >= places ? divideHalfEven(decimal.digits, decimal.scale - places)
                                               : decimal.digits * power10(places - decimal.scale);
    return ofUnits(heldInRange(units), places);
}

Money Money::times(std::initializer_list<double> factors) const {
    Wide value = m_units;
    int scale = 0;
    for (const double factor : factors) {
        if (!std::isfinite(factor) || factor == 0 || value == 0)
            return ofUnits(0, m_places);
        Decimal decimal;
        if (!decimalOf(factor, decimal))
            return ofUnits((value < 0) != (factor < 0) ? -Most : Most, m_places);
        // Keep the product within the wide range: drop decimals beyond what matters first.
        if (scale + decimal.scale > KeptScale) {
            const int excess = scale + decimal.scale - KeptScale;
            const int fromValue = std::min(excess, scale);
            value = divideHalfEven(value, fromValue);
            scale -= fromValue;
            decimal.digits = divideHalfEven(decimal.digits, excess - fromValue);
            decimal.scale -= excess - fromValue;
        }
        const Wide a = value < 0 ? -value : value;
        const Wide b = decimal.digits < 0 ? -decimal.digits : decimal.digits;
        if (b != 0 && a > WideLimit / b) {
            const bool negative = (value < 0) != (decimal.digits < 0);
            return ofUnits(negative ? -Most : Most, m_places);
        }
        value *= decimal.digits;
        scale += decimal.scale;
    }
    return ofUnits(heldInRange(divideHalfEven(value, scale)), m_places);
}

Money& Money::operator+=(const Money& other) {
    // Amounts of fewer places are raised to the larger unit before they are added.
    const int places = std::max(m_places, other.m_places);
    const Wide sum =
        Wide(m_units) * power10(places - m_places) + Wide(other.m_units) * power10(places - other.m_places);
    m_units = heldInRange(sum);
    m_places = places;
    return *this;
}

Money Money::operator+(const Money& other) const {
    Money sum = *this;
    sum += other;
    return sum;
}

double Money::toDouble() const {
    return double(m_units) / double(power10(m_places));
}

QString Money::text() const {
    const quint64 magnitude = m_units < 0 ? quint64(-(m_units + 1)) + 1 : quint64(m_units);
    QString digits = QString::number(magnitude);
    if (digits.size() <= m_places)
        digits = QString(m_places + 1 - digits.size(), QLatin1Char('0')) + digits;
    if (m_places > 0)
        digits.insert(digits.size() - m_places, QLatin1Char('.'));
    return m_units < 0 ? QLatin1Char('-') + digits : digits;
}

QString Money::currencyText() const {
    if (m_places != Cents)
        return text();
    return CurrencyCentsText(m_units);
}
