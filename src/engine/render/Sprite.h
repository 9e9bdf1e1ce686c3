// Sprites: PNG files under content/sprites, their pixel sizes read once and kept per engine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kh {

class Engine;

struct SpriteInfo {
    std::string name;  // as asked for, without ".png"
    std::string path;  // the file
    int width = 0, height = 0;
};

// Reads and decodes the PNG at `path` (up to SpriteCache's limits) into RGBA rows from the top; false
// with a reason naming the file when it is missing, broken or too large.
bool DecodePngFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& reason);

// An engine service: engine.Service<SpriteCache>().
class SpriteCache {
public:
    static constexpr size_t kMaxFileBytes = 32u << 20;
    // A sprite may be up to 4096 pixels each way; a header asking for more is refused before
    // anything is allocated for it.
    static constexpr int kMaxSide = 4096;
    static constexpr size_t kMaxPixelBytes = size_t{kMaxSide} * kMaxSide * 4;

    explicit SpriteCache(Engine& engine);
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The sprite's size by name ("icon" or "icon.png", under <content>/sprites). Null when the file
    // is missing or is not a PNG that can be read; `error` then names the file and the reason, and
    // the engine log gets the same line once per sprite. Answers are kept, good or bad.
    const SpriteInfo* Find(std::string_view name, std::string* error = nullptr);
    // The decoded pixels, RGBA, 8 bits each, rows from the top, for whoever draws; not kept.
    bool LoadPixels(std::string_view name, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
    std::string PathOf(std::string_view name) const;

private:
    struct Entry {
        SpriteInfo info;
        std::string error;  // "" when the sprite is good
    };
    Engine& engine_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace kh
