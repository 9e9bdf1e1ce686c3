// UI layout: the screen-space Canvas, the UIRect that places each UI object under it, and their shared base.
#pragma once
#include <cstdint>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class UIEventSystem;
class Input;
class Canvas;

// An axis-aligned rectangle; Contains takes the min edges and leaves out the max ones, so two
// rectangles that touch never both hold a point.
struct Box2 {
    Vec2 min{0, 0}, max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// Base of the UI components. While enabled, the ones with a role are known to the UI event system,
// which is how look-ups up the hierarchy stay O(1) and hit tests never search by type.
class UIBehaviour : public Component {
public:
    // kRoleSystem: needs only the system (look-ups), no node or target entry.
    enum Role : uint8_t {
        kRoleNone = 0,
        kRoleRect = 1,
        kRoleCanvas = 2,
        kRoleGroup = 4,
        kRoleTarget = 8,
        kRoleSystem = 16
    };

    UIBehaviour() = default;
    UIBehaviour(const UIBehaviour& other) : Component(other) {}
    ~UIBehaviour() override;

    void OnEnable() override;
    void OnDisable() override;

    // The system this component is registered with while enabled; null otherwise.
    UIEventSystem* ui() const { return ui_; }
    // Whether pointer hits may land on this component (raycast targets only).
    virtual bool IsRaycastTarget() const { return true; }

protected:
    virtual uint8_t roles() const { return kRoleNone; }

private:
    friend class UIEventSystem;
    UIEventSystem* ui_ = nullptr;
    ObjectId node_;  // the object, as registered
    int32_t targetSlot_ = -1;
};

// Where a UI object sits: anchors in its parent's rectangle, a pivot, an offset and a size. The
// object's Transform position is not used; its local scale (x, y) scales the rectangle about the pivot.
class UIRect : public UIBehaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rectangle in canvas units (origin bottom-left of the canvas) and in screen pixels (origin
    // bottom-left, as touches are). Empty, at the origin, when the object is under no canvas.
    Box2 CanvasRect() const;
    Box2 ScreenRect() const;
    Vec2 ScreenCenter() const { return ScreenRect().center(); }
    bool ContainsScreenPoint(Vec2 screenPoint) const;
    // Size in the parent's units before this object's own scale.
    Vec2 rectSize() const;
    // Sets sizeDelta so the rectangle has this size whatever the anchors.
    void SetSize(Vec2 size);
    // The canvas above this object (or on it); null when there is none.
    Canvas* canvas() const;

    static void Reflect(TypeBuilder<UIRect>& t);

    // The rectangle in the object's own units (origin at the pivot) and how those map to canvas
    // units: canvas = offset + scale * local.
    struct Placement {
        Box2 local;
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
        Canvas* canvas = nullptr;
    };
    // For any object: through its nearest ancestor (or itself) with a UIRect or a Canvas.
    static Placement PlacementOf(const SceneObject& object);

protected:
    uint8_t roles() const override { return kRoleRect; }
};

// A screen-space canvas that scales with the screen: its size in canvas units is the screen size
// divided by scaleFactor(), which blends the width and height ratios to the reference resolution.
class Canvas : public UIBehaviour {
public:
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0;  // 0 follows the width, 1 the height
    int sortingOrder = 0;          // higher draws on top and is hit first

    float scaleFactor() const;
    Vec2 screenSize() const;  // pixels
    Vec2 size() const;        // canvas units

    void OnEnable() override;
    static void Reflect(TypeBuilder<Canvas>& t);

protected:
    uint8_t roles() const override { return kRoleCanvas; }

private:
    Input* input_ = nullptr;
};

}  // namespace kh
