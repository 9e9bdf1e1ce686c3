// Timelines (cutscenes): the track asset read from content/timelines/NAME.json, and the cache that loads them.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/ContentCache.h"

namespace kh {

class Engine;

enum class TimelineTrackKind { Animation, CameraCut, Activation };

// A clip covers [start, end) seconds of the timeline.
struct TimelineClip {
    float start = 0;
    float end = 0;
    std::string state;    // animation: the animator state played at clip start
    int stateId = 0;      // AnimatorStringToHash(state)
    std::string shot;     // camera cut: the stream whose bound object is the shot
    int shotStream = -1;  // index into Timeline::streams
};

struct TimelineTrack {
    std::string name;  // the stream a director binds an object to
    int stream = 0;    // index into Timeline::streams
    TimelineTrackKind kind = TimelineTrackKind::Activation;
    // Animation tracks: the controller the bound animator plays the clips from while the timeline
    // plays ("" plays them from the animator's own).
    std::string controller;
    std::vector<TimelineClip> clips;  // sorted by start, never overlapping
};

class Timeline {
public:
    std::string name;
    std::string path;
    float duration = 0;
    std::vector<TimelineTrack> tracks;
    // Every stream name the tracks and shots use, once each; directors keep one binding slot per stream.
    std::vector<std::string> streams;

    int FindStream(std::string_view stream) const;  // index or -1
};

// Builds `out` from the JSON text of `path`. On failure `error` names the file and the key path
// ("content/timelines/X.json: tracks[0].clips[1].end: expected a number").
bool ParseTimeline(const std::string& name, const std::string& path, const std::string& text, Timeline& out,
                   std::string& error);
bool LoadTimelineFile(const std::string& name, const std::string& path, Timeline& out, std::string& error);

// Loads timelines from engine.contentRoot()/timelines/NAME.json once each (an engine service).
class TimelineCache : public ContentCache<Timeline> {
public:
    explicit TimelineCache(Engine& engine) : ContentCache(engine, "timelines", "timeline", &LoadTimelineFile) {}
};

}  // namespace kh
