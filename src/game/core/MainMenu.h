// The main menu: level loading with its progress display, game mode, ads, rating, more games and the privacy page.
#pragma once
#include <memory>
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace kh {

class MainMenu : public Script {
public:
    Ref<Slider> LoadingSlider;
    Ref<RichText> LoadingText;
    Ref<SceneObject> Loading;
    std::string PrivacyPolicyURL;
    Ref<SceneObject> MessagePanel;  // shown with MessageText when a scene does not load
    Ref<Text> MessageText;

    void OnStart() override;

    void LogAnalytic(std::string Msg);
    void SceneLoad(std::string scene);
    void setPref(int num);
    void Rating();
    void MoreGames();
    void Adds();
    void PrivacyPolicy();
    // Leaves the game (the answer to the question the back key asks).
    void Quit();

    // Puts a load's progress on the slider and the percentage label.
    void ShowProgress(float progress);
    const AsyncLoad* loading() const { return operation.get(); }

    static void Reflect(TypeBuilder<MainMenu>& t) {
        t.field("LoadingSlider", &MainMenu::LoadingSlider)
            .field("LoadingText", &MainMenu::LoadingText)
            .field("Loading", &MainMenu::Loading)
            .field("PrivacyPolicyURL", &MainMenu::PrivacyPolicyURL)
            .field("MessagePanel", &MainMenu::MessagePanel)
            .field("MessageText", &MainMenu::MessageText)
            .op("LogAnalytic", &MainMenu::LogAnalytic)
            .op("SceneLoad", &MainMenu::SceneLoad)
            .op("setPref", &MainMenu::setPref)
            .op("Rating", &MainMenu::Rating)
            .op("MoreGames", &MainMenu::MoreGames)
            .op("Adds", &MainMenu::Adds)
            .op("PrivacyPolicy", &MainMenu::PrivacyPolicy)
            .op("Quit", &MainMenu::Quit);
    }

private:
    Routine LoadingRoutine(std::string scene);

    std::shared_ptr<AsyncLoad> operation;
};

}  // namespace kh
