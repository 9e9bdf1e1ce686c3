// Event lists: scene-configured entries (target, operation, constant argument) plus run-time listeners.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/reflect/Operation.h"

namespace kh {

struct EventEntry {
    ObjectId target;
    ObjectTable* table = nullptr;
    const OpInfo* op = nullptr;
    ArgValue arg;
};

class EventList {
public:
    EventList() = default;
    // Copies keep the scene entries only; listeners belong to whoever added them.
    EventList(const EventList& o) : entries_(o.entries_) {}
    EventList& operator=(const EventList& o) {
        entries_ = o.entries_;
        return *this;
    }

    // Calls scene entries in order (skipping targets that are gone), then listeners in order of
    // addition. Listeners added or removed during the call take effect from the next call.
    void Invoke() const;

    uint64_t AddListener(std::function<void()> fn);
    void RemoveListener(uint64_t id);
    void RemoveAllListeners();  // scene entries always stay

    void AddEntry(EventEntry e) { entries_.push_back(std::move(e)); }
    const std::vector<EventEntry>& Entries() const { return entries_; }
    std::vector<EventEntry>& MutableEntries() { return entries_; }
    size_t ListenerCount() const;
    bool empty() const { return entries_.empty() && ListenerCount() == 0; }

private:
    struct Listener {
        std::function<void()> fn;
        uint64_t id = 0;
        uint64_t added = 0;    // stamp when added
        uint64_t removed = 0;  // stamp when removed, 0 while present
    };
    void Compact() const;

    std::vector<EventEntry> entries_;
    mutable std::vector<Listener> listeners_;
    mutable uint64_t stamp_ = 1;
    mutable uint64_t nextId_ = 1;
    mutable int invoking_ = 0;
};

}  // namespace kh
