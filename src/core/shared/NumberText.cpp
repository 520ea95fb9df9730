#include "NumberText.h"

#include "FieldValues.h"
#include "QuietConversion.h"
#include "TextHelpers.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Whole numbers beyond this are exact in double precision but have no fraction left to round.
constexpr double LargestExactWhole = 9007199254740992.0; // 2^53
// Below this, single precision still holds every whole number and every half.
constexpr double SinglePrecisionWholes = 16777216.0; // 2^24
constexpr int MostDecimals = 15;

std::atomic<bool> pricesToThreeDecimals{false};

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAllDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

double powerOfTen(int n) {
    return std::pow(10.0, n);
}

// 10^n for n up to MostDecimals, each exact in double precision.
constexpr std::array<double, MostDecimals + 1> exactPowersOfTen = [] {
    std::array<double, MostDecimals + 1> powers{};
    double power = 1;
    for (double& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// The number that starts a text (its first character a digit or '-', no fraction bar): that
// character and the digits and points that follow, up to a second point. Nothing when it is too
// long to read here.
std::optional<double> leadingDecimal(QStringView s) {
    char buffer[64];
    std::size_t length = 0;
    bool point = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('.')) {
            if (point)
                break;
            point = true;
        } else if (i > 0 && !isAsciiDigit(c)) {
            break;
        }
        if (length + 2 > sizeof(buffer))
            return std::nullopt;
        buffer[length++] = char(c.unicode());
    }
    if (buffer[length - 1] == '.')
        buffer[length++] = '0';
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || end != buffer + length)
        return std::nullopt;
    return std::isfinite(value) ? value : 0;
}

// Cuts a plain decimal text to at most `decimals` places (no rounding).
QString cutDecimals(QString text, int decimals) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        text.truncate(point + 1 + decimals);
        if (decimals == 0)
            text.chop(1);
    }
    return text;
}

// Pads a plain decimal text with "0" to at least `decimals` places, adding the point if needed.
QString padDecimals(QString text, int decimals) {
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) {
        text += QLatin1Char('.');
        point = text.size() - 1;
    }
    const qsizetype present = text.size() - point - 1;
    if (present < decimals)
        text += QString(decimals - present, QLatin1Char('0'));
    return text;
}

bool hasNonZeroDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isAsciiDigit(c) && c != QLatin1Char('0'); });
}

// "1.0499" becomes "1.0500", "9.9999" becomes "10.0000": one unit of the fourth decimal added to
// the magnitude, carrying through the digits.
QString raiseFourthDecimal(const QString& text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = text.mid(negative ? 1 : 0);
    digits.remove(QLatin1Char('.'));
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            continue;
        }
        digits[i] = QChar(digits.at(i).unicode() + 1);
        break;
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    digits.insert(digits.size() - 4, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// The whole number of units of 10^-n that RoundTo rounds a magnitude (>= 0, finite) to; none
// when the magnitude is too large to have any fraction left.
std::optional<qint64> roundedUnits(double magnitude, int n) {
    // The scaled value is held in single precision, which turns 2.345 * 100 into exactly 234.5
    // (and so 234, halves to even) as the printed amounts always had it. Beyond 2^24 single
    // precision would lose whole units, so larger amounts are scaled in double precision.
    const double factor = static_cast<float>(powerOfTen(n));
    const double exact = magnitude * factor;
    const double scaled = exact < SinglePrecisionWholes ? static_cast<double>(static_cast<float>(exact)) : exact;
    if (scaled >= LargestExactWhole)
        return std::nullopt;
    return static_cast<qint64>(RoundHalfEven(scaled));
}

// Decimal digits of units of 10^-decimals: "12.345" for (12345, 3), "0.05" for (5, 2).
void appendUnits(QString& text, quint64 units, int decimals, QStringView groupSeparator = {},
                 QStringView decimalPoint = u".") {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + units % 10);
        units /= 10;
    } while (units != 0 || count <= decimals);
    for (int i = count - 1; i >= decimals; --i) {
        text += QLatin1Char(digits[i]);
        if (!groupSeparator.isEmpty() && i > decimals && (i - decimals) % 3 == 0)
            text += groupSeparator;
    }
    if (decimals > 0) {
        text += decimalPoint;
        for (int i = decimals - 1; i >= 0; --i)
            text += QLatin1Char(digits[i]);
    }
}

