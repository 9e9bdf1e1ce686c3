/*
 * Moves a puzzle piece under the pointer and puts it back when the drag ends, working in screen
 * points that two static helpers turn into anchored positions. OnEnable tells the drop zone which
 * piece it takes, and OnStart records the rest state that init restores. During a drag the piece
 * lets raycasts through, so the zone beneath it gets the pointer, and PuzzleManager's Draging is
 * on for Droper to read. A correct drop skips OnEndDrag, since Droper::OnDrop disables this
 * script.
 */
#include "game/minigames/learning/Dragger.h"

#include "engine/base/Log.h"
#include "engine/ui/UIRect.h"
#include "game/minigames/learning/Droper.h"
#include "game/minigames/learning/PuzzleManager.h"

namespace kh {

Vec2 Dragger::ScreenPositionOf(const SceneObject& object) {
    const UIRect* rect = object.GetComponent<UIRect>();
    if (!rect || !rect->canvas()) return {0, 0};
    const Box2 box = rect->ScreenRect();
    return box.min + rect->pivot * box.size();
}

void Dragger::SetScreenPosition(SceneObject& object, Vec2 screenPoint) {
    UIRect* rect = object.GetComponent<UIRect>();
    if (!rect) return;
    Canvas* canvas = rect->canvas();
    if (!canvas) return;
    const Box2 box = rect->ScreenRect();
    const Vec2 now = box.min + rect->pivot * box.size();
    // Pixels per unit of the parent's rectangle: the screen size over the size before scaling.
    const Vec3 scale = object.transform().localScale();
    // A rectangle 100 wide at scale 2 that covers 300 pixels gives 300 / 200 = 1.5 pixels a unit,
    // so a move of 30 pixels adds 20 to anchoredPosition.
    const Vec2 unscaled = rect->rectSize() * Vec2(scale.x, scale.y);
    Vec2 perUnit{canvas->scaleFactor(), canvas->scaleFactor()};
    if (unscaled.x != 0) perUnit.x = box.size().x / unscaled.x;
    if (unscaled.y != 0) perUnit.y = box.size().y / unscaled.y;
    if (perUnit.x == 0 || perUnit.y == 0) return;
    rect->anchoredPosition += (screenPoint - now) / perUnit;
}

void Dragger::OnEnable() {
    Droper* zone = DropeZone.get();
    if (!zone) {
        log().Error("Dragger " + object().Path() + ": no DropeZone; the piece can never be placed");
        return;
    }
    zone->SetTarget(Ref<SceneObject>(&object()));
}

void Dragger::OnStart() {
    const Vec2 at = ScreenPositionOf(object());
    OriginalPosition = at;
    canvasGroup = Ref<CanvasGroup>(object().GetComponent<CanvasGroup>());
    originalPos = Vec3(at, 0);
    defualtSize = transform().localScale();
    originalParent = Ref<SceneObject>(object().parent());
    manager = Ref<PuzzleManager>(PuzzleManager::Instance(engine()));
}

void Dragger::init() {
    // Not started yet: nothing recorded to go back to.
    if (defualtSize == Vec3(0) && originalPos == Vec3(0)) return;
    transform().SetLocalScale(defualtSize);
    SetScreenPosition(object(), Vec2(originalPos));
    BlockHits(true);
}

void Dragger::OnBeginDrag(PointerEventData&) {
    // Taken anew at each drag, so a missed drop returns the piece here, while init goes back to
    // the place recorded in OnStart.
    OriginalPosition = ScreenPositionOf(object());
    BlockHits(false);
    SetDraging(true);
}

void Dragger::OnDrag(PointerEventData& e) {
    SetScreenPosition(object(), e.position);
    // Last among its siblings, so it is drawn over them.
    object().SetAsLastSibling();
    OnDragging.Invoke();
}

void Dragger::OnEndDrag(PointerEventData&) {
    SetScreenPosition(object(), OriginalPosition);
    SetDraging(false);
    BlockHits(true);
}

void Dragger::SetDraging(bool value) {
    if (PuzzleManager* m = manager.get()) m->Draging = value;
}

void Dragger::BlockHits(bool value) {
    if (CanvasGroup* group = canvasGroup.get()) group->blocksRaycasts = value;
}

}  // namespace kh
