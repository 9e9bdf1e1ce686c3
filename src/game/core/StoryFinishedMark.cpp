// The story-finished mark and what it shows.
#include "game/core/StoryFinishedMark.h"

#include "engine/base/PrefsStore.h"
#include "game/core/StoryProgress.h"

namespace kh {

// Works both ways: while the story is unfinished, entries the scene left active are switched off.
void StoryFinishedMark::OnStart() { Show(StoryProgress::IsFinished(engine().prefs())); }

void StoryFinishedMark::Mark() {
    StoryProgress::MarkFinished(engine().prefs());
    log().Info("The story is finished");
    Show(true);
}

void StoryFinishedMark::Show(bool finished) {
    for (const Ref<SceneObject>& shown : Shown) {
        // A missing entry is logged and passed over, so the rest of the list is still switched.
        if (SceneObject* o = shown.get()) o->SetActive(finished);
        else log().Error("StoryFinishedMark '" + object().Path() + "': an entry of Shown is missing");
    }
}

}  // namespace kh
