// The splash screen's timer and the hand-over to the main menu.
#include "game/core/splash.h"

#include "engine/scene/SceneManager.h"

namespace kh {

void splash::OnStart() {
    engine().time().timeScale = 1;
    Invoke("wait", kShowSeconds);
    // The phone must not dim while the game is on screen.
    engine().screen().sleepTimeout = Screen::kNeverSleep;
}

void splash::wait() { engine().sceneManager().LoadScene("MainMenu", LoadMode::Single); }

}  // namespace kh
