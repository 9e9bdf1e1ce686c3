// Pointer event data and the handler interfaces UI components and scripts implement to get pointer events.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"

namespace kh {

class SceneObject;

// One pointer (a finger, or the mouse as id -1) as the UI event system tracks it.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0, 0};            // screen pixels, origin bottom-left
    Vec2 delta{0, 0};               // since the previous event of this pointer
    Vec2 pressPosition{0, 0};       // where it went down
    Ref<SceneObject> pointerEnter;  // the raycast target under it
    Ref<SceneObject> pointerPress;  // the object that took the down (a handler, after bubbling)
    Ref<SceneObject> pointerDrag;   // the object that took the begin-drag
    Ref<SceneObject> hit;           // the raycast target this event is about
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    // A handler may set this to stop the event going further up the hierarchy than its object.
    bool used = false;
};

// Handlers: a component on the hit object or one of its parents gets the event; the nearest object
// with at least one handler of that kind takes it, and every such handler on that object is called.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};

// Run-time listeners that take the new value (a slider's number, an input field's text), kept beside
// the EventList of scene entries. Copies start empty: listeners belong to whoever added them.
// A listener added during a call is first called on the next one; one removed is skipped at once.
template <class T>
class ValueListeners {
public:
    ValueListeners() = default;
    ValueListeners(const ValueListeners&) {}
    ValueListeners& operator=(const ValueListeners&) { return *this; }

    uint64_t AddListener(std::function<void(const T&)> fn) {
        const uint64_t id = nextId_++;
        // While invoking, new listeners wait aside so the list being walked never moves.
        (invoking_ > 0 ? pending_ : items_).push_back({std::move(fn), id, false});
        return id;
    }
    void RemoveListener(uint64_t id) {
        for (auto* list : {&items_, &pending_})
            for (auto& l : *list)
                if (l.id == id) l.removed = true;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto* list : {&items_, &pending_})
            for (auto& l : *list) l.removed = true;
        Compact();
    }
    size_t size() const {
        size_t n = 0;
        for (const auto* list : {&items_, &pending_})
            for (const auto& l : *list) n += l.removed ? 0 : 1;
        return n;
    }
    void Invoke(const T& value) {
        if (items_.empty()) return;
        ++invoking_;
        const size_t count = items_.size();
        for (size_t i = 0; i < count; ++i)
            if (!items_[i].removed) items_[i].fn(value);
        --invoking_;
        Compact();
    }

private:
    struct Item {
        std::function<void(const T&)> fn;
        uint64_t id;
        bool removed;
    };
    void Compact() {
        if (invoking_ > 0) return;
        std::erase_if(items_, [](const Item& l) { return l.removed; });
        for (auto& l : pending_)
            if (!l.removed) items_.push_back(std::move(l));
        pending_.clear();
    }
    std::vector<Item> items_, pending_;
    uint64_t nextId_ = 1;
    int invoking_ = 0;
};

}  // namespace kh
