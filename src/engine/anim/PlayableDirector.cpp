// PlayableDirector: stepping a timeline and applying its tracks to the bound objects.
#include "engine/anim/PlayableDirector.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

// Plays a timeline on scene objects. DirectorSystem calls Step on each live, enabled director in
// the animation phase; Step advances `time_` and passes the interval through Evaluate to
// EvaluateTrack, which compares the clip under the playhead with the one last applied and switches
// objects, plays animator states or cuts cameras when it differs. EnsureLoaded must succeed first,
// as it fills `asset_` and the `streams_` and `tracks_` arrays that run parallel to it.
// Controllers and the camera brain are only borrowed, and Stop hands them back.
void TimelineBinding::Reflect(TypeBuilder<TimelineBinding>& t) {
    t.field("track", &TimelineBinding::track).field("target", &TimelineBinding::target);
}

// Copies the authored settings only. Play state, loaded asset, borrowed controllers and roster
// membership stay with the original, so a clone loads and binds for itself.
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : Component(other),
      timeline(other.timeline),
      playOnAwake(other.playOnAwake),
      wrapMode(other.wrapMode),
      bindings(other.bindings),
      onStopped(other.onStopped) {}

PlayableDirector::~PlayableDirector() {
    // Covers a director destroyed while still listed; `system_` is null if it was never enabled.
    if (system_) system_->Remove(*this);
}

void PlayableDirector::OnEnable() {
    if (!system_) system_ = &engine().Service<DirectorSystem>();
    system_->Add(*this);
}

// Neither `state_` nor `time_` changes here, so a playing director carries on from the same time
// once enabled again. Lent controllers stay lent, while the brain is given up at once.
void PlayableDirector::OnDisable() {
    if (system_) system_->Remove(*this);
    ReleaseBrain();
    // Enabled again mid-play, a cut track takes the brain back at its next step.
    if (asset_)
        for (size_t ti = 0; ti < asset_->tracks.size() && ti < tracks_.size(); ++ti)
            if (asset_->tracks[ti].kind == TimelineTrackKind::CameraCut) tracks_[ti].clip = kUnknown;
}

void PlayableDirector::OnStart() {
    if (playOnAwake) Play();
}

// ---- Loading and bindings ---------------------------------------------------------------------

bool PlayableDirector::EnsureLoaded() {
    // Failure is cached as well as success, so a bad timeline name is logged once and not tried
    // again until `timeline` changes.
    if (loadedName_ == timeline && (asset_ || loadFailed_)) return asset_ != nullptr;
    loadedName_ = timeline;
    asset_.reset();
    loadFailed_ = false;
    std::string error;
    if (timeline.empty()) error = "no timeline named";
    else asset_ = engine().Service<TimelineCache>().Get(timeline, error);
    if (!asset_) {
        loadFailed_ = true;
        log().Error("PlayableDirector on '" + object().name + "': " + error);
        streams_.clear();
        tracks_.clear();
        return false;
    }
    streams_.assign(asset_->streams.size(), Ref<SceneObject>());
    tracks_.assign(asset_->tracks.size(), TrackRuntime{});
    // Bindings are matched by name, and if two name the same stream the later one wins.
    for (const auto& binding : bindings) {
        const int stream = asset_->FindStream(binding.track);
        if (stream < 0) {
            log().Warning("PlayableDirector on '" + object().name + "': binding '" + binding.track +
                          "' names no track or shot of timeline '" + timeline + "'");
            continue;
        }
        streams_[stream] = binding.target;
    }
    // Runs after all streams are filled, so each track's Animator is looked up from its final
    // binding.
    for (size_t stream = 0; stream < streams_.size(); ++stream) RefreshStream(static_cast<int>(stream));
    return true;
}

