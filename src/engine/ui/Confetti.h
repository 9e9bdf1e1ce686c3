// A burst of pieces that fly up from the middle of the object's rectangle and fall away, drawn over
// the UI; it bursts each time the object comes on. Where a piece is follows from the time since the
// burst alone, so nothing steps it and a closed panel simply stops drawing it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

struct SpriteInfo;

class Confetti : public Component {
public:
    static constexpr int kMaxPieces = 64;

    int count = 30;                           // pieces in a burst, up to kMaxPieces
    float lifetime = 1.4f;                    // seconds each piece flies, unscaled
    float speed = 900;                        // canvas units a second at the launch, the fastest piece
    float spread = 1.0f;                      // radians either side of straight up
    float gravity = 1500;                     // canvas units a second squared
    float size = 24;                          // canvas units across, the largest piece
    std::string sprite;                       // under content/sprites; "" for a plain square
    std::vector<Color> colors{{1, 1, 1, 1}};  // each piece takes one in turn

    struct Piece {
        Vec2 offset;  // canvas units from the rectangle's centre, y up
        float size = 0;
        Color color;  // alpha already faded by the piece's age
    };

    // Bursts again from the start, now.
    void Play();
    void OnEnable() override { Play(); }

    int pieces() const;
    // Piece `i` now; false when it is not flying (landed, not yet out, or `i` out of range).
    bool PieceAt(int i, Piece& out) const;
    // Some piece is still flying.
    bool playing() const;

    // The sprite's file and size, looked up again only when `sprite` changes; null for none.
    const SpriteInfo* spriteInfo() const;

    static void Reflect(TypeBuilder<Confetti>& t);

private:
    double Now() const;

    double start_ = -1e9;
    uint32_t seed_ = 0;
    mutable std::string cachedName_;
    mutable const SpriteInfo* cachedInfo_ = nullptr;
    mutable bool cached_ = false;
};

}  // namespace kh
