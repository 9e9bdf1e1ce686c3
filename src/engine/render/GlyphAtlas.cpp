// Baking glyphs one at a time with stb_truetype into shelves of one coverage image.
#include "engine/render/GlyphAtlas.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/render/FontFile.h"

namespace kh {

namespace {

// Every bucket size, ascending: 6..32 by 1, 34..64 by 2, 68..128 by 4, 136..256 by 8.
constexpr auto kBuckets = [] {
    // The steps give 27, 16, 16 and 16 sizes, 75 in all. The array's length must follow any change
    // to them, since leftover zeros at the end would break the ascending order that lower_bound
    // relies on.
    std::array<int, 75> b{};
    size_t n = 0;
    for (int px = GlyphAtlas::kMinPx; px <= 32; ++px) b[n++] = px;
    for (int px = 34; px <= 64; px += 2) b[n++] = px;
    for (int px = 68; px <= 128; px += 4) b[n++] = px;
    for (int px = 136; px <= GlyphAtlas::kMaxPx; px += 8) b[n++] = px;
    return b;
}();

size_t BucketIndex(int bucketPx) {
    // Rounding again means that a size which is no bucket still gives a valid index: 33 goes to
    // 32, at index 26.
    const int px = GlyphAtlas::BucketPx(static_cast<float>(bucketPx));
    return static_cast<size_t>(std::lower_bound(kBuckets.begin(), kBuckets.end(), px) - kBuckets.begin());
}

// Latin text, the punctuation the game's strings use, and the replacement character.
constexpr std::pair<uint32_t, uint32_t> kRanges[] = {
    {32, 127}, {160, 384}, {0x2010, 0x2027}, {0x20AC, 0x20AD}, {0x2190, 0x2194}, {0x2713, 0x2715}, {0xFFFD, 0xFFFE}};

constexpr int kPad = 1;  // empty pixels around each glyph, so linear filtering never bleeds a neighbour in

}  // namespace

// The stb_truetype state keeps a pointer to the font data instead of a copy, so bytes_ must stay
// unchanged for as long as this is used.
struct GlyphAtlas::Face {
    stbtt_fontinfo info{};
};

// Defaulted here and not in the header, because unique_ptr needs the complete Face to destroy it.
GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

int GlyphAtlas::BucketPx(float px) {
    if (!(px > kMinPx)) return kMinPx;  // NaN too
    if (px >= kMaxPx) return kMaxPx;
    // The two tests above leave px strictly between the first and last bucket, so both neighbours
    // exist.
    const auto above = std::lower_bound(kBuckets.begin(), kBuckets.end(), px);
    const auto below = above - 1;
    // A tie goes to the smaller size: 70 gives 68, while 71 gives 72.
    return px - static_cast<float>(*below) <= static_cast<float>(*above) - px ? *below : *above;
}

bool GlyphAtlas::Load(const FontFile& font, std::string& error, int size) {
    if (size < 64 || size > 8192) {
        error = "glyph atlas: unusable size " + std::to_string(size);
        return false;
    }
    auto face = std::make_unique<Face>();
    // Copied before stb_truetype is initialised, so that the face points into this object's bytes
    // and not into the FontFile, which may go away.
    bytes_ = font.bytes();
    if (bytes_.empty() || !stbtt_InitFont(&face->info, bytes_.data(), font.fontOffset())) {
        bytes_.clear();
        error = "the font was not checked";
        return false;
    }
    face_ = std::move(face);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
    // The scale for a height of one pixel, so metrics and glyph scales at other sizes are a
    // multiplication. A font 2000 units high gives 0.0005, which is 0.01 at 20 pixels.
    unitScale_ = stbtt_ScaleForPixelHeight(&face_->info, 1.0f);
    ascent_ = static_cast<float>(ascent) * unitScale_;
    descent_ = static_cast<float>(descent) * unitScale_;
    lineGap_ = static_cast<float>(gap) * unitScale_;

    ranges_.clear();
    rangeSlots_.clear();
    slots_ = 0;
    // Ranges are laid end to end in slot numbers: the first has 95 code points, so 160, which
    // opens the second, gets slot 95.
    for (const auto& range : kRanges) {
        ranges_.push_back(range);
        rangeSlots_.push_back(slots_);
        slots_ += static_cast<int>(range.second - range.first);
    }
    // Needs the ranges filled in above; '?' must be in one of them, since this slot is used as an
    // index without a test.
    fallbackSlot_ = SlotOf('?');
    size_ = size;
    pixels_.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    shelves_.clear();
    shelves_.reserve(256);
    buckets_.clear();
    buckets_.resize(kBuckets.size());
    nextShelfY_ = 0;
    dirtyFirst_ = 0;
    dirtyEnd_ = size;  // the whole image, cleared, goes up first
    baked_ = 0;
    return true;
}

int GlyphAtlas::SlotOf(uint32_t cp) const {
    for (size_t r = 0; r < ranges_.size(); ++r)
        if (cp >= ranges_[r].first && cp < ranges_[r].second)
            return rangeSlots_[r] + static_cast<int>(cp - ranges_[r].first);
    return -1;
}

const GlyphAtlas::Glyph* GlyphAtlas::Peek(uint32_t cp, int bucketPx) const {
    if (!loaded()) return nullptr;
    int slot = SlotOf(cp);
    if (slot < 0) slot = fallbackSlot_;
    const Bucket& b = buckets_[BucketIndex(bucketPx)];
    if (b.baked.empty() || !b.baked[static_cast<size_t>(slot)]) return nullptr;
    return &b.glyphs[static_cast<size_t>(slot)];
}

// A returned pointer stays good while other glyphs are baked, because a bucket's glyph array is
// sized once. After a Reset the glyph it points to no longer matches the image.
const GlyphAtlas::Glyph* GlyphAtlas::Find(uint32_t cp, int bucketPx) {
    if (!loaded()) return nullptr;
    int slot = SlotOf(cp);
    if (slot < 0) {
        slot = fallbackSlot_;
        cp = '?';
    }
    const size_t index = BucketIndex(bucketPx);
    Bucket& b = buckets_[index];
    if (b.baked.empty()) {  // the first text at this size
        b.glyphs.resize(static_cast<size_t>(slots_));
        b.baked.assign(static_cast<size_t>(slots_), 0);
    }
    const size_t s = static_cast<size_t>(slot);
    if (b.baked[s]) return &b.glyphs[s];
    // On failure the baked flag stays 0, so the same request bakes afresh once Reset has made
    // room.
    if (!Bake(cp, kBuckets[index], b.glyphs[s])) return nullptr;
    b.baked[s] = 1;
    ++baked_;
    return &b.glyphs[s];
}

bool GlyphAtlas::Bake(uint32_t cp, int px, Glyph& out) {
    const stbtt_fontinfo& info = face_->info;
    int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    if (glyph == 0) glyph = stbtt_FindGlyphIndex(&info, '?');  // a code point the font lacks shows as '?'
    const float scale = unitScale_ * static_cast<float>(px);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &ix0, &iy0, &ix1, &iy1);
    const int w = std::max(ix1 - ix0, 0), h = std::max(iy1 - iy0, 0);
    int x = 0, y = 0;
    // A glyph with no outline, such as a space, takes no room in the image and keeps only its
    // advance.
    if (w > 0 && h > 0) {
        // Padding goes on both sides, so a glyph of 10 by 12 takes 12 by 14; x and y then move
        // inside it.
        if (!Place(w + 2 * kPad, h + 2 * kPad, x, y)) return false;
        x += kPad;
        y += kPad;
        // The stride is the image's width, so the glyph is drawn straight into its place without a
        // temporary bitmap.
        stbtt_MakeGlyphBitmap(&info, pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(size_) + x, w, h,
                              size_, scale, scale, glyph);
        // Only the glyph's own rows are marked, as its padding is still zero from the last clear.
        dirtyFirst_ = std::min(dirtyFirst_, y);
        dirtyEnd_ = std::max(dirtyEnd_, y + h);
    }
    const float inv = 1.0f / static_cast<float>(size_);
    // The quad stays in pixels relative to the pen position, while the texture coordinates are
    // divided by the image size to run from 0 to 1.
    out = {static_cast<float>(ix0),         static_cast<float>(iy0),         static_cast<float>(ix0 + w),
           static_cast<float>(iy0 + h),     static_cast<float>(x) * inv,     static_cast<float>(y) * inv,
           static_cast<float>(x + w) * inv, static_cast<float>(y + h) * inv, static_cast<float>(advance) * scale};
    return true;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w > size_ || h > size_) return false;
    // The first shelf that fits without wasting more than a quarter of its height.
    for (Shelf& s : shelves_)
        if (s.height >= h && s.height <= h + h / 4 + 2 && s.x + w <= size_) {
            x = s.x;
            y = s.y;
            s.x += w;
            return true;
        }
    // Shelves are stacked downwards and none is ever freed singly, so only Reset or Load wins room
    // back.
    if (nextShelfY_ + h > size_) return false;
    shelves_.push_back({nextShelfY_, h, w});
    x = 0;
    y = nextShelfY_;
    nextShelfY_ += h;
    return true;
}

void GlyphAtlas::Reset() {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    shelves_.clear();
    // Only the flags are cleared; the glyph arrays keep their size and are overwritten as glyphs
    // are baked again.
    for (Bucket& b : buckets_) std::fill(b.baked.begin(), b.baked.end(), uint8_t{0});
    nextShelfY_ = 0;
    dirtyFirst_ = 0;
    // The cleared rows must be uploaded too, or old glyphs would remain in the padding around new
    // ones.
    dirtyEnd_ = size_;
    baked_ = 0;
    ++generation_;
}

bool GlyphAtlas::TakeDirtyRows(int& first, int& end) {
    if (dirtyEnd_ <= dirtyFirst_) return false;
    first = dirtyFirst_;
    end = dirtyEnd_;
    // This empty range lets the min and max in Bake take the next glyph's rows as they are: rows
    // 40 to 51 give first 40 and end 52.
    dirtyFirst_ = size_;
    dirtyEnd_ = 0;
    return true;
}

}  // namespace kh
