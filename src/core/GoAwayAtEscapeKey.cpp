// The back key closing a panel.
#include "core/GoAwayAtEscapeKey.h"

#include "platform/Input.h"

namespace kh {

void GoAwayAtEscapeKey::OnCreate() { input_ = &engine().Service<Input>(); }

void GoAwayAtEscapeKey::OnFrame() {
    if (input_ && input_->GetKeyUp(KeyCode::Escape)) object().SetActive(false);
}

}  // namespace kh
