// The scene's cutscene service: plays the cutscene asked for, wires and shows the skip button, and
// switches the player, the HUD and the camera in and out of cutscene mode.
#pragma once
#include "engine/anim/IK.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "game/core/HubManager.h"

namespace kh {

class TimelineHandler;

class TimelineManager : public HubManager<TimelineManager> {
public:
    Ref<Button> SkipButton;
    Ref<PlayableDirector> activeCutscene;  // the one PlayFromTimelines played last
    Ref<TimelineHandler> Player;           // found by Init
    Ref<LookAtIK> LIK;                     // found by Init

    // Set on creation when empty; never searched for.
    static TimelineManager* Instance(Engine& engine) {
        TimelineManager* found = engine.Statics<SingletonSlot<TimelineManager>>()._Instance.get();
        return found && found->alive() ? found : nullptr;
    }

    void Init();
    void PlayFromTimelines(PlayableDirector* director);
    void isTimeLine(bool on);
    void SkipButtonHandler(bool show);
    void SkipCutscene();

    static void Reflect(TypeBuilder<TimelineManager>& t) {
        ReflectHub(t)
            .field("SkipButton", &TimelineManager::SkipButton)
            .op("Init", &TimelineManager::Init)
            .op("SkipButtonHandler", &TimelineManager::SkipButtonHandler)
            .op("SkipCutscene", &TimelineManager::SkipCutscene)
            .op("isTimeLine", &TimelineManager::isTimeLine);
    }
};

}  // namespace kh
