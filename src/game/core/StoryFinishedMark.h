// Remembers that the last day was played to its end, and shows what only a finished story has: the
// ending's button on the last day's panel, the "The End" badge on level selection.
#pragma once
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class StoryFinishedMark : public Script {
public:
    std::vector<Ref<SceneObject>> Shown;  // active exactly when the story is finished

    void OnStart() override;
    // Stores the mark, then shows `Shown`.
    void Mark();

    static void Reflect(TypeBuilder<StoryFinishedMark>& t) {
        t.field("Shown", &StoryFinishedMark::Shown).op("Mark", &StoryFinishedMark::Mark);
    }

private:
    void Show(bool finished);
};

}  // namespace kh
