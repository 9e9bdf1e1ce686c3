// Default game record, save encoding and the checks that make a decoded save safe to use.
#include "game/core/GameData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/base/ObjectGraph.h"

namespace kh {

PlayerData::PlayerData(int32_t Coins, int32_t XP) : PlayerCoins(Coins), PlayerXP(XP) {}

LevelData::LevelData(std::string sceneName, bool isUnlock) : LevelSceneName(std::move(sceneName)), Unlock(isUnlock) {}

// DecodeGameData takes its fallback values from a record built here, so a changed default also
// changes what a repaired save gets.
GameData::GameData() : m_PlayerData(std::make_shared<PlayerData>(0, 0)) {
    // One scene name per level index. The array is sized by kLevelCount, so raising that constant
    // without adding names would leave null pointers here, from which no std::string may be built.
    // Scenes repeat, but each index gets its own LevelData because Unlock belongs to the level,
    // not to the scene.
    static const char* const kScenes[kLevelCount] = {
        "Home", "Home", "City", "Office", "Office", "Home", "Home", "Home", "City", "ShopingMall", "City",
    };
    m_LevelsData.reserve(kLevelCount);
    for (size_t i = 0; i < kLevelCount; ++i) m_LevelsData.push_back(std::make_shared<LevelData>(kScenes[i], i == 0));
}

namespace {

constexpr const char* kGameDataClass = "GameData";
constexpr const char* kPlayerDataClass = "PlayerData";
constexpr const char* kLevelDataClass = "LevelData";

}  // namespace

// Builds a graph of nodes that refer to each other, then turns it into bytes. The root goes in
// first because DecodeGameData takes node 0 as the root, but its values are set last, when the
// references to the player and the level array are known.
std::vector<uint8_t> EncodeGameData(const GameData& data) {
    ObjectGraph graph;
    // Values are matched to members by position, so the order listed here must be the order in
    // which the root's values are assigned below. The same holds for the player and level classes.
    const uint32_t gameClass = graph.AddClass(kGameDataClass, {{"Activity", ValueType::Int32},
                                                               {"UnlockActivity", ValueType::Int32},
                                                               {"m_PlayerData", ValueType::Ref},
                                                               {"m_LevelsData", ValueType::Ref},
                                                               {"TaskGenerateFirstTime", ValueType::Bool}});
    const uint32_t playerClass = graph.AddClass(kPlayerDataClass,
                                                {{"PlayerCoins", ValueType::Int32}, {"PlayerXP", ValueType::Int32}});
    const uint32_t levelClass = graph.AddClass(kLevelDataClass,
                                               {{"LevelSceneName", ValueType::Ref}, {"Unlock", ValueType::Bool}});

    const NodeRef root = graph.AddObject(gameClass);
    // A missing player stays a null reference in the file, which the decoder answers with
    // "GameData.m_PlayerData is null".
    NodeRef player = NodeRef::Null();
    if (data.m_PlayerData)
        player = graph.AddObject(playerClass, {data.m_PlayerData->PlayerCoins, data.m_PlayerData->PlayerXP});
    const NodeRef levels = graph.AddArray();

    // One record per LevelData object and one string node per distinct scene name.
    std::unordered_map<const LevelData*, NodeRef> levelNodes;
    std::map<std::string, NodeRef, std::less<>> sceneNodes;
    std::vector<NodeRef> items;
    items.reserve(data.m_LevelsData.size());
    for (const auto& level : data.m_LevelsData) {
        if (!level) {
            items.push_back(NodeRef::Null());
            continue;
        }
        // An object listed twice gets one node and two references, so the sharing survives a save
        // and load. The key is the pointer: two separate objects with equal fields keep separate
        // nodes.
        if (auto it = levelNodes.find(level.get()); it != levelNodes.end()) {
            items.push_back(it->second);
            continue;
        }
        // try_emplace makes a placeholder entry for an unseen name, filled in on the next line; a
        // known name returns the node it already has. A new game's eleven levels use four distinct
        // names, so they give eleven level nodes and four string nodes.
        auto [scene, isNew] = sceneNodes.try_emplace(level->LevelSceneName);
        if (isNew) scene->second = graph.AddString(level->LevelSceneName);
        const NodeRef node = graph.AddObject(levelClass, {scene->second, level->Unlock});
        levelNodes.emplace(level.get(), node);
        items.push_back(node);
    }
    graph.MutableNode(levels).items = std::move(items);
    graph.MutableNode(root).values = {data.Activity, data.UnlockActivity, player, levels, data.TaskGenerateFirstTime};
    return EncodeGraph(graph);
}

namespace {

// Checks that a non-null, in-range reference names a node of the expected kind (and class).
const GraphNode* RefTarget(const ObjectGraph& graph, NodeRef ref, NodeKind kind, const char* className,
                           const std::string& label, std::string& error) {
    const GraphNode* target = graph.Find(ref);  // in range: the decoder checked every reference
    if (target->kind != kind) {
        error = label + " refers to a " + NodeKindName(target->kind) + ", expected " +
                (className ? className : NodeKindName(kind));
        return nullptr;
    }
    // Callers pass className only together with NodeKind::Object, and the kind has been checked by
    // now, so the node looked up here is an object.
    if (className && graph.ClassOf(*target)->name != className) {
        error = label + " refers to " + graph.ClassOf(*target)->name + ", expected " + className;
        return nullptr;
    }
    return target;
}

// Reads typed members of one decoded object, naming the member in any error.
class MemberReader {
public:
    // The node must be an Object, since its class layout is dereferenced at once; callers check
    // the kind beforehand. The graph, the node and the error string are held by reference and must
    // outlive the reader.
    MemberReader(const ObjectGraph& graph, const GraphNode& node, std::string& error)
        : graph_(graph), node_(node), layout_(*graph.ClassOf(node)), error_(error) {}

