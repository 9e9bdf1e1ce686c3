// The loading cover's timer.
#include "game/core/load.h"

namespace kh {

void load::OnStart() { Invoke("NOW", kShowSeconds); }

void load::NOW() { object().SetActive(false); }

}  // namespace kh
