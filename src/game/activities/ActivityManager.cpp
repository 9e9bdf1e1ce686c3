// Starting the saved level's activity and unlocking the next level.
#include "game/activities/ActivityManager.h"

#include "game/activities/Activity.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"

namespace kh {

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

void ActivityManager::GetReferences() {
    if (DataManager* dm = DataManager::Instance(engine()); dm && dm->Data) Index = dm->Data->Activity;
    else log().Error("ActivityManager: no saved record to read the level from");
}

void ActivityManager::NextActivity() {
    for (auto& d : Activity)
        if (kh::Activity* a = d.Activity.get()) a->object().SetActive(false);
    // Every match starts; the last one is the current activity.
    for (auto& d : Activity) {
        if (d.Index != Index) continue;
        kh::Activity* a = d.Activity.get();
        if (!a) {
            log().Error("ActivityManager: the activity for level " + std::to_string(d.Index) + " is missing");
            continue;
        }
        a->object().SetActive(true);
        currentActivity = Ref<kh::Activity>(a);
    }
}

void ActivityManager::CurrentActivityComplete() {
    kh::Activity* a = currentActivity.get();
    if (!a) return;
    a->SkipActivity();
    if (GameManager* gm = GameManager::Instance(engine())) gm->LogAnalytic(a->object().name + " Skip");
}

void ActivityManager::NexActivityUnlock() {
    DataManager* dm = DataManager::Instance(engine());
    if (!dm || !dm->Data) return;
    GameData& d = *dm->Data;
    const int last = static_cast<int>(d.m_LevelsData.size()) - 1;
    if (d.UnlockActivity >= last) return;
    ++d.UnlockActivity;
    if (d.UnlockActivity >= 0) d.m_LevelsData[static_cast<size_t>(d.UnlockActivity)]->Unlock = true;
    dm->SaveAndLoad();
}

void ActivityManager::NexActivityUnlock(int) {
    if (DataManager* dm = DataManager::Instance(engine()); dm && dm->Data) ++dm->Data->Activity;
}

}  // namespace kh