// Up to this many units the direct texts below equal those made by way of RoundTo's decimal
// text (its 10^-(n+3) still shows within fifteen significant digits).
constexpr qint64 DirectUnits = 1000000000000; // 10^12
// Up to this many cents currency texts hold every digit (CurrencyText keeps ten).
constexpr qint64 DirectCents = 10000000000; // 10^10

// The currency texts of one locale, made directly from whole cents. The texts around the number
// and the separators are read from the locale's own texts of a sample, and kept only when they
// make the same texts as the locale for a set of amounts; otherwise the locale formats each one.
class CurrencyPattern {
public:
    explicit CurrencyPattern(const QLocale& locale)
        : m_locale(locale) {
        const QString symbol = locale.currencySymbol();
        m_usable = read(locale.toCurrencyString(1234567.89, symbol, 2), m_positive) &&
                   read(locale.toCurrencyString(-1234567.89, symbol, 2), m_negative);
        if (!m_usable)
            return;
        for (const qint64 cents : {0LL, 1LL, 5LL, 99LL, 100LL, 1234LL, 99999LL, 100000LL, 123456LL, 1234567LL,
                                   12345678LL, 100000000LL, 999999999LL, 9999999999LL}) {
            for (const qint64 signedCents : {cents, -cents}) {
                if (signedCents == 0 && cents != 0)
                    continue;
                const double amount = double(signedCents) / 100;
                if (text(signedCents) != locale.toCurrencyString(amount, symbol, 2)) {
                    m_usable = false;
                    return;
                }
            }
        }
    }

    bool matches(const QLocale& locale) const { return m_locale == locale; }
    bool usable() const { return m_usable; }

    QString text(qint64 cents) const {
        const Parts& parts = cents < 0 ? m_negative : m_positive;
        QString result;
        result.reserve(parts.prefix.size() + parts.suffix.size() + 20);
        result += parts.prefix;
        appendUnits(result, quint64(cents < 0 ? -cents : cents), 2, parts.group, parts.point);
        result += parts.suffix;
        return result;
    }

private:
    struct Parts {
        QString prefix, group, point, suffix;
    };

    // "$1,234,567.89" gives "$", ",", "." and "".
    static bool read(const QString& sample, Parts& parts) {
        const qsizetype one = sample.indexOf(QLatin1Char('1'));
        const qsizetype first = sample.indexOf(QLatin1String("234"), one + 1);
        const qsizetype second = sample.indexOf(QLatin1String("567"), first + 3);
        const qsizetype cents = sample.indexOf(QLatin1String("89"), second + 3);
        if (one < 0 || first < 0 || second < 0 || cents < 0)
            return false;
        parts.prefix = sample.left(one);
        parts.group = sample.mid(one + 1, first - one - 1);
        parts.point = sample.mid(second + 3, cents - second - 3);
        parts.suffix = sample.mid(cents + 2);
        return sample.mid(first + 3, second - first - 3) == parts.group && !parts.point.isEmpty();
    }

    QLocale m_locale;
    bool m_usable = false;
    Parts m_positive;
    Parts m_negative;
};

const CurrencyPattern& currencyPatternOf(const QLocale& locale) {
    thread_local std::optional<CurrencyPattern> pattern;
    if (!pattern || !pattern->matches(locale))
        pattern.emplace(locale);
    return *pattern;
}

} // namespace

