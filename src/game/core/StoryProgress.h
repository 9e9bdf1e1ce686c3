// What the ending screen tells the player about the whole story, and the mark that the story was
// seen through. The mark lives in the preferences, so the save file keeps its format.
#pragma once
#include <string_view>

namespace kh {

class PrefsStore;
struct GameData;

struct EndingFigures {
    int coins = 0;      // the saved balance: what the days paid, less what the shops took
    int hatsOwned = 0;  // hats 0 to hatCount - 1 bought at the hat counter
    int hatCount = 0;
};

class StoryProgress {
public:
    static constexpr std::string_view kFinishedKey = "StoryFinished";

    // Only a stored 1 counts: a missing key, or one holding anything else, is a story not yet finished.
    static bool IsFinished(PrefsStore& prefs);
    static void MarkFinished(PrefsStore& prefs);

    // A missing record counts as no coins; negative hat counts as none.
    static EndingFigures Figures(const GameData* data, PrefsStore& prefs, int hatCount);
};

}  // namespace kh
