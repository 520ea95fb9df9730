/*
 * Adds Basic's MID, LEN and VAL to a connection as SQL functions, counting characters of UTF-8
 * text rather than bytes. BasicVal offers the same VAL reading to C++. ParseVal reads a text
 * through ValReader, which skips blanks before every character. It answers a 64-bit integer when
 * the digits fit one, and otherwise a finite double. A NULL argument gives NULL.
 */
#include "SqlFunctions.h"

#include "engine/CaseInsensitiveLike.h"

#include <sqlcipher/sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

const char* const InvalidArgument = "Invalid procedure call or argument";

// integral says which of integer and real holds the value; the default, integer 0, is the answer
// for text without a number.
struct Number {
    bool integral = true;
    qint64 integer = 0;
    double real = 0;
};

// Reads the significant characters of a text, skipping what Val skips.
class ValReader {
public:
    explicit ValReader(std::string_view text)
        : m_text(text) {}
    // Blanks are skipped before every character, not only the first, so " 1 2 3" reads as 123.
    char peek() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n'))
            ++m_pos;
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    void take() { ++m_pos; }
    size_t position() const { return m_pos; }
    void rewind(size_t pos) { m_pos = pos; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// &H and &O numbers are 16-bit or 32-bit signed values when they fit there, as in Basic.
Number ParseRadix(ValReader& reader, int radix) {
    // Reading stops at the first character that is not a digit of the radix, so an 8 ends an octal
    // number. Examples: &HFFFF is -1, &H10000 is 65536 and &HFFFFFFFF is -1; a value past the
    // qint64 range reads as 0.
    quint64 value = 0;
    bool overflow = false;
    for (char c = reader.peek();; c = reader.peek()) {
        int digit = -1;
        if (IsDigit(c))
            digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= radix)
            break;
        reader.take();
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        value = value * quint64(radix) + quint64(digit);
    }
    Number number;
    if (overflow || value > quint64(std::numeric_limits<qint64>::max()))
        number.integer = 0;
    else if (value <= 0xFFFF)
        number.integer = qint16(quint16(value));
    else if (value <= 0xFFFFFFFF)
        number.integer = qint32(quint32(value));
    else
        number.integer = qint64(value);
    return number;
}

Number ParseVal(std::string_view text) {
    ValReader reader(text);
    char c = reader.peek();
    // An & followed by neither H nor O gives 0, and so does &H or &O with no digits.
    if (c == '&') {
        reader.take();
        const char kind = reader.peek();
        if (kind == 'h' || kind == 'H') {
            reader.take();
            return ParseRadix(reader, 16);
        }
        if (kind == 'o' || kind == 'O') {
            reader.take();
            return ParseRadix(reader, 8);
        }
        return {};
    }

    // digits is a copy of the number without blanks and without a plus sign, because from_chars
    // takes neither.
    std::string digits;
    bool integral = true;
    bool anyDigit = false;
    if (c == '+' || c == '-') {
        if (c == '-')
            digits += '-';
        reader.take();
    }
    for (c = reader.peek(); IsDigit(c); c = reader.peek()) {
        digits += c;
        anyDigit = true;
        reader.take();
    }
    if (c == '.') {
        integral = false;
        digits += '.';
        reader.take();
        for (c = reader.peek(); IsDigit(c); c = reader.peek()) {
            digits += c;
            anyDigit = true;
            reader.take();
        }
    }
    // A sign or a point with no digit, as in "-" or ".", gives 0.
    if (!anyDigit)
        return {};
    // D marks an exponent as E does, and it is written as e for from_chars. Example: "1d3" gives
    // the double 1000.
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
        const size_t mark = reader.position();
        reader.take();
        std::string exponent = "e";
        c = reader.peek();
        if (c == '+' || c == '-') {
            exponent += c;
            reader.take();
        }
        bool expDigit = false;
        for (c = reader.peek(); IsDigit(c); c = reader.peek()) {
            exponent += c;
            expDigit = true;
            reader.take();
        }
        if (expDigit) {
            digits += exponent;
            integral = false;
        } else {
            // An exponent letter with no digits is not part of the number, so "1.5e" gives 1.5.
            reader.rewind(mark);
        }
    }

