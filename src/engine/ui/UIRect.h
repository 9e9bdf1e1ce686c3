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

// A cache that a copy starts without, so a clone never passes for the original.
template <class T>
struct FreshOnCopy {
    T value{};
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) {}
    FreshOnCopy& operator=(const FreshOnCopy&) {
        value = T{};
        return *this;
    }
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
    // The engine's UI event system, registered or not: looked up on first use and kept, which is
    // safe since the engine removes every object before its services. Null while there is none.
    UIEventSystem* system() const;
    // Whether pointer hits may land on this component (raycast targets only).
    virtual bool IsRaycastTarget() const { return true; }

protected:
    virtual uint8_t roles() const { return kRoleNone; }

private:
    friend class UIEventSystem;
    UIEventSystem* ui_ = nullptr;
    mutable UIEventSystem* system_ = nullptr;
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
    // This rectangle's placement (as PlacementOf its object, but also while it is not registered).
    Placement placement() const;

protected:
    uint8_t roles() const override { return kRoleRect; }

private:
    friend class Canvas;
    friend class LayoutGroup;
    // A placement and the stamp that names it: equal stamps mean equal placements. 0 names the
    // empty placement of an object under no canvas.
    struct Stamped {
        Placement placement;
        uint64_t stamp = 0;
    };
    // What a placement is worked out from besides the parent's; compared bit for bit, so a cached
    // placement is the very one the same inputs would give again.
    struct Inputs {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale;
    };
    static const Stamped kUnplaced;
    // `self` stands in for the object's own UIRect when it is not registered (an inactive object).
    // The result lives in a cache (a rectangle's or a canvas's) until the next placement read.
    static const Stamped& Place(const UIEventSystem* ui, const SceneObject& object, const UIRect* self, int depth);
    const Stamped& PlaceUnder(const Stamped& parent) const;
    // A child's placement from its parent's (as the child's own walk up finds it): what Place gives
    // for an object with this rectangle and, when it has one, a canvas.
    const Stamped& PlaceAsChild(const Stamped& parent, const Canvas* canvasOnObject) const;

    // The last placement worked out, what from, and under which parent placement. Checked on every
    // read, so a change to a field, a scale, the parent, an activation or the screen size shows at
    // once, however it was made (scripts and animations write the fields directly).
    struct PlacementCache {
        Inputs inputs{};
        uint64_t parentStamp = 0;
        Stamped result;
    };
    mutable FreshOnCopy<PlacementCache> cache_;
};

// How a canvas turns the screen's ratios to its reference resolution into one scale.
enum class ScreenMatchMode : uint8_t {
    MatchWidthOrHeight = 0,  // blends the two by matchWidthOrHeight
    Expand = 1,              // the smaller ratio: the canvas is never smaller than the reference either way
    Shrink = 2,              // the larger ratio: the canvas is never larger than the reference either way
};

// A screen-space canvas that scales with the screen: its size in canvas units is the screen size
// divided by scaleFactor(), which blends the width and height ratios to the reference resolution.
class Canvas : public UIBehaviour {
public:
    Vec2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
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
    friend class UIRect;
    // The scale, size and placement for the last screen size and settings.
    struct SizeCache {
        Vec2 screen{0, 0};
        Vec2 reference{0, 0};
        float match = 0;
        ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
        float scaleFactor = 1;
        Vec2 size{0, 0};
        UIRect::Stamped placement;  // the canvas's own: its whole rectangle
    };
    const SizeCache& Sized() const;

    Input* input_ = nullptr;
    mutable FreshOnCopy<SizeCache> sizeCache_;
};

}  // namespace kh
