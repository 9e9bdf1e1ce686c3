// Marks a mini-game's own canvas: while it shows, the HUD hides what a player cannot use during the
// game (the task list, coins, walking controls) and stays on top with its pause button and panels.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIRect.h"

namespace kh {

class UIManager;

class GameScreen : public Script {
public:
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<GameScreen>&) {}

private:
    // The HUD it told it shows, so the screen going tells that same HUD even if another took the slot.
    Ref<UIManager> told_;
};

}  // namespace kh
