// The back key closing a panel.
#include "game/core/GoAwayAtEscapeKey.h"

#include "engine/input/Input.h"

namespace kh {

void GoAwayAtEscapeKey::OnCreate() { input_ = &engine().Service<Input>(); }

void GoAwayAtEscapeKey::OnFrame() {
    if (input_ && input_->GetKeyUp(KeyCode::Escape)) object().SetActive(false);
}

}  // namespace kh
