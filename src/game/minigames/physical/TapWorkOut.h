// A workout driven by taps: the HUD's tap buttons keep the exercise moving and each rep event counts.
#pragma once
#include "game/minigames/physical/RepCount.h"
#include "game/minigames/physical/WorkOut.h"

namespace kh {

class RepHandler;

enum class TapType : int32_t { SingleTap = 0, DoubleTap = 1 };

class TapWorkOut : public WorkOut, public RepCount {
public:
    TapType tapType = TapType::SingleTap;
    Ref<RepHandler> PlayerRepHandler;

    TapWorkOut() { SlowDownTime = 0.3f; }

    void OnStart() override { ExerciseDetail::OnStart(); }
    void ExerciseStart() override;
    void Rep() override;
    void Tap();

    static void Reflect(TypeBuilder<TapWorkOut>& t);
};

}  // namespace kh
