// Knows which activity of the scene stands for which level, and starts the saved one.
#pragma once
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class Activity;

// One activity of the scene and the level index it plays.
struct ActivityDetails {
    int Index = 0;
    Ref<kh::Activity> Activity;

    static void Reflect(TypeBuilder<ActivityDetails>& t);
};

class ActivityManager : public Script {
public:
    std::vector<ActivityDetails> Activity;
    Ref<kh::Activity> currentActivity;

    // Set on creation only: the accessor never searches.
    static ActivityManager* Instance(Engine& engine);

    void OnCreate() override;
    void Init();
    void GetReferences();
    void NextActivity();
    void CurrentActivityComplete();
    void NexActivityUnlock();
    void NexActivityUnlock(int i);
    int index() const { return Index; }

    static void Reflect(TypeBuilder<ActivityManager>& t);

private:
    int Index = 0;
};

}  // namespace kh