    std::optional<int32_t> Int(const char* name) {
        const GraphValue* value = Get(name, ValueType::Int32, ValueType::Int32);
        return value ? std::optional(std::get<int32_t>(*value)) : std::nullopt;
    }
    std::optional<bool> Bool(const char* name) {
        const GraphValue* value = Get(name, ValueType::Bool, ValueType::Bool);
        return value ? std::optional(std::get<bool>(*value)) : std::nullopt;
    }
    // A non-null reference to a node of the given kind (and class, for objects).
    const GraphNode* Ref(const char* name, NodeKind kind, const char* className = nullptr) {
        const GraphValue* value = Get(name, ValueType::Ref, ValueType::Ref);
        return value ? Target(name, std::get<NodeRef>(*value), kind, className) : nullptr;
    }
    // Strings may be inline or shared through a String node.
    std::optional<std::string> String(const char* name) {
        // Either declared type passes Get, so the value may hold a std::string or a NodeRef, and
        // get_if tells which. The error for another type names String as the expected one.
        const GraphValue* value = Get(name, ValueType::String, ValueType::Ref);
        if (!value) return std::nullopt;
        if (const auto* text = std::get_if<std::string>(value)) return *text;
        const GraphNode* node = Target(name, std::get<NodeRef>(*value), NodeKind::String, nullptr);
        return node ? std::optional(node->text) : std::nullopt;
    }

private:
    std::string Label(const char* name) const { return layout_.name + "." + name; }

    // The member's value when its declared type is `type` or `alsoOk`.
    const GraphValue* Get(const char* name, ValueType type, ValueType alsoOk) {
        // Members are looked up by name, so a file may list them in another order than
        // EncodeGameData does, and a member nobody asks for is ignored here.
        const int i = layout_.FindMember(name);
        if (i < 0) {
            error_ = Label(name) + " missing";
            return nullptr;
        }
        // Callers rely on this check when they use std::get, which throws if the variant holds
        // another alternative.
        const ValueType actual = layout_.members[static_cast<size_t>(i)].type;
        if (actual != type && actual != alsoOk) {
            error_ = Label(name) + " is " + ValueTypeName(actual) + ", expected " + ValueTypeName(type);
            return nullptr;
        }
        return &node_.values[static_cast<size_t>(i)];
    }

    const GraphNode* Target(const char* name, NodeRef ref, NodeKind kind, const char* className) {
        // Null has to be caught here because RefTarget dereferences the node it finds without
        // testing it.
        if (ref.IsNull()) {
            error_ = Label(name) + " is null";
            return nullptr;
        }
        return RefTarget(graph_, ref, kind, className, Label(name), error_);
    }

