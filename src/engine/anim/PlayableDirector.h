// PlayableDirector: plays a timeline asset on the scene objects bound to its tracks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Timeline.h"
#include "engine/base/Handle.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class CameraBrain;
class DirectorSystem;
class SceneObject;
class VirtualCamera;

enum class DirectorWrapMode { None, Loop, Hold };
enum class PlayState { Stopped, Paused, Playing };

// Which scene object plays a track (or serves as a camera-cut shot) of the timeline.
struct TimelineBinding {
    std::string track;
    Ref<SceneObject> target;
    static void Reflect(TypeBuilder<TimelineBinding>& t);
};

// Steps in scaled time in the animation phase (DirectorSystem). Animation tracks request their
// state from the bound animator there, so the animator plays it from its next evaluation.
class PlayableDirector : public Component {
public:
    // ---- Scene fields ----
    std::string timeline;  // content/timelines/NAME.json
    bool playOnAwake = true;
    DirectorWrapMode wrapMode = DirectorWrapMode::None;
    std::vector<TimelineBinding> bindings;
    EventList onStopped;  // once each time play ends, by reaching the end or by Stop()

    PlayableDirector() = default;
    PlayableDirector(const PlayableDirector& other);
    ~PlayableDirector() override;

    // ---- Playback ----
    void Play();  // from the current time
    void Pause();
    // Time back to 0; objects keep what the timeline last set, but lent controllers go back and the
    // brain is released (also when already stopped, after a jump).
    void Stop();
    // Jumps: every track takes the state of the new time at once, without replaying skipped clips.
    void SetTime(double seconds);
    double time() const { return time_; }
    double duration() const;  // 0 without a timeline
    PlayState state() const { return state_; }
    const Timeline* asset() const { return asset_.get(); }

    // ---- Bindings ----
    void SetBinding(std::string_view track, SceneObject* target);
    SceneObject* GetBinding(std::string_view track) const;

    // Camera cuts: called with the new shot (null between clips) each time the shot changes.
    // Without a handler the shot object is set active during its clip and inactive outside, and
    // when the track is bound to a camera brain, the brain shows the shot's virtual camera over
    // every priority until the clips end or play stops.
    using CameraCutFn = std::function<void(SceneObject* shot)>;
    void SetCameraCutHandler(CameraCutFn fn) { cameraCut_ = std::move(fn); }

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<PlayableDirector>& t);

private:
    friend class DirectorSystem;
    static constexpr int kUnknown = -2;  // the track has not been evaluated yet
    struct TrackRuntime {
        int clip = kUnknown;  // clip covering the time, -1 for none
        Ref<Animator> animator;
        bool lent = false;          // the animator plays from the track's controller...
        std::string ownController;  // ...and gets this one back when play stops
    };

    bool EnsureLoaded();
    void RefreshStream(int stream);
    void Step(float dt);
    void Evaluate(double from, double to, bool jumped);
    void EvaluateTrack(size_t ti, double from, double to, bool jumped);
    void EnterClip(size_t ti, int clip);
    void Cut(const TimelineTrack& track, int clip);
    void ReturnControllers();
    void ReleaseBrain();
    SceneObject* Stream(int stream) const;
    void PlayOp() { Play(); }
    void PauseOp() { Pause(); }
    void StopOp() { Stop(); }

    std::shared_ptr<const Timeline> asset_;
    std::string loadedName_;
    bool loadFailed_ = false;
    std::vector<Ref<SceneObject>> streams_;  // per Timeline::streams
    std::vector<TrackRuntime> tracks_;       // per Timeline::tracks
    double time_ = 0;
    PlayState state_ = PlayState::Stopped;
    CameraCutFn cameraCut_;
    Ref<CameraBrain> brain_;   // the brain this director's camera cuts override...
    Ref<VirtualCamera> shot_;  // ...with this shot's camera
    DirectorSystem* system_ = nullptr;
    int32_t systemSlot_ = -1;
};

// Steps every enabled director once a frame in the animation phase, in enable order.
class DirectorSystem {
public:
    explicit DirectorSystem(Engine& engine);
    DirectorSystem(const DirectorSystem&) = delete;
    DirectorSystem& operator=(const DirectorSystem&) = delete;
    void Add(PlayableDirector& d) { roster_.Add(d); }
    void Remove(PlayableDirector& d) { roster_.Remove(d); }

private:
    Engine& engine_;
    ComponentList<PlayableDirector, &PlayableDirector::systemSlot_, ListOrder::Kept> roster_;
};

}  // namespace kh
