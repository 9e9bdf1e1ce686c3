// Keeps a touch control big enough for a thumb on any screen. The canvas scales with the screen, so on
// a phone held upright (the game in a landscape band across it) a control drawn for a landscape screen
// would shrink to about half; this one's smaller side never goes under a share of the window's
// shorter side, which is about the same length on every phone.
#pragma once
#include <limits>

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIRect.h"

namespace kh {

class Input;

class ThumbSize : public UIBehaviour {
public:
    // The control's smaller side, as a share of the window's shorter side: 0.15 is about 9 mm on a
    // phone (shorter sides run from about 60 to 70 mm). 0 leaves the size alone.
    float minShortSide = 0.15f;
    // Where the control goes (its anchoredPosition) on a compact screen, one whose shorter side is
    // long in canvas units, where the grown controls no longer fit their usual places. Unset, it stays.
    Vec2 compactPosition{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};

    // Canvas units of the window's shorter side above which a screen is compact: a 16:9 or 16:10
    // landscape screen is not, a 4:3 one or a portrait band is.
    static constexpr float kCompactShortSide = 800;

    void OnEnable() override;
    void OnFrame() override { Apply(); }

    // The size and position as drawn, before any growing.
    Vec2 designSize() const { return designSize_; }
    Vec2 designPosition() const { return designPosition_; }

    static void Reflect(TypeBuilder<ThumbSize>& t) {
        t.field("minShortSide", &ThumbSize::minShortSide).field("compactPosition", &ThumbSize::compactPosition);
    }

private:
    void Apply();

    UIRect* rect_ = nullptr;
    Input* input_ = nullptr;
    bool captured_ = false;
    Vec2 designSize_{0, 0}, designPosition_{0, 0};
    // What the last layout was worked out from; a change of screen lays it out again.
    int lastShortSide_ = -1;
    float lastScale_ = -1;
};

}  // namespace kh
