// An AudioDevice that plays the engine's voices through SDL2_mixer.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"

struct Mix_Chunk;

namespace kh {

class SdlAudioDevice : public AudioDevice {
public:
    static constexpr int kChannels = static_cast<int>(AudioService::kMaxVoices);

    // Opens the mixer; null with `error` when there is no sound output.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Start(uint32_t voiceId, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(uint32_t voiceId) override;
    void SetVolume(uint32_t voiceId, float volume) override;
    void SetMasterVolume(float volume) override;
    void Finished(uint32_t voiceId) override;

private:
    SdlAudioDevice() = default;
    // The clip in the mixer's own format, converted once and kept while the device lives.
    struct Converted {
        std::shared_ptr<const AudioClip> clip;
        std::vector<uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int ChannelOf(uint32_t voiceId) const;
    void ApplyVolume(int channel);

    int rate_ = 0, channels_ = 0;
    unsigned short format_ = 0;
    float master_ = 1;
    std::unordered_map<const AudioClip*, Converted> chunks_;
    std::array<uint32_t, kChannels> voiceOn_{};  // voice id per mixer channel, 0 when idle
    std::array<float, kChannels> volumeOn_{};
};

}  // namespace kh
