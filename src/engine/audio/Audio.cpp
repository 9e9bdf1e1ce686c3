// WAV reading, the clip cache, the audio service's voices and the AudioSource component.
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/FileIO.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace kh {

// ---- WAV ---------------------------------------------------------------------------------------

namespace {

// Builds the value from single bytes, low byte first, so neither the host's byte order nor the
// alignment of p matters: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// The tag parameter is five chars because a four-letter literal carries its terminator; only the
// four letters are compared. The caller must have checked that four bytes are readable at p.
bool Is(const uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

// The chunk id for messages, with anything unprintable shown as '?'.
std::string TagText(const uint8_t* p) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i)
        if (p[i] >= 0x20 && p[i] < 0x7f) text[i] = static_cast<char>(p[i]);
    return text;
}

constexpr uint16_t kFormatPcm = 1;
// With this tag the real format sits in a GUID further into the fmt chunk, so ParseWav has to look
// there before it accepts the file.
constexpr uint16_t kFormatExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM after its first two bytes (which hold the format tag).
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kMaxRate = 384000;

}  // namespace

// Checks the RIFF header, walks the chunks noting where fmt and data lie, and converts the samples
// only after the whole walk has passed. The clip gets its own copy of the samples, so `bytes` need
// not outlive the call. Any failure returns null with `error` set to the path and the reason.
std::shared_ptr<const AudioClip> ParseWav(std::string_view name, std::string_view path, std::span<const uint8_t> bytes,
                                          std::string& error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<const AudioClip> {
        error = std::string(path) + ": " + what;
        return nullptr;
    };
    const size_t size = bytes.size();
    const uint8_t* start = bytes.data();
    if (size < 12) return fail("too short for a WAV header (" + std::to_string(size) + " bytes)");
    if (!Is(start, "RIFF")) return fail("not a RIFF file");
    if (!Is(start + 8, "WAVE")) return fail("a RIFF file but not WAVE");
    // Held in 64 bits so that adding 8 below cannot wrap, even for a size field of 0xFFFFFFFF.
    const uint64_t riff = U32(start + 4);
    // The RIFF size leaves out its own 8-byte header but counts the "WAVE" tag, so it can never be
    // below 4.
    if (riff < 4) return fail("RIFF size " + std::to_string(riff) + " is too small");
    if (riff + 8 > size)
        return fail("truncated: the header says " + std::to_string(riff + 8) + " bytes, the file has " +
                    std::to_string(size));
    const size_t end = static_cast<size_t>(riff) + 8;  // bytes past the RIFF chunk are not ours

    bool haveFmt = false;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;

    size_t pos = 12;
    // pos never passes `end` here, which keeps the unsigned `end - pos` below from wrapping.
    while (pos < end) {
        if (end - pos < 8) return fail("truncated chunk header at byte " + std::to_string(pos));
        const uint8_t* head = start + pos;
        const size_t chunk = U32(head + 4);
        const std::string where = "chunk '" + TagText(head) + "' at byte " + std::to_string(pos);
        pos += 8;
        // Compares with what remains instead of adding chunk to pos, since that sum could overflow
        // where size_t is 32 bits. Once this passes, the whole body is readable.
        if (chunk > end - pos)
            return fail(where + " says " + std::to_string(chunk) + " bytes but only " + std::to_string(end - pos) +
                        " remain");
        const uint8_t* body = start + pos;
        if (Is(head, "fmt ")) {
            if (haveFmt) return fail("a second fmt chunk at byte " + std::to_string(pos - 8));
            if (chunk < 16) return fail("fmt chunk of " + std::to_string(chunk) + " bytes is too small");
            const uint16_t format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            if (format == kFormatExtensible) {
                // The extensible layout is the 16 basic bytes, a 2-byte extension size and an
                // extension of at least 22 bytes, 40 in all. The GUID read next fills bytes 24 to
                // 39.
                if (chunk < 40 || U16(body + 16) < 22) return fail("extensible fmt chunk too small");
                if (U16(body + 24) != kFormatPcm || std::memcmp(body + 26, kPcmGuidTail, 14) != 0)
                    return fail("extensible format is not PCM");
            } else if (format != kFormatPcm) {
                return fail("format " + std::to_string(format) + " is not PCM");
            }
            if (channels == 0) return fail("zero channels");
            if (channels > 2) return fail(std::to_string(channels) + " channels; only mono and stereo play");
            if (bits != 8 && bits != 16) return fail(std::to_string(bits) + "-bit samples; only 8 and 16 play");
            if (rate == 0 || rate > kMaxRate) return fail("sample rate " + std::to_string(rate) + " Hz");
            // One frame holds one sample per channel: stereo at 16 bits must give 2 * 2 = 4.
            // Passing this also means blockAlign is not zero, which the remainder after the loop
            // relies on.
            if (blockAlign != channels * (bits / 8))
                return fail("block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                            " channels of " + std::to_string(bits) + " bits");
            haveFmt = true;
        } else if (Is(head, "data")) {
            if (!haveFmt) return fail("data chunk before the fmt chunk");
            if (data) return fail("a second data chunk at byte " + std::to_string(pos - 8));
            // Only the position is kept; the walk goes on, so a broken or repeated chunk after the
            // samples still fails the file.
            data = body;
            dataSize = chunk;
        }
        pos += chunk;
        // The size field does not count the pad byte: a 5-byte chunk takes up 6. If the file ends
        // without the last pad byte, pos is already at `end` and the file is still accepted.
        if ((chunk & 1) && pos < end) ++pos;  // chunks are padded to even sizes
    }
    if (!haveFmt) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (dataSize == 0) return fail("no samples");
    // A partial last frame would leave a stereo clip with a left sample and no right one.
    if (dataSize % blockAlign != 0)
        return fail("data size " + std::to_string(dataSize) + " is not a whole number of " +
                    std::to_string(blockAlign) + "-byte frames");

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->path = std::string(path);
    clip->channels = channels;
    clip->sampleRate = static_cast<int>(rate);
    clip->sourceBits = bits;
    if (bits == 8) {
        clip->samples.resize(dataSize);
        // 8-bit WAV samples are unsigned with silence at 128. Shifting and scaling maps 0 to
        // -32768, 128 to 0 and 255 to 32512.
        for (size_t i = 0; i < dataSize; ++i) clip->samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
    } else {
        clip->samples.resize(dataSize / 2);
        // 16-bit samples are already signed, so the cast only reinterprets the bits: 0xFFFF
        // becomes -1. Stereo samples stay interleaved as in the file.
        for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = static_cast<int16_t>(U16(data + 2 * i));
    }
    // The caller may reuse one string for several calls, so success wipes an older message.
    error.clear();
    return clip;
}

// The name becomes part of a file path, so dots and slashes are refused apart from one leading
// "prompts/". "prompts/hello" passes; "prompts/" alone, "prompts/a/b" and "../x" do not.
bool IsValidClipName(std::string_view name) {
    // The spoken prompts are many; they keep a folder of their own.
    constexpr std::string_view kPrompts = "prompts/";
    if (name.starts_with(kPrompts)) name.remove_prefix(kPrompts.size());
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

// ---- Clip cache --------------------------------------------------------------------------------

std::string AudioClipCache::PathOf(std::string_view name) const {
    return engine_.contentRoot() + "/sounds/" + std::string(name) + ".wav";
}

// Each name is read at most once while its entry stays in the cache. Failures are stored too, so a
// later call returns null with the same message and does not touch the disk.
std::shared_ptr<const AudioClip> AudioClipCache::Get(std::string_view name, std::string& error) {
    if (auto it = entries_.find(name); it != entries_.end()) {
        if (it->second.clip) error.clear();
        else error = it->second.error;
        return it->second.clip;
    }
    Entry e;
    if (!IsValidClipName(name)) {
        e.error = "sound name '" + std::string(name) +
                  "' is not allowed (letters, digits, '_' and '-' only, in content/sounds or its prompts/ folder)";
    } else {
        const std::string path = PathOf(name);
        std::string readError;
        if (auto bytes = ReadFileBytes(path, kMaxFileBytes, readError)) e.clip = ParseWav(name, path, *bytes, e.error);
        else e.error = "sound " + readError;
    }
    if (!e.clip) engine_.log().Error(e.error);  // once per name: failures are kept
    error = e.error;
    // Copied before the entry is moved into the map, because the move empties e.
    auto clip = e.clip;
    entries_.emplace(std::string(name), std::move(e));
    return clip;
}

// ---- Service -----------------------------------------------------------------------------------

AudioService::AudioService(Engine& engine)
    : engine_(engine), clips_(engine), device_(std::make_unique<NullAudioDevice>()), voices_(kMaxVoices) {
    // Voices that run out during a frame keep their slot and id until this runs, unless StartVoice
    // or a stop call releases them first.
    engine_.AddSystem(Phase::EndOfFrame, [this](Engine&) { RetireFinished(); });
}

AudioService::~AudioService() {
    for (Voice& v : voices_)
        if (v.id) Release(v, Live(v));
}

double AudioService::Now() const { return engine_.time().unscaledTime; }

// A slot is in one of three states: free (id 0), live, or run out but not yet released (id set,
// not live). A looping voice never runs out by itself and has to be stopped.
bool AudioService::Live(const Voice& v) const { return v.id != 0 && (v.loop || Now() < v.end); }

void AudioService::SetMasterVolume(float volume) {
    // std::clamp would let NaN through, since every comparison with it is false.
    if (std::isnan(volume)) {
        engine_.log().Warning("audio: master volume NaN refused; it stays " + std::to_string(master_));
        return;
    }
    master_ = std::clamp(volume, 0.0f, 1.0f);
    device_->SetMasterVolume(master_);
}

void AudioService::SetMusicVolume(float volume) {
    if (std::isnan(volume)) {
        engine_.log().Warning("audio: music volume NaN refused; it stays " + std::to_string(music_));
        return;
    }
    music_ = std::clamp(volume, 0.0f, 1.0f);
    for (const Voice& v : voices_)
        if (v.music && Live(v)) device_->SetVolume(v.id, DeviceVolume(v));
}

void AudioService::SetDevice(std::unique_ptr<AudioDevice> device) {
    for (const Voice& v : voices_)
        if (Live(v)) device_->Stop(v.id);
    // A null argument falls back to the null device, so device_ can be used everywhere without a
    // check.
    device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    // The new device has not been told the current master volume.
    device_->SetMasterVolume(master_);
}

int AudioService::ActiveVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += Live(v) ? 1 : 0;
    return n;
}

// Frees the slot and tells the device why: Stop for a sound cut short, Finished for one that ran
// out. Callers pass Live(v) as `cut`; it is evaluated before the id is cleared here, after which
// it would be false.
void AudioService::Release(Voice& v, bool cut) {
    const uint32_t id = v.id;
    v.id = 0;
    v.owner = nullptr;
    v.clip.reset();
    if (cut) device_->Stop(id);
    else device_->Finished(id);
}

void AudioService::RetireFinished() {
    for (Voice& v : voices_)
        if (v.id && !Live(v)) Release(v, false);
}

AudioService::VoiceRef AudioService::StartVoice(const AudioSource* owner, const std::shared_ptr<const AudioClip>& clip,
                                                float volume, bool loop, bool main, bool music) {
    if (!clip) return {};
    size_t slot = voices_.size();
    // Takes the first slot that is not live, which includes voices that ran out but are not yet
    // retired.
    for (size_t i = 0; i < voices_.size() && slot == voices_.size(); ++i)
        if (!Live(voices_[i])) slot = i;
    // When every slot is live the new sound is dropped; playing voices are not cut to make room.
    if (slot == voices_.size()) {
        engine_.log().Warning("audio: all " + std::to_string(kMaxVoices) + " voices are busy; '" + clip->name +
                              "' not played");
        return {};
    }
    Voice& v = voices_[slot];
    if (v.id) Release(v, false);  // ran out this frame and not yet retired
    v.id = nextId_++;
    // Id 0 marks a free slot and an empty VoiceRef, so the counter skips it when it wraps.
    if (nextId_ == 0) nextId_ = 1;
    v.owner = owner;
    v.clip = clip;
    v.end = Now() + clip->length();
    v.loop = loop;
    v.main = main;
    v.music = music;
    v.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    device_->Start(v.id, clip, DeviceVolume(v), loop);
    // The id guards against reuse of the slot: if a ref holds slot 3 and id 17 but slot 3 now
    // plays id 42, the calls taking that ref do nothing.
    return {static_cast<uint32_t>(slot), v.id};
}

void AudioService::StopVoice(VoiceRef voice) {
    if (voice.id == 0 || voice.slot >= voices_.size()) return;
    Voice& v = voices_[voice.slot];
    if (v.id == voice.id) Release(v, Live(v));
}

void AudioService::SetVoiceVolume(VoiceRef voice, float volume) {
    if (voice.id == 0 || voice.slot >= voices_.size()) return;
    Voice& v = voices_[voice.slot];
    if (v.id != voice.id || !Live(v)) return;
    v.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    device_->SetVolume(v.id, DeviceVolume(v));
}

bool AudioService::IsPlaying(VoiceRef voice) const {
    if (voice.id == 0 || voice.slot >= voices_.size()) return false;
    const Voice& v = voices_[voice.slot];
    return v.id == voice.id && Live(v);
}

// With oneShotsOnly the owner's main voice is spared; otherwise everything it owns is released,
// including voices that have run out.
void AudioService::StopOwned(const AudioSource* owner, bool oneShotsOnly) {
    for (Voice& v : voices_)
        if (v.id && v.owner == owner && !(oneShotsOnly && v.main)) Release(v, Live(v));
}

bool AudioService::OwnsPlaying(const AudioSource* owner, bool oneShotsOnly) const {
    for (const Voice& v : voices_)
        if (v.owner == owner && !(oneShotsOnly && v.main) && Live(v)) return true;
    return false;
}

// ---- AudioSource -------------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      volume(other.volume),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      resolved_(other.resolved_) {}

AudioSource::~AudioSource() {
    // Engine teardown deletes objects without hooks; the service outlives them.
    if (audio_) audio_->StopOwned(this, false);
}

// Looked up on first use and then kept. Stop, isPlaying and the destructor test audio_ directly,
// so they never trigger the look-up.
AudioService& AudioSource::audio() {
    if (!audio_) audio_ = &engine().Service<AudioService>();
    return *audio_;
}

// Brings clip_ in line with the public `clip` name, which can be changed directly. The name last
// handled is kept in resolved_, so an unchanged name costs one comparison, even when its load
// failed.
bool AudioSource::Resolve() {
    if (clip == resolved_) return clip_ != nullptr;
    resolved_ = clip;
    clip_.reset();
    if (clip.empty()) return false;
    std::string error;  // the cache logs a load failure once
    clip_ = audio().clips().Get(clip, error);
    return clip_ != nullptr;
}

void AudioSource::SetClip(std::string_view name) {
    clip.assign(name);
    Resolve();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> loaded) {
    clip = loaded ? loaded->name : std::string();
    // Marks the name as already handled, so Resolve keeps the given clip and does not look the
    // name up in the cache.
    resolved_ = clip;
    clip_ = std::move(loaded);
}

// The reference is to the member itself, so a later change of clip changes what it shows; copy the
// pointer to hold on to a clip.
const std::shared_ptr<const AudioClip>& AudioSource::currentClip() {
    Resolve();
    return clip_;
}

bool AudioSource::CanPlay(const char* what) {
    if (isActiveAndEnabled()) return true;
    log().Warning("AudioSource on '" + object().name + "': cannot " + what + " while disabled or inactive");
    return false;
}

// The product is clamped, not the factors: volume 0.5 with scale 3 gives 1.5 and plays at 1. NaN,
// such as 0 times infinity, plays silent.
float AudioSource::ClampedVolume(float scale) const {
    const float scaled = volume * scale;
    return std::isnan(scaled) ? 0.0f : std::clamp(scaled, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!CanPlay("play")) return;
    if (!Resolve()) {
        log().Warning(
            "AudioSource on '" + object().name + "': " +
            (clip.empty() ? std::string("no clip to play") : "clip '" + clip + "' did not load; nothing played"));
        return;
    }
    // Playing again restarts the main sound while one-shots carry on. Stopping first frees a slot,
    // so a restart works even when all the others are busy.
    audio().StopVoice(main_);
    main_ = audio().StartVoice(this, clip_, ClampedVolume(1), loop, true);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& loaded, float volumeScale) {
    if (!loaded) {
        log().Warning("AudioSource on '" + object().name + "': PlayOneShot with no clip");
        return;
    }
    if (!CanPlay("play a one-shot")) return;
    // One-shots ignore the `loop` field and are not tracked in main_, so several can overlap and
    // Play does not cut them.
    audio().StartVoice(this, loaded, ClampedVolume(volumeScale), false, false);
}

void AudioSource::PlayOneShot(std::string_view name, float volumeScale) {
    std::string error;
    auto loaded = audio().clips().Get(name, error);
    if (!loaded) {
        log().Warning("AudioSource on '" + object().name + "': one-shot '" + std::string(name) +
                      "' not played: " + error);
        return;
    }
    PlayOneShot(loaded, volumeScale);
}

// Ends the one-shots as well as the main voice.
void AudioSource::Stop() {
    if (audio_) audio_->StopOwned(this, false);
    main_ = {};
}

// Also true while only a one-shot is sounding.
bool AudioSource::isPlaying() const { return audio_ && audio_->OwnsPlaying(this, false); }

// Loads the clip at creation, so the first Play need not wait for the file.
void AudioSource::OnCreate() { Resolve(); }

void AudioSource::OnEnable() {
    // Runs at every enable, so switching the object off and on starts the sound again. Testing
    // Resolve first avoids Play's warning for a source without a usable clip.
    if (playOnAwake && Resolve()) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// The explicit string_view picks the overload that looks the clip up by name.
void AudioSource::PlayOneShotOp(const std::string& name) { PlayOneShot(std::string_view(name)); }

// Only the four settings are exposed as fields; clip_, resolved_ and main_ are runtime state
// derived from them or from playing.
void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("PlayOneShot", &AudioSource::PlayOneShotOp);
}

}  // namespace kh
