// The splash screen's timer and the hand-over to the main menu.
#include "game/core/SplashScreen.h"

#include "engine/scene/SceneManager.h"

namespace kh {

void SplashScreen::OnStart() {
    engine().time().timeScale = 1;
    Invoke("wait", kShowSeconds);
    // The phone must not dim while the game is on screen.
    engine().screen().sleepTimeout = Screen::kNeverSleep;
}

void SplashScreen::wait() { engine().sceneManager().LoadScene("MainMenu", LoadMode::Single); }

}  // namespace kh
