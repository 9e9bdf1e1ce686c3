// UTF-8 reading and writing shared by text fields, typed input and dialogue typing.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kh {

struct Utf8Char {
    char32_t codePoint = 0xFFFD;
    size_t bytes = 1;
    bool valid = false;
    // UTF-16 code units the character takes (text lengths are counted in these).
    int units() const { return codePoint >= 0x10000 ? 2 : 1; }
};

// The character starting at byte `i` (below s.size()). A broken, cut-short, overlong or surrogate
// sequence reads as one invalid byte standing for U+FFFD, so a reader resynchronises on the next.
inline Utf8Char DecodeUtf8(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1, true};
    const int extra = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    const Utf8Char broken{};
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return broken;
    char32_t codePoint = extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k <= extra; ++k) {
        const auto continuation = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((continuation & 0xC0) != 0x80) return broken;
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};  // shortest forms only
    if (codePoint < kMin[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return broken;
    return {codePoint, static_cast<size_t>(extra) + 1, true};
}

inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace kh
