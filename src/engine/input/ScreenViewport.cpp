// Letterboxing a portrait window to the landscape game.
#include "engine/input/ScreenViewport.h"

#include <algorithm>

namespace kh {

ScreenViewport ScreenViewport::ForWindow(int windowWidth, int windowHeight) {
    const int w = std::max(windowWidth, 0), h = std::max(windowHeight, 0);
    if (w >= h) return {0, 0, w, h};
    // Rounded to the nearest pixel, and at least one so a sliver of a window still has a screen.
    const int band = std::max(1, (w * kBandHeight + kBandWidth / 2) / kBandWidth);
    return {0, (h - band) / 2, w, band};
}

}  // namespace kh
