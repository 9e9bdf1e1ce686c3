// The particle handler: random effect templates played from a pool, each put back after two seconds.
#include "game/minigames/physical/ParticleHandler.h"

#include <string>

#include "engine/scene/SceneObject.h"

namespace kh {

// Plays short effects at a given object with copies of template objects taken from one EffectPool.
// SwipeCorrect, WrongMove and OnBuyParticle reach the pool through Burst, and OnFrame steps it so
// that copies go back when their time is up; PlaySelectItem bypasses it. The pool is made on first
// use, so a burst asked for before OnStart still has one to play from.
EffectPool& ParticleHandler::Pool() {
    if (!pool_) pool_ = std::make_unique<EffectPool>(engine(), object());
    return *pool_;
}

void ParticleHandler::OnStart() {
    // Copies made now, so the ride's first bursts do not allocate.
    EffectPool& pool = Pool();
    // Empty entries are skipped. Three right-move and two wrong-move templates, for example, ask
    // for 5 x 4 = 20 copies.
    for (const auto* list : {&CorrectSwipeVFX, &BadMoveVFX})
        for (const Ref<SceneObject>& t : *list)
            if (const SceneObject* original = t.get()) pool.Prewarm(*original, kCopiesEach);
    if (const SceneObject* original = OnBuyItem.get()) pool.Prewarm(*original, 1);
}

void ParticleHandler::OnFrame() {
    if (pool_) pool_->Step(engine().time().deltaTime);
}

// With both missing, the warning names the template.
void ParticleHandler::Burst(const char* op, SceneObject* original, Ref<SceneObject>& target) {
    SceneObject* parent = target.get();
    if (!original || !parent) {
        log().Warning(std::string("ParticleHandler.") + op + ": " + (original ? "no target" : "no effect template") +
                      "; skipped");
        return;
    }
    Pool().Play(*original, *parent, kEffectSeconds);
}

void ParticleHandler::Burst(const char* op, const std::vector<Ref<SceneObject>>& templates, Ref<SceneObject>& target) {
    // An empty list or an empty entry leaves this null, and the other Burst then logs it and skips
    // the effect.
    SceneObject* original = nullptr;
    if (!templates.empty())
        original =
            templates[static_cast<size_t>(engine().effectsRandom().Range(0, static_cast<int>(templates.size())))].get();
    Burst(op, original, target);
}

void ParticleHandler::SwipeCorrect(Ref<SceneObject> target) { Burst("SwipeCorrect", CorrectSwipeVFX, target); }

void ParticleHandler::WrongMove(Ref<SceneObject> target) { Burst("WrongMove", BadMoveVFX, target); }

void ParticleHandler::OnBuyParticle(Ref<SceneObject> target) { Burst("OnBuyParticle", OnBuyItem.get(), target); }

void ParticleHandler::PlaySelectItem() {
    if (ParticleSystem* effect = OnSelectItem.get()) effect->Play();
}

}  // namespace kh
