// Self-describing binary encoding of an object graph: the container format of save files.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kh {

// The byte layout is described in docs/save-format.md; keep the two in step.
inline constexpr uint32_t kGraphFormatVersion = 1;

// Decoder limits. Every count is also checked against the bytes that remain.
inline constexpr size_t kGraphMaxInputBytes = 1024 * 1024;  // saves are a few hundred bytes
inline constexpr uint32_t kGraphMaxClasses = 4096;
inline constexpr uint32_t kGraphMaxMembersPerClass = 1024;
inline constexpr uint32_t kGraphMaxNameBytes = 255;  // class and member names

enum class ValueType : uint8_t { Int32 = 1, Bool = 2, String = 3, Ref = 4 };
enum class NodeKind : uint8_t { Object = 1, String = 2, Array = 3 };

const char* ValueTypeName(ValueType type);
const char* NodeKindName(NodeKind kind);

// Identity of a node in the graph: its index in ObjectGraph::Nodes(), or null.
struct NodeRef {
    static constexpr uint32_t kNullId = 0xFFFFFFFFu;
    uint32_t id = kNullId;

    static constexpr NodeRef Null() { return {}; }
    bool IsNull() const { return id == kNullId; }
    auto operator<=>(const NodeRef&) const = default;
};

// A member value. A string can be held inline, or as a Ref to a String node when it is shared.
using GraphValue = std::variant<int32_t, bool, std::string, NodeRef>;
ValueType TypeOf(const GraphValue& value);

struct MemberLayout {
    std::string name;
    ValueType type = ValueType::Int32;
    bool operator==(const MemberLayout&) const = default;
};

// A class is described once; every object of it lists its values in this member order.
struct ClassLayout {
    std::string name;
    std::vector<MemberLayout> members;
    bool operator==(const ClassLayout&) const = default;

    // Index into members, or -1.
    int FindMember(std::string_view memberName) const;
};

struct GraphNode {
    NodeKind kind = NodeKind::Object;
    uint32_t classId = 0;            // Object: index into ObjectGraph::Classes()
    std::vector<GraphValue> values;  // Object: one per member of its class, in layout order
    std::string text;                // String
    std::vector<NodeRef> items;      // Array: references, any of which may be null
    bool operator==(const GraphNode&) const = default;
};

// Nodes refer to one another by index, so sharing and cycles are both representable; a consumer
// that builds owning structures out of a graph has to guard against cycles itself.
// The root is node 0.
class ObjectGraph {
public:
    // Returns the id of the class with this name, adding it if new. An existing class keeps the
    // layout it was first given: callers describe a class the same way every time.
    uint32_t AddClass(std::string name, std::vector<MemberLayout> members);
    // Values may be filled in later through MutableNode, so an object can refer forward.
    NodeRef AddObject(uint32_t classId, std::vector<GraphValue> values = {});
    NodeRef AddString(std::string text);
    NodeRef AddArray(std::vector<NodeRef> items = {});

    const std::vector<ClassLayout>& Classes() const { return classes_; }
    const std::vector<GraphNode>& Nodes() const { return nodes_; }
    GraphNode& MutableNode(NodeRef ref) { return nodes_.at(ref.id); }

    NodeRef Root() const { return nodes_.empty() ? NodeRef::Null() : NodeRef{0}; }
    // Null for a null or out-of-range reference.
    const GraphNode* Find(NodeRef ref) const;
    // Class of an Object node; null for other kinds or a bad class id.
    const ClassLayout* ClassOf(const GraphNode& node) const;
    // A member value of an Object node by name; null if the node has no such member.
    const GraphValue* Member(const GraphNode& node, std::string_view memberName) const;

    // Checks everything the decoder checks: class names unique and non-empty, member names
    // unique per class, each object's values matching its class, every reference in range.
    bool Validate(std::string& error) const;

    void Clear();
    bool operator==(const ObjectGraph&) const = default;

private:
    friend bool DecodeGraph(std::span<const uint8_t> bytes, ObjectGraph& out, std::string& error);

    std::vector<ClassLayout> classes_;
    std::vector<GraphNode> nodes_;
};

// Empty result when the graph does not pass Validate (no valid encoding is empty).
std::vector<uint8_t> EncodeGraph(const ObjectGraph& graph);

// Input is untrusted. On failure returns false, leaves `out` empty and sets a short reason.
bool DecodeGraph(std::span<const uint8_t> bytes, ObjectGraph& out, std::string& error);

}  // namespace kh
