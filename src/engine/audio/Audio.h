// Sound: WAV clips, the AudioSource component, and the audio service with master volume and an output device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class Engine;
class AudioSource;

// A decoded sound: interleaved signed 16-bit samples at the file's own rate and channel count.
struct AudioClip {
    std::string name;  // as asked for ("win")
    std::string path;  // where it came from, for messages
    int channels = 0;  // 1 or 2
    int sampleRate = 0;
    int sourceBits = 0;  // 8 or 16, as stored in the file
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Seconds.
    double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Reads a RIFF/WAVE PCM file (8 or 16 bits, mono or stereo, any rate from 1 Hz to 384 kHz).
// The bytes are untrusted: every size is checked against what is there. Null with `error`
// ("<path>: <what is wrong>") when the file is not a playable WAV.
std::shared_ptr<const AudioClip> ParseWav(std::string_view name, std::string_view path, std::span<const uint8_t> bytes,
                                          std::string& error);

// Letters, digits, '_' and '-', not empty, optionally under "prompts/": a clip name never leaves content/sounds.
bool IsValidClipName(std::string_view name);

// Loads clips from engine.contentRoot()/sounds/NAME.wav once each. Failures are kept as well, so
// a broken file is read and reported (one error line) once, however many sources name it.
class AudioClipCache {
public:
    static constexpr size_t kMaxFileBytes = 32u << 20;

    explicit AudioClipCache(Engine& engine) : engine_(engine) {}
    AudioClipCache(const AudioClipCache&) = delete;
    AudioClipCache& operator=(const AudioClipCache&) = delete;

    // Null with `error` set when the name is not allowed or the file does not load. A hit does
    // not allocate.
    std::shared_ptr<const AudioClip> Get(std::string_view name, std::string& error);
    std::string PathOf(std::string_view name) const;
    // Forgets everything loaded; sources keep the clips they hold.
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<const AudioClip> clip;
        std::string error;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Engine& engine_;
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries_;
};

// Where sound goes. The engine calls it from the frame's thread only. Voice ids are never 0 and
// never reused within an engine's life.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Begin playing `clip` from its start as voice `voiceId` at `volume` (0..1, before the master
    // volume). A looping voice plays until stopped. The device may keep `clip` while it plays.
    virtual void Start(uint32_t voiceId, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) = 0;
    // Cut the voice now. Ids the device never started or has already finished must be ignored.
    virtual void Stop(uint32_t voiceId) = 0;
    // Changes a playing voice's volume (0..1, before the master volume). Ids the device does not
    // play must be ignored.
    virtual void SetVolume(uint32_t voiceId, float volume) = 0;
    // Scales every voice, playing or yet to start; 0..1.
    virtual void SetMasterVolume(float volume) = 0;
    // The engine's clock says the voice has run its whole length. The device finishes voices on
    // its own clock, so this must not cut anything; it is for devices that keep a list.
    virtual void Finished(uint32_t /*voiceId*/) {}
};

// The default device: no sound, only the list of voices it was told about.
class NullAudioDevice : public AudioDevice {
public:
    NullAudioDevice() { voices_.reserve(64); }
    void Start(uint32_t voiceId, const std::shared_ptr<const AudioClip>&, float, bool) override {
        voices_.push_back(voiceId);
    }
    void Stop(uint32_t voiceId) override { Drop(voiceId); }
    void SetVolume(uint32_t, float) override {}
    void SetMasterVolume(float volume) override { master_ = volume; }
    void Finished(uint32_t voiceId) override { Drop(voiceId); }

    const std::vector<uint32_t>& voices() const { return voices_; }
    float masterVolume() const { return master_; }

private:
    void Drop(uint32_t voiceId) { std::erase(voices_, voiceId); }
    std::vector<uint32_t> voices_;
    float master_ = 1;
};

// The engine's sound: master volume, the device and every voice playing. Kept for the engine's
// life, so the master volume survives scene loads; it is never saved.
class AudioService {
public:
    static constexpr size_t kMaxVoices = 32;

