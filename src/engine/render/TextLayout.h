// Where a text breaks into lines in a box, and how much room it takes: lines break at '\n' and wrap
// at the last space before a line would pass the box's width. The window draws text by these lines,
// and the content checks measure labels with the same rules, so a text that fits here fits on screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kh {

class GlyphAtlas;

// Breaks `codepoints` into lines [first, end) no wider than `width` where a space allows;
// `advance(cp)` is a code point's width at the drawn size. A word longer than the box stays whole.
template <class Advance>
void BreakLines(const std::vector<uint32_t>& codepoints, float width, Advance&& advance,
                std::vector<std::pair<size_t, size_t>>& lines) {
    lines.clear();
    size_t lineStart = 0, lastSpace = SIZE_MAX;
    float lineW = 0, atSpace = 0;
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const uint32_t cp = codepoints[i];
        if (cp == '\n') {
            lines.push_back({lineStart, i});
            lineStart = i + 1;
            lineW = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        if (cp == ' ') {
            lastSpace = i;
            atSpace = lineW;
        }
        lineW += advance(cp);
        if (lineW > width + 0.5f && lastSpace != SIZE_MAX && lastSpace > lineStart) {
            lines.push_back({lineStart, lastSpace});
            lineStart = lastSpace + 1;
            lineW -= atSpace + advance(' ');
            lastSpace = SIZE_MAX;
        }
    }
    lines.push_back({lineStart, codepoints.size()});
}

// The room a text takes when laid out in a box `width` wide at `px` pixels, with the game's font.
struct TextExtent {
    size_t lines = 0;
    float width = 0;   // of the widest line
    float height = 0;  // of all the lines, which the block is aligned in its box by
    // Where the glyphs' ink starts and ends below the block's top edge. The font's line is taller than
    // its letters (room for accents), so big single-line labels are judged by their ink.
    float inkTop = 0, inkBottom = 0;
};

// Measures `text` (UTF-8) as the window lays it out; glyphs are baked into `glyphs` as needed.
TextExtent MeasureText(GlyphAtlas& glyphs, std::string_view text, float px, float width);

}  // namespace kh
