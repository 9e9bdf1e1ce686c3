// The game manager's lists, for scripts that join them.
#include "game/core/HubManager.h"

#include "game/core/GameManager.h"

namespace kh {

m_InitAll* HubInitList(Engine& engine) {
    GameManager* gm = GameManager::Instance(engine);
    return gm ? &gm->m_InitAllBehavior : nullptr;
}

TickUpdate* HubTickList(Engine& engine) {
    GameManager* gm = GameManager::Instance(engine);
    return gm ? &gm->m_TickUpdate : nullptr;
}

}  // namespace kh
