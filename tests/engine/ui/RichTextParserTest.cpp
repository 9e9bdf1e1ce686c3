// Tests of the rich-text markup reader: runs with their styles, and the visible text.
#include "engine/ui/RichTextParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace kh {
namespace {

// One run as "text{flags}": b, i, c=rrggbbaa, s=size; runs joined by '|'.
std::string Describe(const std::vector<RichTextParser::Run>& runs) {
    std::string out;
    for (const RichTextParser::Run& run : runs) {
        if (!out.empty()) out += '|';
        out += run.text;
        std::string flags;
        auto add = [&](const std::string& f) { flags += (flags.empty() ? "" : " ") + f; };
        if (run.style.bold) add("b");
        if (run.style.italic) add("i");
        if (run.style.hasColor) {
            const Color& c = run.style.color;
            char hex[9];
            auto byte = [](float v) { return static_cast<unsigned>(std::lround(v * 255)); };
            std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
            add(std::string("c=") + hex);
        }
        if (run.style.size > 0) {
            char size[16];
            std::snprintf(size, sizeof size, "%g", run.style.size);
            add(std::string("s=") + size);
        }
        out += "{" + flags + "}";
    }
    return out;
}

TEST(RichTextParserTest, SplitsIntoStyledRunsAndAgreesWithTheVisibleText) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Hello", "Hello{}"},
        {"<b>Gold</b> x3", "Gold{b}| x3{}"},
        {"<b></b><i></i>", ""},
        // Each kind nests on its own, whatever lies between.
        {"<color=#ff0000>a<color=#00ff00>b</color>c</color>d", "a{c=ff0000ff}|b{c=00ff00ff}|c{c=ff0000ff}|d{}"},
        {"<color=red><b>x</color>y</b>z", "x{b c=ff0000ff}|y{b}|z{}"},
        {"<b><b>x</b>y</b>z", "x{b}|y{b}|z{}"},
        {"<size=40>a<size=20>b</size>c</size>", "a{s=40}|b{s=20}|c{s=40}"},
        // Unclosed tags style the rest; stray closing tags do nothing.
        {"<i>open <color=#00f>blue", "open {i}|blue{i c=0000ffff}"},
        {"</b></i></color></size>plain", "plain{}"},
        // Colour values: hex forms, names, quotes; an unreadable one is still markup and changes nothing.
        {"<color=#ff000080>half</color>", "half{c=ff000080}"},
        {"<color=green>g</color><color=yellow>y</color>", "g{c=008000ff}|y{c=ffeb04ff}"},
        {"<color=\"#0f0\">q</color><color='blue'>r</color>", "q{c=00ff00ff}|r{c=0000ffff}"},
        {"<color=nope>x</color>y<color=#12345>z", "x{}|y{}|z{}"},
        {"<color=#f00>a<color=bad>b</color>c", "a{c=ff0000ff}|b{c=ff0000ff}|c{c=ff0000ff}"},
        // Sizes: numbers above 0, else the size stays.
        {"<size=12.5>s</size><size=-3>n</size><size=big>w</size>", "s{s=12.5}|n{}|w{}"},
        // Not markup: kept as text.
        {"<u>not ours</u>", "<u>not ours</u>{}"},
        {"<B>x</B><b=1>y", "<B>x</B><b=1>y{}"},
        {"<color=>e</color=x>", "<color=>e</color=x>{}"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2{}"},
        {"a <b <b>c", "a <b {}|c{b}"},
        {"<b", "<b{}"},
        // UTF-8 passes through whole, broken bytes included.
        {"<color=#fff>\xC3\xA9\xE4\xB8\xAD\xE2\x9C\x93</color>\xC3\xBC",
         "\xC3\xA9\xE4\xB8\xAD\xE2\x9C\x93{c=ffffffff}|\xC3\xBC{}"},
        {"\xC3<b>\xE2\x9C</b>", "\xC3{}|\xE2\x9C{b}"},
    };
    RichTextParser parser;
    for (const auto& [marked, expected] : cases) {
        const auto& runs = parser.Split(marked);
        EXPECT_EQ(Describe(runs), expected) << marked;
        std::string joined;
        for (const auto& run : runs) joined += run.text;
        EXPECT_EQ(RichTextParser::VisibleText(marked), joined) << marked;
    }
}

TEST(RichTextParserTest, RunsViewTheStringAndTheBuffersAreReused) {
    const std::string marked = "<b>one</b> two <color=#abc>three</color>";
    RichTextParser parser;
    const auto& first = parser.Split(marked);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1].text.data(), marked.data() + 10) << "a view, not a copy";
    const auto* storage = first.data();
    for (int frame = 0; frame < 3; ++frame) {
        const auto& again = parser.Split(marked);
        EXPECT_EQ(again.data(), storage) << "the same buffer, frame after frame";
        EXPECT_EQ(Describe(again), "one{b}| two {}|three{c=aabbccff}");
    }
    EXPECT_TRUE(parser.Split("").empty()) << "a new split forgets the last";
}

}  // namespace
}  // namespace kh
