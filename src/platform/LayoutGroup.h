// A horizontal layout group: places its active children left to right in the late phase.
#pragma once
#include "platform/Graphic.h"
#include "platform/TypeRegistry.h"
#include "platform/UIRect.h"

namespace kh {

// Space inside a rectangle's edges, in canvas units.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void Reflect(TypeBuilder<RectOffset>& t) {
        t.field("left", &RectOffset::left)
            .field("right", &RectOffset::right)
            .field("top", &RectOffset::top)
            .field("bottom", &RectOffset::bottom);
    }
};

// Each active child with a UIRect keeps its size and gets anchors at the group's bottom-left, so
// its place no longer depends on its old anchors. The row is placed inside the padding by
// childAlignment, across and up.
class HorizontalLayoutGroup : public UIBehaviour {
public:
    float spacing = 0;
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children now; the late phase does this every frame.
    void Layout();
    void OnLateFrame() override { Layout(); }

    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t) {
        t.field("spacing", &HorizontalLayoutGroup::spacing)
            .field("padding", &HorizontalLayoutGroup::padding)
            .field("childAlignment", &HorizontalLayoutGroup::childAlignment)
            .op("Layout", &HorizontalLayoutGroup::Layout);
    }

protected:
    uint8_t roles() const override { return kRoleSystem; }
};

}  // namespace kh
