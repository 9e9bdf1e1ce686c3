// Reads rich-text markup: <b>, <i>, <color=...>, <size=n> and their closing forms.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace kh {

// Only those four tags are markup, written exactly so (lower case, no spaces); any other '<' is
// text. An opening <color=...> or <size=...> needs a value, a closing one takes none. Each kind
// nests on its own: </color> goes back to the colour before the last <color=...>, whatever other
// tags lie between. A closing tag with nothing open does nothing; a tag never closed styles the
// rest of the text.
class RichTextParser {
public:
    struct Style {
        bool bold = false;
        bool italic = false;
        bool hasColor = false;  // false: the label's own colour
        Color color;
        float size = 0;  // 0: the label's own size
    };
    struct Run {
        std::string_view text;  // visible text, a view into the string split
        Style style;
    };

    RichTextParser();

    // `marked` cut into runs of visible text, in order, with the style the tags open at each run
    // give it; empty runs are left out. The runs view `marked` and last until the next Split; the
    // buffers are kept from call to call, so splitting each frame does not allocate once they fit.
    //
    // A colour is "#rgb", "#rrggbb", "#rrggbbaa" or one of white, black, red, green, blue, yellow,
    // orange, grey and gray, and a size is a number above 0, either optionally in quotes; a value
    // that is neither still counts as markup and leaves the style as it was.
    const std::vector<Run>& Split(std::string_view marked);

    // `marked` without its tags: what a reader sees.
    static std::string VisibleText(std::string_view marked);

private:
    std::vector<Run> runs_;
    std::vector<Style> colors_;  // the styles the open <color=...> tags replaced, innermost last
    std::vector<float> sizes_;   // likewise for <size=...>
};

}  // namespace kh
