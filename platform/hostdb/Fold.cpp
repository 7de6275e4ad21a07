#include "hostdb/Fold.h"

#include <algorithm>
#include <cstring>

namespace hostdb {
namespace {

// The lower-case letter of an upper-case one in the two-byte range of UTF-8; the letter
// itself when it has none.
char32_t LowerOf(char32_t c) {
    struct Range {
        char32_t first, last, offset;
        bool alternating;  // upper and lower case take turns: only every other letter moves
    };
    static constexpr Range kRanges[] = {
        {0x00C0, 0x00D6, 0x20, false}, {0x00D8, 0x00DE, 0x20, false},  // Latin-1, not ×
        {0x0100, 0x012F, 1, true},     {0x0132, 0x0137, 1, true},      // Latin Extended-A
        {0x0139, 0x0148, 1, true},     {0x014A, 0x0177, 1, true},
        {0x0179, 0x017E, 1, true},     {0x0391, 0x03A1, 0x20, false},  // Greek
        {0x03A3, 0x03AB, 0x20, false}, {0x0400, 0x040F, 0x50, false},  // Cyrillic
        {0x0410, 0x042F, 0x20, false},
    };
    if (c == 0x0178) return 0x00FF;  // Ÿ
    for (const auto& r : kRanges)
        if (c >= r.first && c <= r.last) {
            if (!r.alternating) return c + r.offset;
            return (c - r.first) % 2 == 0 ? c + 1 : c;
        }
    return c;
}

void FoldFunction(sqlite3_context* ctx, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = sqlite3_value_text(args[0]);
    const int size = sqlite3_value_bytes(args[0]);
    const std::string folded = LowerLetters(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size)));
    sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The collation "C" of a server: texts compared by their bytes, as SQLite's BINARY does. A
// question may then name it on both engines, e.g. to order by lower(x COLLATE "C").
int CompareBytes(void*, int leftSize, const void* left, int rightSize, const void* right) {
    const int common = std::min(leftSize, rightSize);
    const int order = common > 0 ? std::memcmp(left, right, static_cast<size_t>(common)) : 0;
    return order != 0 ? order : leftSize - rightSize;
}

}  // namespace

std::string LowerLetters(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b - 'A' + 'a');
        } else if ((b & 0xE0) == 0xC0 && i + 1 < out.size() &&
                   (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) {
            // Every letter folded here stays a two-byte letter.
            const char32_t c =
                (char32_t(b & 0x1F) << 6) | char32_t(static_cast<unsigned char>(out[i + 1]) & 0x3F);
            const char32_t lower = LowerOf(c);
            out[i] = static_cast<char>(0xC0 | (lower >> 6));
            out[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
            ++i;
        }
    }
    return out;
}

std::string FoldFunctionSql() {
    // Every two-byte letter LowerOf changes, and its lower-case form, in the same order.
    std::string upper, lower;
    const auto append = [](std::string& out, char32_t c) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    };
    for (char32_t c = 0x80; c < 0x800; ++c)
        if (LowerOf(c) != c) {
            append(upper, c);
            append(lower, LowerOf(c));
        }
    return "CREATE OR REPLACE FUNCTION fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
           "PARALLEL SAFE AS $$SELECT translate(lower($1 COLLATE \"C\"), '" +
           upper + "', '" + lower + "')$$";
}

void RegisterFold(sqlite3* db) {
    sqlite3_create_function(db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                            nullptr, FoldFunction, nullptr, nullptr);
    sqlite3_create_collation(db, "C", SQLITE_UTF8, nullptr, CompareBytes);
}

}  // namespace hostdb
