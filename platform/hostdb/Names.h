// Names of the host: matched without regard to letter case, checked before they are
// accepted into the catalogue, and the object ids of records.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace hostdb {

// The key under which a name is looked up: ASCII letters and the German umlauts folded to
// lower case, everything else kept.
std::string Fold(std::string_view name);

// The folded form of a name for one lookup, kept on the stack for names of ordinary
// length, so that a lookup by name costs no allocation.
class FoldedName {
public:
    explicit FoldedName(std::string_view name);
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;
    std::string_view View() const { return long_.empty() ? std::string_view(buf_, size_) : long_; }
    operator std::string_view() const { return View(); }

private:
    char buf_[72];
    std::size_t size_ = 0;
    std::string long_;
};

// A name as written, to search a map keyed by folded names: NameKeyHash and NameKeyEqual
// fold it while they read it, so a lookup copies nothing.
struct NameKey {
    std::string_view name;
};

// Folding is idempotent, so a stored (folded) key and a name as written that folds to it
// hash alike.
struct NameKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
    std::size_t operator()(NameKey key) const { return (*this)(key.name); }
};

// A cheap hash for names as written (length and three of their bytes), for a map that is
// searched first with the exact spelling; a collision only costs a comparison.
struct SpellingHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        const std::size_t n = name.size();
        if (n == 0) return 0;
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
        return (n * 0x9E3779B97F4A7C15ULL) ^ (at(0) << 16) ^ (at(n / 2) << 8) ^ at(n - 1);
    }
};

struct NameKeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(NameKey a, std::string_view folded) const;
    bool operator()(std::string_view folded, NameKey b) const { return (*this)(b, folded); }
};

// A name the host accepts for a table, field or index: a letter or "_" first, then
// letters, digits or "_" (letters beyond ASCII allowed), at most 64 bytes. Everything
// else (blanks, quotes, semicolons, operators) is refused, so no name can carry SQL.
bool IsValidName(std::string_view name);

// A new object id: a random GUID in braces, 38 characters, upper-case hex digits.
std::string NewOid();

// The operating-system user the private properties belong to.
std::string CurrentUserName();

}  // namespace hostdb
