// The base of drawn UI components (text, images): a colour whose alpha the canvas groups above multiply.
#pragma once
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIRect.h"

namespace kh {

// Where content sits in its rectangle: text alignment, and a layout group's child alignment.
enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// 0, 0.5 or 1 across and up (0 is left and bottom).
Vec2 AnchorFraction(TextAnchor a);

class Graphic : public UIBehaviour {
public:
    Color color{1, 1, 1, 1};

    // color.a times the alpha of the canvas groups above (and on) the object.
    float EffectiveAlpha() const;

    static void Reflect(TypeBuilder<Graphic>& t) { t.field("color", &Graphic::color); }
};

}  // namespace kh
