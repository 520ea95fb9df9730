#include "CaseInsensitiveLike.h"

#include <sqlcipher/sqlite3.h>

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pattern tokens outside the range of characters.
constexpr char32_t AnyText = 0xFFFFFFFFu;
constexpr char32_t AnyCharacter = 0xFFFFFFFEu;
constexpr char32_t Replacement = 0xFFFD;

constexpr std::array<unsigned char, 128> AsciiFolding = [] {
    std::array<unsigned char, 128> table{};
    for (unsigned c = 0; c < 128; ++c)
        table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return table;
}();

char32_t Fold(char32_t c) {
    return c < 0x80 ? AsciiFolding[c] : QChar::toCaseFolded(c);
}

// One character of UTF-8 text; a malformed sequence counts as one replacement character.
char32_t ReadCharacter(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
    } else {
        return Replacement;
    }
    for (int i = 0; i < more; ++i) {
        if (p == end || (*p & 0xC0) != 0x80)
            return Replacement;
        c = (c << 6) | (*p++ & 0x3F);
    }
    static constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < Smallest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return Replacement;
    return c;
}

bool IsAscii(const unsigned char* p, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ull) != 0)
            return false;
    }
    for (; i < size; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

// A pattern read once per statement: folded characters and the two wildcards.
struct Pattern {
    std::vector<char32_t> tokens;
    char32_t escape = 0;
    bool valid = true;
    bool ascii = true; // every literal is ASCII
    // "%word%" without other wildcards, the pattern of every search word: its folded ASCII
    // bytes, looked for in ASCII texts without going through the general match.
    std::string contained;
    bool containment = false;

    Pattern(QByteArrayView text, char32_t escapeCharacter)
        : escape(escapeCharacter) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* end = p + text.size();
        tokens.reserve(size_t(text.size()));
        while (p < end) {
            char32_t c = ReadCharacter(p, end);
            if (escape != 0 && c == escape) {
                if (p == end) {
                    valid = false; // nothing left to take as it is
                    return;
                }
                c = ReadCharacter(p, end);
            } else if (c == U'%') {
                if (tokens.empty() || tokens.back() != AnyText)
                    tokens.push_back(AnyText);
                continue;
            } else if (c == U'_') {
                tokens.push_back(AnyCharacter);
                continue;
            }
            c = Fold(c);
            ascii = ascii && c < 0x80;
            tokens.push_back(c);
        }
        const auto isWildcard = [](char32_t t) { return t == AnyText || t == AnyCharacter; };
        if (ascii && tokens.size() >= 3 && tokens.front() == AnyText && tokens.back() == AnyText &&
            std::none_of(tokens.begin() + 1, tokens.end() - 1, isWildcard)) {
            containment = true;
            for (auto t = tokens.begin() + 1; t != tokens.end() - 1; ++t)
                contained.push_back(char(*t));
        }
    }
};

// Whether the folded ASCII text holds the folded word.
bool ContainsFolded(const unsigned char* text, size_t size, const std::string& word) {
    const size_t length = word.size();
    if (length > size)
        return false;
    const unsigned char first = static_cast<unsigned char>(word[0]);
    for (size_t i = 0; i + length <= size; ++i) {
        if (AsciiFolding[text[i]] != first)
            continue;
        size_t j = 1;
        while (j < length && AsciiFolding[text[i + j]] == static_cast<unsigned char>(word[j]))
            ++j;
        if (j == length)
            return true;
    }
    return false;
}

// The usual wildcard match, going back to the last "%" on a mismatch; `at` gives the folded
// character at a position of the text.
template <typename At> bool MatchTokens(const std::vector<char32_t>& tokens, size_t size, At at) {
    constexpr size_t None = size_t(-1);
    size_t t = 0;
    size_t i = 0;
    size_t afterStar = None;
    size_t starText = 0;
    const size_t count = tokens.size();
    while (i < size) {
        if (t < count) {
            const char32_t token = tokens[t];
            if (token == AnyText) {
                afterStar = ++t;
                starText = i;
                continue;
            }
            if (token == AnyCharacter || token == at(i)) {
                ++t;
                ++i;
                continue;
            }
        }
        if (afterStar == None)
            return false;
        t = afterStar;
        i = ++starText;
    }
    while (t < count && tokens[t] == AnyText)
        ++t;
    return t == count;
}

bool MatchText(const Pattern& pattern, QByteArrayView text) {
    if (!pattern.valid)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto size = size_t(text.size());
    if (IsAscii(bytes, size)) {
        // A folded pattern letter beyond ASCII equals no folded character of an ASCII text.
        if (!pattern.ascii)
            return false;
        if (pattern.containment)
            return ContainsFolded(bytes, size, pattern.contained);
        return MatchTokens(pattern.tokens, size, [bytes](size_t i) { return char32_t(AsciiFolding[bytes[i]]); });
    }
    // Other letters: the folded characters of the text, in a buffer kept for the next row.
    thread_local std::vector<char32_t> folded;
    folded.clear();
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + size;
    while (p < end)
        folded.push_back(Fold(ReadCharacter(p, end)));
    return MatchTokens(pattern.tokens, folded.size(), [](size_t i) { return folded[i]; });
}

void DeletePattern(void* pattern) {
    delete static_cast<Pattern*>(pattern);
}

QByteArrayView TextOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QByteArrayView(text, text != nullptr ? sqlite3_value_bytes(value) : 0);
}

// like(pattern, text[, escape]): "text LIKE pattern [ESCAPE escape]".
void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    char32_t escape = 0;
    if (argc == 3) {
        const QByteArrayView given = TextOf(argv[2]);
        const auto* p = reinterpret_cast<const unsigned char*>(given.data());
        const auto* end = p + given.size();
        if (p != end)
            escape = ReadCharacter(p, end);
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL || escape == 0 || p != end) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // null, as any comparison with null
    // The pattern is usually a bound value, the same for every row: it is read once.
    auto* pattern = static_cast<Pattern*>(sqlite3_get_auxdata(context, 0));
    if (pattern == nullptr || pattern->escape != escape) {
        pattern = new Pattern(TextOf(argv[0]), escape);
        sqlite3_set_auxdata(context, 0, pattern, DeletePattern);
        // The engine may have dropped it at once (out of memory): read it again from the row.
        if (sqlite3_get_auxdata(context, 0) != pattern) {
            const Pattern once(TextOf(argv[0]), escape);
            sqlite3_result_int(context, MatchText(once, TextOf(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(context, MatchText(*pattern, TextOf(argv[1])) ? 1 : 0);
}

} // namespace

int RegisterCaseInsensitiveLike(sqlite3* db) {
    for (const int arguments : {2, 3}) {
        const int rc = sqlite3_create_function_v2(db, "like", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  LikeFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

bool LikeMatches(QByteArrayView pattern, QByteArrayView text, char32_t escape) {
    return MatchText(Pattern(pattern, escape), text);
}