// Re-reads what a stream's object offers and makes the tracks using it apply themselves again.
void PlayableDirector::RefreshStream(int stream) {
    SceneObject* target = Stream(stream);
    for (size_t trackIndex = 0; trackIndex < asset_->tracks.size(); ++trackIndex) {
        const TimelineTrack& track = asset_->tracks[trackIndex];
        // A stream can serve a track in two ways: as the object the track drives, or as the shot
        // of one of its clips.
        bool uses = track.stream == stream;
        for (const auto& trackClip : track.clips) uses = uses || trackClip.shotStream == stream;
        if (!uses) continue;
        // Forgetting the applied clip keeps the next evaluation from returning early as unchanged.
        tracks_[trackIndex].clip = kUnknown;
        if (track.kind != TimelineTrackKind::Animation || track.stream != stream) continue;
        // The old Animator must get its own controller back here, because the reference to it is
        // replaced just below.
        if (tracks_[trackIndex].lent) {
            if (Animator* old = tracks_[trackIndex].animator.get())
                old->SetController(tracks_[trackIndex].ownController);
            tracks_[trackIndex].lent = false;
        }
        Animator* animator = target ? target->GetComponent<Animator>() : nullptr;
        tracks_[trackIndex].animator = Ref<Animator>(animator);
        if (target && !animator)
            log().Warning("PlayableDirector on '" + object().name + "': animation track '" + track.name +
                          "' is bound to '" + target->name + "', which has no Animator");
    }
}

SceneObject* PlayableDirector::Stream(int stream) const {
    // Null stands for an index out of range, an unbound stream and an object that has gone, so
    // callers need a single test.
    if (stream < 0 || stream >= static_cast<int>(streams_.size())) return nullptr;
    return streams_[stream].get();
}

// The stored binding is updated first, so the change survives a later load. If the current
// timeline is loaded, the live stream is changed as well, and unless stopped the director is
// evaluated on the spot so the new object does not wait for the next step.
void PlayableDirector::SetBinding(std::string_view track, SceneObject* target) {
    bool found = false;
    for (auto& binding : bindings)
        if (binding.track == track) {
            binding.target = Ref<SceneObject>(target);
            found = true;
        }
    if (!found) bindings.push_back(TimelineBinding{std::string(track), Ref<SceneObject>(target)});
    if (!asset_ || loadedName_ != timeline) return;  // applied when the timeline loads
    const int stream = asset_->FindStream(track);
    if (stream < 0) {
        log().Warning("PlayableDirector on '" + object().name + "': SetBinding: timeline '" + timeline +
                      "' has no track or shot '" + std::string(track) + "'");
        return;
    }
    streams_[stream] = Ref<SceneObject>(target);
    RefreshStream(stream);
    if (state_ != PlayState::Stopped) Evaluate(time_, time_, true);
}

// Reads the stored bindings rather than the live streams, so it also answers before the timeline
// is loaded.
SceneObject* PlayableDirector::GetBinding(std::string_view track) const {
    for (const auto& binding : bindings)
        if (binding.track == track) return binding.target.get();
    return nullptr;
}

// ---- Playback ---------------------------------------------------------------------------------

double PlayableDirector::duration() const { return asset_ ? asset_->duration : 0.0; }

// Resumes from `time_`, whether left there by Pause or set by SetTime. The evaluation counts as a
// jump: it applies the clip under the playhead without firing earlier ones.
void PlayableDirector::Play() {
    if (!EnsureLoaded() || state_ == PlayState::Playing) return;
    state_ = PlayState::Playing;
    Evaluate(time_, time_, true);
}

