// Ordered multicast lists of (target, operation) with no argument, as the game hub keeps them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Handle.h"

namespace kh {

// Add appends; Remove deletes the last equal (target, operation) entry; Invoke calls entries in
// order of addition over the list as it was when the invocation began. A list with no entries is
// "absent" and invoking it does nothing.
template <class Tag>
class CallbackList {
public:
    template <auto Method, class T>
    void Add(T* target) {
        if (!target) return;
        entries_.push_back({Ref<EngineObject>(target), &Thunk<Method, T>, ++stamp_, 0});
        ++present_;
    }
    template <auto Method, class T>
    void Remove(T* target) {
        if (!target) return;
        const Ref<EngineObject> ref(target);
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& entry = entries_[i];
            if (entry.removed == 0 && entry.fn == &Thunk<Method, T> && entry.target == ref) {
                entry.removed = ++stamp_;
                --present_;
                break;
            }
        }
        if (invoking_ == 0) Compact();
    }
    // Entries whose target has been destroyed (or is going) are skipped.
    void Invoke() {
        if (present_ == 0) return;
        const uint64_t began = ++stamp_;
        ++invoking_;
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry& entry = entries_[i];
            if (entry.added >= began || (entry.removed != 0 && entry.removed < began)) continue;
            // Read everything before the call: it may add entries and move the vector.
            const Fn fn = entry.fn;
            if (EngineObject* target = entry.target.get(); target && target->alive()) fn(target);
        }
        if (--invoking_ == 0) Compact();
    }
    bool present() const { return present_ > 0; }
    size_t size() const { return present_; }
    void Clear() {
        for (auto& entry : entries_)
            if (entry.removed == 0) entry.removed = ++stamp_;
        present_ = 0;
        if (invoking_ == 0) Compact();
    }

private:
    using Fn = void (*)(EngineObject*);
    template <auto Method, class T>
    static void Thunk(EngineObject* object) {
        (static_cast<T*>(object)->*Method)();
    }
    struct Entry {
        Ref<EngineObject> target;
        Fn fn;
        uint64_t added;
        uint64_t removed;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& entry) { return entry.removed != 0; });
    }
    std::vector<Entry> entries_;
    uint64_t stamp_ = 0;
    size_t present_ = 0;
    int invoking_ = 0;
};

}  // namespace kh
