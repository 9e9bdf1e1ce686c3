// How the typed-answer quizzes compare what the child typed with the expected answer.
#pragma once
#include <string>
#include <string_view>

namespace kh {

// The picture quizzes lower-case what was typed (letters A to Z only: the names are plain English
// words) and then compare exactly; spaces count, so " cat" is not "cat". The name itself is taken
// as written, so a name with a capital can never match.
inline bool MatchesPictureName(std::string_view typed, std::string_view expected) {
    if (typed.size() != expected.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != expected[i]) return false;
    }
    return true;
}

}  // namespace kh
