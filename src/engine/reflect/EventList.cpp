// Event list invocation; removal during an invocation leaves that invocation as it began.
#include "engine/reflect/EventList.h"

namespace kh {

// Calls scene entries, then listeners, and lets listeners be added or removed while a call is
// running. One rising counter stamps additions, removals and the start of each invocation, so
// comparing stamps tells which listeners were on the list when it began. Removal only marks a
// listener; marked ones are erased once no invocation is running, which keeps the loop's indexes
// steady.
void EventList::Invoke() const {
    const uint64_t began = ++stamp_;
    ++invoking_;
    const size_t entryCount = entries_.size();
    for (size_t i = 0; i < entryCount && i < entries_.size(); ++i) {
        const EventEntry& entry = entries_[i];
        if (!entry.op || !entry.op->invoke || !entry.table) continue;
        EngineObject* target = entry.table->Resolve(entry.target);
        if (!target || !target->alive()) continue;
        entry.op->invoke(target, entry.arg);  // scene entries only change while a scene loads
    }
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copy: the call may add listeners and move the vector.
        if (listeners_[i].added >= began) continue;
        // With began = 5, a listener removed at stamp 7 still runs and one removed at 4 does not.
        // The second case arises in a nested invocation, because the outer one holds back erasure.
        if (listeners_[i].removed != 0 && listeners_[i].removed < began) continue;
        std::function<void()> fn = listeners_[i].fn;
        if (fn) fn();
    }
    if (--invoking_ == 0) Compact();
}

uint64_t EventList::AddListener(std::function<void()> fn) {
    uint64_t id = nextId_++;
    listeners_.push_back({std::move(fn), id, ++stamp_, 0});
    return id;
}

void EventList::RemoveListener(uint64_t id) {
    for (auto& listener : listeners_)
        if (listener.id == id && listener.removed == 0) listener.removed = ++stamp_;
    if (invoking_ == 0) Compact();
}

void EventList::RemoveAllListeners() {
    const uint64_t removedAt = ++stamp_;
    for (auto& listener : listeners_)
        if (listener.removed == 0) listener.removed = removedAt;
    if (invoking_ == 0) Compact();
}

size_t EventList::ListenerCount() const {
    size_t live = 0;
    for (const auto& listener : listeners_)
        if (listener.removed == 0) ++live;
    return live;
}

void EventList::Compact() const {
    std::erase_if(listeners_, [](const Listener& listener) { return listener.removed != 0; });
}

}  // namespace kh
