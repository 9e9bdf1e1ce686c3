// Fuzz target for timelines: any text is read or refused with an error, and what is read has
// clips in order inside the timeline and stream indices that point at its streams.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/anim/Timeline.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kh::Timeline timeline;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!kh::ParseTimeline("Fuzz", "timelines/Fuzz.json", text, timeline, error)) {
        Check(!error.empty());
        return 0;
    }
    Check(std::isfinite(timeline.duration) && timeline.duration >= 0);
    const auto streams = static_cast<int>(timeline.streams.size());
    for (const kh::TimelineTrack& track : timeline.tracks) {
        Check(track.stream >= 0 && track.stream < streams);
        Check(timeline.FindStream(track.name) == track.stream);
        float previousEnd = -INFINITY;
        for (const kh::TimelineClip& clip : track.clips) {
            Check(std::isfinite(clip.start) && std::isfinite(clip.end) && clip.start <= clip.end);
            Check(clip.start >= previousEnd);
            previousEnd = clip.end;
            if (track.kind == kh::TimelineTrackKind::CameraCut)
                Check(clip.shotStream >= 0 && clip.shotStream < streams);
        }
    }
    return 0;
}
