// An answer button's option index: its object's name, in decimal, as the quiz named the clone.
#pragma once
#include <charconv>
#include <string>

namespace kh {

// False when the name is not a whole decimal number.
inline bool ParseAnswerIndex(const std::string& name, int& index) {
    const char* end = name.data() + name.size();
    auto [at, ec] = std::from_chars(name.data(), end, index);
    return ec == std::errc() && at == end && !name.empty();
}

}  // namespace kh
