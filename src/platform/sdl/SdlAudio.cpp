// SDL2_mixer sound output: clips converted to the mixer's format once, one mixer channel per voice.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kh {

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes every configuration failure (no card, no "default" device) to stderr, several lines
// a try. SDL loads the library on demand; loading it first and giving it a silent error handler
// quiets the copy SDL then gets, since a library is loaded once per process. It is never unloaded.
void SilenceAlsa() {
#ifdef __EMSCRIPTEN__
    return;  // a page has no ALSA, and nothing to load it with
#endif
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&IgnoreAlsaError);
        return set != nullptr;
    }();
    (void)done;
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The dummy and disk drivers open but nobody hears them: that is no device either.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "disk")) {
        error = std::string("SDL audio driver '") + driver + "' plays to nobody";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    int channels = 0;
    Mix_QuerySpec(&d->rate_, &d->format_, &channels);
    d->channels_ = channels;
    Mix_AllocateChannels(kChannels);
    return d;
}

// Channels are halted first because they read from the chunks. Mix_FreeChunk releases only the
// chunk header here; the samples belong to the vectors in chunks_.
SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The cache is keyed by address, and the entry shares ownership of the clip so that address cannot
// be reused by another one. A failed conversion stores nothing and is tried again next time.
Mix_Chunk* SdlAudioDevice::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    Converted c;
    c.clip = clip;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate,
                                        format_, static_cast<Uint8>(channels_), rate_);
    if (built < 0) return nullptr;
    const size_t inBytes = clip->samples.size() * sizeof(int16_t);
    // SDL converts in place and may need len_mult times the input on the way: 1000 bytes with a
    // len_mult of 4 need 4000.
    c.bytes.resize(inBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    if (inBytes > 0) std::memcpy(c.bytes.data(), clip->samples.data(), inBytes);
    cvt.buf = c.bytes.data();
    cvt.len = static_cast<int>(inBytes);
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    // Must come before the chunk is made, since the chunk keeps this pointer and length. Shrinking
    // does not move the buffer.
    c.bytes.resize(static_cast<size_t>(built > 0 ? cvt.len_cvt : cvt.len));
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));  // the vector's buffer moves with it, unchanged
    return chunk;
}

int SdlAudioDevice::ChannelOf(uint32_t voiceId) const {
    for (int i = 0; i < kChannels; ++i)
        if (voiceOn_[static_cast<size_t>(i)] == voiceId) return i;
    return -1;
}

void SdlAudioDevice::ApplyVolume(int channel) {
    const float v = std::clamp(volumeOn_[static_cast<size_t>(channel)] * master_, 0.0f, 1.0f);
    // Rounds to the mixer's 0 to 128 scale: a volume of 0.5 under a master of 0.5 gives 32.
    Mix_Volume(channel, static_cast<int>(v * MIX_MAX_VOLUME + 0.5f));
}

void SdlAudioDevice::Start(uint32_t voiceId, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!clip || clip->samples.empty()) return;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return;  // every channel busy: the engine already warned
    // Replaces the id of a sound that ended here without being reported finished.
    voiceOn_[static_cast<size_t>(channel)] = voiceId;
    volumeOn_[static_cast<size_t>(channel)] = volume;
    ApplyVolume(channel);
}

void SdlAudioDevice::Stop(uint32_t voiceId) {
    const int channel = ChannelOf(voiceId);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    voiceOn_[static_cast<size_t>(channel)] = 0;
}

void SdlAudioDevice::SetVolume(uint32_t voiceId, float volume) {
    const int channel = ChannelOf(voiceId);
    if (channel < 0) return;
    volumeOn_[static_cast<size_t>(channel)] = volume;
    ApplyVolume(channel);
}

// Each voice keeps its own volume, so repeated master changes do not compound.
void SdlAudioDevice::SetMasterVolume(float volume) {
    master_ = volume;
    for (int i = 0; i < kChannels; ++i)
        if (voiceOn_[static_cast<size_t>(i)] != 0) ApplyVolume(i);
}

void SdlAudioDevice::Finished(uint32_t voiceId) {
    const int channel = ChannelOf(voiceId);
    if (channel >= 0) voiceOn_[static_cast<size_t>(channel)] = 0;
}

}  // namespace kh
