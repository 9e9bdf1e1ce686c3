// Keeping the glyph texture in step with the glyph image, and text layout: alignment of the lines TextLayout breaks.
#include "platform/gl/FontAtlas.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdint>

#include "engine/render/FontFile.h"
#include "engine/render/TextLayout.h"
#include "platform/gl/GlTexture.h"
#include "platform/gl/QuadBatch.h"

namespace kh {

// GL ignores texture name 0, so an atlas that was never loaded needs no check here.
FontAtlas::~FontAtlas() { glDeleteTextures(1, &texture_); }

bool FontAtlas::Load(const FontFile& font, std::string& error) {
    if (!glyphs_.Load(font, error)) return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // one byte a pixel
    // Linear without mipmaps: glyphs are drawn at the size they were baked, on whole pixels.
    texture_ = UploadTexture(GL_R8, GL_RED, glyphs_.size(), glyphs_.size(), glyphs_.pixels().data(),
                             TextureFilter::Linear);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int first = 0, end = 0;
    glyphs_.TakeDirtyRows(first, end);  // all of it just went up
    return true;
}

void FontAtlas::Upload() {
    int first = 0, end = 0;
    if (!texture_ || !glyphs_.TakeDirtyRows(first, end)) return;
    const int n = glyphs_.size();
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, n, end - first, GL_RED, GL_UNSIGNED_BYTE,
                    glyphs_.pixels().data() + static_cast<size_t>(first) * static_cast<size_t>(n));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

bool FontAtlas::BakeAll(const std::vector<uint32_t>& codepoints, int bucket) {
    bool fitted = true;
    for (uint32_t cp : codepoints)
        if (cp != '\n' && !glyphs_.Find(cp, bucket)) fitted = false;
    return fitted;
}

void FontAtlas::Prepare(const std::vector<uint32_t>& codepoints, int bucket, QuadBatch& out) {
    if (!BakeAll(codepoints, bucket)) {
        // Full: what is already batched must draw from the image as it is before it starts again.
        Upload();
        out.Flush();
        glyphs_.Reset();
        BakeAll(codepoints, bucket);  // a glyph that does not fit even now is left out
    }
    Upload();
}

const GlyphAtlas::Glyph& FontAtlas::GlyphOf(uint32_t cp, int bucket) const {
    const GlyphAtlas::Glyph* g = glyphs_.Peek(cp, bucket);
    return g ? *g : none_;
}

void FontAtlas::AddText(const std::vector<uint32_t>& codepoints, const std::vector<Vec4>* colours, float px,
                        const Box2& box, TextAnchor anchor, const Vec4& colour, QuadBatch& out) {
    if (!glyphs_.loaded() || codepoints.empty()) return;
    const int bucket = GlyphAtlas::BucketPx(px);
    Prepare(codepoints, bucket, out);
    // Advances keep the asked size; the glyphs themselves are the bucket's, a few percent off at most,
    // and only scaled past the largest bucket.
    const float s = px / static_cast<float>(bucket);
    const float quadScale = px > GlyphAtlas::kMaxPx ? s : 1.0f;
    const float x0 = box.min.x, y0 = box.min.y, y1 = box.max.y;
    const float width = box.max.x - x0;
    BreakLines(
        codepoints, width, [&](uint32_t cp) { return GlyphOf(cp, bucket).advance * s; }, lines_);

    const Vec2 frac = AnchorFraction(anchor);
    const float lineH = glyphs_.ascent(px) - glyphs_.descent(px) + glyphs_.lineGap(px);
    const float blockH = lineH * static_cast<float>(lines_.size());
    const float top = y0 + (y1 - y0 - blockH) * frac.y + blockH;
    float baseline = top - glyphs_.ascent(px);
    for (const auto& [a, b] : lines_) {
        float w = 0;
        for (size_t i = a; i < b; ++i) w += GlyphOf(codepoints[i], bucket).advance * s;
        float pen = x0 + (width - w) * frac.x;
        const float base = std::round(baseline);
        for (size_t i = a; i < b; ++i) {
            const GlyphAtlas::Glyph& g = GlyphOf(codepoints[i], bucket);
            if (codepoints[i] != ' ' && g.x1 > g.x0) {
                const Vec4& c = colours && i < colours->size() ? (*colours)[i] : colour;
                // Whole pixels: a glyph baked at its size lands texel on pixel.
                const float left = std::round(pen);
                out.Add(texture_, true, left + g.x0 * quadScale, base - g.y1 * quadScale, left + g.x1 * quadScale,
                        base - g.y0 * quadScale, g.u0, g.v0, g.u1, g.v1, c);
            }
            pen += g.advance * s;
        }
        baseline -= lineH;
    }
}

}  // namespace kh
