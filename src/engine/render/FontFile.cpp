// Checking a TrueType file's structure before stb_truetype reads it; stb_truetype itself is compiled here.
#include "engine/render/FontFile.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kh {

namespace {

namespace fs = std::filesystem;

// Reads a font file whole and accepts it only if its structure holds together. Load tests the
// file's kind and size, fills bytes_ and runs Check, which goes from the header to the table
// directory, the glyph locations, stb_truetype's own opening and last the character map. The order
// matters: U16 and U32 index without bounds tests, so earlier steps must establish the ranges
// later ones read. Any failure empties bytes_ and leaves fontOffset_ at -1.
uint16_t U16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would overflow a
    // signed int. The bytes 00 01 00 00 give 0x00010000.
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Offsets count from the start of the file. The found flag tells a table the directory never named
// from one that is present but empty.
struct Table {
    size_t offset = 0, length = 0;
    bool found = false;
};

// The sum of a table's big-endian 32-bit words, the last padded with zeros; the head table's
// checksum adjustment (its bytes 8 to 11) counts as zero.
uint32_t TableChecksum(const std::vector<unsigned char>& b, size_t offset, size_t length, bool head) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        if (head && i == 8) continue;
        uint32_t word = 0;
        // A table of 6 bytes takes two rounds; if its last two bytes are 12 34 in hex, the second
        // word is 0x12340000.
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? b[offset + i + k] : 0);
        // The sum wraps modulo 2^32, as the format defines it.
        sum += word;
    }
    return sum;
}

}  // namespace

bool FontFile::Load(const std::string& path, std::string& error, uint32_t firstRequired, uint32_t lastRequired) {
    // Dropped first, so a failed reload does not leave the previous font in place.
    bytes_.clear();
    fontOffset_ = -1;
    auto fail = [&](const std::string& why) {
        error = "font " + path + ": " + why;
        bytes_.clear();
        fontOffset_ = -1;
        return false;
    };
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return fail(fs::exists(path, ec) ? "not a regular file" : "no such file");
    const auto size = fs::file_size(path, ec);
    if (ec) return fail("cannot read its size: " + ec.message());
    // Tested before the buffer is sized, so an oversized file is never allocated for. The lower
    // bound also guarantees the 12-byte header that Check reads without a test.
    if (size < kMinBytes || size > kMaxBytes)
        return fail(std::to_string(size) + " bytes; a font has " + std::to_string(kMinBytes) + " to " +
                    std::to_string(kMaxBytes));
    std::ifstream in(path, std::ios::binary);
    bytes_.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(size)))
        return fail("cannot read it");
    std::string why;
    if (!Check(firstRequired, lastRequired, why)) return fail(why);
    return true;
}

bool FontFile::Check(uint32_t firstRequired, uint32_t lastRequired, std::string& why) {
    const std::vector<unsigned char>& b = bytes_;
    const size_t size = b.size();
    const uint32_t version = U32(b, 0);
    if (version != 0x00010000u && version != 0x74727565u /* 'true' */) {
        why = "not a TrueType font";
        return false;
    }
    const size_t tables = U16(b, 4);
    // The header takes 12 bytes and each record 16, so ten tables need 172 bytes.
    if (12 + 16 * tables > size) {
        why = "truncated: its table directory runs past the end";
        return false;
    }
    Table cmap, head, hhea, hmtx, loca, glyf, maxp;
    const std::pair<const char*, Table*> wanted[] = {{"cmap", &cmap}, {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx},
                                                     {"loca", &loca}, {"glyf", &glyf}, {"maxp", &maxp}};
    for (size_t t = 0; t < tables; ++t) {
        const size_t record = 12 + 16 * t;
        const std::string tag(reinterpret_cast<const char*>(&b[record]), 4);
        const size_t offset = U32(b, record + 8), length = U32(b, record + 12);
        // The offset is tested first so that the subtraction cannot wrap. In a file of 2000 bytes,
        // a table at 1900 may be at most 100 long.
        if (offset > size || length > size - offset) {
            why = "truncated: table '" + tag + "' runs past the end";
            return false;
        }
        // Comes after the range test because it reads every byte of the table. Tables not in the
        // wanted list must pass it too.
        if (TableChecksum(b, offset, length, tag == "head") != U32(b, record + 4)) {
            why = "corrupt: table '" + tag + "' fails its checksum";
            return false;
        }
        for (const auto& [name, table] : wanted)
            if (tag == name) *table = {offset, length, true};
    }
    for (const auto& [name, table] : wanted)
        if (!table->found) {
            why = std::string("no '") + name + "' table";
            return false;
        }
    // Covers the reads below at byte 50 of head and byte 4 of maxp.
    if (head.length < 54 || maxp.length < 6) {
        why = "its head or maxp table is too short";
        return false;
    }
    // Every glyph's outline must lie inside the glyf table.
    const size_t glyphs = U16(b, maxp.offset + 4);
    const bool longOffsets = U16(b, head.offset + 50) != 0;
    const size_t entry = longOffsets ? 4 : 2;
    // There is one entry more than there are glyphs, marking where the last one ends: 100 glyphs
    // with long offsets need 404 bytes.
    if (loca.length < (glyphs + 1) * entry) {
        why = "its glyph locations are fewer than its glyphs";
        return false;
    }
    size_t previous = 0;
    for (size_t g = 0; g <= glyphs; ++g) {
        const size_t at = loca.offset + g * entry;
        // Short entries hold half the real offset, so a stored 150 means byte 300.
        const size_t start = longOffsets ? U32(b, at) : size_t{U16(b, at)} * 2;
        // Starts that never decrease and never pass the table's end keep each glyph's span, from
        // its start to the next one's, inside the table.
        if (start < previous || start > glyf.length) {
            why = "glyph " + std::to_string(g) + " lies outside its glyf table";
            return false;
        }
        previous = start;
    }

    const int fontOffset = stbtt_GetFontOffsetForIndex(b.data(), 0);
    stbtt_fontinfo info;
    if (fontOffset < 0 || !stbtt_InitFont(&info, b.data(), fontOffset)) {
        why = "stb_truetype cannot open it";
        return false;
    }
    // The character map stb_truetype chose must lie inside the cmap table.
    const size_t map = static_cast<size_t>(info.index_map);
    // The 8 bytes leave room for the 32-bit length that some formats keep at byte 4 of the map.
    if (map < cmap.offset || map + 8 > cmap.offset + cmap.length) {
        why = "its character map lies outside its cmap table";
        return false;
    }
    const uint16_t format = U16(b, map);
    const size_t mapLength = format == 12 || format == 13 ? U32(b, map + 4) : U16(b, map + 2);
    if (mapLength > cmap.offset + cmap.length - map) {
        why = "its character map runs past its cmap table";
        return false;
    }
    // Index 0 is the font's missing-glyph entry. An empty range, with first above last, requires
    // nothing.
    for (uint32_t cp = firstRequired; cp <= lastRequired; ++cp)
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", cp);
            why = std::string("no glyph for ") + hex + ", which the game's text needs";
            return false;
        }
    fontOffset_ = fontOffset;
    return true;
}

}  // namespace kh
