// The purchase and selection effects, played by the scene's ParticleHandler.
#pragma once
#include "engine/scene/Engine.h"

namespace kh {

struct OpInfo;

// The counter reaches the effects by the handler's registered name and operation names, so it
// needs no build-time tie to the effects code. Found once, when the counter starts; a scene
// without a handler logs that once and plays no effect.
class ShopEffects {
public:
    void Find(Engine& engine, const std::string& who);
    void Bought(SceneObject* at) const;
    void Selected() const;
    bool found() const { return handler_.get() != nullptr; }

private:
    Ref<Component> handler_;
    const OpInfo* buy_ = nullptr;
    const OpInfo* select_ = nullptr;
};

}  // namespace kh
