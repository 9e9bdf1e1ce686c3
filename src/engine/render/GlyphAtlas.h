// The UI font's glyphs rasterised at the pixel size text is drawn at, baked on first use into one
// coverage image a window uploads. Sizes are grouped into buckets close enough to draw at 1:1; when
// the image fills up it starts again empty, so its memory never grows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kh {

class FontFile;

class GlyphAtlas {
public:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad in pixels at the bucket's size, y down from the baseline
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
    };

    static constexpr int kDefaultSize = 2048;  // 4 MiB of coverage: the title at 2560x1440 and every label
    static constexpr int kMinPx = 6, kMaxPx = 256;

    GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    ~GlyphAtlas();

    // Keeps a copy of the checked font's bytes, and a `size` x `size` image. False with `error` when
    // the font was not checked or the size is unusable.
    bool Load(const FontFile& font, std::string& error, int size = kDefaultSize);
    bool loaded() const { return !bytes_.empty(); }

    // The size glyphs for text drawn at `px` pixels are baked at: whole pixels up to 32, then steps of
    // 2, 4 and 8, each within a few percent of `px`, between kMinPx and kMaxPx.
    static int BucketPx(float px);

    // The glyph of `cp` at `bucketPx` (a BucketPx result), baked now if it was not; a code point the
    // game does not draw, or the font lacks, gives '?'. Null when the image is full: Reset, then ask again.
    const Glyph* Find(uint32_t cp, int bucketPx);
    // As Find, but never bakes: null when the glyph is not in the image.
    const Glyph* Peek(uint32_t cp, int bucketPx) const;

    // Forgets every glyph and clears the image.
    void Reset();
    // Counts resets, so a caller can tell its glyphs went away.
    uint32_t generation() const { return generation_; }

    // Line metrics at a pixel size, y up: the ascent is above the baseline, the descent (negative) below.
    float ascent(float px) const { return ascent_ * px; }
    float descent(float px) const { return descent_ * px; }
    float lineGap(float px) const { return lineGap_ * px; }

    int size() const { return size_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The rows [first, end) written since the last call; false when none were.
    bool TakeDirtyRows(int& first, int& end);
    size_t bakedGlyphs() const { return baked_; }
    // Rows from the top that shelves take up so far.
    int usedRows() const { return nextShelfY_; }

private:
    struct Shelf {
        int y, height, x;
    };
    struct Bucket {
        std::vector<Glyph> glyphs;   // by slot
        std::vector<uint8_t> baked;  // by slot
    };

    // The slot of a code point in the ranges the game draws; -1 outside them.
    int SlotOf(uint32_t cp) const;
    bool Bake(uint32_t cp, int px, Glyph& out);
    bool Place(int w, int h, int& x, int& y);

    struct Face;
    std::unique_ptr<Face> face_;
    std::vector<unsigned char> bytes_;
    int size_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    int nextShelfY_ = 0;
    int dirtyFirst_ = 0, dirtyEnd_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges_;  // [first, end) code points
    std::vector<int> rangeSlots_;                        // the slot of each range's first code point
    int slots_ = 0, fallbackSlot_ = 0;
    std::vector<Bucket> buckets_;  // by bucket index, made on first use
    float ascent_ = 0, descent_ = 0, lineGap_ = 0, unitScale_ = 0;
    uint32_t generation_ = 0;
    size_t baked_ = 0;
};

}  // namespace kh
