// The UI font on the GPU: the glyph image as a texture, kept up to date as sizes are first drawn, and
// laying text out in a rectangle.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"

namespace kh {

class QuadBatch;
class FontFile;

class FontAtlas {
public:
    FontAtlas() = default;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;
    ~FontAtlas();

    // Needs the GL context current. Keeps the checked font to bake glyphs from as sizes are first
    // drawn, and makes the texture they go into. False with `error` when the atlas cannot be made.
    bool Load(const FontFile& font, std::string& error);

    // Lays `codepoints` out at `px` pixels in `box` (y up): lines break at '\n' and wrap at spaces,
    // and the block sits in the box as `anchor` says. Each glyph takes its colour from `colours`
    // (one a code point) when given, else `colour`. Glyphs are rasterised at (about) `px`, the first
    // time that size is drawn, and drawn 1:1 on whole pixels.
    void AddText(const std::vector<uint32_t>& codepoints, const std::vector<Vec4>* colours, float px, const Box2& box,
                 TextAnchor anchor, const Vec4& colour, QuadBatch& out);

    const GlyphAtlas& glyphs() const { return glyphs_; }

private:
    // Bakes what `codepoints` need at `bucket`; when the image fills up, draws what is pending,
    // starts the image again and bakes them once more.
    void Prepare(const std::vector<uint32_t>& codepoints, int bucket, QuadBatch& out);
    // Bakes each of `codepoints` not yet baked; false when one did not fit.
    bool BakeAll(const std::vector<uint32_t>& codepoints, int bucket);
    void Upload();
    const GlyphAtlas::Glyph& GlyphOf(uint32_t cp, int bucket) const;

    unsigned texture_ = 0;
    GlyphAtlas glyphs_;
    GlyphAtlas::Glyph none_;  // drawn for a glyph that did not fit even in an empty image
    // Each line's code points, [first, end); kept to avoid allocating each frame.
    std::vector<std::pair<size_t, size_t>> lines_;
};

}  // namespace kh
