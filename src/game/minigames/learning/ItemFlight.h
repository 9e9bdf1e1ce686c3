// How a picked item of a selection game closes in on its destination each frame. The items are UI
// elements, placed by their rectangles, so the step is taken in canvas units; an item without a
// rectangle moves its transform instead.
#pragma once
#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/UIRect.h"

namespace kh {

inline Vec2 CanvasCentre(const SceneObject& object) {
    const UIRect::Placement p = UIRect::PlacementOf(object);
    return p.offset + p.scale * p.local.center();
}

// Moves `item` the fraction `t` (clamped to 0..1) of the way from where it is to `target`.
inline void StepToward(SceneObject& item, const SceneObject& target, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    UIRect* rect = item.GetComponent<UIRect>();
    if (!rect) {
        Transform& from = item.transform();
        from.SetPosition(from.position() + (target.transform().position() - from.position()) * t);
        return;
    }
    // From the item's own rectangle: a switched-off item (a bubble about to pop there) is not laid
    // out by the UI, and would otherwise be taken to sit at its parent's centre.
    const UIRect::Placement own = rect->placement();
    const Vec2 step = (CanvasCentre(target) - (own.offset + own.scale * own.local.center())) * t;
    const Vec2 parentScale = item.parent() ? UIRect::PlacementOf(*item.parent()).scale : Vec2{1, 1};
    if (parentScale.x == 0 || parentScale.y == 0) return;
    rect->anchoredPosition += step / parentScale;
}

// Scales `item` the fraction `t` of the way toward nothing.
inline void ShrinkToward(SceneObject& item, float t) {
    item.transform().SetLocalScale(item.transform().localScale() * (1 - std::clamp(t, 0.0f, 1.0f)));
}

}  // namespace kh
