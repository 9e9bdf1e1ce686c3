// Audio: WAV reading, the clip cache, AudioSource timing and voices, master volume, and the game's two sound scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/FileIO.h"
#include "engine/base/PrefsStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioHandler.h"
#include "game/audio/AudioMNGR.h"
#include "game/audio/MusicPlayer.h"
#include "game/audio/SoundTypes.h"
#include "game/world/DialogueManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes low byte first, as WAV files store numbers, and overwrites in place: the buffer must
// already reach at + 2. Put16(b, 44, 0x8000) leaves 0x00 at 44 and 0x80 at 45.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
    // The top byte is widened to unsigned before its shift, because a promoted int holding 0x80 or
    // more and shifted by 24 would run into the sign bit. Sizes such as 0xFFFFFFFF therefore come
    // back unchanged.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A plain PCM file: header (fmt at byte 12, data header at 36, samples from 44), samples ramping.
Bytes MakeWav(int channels, int bits, int rate, int frames) {
    // A frame is one sample for each channel, so the block is its size in bytes. For 1 channel, 16
    // bits and 8 frames the block is 2, dataSize is 16, the whole file is 60 bytes and the RIFF
    // size is 52, which leaves out the first 8 bytes.
    const int block = channels * bits / 8;
    const uint32_t dataSize = static_cast<uint32_t>(frames * block);
    Bytes b(44 + dataSize);
    std::memcpy(b.data(), "RIFF", 4);
    Put32(b, 4, 36 + dataSize);
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    // The fmt body is the plain 16-byte form with format tag 1, PCM. The tests below patch these
    // fixed offsets directly, so moving a field here means changing their offsets too.
    Put32(b, 16, 16);
    Put16(b, 20, 1);
    Put16(b, 22, static_cast<uint16_t>(channels));
    Put32(b, 24, static_cast<uint32_t>(rate));
    Put32(b, 28, static_cast<uint32_t>(rate * block));
    Put16(b, 32, static_cast<uint16_t>(block));
    Put16(b, 34, static_cast<uint16_t>(bits));
    std::memcpy(b.data() + 36, "data", 4);
    Put32(b, 40, dataSize);
    // The bytes climb by 7 and wrap at 256, so neighbouring samples differ and the sound is not
    // silence.
    for (uint32_t i = 0; i < dataSize; ++i) b[44 + i] = static_cast<uint8_t>(i * 7);
    return b;
}

// The clip name and path are fixed, so a test can expect errors to begin with "sounds/t.wav: ".
// Nothing is read from disk; the path only labels the bytes.
std::shared_ptr<const AudioClip> Parse(const Bytes& b, std::string& error) {
    return ParseWav("t", "sounds/t.wav", b, error);
}

// What the device was told, one line per call: "start 3 win 0.5 loop", "stop 3", "end 3", "master 0",
// "volume 3 0.25".
// It writes to lists the test owns, which outlive the device.
class RecordingDevice : public AudioDevice {
public:
    using Lines = std::vector<std::string>;
    RecordingDevice(Lines& calls, std::vector<uint32_t>& live) : calls_(calls), live_(live) {}

    void Start(uint32_t id, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override {
        calls_.push_back("start " + std::to_string(id) + " " + clip->name + " " + Num(volume) + (loop ? " loop" : ""));
        // The id joins the live list here and leaves it in Stop or Finished, so the list's size is
        // the number of voices the device still believes are sounding.
        live_.push_back(id);
    }
    void Stop(uint32_t id) override {
        calls_.push_back("stop " + std::to_string(id));
        // Erasing by value does nothing when the id is absent. A device swapped in halfway can
        // thus be told to stop a voice it never started: the line is recorded and the list stays
        // as it was.
        std::erase(live_, id);
    }
    void Finished(uint32_t id) override {
        calls_.push_back("end " + std::to_string(id));
        std::erase(live_, id);
    }
    void SetVolume(uint32_t id, float v) override { calls_.push_back("volume " + std::to_string(id) + " " + Num(v)); }
    void SetMasterVolume(float v) override { calls_.push_back("master " + Num(v)); }

private:
    static std::string Num(float v) {
        char s[32];
        // %g drops trailing zeros and rounds to six significant digits, so 1.0f prints as "1",
        // 0.5f as "0.5" and 0.7f as "0.7". The expected lines in the tests depend on this short
        // form.
        std::snprintf(s, sizeof s, "%g", v);
        return s;
    }
    Lines& calls_;
    std::vector<uint32_t>& live_;
};

// A base class is built before the members of the fixture that inherits it, so the sound types are
// registered by the time the fixture's engine is constructed. As a member declared after the
// engine it would run too late.
struct AudioTypesFirst : test::TestTypesFirst {
    AudioTypesFirst() { Registry().Install<SoundTypes>(); }
};

class AudioTest : public ::testing::Test, protected AudioTypesFirst {
protected:
    // Steps of exactly 1/8 s add up without rounding.
    static constexpr float kStep = 0.125f;
    // At this rate one 1/8 s step is exactly 1000 samples, so a 0.25 s clip has 2000 samples and
    // ends on the second frame, not a little before or after it.
    static constexpr int kRate = 8000;

    test::TempContent content;
    // Before the engine: the device writes here until the engine is gone.
    std::vector<std::string> calls;
    std::vector<uint32_t> live;  // voices the device was started on and not yet told of an end
    // Member order matters here. The engine takes its options from content, so content must be
    // declared above it, and members are destroyed in reverse, so the engine and the device it
    // owns go before calls and live do.
    Engine engine{content.options()};
    AudioService& audio = engine.Service<AudioService>();

    // The sounds are on disk before any test asks for one, because the cache reads them by name
    // from the sounds folder under the content root.
    AudioTest() {
        std::filesystem::create_directories(content.root() + "/sounds");
        // Whole numbers of steps long, so the ends fall on frame boundaries.
        WriteSound("win", 1.0);
        WriteSound("lose", 1.0);
        WriteSound("click", 0.25);
        WriteSound("pickup", 0.5);
        WriteSound("purchase", 0.5);
        WriteSound("timer", 1.0);
        audio.SetDevice(std::make_unique<RecordingDevice>(calls, live));
        // A newly set device is told the master volume at once, which would be the first recorded
        // line. Dropping it lets each test compare its own calls from an empty list.
        calls.clear();
    }