    const ObjectGraph& graph_;
    const GraphNode& node_;
    const ClassLayout& layout_;
    std::string& error_;
};

}  // namespace

// The change is first cut to the int32_t range so that the 64-bit sum cannot overflow, and then
// the sum is cut to the allowed balance. 100 with -250 gives -150 and returns 0; 2147483600 with
// 100 gives 2147483700 and returns 2147483647.
int32_t AddCoins(int32_t balance, int64_t change) {
    const int64_t sum = static_cast<int64_t>(balance) + std::clamp<int64_t>(change, INT32_MIN, INT32_MAX);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

// Structure comes first: a wrong kind, class, type, null or level count ends the call with `error`
// set. Only then are number ranges checked, and those swap in a default instead of failing the
// call. A refused save therefore adds nothing to `repairs`, and lines already in it are kept.
std::shared_ptr<GameData> DecodeGameData(std::span<const uint8_t> bytes, std::string& error,
                                         std::vector<std::string>* repairs) {
    ObjectGraph graph;
    if (!DecodeGraph(bytes, graph, error)) return nullptr;

    const GraphNode& rootNode = graph.Nodes()[0];
    if (rootNode.kind != NodeKind::Object) {
        error = std::string("root is a ") + NodeKindName(rootNode.kind) + ", expected GameData";
        return nullptr;
    }
    if (graph.ClassOf(rootNode)->name != kGameDataClass) {
        error = "root is " + graph.ClassOf(rootNode)->name + ", expected GameData";
        return nullptr;
    }

    // Built from scratch so a default level table never leaks into a loaded save.
    auto data = std::make_shared<GameData>();
    data->m_LevelsData.clear();

    MemberReader root(graph, rootNode, error);
    const auto activity = root.Int("Activity");
    if (!activity) return nullptr;
    const auto unlockActivity = root.Int("UnlockActivity");
    if (!unlockActivity) return nullptr;
    const GraphNode* playerNode = root.Ref("m_PlayerData", NodeKind::Object, kPlayerDataClass);
    if (!playerNode) return nullptr;
    const GraphNode* levelsNode = root.Ref("m_LevelsData", NodeKind::Array);
    if (!levelsNode) return nullptr;
    const auto taskFirstTime = root.Bool("TaskGenerateFirstTime");
    if (!taskFirstTime) return nullptr;

    MemberReader player(graph, *playerNode, error);
    const auto coins = player.Int("PlayerCoins");
    if (!coins) return nullptr;
    const auto xp = player.Int("PlayerXP");
    if (!xp) return nullptr;

    // The loop below indexes items up to kLevelCount - 1 and depends on this exact match.
    if (levelsNode->items.size() != kLevelCount) {
        error = "m_LevelsData has " + std::to_string(levelsNode->items.size()) + " entries, expected " +
                std::to_string(kLevelCount);
        return nullptr;
    }
    std::unordered_map<uint32_t, std::shared_ptr<LevelData>> levels;  // by node id
    for (size_t i = 0; i < kLevelCount; ++i) {
        const NodeRef ref = levelsNode->items[i];
        const std::string label = "m_LevelsData[" + std::to_string(i) + "]";
        if (ref.IsNull()) {
            error = label + " is null";
            return nullptr;
        }
        // operator[] inserts an empty pointer for a node id not met before, and the block below
        // fills it. If entries 3 and 4 both refer to node 9, the node is read once and both
        // entries hold the same LevelData, so unlocking one unlocks the other.
        auto& level = levels[ref.id];
        if (!level) {
            const GraphNode* levelNode = RefTarget(graph, ref, NodeKind::Object, kLevelDataClass, label, error);
            if (!levelNode) return nullptr;
            MemberReader reader(graph, *levelNode, error);
            auto scene = reader.String("LevelSceneName");
            if (!scene) return nullptr;
            const auto unlock = reader.Bool("Unlock");
            if (!unlock) return nullptr;
            level = std::make_shared<LevelData>(std::move(*scene), *unlock);
        }
        data->m_LevelsData.push_back(level);
    }

    const GameData defaults;
    // Both bounds are inclusive. A stored balance of -5 becomes 0 and adds "PlayerCoins -5 is out
    // of range; using 0"; with `repairs` null the value is replaced all the same, but without a
    // message.
    auto checked = [&](const char* name, int32_t value, int32_t low, int32_t high, int32_t fallback) {
        if (value >= low && value <= high) return value;
        if (repairs)
            repairs->push_back(std::string(name) + " " + std::to_string(value) + " is out of range; using " +
                               std::to_string(fallback));
        return fallback;
    };
    // With eleven levels this is 10, so an Activity of 10 is kept and 11 becomes 0.
    constexpr int32_t kLastLevel = static_cast<int32_t>(kLevelCount) - 1;
    data->Activity = checked("Activity", *activity, 0, kLastLevel, defaults.Activity);
    data->UnlockActivity = checked("UnlockActivity", *unlockActivity, 0, kLastLevel, defaults.UnlockActivity);
    data->m_PlayerData = std::make_shared<PlayerData>(
        checked("PlayerCoins", *coins, 0, INT32_MAX, defaults.m_PlayerData->PlayerCoins), *xp);
    data->TaskGenerateFirstTime = *taskFirstTime;
    return data;
}

// Null players and levels become JSON null rather than being dropped, so a level's place in the
// array stays its index.
nlohmann::ordered_json GameDataToJson(const GameData& data) {
    nlohmann::ordered_json player = nullptr;
    if (data.m_PlayerData)
        player = {{"PlayerCoins", data.m_PlayerData->PlayerCoins}, {"PlayerXP", data.m_PlayerData->PlayerXP}};
    // Made an array explicitly, so a record without levels gives [] and not null.
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const auto& level : data.m_LevelsData) {
        if (level) levels.push_back({{"LevelSceneName", level->LevelSceneName}, {"Unlock", level->Unlock}});
        else levels.push_back(nullptr);
    }
    return {{"Activity", data.Activity},
            {"UnlockActivity", data.UnlockActivity},
            {"m_PlayerData", std::move(player)},
            {"m_LevelsData", std::move(levels)},
            {"TaskGenerateFirstTime", data.TaskGenerateFirstTime}};
}

}  // namespace kh
