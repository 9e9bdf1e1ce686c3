// A puzzle drop zone: glows while a piece is dragged over it (white for its own piece, red for any
// other) and snaps its own piece into place when it is dropped there.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIEvents.h"
#include "game/minigames/learning/PuzzleManager.h"

namespace kh {

class Droper : public Script, public IDropHandler, public IPointerEnterHandler, public IPointerExitHandler {
public:
    Ref<PuzzleManager> manager;
    Ref<SceneObject> target;  // the piece this zone takes; empty once it is placed
    Ref<Image> glow;          // the first child's image

    static constexpr Color kOwnGlow{1, 1, 1, 1};
    static constexpr Color kWrongGlow{1, 0.2f, 0.2f, 1};

    void OnStart() override;
    void SetTarget(Ref<SceneObject> obj) { target = obj; }

    void OnDrop(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    static void Reflect(TypeBuilder<Droper>& t) {
        t.field("manager", &Droper::manager)
            .field("target", &Droper::target)
            .field("glow", &Droper::glow)
            .op("SetTarget", &Droper::SetTarget);
    }

private:
    bool Hovering(const PointerEventData& e) const;
    void HideGlow();
    // Lines the piece up with the glow: same rectangle, unrotated, under its own parent still.
    void SnapOnto(SceneObject& piece, const SceneObject& glowObject) const;
};

}  // namespace kh
