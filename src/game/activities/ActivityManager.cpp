// Starting the saved level's activity and unlocking the next level.
#include "game/activities/ActivityManager.h"

#include "game/activities/Activity.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"

namespace kh {

// Picks the scene's activity for the saved level and moves progress forward. Init reads the level
// from the saved record, then switches on the matching activity, whose own enable hook does the
// rest. Skipping acts on the activity remembered from that start. Unlocking works on the saved
// record instead and leaves the running activity alone.
void ActivityDetails::Reflect(TypeBuilder<ActivityDetails>& t) {
    t.field("Index", &ActivityDetails::Index).field("Activity", &ActivityDetails::Activity);
}

void ActivityManager::Reflect(TypeBuilder<ActivityManager>& t) {
    t.field("Activity", &ActivityManager::Activity)
        .op("Init", &ActivityManager::Init)
        .op("GetReferences", &ActivityManager::GetReferences)
        .op("NextActivity", &ActivityManager::NextActivity)
        .op("CurrentActivityComplete", &ActivityManager::CurrentActivityComplete)
        .op("NexActivityUnlock", static_cast<void (ActivityManager::*)()>(&ActivityManager::NexActivityUnlock))
        .op("NexActivityUnlock", static_cast<void (ActivityManager::*)(int)>(&ActivityManager::NexActivityUnlock));
}

ActivityManager* ActivityManager::Instance(Engine& engine) {
    return engine.Statics<SingletonSlot<ActivityManager>>()._Instance.get();
}

void ActivityManager::OnCreate() { SetOnCreation(engine(), this); }

void ActivityManager::Init() {
    GetReferences();
    NextActivity();
}

// Without a record Index keeps its earlier value, which is 0 at first, so NextActivity still has a
// level to look for.
void ActivityManager::GetReferences() {
    if (DataManager* dataManager = DataManager::Instance(engine()); dataManager && dataManager->Data)
        Index = dataManager->Data->Activity;
    else log().Error("ActivityManager: no saved record to read the level from");
}

// Everything is switched off before the matches go on, so an activity already running is enabled
// afresh. With no match all stay off and currentActivity keeps its old value.
void ActivityManager::NextActivity() {
    for (auto& entry : Activity)
        if (kh::Activity* activity = entry.Activity.get()) activity->object().SetActive(false);
    // Every match starts; the last one is the current activity.
    for (auto& entry : Activity) {
        if (entry.Index != Index) continue;
        kh::Activity* activity = entry.Activity.get();
        if (!activity) {
            log().Error("ActivityManager: the activity for level " + std::to_string(entry.Index) + " is missing");
            continue;
        }
        activity->object().SetActive(true);
        currentActivity = Ref<kh::Activity>(activity);
    }
}

void ActivityManager::CurrentActivityComplete() {
    kh::Activity* activity = currentActivity.get();
    if (!activity) return;
    activity->SkipActivity();
    // Logged in addition to the line SkipActivity writes itself.
    if (GameManager* gm = GameManager::Instance(engine())) gm->LogAnalytic(activity->object().name + " Skip");
}

// Opens one more level and saves. With five levels last is 4: UnlockActivity 2 becomes 3 and entry
// 3 is unlocked, while 4 changes nothing. An empty table gives last = -1, so a record at 0 stops
// here too.
void ActivityManager::NexActivityUnlock() {
    DataManager* dataManager = DataManager::Instance(engine());
    if (!dataManager || !dataManager->Data) return;
    GameData& data = *dataManager->Data;
    const int last = static_cast<int>(data.m_LevelsData.size()) - 1;
    // The last day's completion lands here too: there is no level past the table to open.
    if (data.UnlockActivity >= last) {
        log().Info("NexActivityUnlock: level " + std::to_string(data.UnlockActivity) +
                   " is the last, nothing to unlock");
        return;
    }
    ++data.UnlockActivity;
    // A broken record may still be negative after the increment, and must not be used as an index.
    if (data.UnlockActivity >= 0) {
        if (LevelData* level = data.m_LevelsData[static_cast<size_t>(data.UnlockActivity)].get()) level->Unlock = true;
        else log().Error("NexActivityUnlock: level " + std::to_string(data.UnlockActivity) + " has no record");
    }
    // Saving replaces the record, so data must not be used after this call.
    dataManager->SaveAndLoad();
}

// Moves the level to play, not the furthest unlocked one. The argument is ignored and nothing is
// saved here.
void ActivityManager::NexActivityUnlock(int) {
    if (DataManager* dataManager = DataManager::Instance(engine()); dataManager && dataManager->Data)
        ++dataManager->Data->Activity;
}

}  // namespace kh
