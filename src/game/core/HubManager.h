// How the scene's managers and per-frame scripts join the game hub: the managers' instance slot and
// initialisation, and the hub's per-frame list.
#pragma once
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/UpdateOptimizer.h"

namespace kh {

// The game manager's lists, or null when the loaded scenes have no game manager.
m_InitAll* HubInitList(Engine& engine);
TickUpdate* HubTickList(Engine& engine);

// Joins the hub's per-frame list with T::TickUpdate; false (and nothing joined) without a hub.
template <class T>
bool JoinTickUpdate(T& script) {
    TickUpdate* list = HubTickList(script.engine());
    if (list) list->template Add<&T::TickUpdate>(&script);
    return list != nullptr;
}

template <class T>
void LeaveTickUpdate(T& script) {
    if (TickUpdate* list = HubTickList(script.engine())) list->template Remove<&T::TickUpdate>(&script);
}

// Base of a manager T with an Init operation. Creation makes it its type's instance when the slot
// is empty, and then queues Init on the game manager's init list; with InitFromGameManager off,
// Init runs from the start hook instead.
template <class T>
class HubManager : public Script {
public:
    bool InitFromGameManager = true;

    void OnCreate() override {
        T* self = static_cast<T*>(this);
        SetOnCreation(engine(), self);
        if (!InitFromGameManager) return;
        if (m_InitAll* list = HubInitList(engine())) list->template Add<&T::Init>(self);
        else log().Error(std::string(TypeName()) + ": no GameManager to initialise from");
    }

    void OnStart() override {
        if (!InitFromGameManager) static_cast<T*>(this)->Init();
    }

protected:
    // The hub's field, first on the manager's own registration.
    static TypeBuilder<T>& ReflectHub(TypeBuilder<T>& t) {
        return t.template field<bool>("InitFromGameManager", &HubManager::InitFromGameManager);
    }
};

}  // namespace kh
