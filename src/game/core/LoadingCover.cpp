// The loading cover's timer.
#include "game/core/LoadingCover.h"

namespace kh {

void LoadingCover::OnStart() { Invoke("NOW", kShowSeconds); }

void LoadingCover::NOW() { object().SetActive(false); }

}  // namespace kh
