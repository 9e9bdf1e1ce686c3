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
//
// Entries keep a raw pointer beside their weak handle, and the list checks the handles only when
// the object table reports a destroy since it last looked, so a frame in which nothing went costs
// one pointer call per entry.
template <class Tag>
class CallbackList {
public:
    template <auto Method, class T>
    void Add(T* target) {
        if (!target) return;
        EngineObject* object = target;
        const Ref<EngineObject> ref(object);
        Watch(ref.table());
        calls_.push_back({Live(ref, object) ? object : nullptr, &Thunk<Method, T>});
        records_.push_back({0, ref});
        ++present_;
    }
    template <auto Method, class T>
    void Remove(T* target) {
        if (!target) return;
        const Ref<EngineObject> ref(target);
        for (size_t i = records_.size(); i-- > 0;) {
            Record& record = records_[i];
            if (record.removed == 0 && calls_[i].fn == &Thunk<Method, T> && record.target == ref) {
                record.removed = ++stamp_;
                --present_;
                ++removed_;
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
        if (!NothingWent()) DropGoneTargets();
        // Entries are only appended, and removed ones stay until no invocation runs, so the first
        // `count` entries are the list as it was when this invocation began. Entries removed
        // before it began can only be there when it runs inside another invocation.
        const size_t count = calls_.size();
        const bool holdsRemoved = removed_ > 0;
        for (size_t i = 0; i < count; ++i) {
            if (holdsRemoved) {
                const uint64_t removed = records_[i].removed;
                if (removed != 0 && removed < began) continue;
            }
            Call& call = calls_[i];
            EngineObject* target = call.object;
            if (!target) continue;
            // A listed target has a table, so table_ is set here.
            if (table_->DestroyCount() != checked_ && !Live(records_[i].target, target)) {
                call.object = nullptr;
                continue;
            }
            // Read everything before the call: it may add entries and move the vectors.
            const Fn fn = call.fn;
            fn(target);
        }
        if (--invoking_ == 0) Compact();
    }
    bool present() const { return present_ > 0; }
    size_t size() const { return present_; }
    void Clear() {
        for (Record& record : records_)
            if (record.removed == 0) {
                record.removed = ++stamp_;
                ++removed_;
            }
        present_ = 0;
        if (invoking_ == 0) Compact();
    }

private:
    using Fn = void (*)(EngineObject*);
    template <auto Method, class T>
    static void Thunk(EngineObject* object) {
        (static_cast<T*>(object)->*Method)();
    }
    // One entry is calls_[i] (what Invoke reads every time) and records_[i] (what it reads only
    // after a destroy or a removal).
    struct Call {
        EngineObject* object;  // null once its target is known to be gone
        Fn fn;
    };
    struct Record {
        uint64_t removed;  // stamp of the removal, 0 while listed
        Ref<EngineObject> target;
    };

    static bool Live(const Ref<EngineObject>& ref, const EngineObject* object) {
        return ref.get() == object && object->alive();
    }
    // A list whose targets live in more than one table checks every entry on every call.
    static constexpr uint64_t kMixed = UINT64_MAX;
    // True when no object of the watched table has gone since the raw pointers were last checked.
    bool NothingWent() const { return table_ && table_->DestroyCount() == checked_; }
    void Watch(ObjectTable* table) {
        if (!table || table == table_) return;
        if (table_) {
            checked_ = kMixed;
            return;
        }
        table_ = table;
        checked_ = table->DestroyCount();
    }
    void DropGoneTargets() {
        for (size_t i = 0; i < calls_.size(); ++i)
            if (EngineObject*& object = calls_[i].object; object && !Live(records_[i].target, object)) object = nullptr;
        if (table_ && checked_ != kMixed) checked_ = table_->DestroyCount();
    }
    void Compact() {
        if (removed_ == 0) return;
        size_t kept = 0;
        for (size_t i = 0; i < records_.size(); ++i) {
            if (records_[i].removed != 0) continue;
            calls_[kept] = calls_[i];
            records_[kept] = records_[i];
            ++kept;
        }
        calls_.resize(kept);
        records_.resize(kept);
        removed_ = 0;
    }

    std::vector<Call> calls_;
    std::vector<Record> records_;
    uint64_t stamp_ = 0;
    size_t present_ = 0;
    size_t removed_ = 0;  // removed entries not yet compacted away
    int invoking_ = 0;
    ObjectTable* table_ = nullptr;
    uint64_t checked_ = 0;  // the table's destroy count when every entry was last checked, or kMixed
};

}  // namespace kh