double RoundHalfEven(double x) {
    const double lower = std::floor(x);
    const double difference = x - lower;
    if (difference > 0.5)
        return lower + 1;
    if (difference < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

QString ShortestNumberText(double x) {
    if (!std::isfinite(x) || x == 0)
        return QStringLiteral("0");
    // Fifteen significant digits, as the amounts in our files always had; drops binary noise such
    // as 0.30000000000000004.
    const double rounded = QString::number(x, 'e', 14).toDouble();
    if (rounded == 0)
        return QStringLiteral("0");
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
}

int LeadingInt(const QString& text) {
    if (text.isEmpty())
        return 0;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString rest = (point >= 0 ? text.left(point) : text).trimmed();
    if (rest.isEmpty())
        return 0;
    const QChar first = rest.at(0);
    if (!isAsciiDigit(first) && first != QLatin1Char('-'))
        return 0;
    if (first == QLatin1Char('-') && (rest.size() < 2 || !isAsciiDigit(rest.at(1))))
        return 0;
    qsizetype end = 1;
    while (end < rest.size() && isAsciiDigit(rest.at(end)))
        ++end;
    bool ok = false;
    const int whole = rest.left(end).toInt(&ok);
    if (ok)
        return whole;
    // Too large for an integer: only the first character counts.
    const int digit = rest.left(1).toInt(&ok);
    return ok ? digit : 0;
}

double TextToNumber(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty())
        s = QStringLiteral("0");
    if (s.startsWith(QLatin1Char('.')))
        s.prepend(QLatin1Char('0'));
    const QChar first = s.at(0);
    if (!isAsciiDigit(first) && first != QLatin1Char('-'))
        return 0;
    if (first == QLatin1Char('-') && (s.size() < 2 || !isAsciiDigit(s.at(1))))
        return 0;

    const qsizetype slash = s.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString before = s.left(slash);
        if (slash == s.size() - 1)
            return LeadingInt(before);
        QString after = s.mid(slash + 1);
        const qsizetype secondSlash = after.indexOf(QLatin1Char('/'));
        if (secondSlash >= 0)
            after.truncate(secondSlash);
        const int denominator = LeadingInt(after);

        // A mixed number such as "1 3/4" or "1 13/16": the whole part's sign applies to the
        // fraction too, so "-1 1/2" is -1.5.
        const qsizetype space = before.lastIndexOf(QLatin1Char(' '));
        const QString numeratorText = space > 0 ? before.mid(space + 1) : QString();
        if (!numeratorText.isEmpty()) {
            const int whole = LeadingInt(before.left(space));
            bool ok = false;
            const int numerator = numeratorText.toInt(&ok);
            if (!isAllDigits(numeratorText) || !ok || denominator == 0)
                return whole;
            const double fraction = static_cast<double>(numerator) / denominator;
            return before.startsWith(QLatin1Char('-')) ? whole - fraction : whole + fraction;
        }
        const int numerator = LeadingInt(before);
        if (denominator == 0)
            return numerator;
        return static_cast<double>(numerator) / denominator;
    }
    if (const std::optional<double> value = leadingDecimal(s))
        return *value;

    QString number(first);
    for (qsizetype i = 1; i < s.size() && (isAsciiDigit(s.at(i)) || s.at(i) == QLatin1Char('.')); ++i)
        number += s.at(i);
    number += number.contains(QLatin1Char('.')) ? QStringLiteral("0000") : QStringLiteral(".0");
    const qsizetype secondPoint = number.indexOf(QLatin1Char('.'), number.indexOf(QLatin1Char('.')) + 1);
    if (secondPoint >= 0)
        number.truncate(secondPoint);
    bool ok = false;
    const double result = number.toDouble(&ok);
    return ok && std::isfinite(result) ? result : 0;
}

double TextToNumber(const QVariant& value) {
    QuietConversionGuard quiet;
    if (FieldIsEmpty(value))
        return 0;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
        type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong) {
        const double result = value.toDouble();
        return std::isfinite(result) ? result : 0;
    }
    return TextToNumber(FieldText(value));
}

double TextToNumber(const char* text) {
    return TextToNumber(QString::fromUtf8(text));
}

double RoundTo(double x, int n) {
    if (x == 0 || !std::isfinite(x))
        return 0;
    n = std::clamp(n, 0, MostDecimals);
    const std::optional<qint64> units = roundedUnits(std::abs(x), n);
    if (!units)
        return x;
    // The units and 10^n are both exact (the units stay below 2^53), so the one division gives the
    // double nearest the decimal number of n places, as reading its digits would. The small
    // addition keeps a later cut to n decimals from showing one unit too little.
    const double magnitude = double(*units) / exactPowersOfTen[size_t(n)] + powerOfTen(-(n + 3));
    // Symmetric for negative amounts, so that their cut digits show the rounded value as well.
    return x < 0 ? -magnitude : magnitude;
}

QString FixedText(int n, double x) {
    n = std::clamp(n, 0, MostDecimals);
    const double magnitude = std::abs(x);
    QString text;
    if (!(magnitude >= powerOfTen(-(n + 1)))) {
        text = QStringLiteral("0.") + QString(n, QLatin1Char('0'));
    } else if (const std::optional<qint64> units = n <= 6 ? roundedUnits(magnitude, n) : std::nullopt;
               units && *units < DirectUnits) {
        // The digits of the rounded units are the digits RoundTo's text would show, cut to n.
        text.reserve(24);
        appendUnits(text, quint64(*units), n);
        if (n == 0)
            text += QLatin1Char('.');
    } else {
        text = padDecimals(cutDecimals(ShortestNumberText(RoundTo(magnitude, n)), n), n);
    }
    if (n == 0)
        text = text.left(text.indexOf(QLatin1Char('.')));
    // No "-0.00": a negative amount that shows as zero is zero.
    if (x < 0 && hasNonZeroDigit(text))
        text.prepend(QLatin1Char('-'));
    return text;
}

