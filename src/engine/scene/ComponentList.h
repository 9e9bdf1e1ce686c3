// The live members of one kind of component, as a system keeps them: each member remembers its own
// place in a slot field, so adding and removing cost O(1) and never search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kh {

// What removal does to the order of the others.
enum class ListOrder {
    // The last member moves into the gap. The order is not kept, and the list must not change
    // while it is walked (through begin/end, items() or an index).
    Swap,
    // The gap becomes a hole that a later Compact() closes, so members stay in the order they were
    // added and may be added or removed while ForEach runs. Holes are closed when the outermost
    // ForEach ends, and by Add once they outnumber the members.
    Kept,
};

// `Slot` is the member's int32_t field that holds its index here, -1 while it is in no list; one
// slot field serves one list at a time. Adding a member whose slot is taken changes nothing and
// returns false; removing one this list does not hold returns false and only sets its slot back
// to -1. The vector keeps its capacity, so a steady number of members allocates nothing.
template <class T, int32_t T::*Slot, ListOrder Order = ListOrder::Swap>
class ComponentList {
    static constexpr bool kKept = Order == ListOrder::Kept;

public:
    ComponentList() = default;
    explicit ComponentList(size_t capacity) { items_.reserve(capacity); }
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    bool Add(T& item) {
        int32_t& slot = item.*Slot;
        if (slot >= 0) return false;
        if constexpr (kKept) {
            if (iterating_ == 0 && holes_ > items_.size() - holes_) Compact();
        }
        slot = static_cast<int32_t>(items_.size());
        items_.push_back(&item);
        return true;
    }

    bool Remove(T& item) {
        const int32_t at = item.*Slot;
        if (!Holds(item, at)) {
            item.*Slot = -1;
            return false;
        }
        const auto i = static_cast<size_t>(at);
        if constexpr (kKept) {
            items_[i] = nullptr;
            ++holes_;
        } else {
            T* last = items_.back();
            items_[i] = last;
            last->*Slot = at;
            items_.pop_back();
        }
        item.*Slot = -1;
        return true;
    }

    bool Contains(const T& item) const { return Holds(item, item.*Slot); }
    size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return items_.capacity(); }

    // Takes every member out (their slots back to -1). While a ForEach runs they become holes.
    void Clear() {
        for (T*& t : items_) {
            if (!t) continue;
            t->*Slot = -1;
            if constexpr (kKept) {
                if (iterating_ > 0) {
                    t = nullptr;
                    ++holes_;
                }
            }
        }
        if (iterating_ == 0) {
            items_.clear();
            holes_ = 0;
        }
    }

    // ---- Swap order: walked like a vector ----
    const std::vector<T*>& items() const requires(!kKept) { return items_; }
    T* operator[](size_t i) const requires(!kKept) { return items_[i]; }
    auto begin() const requires(!kKept) { return items_.begin(); }
    auto end() const requires(!kKept) { return items_.end(); }

    // ---- Kept order: walked by call, safe against changes from inside ----
    // fn(T&) for every member in order, including members added while it runs (they come last).
    // A member removed before its turn is skipped.
    template <class Fn>
    void ForEach(Fn&& fn) requires kKept {
        Walk walk(*this);
        for (size_t i = 0; i < items_.size(); ++i)
            if (T* t = items_[i]) fn(*t);
    }
    // The same, for the members listed when the call began only: one added while it runs (or
    // removed and added again) waits for the next call.
    template <class Fn>
    void ForEachPresentAtStart(Fn&& fn) requires kKept {
        Walk walk(*this);
        const size_t n = items_.size();
        for (size_t i = 0; i < n && i < items_.size(); ++i)
            if (T* t = items_[i]) fn(*t);
    }
    // Closes the holes, keeping the order; does nothing while a ForEach runs.
    void Compact() requires kKept {
        if (iterating_ > 0 || holes_ == 0) return;
        size_t out = 0;
        for (T* t : items_)
            if (t) {
                t->*Slot = static_cast<int32_t>(out);
                items_[out++] = t;
            }
        items_.resize(out);
        holes_ = 0;
    }

private:
    // Counts a running ForEach, and closes the holes when the outermost one ends (also on a throw).
    struct Walk {
        ComponentList& list;
        explicit Walk(ComponentList& l) : list(l) { ++list.iterating_; }
        ~Walk() {
            if (--list.iterating_ == 0 && list.holes_ > 0) list.Compact();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
    };

    bool Holds(const T& item, int32_t at) const {
        return at >= 0 && static_cast<size_t>(at) < items_.size() && items_[static_cast<size_t>(at)] == &item;
    }

    std::vector<T*> items_;
    size_t holes_ = 0;   // Kept order only
    int iterating_ = 0;  // Kept order only
};

}  // namespace kh