    explicit AudioService(Engine& engine);
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    float masterVolume() const { return master_; }
    // Clamped to 0..1; NaN is refused with a warning.
    void SetMasterVolume(float volume);
    // Scales only the voices started as music, on top of their own volume; 0..1, NaN refused.
    float musicVolume() const { return music_; }
    void SetMusicVolume(float volume);

    // Replaces the output device (null puts the silent one back). The old device is told to stop
    // every voice; voices keep their timing but the new device only hears those started later.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    AudioClipCache& clips() { return clips_; }

    // Voices still within their length (looping ones until stopped).
    int ActiveVoices() const;

    // ---- Used by AudioSource ----
    // A handle to one voice; stale once the voice ends.
    struct VoiceRef {
        uint32_t slot = 0;
        uint32_t id = 0;  // 0: none
    };
    // Starts a voice owned by `owner` (`main`: its own clip, else a one-shot); an empty ref and a
    // warning when every voice is busy. A `music` voice is also scaled by the music volume.
    VoiceRef StartVoice(const AudioSource* owner, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop,
                        bool main, bool music = false);
    void StopVoice(VoiceRef voice);
    // Changes a playing voice's own volume (clamped to 0..1); a stale ref is ignored.
    void SetVoiceVolume(VoiceRef voice, float volume);
    bool IsPlaying(VoiceRef voice) const;
    // Every voice of `owner`, or only its one-shots.
    void StopOwned(const AudioSource* owner, bool oneShotsOnly);
    bool OwnsPlaying(const AudioSource* owner, bool oneShotsOnly) const;

private:
    struct Voice {
        uint32_t id = 0;  // 0: free slot
        const AudioSource* owner = nullptr;
        std::shared_ptr<const AudioClip> clip;
        double end = 0;  // unscaled engine seconds
        bool loop = false;
        bool main = false;  // the source's own clip, not a one-shot
        bool music = false;
        float volume = 0;  // its own, before the music and master volumes
    };
    float DeviceVolume(const Voice& v) const { return v.music ? v.volume * music_ : v.volume; }
    bool Live(const Voice& v) const;
    double Now() const;
    void Release(Voice& v, bool cut);
    void RetireFinished();

    Engine& engine_;
    AudioClipCache clips_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Voice> voices_;
    uint32_t nextId_ = 1;
    float master_ = 1;
    float music_ = 1;
};

// Plays clips on its object. Sounds run on unscaled time: pausing the game (time scale 0) does
// not stop or stretch them.
class AudioSource : public Component {
public:
    // ---- Scene fields ----
    std::string clip;  // content/sounds/<clip>.wav
    bool loop = false;
    float volume = 1;  // 0..1
    bool playOnAwake = true;

    AudioSource() = default;
    AudioSource(const AudioSource& other);  // fields and clip only; nothing of what it plays
    ~AudioSource() override;

    // Sets (and loads) the clip; a clip that does not load leaves the source with none and logs
    // an error. Does not change what is playing.
    void SetClip(std::string_view name);
    void SetClip(std::shared_ptr<const AudioClip> c);
    const std::shared_ptr<const AudioClip>& currentClip();

    // Restarts the source's clip from its start, cutting it if it was still playing. One-shots
    // already sounding carry on.
    void Play();
    // Plays `c` once over whatever the source plays, without stopping it; several overlap.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& c, float volumeScale = 1);
    void PlayOneShot(std::string_view name, float volumeScale = 1);
    // Stops the clip and every one-shot.
    void Stop();
    // While the clip or a one-shot is still within its length (a looping clip until stopped).
    bool isPlaying() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    AudioService& audio();
    bool Resolve();  // loads `clip` when it names another file than the one held
    bool CanPlay(const char* what);
    float ClampedVolume(float scale) const;
    void PlayOneShotOp(const std::string& name);

    AudioService* audio_ = nullptr;
    std::shared_ptr<const AudioClip> clip_;
    std::string resolved_;  // the name clip_ was loaded for; differs from `clip` after a field edit
    AudioService::VoiceRef main_;
};

}  // namespace kh
