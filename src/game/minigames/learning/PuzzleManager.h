// The matching puzzle's screen: picks one of its puzzles at random on each start and counts the
// pieces placed until the puzzle is done.
#pragma once
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/activities/ConditionalTriggerEvents.h"

namespace kh {

class PuzzleManager : public Script {
public:
    Ref<SceneObject> PuzzleContainer;  // one child per puzzle; each child of a puzzle is a piece
    Ref<Image> ViewImage;
    std::vector<std::string> PreviewSprite;  // one per puzzle, in PuzzleContainer's child order
    // Names of PuzzleContainer's children the random pick may choose (a level's theme); empty: any.
    std::vector<std::string> Pictures;
    int TotalPuzzlePieces = 9;
    bool Draging = false;
    EventList OnComplete;
    EventList OnCorrect;
    Ref<ConditionalTriggerEvents> OnCompleteAdditional;
    int solvedCount = 0;

    static PuzzleManager* Instance(Engine& engine) {
        return engine.Statics<SingletonSlot<PuzzleManager>>()._Instance.get();
    }

    void OnCreate() override;

    void StartPuzzle();
    void Result();
    void CorrectMatch();
    void Complete();
    void AddConditionalEvent(Ref<ConditionalTriggerEvents> events) { OnCompleteAdditional = events; }
    void RemoveConditionalEvent() { OnCompleteAdditional.Reset(); }

    // The puzzle StartPuzzle drew last; -1 before the first start.
    int currentPuzzle() const { return current_; }

    static void Reflect(TypeBuilder<PuzzleManager>& t) {
        t.field("PuzzleContainer", &PuzzleManager::PuzzleContainer)
            .field("ViewImage", &PuzzleManager::ViewImage)
            .field("PreviewSprite", &PuzzleManager::PreviewSprite)
            .field("Pictures", &PuzzleManager::Pictures)
            .field("TotalPuzzlePieces", &PuzzleManager::TotalPuzzlePieces)
            .field("Draging", &PuzzleManager::Draging)
            .field("OnComplete", &PuzzleManager::OnComplete)
            .field("OnCorrect", &PuzzleManager::OnCorrect)
            .field("OnCompleteAdditional", &PuzzleManager::OnCompleteAdditional)
            .field("solvedCount", &PuzzleManager::solvedCount)
            .op("StartPuzzle", &PuzzleManager::StartPuzzle)
            .op("Result", &PuzzleManager::Result)
            .op("CorrectMatch", &PuzzleManager::CorrectMatch)
            .op("Complete", &PuzzleManager::Complete)
            .op("AddConditionalEvent", &PuzzleManager::AddConditionalEvent)
            .op("RemoveConditionalEvent", &PuzzleManager::RemoveConditionalEvent);
    }

private:
    // The child index StartPuzzle shows: a random one among those Pictures allows.
    int PickPuzzle(const SceneObject& container);

    int current_ = -1;
    std::vector<int> allowed_;  // reused by PickPuzzle
};

}  // namespace kh