    Number number;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // Digits that overflow qint64 are read again as a double, so "99999999999999999999" gives
    // 1e20.
    if (integral) {
        auto [end, ec] = std::from_chars(first, last, number.integer);
        if (ec == std::errc() && end == last)
            return number;
    }
    number.integral = false;
    auto [end, ec] = std::from_chars(first, last, number.real);
    // A range error leaves the value unchanged, so an infinity with the text's sign is set here
    // and then clamped below.
    if (ec == std::errc::result_out_of_range)
        number.real = digits.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    else if (ec != std::errc())
        number.real = 0;
    // An exponent beyond double's range reads as infinity; keep results finite for SQL.
    if (!std::isfinite(number.real))
        number.real = number.real < 0 ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
    return number;
}

// Basic rounds arguments to whole numbers half to even; clamp first so the cast is defined.
qint64 WholeArgument(sqlite3_value* value) {
    // Example: 2.5 gives 2 and 3.5 gives 4 under the default rounding mode. The engine reads a
    // text argument as a double first.
    const double d = std::nearbyint(sqlite3_value_double(value));
    if (std::isnan(d))
        return 0;
    if (d > 1e15)
        return qint64(1e15);
    if (d < -1e15)
        return qint64(-1e15);
    return qint64(d);
}

// Moves over count characters of UTF-8 text (continuation bytes belong to their character).
const unsigned char* SkipCharacters(const unsigned char* p, const unsigned char* end, qint64 count) {
    // Each step moves past a lead byte and its continuation bytes; a count that runs past the end
    // stops at end.
    while (p < end && count > 0) {
        ++p;
        while (p < end && (*p & 0xC0) == 0x80)
            ++p;
        --count;
    }
    return p;
}

// Example: MID('héllo', 2, 3) skips one character and keeps three, giving 'éll'. A start past the
// end gives empty text, and without a length the rest of the text is kept.
void MidFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const qint64 start = WholeArgument(argv[1]);
    const qint64 length = argc > 2 ? WholeArgument(argv[2]) : -1;
    if (start < 1 || (argc > 2 && length < 0)) {
        sqlite3_result_error(context, InvalidArgument, -1);
        return;
    }
    // A number argument is read as its text, so MID(12345, 2, 2) gives '23'.
    const auto* text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (text == nullptr) {
        sqlite3_result_null(context);
        return;
    }
    const unsigned char* end = text + bytes;
    const unsigned char* from = SkipCharacters(text, end, start - 1);
    const unsigned char* to = argc > 2 ? SkipCharacters(from, end, length) : end;
    // SQLITE_TRANSIENT makes the engine copy the bytes, which point into the argument's own text.
    sqlite3_result_text(context, reinterpret_cast<const char*>(from), int(to - from), SQLITE_TRANSIENT);
}

void LenFunction(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    qint64 characters = 0;
    // Every byte that is not a continuation byte starts a character, so 'é' is two bytes but
    // counts once.
    for (int i = 0; i < bytes; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            ++characters;
    }
    sqlite3_result_int64(context, characters);
}

void ValFunction(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(context, sqlite3_value_double(argv[0]));
        return;
    default:
        break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    // A null text pointer is parsed as empty text and gives 0.
    const Number number = ParseVal(std::string_view(text != nullptr ? text : "", size_t(text != nullptr ? bytes : 0)));
    if (number.integral)
        sqlite3_result_int64(context, number.integer);
    else
        sqlite3_result_double(context, number.real);
}

} // namespace

int RegisterCompatibilityFunctions(sqlite3* db) {
    struct Function {
        const char* name;
        int arguments;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    // MID is listed twice, for two and for three arguments; both reach MidFunction, which tells
    // them apart by argc.
    static const Function functions[] = {
        {"MID", 2, MidFunction},
        {"MID", 3, MidFunction},
        {"LEN", 1, LenFunction},
        {"VAL", 1, ValFunction},
    };
    for (const Function& function : functions) {
        // SQLITE_DETERMINISTIC lets the engine treat a call with constant arguments as a constant
        // and lets the functions be used in index expressions.
        const int rc =
            sqlite3_create_function_v2(db, function.name, function.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, function.call, nullptr, nullptr, nullptr);
        // The first failure stops the registration and its code is returned; otherwise the result
        // is that of the case-insensitive LIKE.
        if (rc != SQLITE_OK)
            return rc;
    }
    return RegisterCaseInsensitiveLike(db);
}

// Gives the same reading as the SQL VAL, as a QVariant of qint64 or double: " 1 000.5" gives
// 1000.5, and "&HFF" gives 255.
QVariant BasicVal(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const Number number = ParseVal(std::string_view(utf8.constData(), size_t(utf8.size())));
    return number.integral ? QVariant(number.integer) : QVariant(number.real);
}