void PlayableDirector::Pause() {
    if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void PlayableDirector::Stop() {
    const bool wasPlaying = state_ != PlayState::Stopped;
    state_ = PlayState::Stopped;
    time_ = 0;
    for (auto& runtime : tracks_) runtime.clip = kUnknown;
    // Also when already stopped: a jump while stopped may have cut to a shot or lent a controller.
    ReturnControllers();
    ReleaseBrain();
    // Invoked last, once everything is reset, so a handler that calls Play starts cleanly from 0
    // and is not undone by the rest of Stop.
    if (wasPlaying) onStopped.Invoke();
}

void PlayableDirector::SetTime(double seconds) {
    // NaN has to be caught here, since it fails both comparisons of the clamp below and would be
    // stored as the time.
    if (!std::isfinite(seconds)) {
        log().Warning("PlayableDirector on '" + object().name + "': SetTime: not a number");
        return;
    }
    if (!EnsureLoaded()) return;
    time_ = seconds < 0 ? 0.0 : (seconds > asset_->duration ? asset_->duration : seconds);
    Evaluate(time_, time_, true);
}

void PlayableDirector::Step(float dt) {
    if (state_ != PlayState::Playing || !asset_) return;
    const double from = time_;
    const double to = time_ + dt;
    const double end = asset_->duration;
    // Strictly less, so landing exactly on the end is handled by the wrap mode.
    if (to < end) {
        time_ = to;
        Evaluate(from, to, false);
        return;
    }
    switch (wrapMode) {
        // The state stays Playing at the end, so `onStopped` is not invoked. Later steps evaluate
        // from end to end, where no clip can start, so nothing fires again.
        case DirectorWrapMode::Hold:
            time_ = end;
            Evaluate(from, end, false);
            break;
        case DirectorWrapMode::Loop:
            // With an end of 5, a step from 4.9 by 0.3 evaluates 4.9 to 5 and then continues from
            // the start to 0.2. Evaluating at the end itself leaves any clip that finishes there,
            // so a clip spanning the whole timeline is entered afresh on each loop.
            Evaluate(from, end, false);
            if (state_ != PlayState::Playing) return;  // a clip callback stopped or paused it
            time_ = std::fmod(to, end);
            Evaluate(-1.0, time_, false);  // -1 so clips starting at 0 count as reached
            break;
        case DirectorWrapMode::None:
            time_ = end;
            Evaluate(from, end, false);
            // A clip callback may have paused or stopped it during the evaluation, and that choice
            // is kept.
            if (state_ == PlayState::Playing) Stop();
            break;
    }
}

void PlayableDirector::Evaluate(double from, double to, bool jumped) {
    if (!asset_) return;
    for (size_t trackIndex = 0; trackIndex < asset_->tracks.size() && trackIndex < tracks_.size(); ++trackIndex)
        EvaluateTrack(trackIndex, from, to, jumped);
}

void PlayableDirector::EvaluateTrack(size_t trackIndex, double from, double to, bool jumped) {
    const TimelineTrack& track = asset_->tracks[trackIndex];
    const auto& clips = track.clips;
    // A clip covers its start but not its end, and where clips overlap the later one wins: with 0
    // to 2 and 1.5 to 3, time 1.75 gives the second and time 3 gives none. The loop ends at the
    // first clip starting after `to`, so clips must be sorted by start.
    int current = -1;
    for (size_t i = 0; i < clips.size() && clips[i].start <= to; ++i)
        if (to < clips[i].end) current = static_cast<int>(i);

    if (track.kind == TimelineTrackKind::Activation) {
        if (current == tracks_[trackIndex].clip) return;
        const bool wasOn = tracks_[trackIndex].clip >= 0;
        const bool unknown = tracks_[trackIndex].clip == kUnknown;
        tracks_[trackIndex].clip = current;
        // The object is switched only when the track goes on or off, or when its state is unknown.
        // Moving between two touching clips leaves it alone.
        if (unknown || wasOn != (current >= 0))
            if (SceneObject* streamObject = Stream(track.stream)) streamObject->SetActive(current >= 0);
        return;
    }

    // Played forward, clips that began and ended inside this step still fire, in order.
    bool reported = false;
    // A step from 1.0 to 1.5 fires a clip lying at 1.1 to 1.3, which the playhead never rests in.
    // `start > from` keeps a clip begun in an earlier step from firing again as it ends.
    if (!jumped)
        for (size_t i = 0; i < clips.size() && clips[i].start <= to; ++i)
            if (clips[i].start > from && clips[i].end <= to) {
                EnterClip(trackIndex, static_cast<int>(i));
                reported = true;
            }
    // If passing clips fired, the current one is applied again even when unchanged, because they
    // have altered the animator or camera since.
    if (current == tracks_[trackIndex].clip && !reported) return;
    tracks_[trackIndex].clip = current;
    // A gap matters to a camera track, which must then release the brain. An animation track does
    // nothing in a gap, and the animator keeps its last state.
    if (track.kind == TimelineTrackKind::CameraCut || current >= 0) EnterClip(trackIndex, current);
}

void PlayableDirector::EnterClip(size_t trackIndex, int clip) {
    const TimelineTrack& track = asset_->tracks[trackIndex];
    if (track.kind == TimelineTrackKind::CameraCut) {
        Cut(track, clip);
        return;
    }
    if (clip < 0 || clip >= static_cast<int>(track.clips.size())) return;
    Animator* animator = tracks_[trackIndex].animator.get();
    if (!animator) return;
    TrackRuntime& runtime = tracks_[trackIndex];
    if (!track.controller.empty() && animator->controller != track.controller) {
        // The animator's own controller is saved only on the first loan; saving it again could
        // record a borrowed one. The swap comes before Play so the state is played on the track's
        // controller.
        if (!runtime.lent) {
            runtime.ownController = animator->controller;
            runtime.lent = true;
        }
        animator->SetController(track.controller);
    }
    animator->Play(track.clips[clip].stateId);
}

void PlayableDirector::ReturnControllers() {
    for (TrackRuntime& runtime : tracks_) {
        if (!runtime.lent) continue;
        // Cleared even if the Animator has gone, so nothing is returned twice.
        runtime.lent = false;
        if (Animator* animator = runtime.animator.get()) animator->SetController(runtime.ownController);
    }
}

void PlayableDirector::ReleaseBrain() {
    // Only while it still shows our shot: another director may have cut to one of its own since.
    if (CameraBrain* shownBrain = brain_.get(); shownBrain && shownBrain->Override() == shot_.get())
        shownBrain->SetOverride(nullptr);
    // Forgotten in either case, so a second call changes nothing.
    brain_.Reset();
    shot_.Reset();
}

void PlayableDirector::Cut(const TimelineTrack& track, int clip) {
    SceneObject* shot = clip >= 0 && clip < static_cast<int>(track.clips.size()) ? Stream(track.clips[clip].shotStream)
                                                                                 : nullptr;
    // An installed callback replaces the whole cut, including switching shots on and off. It gets
    // null in a gap.
    if (cameraCut_) {
        cameraCut_(shot);
        return;
    }
    for (const auto& trackClip : track.clips)
        if (SceneObject* streamObject = Stream(trackClip.shotStream);
            streamObject && streamObject != shot && streamObject->activeSelf())
            streamObject->SetActive(false);
    // The track's other shots were switched off just above. This happens even without a brain, so
    // a cut still works by activation alone.
    if (shot && !shot->activeSelf()) shot->SetActive(true);
    SceneObject* bound = Stream(track.stream);
    CameraBrain* brain = bound ? bound->GetComponent<CameraBrain>() : nullptr;
    if (!brain) return;
    // When the track has been bound to another brain, the old one is let go before the new one is
    // taken.
    if (brain_.get() != brain) ReleaseBrain();
    VirtualCamera* camera = shot ? shot->GetComponent<VirtualCamera>() : nullptr;
    if (shot && !camera)
        log().Warning("PlayableDirector on '" + object().name + "': shot '" + shot->name + "' has no VirtualCamera");
    if (!camera) {
        ReleaseBrain();
        return;
    }
    // Brain and camera are recorded together so that ReleaseBrain can tell whether the override is
    // still ours.
    brain->SetOverride(camera);
    brain_ = Ref<CameraBrain>(brain);
    shot_ = Ref<VirtualCamera>(camera);
}

// ---- System and registration ------------------------------------------------------------------

DirectorSystem::DirectorSystem(Engine& engine) : engine_(engine) {
    // The frame's delta is read once, so all directors in a pass advance by the same amount.
    engine_.AddSystem(Phase::Animation, [this](Engine& e) {
        const float dt = e.time().deltaTime;
        roster_.ForEach([dt](PlayableDirector& d) {
            if (d.alive() && d.isActiveAndEnabled()) d.Step(dt);
        });
    });
}

// Exposes the same five settings the copy constructor carries over, plus the three playback
// commands; the current time and state are not among them.
void PlayableDirector::Reflect(TypeBuilder<PlayableDirector>& t) {
    t.field("timeline", &PlayableDirector::timeline)
        .field("playOnAwake", &PlayableDirector::playOnAwake)
        .field("wrapMode", &PlayableDirector::wrapMode)
        .field("bindings", &PlayableDirector::bindings)
        .field("onStopped", &PlayableDirector::onStopped)
        .op("Play", &PlayableDirector::PlayOp)
        .op("Pause", &PlayableDirector::PauseOp)
        .op("Stop", &PlayableDirector::StopOp);
}

}  // namespace kh
