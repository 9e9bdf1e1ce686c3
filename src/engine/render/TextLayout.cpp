// Measuring a text as the window lays it out.
#include "engine/render/TextLayout.h"

#include <algorithm>

#include "engine/base/Utf8.h"
#include "engine/render/GlyphAtlas.h"

namespace kh {

// Breaks the text first, then walks the resulting lines again, because BreakLines returns only
// index ranges and no widths. Empty text still yields one empty line, so it has one line's height,
// zero width and zero ink bounds.
TextExtent MeasureText(GlyphAtlas& glyphs, std::string_view text, float px, float width) {
    std::vector<uint32_t> codepoints;
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8(text, i);
        i += c.bytes;
        codepoints.push_back(c.codePoint);
    }
    const int bucket = GlyphAtlas::BucketPx(px);
    // Scales bucket advances to the asked size: if 30 px fell in a 32 px bucket, s would be 0.9375
    // and an advance of 16 would count as 15.
    const float s = px / static_cast<float>(bucket);
    auto advance = [&](uint32_t cp) {
        const GlyphAtlas::Glyph* g = glyphs.Find(cp, bucket);
        if (!g) {
            glyphs.Reset();  // the image is full: start it again
            g = glyphs.Find(cp, bucket);
        }
        // A glyph still missing after the reset takes no width.
        return g ? g->advance * s : 0.0f;
    };
    std::vector<std::pair<size_t, size_t>> lines;
    BreakLines(codepoints, width, advance, lines);
    TextExtent extent;
    extent.lines = lines.size();
    const float lineH = glyphs.ascent(px) - glyphs.descent(px) + glyphs.lineGap(px);
    extent.height = lineH * static_cast<float>(lines.size());
    // Glyph quads are the bucket's, scaled only past the largest bucket, as the window draws them.
    const float quadScale = px > GlyphAtlas::kMaxPx ? s : 1.0f;
    bool inked = false;
    float baseline = glyphs.ascent(px);
    for (const auto& [a, b] : lines) {
        float w = 0;
        for (size_t i = a; i < b; ++i) {
            w += advance(codepoints[i]);
            // Looked up after advance(), since a reset there may have dropped glyphs found
            // earlier.
            const GlyphAtlas::Glyph* g = glyphs.Peek(codepoints[i], bucket);
            if (!g || codepoints[i] == ' ' || g->x1 <= g->x0) continue;
            const float top = baseline + g->y0 * quadScale, bottom = baseline + g->y1 * quadScale;
            // The first inked glyph sets both bounds; taking the minimum with the initial 0 would
            // hold inkTop at 0 or above it.
            extent.inkTop = inked ? std::min(extent.inkTop, top) : top;
            extent.inkBottom = inked ? std::max(extent.inkBottom, bottom) : bottom;
            inked = true;
        }
        extent.width = std::max(extent.width, w);
        baseline += lineH;
    }
    return extent;
}

}  // namespace kh
