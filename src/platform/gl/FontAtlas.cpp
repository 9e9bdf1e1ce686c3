// Baking the font with stb_truetype, and text layout: line breaks, wrapping and alignment.
#include "platform/gl/FontAtlas.h"

#include <GLES3/gl3.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdint>

#include "engine/render/FontFile.h"
#include "platform/gl/GlTexture.h"
#include "platform/gl/QuadBatch.h"

namespace kh {

namespace {

constexpr int kAtlasSize = 1024;

}  // namespace

FontAtlas::~FontAtlas() { glDeleteTextures(1, &texture_); }

bool FontAtlas::Load(const FontFile& font, std::string& error) {
    const unsigned char* ttf = font.bytes().data();
    stbtt_fontinfo info;
    if (font.bytes().empty() || !stbtt_InitFont(&info, ttf, font.fontOffset())) {
        error = "the font was not checked";
        return false;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, bakedPx_);
    ascent_ = ascent * scale;
    descent_ = descent * scale;
    lineGap_ = gap * scale;

    // Latin text, the punctuation the game's strings use, and the replacement character.
    const std::pair<uint32_t, uint32_t> wanted[] = {{32, 127},        {160, 384},       {0x2010, 0x2027},
                                                    {0x20AC, 0x20AD}, {0x2190, 0x2194}, {0x2713, 0x2715},
                                                    {0xFFFD, 0xFFFE}};
    std::vector<stbtt_packedchar> packed;
    std::vector<stbtt_pack_range> packRanges;
    size_t total = 0;
    for (const auto& [first, end] : wanted) total += end - first;
    packed.resize(total);
    size_t at = 0;
    for (const auto& [first, end] : wanted) {
        stbtt_pack_range pr{};
        pr.font_size = bakedPx_;
        pr.first_unicode_codepoint_in_range = static_cast<int>(first);
        pr.num_chars = static_cast<int>(end - first);
        pr.chardata_for_range = packed.data() + at;
        packRanges.push_back(pr);
        ranges_.push_back({first, static_cast<uint32_t>(at)});
        rangeEnds_.push_back(end);
        at += end - first;
    }
    std::vector<unsigned char> atlas(kAtlasSize * kAtlasSize);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
        error = "cannot start the glyph atlas";
        return false;
    }
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_PackFontRanges(&pc, ttf, 0, packRanges.data(), static_cast<int>(packRanges.size()));
    stbtt_PackEnd(&pc);

    glyphs_.resize(total);
    for (size_t k = 0; k < total; ++k) {
        const stbtt_packedchar& p = packed[k];
        glyphs_[k] = {p.xoff,
                      p.yoff,
                      p.xoff2,
                      p.yoff2,
                      p.x0 / float(kAtlasSize),
                      p.y0 / float(kAtlasSize),
                      p.x1 / float(kAtlasSize),
                      p.y1 / float(kAtlasSize),
                      p.xadvance};
    }
    fallbackGlyph_ = '?' - 32;  // in the first range

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // one byte a pixel
    texture_ = UploadTexture(GL_R8, GL_RED, kAtlasSize, kAtlasSize, atlas.data(), TextureFilter::Mipmapped);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

const FontAtlas::Glyph& FontAtlas::GlyphOf(uint32_t cp) const {
    for (size_t r = 0; r < ranges_.size(); ++r)
        if (cp >= ranges_[r].first && cp < rangeEnds_[r]) return glyphs_[ranges_[r].second + (cp - ranges_[r].first)];
    return glyphs_[fallbackGlyph_];
}

void FontAtlas::AddText(const std::vector<uint32_t>& codepoints, const std::vector<Vec4>* colours, float px,
                        const Box2& box, TextAnchor anchor, const Vec4& colour, QuadBatch& out) {
    if (glyphs_.empty()) return;  // not loaded
    const float x0 = box.min.x, y0 = box.min.y, y1 = box.max.y;
    const float s = px / bakedPx_;
    const float width = box.max.x - x0;
    lines_.clear();
    size_t lineStart = 0, lastSpace = SIZE_MAX;
    float lineW = 0, atSpace = 0;
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const uint32_t cp = codepoints[i];
        if (cp == '\n') {
            lines_.push_back({lineStart, i});
            lineStart = i + 1;
            lineW = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        if (cp == ' ') {
            lastSpace = i;
            atSpace = lineW;
        }
        lineW += GlyphOf(cp).advance * s;
        if (lineW > width + 0.5f && lastSpace != SIZE_MAX && lastSpace > lineStart) {
            lines_.push_back({lineStart, lastSpace});
            lineStart = lastSpace + 1;
            lineW -= atSpace + GlyphOf(' ').advance * s;
            lastSpace = SIZE_MAX;
        }
    }
    lines_.push_back({lineStart, codepoints.size()});

    const Vec2 frac = AnchorFraction(anchor);
    const float lineH = (ascent_ - descent_ + lineGap_) * s;
    const float blockH = lineH * static_cast<float>(lines_.size());
    const float top = y0 + (y1 - y0 - blockH) * frac.y + blockH;
    float baseline = top - ascent_ * s;
    for (const auto& [a, b] : lines_) {
        float w = 0;
        for (size_t i = a; i < b; ++i) w += GlyphOf(codepoints[i]).advance * s;
        float pen = std::round(x0 + (width - w) * frac.x);
        const float base = std::round(baseline);
        for (size_t i = a; i < b; ++i) {
            const Glyph& g = GlyphOf(codepoints[i]);
            if (codepoints[i] != ' ') {
                const Vec4& c = colours && i < colours->size() ? (*colours)[i] : colour;
                out.Add(texture_, true, pen + g.x0 * s, base - g.y1 * s, pen + g.x1 * s, base - g.y0 * s, g.u0, g.v0,
                        g.u1, g.v1, c);
            }
            pen += g.advance * s;
        }
        baseline -= lineH;
    }
}

}  // namespace kh
