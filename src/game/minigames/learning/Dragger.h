// A puzzle piece the player drags onto its drop zone; dropped anywhere else it goes back to where
// the drag began. Its "world position" is the screen point of its UIRect's pivot, since the
// puzzle's canvas is screen space.
#pragma once
#include "engine/base/Math.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIEvents.h"
#include "game/minigames/learning/Droper.h"
#include "game/minigames/learning/PuzzleManager.h"

namespace kh {

class Dragger : public Script, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<PuzzleManager> manager;
    Vec2 OriginalPosition{0, 0};
    Ref<CanvasGroup> canvasGroup;
    Ref<Droper> DropeZone;  // required
    Vec3 originalPos{0, 0, 0};
    Vec3 defualtSize{0, 0, 0};
    Ref<SceneObject> originalParent;
    EventList OnDragging;

    void OnEnable() override;
    void OnStart() override;
    void init();

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    // The screen point of an object's UIRect pivot, and moving it there; (0, 0) and nothing for an
    // object without a UIRect under a canvas.
    static Vec2 ScreenPositionOf(const SceneObject& object);
    static void SetScreenPosition(SceneObject& object, Vec2 screenPoint);

    static void Reflect(TypeBuilder<Dragger>& t) {
        t.field("manager", &Dragger::manager)
            .field("OriginalPosition", &Dragger::OriginalPosition)
            .field("canvasGroup", &Dragger::canvasGroup)
            .field("DropeZone", &Dragger::DropeZone)
            .field("originalPos", &Dragger::originalPos)
            .field("defualtSize", &Dragger::defualtSize)
            .field("originalParent", &Dragger::originalParent)
            .field("OnDragging", &Dragger::OnDragging)
            .op("init", &Dragger::init);
    }

private:
    void SetDraging(bool value);
    void BlockHits(bool value);
};

}  // namespace kh
