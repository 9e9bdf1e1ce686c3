// Reading timeline files into the track asset, and the per-engine cache of them.
#include "engine/anim/Timeline.h"
#include "engine/base/JsonPath.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Engine.h"
#include "engine/base/FileIO.h"

namespace kh {

int Timeline::FindStream(std::string_view stream) const {
    for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i] == stream) return static_cast<int>(i);
    return -1;
}

namespace {

using namespace jsonpath;

int Stream(Timeline& t, const std::string& name) {
    const int i = t.FindStream(name);
    if (i >= 0) return i;
    t.streams.push_back(name);
    return static_cast<int>(t.streams.size()) - 1;
}

void ParseRoot(const json& root, Timeline& t) {
    OnlyKeys(root, "", {"comment", "duration", "tracks"});
    if (const json* p = Opt(root, "comment")) String(*p, "comment");
    t.duration = Number(Need(root, "", "duration"), "duration");
    if (t.duration <= 0) Fail("duration", "must be more than 0");
    const json& tracks = Need(root, "", "tracks");
    if (!tracks.is_array()) Fail("tracks", "expected a list");
    for (size_t ti = 0; ti < tracks.size(); ++ti) {
        const std::string at = Index("tracks", ti);
        const json& j = tracks[ti];
        OnlyKeys(j, at, {"name", "kind", "clips", "controller"});
        TimelineTrack track;
        track.name = String(Need(j, at, "name"), Join(at, "name"));
        for (const auto& other : t.tracks)
            if (other.name == track.name) Fail(Join(at, "name"), "track '" + track.name + "' is listed twice");
        const std::string kind = String(Need(j, at, "kind"), Join(at, "kind"));
        if (kind == "animation") track.kind = TimelineTrackKind::Animation;
        else if (kind == "cameraCut") track.kind = TimelineTrackKind::CameraCut;
        else if (kind == "activation") track.kind = TimelineTrackKind::Activation;
        else Fail(Join(at, "kind"), "expected animation, cameraCut or activation");
        track.stream = Stream(t, track.name);
        if (j.contains("controller")) {
            if (track.kind != TimelineTrackKind::Animation) Fail(Join(at, "controller"), "only animation tracks take a controller");
            track.controller = String(j["controller"], Join(at, "controller"));
            if (track.controller.empty()) Fail(Join(at, "controller"), "must not be empty");
        }
        const json& clips = Need(j, at, "clips");
        const std::string clipsAt = Join(at, "clips");
        if (!clips.is_array()) Fail(clipsAt, "expected a list");
        for (size_t ci = 0; ci < clips.size(); ++ci) {
            const std::string cat = Index(clipsAt, ci);
            const json& c = clips[ci];
            switch (track.kind) {
                case TimelineTrackKind::Animation: OnlyKeys(c, cat, {"start", "end", "state"}); break;
                case TimelineTrackKind::CameraCut: OnlyKeys(c, cat, {"start", "end", "shot"}); break;
                case TimelineTrackKind::Activation: OnlyKeys(c, cat, {"start", "end"}); break;
            }
            TimelineClip clip;
            clip.start = Number(Need(c, cat, "start"), Join(cat, "start"));
            clip.end = Number(Need(c, cat, "end"), Join(cat, "end"));
            if (clip.start < 0) Fail(Join(cat, "start"), "must not be negative");
            if (clip.end <= clip.start) Fail(Join(cat, "end"), "must be after start");
            if (clip.end > t.duration) Fail(Join(cat, "end"), "goes past the timeline's duration");
            if (!track.clips.empty() && clip.start < track.clips.back().end)
                Fail(Join(cat, "start"), "overlaps the clip before it (clips go in time order)");
            if (track.kind == TimelineTrackKind::Animation) {
                clip.state = String(Need(c, cat, "state"), Join(cat, "state"));
                clip.stateId = AnimatorStringToHash(clip.state);
            } else if (track.kind == TimelineTrackKind::CameraCut) {
                clip.shot = String(Need(c, cat, "shot"), Join(cat, "shot"));
                clip.shotStream = Stream(t, clip.shot);
            }
            track.clips.push_back(std::move(clip));
        }
        t.tracks.push_back(std::move(track));
    }
}

}  // namespace

bool ParseTimeline(const std::string& name, const std::string& path, const std::string& text, Timeline& out,
                   std::string& error) {
    Timeline t;
    t.name = name;
    t.path = path;
    if (!ReadContent(path, text, error, [&t](const json& root) { ParseRoot(root, t); })) return false;
    out = std::move(t);
    return true;
}

bool LoadTimelineFile(const std::string& name, const std::string& path, Timeline& out, std::string& error) {
    constexpr size_t kMaxTimelineBytes = 4u << 20;
    return LoadContentFile(name, path, kMaxTimelineBytes, out, error, &ParseTimeline);
}

}  // namespace kh
