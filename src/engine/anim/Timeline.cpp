// Reading timeline files into the track asset, and the per-engine cache of them.
#include "engine/anim/Timeline.h"
#include "engine/base/JsonPath.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/base/FileIO.h"
#include "engine/scene/Engine.h"

namespace kh {

// Turns the JSON text of a timeline into a Timeline whose times, names and track kinds have been
// checked. LoadTimelineFile passes ParseTimeline to LoadContentFile with a size limit, and
// ParseTimeline has ParseRoot fill a local Timeline that reaches the caller only on success. While
// walking tracks and clips, ParseRoot gives each track and shot name an index into `streams`, so
// later users can work with numbers. The checks lean on order: the duration is read before the
// clips measured against it, and the code after a Fail counts on Fail not returning.
int Timeline::FindStream(std::string_view stream) const {
    for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i] == stream) return static_cast<int>(i);
    return -1;
}

namespace {

using namespace jsonpath;

// Returns the index of `name`, appending it on first use, so a track and a shot with the same name
// share one slot. With track "Hero" and then shot "CamA" the indices are 0 and 1, and a later
// track "CamA" gets 1 again. Entries are only appended, so indices already stored in tracks and
// clips stay valid.
int Stream(Timeline& timeline, const std::string& name) {
    const int index = timeline.FindStream(name);
    if (index >= 0) return index;
    timeline.streams.push_back(name);
    return static_cast<int>(timeline.streams.size()) - 1;
}

void ParseRoot(const json& root, Timeline& timeline) {
    OnlyKeys(root, "", {"comment", "duration", "tracks"});
    if (const json* comment = Opt(root, "comment")) String(*comment, "comment");
    timeline.duration = Number(Need(root, "", "duration"), "duration");
    if (timeline.duration <= 0) Fail("duration", "must be more than 0");
    const json& tracks = Need(root, "", "tracks");
    if (!tracks.is_array()) Fail("tracks", "expected a list");
    for (size_t trackIndex = 0; trackIndex < tracks.size(); ++trackIndex) {
        const std::string at = Index("tracks", trackIndex);
        const json& entry = tracks[trackIndex];
        OnlyKeys(entry, at, {"name", "kind", "clips", "controller"});
        TimelineTrack track;
        track.name = String(Need(entry, at, "name"), Join(at, "name"));
        // The current track is pushed only at the end of its pass, so this compares it with
        // earlier tracks alone. Objects are bound by name, so two tracks with one name could not
        // be bound separately.
        for (const auto& other : timeline.tracks)
            if (other.name == track.name) Fail(Join(at, "name"), "track '" + track.name + "' is listed twice");
        const std::string kind = String(Need(entry, at, "kind"), Join(at, "kind"));
        if (kind == "animation") track.kind = TimelineTrackKind::Animation;
        else if (kind == "cameraCut") track.kind = TimelineTrackKind::CameraCut;
        else if (kind == "activation") track.kind = TimelineTrackKind::Activation;
        else Fail(Join(at, "kind"), "expected animation, cameraCut or activation");
        track.stream = Stream(timeline, track.name);
        if (entry.contains("controller")) {
            if (track.kind != TimelineTrackKind::Animation)
                Fail(Join(at, "controller"), "only animation tracks take a controller");
            track.controller = String(entry["controller"], Join(at, "controller"));
            if (track.controller.empty()) Fail(Join(at, "controller"), "must not be empty");
        }
        const json& clips = Need(entry, at, "clips");
        const std::string clipsAt = Join(at, "clips");
        if (!clips.is_array()) Fail(clipsAt, "expected a list");
        for (size_t clipIndex = 0; clipIndex < clips.size(); ++clipIndex) {
            const std::string clipAt = Index(clipsAt, clipIndex);
            const json& clipEntry = clips[clipIndex];
            // The permitted keys depend on the track's kind, so a "state" on an activation clip is
            // an error instead of being silently ignored.
            switch (track.kind) {
                case TimelineTrackKind::Animation: OnlyKeys(clipEntry, clipAt, {"start", "end", "state"}); break;
                case TimelineTrackKind::CameraCut: OnlyKeys(clipEntry, clipAt, {"start", "end", "shot"}); break;
                case TimelineTrackKind::Activation: OnlyKeys(clipEntry, clipAt, {"start", "end"}); break;
            }
            TimelineClip clip;
            clip.start = Number(Need(clipEntry, clipAt, "start"), Join(clipAt, "start"));
            clip.end = Number(Need(clipEntry, clipAt, "end"), Join(clipAt, "end"));
            if (clip.start < 0) Fail(Join(clipAt, "start"), "must not be negative");
            // Clips cover [start, end), so one with equal times would never be active.
            if (clip.end <= clip.start) Fail(Join(clipAt, "end"), "must be after start");
            if (clip.end > timeline.duration) Fail(Join(clipAt, "end"), "goes past the timeline's duration");
            // Looking at the last clip is enough, because each accepted clip ends after all those
            // before it. After a clip of 0 to 2, a start of 2 is accepted and 1.9 is refused.
            if (!track.clips.empty() && clip.start < track.clips.back().end)
                Fail(Join(clipAt, "start"), "overlaps the clip before it (clips go in time order)");
            if (track.kind == TimelineTrackKind::Animation) {
                clip.state = String(Need(clipEntry, clipAt, "state"), Join(clipAt, "state"));
                clip.stateId = AnimatorStringToHash(clip.state);
            } else if (track.kind == TimelineTrackKind::CameraCut) {
                clip.shot = String(Need(clipEntry, clipAt, "shot"), Join(clipAt, "shot"));
                clip.shotStream = Stream(timeline, clip.shot);
            }
            track.clips.push_back(std::move(clip));
        }
        timeline.tracks.push_back(std::move(track));
    }
}

}  // namespace

bool ParseTimeline(const std::string& name, const std::string& path, const std::string& text, Timeline& out,
                   std::string& error) {
    // Parsing goes into a local, so a failure halfway through leaves `out` as the caller had it.
    Timeline parsed;
    parsed.name = name;
    parsed.path = path;
    if (!ReadContent(path, text, error, [&parsed](const json& root) { ParseRoot(root, parsed); })) return false;
    out = std::move(parsed);
    return true;
}

bool LoadTimelineFile(const std::string& name, const std::string& path, Timeline& out, std::string& error) {
    // 4 shifted left by 20 is 4,194,304 bytes, or 4 MiB.
    constexpr size_t kMaxTimelineBytes = 4u << 20;
    return LoadContentFile(name, path, kMaxTimelineBytes, out, error, &ParseTimeline);
}

}  // namespace kh
