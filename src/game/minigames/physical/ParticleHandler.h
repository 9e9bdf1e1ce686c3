// The shared short-lived particle effects: right and wrong ride moves, purchases and selections.
#pragma once
#include <memory>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/EffectPool.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"

namespace kh {

class ParticleHandler : public Script {
public:
    std::vector<Ref<SceneObject>> CorrectSwipeVFX;  // effect templates, one taken at random
    std::vector<Ref<SceneObject>> BadMoveVFX;
    Ref<SceneObject> OnBuyItem;
    Ref<ParticleSystem> OnSelectItem;  // placed in the scene and played where it is

    static constexpr float kEffectSeconds = 2;
    // Made at start for every template: four cover a burst every half second, twice the ride's fastest.
    static constexpr int kCopiesEach = 4;

    // Set on creation when empty, and found on demand.
    static ParticleHandler* Instance(Engine& engine) { return FindOnDemand<ParticleHandler>(engine); }

    void OnCreate() override { SetOnCreation(engine(), this); }
    void OnStart() override;
    void OnFrame() override;
    // Effects out in the scene would play on with nobody to put them back.
    void OnDisable() override {
        if (pool_) pool_->RestAll();
    }

    void SwipeCorrect(Ref<SceneObject> target);
    void WrongMove(Ref<SceneObject> target);
    void OnBuyParticle(Ref<SceneObject> target);
    // Plays OnSelectItem where the scene put it.
    void PlaySelectItem();

    const EffectPool* pool() const { return pool_.get(); }

    static void Reflect(TypeBuilder<ParticleHandler>& t) {
        t.field("CorrectSwipeVFX", &ParticleHandler::CorrectSwipeVFX)
            .field("BadMoveVFX", &ParticleHandler::BadMoveVFX)
            .field("OnBuyItem", &ParticleHandler::OnBuyItem)
            .field("OnSelectItem", &ParticleHandler::OnSelectItem)
            .op("SwipeCorrect", &ParticleHandler::SwipeCorrect)
            .op("WrongMove", &ParticleHandler::WrongMove)
            .op("OnBuyParticle", &ParticleHandler::OnBuyParticle)
            .op("PlaySelectItem", &ParticleHandler::PlaySelectItem);
    }

private:
    EffectPool& Pool();
    void Burst(const char* op, const std::vector<Ref<SceneObject>>& templates, Ref<SceneObject>& target);
    void Burst(const char* op, SceneObject* original, Ref<SceneObject>& target);

    std::unique_ptr<EffectPool> pool_;
};

}  // namespace kh
