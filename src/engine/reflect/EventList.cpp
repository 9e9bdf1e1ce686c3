// Event list invocation; removal during an invocation leaves that invocation as it began.
#include "engine/reflect/EventList.h"

namespace kh {

void EventList::Invoke() const {
    const uint64_t began = ++stamp_;
    ++invoking_;
    const size_t entryCount = entries_.size();
    for (size_t i = 0; i < entryCount && i < entries_.size(); ++i) {
        const EventEntry& e = entries_[i];
        if (!e.op || !e.op->invoke || !e.table) continue;
        EngineObject* target = e.table->Resolve(e.target);
        if (!target || !target->alive()) continue;
        e.op->invoke(target, e.arg);  // scene entries only change while a scene loads
    }
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copy: the call may add listeners and move the vector.
        if (listeners_[i].added >= began) continue;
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
    for (auto& l : listeners_)
        if (l.id == id && l.removed == 0) l.removed = ++stamp_;
    if (invoking_ == 0) Compact();
}

void EventList::RemoveAllListeners() {
    const uint64_t s = ++stamp_;
    for (auto& l : listeners_)
        if (l.removed == 0) l.removed = s;
    if (invoking_ == 0) Compact();
}

size_t EventList::ListenerCount() const {
    size_t n = 0;
    for (const auto& l : listeners_)
        if (l.removed == 0) ++n;
    return n;
}

void EventList::Compact() const {
    std::erase_if(listeners_, [](const Listener& l) { return l.removed != 0; });
}

}  // namespace kh
