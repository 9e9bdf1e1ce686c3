// The player's settings: sound, music, text size and camera-turn speed, kept in the preferences store.
#pragma once
#include <string>
#include <string_view>

namespace kh {

class Log;
class PrefsStore;

struct GameSettings {
    // Keys of the preferences store. Switches are ints 0/1, TextSize an int 0..2, the rest decimal strings.
    static constexpr std::string_view kSoundOn = "SoundOn";
    static constexpr std::string_view kSoundVolume = "SoundVolume";
    static constexpr std::string_view kMusicOn = "MusicOn";
    static constexpr std::string_view kMusicVolume = "MusicVolume";
    static constexpr std::string_view kTextSize = "TextSize";
    static constexpr std::string_view kCameraTurnSpeed = "CameraTurnSpeed";
    // Set once the first walk's controls hint has been seen; written only by MarkControlsHintShown, so
    // saving the other settings from an open panel never takes it back.
    static constexpr std::string_view kControlsHintShown = "ControlsHintShown";

    enum TextSize : int { Normal = 0, Large = 1, ExtraLarge = 2 };
    static constexpr float kMinTurnSpeed = 0.25f;
    static constexpr float kMaxTurnSpeed = 2.0f;

    bool soundOn = true;
    float soundVolume = 1;
    bool musicOn = true;
    float musicVolume = 0.7f;
    int textSize = Normal;
    float cameraTurnSpeed = 1;  // times the camera's own turn speeds
    bool controlsHintShown = false;

    // What the store holds; a value that is missing takes its default, one out of range or unreadable
    // takes its default with a warning naming the key.
    static GameSettings Load(PrefsStore& prefs, Log& log);
    void Save(PrefsStore& prefs) const;
    static void MarkControlsHintShown(PrefsStore& prefs);

    // The master volume the sound effects play at.
    float SoundLevel() const { return soundOn ? soundVolume : 0.0f; }
    // Every label's font size is multiplied by this: 1, 1.25 or 1.5.
    float TextScale() const;
    static const char* TextSizeName(int size);
    // One line for the log: "sound off 1, music on 0.7, text Normal, camera turn 1".
    std::string Describe() const;
};

}  // namespace kh
