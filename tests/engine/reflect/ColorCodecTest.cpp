// Tests of reading a Color field from scene JSON.
#include "engine/reflect/TypeRegistry.h"

#include <gtest/gtest.h>

namespace kh {
namespace {

// Lets a Color be read without an engine or scene. Reading a color should never look up an object,
// so a call to Resolve throws and would make the accepting test fail.
class NoReferences : public LoadContext {
public:
    EngineObject* Resolve(const std::string& ref) override { throw FieldError("no objects here: " + ref); }
    TypeRegistry& registry() override { return Registry(); }
};

// Each pair of hex digits is divided by 255, so "80" is 128 and gives 128 / 255. A single digit
// counts as doubled: the f in "#0f0" reads as ff, which is 1. Alpha is 1 when the text leaves it
// out.
TEST(ColorCodecTest, ReadsHexStringsAndListsOfThreeOrFour) {
    struct Case {
        const char* json;
        Color expected;
    };
    const Case cases[] = {
        {R"("#ff8000")", {1, 128 / 255.0f, 0, 1}},
        {R"("#FF800040")", {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {R"("#0f0")", {0, 1, 0, 1}},
        {"[0.1, 0.2, 0.3]", {0.1f, 0.2f, 0.3f, 1}},
        {"[0.1, 0.2, 0.3, 0.4]", {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    NoReferences ctx;
    for (const auto& [text, expected] : cases) {
        Color c;
        ASSERT_NO_THROW(FieldCodec<Color>::Read(json::parse(text), c, ctx)) << text;
        EXPECT_FLOAT_EQ(c.r, expected.r) << text;
        EXPECT_FLOAT_EQ(c.g, expected.g) << text;
        EXPECT_FLOAT_EQ(c.b, expected.b) << text;
        EXPECT_FLOAT_EQ(c.a, expected.a) << text;
    }
}

TEST(ColorCodecTest, RejectsOtherFormsWithAFieldError) {
    const char* bad[] = {R"("red")",        R"("ff8000")",    R"("#ff80")", R"("#ff8000 ")", R"("")",      "[1, 0]",
                         "[1, 0, 0, 1, 1]", R"([1, "0", 0])", "0.5",        "null",          R"({"r": 1})"};
    NoReferences ctx;
    for (const char* text : bad) {
        Color c;
        // Each text is valid JSON, so the parse succeeds and the FieldError must come from Read; a
        // parse error has another type and would fail the check.
        EXPECT_THROW(FieldCodec<Color>::Read(json::parse(text), c, ctx), FieldError) << text;
    }
}

}  // namespace
}  // namespace kh
