/*
 * Reads the player's settings from the preferences store, checks them, and writes them back. Load
 * starts from a default record and passes each field's default to a helper, which returns it when
 * the key is absent and also logs a warning when the stored value is unusable. Save writes the
 * fields as they are, so a value outside the accepted range is only refused at the next Load.
 * Floats travel as text in both directions.
 */
#include "game/core/GameSettings.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "engine/base/FloatText.h"
#include "engine/base/Log.h"
#include "engine/base/PrefsStore.h"

namespace kh {

namespace {

// Infinities and NaN are turned away along with unreadable text, so callers get a finite number or
// nothing.
std::optional<float> ParseFloat(const std::string& text) {
    const std::optional<float> value = ParseFloatText(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string Decimal(float value) { return FormatFloat(value); }

void Refuse(Log& log, std::string_view key, const std::string& stored, const std::string& fallback) {
    log.Warning("Settings: stored " + std::string(key) + " '" + stored + "' is out of range; using " + fallback);
}

bool LoadSwitch(PrefsStore& prefs, Log& log, std::string_view key, bool fallback) {
    if (!prefs.HasKey(key)) return fallback;
    // The key exists here, so -1 can only mean a bad value; being neither 0 nor 1, it ends in the
    // warning below.
    const int stored = prefs.GetInt(key, -1);
    if (stored == 0 || stored == 1) return stored == 1;
    Refuse(log, key, std::to_string(stored), fallback ? "on" : "off");
    return fallback;
}

float LoadNumber(PrefsStore& prefs, Log& log, std::string_view key, float lo, float hi, float fallback) {
    if (!prefs.HasKey(key)) return fallback;
    const std::string stored = prefs.GetString(key);
    const std::optional<float> value = ParseFloat(stored);
    // Both ends are allowed: a volume of 0 or 1 is kept, while 1.2 is refused and the fallback
    // used.
    if (value && *value >= lo && *value <= hi) return *value;
    Refuse(log, key, stored, Decimal(fallback));
    return fallback;
}

}  // namespace

GameSettings GameSettings::Load(PrefsStore& prefs, Log& log) {
    GameSettings s;
    s.soundOn = LoadSwitch(prefs, log, kSoundOn, s.soundOn);
    s.soundVolume = LoadNumber(prefs, log, kSoundVolume, 0, 1, s.soundVolume);
    s.musicOn = LoadSwitch(prefs, log, kMusicOn, s.musicOn);
    s.musicVolume = LoadNumber(prefs, log, kMusicVolume, 0, 1, s.musicVolume);
    if (prefs.HasKey(kTextSize)) {
        // As with the switches, -1 lies outside the accepted 0..2 and so leads to the warning.
        const int stored = prefs.GetInt(kTextSize, -1);
        if (stored >= Normal && stored <= ExtraLarge) s.textSize = stored;
        else Refuse(log, kTextSize, std::to_string(stored), "normal");
    }
    s.cameraTurnSpeed = LoadNumber(prefs, log, kCameraTurnSpeed, kMinTurnSpeed, kMaxTurnSpeed, s.cameraTurnSpeed);
    s.controlsHintShown = LoadSwitch(prefs, log, kControlsHintShown, s.controlsHintShown);
    return s;
}

void GameSettings::MarkControlsHintShown(PrefsStore& prefs) { prefs.SetInt(kControlsHintShown, 1); }

void GameSettings::Save(PrefsStore& prefs) const {
    prefs.SetInt(kSoundOn, soundOn ? 1 : 0);
    prefs.SetString(kSoundVolume, Decimal(soundVolume));
    prefs.SetInt(kMusicOn, musicOn ? 1 : 0);
    prefs.SetString(kMusicVolume, Decimal(musicVolume));
    prefs.SetInt(kTextSize, textSize);
    prefs.SetString(kCameraTurnSpeed, Decimal(cameraTurnSpeed));
}

// A size outside the enum scales by 1, in step with TextSizeName, which calls it "Normal".
float GameSettings::TextScale() const {
    switch (textSize) {
        case Large: return 1.25f;
        case ExtraLarge: return 1.5f;
        default: return 1.0f;
    }
}

const char* GameSettings::TextSizeName(int size) {
    switch (size) {
        case Large: return "Large";
        case ExtraLarge: return "Extra large";
        default: return "Normal";
    }
}

}  // namespace kh

namespace kh {

std::string GameSettings::Describe() const {
    return std::string("sound ") + (soundOn ? "on " : "off ") + Decimal(soundVolume) + ", music " +
           (musicOn ? "on " : "off ") + Decimal(musicVolume) + ", text " + TextSizeName(textSize) + ", camera turn " +
           Decimal(cameraTurnSpeed);
}

}  // namespace kh
