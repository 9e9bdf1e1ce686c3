// The sprite-flip run.
#include "game/world/SpriteFlipAnimation.h"

namespace kh {

// Steps through the sprites with a wait before each; an empty list goes straight to the destroy
// check.
Routine SpriteFlipAnimation::Bubble() {
    for (size_t i = 0; i < imgs.size(); ++i) {
        co_await WaitSeconds{t};
        if (Image* image = main_Image.get()) image->sprite = imgs[i];
    }
    if (destroy) object().SetActive(false);
}

}  // namespace kh
