// Layout groups: place their active children in a row (left to right) or a column (top to bottom).
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"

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
// its place no longer depends on its old anchors. The row or column is placed inside the padding
// by childAlignment. With fitToChildren the group's own rectangle grows or shrinks along the row or
// column to hold it and the padding (a list that gets longer takes its panel with it); that needs
// anchors that do not stretch along that axis.
class LayoutGroup : public UIBehaviour {
public:
    float spacing = 0;
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool fitToChildren = false;

    static void Reflect(TypeBuilder<LayoutGroup>& t) {
        t.field("spacing", &LayoutGroup::spacing)
            .field("padding", &LayoutGroup::padding)
            .field("childAlignment", &LayoutGroup::childAlignment)
            .field("fitToChildren", &LayoutGroup::fitToChildren);
    }

protected:
    // axis 0: a row, left to right; axis 1: a column, top to bottom.
    void LayoutAlong(int axis);
    uint8_t roles() const override { return kRoleSystem; }

private:
    bool warnedStretched_ = false;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    // Places the children now; the late phase does this every frame.
    void Layout() { LayoutAlong(0); }
    void OnLateFrame() override { Layout(); }

    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t) { t.op("Layout", &HorizontalLayoutGroup::Layout); }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    void Layout() { LayoutAlong(1); }
    void OnLateFrame() override { Layout(); }

    static void Reflect(TypeBuilder<VerticalLayoutGroup>& t) { t.op("Layout", &VerticalLayoutGroup::Layout); }
};

}  // namespace kh
