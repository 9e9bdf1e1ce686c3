// Hex colour reading.
#include "engine/base/HexColor.h"

namespace kh {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseHexColor(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#') return false;
    const std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return false;
    int d[8];
    // Every digit is checked before out is assigned, so a bad one leaves the caller's colour as it
    // was.
    for (size_t k = 0; k < digits.size(); ++k)
        if ((d[k] = HexDigit(digits[k])) < 0) return false;
    if (digits.size() == 3) {
        // Dividing by 15 equals doubling the digit: 8 gives 8/15, the same as hex 88, 136/255.
        out = {static_cast<float>(d[0]) / 15.0f, static_cast<float>(d[1]) / 15.0f, static_cast<float>(d[2]) / 15.0f, 1};
        return true;
    }
    auto byte = [&](int at) { return static_cast<float>(d[at] * 16 + d[at + 1]) / 255.0f; };
    // d[6] and d[7] are set only for eight digits, so byte(6) must stay behind this test.
    out = {byte(0), byte(2), byte(4), digits.size() == 8 ? byte(6) : 1.0f};
    return true;
}

}  // namespace kh
