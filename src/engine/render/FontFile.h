// The UI font file, read whole and checked before any glyph is baked from it: the rasteriser trusts
// its input, so a missing, empty, truncated or corrupt font must stop here with one clear line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kh {

class FontFile {
public:
    // Where the game's font lives under the content folder.
    static constexpr const char* kContentPath = "fonts/DejaVuSans.ttf";
    static constexpr size_t kMinBytes = 1024, kMaxBytes = 32u << 20;
    // The game's text is printable ASCII; each of these must have a glyph.
    static constexpr uint32_t kFirstRequired = 0x20, kLastRequired = 0x7E;

    // Reads and checks `path`: a regular file of a sane size, a TrueType font whose table directory,
    // table checksums, glyph locations and character map hold together, that stb_truetype opens, with
    // a glyph for every code point from `firstRequired` to `lastRequired`. False with `error` (one line
    // naming the file) otherwise, and then holds nothing.
    bool Load(const std::string& path, std::string& error, uint32_t firstRequired = kFirstRequired,
              uint32_t lastRequired = kLastRequired);

    // The checked font's bytes, and the offset of its font in them for stb_truetype.
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    int fontOffset() const { return fontOffset_; }

private:
    bool Check(uint32_t firstRequired, uint32_t lastRequired, std::string& why);

    std::vector<unsigned char> bytes_;
    int fontOffset_ = -1;
};

}  // namespace kh
