// Finding the scene's effect handler by name and calling its operations.
#include "game/shop/ShopEffects.h"

#include "engine/reflect/Operation.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

// Looks up the handler and its two operations once, and Bought and Selected then call through what
// was kept. Find has to run first; until it has found a handler, both calls return without doing
// anything.
void ShopEffects::Find(Engine& engine, const std::string& who) {
    // Cleared first, so a repeated search that finds nothing does not keep the previous handler or
    // operations.
    handler_ = nullptr;
    buy_ = select_ = nullptr;
    const TypeInfo* type = Registry().Find("ParticleHandler");
    if (type)
        for (Script* script : engine.FindObjectsOfType<Script>(true))
            if (script->type() && script->type()->IsA(type)) {
                handler_ = Ref<Component>(script);
                break;
            }
    if (!handler_) {
        engine.log().Warning(who + ": no ParticleHandler in the scene; purchases play no effect");
        return;
    }
    buy_ = handler_->type()->FindOpFor("OnBuyParticle", true);
    select_ = handler_->type()->FindOp("PlaySelectItem");
}

void ShopEffects::Bought(SceneObject* at) const {
    Component* handler = handler_.get();
    if (!handler || !buy_ || !buy_->invoke) return;
    ArgValue arg;
    arg.kind = ArgKind::Object;
    // With no object given, the argument still has the Object kind but keeps its default id and
    // table.
    if (at) {
        arg.id = at->id();
        arg.table = at->table();
    }
    buy_->invoke(handler, arg);
}

void ShopEffects::Selected() const {
    Component* handler = handler_.get();
    if (!handler || !select_ || !select_->invoke) return;
    select_->invoke(handler, ArgValue{});
}

}  // namespace kh
