#include "engine/render/SpriteStretch.h"

#include <cstddef>
#include <initializer_list>

namespace kh {

SpriteStretch StretchOf(const uint8_t* rgba, int w, int h) {
    if (!rgba || w < 8 || h < 8) return SpriteStretch::Whole;
    auto solid = [&](int x, int y) {
        return rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] >= 250;
    };
    // Solid at the middle and near each edge, an eighth in and a quarter along, with its very
    // corners cut: a shape with straight edges all round. One filling its square to the corners is
    // a picture, drawn whole.
    if (!solid(w / 2, h / 2)) return SpriteStretch::Whole;
    if (solid(0, 0) && solid(w - 1, 0) && solid(0, h - 1) && solid(w - 1, h - 1)) return SpriteStretch::Whole;
    const int mx = w / 8, my = h / 8;
    bool diagonals = true;
    for (int cx : {0, 1})
        for (int cy : {0, 1}) {
            const int x1 = cx ? w - 1 - mx : mx, x2 = cx ? w - 1 - 2 * mx : 2 * mx;
            const int y1 = cy ? h - 1 - my : my, y2 = cy ? h - 1 - 2 * my : 2 * my;
            if (!solid(x1, y2) || !solid(x2, y1)) return SpriteStretch::Whole;
            diagonals = diagonals && solid(x1, y1);
        }
    // A panel's corners are small enough to be solid an eighth in along the diagonal; a disc's are not.
    return diagonals ? SpriteStretch::Panel : SpriteStretch::Disc;
}

}  // namespace kh
