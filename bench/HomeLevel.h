// The Home scene as a phone plays it, for benchmarks: level 0 ("MorningAtHome") starts when it
// loads and opens with its cutscene; the father walks a small circle when driven.
#pragma once
#include <string>

#include "CircleWalk.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/core/GameTypes.h"
#include "game/world/TimelineManager.h"

namespace bench {

struct HomeLevel {
    static constexpr float kDt = 1.0f / 60;

    ScratchFolder data;
    kh::Engine engine;
    kh::Input& input;
    CircleWalk walk;  // the stick forward and a swiping finger: a small circle

    explicit HomeLevel(const std::string& stem)
        : data(stem),
          engine([this] {
              kh::UseGameTypes();
              kh::Engine::Options o = ShippedContentOptions(data.path());
              o.mobile = true;
              return o;
          }()),
          input(engine.Service<kh::Input>()) {
        engine.sceneManager().LoadSceneNow("Home", kh::LoadMode::Single);
    }

    template <class T>
    T* Find(const char* path) const {
        kh::SceneObject* o = engine.FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    kh::PlayableDirector* Cutscene() {
        kh::TimelineManager* tm = kh::TimelineManager::Instance(engine);
        return tm ? tm->activeCutscene.get() : nullptr;
    }

    kh::Vec3 FatherPosition() const {
        kh::SceneObject* father = engine.FindByPath("Father");
        return father ? father->transform().position() : kh::Vec3(0, 0, 0);
    }

    // Runs frames until the opening cutscene has played `seconds`; false when it does not play.
    bool PlayCutsceneTo(double seconds) {
        for (int i = 0; i < 600; ++i) {
            kh::PlayableDirector* d = Cutscene();
            if (d && d->state() == kh::PlayState::Playing && d->time() >= seconds - 1e-4) return true;
            engine.Frame(kDt);
        }
        return false;
    }

    void Drive() { walk.Step(input); }

    void Walk(int frames) {
        for (int i = 0; i < frames; ++i) {
            Drive();
            engine.Frame(kDt);
        }
    }

    // Skips the opening cutscene with the HUD's button, waits out the fade and closes the alert.
    // Returns what went wrong, or null.
    const char* SkipToPlay() {
        if (!PlayCutsceneTo(0.5)) return "the opening cutscene does not play";
        kh::Button* skip = Find<kh::Button>("HUD/SkipCutscene");
        if (!skip) return "no Button at HUD/SkipCutscene";
        skip->Press();
        for (int i = 0; i < 180; ++i) engine.Frame(kDt);
        kh::PlayableDirector* d = Cutscene();
        if (d && d->state() != kh::PlayState::Stopped) return "the cutscene still plays after the skip";
        kh::Button* ok = Find<kh::Button>("HUD/Alert/Ok");
        if (!ok) return "no Button at HUD/Alert/Ok";
        ok->Press();
        engine.Frame(kDt);
        if (ok->object().activeInHierarchy()) return "the alert did not close";
        return nullptr;
    }
};

}  // namespace bench
