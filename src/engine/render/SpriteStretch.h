// How the UI stretches a sprite over a rectangle of another size, judged once from its alpha.
#pragma once
#include <cstdint>

namespace kh {

enum class SpriteStretch {
    Whole,  // a picture or an icon: scaled as one
    Panel,  // a rounded box: nine-sliced, its quarter-size corners keep their size
    Disc,   // a round shape filling its square: whole in a square, a pill with round ends in a longer box
};

// `rgba`: width × height pixels, 8 bits each, rows from the top.
SpriteStretch StretchOf(const uint8_t* rgba, int width, int height);

}  // namespace kh
