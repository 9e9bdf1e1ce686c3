// Reading the chosen hat back and showing it.
#include "game/shop/WornHat.h"

#include "engine/base/PrefsStore.h"
#include "game/shop/HatsDetails.h"

namespace kh {

// Turns the saved choice into one visible model: PutOn takes an index from Chosen, hides the
// models, then shows the one at that index.
int WornHat::Chosen() {
    PrefsStore& prefs = engine().prefs();
    if (!prefs.HasKey(HatsDetails::kCurrentHatKey)) return -1;
    const int hat = prefs.GetInt(HatsDetails::kCurrentHatKey, 0);
    return HatsDetails::IsOwned(prefs, hat) ? hat : -1;
}

void WornHat::PutOn() {
    const int hat = Chosen();
    for (const Ref<SceneObject>& model : Hats)
        if (SceneObject* o = model.get()) o->SetActive(false);
    // The models are already hidden here, so -1 leaves the head bare, as does hat 4 in a list of
    // four.
    if (hat < 0) return;
    if (hat >= static_cast<int>(Hats.size())) {
        log().Error("WornHat '" + object().Path() + "': hat " + std::to_string(hat) + " has no model here");
        return;
    }
    if (SceneObject* o = Hats[hat].get()) o->SetActive(true);
}

}  // namespace kh