    void WriteSound(const std::string& name, double seconds) const {
        // Always mono and 16-bit at kRate; the frame count is cut down to a whole number. The
        // stream is a temporary, so the file is flushed and closed when the statement ends and can
        // be loaded straight away.
        const Bytes b = MakeWav(1, 16, kRate, static_cast<int>(seconds * kRate));
        std::ofstream(content.root() + "/sounds/" + name + ".wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Takes raw bytes and a path relative to the content root, so a test can plant a damaged file
    // or one outside the sounds folder. It creates no folders; the one named must exist.
    void WriteFile(const std::string& rel, const Bytes& b) const {
        std::ofstream(content.root() + "/" + rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    AudioSource* Source(const std::string& clip, const std::string& name = "Speaker") {
        SceneObject* o = engine.CreateObject(name);
        auto* s = o->AddComponent<AudioSource>();
        // Switched off before the clip is set, so that a sound starts only when the test asks for
        // it and the voice ids in the expected lines stay predictable.
        s->playOnAwake = false;
        if (!clip.empty()) s->SetClip(clip);
        return s;
    }
    // Eight frames make one second, so Run(7) stops one step short of the end of a 1 s clip.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kStep);
    }
    // Reading also empties the list, so each comparison covers only what happened since the last
    // one. Some tests call it just to drop lines they don't care about.
    std::vector<std::string> Calls() {
        auto c = calls;
        calls.clear();
        return c;
    }
};

using Lines = std::vector<std::string>;

// ---- WAV files ----------------------------------------------------------------------------------

// The sound files tools/make-sounds writes: each parses, and its length agrees with its header.
TEST(AudioFiles, GeneratedSoundsParseWithTheLengthTheirHeaderGives) {
    for (const char* name : {"win", "lose", "click", "pickup", "purchase", "timer"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(KINHOLD_SOURCE_DIR) + "/content/sounds/" + name + ".wav";
        std::string error;
        auto bytes = ReadFileBytes(path, 1 << 20, error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_GE(bytes->size(), 1000u);
        EXPECT_LE(bytes->size(), 100000u);

        // The header read by hand: byte rate from fmt, size of the data chunk.
        const Bytes& b = *bytes;
        // The byte rate is read from the fixed offset 28, which is right only if the fmt chunk
        // comes first: 12 for its start, 8 for its header and 8 into its body.
        ASSERT_EQ(std::memcmp(b.data() + 12, "fmt ", 4), 0);
        const uint32_t byteRate = Get32(b, 28);
        size_t pos = 12;
        uint32_t dataSize = 0;
        while (pos + 8 <= b.size()) {
            const uint32_t size = Get32(b, pos + 4);
            if (std::memcmp(b.data() + pos, "data", 4) == 0) {
                dataSize = size;
                break;
            }
            // A chunk takes its 8-byte header, its body and one pad byte if the size is odd, as
            // the size field leaves the pad out. From 12, a 16-byte fmt body leads to 36; a body
            // of 3 bytes would advance by 12, not 11.
            pos += 8 + size + (size & 1);
        }
        ASSERT_GT(dataSize, 0u);

        auto clip = ParseWav(name, path, b, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_EQ(clip->sourceBits, 16);
        // The clip is mono with 16-bit samples, so two bytes of data make one sample. The length
        // is then checked separately against data size over byte rate, which doesn't rely on the
        // parser's own figures.
        EXPECT_EQ(clip->samples.size(), dataSize / 2);
        EXPECT_NEAR(clip->length(), static_cast<double>(dataSize) / byteRate, 1e-9);
        EXPECT_GT(clip->length(), 0.02);
        EXPECT_LT(clip->length(), 2.0);
    }
}

// The tunes tools/make-music writes: small, mono, and silent at both ends so they loop cleanly.
TEST(AudioFiles, GeneratedTunesAreSmallAndLoopFromSilence) {
    size_t total = 0;
    for (const char* name : {"music-menu", "music-home", "music-city", "music-office", "music-mall"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(KINHOLD_SOURCE_DIR) + "/content/sounds/" + name + ".wav";
        std::string error;
        auto bytes = ReadFileBytes(path, 1 << 20, error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_LT(bytes->size(), 400000u);
        total += bytes->size();
        auto clip = ParseWav(name, path, *bytes, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GE(clip->length(), 6.0);
        EXPECT_LE(clip->length(), 16.0);
        int peak = 0;
        // Taken in int so that the lowest sample, -32768, has a magnitude that fits; in 16 bits
        // 32768 would not.
        for (int16_t v : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32000);  // no clipping
        EXPECT_GT(peak, 3000);   // not silent
        EXPECT_LT(std::abs(clip->samples.front()), 300);
        EXPECT_LT(std::abs(clip->samples.back()), 300);
    }
    // This is tighter than the limit on each file: five tunes just under 400000 bytes would come
    // to nearly 2000000 and fail here.
    EXPECT_LT(total, 1500000u);
}

TEST(AudioFiles, SampleFormatsAndChunkLayouts) {
    std::string error;
    {
        SCOPED_TRACE("8-bit stereo: unsigned samples centred on 128");
        Bytes b = MakeWav(2, 8, 11025, 4);
        // These four bytes are the first two stereo frames; the other two keep the ramp. Each byte
        // becomes (value - 128) * 256, so 0x80 gives 0, 0xFF gives 32512, 0x00 gives -32768 and
        // 0x81 gives 256.
        b[44] = 0x80, b[45] = 0xFF, b[46] = 0x00, b[47] = 0x81;
        auto c = Parse(b, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->channels, 2);
        EXPECT_EQ(c->frames(), 4u);
        EXPECT_EQ(c->sourceBits, 8);
        EXPECT_EQ(c->samples[0], 0);
        EXPECT_EQ(c->samples[1], 127 * 256);
        EXPECT_EQ(c->samples[2], -32768);
        EXPECT_EQ(c->samples[3], 256);
        EXPECT_NEAR(c->length(), 4.0 / 11025, 1e-12);
    }
    {
        SCOPED_TRACE("16-bit little-endian signed");
        Bytes b = MakeWav(1, 16, 48000, 2);
        // 0x8000 must come out negative, which an unsigned reading would miss, and 0x1234 has two
        // different bytes, so a reading in the wrong order would give 0x3412.
        Put16(b, 44, 0x8000);
        Put16(b, 46, 0x1234);
        auto c = Parse(b, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->samples[0], -32768);
        EXPECT_EQ(c->samples[1], 0x1234);
    }
    {
        SCOPED_TRACE("odd-sized extra chunk with its pad byte before the data");
        Bytes b = MakeWav(1, 16, 8000, 10);
        // The chunk says 3 bytes but takes 12 in the file: header, body and pad. It pushes the
        // data header from 36 to 48. A parser that forgot the pad would look for the next chunk
        // one byte early and not find "data".
        Bytes extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
        b.insert(b.begin() + 36, extra.begin(), extra.end());
        Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
        auto c = Parse(b, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->frames(), 10u);
    }
    {
        SCOPED_TRACE("bytes after the RIFF chunk are ignored");
        Bytes b = MakeWav(1, 16, 8000, 10);
        // The RIFF size is left alone on purpose, so these bytes lie outside the chunk it
        // describes. Were they parsed as a chunk, their huge size would be an error.
        b.insert(b.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF});
        auto c = Parse(b, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->frames(), 10u);
    }
    {
        SCOPED_TRACE("extensible format with the PCM sub-format");
        Bytes b = MakeWav(2, 16, 8000, 3);
        // These 24 bytes lengthen the 16-byte fmt body to 40. The sub-format fills the last 16 of
        // them: its first two bytes at 8 carry the real format tag, and the 14 tail bytes follow
        // at 10.
        Bytes ext(24, 0);
        ext[0] = 22;  // extra size
        ext[2] = 16;  // valid bits
        ext[8] = 1;   // sub-format: PCM
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        std::memcpy(ext.data() + 10, tail, 14);
        b.insert(b.begin() + 36, ext.begin(), ext.end());
        // The fmt size, the tag and the RIFF size must all agree with the inserted bytes. With the
        // old size of 16 the parser would take the extra bytes for the next chunk.
        Put32(b, 16, 40);
        Put16(b, 20, 0xFFFE);
        Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
        auto c = Parse(b, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->frames(), 3u);
    }
}

// Each broken file gives no clip and an error naming the file and what is wrong.
TEST(AudioFiles, BrokenFilesGiveNoClipAndSayWhy) {
    // breakIt damages a fresh, valid file in place, and says is a piece of the error it must
    // cause, not the whole message.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> breakIt;
        const char* says;
    };
    // Each case aims to fail on one rule, so fields that depend on the damaged one are adjusted
    // with it where another check could speak first. The numbers quoted come from the 60-byte base
    // file: raising its data size from 16 to 17 leaves "only 16 remain", and 15 is no whole number
    // of 2-byte frames.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, "too short"},
        {"header cut short", [](Bytes& b) { b.resize(11); }, "too short"},
        {"not RIFF", [](Bytes& b) { b[0] = 'X'; }, "not a RIFF"},
        {"not WAVE", [](Bytes& b) { b[8] = 'A'; }, "not WAVE"},
        {"RIFF size 0", [](Bytes& b) { Put32(b, 4, 0); }, "too small"},
        {"truncated samples", [](Bytes& b) { b.erase(b.end() - 5, b.end()); }, "truncated"},
        {"RIFF size past the end", [](Bytes& b) { Put32(b, 4, Get32(b, 4) + 2); }, "truncated"},
        {"RIFF size huge", [](Bytes& b) { Put32(b, 4, 0xFFFFFFFF); }, "truncated"},
        {"data size huge", [](Bytes& b) { Put32(b, 40, 0xFFFFFFFF); }, "'data' at byte 36 says 4294967295"},
        {"data size one past the end", [](Bytes& b) { Put32(b, 40, Get32(b, 40) + 1); }, "only 16 remain"},
        {"fmt size huge", [](Bytes& b) { Put32(b, 16, 0xFFFFFFF0); }, "'fmt ' at byte 12"},
        {"fmt size too small", [](Bytes& b) { Put32(b, 16, 8); }, "too small"},
        {"chunk header cut",
         [](Bytes& b) {
             // Cutting at 40 leaves only four bytes of the data header. The RIFF size becomes 40 -
             // 8 = 32 so that the file doesn't already count as truncated and the parser gets as
             // far as the chunk at 36.
             b.resize(40);
             Put32(b, 4, 32);
         },
         "truncated chunk header at byte 36"},
        {"zero channels", [](Bytes& b) { Put16(b, 22, 0); }, "zero channels"},
        {"three channels",
         [](Bytes& b) {
             // The block size follows the new channel count, 3 * 16 / 8 = 6, so the complaint has
             // to be about the channels and not about a mismatch between the two fields.
             Put16(b, 22, 3);
             Put16(b, 32, 6);
         },
         "3 channels"},
        {"24-bit",
         [](Bytes& b) {
             // For one 24-bit channel the block is 3 bytes; setting it leaves the sample width as
             // the only thing to object to.
             Put16(b, 34, 24);
             Put16(b, 32, 3);
         },
         "24-bit"},
        {"zero rate", [](Bytes& b) { Put32(b, 24, 0); }, "sample rate 0"},
        {"absurd rate", [](Bytes& b) { Put32(b, 24, 0xFFFFFFFF); }, "sample rate"},
        {"block size wrong", [](Bytes& b) { Put16(b, 32, 4); }, "block size 4"},
        {"float samples", [](Bytes& b) { Put16(b, 20, 3); }, "not PCM"},
        {"extensible but fmt too small", [](Bytes& b) { Put16(b, 20, 0xFFFE); }, "extensible"},
        {"no data chunk", [](Bytes& b) { b[36] = 'x'; }, "no data chunk"},
        {"no fmt chunk", [](Bytes& b) { b[12] = 'x'; }, "data chunk before the fmt"},
        {"data size not whole frames", [](Bytes& b) { Put32(b, 40, Get32(b, 40) - 1); }, "whole number"},
        {"no samples",
         [](Bytes& b) {
             // The size, the bytes and the RIFF size (44 - 8 = 36) all agree, so the file is well
             // formed and is refused only for being empty.
             Put32(b, 40, 0);
             b.resize(44);
             Put32(b, 4, 36);
         },
         "no samples"},
        {"second data chunk",
         [](Bytes& b) {
             b.insert(b.end(), {'d', 'a', 't', 'a', 2, 0, 0, 0, 1, 2});
             // The RIFF size has to grow over the added chunk. Otherwise the chunk would lie past
             // the end of the RIFF data and be ignored, as trailing junk is.
             Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
         },
         "second data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = MakeWav(1, 16, 8000, 8);  // 16 bytes of samples
        c.breakIt(b);
        std::string error;
        EXPECT_EQ(Parse(b, error), nullptr);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the path.
        EXPECT_EQ(error.rfind("sounds/t.wav: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// ---- The clip cache -------------------------------------------------------------------------------

TEST_F(AudioTest, CacheLoadsOnceAndReportsBadFilesOnce) {
    std::string error;
    auto a = audio.clips().Get("win", error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->name, "win");
    EXPECT_DOUBLE_EQ(a->length(), 1.0);
    // Comparing the pointers shows that the second request returned the very same clip, not an
    // equal one loaded again.
    EXPECT_EQ(audio.clips().Get("win", error), a);

    WriteFile("sounds/broken.wav", Bytes{'R', 'I', 'F', 'F', 1});
    const std::string brokenPath = content.root() + "/sounds/broken.wav";
    // The second request must fail with the same message as the first, while the log below holds
    // that message only once. Callers thus learn the reason every time without flooding the log.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(audio.clips().Get("broken", error), nullptr);
        EXPECT_EQ(error, brokenPath + ": too short for a WAV header (5 bytes)");
    }
    EXPECT_EQ(engine.log().Count(error), 1u);

    EXPECT_EQ(audio.clips().Get("missing", error), nullptr);
    EXPECT_NE(error.find(content.root() + "/sounds/missing.wav"), std::string::npos) << error;
    EXPECT_TRUE(engine.log().ContainsSubstring("missing.wav"));
}

TEST_F(AudioTest, ClipNamesCannotLeaveTheSoundsFolder) {
    // A valid WAV really exists at this place, so "../outside" can be refused only for its name
    // and not because the file is missing.
    WriteFile("outside.wav", MakeWav(1, 16, 8000, 8));
    for (const char* name : {"", "../outside", "sub/win", "win.wav", "win ", "w\\in"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(audio.clips().Get(name, error), nullptr);
        EXPECT_NE(error.find("is not allowed"), std::string::npos) << error;
    }
    EXPECT_TRUE(IsValidClipName("Win_2-b"));
}

// A source naming a broken file: an error at load, a warning on Play, no sound, no crash.
TEST_F(AudioTest, SourceWithBadClipPlaysNothing) {
    AudioSource* s = Source("nothere");
    EXPECT_EQ(s->currentClip(), nullptr);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(engine.log().ContainsSubstring("clip 'nothere' did not load"));
    // The typed null goes to the form that takes a clip and the next line to the form that takes a
    // name. Neither may start a voice or reach the device.
    s->PlayOneShot(std::shared_ptr<const AudioClip>());
    s->PlayOneShot("nothere");
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Calls().empty());
}

// ---- Timing -----------------------------------------------------------------------------------------

// A clip plays for its length in unscaled time, whatever the time scale, pause included.
TEST_F(AudioTest, PlaysForItsLengthInUnscaledTime) {
    for (float scale : {1.0f, 0.0f, 0.25f, 3.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        // With clips timed by scaled time, a scale of 0 would never end the sound, 0.25 would need
        // 32 frames and 3 would end it after three. Eight frames at every scale show that the
        // scale plays no part.
        engine.time().timeScale = scale;
        AudioSource* s = Source("win");  // 1 s
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        Run(7);
        EXPECT_TRUE(s->isPlaying()) << "7/8 s in";
        Run(1);
        EXPECT_FALSE(s->isPlaying()) << "1 s in";
        EXPECT_EQ(audio.ActiveVoices(), 0);
        // The device hears the natural end as a finish, never as a cut.
        const Lines calls = Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].rfind("start ", 0), 0u);
        // Voice ids keep rising from one round to the next, so the id is cut out of the start
        // line: from "start 3 win 1" the text between position 6 and the next space is "3".
        EXPECT_EQ(calls[1], "end " + calls[0].substr(6, calls[0].find(' ', 6) - 6));
    }
}

TEST_F(AudioTest, PlayRestartsAndCutsWhatTheSourcePlayed) {
    AudioSource* s = Source("win");
    s->volume = 0.5f;
    s->Play();
    Run(4);
    s->Play();
    // The old voice is stopped before the new one starts, and the new one gets its own id. The
    // second start also takes the source's volume again.
    EXPECT_EQ(Calls(), (Lines{"start 1 win 0.5", "stop 1", "start 2 win 0.5"}));
    Run(7);  // 1.375 s after the first start, 7/8 s after the second
    EXPECT_TRUE(s->isPlaying());
    Run(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapTheClipAndEachOther) {
    AudioSource* s = Source("win");
    s->Play();
    s->PlayOneShot("click", 0.5f);
    Run(1);
    s->PlayOneShot("click");
    std::string error;
    s->PlayOneShot(audio.clips().Get("pickup", error));
    EXPECT_EQ(Calls(), (Lines{"start 1 win 1", "start 2 click 0.5", "start 3 click 1", "start 4 pickup 1"}));
    // One step in, the first click still has 1/8 s to go, so it counts along with the clip and the
    // two newer one-shots.
    EXPECT_EQ(live.size(), 4u);

    // Play restarts only the clip; the one-shots carry on.
    s->Play();
    EXPECT_EQ(Calls(), (Lines{"stop 1", "start 5 win 1"}));

    // The clip alone would be over; a one-shot still sounding keeps the source playing.
    s->SetClip("click");
    s->Play();  // at 0.125 s: ends at 0.375 s; the pickup ends at 0.625 s
    Calls();
    // Two steps on, at 0.375 s, the restarted click and both click one-shots are over, and only
    // the pickup keeps isPlaying true. Two more steps reach its end at 0.625 s.
    Run(2);
    EXPECT_TRUE(s->isPlaying());
    Run(2);
    EXPECT_FALSE(s->isPlaying());
    s->SetClip("timer");
    s->Play();
    s->PlayOneShot("pickup");
    Calls();
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(Calls().size(), 2u);  // two cuts
}

TEST_F(AudioTest, LoopPlaysUntilStopped) {
    AudioSource* s = Source("click");
    s->loop = true;
    s->Play();
    Run(80);  // 10 s of a 0.25 s clip
    EXPECT_TRUE(s->isPlaying());
    // A single start line for forty rounds of the clip: repeating is left to the device, which
    // hears neither an end nor a new start between rounds.
    EXPECT_EQ(Calls(), (Lines{"start 1 click 1 loop"}));
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Calls(), (Lines{"stop 1"}));
}

// Switching off, destroying or unloading a source silences it; a switched-off source refuses to play.
TEST_F(AudioTest, SourceGoingAwayStopsItsVoices) {
    AudioSource* a = Source("win", "A");
    a->Play();
    a->PlayOneShot("click");
    a->object().SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    // No frame has run since the object was switched off, so its voices are cut at once, the clip
    // and the one-shot alike.
    EXPECT_EQ(Calls(), (Lines{"start 1 win 1", "start 2 click 1", "stop 1", "stop 2"}));
    a->Play();
    EXPECT_TRUE(engine.log().ContainsSubstring("AudioSource on 'A': cannot play while disabled or inactive"));
    EXPECT_TRUE(Calls().empty());

    AudioSource* b = Source("timer", "B");
    b->loop = true;
    b->Play();
    engine.Destroy(&b->object());
    Run(1);
    EXPECT_EQ(Calls(), (Lines{"start 3 timer 1 loop", "stop 3"}));
    EXPECT_EQ(audio.ActiveVoices(), 0);
}

// A source with playOnAwake starts its clip when it comes on, from scene data too.
TEST_F(AudioTest, PlayOnAwakeFromSceneData) {
    content.WriteScene("Music", R"({"objects":[
        {"id":"m","name":"Music","components":[{"type":"AudioSource","fields":{"clip":"timer","loop":true,"volume":0.25}}]},
        {"id":"q","name":"Quiet","components":[{"type":"AudioSource","fields":{"clip":"win","playOnAwake":false}}]}]})");
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Music", LoadMode::Single), nullptr);
    // The start is recorded without a frame being run, so it happens during the load itself.
    // "Music" doesn't mention playOnAwake, so this also relies on the field being on by default.
    EXPECT_EQ(Calls(), (Lines{"start 1 timer 0.25 loop"}));
    EXPECT_TRUE(engine.FindByPath("Music")->GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(engine.FindByPath("Quiet")->GetComponent<AudioSource>()->isPlaying());
}

// ---- Master volume ------------------------------------------------------------------------------------

TEST_F(AudioTest, MasterVolumeIsClampedAndReachesTheDevice) {
    EXPECT_EQ(audio.masterVolume(), 1.0f);
    struct Case {
        float set, want;
    };
    // The order matters for NaN: it is refused and the earlier value stays, which is 1 because the
    // case before it clamped 7 to 1. Infinity below zero clamps like any other low value.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{-1, 0}, Case{7, 1}, Case{NAN, 1}, Case{-INFINITY, 0}}) {
        SCOPED_TRACE(c.set);
        audio.SetMasterVolume(c.set);
        EXPECT_EQ(audio.masterVolume(), c.want);
    }
    // Five settings but four lines, since the refused NaN isn't passed to the device.
    EXPECT_EQ(Calls(), (Lines{"master 0.5", "master 0", "master 1", "master 0"}));
    EXPECT_TRUE(engine.log().ContainsSubstring("master volume NaN refused"));

    // A new device starts at the current volume; the old one loses its voices.
    AudioSource* s = Source("win");
    s->Play();
    static Lines secondCalls;  // outlives the engine, which owns the device
    static std::vector<uint32_t> secondLive;
    audio.SetDevice(std::make_unique<RecordingDevice>(secondCalls, secondLive));
    EXPECT_EQ(Calls(), (Lines{"start 1 win 1", "stop 1"}));
    // The new device is told the master volume, 0 after the last case above, but nothing of the
    // voice that was running when it took over.
    EXPECT_EQ(secondCalls, (Lines{"master 0"}));
    // It hears the voice's later stop, for an id it never started, and must let it pass.
    s->Stop();
    EXPECT_EQ(secondCalls, (Lines{"master 0", "stop 1"}));
}

TEST_F(AudioTest, MasterVolumeSurvivesSceneLoads) {
    content.WriteScene("Menu", R"({"objects":[
        {"id":"on","name":"On","active":false,"components":[{"type":"Button"}]},
        {"id":"off","name":"Off","active":false,"components":[{"type":"Button"}]},
        {"id":"h","name":"Toggle","components":[{"type":"AudioHandler","fields":{"On":"#on","Off":"#off"}}]}]})");
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Menu", LoadMode::Single), nullptr);
    Run(1);
    engine.FindByPath("Toggle")->GetComponent<AudioHandler>()->SoundOff();
    ASSERT_EQ(audio.masterVolume(), 0.0f);

    ASSERT_NE(engine.sceneManager().LoadSceneNow("Menu", LoadMode::Single), nullptr);
    Run(1);
    EXPECT_EQ(audio.masterVolume(), 0.0f);
    // The same service object serves both loads, so its volume isn't tied to a scene and outlives
    // the first toggle.
    EXPECT_EQ(&engine.Service<AudioService>(), &audio);
    // The new toggle shows the sound as off.
    EXPECT_TRUE(engine.FindByPath("On")->activeSelf());
    EXPECT_FALSE(engine.FindByPath("Off")->activeSelf());
}

// Music voices are scaled by the music volume on top of their own; other voices never are.
TEST_F(AudioTest, MusicVolumeScalesOnlyMusicVoices) {
    std::string error;
    auto tune = audio.clips().Get("timer", error);
    AudioSource* effects = Source("win");
    // The last flag marks the voice as music. The second StartVoice below sets that flag alone and
    // is scaled too, without looping.
    const auto music = audio.StartVoice(nullptr, tune, 0.5f, true, true, true);
    effects->Play();
    EXPECT_EQ(Calls(), (Lines{"start 1 timer 0.5 loop", "start 2 win 1"}));

    audio.SetMusicVolume(0.5f);
    // The device gets the product of the two volumes, 0.5 * 0.5 = 0.25, and only for the voice
    // already playing as music.
    EXPECT_EQ(Calls(), (Lines{"volume 1 0.25"}));  // the effect is not touched
    audio.SetVoiceVolume(music, 0.8f);
    audio.StartVoice(nullptr, tune, 1.0f, false, false, true);
    effects->PlayOneShot("click");
    // The music volume of 0.5 applies to later changes and starts as well: 0.8 becomes 0.4 and 1
    // becomes 0.5, while the click, an effect, stays at 1.
    EXPECT_EQ(Calls(), (Lines{"volume 1 0.4", "start 3 timer 0.5", "start 4 click 1"}));

    struct Case {
        float set, want;
    };
    // As with the master volume, NaN comes last because it must leave the 1 from the case before
    // it in place.
    for (const Case& c : {Case{-1, 0}, Case{7, 1}, Case{NAN, 1}}) {
        SCOPED_TRACE(c.set);
        audio.SetMusicVolume(c.set);
        EXPECT_EQ(audio.musicVolume(), c.want);
    }
    EXPECT_TRUE(engine.log().ContainsSubstring("music volume NaN refused"));
    EXPECT_EQ(audio.masterVolume(), 1.0f);

    // A stopped voice's ref is stale: changing its volume reaches nothing.
    audio.StopVoice(music);
    Calls();
    audio.SetVoiceVolume(music, 0.1f);
    EXPECT_TRUE(Calls().empty());
}

// ---- AudioMNGR ------------------------------------------------------------------------------------------

class AudioMNGRTest : public AudioTest {
protected:
    AudioMNGR* Manager(const std::string& name = "Audio") {
        SceneObject* o = engine.CreateObject(name);
        auto* m = o->AddComponent<AudioMNGR>();
        m->aud_Source = o->AddComponent<AudioSource>();
        m->aud_Source->playOnAwake = false;
        // The timer's source sits on a child object, so a test can destroy it without touching the
        // manager or its other source.
        SceneObject* t = engine.CreateObject(name + "Timer", o);
        m->TimerSource = t->AddComponent<AudioSource>();
        m->TimerSource->playOnAwake = false;
        m->TimerSource->loop = true;
        m->TimerSource->SetClip("timer");
        // The clip fields hold names, not loaded clips, so a wrong name shows up only when a
        // method tries to use it.
        m->win = "win";
        m->lose = "lose";
        m->buttonclick = "click";
        m->PickAbleClip = "pickup";
        m->PurchasedSFX = "purchase";
        return m;
    }
};

TEST_F(AudioMNGRTest, WinRightAfterLoseCutsTheLoseSound) {
    AudioMNGR* m = Manager();
    m->HealthLose();
    Run(1);
    m->activityWin();
    // Both sounds go through the same source as its clip, so the later one replaces the earlier.
    // The win sound then lasts its full second from its own start, checked by the 7 and 1 frames
    // below.
    EXPECT_EQ(Calls(), (Lines{"start 1 lose 1", "stop 1", "start 2 win 1"}));
    EXPECT_EQ(m->aud_Source->clip, "win");
    Run(7);
    EXPECT_TRUE(m->aud_Source->isPlaying());
    Run(1);
    EXPECT_FALSE(m->aud_Source->isPlaying());
}

TEST_F(AudioMNGRTest, OneShotsPlayOverTheWinSound) {
    AudioMNGR* m = Manager();
    m->activityWin();
    Run(2);
    m->PickSFX();
    m->buttonClick();
    m->Purchased();
    EXPECT_EQ(Calls(), (Lines{"start 1 win 1", "start 2 pickup 1", "start 3 click 1", "start 4 purchase 1"}));
    EXPECT_EQ(live.size(), 4u);
    EXPECT_EQ(m->aud_Source->clip, "win");  // one-shots leave the clip alone
}

TEST_F(AudioMNGRTest, TimerPlaysItsOwnClipUntilStopped) {
    AudioMNGR* m = Manager();
    m->PlayTimer();
    // Twenty steps are 2.5 s, well past the 1 s clip, so the timer is still on only because its
    // source loops.
    Run(20);
    EXPECT_TRUE(m->TimerSource->isPlaying());
    m->activityWin();  // on the other source: the timer carries on
    m->StopTimer();
    EXPECT_FALSE(m->TimerSource->isPlaying());
    EXPECT_TRUE(m->aud_Source->isPlaying());
    EXPECT_EQ(Calls(), (Lines{"start 1 timer 1 loop", "start 2 win 1", "stop 1"}));
}

// Missing sources and clips are skipped, each with a line saying what was missing.
TEST_F(AudioMNGRTest, MissingSourcesAndClipsAreSkipped) {
    AudioMNGR* m = Manager();
    m->win.clear();
    m->lose = "nothere";
    m->activityWin();
    m->HealthLose();
    m->PickAbleClip = "../pickup";
    m->PickSFX();
    // The source is taken away only after the clip cases, so that the lines logged for those can
    // be about nothing but clips.
    m->aud_Source = nullptr;
    m->buttonClick();
    // The manager's TimerSource field isn't cleared by hand. The lines expected below show that it
    // reads as missing once its object is destroyed.
    engine.DestroyImmediate(&m->TimerSource->object());
    m->PlayTimer();
    m->StopTimer();
    EXPECT_TRUE(Calls().empty());
    for (const char* line :
         {"AudioMNGR.activityWin: no 'win' clip set; skipped", "AudioMNGR.HealthLose: 'lose' clip 'nothere' skipped: ",
          "AudioMNGR.PickSFX: 'PickAbleClip' clip '../pickup' skipped: ",
          "AudioMNGR.buttonClick: no aud_Source; skipped", "AudioMNGR.PlayTimer: no TimerSource; skipped",
          "AudioMNGR.StopTimer: no TimerSource; skipped"})
        EXPECT_TRUE(engine.log().ContainsSubstring(line)) << line;
}

// The first manager keeps the slot; reading it never searches for another.
TEST_F(AudioMNGRTest, InstanceKeepsTheFirstManager) {
    EXPECT_EQ(AudioMNGR::Instance(engine), nullptr);
    AudioMNGR* first = Manager("First");
    AudioMNGR* second = Manager("Second");
    EXPECT_EQ(AudioMNGR::Instance(engine), first);
    (void)second;

    engine.Destroy(&first->object());
    Run(1);
    EXPECT_EQ(AudioMNGR::Instance(engine), nullptr);  // the second is there but not searched for
    // A manager created while the slot is empty claims it, although the passed-over second one has
    // been there longer.
    AudioMNGR* third = Manager("Third");
    EXPECT_EQ(AudioMNGR::Instance(engine), third);
}

TEST_F(AudioMNGRTest, OperationsAreReachableFromSceneData) {
    const TypeInfo* t = Registry().Find("AudioMNGR");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> fields;
    t->ForEachField([&](const FieldInfo& f) { fields.push_back(f.name + ":" + f.type); });
    // The whole list is compared in order with types, so adding, renaming or moving a field fails
    // here. Scene data refers to these names, so such a change affects saved scenes too.
    EXPECT_EQ(fields, (Lines{"aud_Source:AudioSource", "TimerSource:AudioSource", "win:string", "buttonclick:string",
                             "lose:string", "PickAbleClip:string", "PurchasedSFX:string"}));
    for (const char* op :
         {"activityWin", "HealthLose", "buttonClick", "PickSFX", "Purchased", "PlayTimer", "StopTimer"})
        EXPECT_NE(t->FindOp(op), nullptr) << op;
    Registry().Install<SoundTypes>();  // a second time is harmless
}

// ---- AudioHandler ----------------------------------------------------------------------------------------

class AudioHandlerTest : public AudioTest {
protected:
    SceneObject* on = nullptr;
    SceneObject* off = nullptr;
    // The buttons note their activation changes in the journal as "On.OnEnable" and so on.
    AudioHandler* Toggle(bool onShown, bool offShown) {
        on = engine.CreateObject("On");
        on->AddComponent<test::Recorder>();
        auto* onButton = on->AddComponent<Button>();
        on->SetActive(onShown);
        off = engine.CreateObject("Off");
        off->AddComponent<test::Recorder>();
        auto* offButton = off->AddComponent<Button>();
        off->SetActive(offShown);
        auto* h = engine.CreateObject("Toggle")->AddComponent<AudioHandler>();
        h->On = onButton;
        h->Off = offButton;
        // Switching the buttons to their starting state is journalled as well, so the journal is
        // emptied last and Changes sees only what the handler does. No frame has run yet when this
        // returns.
        test::Journal().clear();
        return h;
    }
    static Lines Changes() {
        Lines out;
        for (const auto& e : test::LifecycleJournal())
            if (e.ends_with("OnEnable") || e.ends_with("OnDisable")) out.push_back(e);
        test::Journal().clear();
        return out;
    }
};

TEST_F(AudioHandlerTest, TwoSoundOffTapsChangeTheButtonsOnce) {
    AudioHandler* h = Toggle(false, true);
    h->SoundOff();
    h->SoundOff();
    EXPECT_EQ(audio.masterVolume(), 0.0f);
    // Two taps give one change for each button: the second finds them already right and doesn't
    // toggle them again.
    EXPECT_EQ(Changes(), (Lines{"On.OnEnable", "Off.OnDisable"}));

    h->SoundOn();
    h->SoundOn();
    EXPECT_EQ(audio.masterVolume(), 1.0f);
    EXPECT_EQ(Changes(), (Lines{"On.OnDisable", "Off.OnEnable"}));
}

// Start shows the button for the stored SoundOn setting, whatever the scene had and whatever the volume.
TEST_F(AudioHandlerTest, StartShowsTheButtonForTheStoredSetting) {
    struct Case {
        const char* name;
        int stored;              // -1: no key
        bool onShown, offShown;  // before
        bool wantOn, wantOff;
    };
    const Case cases[] = {
        {"nothing stored: on", -1, false, false, false, true},
        {"on, both shown", 1, true, true, false, true},
        {"off", 0, false, false, true, false},
        {"off, the wrong one shown", 0, false, true, true, false},
        {"a stored 7 reads as on", 7, true, false, false, true},
    };
    for (const Case& c : cases) {
        // A negative stored value removes the key, so the setting left by the round before can't
        // leak into this one.
        SCOPED_TRACE(c.name);
        if (c.stored < 0) engine.prefs().DeleteKey("SoundOn");
        else engine.prefs().SetInt("SoundOn", c.stored);
        // A volume that is neither off nor full, so that a handler writing either at start would
        // be noticed.
        audio.SetMasterVolume(0.5f);
        Toggle(c.onShown, c.offShown);
        Run(1);
        EXPECT_EQ(on->activeSelf(), c.wantOn);
        EXPECT_EQ(off->activeSelf(), c.wantOff);
        EXPECT_EQ(audio.masterVolume(), 0.5f);  // the toggle shows; it does not set the volume at start
        engine.DestroyImmediate(on);
        engine.DestroyImmediate(off);
    }
}

TEST_F(AudioHandlerTest, TapsStoreTheSwitchAndPlayAtTheStoredVolume) {
    engine.prefs().SetString("SoundVolume", "0.5");
    AudioHandler* h = Toggle(false, true);
    h->SoundOff();
    EXPECT_EQ(audio.masterVolume(), 0.0f);
    // Turning off writes only the switch and leaves SoundVolume at "0.5". That is how SoundOn can
    // bring the volume back to 0.5 instead of full.
    EXPECT_EQ(engine.prefs().GetInt("SoundOn", -1), 0);
    h->SoundOn();
    EXPECT_EQ(audio.masterVolume(), 0.5f);
    EXPECT_EQ(engine.prefs().GetInt("SoundOn", -1), 1);
    EXPECT_EQ(engine.prefs().GetString("SoundVolume"), "0.5");
}

TEST_F(AudioHandlerTest, MissingButtonsAreSkipped) {
    AudioHandler* h = Toggle(false, true);
    // Only the On button goes. The volume must still drop and the Off button still be hidden, so
    // one missing button doesn't end the work early.
    engine.DestroyImmediate(on);
    h->SoundOff();
    EXPECT_EQ(audio.masterVolume(), 0.0f);
    EXPECT_FALSE(off->activeSelf());
    EXPECT_TRUE(engine.log().ContainsSubstring("AudioHandler on 'Toggle': no On button; skipped"));
}

// ---- MusicPlayer ----------------------------------------------------------------------------------------

class MusicPlayerTest : public AudioTest {
protected:
    MusicPlayerTest() { WriteSound("music-home", 2.0); }
    MusicPlayer* Player(const std::string& tune, float fadeSeconds) {
        SceneObject* o = engine.CreateObject("Music");
        auto* m = o->AddComponent<MusicPlayer>();
        // Both fields are set before the frame below, since the tune is started from OnStart. When
        // this returns, 1/8 s has already passed.
        m->tune = tune;
        m->fadeSeconds = fadeSeconds;
        Run(1);  // OnStart
        return m;
    }
    size_t LinesWith(const std::string& text) {
        size_t n = 0;
        for (const LogLine& l : engine.log().Lines()) n += l.text.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(MusicPlayerTest, PlaysItsTuneLoopingAndFadesInToTheMusicVolume) {
    MusicPlayer* m = Player("music-home", 0.5f);
    EXPECT_TRUE(m->isPlaying());
    EXPECT_EQ(audio.musicVolume(), MusicPlayer::kDefaultMusicVolume);
    Run(8);  // 1 s: the fade is over
    const Lines calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "start 1 music-home 0 loop");
    // currentVolume is the tune's own level, 1 once faded in; the device hears it times the music
    // volume, 1 * 0.7.
    EXPECT_EQ(calls.back(), "volume 1 0.7");
    EXPECT_EQ(m->currentVolume(), 1.0f);
    Run(40);  // well past the clip's 2 s: it loops
    EXPECT_TRUE(m->isPlaying());
    EXPECT_TRUE(Calls().empty());  // steady: nothing more to tell the device

    // Going away stops the tune.
    engine.Destroy(&m->object());
    Run(1);
    EXPECT_EQ(Calls(), (Lines{"stop 1"}));
    EXPECT_EQ(audio.ActiveVoices(), 0);
}

TEST_F(MusicPlayerTest, DuckLowersTheTuneUntilReleased) {
    MusicPlayer* m = Player("music-home", 0.25f);
    Run(4);
    m->Duck(true);
    // One frame is half of the 0.25 s fade, so the level must still be on its way down. The four
    // frames that follow are more than enough to finish it.
    Run(1);
    EXPECT_GT(m->currentVolume(), m->duckedVolume);  // it fades down, not jumps
    Run(4);
    EXPECT_EQ(m->currentVolume(), m->duckedVolume);
    m->Duck(false);
    Run(4);
    EXPECT_EQ(m->currentVolume(), 1.0f);
    EXPECT_TRUE(m->isPlaying());

    // An open dialogue ducks it too, with no wiring in the scene.
    auto* dialogue = engine.CreateObject("Dialogue")->AddComponent<DialogueManager>();
    // The test only sets the flag, so the player has to find the dialogue manager and watch it by
    // itself while frames run. The five frames cover the 0.25 s fade with time to spare.
    dialogue->isDialoging = true;
    Run(5);
    EXPECT_EQ(m->currentVolume(), m->duckedVolume);
    dialogue->isDialoging = false;
    Run(5);
    EXPECT_EQ(m->currentVolume(), 1.0f);
}

TEST_F(MusicPlayerTest, RefreshFollowsThePreferences) {
    // With no fade, a Refresh takes full effect at once and the checks below need no frames in
    // between.
    MusicPlayer* m = Player("music-home", 0);
    PrefsStore& prefs = engine.prefs();
    struct Case {
        int musicOn;
        const char* volume;  // null: key removed
        bool playing;
        float musicVolume;
    };
    // The volume is applied even while music is off. "2" is clamped to 1, a missing key or a word
    // falls back to 0.7, and "0" silences the tune but keeps its voice playing.
    for (const Case& c : {Case{0, "0.4", false, 0.4f}, Case{1, "0.4", true, 0.4f}, Case{1, "2", true, 1.0f},
                          Case{1, nullptr, true, 0.7f}, Case{1, "loud", true, 0.7f}, Case{0, nullptr, false, 0.7f},
                          Case{1, "0", true, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.musicOn) + " " + (c.volume ? c.volume : "none"));
        prefs.SetInt(MusicPlayer::kMusicOnKey, c.musicOn);
        if (c.volume) prefs.SetString(MusicPlayer::kMusicVolumeKey, c.volume);
        else prefs.DeleteKey(MusicPlayer::kMusicVolumeKey);
        m->Refresh();
        EXPECT_EQ(m->isPlaying(), c.playing);
        // Several cases in a row leave music on, so a count of one shows that Refresh keeps or
        // replaces the voice and never adds another beside it.
        EXPECT_EQ(audio.ActiveVoices(), c.playing ? 1 : 0);
        EXPECT_EQ(audio.musicVolume(), c.musicVolume);
    }
    EXPECT_TRUE(engine.log().ContainsSubstring("MusicVolume 'loud' is not a number"));
}

TEST_F(MusicPlayerTest, MissingTuneLogsOnceAndPlaysNothing) {
    for (const char* tune : {"music-none", ""}) {
        SCOPED_TRACE(tune);
        MusicPlayer* m = Player(tune, 1);
        // Together with OnStart this makes at least three chances to complain about the same tune,
        // yet the counts below allow the player one line for each.
        m->Refresh();
        m->Refresh();
        Run(2);
        EXPECT_FALSE(m->isPlaying());
        engine.Destroy(&m->object());
        Run(1);
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(audio.ActiveVoices(), 0);
    EXPECT_EQ(LinesWith("tune 'music-none' not played"), 1u);
    EXPECT_EQ(LinesWith("music-none.wav"), 2u);  // the cache's error, and the player's line quoting it
    EXPECT_EQ(LinesWith("no tune set"), 1u);
}

}  // namespace
}  // namespace kh
