// The screen fader: fades the full-screen overlay and blocks input while it runs.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/HubManager.h"

namespace kh {

// The numeric value is the target alpha.
enum class FadingMode : int32_t { FadeOut = 0, FadeIn = 1 };

class Fading : public HubManager<Fading> {
public:
    Ref<CanvasGroup> Fader;
    bool FadeOutOnLoad = false;
    EventList OnFadeEnd;

    // Set on creation when empty; found on demand.
    static Fading* Instance(Engine& engine) { return FindOnDemand<Fading>(engine); }

    // Fades out when FadeOutOnLoad is set.
    void Init();
    void DoFadingDo();
    void DoFading(FadingMode Mode, float Speed, float wait);

    static void Reflect(TypeBuilder<Fading>& t) {
        ReflectHub(t)
            .field("Fader", &Fading::Fader)
            .field("FadeOutOnLoad", &Fading::FadeOutOnLoad)
            .field("OnFadeEnd", &Fading::OnFadeEnd)
            .op("Init", &Fading::Init)
            .op("DoFadingDo", &Fading::DoFadingDo);
    }

private:
    Routine FadingNumerator(FadingMode Mode, float Speed, float wait);
};

}  // namespace kh
