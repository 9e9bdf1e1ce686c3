// The back key closing a panel, or going back when none is open.
#include "game/core/GoAwayAtEscapeKey.h"

#include "engine/input/Input.h"

namespace kh {

void GoAwayAtEscapeKey::OnCreate() { input_ = &engine().Service<Input>(); }

void GoAwayAtEscapeKey::OnFrame() {
    if (input_ && input_->GetKeyUp(KeyCode::Escape)) Back();
}

void GoAwayAtEscapeKey::Back() {
    for (const Ref<SceneObject>& blocker : BlockedBy)
        if (const SceneObject* o = blocker.get(); o && o->activeInHierarchy()) return;
    if (Panels.empty() && OnBack.empty()) {
        object().SetActive(false);
        return;
    }
    for (const Ref<SceneObject>& panel : Panels) {
        if (SceneObject* o = panel.get(); o && o->activeSelf()) {
            o->SetActive(false);
            return;
        }
    }
    OnBack.Invoke();
}

}  // namespace kh
