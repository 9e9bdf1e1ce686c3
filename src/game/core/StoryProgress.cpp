// Reading the ending's figures from the save and the preferences, and the story-finished mark.
#include "game/core/StoryProgress.h"

#include "engine/base/PrefsStore.h"
#include "game/core/GameData.h"
#include "game/shop/HatsDetails.h"

namespace kh {

bool StoryProgress::IsFinished(PrefsStore& prefs) { return prefs.GetInt(kFinishedKey, 0) == 1; }

void StoryProgress::MarkFinished(PrefsStore& prefs) { prefs.SetInt(kFinishedKey, 1); }

EndingFigures StoryProgress::Figures(const GameData* data, PrefsStore& prefs, int hatCount) {
    EndingFigures figures;
    figures.hatCount = hatCount > 0 ? hatCount : 0;
    if (data && data->m_PlayerData) figures.coins = data->m_PlayerData->PlayerCoins;
    for (int hat = 0; hat < figures.hatCount; ++hat)
        if (HatsDetails::IsOwned(prefs, hat)) ++figures.hatsOwned;
    return figures;
}

}  // namespace kh
