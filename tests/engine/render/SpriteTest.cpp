// Sprite files from untrusted content: sizes read from the header, and headers that ask for more
// pixels than a sprite may have refused before any decoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

// A PNG signature and IHDR chunk for an 8-bit RGBA image of the given size, with no pixel data
// after it (stb reads the size without checking chunk CRCs, so the CRC is left zero).
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    png += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    be32(0);
    return png;
}

TEST(SpriteTest, HeadersLargerThanASpriteAreRefusedBeforeDecoding) {
    test::ScratchDir dir("sprites");
    Engine::Options options;
    options.contentRoot = dir.path();
    Engine engine(options);
    struct Case {
        uint32_t width, height;
        bool refusedAsTooLarge;
    };
    const Case cases[] = {
        {4096, 4096, false},  // the largest allowed: broken for want of pixels, not too large
        {4097, 16, true},    {16, 4097, true}, {16000, 16000, true},  // the decoder alone would take 1 GB for it
        {1u << 24, 1, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string name = "big" + what;
        dir.Write("sprites/" + name + ".png", PngHeader(c.width, c.height));
        SpriteCache sprites(engine);
        std::string findError, pixelsError;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        const SpriteInfo* info = sprites.Find(name, &findError);
        const bool decoded = sprites.LoadPixels(name, rgba, w, h, pixelsError);
        EXPECT_FALSE(decoded) << what;
        EXPECT_TRUE(rgba.empty()) << what;
        const bool findSaysLarge = findError.find("larger than a sprite may be") != std::string::npos;
        const bool pixelsSayLarge = pixelsError.find("larger than a sprite may be") != std::string::npos;
        EXPECT_EQ(findSaysLarge, c.refusedAsTooLarge) << what << ": " << findError;
        EXPECT_EQ(pixelsSayLarge, c.refusedAsTooLarge) << what << ": " << pixelsError;
        if (c.refusedAsTooLarge) {
            EXPECT_EQ(info, nullptr) << what;
        }
        EXPECT_NE(pixelsError.find(dir.path("sprites/" + name + ".png")), std::string::npos) << pixelsError;
    }
}

// Empty image-data chunks are legal; one placed before the real data must neither change the picture
// nor reach the decoder, which copied from a null buffer for it. A chunk claiming more bytes than the
// file holds is refused before the decoder reserves memory for it (it asked for 2 GB).
TEST(SpriteTest, ChunkListsAreCheckedBeforeDecoding) {
    test::ScratchDir dir("sprites");
    std::ifstream in(std::string(KINHOLD_SOURCE_DIR) + "/content/sprites/Box.png", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t idat = original.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const std::string emptyChunk("\0\0\0\0IDAT\0\0\0\0", 12);
    const size_t chunkStart = idat - 4;  // the length field before the type
    dir.Write("sprites/Plain.png", original);
    dir.Write("sprites/EmptyFirst.png", original.substr(0, chunkStart) + emptyChunk + original.substr(chunkStart));
    dir.Write("sprites/EmptyOnly.png", original.substr(0, chunkStart) + emptyChunk + "\0\0\0\0IEND\xae\x42\x60\x82");
    dir.Write("sprites/LongChunk.png", original.substr(0, chunkStart) + std::string("\x7f\xff\xff\xf0IDAT", 8) +
                                           original.substr(chunkStart + 8));

    Engine::Options options;
    options.contentRoot = dir.path();
    Engine engine(options);
    SpriteCache sprites(engine);
    std::vector<uint8_t> plain, withEmpty, onlyEmpty;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::string error;
    ASSERT_TRUE(sprites.LoadPixels("Plain", plain, w, h, error)) << error;
    ASSERT_TRUE(sprites.LoadPixels("EmptyFirst", withEmpty, w2, h2, error)) << error;
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    EXPECT_EQ(withEmpty, plain);
    EXPECT_FALSE(sprites.LoadPixels("EmptyOnly", onlyEmpty, w2, h2, error));
    EXPECT_NE(error.find("broken PNG"), std::string::npos) << error;

    std::string findError;
    EXPECT_EQ(sprites.Find("LongChunk", &findError), nullptr);
    EXPECT_NE(findError.find("a chunk runs past the end of the file"), std::string::npos) << findError;
    EXPECT_FALSE(sprites.LoadPixels("LongChunk", onlyEmpty, w2, h2, error));
    EXPECT_NE(error.find("a chunk runs past the end of the file"), std::string::npos) << error;
}

}  // namespace
}  // namespace kh
