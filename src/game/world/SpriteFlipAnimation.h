// Flips a UI image through a list of sprites, one every `t` seconds, and can switch its object off after.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"

namespace kh {

// What starts a run is up to the subclass (a click, being switched on). A run that sets the last
// sprite and then switches the object off does it at once, so that sprite is never drawn.
class SpriteFlipAnimation : public Script {
public:
    std::vector<std::string> imgs;  // sprite names, shown in order
    Ref<Image> main_Image;
    float t = 0.01f;  // seconds each sprite waits before it shows
    int index = 0;
    bool destroy = true;

    // OpenDoor and ImagAnimate are registered under it and share these fields.
    static void Reflect(TypeBuilder<SpriteFlipAnimation>& b) {
        b.field("imgs", &SpriteFlipAnimation::imgs)
            .field("main_Image", &SpriteFlipAnimation::main_Image)
            .field("t", &SpriteFlipAnimation::t)
            .field("index", &SpriteFlipAnimation::index)
            .field("destroy", &SpriteFlipAnimation::destroy);
    }

protected:
    Routine Bubble();
};

}  // namespace kh
