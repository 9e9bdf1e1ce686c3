// Weak handles: an id plus a generation, resolved through the engine's object table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace kh {

class EngineObject;
struct TypeInfo;
class Engine;

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = no object
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return generation != 0; }
};

// Slot table of every live engine object (scene objects and components). A destroyed object's
// slot gets a new generation, so every handle that still names it resolves to null.
class ObjectTable {
public:
    ObjectId Insert(EngineObject* object);
    void Erase(ObjectId id);
    EngineObject* Resolve(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    size_t LiveCount() const { return live_; }
    // Goes up whenever an object is erased or marked as going, so a holder of raw pointers to
    // objects of this table knows whether any of them may have gone since it last looked.
    uint64_t DestroyCount() const { return destroyCount_; }
    void CountDestroy() { ++destroyCount_; }

private:
    struct Slot {
        EngineObject* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    uint64_t destroyCount_ = 0;
};

// Base of everything a handle can name.
class EngineObject {
public:
    EngineObject() = default;
    EngineObject(const EngineObject&) {}  // identity is never copied
    EngineObject& operator=(const EngineObject&) { return *this; }
    virtual ~EngineObject() = default;

    ObjectId id() const { return id_; }
    ObjectTable* table() const { return table_; }
    Engine& engine() const { return *engine_; }
    bool alive() const { return engine_ != nullptr && !destroying_; }

    // What the type registry knows this object as; null for objects it does not describe.
    virtual const TypeInfo* reflectedType() const { return nullptr; }
    // The first of this object's parts (a scene object's components) for which `fits` holds.
    virtual EngineObject* FirstPartWhere(const std::function<bool(EngineObject*)>& fits) const {
        (void)fits;
        return nullptr;
    }

private:
    friend class Engine;
    ObjectId id_;
    ObjectTable* table_ = nullptr;
    Engine* engine_ = nullptr;

protected:
    bool destroying_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    template <class U>
        requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Set(other.get()); }
    // Handle to a known object id, as the loader builds them.
    static Ref FromId(ObjectTable* table, ObjectId id) {
        Ref ref;
        ref.table_ = table;
        ref.id_ = id;
        return ref;
    }

    T* get() const {
        if (!table_) return nullptr;
        EngineObject* object = table_->Resolve(id_);
        return object ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    ObjectTable* table() const { return table_; }
    void Reset() {
        table_ = nullptr;
        id_ = {};
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_ && a.table_ == b.table_; }
    friend bool operator==(const Ref& a, const T* p) { return a.get() == p; }

private:
    void Set(T* target) {
        if (!target) {
            Reset();
            return;
        }
        const EngineObject* object = target;
        table_ = object->table();
        id_ = object->id();
    }
    ObjectTable* table_ = nullptr;
    ObjectId id_;
};

inline ObjectId ObjectTable::Insert(EngineObject* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    ++live_;
    return {index, slots_[index].generation};
}

inline void ObjectTable::Erase(ObjectId id) {
    if (Resolve(id) == nullptr) return;
    Slot& slot = slots_[id.index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(id.index);
    --live_;
    ++destroyCount_;
}

}  // namespace kh
