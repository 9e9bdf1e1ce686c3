/*
 * Runs one round of a picture puzzle. StartPuzzle resets the count, draws a child of the
 * container, shows it alone with its preview and readies its pieces. From then on the round moves
 * only through calls from outside: Result counts a placed piece and ends in Complete, while
 * CorrectMatch just raises its event. The container's child order ties it together, since the
 * drawn index selects both the puzzle and its preview.
 */
#include "game/minigames/learning/PuzzleManager.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "game/minigames/learning/Dragger.h"

namespace kh {

void PuzzleManager::OnCreate() { SetOnCreation(engine(), this); }

void PuzzleManager::StartPuzzle() {
    object().SetActive(true);
    solvedCount = 0;
    SceneObject* container = PuzzleContainer.get();
    if (!container || container->childCount() == 0) {
        log().Error("PuzzleManager " + object().Path() + ": no puzzles under PuzzleContainer; nothing to start");
        return;
    }
    current_ = PickPuzzle(*container);
    // All go off first, so a puzzle left over from an earlier start does not stay beside the
    // chosen one.
    for (SceneObject* puzzle : container->children()) puzzle->SetActive(false);
    SceneObject* chosen = container->GetChild(current_);
    chosen->SetActive(true);

    if (Image* view = ViewImage.get()) {
        if (current_ < static_cast<int>(PreviewSprite.size()))
            view->sprite = PreviewSprite[static_cast<size_t>(current_)];
        else
            log().Error("PuzzleManager " + object().Path() + ": no PreviewSprite for puzzle " +
                        std::to_string(current_) + "; preview left as it was");
    }

    for (SceneObject* piece : chosen->children()) {
        Dragger* dragger = piece->GetComponent<Dragger>();
        if (!dragger) {
            log().Error("PuzzleManager: piece " + piece->Path() + " has no Dragger; skipped");
            continue;
        }
        dragger->SetEnabled(true);
        dragger->init();
    }
}

int PuzzleManager::PickPuzzle(const SceneObject& container) {
    const int count = container.childCount();
    if (Pictures.empty()) return engine().random().Range(0, count);
    allowed_.clear();
    for (const std::string& name : Pictures) {
        int found = -1;
        // Stops at the first child with the name, so a later child of the same name cannot be
        // chosen through Pictures.
        for (int i = 0; i < count && found < 0; ++i)
            if (container.GetChild(i)->name == name) found = i;
        // A name listed twice adds its index once, so repeats do not raise that picture's odds.
        if (found < 0)
            log().Error("PuzzleManager " + object().Path() + ": no picture '" + name +
                        "' under PuzzleContainer; skipped");
        else if (std::find(allowed_.begin(), allowed_.end(), found) == allowed_.end()) allowed_.push_back(found);
    }
    if (allowed_.empty()) {
        log().Error("PuzzleManager " + object().Path() +
                    ": none of Pictures is under PuzzleContainer; any picture may show");
        return engine().random().Range(0, count);
    }
    return allowed_[static_cast<size_t>(engine().random().Range(0, static_cast<int>(allowed_.size())))];
}

void PuzzleManager::Result() {
    ++solvedCount;
    // Equality makes Complete run once a round: with 9 pieces the ninth call ends it and a tenth
    // does nothing. The total is a field, not counted from the children, so it must suit every
    // puzzle that can be drawn.
    if (solvedCount == TotalPuzzlePieces) Complete();
}

void PuzzleManager::CorrectMatch() { OnCorrect.Invoke(); }

void PuzzleManager::Complete() {
    log().Info("puzzle Complete");
    OnComplete.Invoke();
    if (ConditionalTriggerEvents* extra = OnCompleteAdditional.get()) extra->OnEvent();
}

}  // namespace kh
