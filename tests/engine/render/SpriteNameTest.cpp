// Sprite names from content are plain names: one that would leave content/sprites/ or that a
// NUL would cut short is refused, with a line in the log, and no file is opened for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

TEST(SpriteName, NamesThatWouldReachAnotherFileAreRefused) {
    test::UseTestTypes();
    test::TempContent content;
    content.MakeDir("sprites");
    const fs::path png = fs::path(KINHOLD_SOURCE_DIR) / "content/sprites/ui_test_24x16.png";
    // Real PNGs where each refused name would lead if it were opened.
    fs::copy_file(png, content.root() + "/sprites/Box.png");
    fs::copy_file(png, content.root() + "/Outside.png");
    Engine engine(content.options());
    SpriteCache& sprites = engine.Service<SpriteCache>();
    ASSERT_NE(sprites.Find("Box"), nullptr);

    for (const std::string& name : std::vector<std::string>{"../Outside", "../sprites/Box.png",
                                                            std::string("Box\0zz", 6), "sub/Box", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        engine.log().Clear();
        std::string error;
        EXPECT_EQ(sprites.Find(name, &error), nullptr);
        EXPECT_NE(error.find("not a sprite name"), std::string::npos) << error;
        EXPECT_TRUE(engine.log().ContainsSubstring("not a sprite name"));
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_FALSE(sprites.LoadPixels(name, rgba, w, h, error));
        EXPECT_NE(error.find("not a sprite name"), std::string::npos) << error;
        EXPECT_TRUE(rgba.empty());
    }
}

}  // namespace
}  // namespace kh