QString TwoDecimalText(double x) {
    double value = 0;
    if (std::isfinite(x) && std::abs(x) <= static_cast<double>(std::numeric_limits<float>::max()))
        value = static_cast<double>(static_cast<float>(x));
    const double scaled = value * 100;
    if (std::abs(scaled) < LargestExactWhole)
        value = RoundHalfEven(scaled) / 100;
    return padDecimals(cutDecimals(ShortestNumberText(value), 2), 2);
}

QString RoundedText(double value, int n) {
    if (!std::isfinite(value) || std::abs(value) < 0.000001)
        return QStringLiteral("0");
    if (n < 1)
        return ShortestNumberText(RoundHalfEven(value));
    n = std::min(n, MostDecimals);
    const double factor = powerOfTen(n);
    const double scaled = value * factor;
    const double rounded = std::abs(scaled) < LargestExactWhole ? RoundHalfEven(scaled) / factor : value;
    return cutDecimals(ShortestNumberText(rounded), n);
}

double RoundValue(double value, int n) {
    QString text = RoundedText(value, n);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return TextToNumber(text);
}

double Round2(double value) {
    return RoundValue(value, 2);
}

QString AmountText(const QVariant& value, int width) {
    return PadLeft(padDecimals(ShortestNumberText(Round2(FieldFloat(value))), 2), width, QStringLiteral(" "));
}

QString CurrencyText(const QVariant& value) {
    const double amount = FieldFloat(value);
    // Ten significant digits, then two decimals, as the currency texts have always been made.
    const double tenDigits = amount == 0 ? 0 : QString::number(amount, 'e', 9).toDouble();
    const QLocale locale;
    return locale.toCurrencyString(tenDigits, locale.currencySymbol(), 2);
}

QString CurrencyCentsText(qint64 cents) {
    const QLocale locale;
    if (const CurrencyPattern& pattern = currencyPatternOf(locale); pattern.usable())
        return pattern.text(cents);
    return locale.toCurrencyString(double(cents) / 100, locale.currencySymbol(), 2);
}

void SetPricesToThreeDecimals(bool on) {
    pricesToThreeDecimals = on;
}

bool PricesToThreeDecimals() {
    return pricesToThreeDecimals;
}

QString PriceText(const QVariant& value) {
    const double price = FieldFloat(value);
    if (PricesToThreeDecimals())
        return FixedText(3, price);
    // The currency text of the price rounded to cents, made from the cents themselves: the same
    // text as CurrencyText(RoundTo(price, 2)), without going through decimal texts of the number.
    if (std::isfinite(price)) {
        const std::optional<qint64> cents = roundedUnits(std::abs(price), 2);
        // A negative price that rounds to no cents keeps the sign the long way shows.
        if (cents && *cents < DirectCents && (*cents != 0 || !(price < 0))) {
            const CurrencyPattern& pattern = currencyPatternOf(QLocale());
            if (pattern.usable())
                return pattern.text(price < 0 ? -*cents : *cents);
        }
    }
    return CurrencyText(RoundTo(price, 2));
}

double PriceValue(const QVariant& value) {
    return RoundTo(FieldFloat(value), PricesToThreeDecimals() ? 3 : 2);
}

QString TrimNumberText(const QString& text, bool blankZero) {
    QString result = text;
    const qsizetype point = result.indexOf(QLatin1Char('.'));
    if (point >= 0 && result.size() - point - 1 > 4) {
        result = RoundedText(TextToNumber(result), 4);
        // A rounded factor ending in 99 goes up one ten-thousandth (1.04989 shows as 1.05). Only a
        // text with four decimals is raised: "1.99" is already what was meant.
        const qsizetype roundedPoint = result.indexOf(QLatin1Char('.'));
        if (roundedPoint >= 0 && result.size() - roundedPoint - 1 == 4 && result.endsWith(QLatin1String("99")))
            result = raiseFourthDecimal(result);
    }
    if (result.contains(QLatin1Char('.'))) {
        while (result.endsWith(QLatin1Char('0')))
            result.chop(1);
    }
    if (blankZero && result == QLatin1String("0"))
        result.clear();
    return result;
}
