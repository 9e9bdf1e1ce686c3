// Sprites: PNG header checks and decoding through stb_image, with the answers kept per engine.
#include "engine/render/Sprite.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/base/FileIO.h"
#include "engine/scene/ContentCache.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {

// Turns sprite names into PNG files under the content root and reads them in two ways. Find checks
// the signature and header, then keeps the size or the error under the stem, so later calls answer
// from memory. LoadPixels skips those entries: it reads the file again on each call and decodes it
// in full. Both go through Stem, so a name works with or without its extension.
std::string_view Stem(std::string_view name) {
    // The length must exceed 4, so "hero.png" becomes "hero" but a bare ".png" is left whole.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") name.remove_suffix(4);
    return name;
}

// Why a sprite name is refused without opening anything: "../x" would leave the sprites folder,
// and a NUL would cut the name short.
constexpr const char* kNotASpriteName = "not a sprite name (letters, digits, '_', '-' and ' ' only)";

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Walks the chunk list up to the end chunk. Refuses a chunk whose length runs past the end of the
// file: the decoder would trust that length and reserve memory for it before finding the data
// missing. Removes image-data chunks that hold no bytes: they are legal and add nothing to the
// picture, but the decoder copies from a null buffer when the first one is empty.
bool CheckPngChunks(std::vector<uint8_t>& bytes, std::string& problem) {
    constexpr size_t kChunkOverhead = 12;  // length, type and CRC
    size_t at = sizeof kPngSignature;
    while (bytes.size() - at >= kChunkOverhead) {
        const uint32_t length = ReadBigEndian32(bytes.data() + at);
        const uint8_t* type = bytes.data() + at + 4;
        if (length > bytes.size() - at - kChunkOverhead) {
            problem = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        if (length == 0 && std::memcmp(type, "IDAT", 4) == 0) {
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + kChunkOverhead));
            continue;
        }
        at += kChunkOverhead + length;
    }
    return true;  // no end chunk: the decoder says what is missing
}

// The header's size, or a reason naming `path` when the PNG is broken or too large to decode.
bool ReadPngSize(const std::string& path, const std::vector<uint8_t>& bytes, int& width, int& height,
                 std::string& reason) {
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
        reason = path + ": broken PNG (" + stbi_failure_reason() + ")";
        return false;
    }
    if (width <= 0 || height <= 0) {
        reason = path + ": PNG has no pixels";
        return false;
    }
    if (width > SpriteCache::kMaxSide || height > SpriteCache::kMaxSide) {
        reason = path + ": PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels is larger than a sprite may be (" + std::to_string(SpriteCache::kMaxSide) + " each way)";
        return false;
    }
    return true;
}

// Reads a sprite file and checks it starts as a PNG; `bytes` holds it on success. `reason` names
// the file.
bool ReadPng(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    std::string error;
    auto data = ReadFileBytes(path, SpriteCache::kMaxFileBytes, error);
    if (!data) {
        reason = error.empty() ? path + ": cannot be read" : error;
        return false;
    }
    if (data->size() < sizeof kPngSignature || std::memcmp(data->data(), kPngSignature, sizeof kPngSignature) != 0) {
        reason = path + ": not a PNG file";
        return false;
    }
    bytes = std::move(*data);
    std::string problem;
    if (!CheckPngChunks(bytes, problem)) {
        reason = path + ": broken PNG (" + problem + ")";
        return false;
    }
    return true;
}

}  // namespace

SpriteCache::SpriteCache(Engine& engine) : engine_(engine) {}

std::string SpriteCache::PathOf(std::string_view name) const {
    return engine_.contentRoot() + "/sprites/" + std::string(Stem(name)) + ".png";
}

const SpriteInfo* SpriteCache::Find(std::string_view name, std::string* error) {
    const std::string stem(Stem(name));
    auto it = entries_.find(stem);
    if (it == entries_.end()) {
        Entry entry;
        entry.info.name = stem;
        entry.info.path = PathOf(stem);
        std::vector<uint8_t> bytes;
        std::string reason;
        if (stem.empty()) {
            reason = "no sprite name given";
        } else if (!IsValidContentName(stem)) {
            reason = kNotASpriteName;
        } else if (ReadPng(entry.info.path, bytes, reason)) {
            int width = 0, height = 0;
            if (ReadPngSize(entry.info.path, bytes, width, height, reason)) {
                entry.info.width = width;
                entry.info.height = height;
            }
        }
        if (!reason.empty()) {
            entry.error = "sprite '" + stem + "': " + reason;
            engine_.log().Error(entry.error);
        }
        it = entries_.emplace(stem, std::move(entry)).first;
    }
    if (!it->second.error.empty()) {
        if (error) *error = it->second.error;
        return nullptr;
    }
    return &it->second.info;
}

bool DecodePngFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& reason) {
    std::vector<uint8_t> bytes;
    if (!ReadPng(path, bytes, reason) || !ReadPngSize(path, bytes, width, height, reason)) return false;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels) {
        reason = path + ": broken PNG (" + stbi_failure_reason() + ")";
        return false;
    }
    rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

bool SpriteCache::LoadPixels(std::string_view name, std::vector<uint8_t>& rgba, int& width, int& height,
                             std::string& error) {
    std::string reason;
    if (!IsValidContentName(Stem(name))) reason = kNotASpriteName;
    if (!reason.empty() || !DecodePngFile(PathOf(name), rgba, width, height, reason)) {
        error = "sprite '" + std::string(Stem(name)) + "': " + reason;
        return false;
    }
    return true;
}

}  // namespace kh
