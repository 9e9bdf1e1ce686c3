// A UI image: a sprite from content/sprites tinted by a colour, and by default a raycast target.
#pragma once
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace kh {

struct SpriteInfo;

class Image : public Graphic {
public:
    std::string sprite;  // file name under content/sprites, with or without ".png"; "" for a plain block
    bool raycastTarget = true;
    bool preserveAspect = false;

    bool IsRaycastTarget() const override { return raycastTarget; }
    // Looks the sprite up as soon as the image is on, so a missing or broken one is reported
    // when its scene loads, window or not.
    void OnEnable() override;
    // Sizes the UIRect to the sprite's pixel size. False, with an error line naming the file, when
    // the sprite cannot be read or the object has no UIRect.
    bool SetNativeSize();
    // Where the sprite is drawn within the rectangle: all of it, or with preserveAspect the largest
    // centred box of the sprite's shape. Screen pixels; the rectangle itself when there is no sprite.
    Box2 DrawScreenRect() const;
    // The sprite's file and size, looked up again only when `sprite` changes; null when there is
    // none or it cannot be read (the sprite cache logs why, once).
    const SpriteInfo* spriteInfo() const;

    static void Reflect(TypeBuilder<Image>& t) {
        t.field("sprite", &Image::sprite)
            .field("raycastTarget", &Image::raycastTarget)
            .field("preserveAspect", &Image::preserveAspect)
            .op("SetNativeSize", &Image::SetNativeSize);
    }

protected:
    uint8_t roles() const override { return kRoleTarget; }

private:
    mutable std::string cachedName_;
    mutable const SpriteInfo* cachedInfo_ = nullptr;
    mutable bool cached_ = false;
};

}  // namespace kh
