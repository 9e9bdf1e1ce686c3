// Fuzz target for sound files: any bytes are a playable clip whose samples fit what its header
// says, or are refused with an error.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "engine/audio/Audio.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto clip = kh::ParseWav("fuzz", "sounds/fuzz.wav", std::span<const uint8_t>(data, size), error);
    if (!clip) {
        Check(!error.empty());
        return 0;
    }
    Check(clip->channels == 1 || clip->channels == 2);
    Check(clip->sampleRate >= 1 && clip->sampleRate <= 384000);
    Check(clip->samples.size() % static_cast<size_t>(clip->channels) == 0);
    Check(clip->samples.size() <= size);  // never more samples than bytes
    Check(std::isfinite(clip->length()));
    return 0;
}
