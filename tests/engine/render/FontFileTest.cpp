// Checking the UI font file before anything bakes glyphs from it: the shipped font passes, and a missing, empty,
// truncated, corrupt or foreign file is refused with one line naming it and the reason.
#include "engine/render/FontFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "support/ScratchDir.h"

namespace kh {
namespace {

const std::string kShippedFont = std::string(KINHOLD_SOURCE_DIR) + "/content/" + FontFile::kContentPath;

std::string ShippedBytes() {
    std::ifstream in(kShippedFont, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t ReadU32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
}

// The offset of the table `tag` in a font's bytes.
size_t TableOffset(const std::string& font, const std::string& tag) {
    const size_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (size_t t = 0; t < tables; ++t)
        if (font.compare(12 + 16 * t, 4, tag) == 0) return ReadU32(font, 12 + 16 * t + 8);
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// Makes the checksum of the table `tag` match its bytes again, so a test reaches the checks behind it.
void RewriteChecksum(std::string& font, const std::string& tag) {
    const size_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (size_t t = 0; t < tables; ++t) {
        const size_t record = 12 + 16 * t;
        if (font.compare(record, 4, tag) != 0) continue;
        const size_t offset = ReadU32(font, record + 8), length = ReadU32(font, record + 12);
        uint32_t sum = 0;
        for (size_t i = 0; i < length; i += 4)
            for (size_t j = 0; j < 4; ++j)
                sum += (i + j < length ? static_cast<uint32_t>(static_cast<unsigned char>(font[offset + i + j])) : 0)
                       << (24 - 8 * j);
        for (int k = 0; k < 4; ++k) font[record + 4 + k] = static_cast<char>(sum >> (24 - 8 * k));
    }
}

TEST(FontFileTest, TheShippedFontPassesWithEveryGlyphTheGameNeeds) {
    FontFile font;
    std::string error;
    ASSERT_TRUE(font.Load(kShippedFont, error)) << error;
    EXPECT_EQ(font.bytes().size(), ShippedBytes().size());
    EXPECT_GE(font.fontOffset(), 0);
    // The atlas falls back to '?' and bakes Latin-1 as well; the check covers at least the ASCII text.
    EXPECT_TRUE(font.Load(kShippedFont, error, 0xA0, 0xFF)) << error;
}

TEST(FontFileTest, BadFilesAreRefusedWithOneLineNamingTheFile) {
    const test::ScratchDir dir("font-check");
    const std::string good = ShippedBytes();
    ASSERT_GT(good.size(), FontFile::kMinBytes);

    std::string garbage(good.size(), '\0');
    std::mt19937 random(7);
    for (char& c : garbage) c = static_cast<char>(random());

    std::string flipped = good;  // one byte of an outline changed
    flipped[TableOffset(good, "glyf") + 1000] ^= 0x10;

    std::string badLoca = good;  // a glyph location past the glyf table, its checksum made to match
    for (int k = 0; k < 4; ++k) badLoca[TableOffset(good, "loca") + 8 + k] = '\xff';
    RewriteChecksum(badLoca, "loca");

    std::string tooManyTables = good.substr(0, 2048);
    tooManyTables[4] = '\x7f';

    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "0 bytes"},
        {"tiny", good.substr(0, 100), "100 bytes"},
        {"truncated", good.substr(0, good.size() / 2), "truncated: table"},
        {"directory cut short", tooManyTables, "truncated: its table directory"},
        {"garbage", garbage, "not a TrueType font"},
        {"text", std::string(4096, 'a'), "not a TrueType font"},
        {"one byte changed", flipped, "table 'glyf' fails its checksum"},
        {"glyph outside glyf", badLoca, "lies outside its glyf table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path(std::string(c.name) + ".ttf");
        std::ofstream(path, std::ios::binary) << c.bytes;
        FontFile font;
        std::string error;
        EXPECT_FALSE(font.Load(path, error));
        EXPECT_EQ(error.find("font " + path + ": "), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_TRUE(font.bytes().empty());
    }
}

TEST(FontFileTest, WhatIsNotAFontFileOfASaneSizeIsRefusedBeforeReading) {
    const test::ScratchDir dir("font-file");
    const std::string huge = dir.path("huge.ttf");
    std::ofstream(huge, std::ios::binary).put('\0');
    std::filesystem::resize_file(huge, FontFile::kMaxBytes + 1);  // sparse: nothing written
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.path("missing.ttf"), "no such file"},
        {dir.MakeDir("folder.ttf"), "not a regular file"},
        {huge, std::to_string(FontFile::kMaxBytes + 1) + " bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FontFile font;
        std::string error;
        EXPECT_FALSE(font.Load(c.path, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(FontFileTest, AFontWithoutAGlyphTheGameNeedsIsRefused) {
    FontFile font;
    std::string error;
    // The shipped font has no Chinese: asking for one stands in for a font missing part of the text's range.
    EXPECT_FALSE(font.Load(kShippedFont, error, 0x4E00, 0x4E00));
    EXPECT_NE(error.find("no glyph for U+4E00"), std::string::npos) << error;
}

}  // namespace
}  // namespace kh
