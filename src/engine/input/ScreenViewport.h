// The part of a window the game fills. Phones hold the game in landscape, so a portrait window shows it
// letterboxed: a 16:9 band across the middle with black above and below, never a clipped or squeezed screen.
#pragma once
#include "engine/base/Math.h"

namespace kh {

struct ScreenViewport {
    int x = 0, y = 0;  // lower-left corner in window pixels, origin bottom-left
    int width = 0, height = 0;

    static constexpr int kBandWidth = 16, kBandHeight = 9;

    // The whole window when it is at least as wide as it is high, else the centred landscape band.
    static ScreenViewport ForWindow(int windowWidth, int windowHeight);

    bool letterboxed(int windowWidth, int windowHeight) const { return width != windowWidth || height != windowHeight; }
    // A window point (origin bottom-left) as a point of the game's screen; points on the bars land
    // outside 0..size, where no UI is.
    Vec2 ToGame(Vec2 windowPoint) const { return windowPoint - Vec2(static_cast<float>(x), static_cast<float>(y)); }
};

}  // namespace kh
