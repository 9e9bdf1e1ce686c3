// The start-up overlay's loading indicator: a bright block that sweeps to and fro along its track every
// frame from the first, so the overlay never looks frozen however long the start takes. Unscaled time,
// so it moves even when the game's time stands still.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UIRect.h"

namespace kh {

class MainMenuLoadingIndicator : public Script {
public:
    Ref<UIRect> Runner;   // a child of this object's rect, moved across it
    float Period = 1.2f;  // seconds for one sweep there and back

    void OnEnable() override;
    void OnFrame() override;

    // Where the runner's centre sits at `seconds`, from -1 (left end of the track) to 1 (right end):
    // an eased sweep there and back, starting at the left end.
    static float Sweep(float seconds, float period);

    static void Reflect(TypeBuilder<MainMenuLoadingIndicator>& t) {
        t.field("Runner", &MainMenuLoadingIndicator::Runner).field("Period", &MainMenuLoadingIndicator::Period);
    }

private:
    void Place();

    float seconds_ = 0;
    Ref<UIRect> track_;
};

}  // namespace kh
