// The flat tree scene files are parsed into must read every text exactly as nlohmann::json::parse
// does: the same values (so field readers see what they always saw), the same key order and
// duplicate-key rule (so the same error is reported first), and the same refusals word for word.
#include "engine/scene/JsonTree.h"

#include <gtest/gtest.h>

#include <string>

namespace kh {
namespace {

std::string ParseError(const std::string& text) {
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text);
        (void)parsed;
    } catch (const nlohmann::json::exception& e) {
        return e.what();
    }
    return "";
}

// The tree written out in its own order (ToJson would sort keys again), scalars as nlohmann writes them.
std::string Dump(JsonTree::Node n) {
    std::string out;
    if (n.is_array() || n.is_object()) {
        out += n.is_array() ? "[" : "{";
        for (auto it = n.begin(); it != n.end(); ++it) {
            if (out.size() > 1) out += ",";
            if (n.is_object()) out += nlohmann::json(std::string(it.key())).dump() + ":";
            out += Dump(it.value());
        }
        return out + (n.is_array() ? "]" : "}");
    }
    return n.ToJson().dump();
}

TEST(JsonTreeTest, ReadsEveryValueAsNlohmannDoes) {
    const char* const texts[] = {
        R"({"objects": [{"name": "A", "transform": {"position": [1, -2, 3.5]}}]})",
        // Keys out of order, and written twice: nlohmann keeps them sorted and the later value.
        R"({"b": 1, "a": 2, "b": {"x": [true, false, null]}, "": "empty key", "B": 0})",
        // Number kinds: signed, unsigned beyond int64, floats, the extremes of each.
        R"([0, -0, 1, -1, 9223372036854775807, -9223372036854775808, 18446744073709551615, 1e300, -0.0, 2.5e-3])",
        // Escapes and text that is not ASCII.
        R"({"s": "a\"b\\c\/d\n\t\u00e9\ud83d\ude00", "k\u0041": "é"})",
        R"("just a string")",
        "42",
        "null",
        "[]",
        "{}",
        R"([[[[{"deep": [[], {}]}]]]])",
        // More keys than the insertion sort takes, in reverse, with repeats.
        R"({"t": 1, "s": 2, "r": 3, "q": 4, "p": 5, "o": 6, "n": 7, "m": 8, "l": 9, "k": 10, "j": 11, "i": 12,
            "h": 13, "g": 14, "f": 15, "e": 16, "d": 17, "c": 18, "b": 19, "a": 20, "k": 21, "a": 22})",
    };
    for (const char* text : texts) {
        JsonTree tree;
        tree.Parse(text);
        EXPECT_EQ(Dump(tree.root()), nlohmann::json::parse(text).dump()) << text;
        EXPECT_EQ(tree.root().ToJson().dump(), nlohmann::json::parse(text).dump()) << text;
    }
}

TEST(JsonTreeTest, RefusesWhatNlohmannRefusesWithTheSameMessage) {
    const char* const texts[] = {
        "",
        "{",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"([1, 2)",
        R"({"a": tru})",
        R"({"a": "unterminated)",
        R"({"a": "\x"})",
        R"({"a": 1e999})",
        R"([-1e400])",
        R"({"a": 1} trailing)",
        "[01]",
        "\"\xff\"",
    };
    for (const char* text : texts) {
        const std::string expected = ParseError(text);
        ASSERT_FALSE(expected.empty()) << text;
        JsonTree tree;
        tree.Parse(R"({"kept": "no"})");
        try {
            tree.Parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const nlohmann::json::exception& e) {
            EXPECT_EQ(e.what(), expected) << text;
        }
        // A refused text leaves no tree behind, not the one parsed before it.
        EXPECT_FALSE(tree.root().exists()) << text;
    }
}

TEST(JsonTreeTest, MissingKeysAndWrongKindsAnswerNoValue) {
    JsonTree tree;
    tree.Parse(R"({"list": [1, "two"], "n": 7, "u": 18446744073709551615, "f": 0.5, "s": "text"})");
    const JsonTree::Node root = tree.root();
    struct Case {
        const char* what;
        JsonTree::Node node;
    };
    const Case absent[] = {
        {"a missing key", root["nope"]},
        {"a key of a list", root["list"]["x"]},
        {"a key of a number", root["n"]["x"]},
        {"a key of a missing value", root["nope"]["deeper"]},
    };
    for (const Case& c : absent) {
        EXPECT_FALSE(c.node.exists()) << c.what;
        EXPECT_FALSE(c.node.is_null() || c.node.is_object() || c.node.is_array() || c.node.is_string() ||
                     c.node.is_number() || c.node.is_boolean())
            << c.what;
        EXPECT_EQ(c.node.size(), 0u) << c.what;
        EXPECT_TRUE(c.node.ToJson().is_null()) << c.what;
    }
    EXPECT_EQ(root["list"].size(), 2u);
    EXPECT_EQ(root["list"][1].str(), "two");
    EXPECT_EQ(root["s"].size(), 0u);  // a string is not a container
    EXPECT_TRUE(root["u"].is_number_integer());
    EXPECT_EQ(root["u"].integer(), nlohmann::json::parse("18446744073709551615").get<int64_t>());
    EXPECT_FALSE(root["f"].is_number_integer());
    EXPECT_FLOAT_EQ(root["f"].number(), 0.5f);
}

}  // namespace
}  // namespace kh
