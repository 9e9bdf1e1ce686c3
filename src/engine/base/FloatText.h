// Floats to and from text in the C locale, shortest round-trip form. std::from_chars and std::to_chars
// for floats are missing from older libc++ (the web build's); there the C library stands in.
#pragma once
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kh {

// The whole of `text` as a float (no spaces, no '+', no hex), or nothing.
inline std::optional<float> ParseFloatText(std::string_view text) {
    float value = 0;
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
#else
    if (text.empty() || text.size() > 64 || text.front() == '+' || text.front() == ' ' ||
        text.find_first_of("xX \t\n") != std::string_view::npos)
        return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
#endif
    return value;
}

// The shortest text that reads back as `value`.
inline std::string FormatFloat(float value) {
    char buffer[32];
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
#else
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
#endif
}

}  // namespace kh
