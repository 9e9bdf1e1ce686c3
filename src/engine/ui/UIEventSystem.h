// The UI event system: finds the UI object under each pointer and sends it enter/exit, down/up, click, drag and drop.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentList.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIRect.h"

namespace kh {

class Engine;
class SceneObject;
class UIBehaviour;
class UIRect;
class Canvas;
class CanvasGroup;
class InputField;

// An engine service (engine.Service<UIEventSystem>()), made by the first UI component enabled. It
// takes Input's pointer events and sets Input's screen-point resolver so input scripts can tap UI
// objects by scene path.
//
// Hit order: the canvas with the higher sortingOrder first, then hierarchy order (children over
// their parent, later siblings over earlier ones). Raycast targets are the active, enabled images
// with raycastTarget, buttons, sliders and input fields; a canvas group with blocksRaycasts false
// hides its subtree from hits.
class UIEventSystem : public PointerSink {
public:
    // Pixels a pointer must move from where it went down before a drag begins.
    static constexpr float kDragThreshold = 10;

    explicit UIEventSystem(Engine& engine);
    ~UIEventSystem() override;
    UIEventSystem(const UIEventSystem&) = delete;
    UIEventSystem& operator=(const UIEventSystem&) = delete;

    // ---- From Input ----
    void OnPointerDown(int pointerId, Vec2 position) override;
    void OnPointerMove(int pointerId, Vec2 position) override;
    void OnPointerUp(int pointerId, Vec2 position, bool canceled) override;

    // ---- Queries ----
    // The top-most raycast target at a screen point, or null.
    SceneObject* Raycast(Vec2 screenPoint) const;
    // Whether a finger (or the mouse, PointerSink::kMousePointer) is over a raycast target: a
    // finger while it is down and through the frame it lifts; the mouse wherever it is now.
    bool IsPointerOverUI(int pointerId = PointerSink::kMousePointer) const;
    // A pointer's state, or null when it is not known.
    const PointerEventData* pointer(int pointerId) const;
    // The screen centre of the object at a scene path; nothing when it is missing, inactive, or has
    // no UIRect under a canvas. Input's screen-point resolver.
    std::optional<Vec2> ScreenPointOf(const std::string& path) const;

    // Every label is drawn at its font size times this, whatever the scene says (the player's text size).
    // Kept for the engine's life, so it holds across scene loads.
    float textScale() const { return textScale_; }
    void SetTextScale(float scale) { textScale_ = scale > 0 ? scale : 1.0f; }

    // ---- Text focus ----
    InputField* focused() const;
    // Moves the focus; the field that had it ends its edit. Null clears it.
    void SetFocus(InputField* field);

    // ---- What UI components tell it (UIBehaviour does this) ----
    // The UI components on one scene object, found in O(1) by the object's id.
    struct Node {
        uint32_t generation = 0;
        UIRect* rect = nullptr;
        Canvas* canvas = nullptr;
        CanvasGroup* group = nullptr;
    };
    const Node* NodeOf(const SceneObject& object) const {
        const ObjectId id = object.id();
        if (id.index >= nodes_.size()) return nullptr;
        const Node& n = nodes_[id.index];
        return n.generation == id.generation ? &n : nullptr;
    }
    void Attach(UIBehaviour& c);
    void Detach(UIBehaviour& c);
    size_t targetCount() const { return targets_.size(); }

private:
    struct PointerState {
        bool used = false;
        bool down = false;
        int upFrame = -1;  // the frame it lifted
        PointerEventData data;
    };
    PointerState* State(int pointerId, bool make);
    const PointerState* State(int pointerId) const;
    void UpdateHover(PointerState& p, SceneObject* hit);
    void ProcessFocusedField();

    Engine& engine_;
    Input& input_;
    float textScale_ = 1;
    std::vector<Node> nodes_;                                            // by object index
    ComponentList<UIBehaviour, &UIBehaviour::targetSlot_> targets_{64};  // enabled raycast targets
    std::array<PointerState, Input::kMaxTouches + 1> pointers_{};
    Ref<InputField> focus_;
};

}  // namespace kh
