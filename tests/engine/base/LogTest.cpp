// How user text is cut before it goes into an error or log line.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"

namespace kh {
namespace {

// Checks that CutForLog counts characters, not bytes, and never splits a valid one: text over the
// limit keeps its first 80 characters, followed by an ellipsis and the full count. Times builds
// inputs and expected results of exact length.
std::string Times(int n, const std::string& piece) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(CutForLog, KeepsShortTextAndCutsLongTextBetweenWholeCharacters) {
    const std::string e = "\xC3\xA9";             // é, two bytes
    const std::string star = "\xF0\x9F\x8C\x9F";  // four bytes
    const std::string more = "\u2026";
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    };
    // "multibyte across the cut" has 1 + 80 = 81 characters in 161 bytes, so "a" and 79 whole
    // two-byte characters stay. With the broken byte, 79 + 1 + 2 = 82 are counted and the first 80
    // end on that byte.
    const Case cases[] = {
        {"empty", "", ""},
        {"short", "Explode", "Explode"},
        {"exactly at the limit", Times(80, "a"), Times(80, "a")},
        {"one past the limit", Times(81, "a"), Times(80, "a") + more + "(81 chars)"},
        {"very long", Times(100000, "x"), Times(80, "x") + more + "(100000 chars)"},
        {"multibyte, more bytes than the limit but not more characters", Times(80, e), Times(80, e)},
        {"multibyte across the cut", "a" + Times(80, e), "a" + Times(79, e) + more + "(81 chars)"},
        {"four-byte characters", Times(90, star), Times(80, star) + more + "(90 chars)"},
        {"a broken byte counts as one character", Times(79, "a") + "\xFF" + "bc",
         Times(79, "a") + "\xFF" + more + "(82 chars)"},
        {"a sequence cut short counts byte by byte", Times(79, "a") + "\xE2\x80",
         Times(79, "a") + "\xE2" + more + "(81 chars)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(CutForLog(k.text), k.want);
    }
    // The limit can be passed in; the count still covers the whole text.
    EXPECT_EQ(CutForLog("abcdef", 3), "abc" + more + "(6 chars)");
}

}  // namespace
}  // namespace kh
