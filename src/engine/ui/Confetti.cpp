// Confetti pieces: a launch from a hash of the piece and the burst, then a fall under gravity.
#include "engine/ui/Confetti.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {

// A well-mixed 32-bit hash, as a fraction in [0, 1).
float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

constexpr float kMaxDelay = 0.12f;  // pieces leave over this much time, not all in one frame

}  // namespace

void Confetti::Reflect(TypeBuilder<Confetti>& t) {
    t.field("count", &Confetti::count)
        .field("lifetime", &Confetti::lifetime)
        .field("speed", &Confetti::speed)
        .field("spread", &Confetti::spread)
        .field("gravity", &Confetti::gravity)
        .field("size", &Confetti::size)
        .field("sprite", &Confetti::sprite)
        .field("colors", &Confetti::colors)
        .op("Play", &Confetti::Play);
}

double Confetti::Now() const { return object().alive() ? engine().time().unscaledTime : 0.0; }

void Confetti::Play() {
    start_ = Now();
    ++seed_;  // each burst scatters differently
}

int Confetti::pieces() const { return std::clamp(count, 0, kMaxPieces); }

bool Confetti::PieceAt(int i, Piece& out) const {
    if (i < 0 || i >= pieces() || !isActiveAndEnabled() || !(lifetime > 0)) return false;
    const uint32_t key = seed_ * 0x9E3779B9U + static_cast<uint32_t>(i) * 0x85EBCA6BU;
    const float t = static_cast<float>(Now() - start_) - kMaxDelay * Hash01(key);
    if (t < 0 || t >= lifetime) return false;
    const float angle = spread * (2 * Hash01(key + 1) - 1);
    const float launch = speed * (0.45f + 0.55f * Hash01(key + 2));
    const Vec2 velocity(std::sin(angle) * launch, std::cos(angle) * launch);
    out.offset = velocity * t + Vec2(0, -0.5f * gravity * t * t);
    out.size = size * (0.55f + 0.45f * Hash01(key + 3));
    out.color = colors.empty() ? Color{1, 1, 1, 1} : colors[static_cast<size_t>(i) % colors.size()];
    const float age = t / lifetime;
    out.color.a *= 1 - age * age * age;  // solid most of the way, fading at the end
    return true;
}

bool Confetti::playing() const {
    return isActiveAndEnabled() && static_cast<float>(Now() - start_) < lifetime + kMaxDelay;
}

const SpriteInfo* Confetti::spriteInfo() const {
    if (!cached_ || cachedName_ != sprite) {
        cachedName_ = sprite;
        cached_ = true;
        cachedInfo_ = sprite.empty() || !object().alive() ? nullptr : engine().Service<SpriteCache>().Find(sprite);
    }
    return cachedInfo_;
}

}  // namespace kh
