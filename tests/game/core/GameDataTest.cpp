// Tests of the saved game record: defaults, save round trips, JSON, and saves the game must refuse.
#include "game/core/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/ObjectGraph.h"

namespace kh {
namespace {

// Real saves are encoded from GameData, taken apart into an ObjectGraph, edited there and encoded
// again, so that DecodeGameData meets bytes that are sound as a graph but wrong, odd or out of
// range as a game record. Node 0 is the root throughout, and the edits keep class and node ids in
// place so that references taken from the base graph stay good in the edited one. A refused save
// must give a null record and an exact reason; an accepted one must give a complete record, with
// any replaced values listed as repairs. Two tests work on the raw bytes instead, to reach damage
// that a well-formed graph cannot express.
ObjectGraph GraphOf(const std::vector<uint8_t>& bytes) {
    ObjectGraph g;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns a graph.
    EXPECT_TRUE(DecodeGraph(bytes, g, error)) << error;
    return g;
}

// A class id is the index into Classes(). A missing name marks the test failed but still returns
// 0, so the caller runs on with the first class and its later messages may mislead.
uint32_t ClassId(const ObjectGraph& g, const std::string& name) {
    for (size_t i = 0; i < g.Classes().size(); ++i)
        if (g.Classes()[i].name == name) return static_cast<uint32_t>(i);
    ADD_FAILURE() << "no class " << name;
    return 0;
}

// The first node of a class, for editing.
NodeRef FirstOf(const ObjectGraph& g, const std::string& className) {
    // The kind has to be tested along with the id: strings and arrays carry a classId field too,
    // and a 0 there would otherwise pass for the class at index 0.
    const uint32_t id = ClassId(g, className);
    for (size_t i = 0; i < g.Nodes().size(); ++i)
        if (g.Nodes()[i].kind == NodeKind::Object && g.Nodes()[i].classId == id) return {static_cast<uint32_t>(i)};
    ADD_FAILURE() << "no object of " << className;
    return {};
}

// Needs a root that has m_LevelsData stored as a reference; std::get throws if the member holds
// another type. Call it on an unedited graph and keep the result, as the refusal test does.
NodeRef LevelsArray(const ObjectGraph& g) { return std::get<NodeRef>(*g.Member(g.Nodes()[0], "m_LevelsData")); }

// Copy of `g` with one class's layout edited, and every object of that class edited to match.
// (A graph's class layouts are fixed once added, so edits go through a fresh graph.)
ObjectGraph WithClass(const ObjectGraph& g, const std::string& className,
                      const std::function<void(ClassLayout&)>& editClass,
                      const std::function<void(std::vector<GraphValue>&)>& editValues) {
    // Classes and nodes are added again in their old order. That keeps each classId and each
    // NodeRef inside the copied values pointing at the same thing, so nothing needs renumbering.
    ObjectGraph out;
    const uint32_t target = ClassId(g, className);
    for (size_t c = 0; c < g.Classes().size(); ++c) {
        ClassLayout cls = g.Classes()[c];
        // The two callbacks must make matching changes, since values[i] belongs to members[i].
        // This one runs once on the layout; the other runs once per object, eleven times for
        // LevelData in a default save.
        if (c == target) editClass(cls);
        out.AddClass(cls.name, cls.members);
    }
    for (const GraphNode& node : g.Nodes()) {
        if (node.kind == NodeKind::Object) {
            std::vector<GraphValue> values = node.values;
            if (node.classId == target) editValues(values);
            out.AddObject(node.classId, std::move(values));
        } else if (node.kind == NodeKind::String) {
            out.AddString(node.text);
        } else {
            out.AddArray(node.items);
        }
    }
    return out;
}

// Gives a member a new value, and its class the value's type; without a value, drops it.
ObjectGraph EditMember(const ObjectGraph& g, const std::string& className, const std::string& member,
                       std::optional<GraphValue> value) {
    const ClassLayout& cls = g.Classes()[ClassId(g, className)];
    // The index is looked up in the old layout and used for both the layout and the values, which
    // have the same order. The lambdas may capture locals by reference because WithClass calls
    // them before it returns.
    const int i = cls.FindMember(member);
    EXPECT_GE(i, 0) << member;
    const auto at = static_cast<size_t>(i);
    return WithClass(
        g, className,
        [&](ClassLayout& c) {
            // The type follows the value, so the graph agrees with itself and the only thing left
            // for DecodeGameData to object to is the difference from what GameData expects.
            if (value) c.members[at].type = TypeOf(*value);
            else c.members.erase(c.members.begin() + i);
        },
        [&](std::vector<GraphValue>& v) {
            if (value) v[at] = *value;
            else v.erase(v.begin() + i);
        });
}

// Changes one object and leaves its class layout alone, so the new value must have the member's
// existing type; use EditMember to change the type. It returns void because ASSERT_GE needs that.
void SetMember(ObjectGraph& g, NodeRef node, const std::string& member, GraphValue value) {
    const int i = g.ClassOf(g.Nodes()[node.id])->FindMember(member);
    ASSERT_GE(i, 0);
    g.MutableNode(node).values[static_cast<size_t>(i)] = std::move(value);
}

// A record that differs from a new game and sits on the edges of what a save can hold:
// UnlockActivity is the last level, 10, and the coins are at their maximum. The negative XP is
// deliberate, as XP must come back unaltered. Other tests rely on these exact values, among them
// Activity 7 and the name of level 3.
GameData ChangedRecord() {
    GameData d;
    d.Activity = 7;
    d.UnlockActivity = static_cast<int32_t>(kLevelCount) - 1;
    d.m_PlayerData->PlayerCoins = INT32_MAX;
    d.m_PlayerData->PlayerXP = INT32_MIN;
    d.TaskGenerateFirstTime = true;
    for (size_t i = 0; i < kLevelCount; i += 2) d.m_LevelsData[i]->Unlock = true;
    // A two-byte UTF-8 character makes the byte length differ from the character count, and the
    // empty name below checks that a string of length 0 is kept and not taken for a missing one.
    d.m_LevelsData[3]->LevelSceneName = "Caf\xC3\xA9";
    d.m_LevelsData[4]->LevelSceneName = "";
    return d;
}

TEST(GameDataTest, NewGameDefaults) {
    const GameData d;
    EXPECT_EQ(d.Activity, 0);
    EXPECT_EQ(d.UnlockActivity, 0);
    EXPECT_FALSE(d.TaskGenerateFirstTime);
    ASSERT_NE(d.m_PlayerData, nullptr);
    EXPECT_EQ(d.m_PlayerData->PlayerCoins, 0);
    EXPECT_EQ(d.m_PlayerData->PlayerXP, 0);
    const char* scenes[] = {"Home", "Home", "City", "Office",      "Office", "Home",
                            "Home", "Home", "City", "ShopingMall", "City"};
    // Fatal, because the loop indexes both lists by the size of the expected one.
    ASSERT_EQ(d.m_LevelsData.size(), std::size(scenes));
    for (size_t i = 0; i < std::size(scenes); ++i) {
        ASSERT_NE(d.m_LevelsData[i], nullptr);
        EXPECT_EQ(d.m_LevelsData[i]->LevelSceneName, scenes[i]) << i;
        EXPECT_EQ(d.m_LevelsData[i]->Unlock, i == 0) << i;
    }
    // Compares pointers, not contents: both levels are called "Home", and unlocking one must not
    // unlock the other.
    EXPECT_NE(d.m_LevelsData[0], d.m_LevelsData[1]) << "each level is its own record";
}

TEST(GameDataTest, JsonUsesMemberNames) {
    GameData d;
    d.m_PlayerData->PlayerCoins = 12;
    const nlohmann::json j = GameDataToJson(d);
    EXPECT_EQ(j["Activity"], 0);
    EXPECT_EQ(j["UnlockActivity"], 0);
    // Whole objects are compared, so an extra or renamed key fails here as well as a wrong value.
    EXPECT_EQ(j["m_PlayerData"], (nlohmann::json{{"PlayerCoins", 12}, {"PlayerXP", 0}}));
    ASSERT_EQ(j["m_LevelsData"].size(), kLevelCount);
    EXPECT_EQ(j["m_LevelsData"][0], (nlohmann::json{{"LevelSceneName", "Home"}, {"Unlock", true}}));
    EXPECT_EQ(j["m_LevelsData"][9], (nlohmann::json{{"LevelSceneName", "ShopingMall"}, {"Unlock", false}}));
    EXPECT_EQ(j["TaskGenerateFirstTime"], false);
    EXPECT_EQ(j.size(), 5u);

    // A record with holes cannot come from decoding, but the JSON writer must still cope with it:
    // a null pointer is written as JSON null, keeping its key or its place in the array.
    d.m_PlayerData.reset();
    d.m_LevelsData[2].reset();
    const nlohmann::json broken = GameDataToJson(d);
    EXPECT_TRUE(broken["m_PlayerData"].is_null());
    EXPECT_TRUE(broken["m_LevelsData"][2].is_null());
}

TEST(GameDataTest, RoundTrips) {
    for (const GameData& d : {GameData(), ChangedRecord()}) {
        std::string error;
        const auto back = DecodeGameData(EncodeGameData(d), error);
        ASSERT_NE(back, nullptr) << error;
        // GameData holds pointers, so the contents are compared through JSON. JSON cannot show
        // whether two levels share one record; the byte comparison below also covers that, and the
        // order of nodes and members.
        EXPECT_EQ(GameDataToJson(*back), GameDataToJson(d));
        EXPECT_EQ(EncodeGameData(*back), EncodeGameData(d));
    }
}

TEST(GameDataTest, SaveLayoutIsFixed) {
    const ObjectGraph g = GraphOf(EncodeGameData(GameData()));
    // Class order, member order and types are all part of the comparison, so adding, moving or
    // retyping a field in the writer fails here.
    const std::vector<ClassLayout> expected = {
        {"GameData",
         {{"Activity", ValueType::Int32},
          {"UnlockActivity", ValueType::Int32},
          {"m_PlayerData", ValueType::Ref},
          {"m_LevelsData", ValueType::Ref},
          {"TaskGenerateFirstTime", ValueType::Bool}}},
        {"PlayerData", {{"PlayerCoins", ValueType::Int32}, {"PlayerXP", ValueType::Int32}}},
        {"LevelData", {{"LevelSceneName", ValueType::Ref}, {"Unlock", ValueType::Bool}}},
    };
    EXPECT_EQ(g.Classes(), expected);
    EXPECT_EQ(g.ClassOf(g.Nodes()[0])->name, "GameData");

    // Scene names are shared: four distinct names for eleven levels.
    const auto strings = std::count_if(g.Nodes().begin(), g.Nodes().end(),
                                       [](const GraphNode& n) { return n.kind == NodeKind::String; });
    EXPECT_EQ(strings, 4);
    const GraphNode& levels = g.Nodes()[LevelsArray(g).id];
    // Levels 0 and 1 are both "Home". values[0] is LevelSceneName by the layout checked above, so
    // equal references mean that both use one string node.
    EXPECT_EQ(std::get<NodeRef>(g.Nodes()[levels.items[0].id].values[0]),
              std::get<NodeRef>(g.Nodes()[levels.items[1].id].values[0]));
    // 1 root + 1 player + 1 array + 11 levels + 4 names.
    EXPECT_EQ(g.Nodes().size(), 18u);
}

TEST(GameDataTest, SharedLevelRecordStaysShared) {
    GameData d;
    // Two slots now hold the same pointer. The save must write one node with two references to it,
    // and reading must give one record back, so that a later change to either slot shows in both.
    d.m_LevelsData[5] = d.m_LevelsData[0];
    const std::vector<uint8_t> bytes = EncodeGameData(d);
    const ObjectGraph g = GraphOf(bytes);
    const GraphNode& levels = g.Nodes()[LevelsArray(g).id];
    EXPECT_EQ(levels.items[5], levels.items[0]);

    std::string error;
    const auto back = DecodeGameData(bytes, error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->m_LevelsData[5], back->m_LevelsData[0]);
    // Guards against the opposite mistake, where the reader hands out one record for separate
    // nodes.
    EXPECT_NE(back->m_LevelsData[1], back->m_LevelsData[0]);
}

TEST(GameDataTest, TolerantReading) {
    const GameData record = ChangedRecord();
    const ObjectGraph base = GraphOf(EncodeGameData(record));
    struct Case {
        const char* name;
        std::function<ObjectGraph()> make;
    };
    const Case cases[] = {
        {"unknown extra members",
         [&] {
             // A member the reader does not know, such as one named Stars with value 3 on each
             // level, must be passed over without disturbing the members around it.
             return WithClass(
                 base, "LevelData",
                 [](ClassLayout& c) {
                     c.members.push_back({"Stars", ValueType::Int32});
                 },
                 [](std::vector<GraphValue>& v) { v.emplace_back(int32_t{3}); });
         }},
        {"members in another order",
         [&] {
             // Layout and values are reversed together, so each value keeps its member.
             // TaskGenerateFirstTime now comes first and Activity last, which only works if the
             // reader finds members by name and not by position.
             return WithClass(
                 base, "GameData", [](ClassLayout& c) { std::reverse(c.members.begin(), c.members.end()); },
                 [](std::vector<GraphValue>& v) { std::reverse(v.begin(), v.end()); });
         }},
        {"scene names stored inline",
         [&] { return EditMember(base, "LevelData", "LevelSceneName", GraphValue(std::string("Caf\xC3\xA9"))); }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = EncodeGraph(c.make());
        ASSERT_FALSE(bytes.empty()) << c.name;
        std::string error;
        const auto back = DecodeGameData(bytes, error);
        ASSERT_NE(back, nullptr) << c.name << ": " << error;
        EXPECT_EQ(back->Activity, record.Activity) << c.name;
        EXPECT_EQ(back->m_PlayerData->PlayerXP, record.m_PlayerData->PlayerXP) << c.name;
        // With inline names, EditMember gives every level the same text, so level 3 is the one
        // whose name matches the record in all three cases. The reader has to take a string value
        // as well as a reference to a string node.
        EXPECT_EQ(back->m_LevelsData[3]->LevelSceneName, "Caf\xC3\xA9") << c.name;
        EXPECT_EQ(back->m_LevelsData[2]->Unlock, true) << c.name;
    }
}

TEST(GameDataTest, UnusableSavesAreRefused) {
    const ObjectGraph base = GraphOf(EncodeGameData(GameData()));
    const NodeRef root{0};
    const NodeRef player = FirstOf(base, "PlayerData");
    const NodeRef level = FirstOf(base, "LevelData");
    const NodeRef levels = LevelsArray(base);
    // Wraps an edit of single nodes as a case. The returned lambda copies `edit`, a parameter that
    // is gone by the time make() runs, and each call edits a new copy of the default save, so
    // cases cannot affect one another.
    auto edited = [&](auto edit) {
        return [=] {
            ObjectGraph g = base;
            edit(g);
            return g;
        };
    };
    // Shrinking cuts entries from the end; growing repeats the last one. With 12, slot 11 is a
    // second reference to level 10, so every entry is valid and the count alone is wrong.
    auto withLevelCount = [&](size_t n) {
        return edited([=](ObjectGraph& g) {
            auto& items = g.MutableNode(levels).items;
            items.resize(n, items.empty() ? NodeRef::Null() : items.back());
        });
    };
    struct Case {
        const char* name;
        std::function<ObjectGraph()> make;
        const char* reason;
    };
    // Reasons are matched word for word. Where an object of some class is expected, a wrong object
    // is named by its class and anything else by its kind; where an array or string is expected, a
    // wrong object is just "a object". Entries of the level table are named by index.
    const Case cases[] = {
        {"root of another class",
         [&] {
             // Only the name changes; members and values stay right, so a root cannot be accepted
             // on its shape alone.
             return WithClass(
                 base, "GameData", [](ClassLayout& c) { c.name = "SaveData"; }, [](auto&) {});
         },
         "root is SaveData, expected GameData"},
        {"root is the player record",
         edited([&](ObjectGraph& g) { std::swap(g.MutableNode(root), g.MutableNode(player)); }),
         "root is PlayerData, expected GameData"},
        {"root is a string", edited([&](ObjectGraph& g) {
             // The string's text is the expected class name, to show that the node's kind is
             // checked and its text is not mistaken for a class.
             g.MutableNode(root) = GraphNode{NodeKind::String, 0, {}, "GameData", {}};
         }),
         "root is a string, expected GameData"},
        {"missing Activity", [&] { return EditMember(base, "GameData", "Activity", std::nullopt); },
         "GameData.Activity missing"},
        {"missing PlayerXP", [&] { return EditMember(base, "PlayerData", "PlayerXP", std::nullopt); },
         "PlayerData.PlayerXP missing"},
        {"missing Unlock", [&] { return EditMember(base, "LevelData", "Unlock", std::nullopt); },
         "LevelData.Unlock missing"},
        {"Activity as bool", [&] { return EditMember(base, "GameData", "Activity", true); },
         "GameData.Activity is bool, expected int32"},
        {"TaskGenerateFirstTime as int",
         [&] { return EditMember(base, "GameData", "TaskGenerateFirstTime", int32_t{1}); },
         "GameData.TaskGenerateFirstTime is int32, expected bool"},
        {"PlayerCoins as string", [&] { return EditMember(base, "PlayerData", "PlayerCoins", std::string("9")); },
         "PlayerData.PlayerCoins is string, expected int32"},
        {"m_LevelsData as int", [&] { return EditMember(base, "GameData", "m_LevelsData", int32_t{11}); },
         "GameData.m_LevelsData is int32, expected ref"},
        {"scene name as int", [&] { return EditMember(base, "LevelData", "LevelSceneName", int32_t{0}); },
         "LevelData.LevelSceneName is int32, expected string"},
        {"null player", edited([&](ObjectGraph& g) { SetMember(g, root, "m_PlayerData", NodeRef::Null()); }),
         "GameData.m_PlayerData is null"},
        {"player refers to the root", edited([&](ObjectGraph& g) { SetMember(g, root, "m_PlayerData", root); }),
         "GameData.m_PlayerData refers to GameData, expected PlayerData"},
        {"player refers to the level table",
         edited([&](ObjectGraph& g) { SetMember(g, root, "m_PlayerData", levels); }),
         "GameData.m_PlayerData refers to a array, expected PlayerData"},
        {"null level table", edited([&](ObjectGraph& g) { SetMember(g, root, "m_LevelsData", NodeRef::Null()); }),
         "GameData.m_LevelsData is null"},
        {"level table is an object", edited([&](ObjectGraph& g) { SetMember(g, root, "m_LevelsData", player); }),
         "GameData.m_LevelsData refers to a object, expected array"},
        {"no levels", withLevelCount(0), "m_LevelsData has 0 entries, expected 11"},
        {"10 levels", withLevelCount(10), "m_LevelsData has 10 entries, expected 11"},
        {"12 levels", withLevelCount(12), "m_LevelsData has 12 entries, expected 11"},
        {"null level", edited([&](ObjectGraph& g) { g.MutableNode(levels).items[4] = NodeRef::Null(); }),
         "m_LevelsData[4] is null"},
        {"level refers to the root", edited([&](ObjectGraph& g) { g.MutableNode(levels).items[10] = root; }),
         "m_LevelsData[10] refers to GameData, expected LevelData"},
        {"level refers to the table", edited([&](ObjectGraph& g) { g.MutableNode(levels).items[1] = levels; }),
         "m_LevelsData[1] refers to a array, expected LevelData"},
        {"null scene name", edited([&](ObjectGraph& g) { SetMember(g, level, "LevelSceneName", NodeRef::Null()); }),
         "LevelData.LevelSceneName is null"},
        {"scene name refers to a level", edited([&](ObjectGraph& g) { SetMember(g, level, "LevelSceneName", level); }),
         "LevelData.LevelSceneName refers to a object, expected string"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = EncodeGraph(c.make());
        // An empty buffer would be refused too, but for a reason that has nothing to do with the
        // case, so the edited graph must encode first.
        ASSERT_FALSE(bytes.empty()) << c.name;
        std::string error;
        EXPECT_EQ(DecodeGameData(bytes, error), nullptr) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
}

TEST(GameDataTest, UnknownReferenceInSave) {
    std::vector<uint8_t> bytes = EncodeGameData(GameData());
    // The level table: kind 3, then the count 11; point its first entry at node 99
    // (the default save has 18 nodes).
    const uint8_t marker[] = {3, 11, 0, 0, 0};
    // Finds the table by its first five bytes: the kind, then the count as a 32-bit little-endian
    // number. The ASSERT below keeps the writes from running past the end if the layout changes.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(at, bytes.end());
    // at[5] is the first byte after the marker, the low byte of entry 0. Setting it to 99 and
    // clearing the next three makes the whole reference read as 99, far beyond the last node, 17.
    at[5] = 99;
    at[6] = at[7] = at[8] = 0;
    std::string error;
    EXPECT_EQ(DecodeGameData(bytes, error), nullptr);
    // Node 2 is the level table: the root is node 0 and the player node 1. The message names a
    // node rather than a GameData member.
    EXPECT_EQ(error, "node 2: unknown reference 99");
}

TEST(GameDataTest, ValuesOutOfRangeReadAsANewGamesValues) {
    const ObjectGraph base = GraphOf(EncodeGameData(ChangedRecord()));
    // The highest valid level index, 10 with eleven levels. Activity and UnlockActivity may be 0
    // to 10, while PlayerCoins may be 0 to INT32_MAX.
    const int32_t last = static_cast<int32_t>(kLevelCount) - 1;
    struct Case {
        const char* className;
        const char* member;
        int32_t stored;
        bool repaired;
    };
    // Each range is tested on both sides of its limits: 10 is kept, 11 is replaced. Coins have no
    // case above the range because an int32 cannot hold one.
    const Case cases[] = {
        {"GameData", "Activity", -1, true},
        {"GameData", "Activity", last + 1, true},
        {"GameData", "Activity", INT32_MIN, true},
        {"GameData", "Activity", 0, false},
        {"GameData", "Activity", last, false},
        {"GameData", "UnlockActivity", -1, true},
        {"GameData", "UnlockActivity", INT32_MAX, true},
        {"GameData", "UnlockActivity", last, false},
        {"PlayerData", "PlayerCoins", -1, true},
        {"PlayerData", "PlayerCoins", INT32_MIN, true},
        {"PlayerData", "PlayerCoins", 0, false},
        {"PlayerData", "PlayerCoins", INT32_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + std::to_string(c.stored));
        ObjectGraph g = base;
        // The base record has valid values everywhere else, so this member is the only possible
        // cause of a repair.
        SetMember(g, FirstOf(g, c.className), c.member, GraphValue(c.stored));
        std::string error;
        std::vector<std::string> repairs;
        const auto d = DecodeGameData(EncodeGraph(g), error, &repairs);
        ASSERT_NE(d, nullptr) << error;
        const std::string member = c.member;
        const int32_t read = member == "Activity"         ? d->Activity
                             : member == "UnlockActivity" ? d->UnlockActivity
                                                          : d->m_PlayerData->PlayerCoins;
        EXPECT_EQ(read, c.repaired ? 0 : c.stored);
        // A repair is not an error: the save is still accepted, and the list says what was lost.
        // Activity stored as 11 reads as 0 and gives the single entry "Activity 11 is out of
        // range; using 0".
        ASSERT_EQ(repairs.size(), c.repaired ? 1u : 0u);
        if (c.repaired) {
            EXPECT_EQ(repairs[0], member + " " + std::to_string(c.stored) + " is out of range; using 0");
        }
        // The rest of the record is read as it was.
        EXPECT_EQ(d->m_PlayerData->PlayerXP, INT32_MIN);
        EXPECT_EQ(d->m_LevelsData[3]->LevelSceneName, "Caf\xC3\xA9");
        if (member != "Activity") {
            EXPECT_EQ(d->Activity, 7);
        }
    }
}

TEST(GameDataTest, AddCoinsHoldsTheBalanceInRange) {
    struct Case {
        int32_t balance;
        int64_t change;
        int32_t expected;
    };
    // The result is held between 0 and INT32_MAX: 10 with -11 gives 0, not -1, and INT32_MAX - 1
    // with 2 stops at INT32_MAX. The INT64_MAX case matters because adding it to a positive
    // balance overflows even 64 bits, so the change cannot simply be added and the sum limited
    // afterwards.
    const Case cases[] = {
        {10, 5, 15},
        {10, -4, 6},
        {10, -10, 0},
        {10, -11, 0},
        {INT32_MAX - 1, 1, INT32_MAX},
        {INT32_MAX - 1, 2, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT64_MAX, INT32_MAX},
        {0, INT32_MIN, 0},
        {5, INT64_MIN, 0},
        {INT32_MAX, -INT32_MAX, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AddCoins(c.balance, c.change), c.expected) << c.balance << " " << c.change;
}

TEST(GameDataTest, DamagedBytesAreRefusedOrUsable) {
    const std::vector<uint8_t> bytes = EncodeGameData(ChangedRecord());
    // Covers every cut from an empty buffer to one byte short. The full length is left out, as
    // that is the valid save.
    for (size_t len = 0; len < bytes.size(); ++len) {
        std::string error;
        EXPECT_EQ(DecodeGameData(std::span(bytes.data(), len), error), nullptr) << "length " << len;
        EXPECT_FALSE(error.empty()) << "length " << len;
    }
    // A changed byte may still decode (a changed coin count is a valid save), but what comes
    // back is always a complete record.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Flips the lowest bit, a higher bit, or all eight. No mask is 0, so the byte differs from
        // the original each time.
        for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x10}, uint8_t{0xFF}}) {
            std::vector<uint8_t> changed = bytes;
            changed[i] ^= mask;
            std::string error;
            const auto d = DecodeGameData(changed, error);
            // Refusal is a good outcome as long as it comes with a reason; only accepted records
            // go on to the checks below.
            if (!d) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            ASSERT_NE(d->m_PlayerData, nullptr);
            ASSERT_EQ(d->m_LevelsData.size(), kLevelCount);
            for (const auto& level : d->m_LevelsData) ASSERT_NE(level, nullptr);
            // A record that was accepted must also survive being saved again, or a damaged file
            // could load once and then produce a save that the game refuses.
            EXPECT_NE(DecodeGameData(EncodeGameData(*d), error), nullptr) << error;
        }
    }
}

}  // namespace
}  // namespace kh
