// The spelling quiz.
#include "game/minigames/learning/QuesManager.h"

#include "engine/scene/Engine.h"

namespace kh {

void QuesManager::ShowPicture(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(ArrayForImages.size())) return;
    if (SceneObject* picture = ArrayForImages[static_cast<size_t>(index)].get()) picture->SetActive(on);
}

void QuesManager::ShowWrongMarker(bool on) {
    if (wrongImage) wrongImage->SetActive(on);
}

void QuesManager::WrongAnswer() {
    log().Info("Quiz Complete");  // the same line as a win: the scene tells them apart by what it wires
    OnWrong.Invoke();
}

}  // namespace kh
