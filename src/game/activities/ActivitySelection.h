// The level-selection screen: unlocks level buttons from the save, offers an advert unlock, and loads the chosen level.
#pragma once
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/GrownUpGate.h"

namespace kh {

class ActivitySelection : public Script {
public:
    Ref<SceneObject> ActivityParent;  // child i is the button of level i
    Ref<Slider> loadingBar;
    Ref<SceneObject> loadingPanel;
    std::string ImgMaterial;        // scene data names it; nothing reads it
    Ref<Button> AdButton;           // inactive template of the advert-unlock button
    Ref<SceneObject> MessagePanel;  // shown with MessageText when a level does not load
    Ref<Text> MessageText;
    Ref<GrownUpGate> Gate;  // asked before the advert unlock; without one the advert button unlocks at once

    void OnStart() override;

    // Makes the buttons of levels 0..UnlockActivity interactable.
    void UnlockLevelsChecker();
    // Shows each level button's "Lock" child on a locked level and its "Tick" child on a finished one (an unlocked
    // level before UnlockActivity); the current level shows neither.
    void MarkLevels();
    // Puts a copy of AdButton on the first button that is not interactable.
    void CheckForLevelUnlock();
    // The advert unlock: level i becomes the furthest unlocked level, saved at once.
    void UnlockPetLevel(int levelIndex);
    void selectLevel(int levelIndex);
    void levelLoadSelection(std::string sceneName);
    void Rating();

    // The advert-unlock button on show, if any.
    Button* adButtonShown() const { return btn1.get(); }

    static void Reflect(TypeBuilder<ActivitySelection>& t) {
        t.field("ActivityParent", &ActivitySelection::ActivityParent)
            .field("loadingBar", &ActivitySelection::loadingBar)
            .field("loadingPanel", &ActivitySelection::loadingPanel)
            .field("ImgMaterial", &ActivitySelection::ImgMaterial)
            .field("AdButton", &ActivitySelection::AdButton)
            .field("MessagePanel", &ActivitySelection::MessagePanel)
            .field("MessageText", &ActivitySelection::MessageText)
            .field("Gate", &ActivitySelection::Gate)
            .op("UnlockLevelsChecker", &ActivitySelection::UnlockLevelsChecker)
            .op("CheckForLevelUnlock", &ActivitySelection::CheckForLevelUnlock)
            .op("MarkLevels", &ActivitySelection::MarkLevels)
            .op("UnlockPetLevel", &ActivitySelection::UnlockPetLevel)
            .op("selectLevel", &ActivitySelection::selectLevel)
            .op("levelLoadSelection", &ActivitySelection::levelLoadSelection)
            .op("Rating", &ActivitySelection::Rating);
    }

private:
    Routine loadLevel(std::string scene);
    void ScreenView(const char* name);

    Ref<Button> btn1;
    [[maybe_unused]] Ref<Button> btn2;  // the screen always had it; nothing uses it
};

}  // namespace kh
