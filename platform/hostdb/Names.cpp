#include "hostdb/Names.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace hostdb {

namespace {

// The byte at `i` of a name and the number of bytes it stands for, folded.
inline unsigned char FoldedAt(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    return c;
}

// Folds `size` bytes in place.
void FoldInPlace(char* out, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < size) {
            // Ä Ö Ü (C3 84, C3 96, C3 9C) -> ä ö ü (C3 A4, C3 B6, C3 BC)
            unsigned char n = static_cast<unsigned char>(out[i + 1]);
            if (n == 0x84 || n == 0x96 || n == 0x9C) out[i + 1] = static_cast<char>(n + 0x20);
            ++i;
        }
    }
}

}  // namespace

std::string Fold(std::string_view name) {
    std::string out(name);
    FoldInPlace(out.data(), out.size());
    return out;
}

// Both walk the name as Fold does: ASCII letters folded; after C3 the umlaut byte folded.
std::size_t NameKeyHash::operator()(std::string_view name) const {
    std::size_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < name.size();) {
        const bool lead = static_cast<unsigned char>(name[i]) == 0xC3;
        h = (h ^ FoldedAt(name, i)) * 1099511628211ULL;
        if (lead && i < name.size()) {
            unsigned char n = static_cast<unsigned char>(name[i++]);
            if (n == 0x84 || n == 0x96 || n == 0x9C) n = static_cast<unsigned char>(n + 0x20);
            h = (h ^ n) * 1099511628211ULL;
        }
    }
    return h;
}

bool NameKeyEqual::operator()(NameKey a, std::string_view folded) const {
    const std::string_view name = a.name;
    if (name.size() != folded.size()) return false;  // folding keeps the length
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t at = i;
        const bool lead = static_cast<unsigned char>(name[i]) == 0xC3;
        if (FoldedAt(name, i) != static_cast<unsigned char>(folded[at])) return false;
        if (lead && i < name.size()) {
            unsigned char n = static_cast<unsigned char>(name[i]);
            if (n == 0x84 || n == 0x96 || n == 0x9C) n = static_cast<unsigned char>(n + 0x20);
            if (n != static_cast<unsigned char>(folded[i])) return false;
            ++i;
        }
    }
    return true;
}

FoldedName::FoldedName(std::string_view name) {
    if (name.size() > sizeof buf_) {
        long_ = Fold(name);
        return;
    }
    std::copy(name.begin(), name.end(), buf_);
    size_ = name.size();
    FoldInPlace(buf_, size_);
}

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0))) return false;
    }
    return true;
}

std::string NewOid() {
    static thread_local std::mt19937_64 rng = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    // The first 48 bits count milliseconds and never go back within a process, so new ids
    // land next to each other in the id index; the other 74 bits are random.
    static thread_local std::uint64_t last = 0;
    const auto ms =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    last = std::max<std::uint64_t>(last, ms & 0xFFFFFFFFFFFFULL);
    const std::uint64_t a = (last << 16) | (rng() & 0xFFFF), b = rng();
    // {XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}: version 4 layout, the version and variant
    // nibbles fixed.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(38, '-');
    auto put = [&](std::size_t at, std::uint64_t value, int digits) {
        for (int d = digits - 1; d >= 0; --d, value >>= 4)
            out[at + static_cast<std::size_t>(d)] = kHex[value & 0xF];
    };
    out[0] = '{';
    put(1, a >> 32, 8);
    put(10, (a >> 16) & 0xFFFF, 4);
    out[15] = '4';
    put(16, a & 0x0FFF, 3);
    put(20, 0x8000 | ((b >> 48) & 0x3FFF), 4);
    put(25, b & 0xFFFFFFFFFFFFULL, 12);
    out[37] = '}';
    return out;
}

std::string CurrentUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    return "uid" + std::to_string(geteuid());
}

}  // namespace hostdb
