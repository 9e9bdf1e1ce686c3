// Fuzz target for sprite files: any bytes under content/sprites are a sprite whose decoded pixels
// match the size the header gave, or are refused with an error; no file makes the decoder ask for
// more memory than a sprite may use.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string content = fuzz::ScratchContent("sprites");
    static kh::Engine* engine = [] {
        kh::Engine::Options options;
        options.contentRoot = content;
        auto* e = new kh::Engine(options);
        e->log().SetCapture(false);
        return e;
    }();
    fuzz::WriteBytes(content + "/sprites/fuzz.png", data, size);

    kh::SpriteCache sprites(*engine);  // answers are kept per cache: a new one reads the new file
    std::string error;
    const kh::SpriteInfo* info = sprites.Find("fuzz", &error);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string pixelsError;
    const bool decoded = sprites.LoadPixels("fuzz", rgba, width, height, pixelsError);
    if (!info) Check(!error.empty());
    if (!decoded) {
        Check(!pixelsError.empty());
        return 0;
    }
    Check(info != nullptr && info->width == width && info->height == height);
    Check(rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    Check(rgba.size() <= kh::SpriteCache::kMaxPixelBytes);
    return 0;
}
