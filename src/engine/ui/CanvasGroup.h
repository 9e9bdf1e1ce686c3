// A UI group: alpha for everything under it, whether it takes input, and whether it blocks it.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIRect.h"

namespace kh {

class CanvasGroup : public UIBehaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the groups on and above an object add up to: alphas multiply, interactable and
    // blocksRaycasts need every group; a group with ignoreParentGroups ends the walk upwards.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const SceneObject& object);
    // The same through a system already at hand (a component's own), which spares the look-up.
    static Effect EffectOn(const UIEventSystem* ui, const SceneObject& object);

    // For event lists and animation events (a panel's open and close states, say).
    void SetAlpha(float value) { alpha = value; }
    void SetInteractable(bool value) { interactable = value; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }

    static void Reflect(TypeBuilder<CanvasGroup>& t) {
        t.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
            .op("SetAlpha", &CanvasGroup::SetAlpha)
            .op("SetInteractable", &CanvasGroup::SetInteractable)
            .op("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
    }

protected:
    uint8_t roles() const override { return kRoleGroup; }
};

}  // namespace kh
