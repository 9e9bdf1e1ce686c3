#include "game/minigames/learning/Droper.h"

#include "engine/base/Log.h"
#include "engine/ui/UIRect.h"
#include "game/minigames/learning/Dragger.h"
#include "game/minigames/learning/PuzzleManager.h"

namespace kh {

void Droper::OnStart() {
    SceneObject* first = object().GetChild(0);
    glow = Ref<Image>(first ? first->GetComponent<Image>() : nullptr);
    if (glow) glow->object().SetActive(false);
    else log().Error("Droper " + object().Path() + ": the first child has no Image for the glow");
    manager = Ref<PuzzleManager>(PuzzleManager::Instance(engine()));
}

bool Droper::Hovering(const PointerEventData& e) const {
    const PuzzleManager* m = manager.get();
    return m && m->Draging && (e.dragging || target) && e.pointerDrag;
}

void Droper::OnPointerEnter(PointerEventData& e) {
    if (!Hovering(e)) return;
    Image* g = glow.get();
    if (!g) return;
    g->object().SetActive(true);
    g->color = e.pointerDrag.get() == target.get() ? kOwnGlow : kWrongGlow;
}

// Any exit hides the glow: a lifted finger leaves after its drag has already ended, which the
// hover test would turn away, leaving a red glow lit.
void Droper::OnPointerExit(PointerEventData&) { HideGlow(); }

void Droper::HideGlow() {
    if (Image* g = glow.get()) g->object().SetActive(false);
}

void Droper::OnDrop(PointerEventData& e) {
    SceneObject* piece = e.pointerDrag.get();
    if (!target || !piece || piece != target.get()) {
        HideGlow();  // the hover ends with the drag; the piece's end-drag sends it back
        return;
    }
    Dragger* dragger = piece->GetComponent<Dragger>();
    if (!dragger) {
        log().Error("Droper " + object().Path() + ": dropped piece " + piece->Path() + " has no Dragger");
        return;
    }
    if (Image* g = glow.get()) {
        SnapOnto(*piece, g->object());
        g->object().SetActive(false);
    }
    target.Reset();
    // Disabled, it misses the end of this drag, so it stays where it was put.
    dragger->SetEnabled(false);
    if (PuzzleManager* m = manager.get()) {
        m->Draging = false;
        m->Result();
        m->CorrectMatch();
    }
}

void Droper::SnapOnto(SceneObject& piece, const SceneObject& glowObject) const {
    const UIRect* pieceRect = piece.GetComponent<UIRect>();
    const UIRect* glowRect = glowObject.GetComponent<UIRect>();
    if (!pieceRect || !glowRect) return;
    // The glow is inactive between hovers; its rectangle is worked out all the same.
    const Box2 to = glowRect->ScreenRect();
    const Box2 from = pieceRect->ScreenRect();
    Vec3 scale = piece.transform().localScale();
    if (from.size().x > 0) scale.x *= to.size().x / from.size().x;
    if (from.size().y > 0) scale.y *= to.size().y / from.size().y;
    piece.transform().SetLocalRotation(Quat(1, 0, 0, 0));
    piece.transform().SetLocalScale(scale);
    Dragger::SetScreenPosition(piece, to.min + pieceRect->pivot * to.size());
}

}  // namespace kh
