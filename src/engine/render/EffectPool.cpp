// The effect pool: lending, timing and putting back copies of effect templates.
#include "engine/render/EffectPool.h"

#include <algorithm>

#include "engine/scene/Engine.h"

namespace kh {

// Lends copies of effect templates and takes them back when their time runs out. Play asks Take
// for a resting copy, which falls back on Make to clone one, then attaches it to the parent and
// marks its entry busy. Step counts busy entries down and hands expired ones to Rest, which
// switches them off and moves them back. Handles to destroyed copies read as null, so they are
// tested before use.
EffectPool::EffectPool(Engine& engine, SceneObject& restParent) : engine_(engine), rest_(&restParent) {
    entries_.reserve(16);
    found_.reserve(kSystemsPerEffect * 2);
}

int EffectPool::inUse() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.busy; }));
}

EffectPool::Entry* EffectPool::Make(const SceneObject& original) {
    SceneObject* rest = rest_.get();
    if (!rest) return nullptr;
    SceneObject* copy = engine_.Instantiate(original, rest, false);
    if (!copy) return nullptr;
    copy->SetActive(false);  // a template left active in its scene rests like the others
    Entry entry;
    entry.original = Ref<SceneObject>(const_cast<SceneObject*>(&original));
    entry.copy = Ref<SceneObject>(copy);
    found_.clear();
    copy->GetComponentsInChildren(found_, true);
    // With six systems found, the first four are kept; with one, the other places stay null and
    // Play skips them.
    for (size_t i = 0; i < found_.size() && i < entry.systems.size(); ++i)
        entry.systems[i] = Ref<ParticleSystem>(found_[i]);
    entries_.push_back(entry);
    // This points into the vector, so it holds only until entries_ next grows or Step removes an
    // entry.
    return &entries_.back();
}

EffectPool::Entry* EffectPool::Take(const SceneObject& original) {
    for (Entry& e : entries_)
        if (!e.busy && e.original.get() == &original && e.copy.get()) return &e;
    return Make(original);
}

void EffectPool::Prewarm(const SceneObject& original, int count) {
    const size_t first = entries_.size();
    for (int i = 0; i < count; ++i)
        if (!Make(original)) return;
    // Starts at the first entry this call added, so copies already lent out are not switched off.
    for (size_t i = first; i < entries_.size(); ++i) {
        SceneObject* copy = entries_[i].copy.get();
        copy->SetActive(true);
        copy->SetActive(false);
    }
}

SceneObject* EffectPool::Play(const SceneObject& original, SceneObject& parent, float seconds) {
    Entry* entry = Take(original);
    SceneObject* copy = entry ? entry->copy.get() : nullptr;
    if (!copy) return nullptr;
    // Placed before it is activated and played, because burst particles take their world position
    // from the transform when they are emitted.
    copy->SetParent(&parent, false);
    copy->transform().SetLocalPosition(Vec3(0));
    copy->transform().SetLocalRotation(Quat(1, 0, 0, 0));
    copy->SetActive(true);
    for (Ref<ParticleSystem>& ref : entry->systems)
        if (ParticleSystem* system = ref.get()) system->Play();
    entry->busy = true;
    entry->left = seconds;
    return copy;
}

void EffectPool::Rest(Entry& entry) {
    entry.busy = false;
    SceneObject* copy = entry.copy.get();
    SceneObject* rest = rest_.get();
    if (!copy) return;
    copy->SetActive(false);
    // Without a resting parent the copy stays under its last one, inactive, and Take can still
    // lend it.
    if (rest) copy->SetParent(rest, false);
}

void EffectPool::Step(float dt) {
    for (size_t i = 0; i < entries_.size();) {
        Entry& e = entries_[i];
        // A copy whose parent was destroyed went with it; its slot goes too.
        if (!e.copy.get()) {
            // The index stays put so that the entry moved in from the end is still counted down in
            // this pass.
            e = entries_.back();
            entries_.pop_back();
            continue;
        }
        if (e.busy) {
            // With 0.5 seconds left and steps of 0.2, the copy goes to rest on the third step.
            e.left -= dt;
            if (e.left <= 0) Rest(e);
        }
        ++i;
    }
}

void EffectPool::RestAll() {
    for (Entry& e : entries_)
        if (e.busy) Rest(e);
}

}  // namespace kh
