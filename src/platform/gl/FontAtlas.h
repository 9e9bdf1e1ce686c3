// The UI font: glyphs baked once into an atlas texture, their metrics, and laying text out in a rectangle.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"

namespace kh {

class QuadBatch;
class FontFile;

class FontAtlas {
public:
    struct Glyph {
        float x0, y0, x1, y1;  // quad at the baked size, y down from the baseline
        float u0, v0, u1, v1;
        float advance;
    };

    FontAtlas() = default;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;
    ~FontAtlas();

    // Needs the GL context current. Bakes the checked font's glyphs for the ranges the game's strings
    // use into a texture. False with `error` when the atlas cannot be made.
    bool Load(const FontFile& font, std::string& error);

    // The glyph of a code point; '?' for one outside the baked ranges.
    const Glyph& GlyphOf(uint32_t codepoint) const;

    // Lays `codepoints` out at `px` pixels in `box` (y up): lines break at '\n' and wrap at spaces,
    // and the block sits in the box as `anchor` says. Each glyph takes its colour from `colours`
    // (one a code point) when given, else `colour`.
    void AddText(const std::vector<uint32_t>& codepoints, const std::vector<Vec4>* colours, float px, const Box2& box,
                 TextAnchor anchor, const Vec4& colour, QuadBatch& out);

private:
    unsigned texture_ = 0;
    // Glyphs by code point for the ranges baked.
    std::vector<Glyph> glyphs_;
    std::vector<std::pair<uint32_t, uint32_t>> ranges_;  // first code point, first glyph index
    std::vector<uint32_t> rangeEnds_;
    float bakedPx_ = 48, ascent_ = 0, descent_ = 0, lineGap_ = 0;
    size_t fallbackGlyph_ = 0;
    // Each line's code points, [first, end); kept to avoid allocating each frame.
    std::vector<std::pair<size_t, size_t>> lines_;
};

}  // namespace kh
