// The screen after the last day: thanks, the coins and hats the story ended with, and the ways on
// (level selection to replay any day, or the menu).
#pragma once
#include <memory>
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"

namespace kh {

class EndingScreen : public Script {
public:
    Ref<Text> CoinsTxt;
    Ref<Text> HatsTxt;
    int HatCount = 8;  // the hat counter's products
    Ref<SceneObject> Loading;
    Ref<SceneObject> MessagePanel;  // shown with MessageText when a scene does not load
    Ref<Text> MessageText;

    void OnStart() override;
    void LoadScene(std::string scene);

    static std::string CoinsLine(int coins);
    static std::string HatsLine(int owned, int count);

    static void Reflect(TypeBuilder<EndingScreen>& t) {
        t.field("CoinsTxt", &EndingScreen::CoinsTxt)
            .field("HatsTxt", &EndingScreen::HatsTxt)
            .field("HatCount", &EndingScreen::HatCount)
            .field("Loading", &EndingScreen::Loading)
            .field("MessagePanel", &EndingScreen::MessagePanel)
            .field("MessageText", &EndingScreen::MessageText)
            .op("LoadScene", &EndingScreen::LoadScene);
    }

private:
    Routine Load(std::string scene);
    bool loading_ = false;  // one load at a time: a second tap while it runs does nothing
};

}  // namespace kh
