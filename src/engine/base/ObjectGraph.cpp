// Encoder and untrusted-input decoder for the object-graph format (docs/save-format.md).
#include "engine/base/ObjectGraph.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace kh {

namespace {

// Written and compared byte by byte, so the host's byte order plays no part.
constexpr uint8_t kMagic[4] = {'K', 'H', 'O', 'G'};
constexpr size_t kMinNodeBytes = 5;        // kind byte + a u32 (class id, length or count)
// An empty name is refused later on, but five bytes is still the right lower bound here, because
// it only serves to test a count against the bytes that remain.
constexpr size_t kMinMemberDeclBytes = 5;  // name length + type byte

// The bounds mirror the enumerator values in the header. The decoder calls this before casting a
// byte to ValueType, so a new value type has to widen the range here as well.
bool IsValidType(uint8_t t) { return t >= 1 && t <= 4; }
bool IsValidKind(uint8_t k) { return k >= 1 && k <= 3; }

// Smallest encoding of one value of this type.
size_t MinValueBytes(ValueType type) { return type == ValueType::Bool ? 1 : 4; }

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t codePoint = 0;
        // The lowest code point that really needs a sequence of this length. The bytes C0 AF
        // decode to 0x2F, which is below 0x80, so that overlong form is refused.
        uint32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            len = 2;
            codePoint = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            len = 3;
            codePoint = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            len = 4;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        } else return false;
        // i is below n here, so the subtraction cannot wrap. The test keeps the continuation loop
        // from reading past the end of a cut-off sequence.
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto continuation = static_cast<uint8_t>(text[i + k]);
            if ((continuation & 0xC0) != 0x80) return false;
            // Each continuation byte adds six low bits. E2 82 AC starts as 0x2, becomes 0x82 and
            // ends as 0x20AC.
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        // The four-byte form has room for values up to 0x1FFFFF and the three-byte form can spell
        // surrogates, so the length check alone would let both through.
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Appends to a growing buffer and checks nothing itself. It relies on Validate having run first,
// so that the lengths and counts passed in fit in 32 bits.
class Writer {
public:
    void U8(uint8_t v) { out_.push_back(v); }
    // Low byte first, done with shifts so the result is the same on every host: 258 becomes 02 01
    // 00 00. Reader::U32 must mirror this.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Str(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void Raw(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
    // Hands the buffer over without copying it, so this is the last call on a Writer.
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

// A cursor over bytes it does not own. pos_ never passes the end, because each read compares its
// size with Remaining before moving; that is also why the subtraction in Remaining cannot wrap. A
// false return means the input ended too early.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Remaining() const { return bytes_.size() - pos_; }
    size_t Offset() const { return pos_; }

    bool U8(uint8_t& v) {
        if (Remaining() < 1) return false;
        v = bytes_[pos_++];
        return true;
    }
    bool U32(uint32_t& v) {
        if (Remaining() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return true;
    }
    // Length-prefixed bytes; the length is checked before anything is allocated.
    bool Str(std::string& s) {
        uint32_t len = 0;
        // U32 has to succeed first, since len is meaningless until then. When the text itself is
        // cut short, the cursor has already moved past the length, so a caller must give up rather
        // than retry; DecodeGraph does.
        if (!U32(len) || Remaining() < len) return false;
        s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), len);
        pos_ += len;
        return true;
    }
    bool Skip(size_t n) {
        if (Remaining() < n) return false;
        pos_ += n;
        return true;
    }

private:
    // A view only: the caller's buffer has to outlive the Reader.
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

std::string NodeLabel(size_t index) { return "node " + std::to_string(index); }

}  // namespace

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Int32: return "int32";
        case ValueType::Bool: return "bool";
        case ValueType::String: return "string";
        case ValueType::Ref: return "ref";
    }
    return "unknown";
}

const char* NodeKindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Object: return "object";
        case NodeKind::String: return "string";
        case NodeKind::Array: return "array";
    }
    return "unknown";
}

// Maps the position of the held alternative to a type, so the cases depend on the order int32_t,
// bool, string, NodeRef in GraphValue. Reordering the variant without changing this would make
// Validate compare the wrong types.
ValueType TypeOf(const GraphValue& value) {
    switch (value.index()) {
        case 0: return ValueType::Int32;
        case 1: return ValueType::Bool;
        case 2: return ValueType::String;
        default: return ValueType::Ref;
    }
}

// Linear scan with an exact byte comparison. The first match wins, which only matters before
// Validate has ruled out duplicate names.
int ClassLayout::FindMember(std::string_view memberName) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == memberName) return static_cast<int>(i);
    return -1;
}

// The id is the position in classes_, and classes are only ever appended until Clear, so an id
// stays good as the graph grows. When the name is already known, the members passed in are
// dropped. Names and limits are not checked here; Validate does that.
uint32_t ObjectGraph::AddClass(std::string name, std::vector<MemberLayout> members) {
    for (size_t i = 0; i < classes_.size(); ++i)
        if (classes_[i].name == name) return static_cast<uint32_t>(i);
    classes_.push_back({std::move(name), std::move(members)});
    return static_cast<uint32_t>(classes_.size() - 1);
}

// Neither the class id nor the values are checked here, so an object may be added empty and
// completed later, as long as that happens before Validate or EncodeGraph. The first node added,
// of whatever kind, gets index 0 and is therefore the root.
NodeRef ObjectGraph::AddObject(uint32_t classId, std::vector<GraphValue> values) {
    GraphNode node;
    node.kind = NodeKind::Object;
    node.classId = classId;
    node.values = std::move(values);
    nodes_.push_back(std::move(node));
    return {static_cast<uint32_t>(nodes_.size() - 1)};
}

// Equal texts are not merged: each call makes a new node. To share a string, reuse the returned
// reference.
NodeRef ObjectGraph::AddString(std::string text) {
    GraphNode node;
    node.kind = NodeKind::String;
    node.text = std::move(text);
    nodes_.push_back(std::move(node));
    return {static_cast<uint32_t>(nodes_.size() - 1)};
}

NodeRef ObjectGraph::AddArray(std::vector<NodeRef> items) {
    GraphNode node;
    node.kind = NodeKind::Array;
    node.items = std::move(items);
    nodes_.push_back(std::move(node));
    return {static_cast<uint32_t>(nodes_.size() - 1)};
}

// The pointer goes into nodes_, so adding another node may invalidate it. Keep the NodeRef across
// additions, not the pointer.
const GraphNode* ObjectGraph::Find(NodeRef ref) const {
    if (ref.IsNull() || ref.id >= nodes_.size()) return nullptr;
    return &nodes_[ref.id];
}

const ClassLayout* ObjectGraph::ClassOf(const GraphNode& node) const {
    // The kind is tested first because classId is 0 by default in strings and arrays, which would
    // otherwise appear to belong to class 0.
    if (node.kind != NodeKind::Object || node.classId >= classes_.size()) return nullptr;
    return &classes_[node.classId];
}

const GraphValue* ObjectGraph::Member(const GraphNode& node, std::string_view memberName) const {
    const ClassLayout* cls = ClassOf(node);
    if (!cls) return nullptr;
    const int i = cls->FindMember(memberName);
    // An object whose values are not filled in yet has fewer values than its class has members, so
    // an index that is valid in the layout can still be out of range here.
    if (i < 0 || static_cast<size_t>(i) >= node.values.size()) return nullptr;
    return &node.values[static_cast<size_t>(i)];
}

// References and class ids handed out earlier mean nothing after this, as numbering starts again
// from 0.
void ObjectGraph::Clear() {
    classes_.clear();
    nodes_.clear();
}

// Checks the classes before the nodes, since the node checks index into the class table. It stops
// at the first problem and writes error only then.
bool ObjectGraph::Validate(std::string& error) const {
    if (nodes_.empty()) {
        error = "no root node";
        return false;
    }
    if (classes_.size() > kGraphMaxClasses) {
        error = "too many classes";
        return false;
    }
    // Keeps the node count within 32 bits and makes sure no real node has the index that stands
    // for null.
    if (nodes_.size() >= NodeRef::kNullId) {
        error = "too many nodes";
        return false;
    }

    // The views point at the names inside classes_, which does not change during this const call,
    // so no name is copied.
    std::unordered_set<std::string_view> classNames;
    for (const ClassLayout& cls : classes_) {
        if (cls.name.empty() || cls.name.size() > kGraphMaxNameBytes || !IsValidUtf8(cls.name)) {
            error = "bad class name";
            return false;
        }
        if (!classNames.insert(cls.name).second) {
            error = "duplicate class " + cls.name;
            return false;
        }
        if (cls.members.size() > kGraphMaxMembersPerClass) {
            error = "class " + cls.name + ": too many members";
            return false;
        }
        // Starts afresh for each class: two classes may both have a member of the same name, but
        // one class may not have it twice.
        std::unordered_set<std::string_view> memberNames;
        for (const MemberLayout& m : cls.members) {
            if (m.name.empty() || m.name.size() > kGraphMaxNameBytes || !IsValidUtf8(m.name)) {
                error = "class " + cls.name + ": bad member name";
                return false;
            }
            if (!IsValidType(static_cast<uint8_t>(m.type))) {
                error = "class " + cls.name + ": bad type of " + m.name;
                return false;
            }
            if (!memberNames.insert(m.name).second) {
                error = "class " + cls.name + ": duplicate member " + m.name;
                return false;
            }
        }
    }

    // Compares with the full node count and not with the current position, so references forward,
    // backward or to the node itself all pass.
    auto refOk = [&](NodeRef r) { return r.IsNull() || r.id < nodes_.size(); };
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const GraphNode& node = nodes_[i];
        switch (node.kind) {
            case NodeKind::Object: {
                if (node.classId >= classes_.size()) {
                    error = NodeLabel(i) + ": unknown class " + std::to_string(node.classId);
                    return false;
                }
                const ClassLayout& cls = classes_[node.classId];
                // Has to come before the loop below, which uses one index for both the values and
                // the members.
                if (node.values.size() != cls.members.size()) {
                    error = NodeLabel(i) + ": value count does not match class " + cls.name;
                    return false;
                }
                for (size_t m = 0; m < node.values.size(); ++m) {
                    const GraphValue& value = node.values[m];
                    // The encoder writes what the variant holds, while the decoder reads what the
                    // layout declares. A bool stored under an int32 member would write one byte
                    // where four are read, and shift everything after it.
                    if (TypeOf(value) != cls.members[m].type) {
                        error = NodeLabel(i) + ": " + cls.members[m].name + " is not " +
                                ValueTypeName(cls.members[m].type);
                        return false;
                    }
                    if (const auto* text = std::get_if<std::string>(&value);
                        text && (text->size() > UINT32_MAX || !IsValidUtf8(*text))) {
                        error = NodeLabel(i) + ": bad string in " + cls.members[m].name;
                        return false;
                    }
                    if (const auto* ref = std::get_if<NodeRef>(&value); ref && !refOk(*ref)) {
                        error = NodeLabel(i) + ": unknown reference " + std::to_string(ref->id);
                        return false;
                    }
                }
                break;
            }
            case NodeKind::String:
                if (node.text.size() > UINT32_MAX || !IsValidUtf8(node.text)) {
                    error = NodeLabel(i) + ": bad string";
                    return false;
                }
                break;
            case NodeKind::Array:
                if (node.items.size() > UINT32_MAX) {
                    error = NodeLabel(i) + ": array too long";
                    return false;
                }
                for (NodeRef ref : node.items) {
                    if (!refOk(ref)) {
                        error = NodeLabel(i) + ": unknown reference " + std::to_string(ref.id);
                        return false;
                    }
                }
                break;
            default: error = NodeLabel(i) + ": unknown kind"; return false;
        }
    }
    return true;
}

// Validates first, as the casts to 32 bits and the untagged values below depend on it. The reason
// for a refusal is dropped, so a caller who wants it should call Validate directly.
std::vector<uint8_t> EncodeGraph(const ObjectGraph& graph) {
    std::string error;
    if (!graph.Validate(error)) return {};

    Writer writer;
    writer.Raw(kMagic, sizeof kMagic);
    writer.U32(kGraphFormatVersion);

    writer.U32(static_cast<uint32_t>(graph.Classes().size()));
    for (const ClassLayout& cls : graph.Classes()) {
        writer.Str(cls.name);
        writer.U32(static_cast<uint32_t>(cls.members.size()));
        for (const MemberLayout& m : cls.members) {
            writer.Str(m.name);
            writer.U8(static_cast<uint8_t>(m.type));
        }
    }

    writer.U32(static_cast<uint32_t>(graph.Nodes().size()));
    for (const GraphNode& node : graph.Nodes()) {
        writer.U8(static_cast<uint8_t>(node.kind));
        switch (node.kind) {
            case NodeKind::Object:
                writer.U32(node.classId);
                // Neither a count nor type tags are written for the values, because the class
                // table written earlier supplies both. A null reference goes out as its id,
                // 0xFFFFFFFF.
                for (const GraphValue& value : node.values) {
                    // The cast keeps the bit pattern, so -1 is written as FF FF FF FF, and the
                    // decoder's cast back restores it.
                    if (const auto* number = std::get_if<int32_t>(&value)) writer.U32(static_cast<uint32_t>(*number));
                    else if (const auto* flag = std::get_if<bool>(&value)) writer.U8(*flag ? 1 : 0);
                    else if (const auto* text = std::get_if<std::string>(&value)) writer.Str(*text);
                    else writer.U32(std::get<NodeRef>(value).id);
                }
                break;
            case NodeKind::String: writer.Str(node.text); break;
            case NodeKind::Array:
                writer.U32(static_cast<uint32_t>(node.items.size()));
                for (NodeRef r : node.items) writer.U32(r.id);
                break;
        }
    }
    return writer.Take();
}

// Reads in the encoder's order: magic, version, class table, node table. The classes must be
// complete before any node is read, since an object's values can only be parsed with its class
// layout. Everything is built in a local graph, and out receives it only after the last check.
bool DecodeGraph(std::span<const uint8_t> bytes, ObjectGraph& out, std::string& error) {
    out.Clear();
    ObjectGraph graph;
    // Always returns false, so that each check can store its reason and leave in a single
    // statement.
    auto fail = [&](std::string reason) {
        error = std::move(reason);
        return false;
    };

    if (bytes.size() > kGraphMaxInputBytes) return fail("too large");
    Reader reader(bytes);
    // memcmp reads four bytes whatever the span holds, so the size is tested first.
    if (bytes.size() < sizeof kMagic) return fail("truncated");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("bad magic");
    reader.Skip(sizeof kMagic);
    uint32_t version = 0;
    if (!reader.U32(version)) return fail("truncated");
    if (version != kGraphFormatVersion) return fail("unsupported version " + std::to_string(version));

    // Class table.
    uint32_t classCount = 0;
    if (!reader.U32(classCount)) return fail("truncated");
    if (classCount > kGraphMaxClasses) return fail("too many classes (" + std::to_string(classCount) + ")");
    // Each class costs at least a name length and a member count.
    if (classCount > reader.Remaining() / 8) return fail("truncated: class count " + std::to_string(classCount));
    // Reserving waits until the count has passed both the fixed limit and the check against the
    // remaining bytes, so a false count cannot cause a large allocation.
    graph.classes_.reserve(classCount);
    // Runs parallel to classes_ and is indexed by the same class id.
    std::vector<size_t> minObjectBytes;  // per class: smallest encoding of one instance's values
    minObjectBytes.reserve(classCount);
    // Holds copies, unlike the views in Validate: cls is a local that is moved into the graph, and
    // a view of its name could be left dangling.
    std::unordered_set<std::string> classNames;
    for (uint32_t c = 0; c < classCount; ++c) {
        ClassLayout cls;
        if (!reader.Str(cls.name)) return fail("truncated");
        // Uses the index because the name is not yet known to be usable. Later messages switch to
        // the name once it has passed its checks.
        const std::string label = "class " + std::to_string(c);
        if (cls.name.empty()) return fail(label + ": empty name");
        if (cls.name.size() > kGraphMaxNameBytes) return fail(label + ": name too long");
        if (!IsValidUtf8(cls.name)) return fail(label + ": name not UTF-8");
        if (!classNames.insert(cls.name).second) return fail("duplicate class " + cls.name);

        uint32_t memberCount = 0;
        if (!reader.U32(memberCount)) return fail("truncated");
        if (memberCount > kGraphMaxMembersPerClass)
            return fail("class " + cls.name + ": too many members (" + std::to_string(memberCount) + ")");
        // Dividing the bytes left avoids a multiplication that might overflow. With 12 bytes left,
        // 12 / 5 allows 2 members, so a count of 3 is refused at once.
        if (memberCount > reader.Remaining() / kMinMemberDeclBytes)
            return fail("truncated: member count " + std::to_string(memberCount));
        cls.members.reserve(memberCount);
        size_t minBytes = 0;
        std::unordered_set<std::string> memberNames;
        for (uint32_t m = 0; m < memberCount; ++m) {
            MemberLayout member;
            uint8_t type = 0;
            if (!reader.Str(member.name) || !reader.U8(type)) return fail("truncated");
            if (member.name.empty()) return fail("class " + cls.name + ": empty member name");
            if (member.name.size() > kGraphMaxNameBytes) return fail("class " + cls.name + ": member name too long");
            if (!IsValidUtf8(member.name)) return fail("class " + cls.name + ": member name not UTF-8");
            if (!IsValidType(type))
                return fail("class " + cls.name + ": unknown type " + std::to_string(type) + " of " + member.name);
            if (!memberNames.insert(member.name).second)
                return fail("class " + cls.name + ": duplicate member " + member.name);
            member.type = static_cast<ValueType>(type);
            // A class with an int32, a bool and a string adds up to 4 + 1 + 4 = 9 bytes, the
            // string being counted as empty.
            minBytes += MinValueBytes(member.type);
            cls.members.push_back(std::move(member));
        }
        minObjectBytes.push_back(minBytes);
        graph.classes_.push_back(std::move(cls));
    }

    // Node table.
    uint32_t nodeCount = 0;
    if (!reader.U32(nodeCount)) return fail("truncated");
    if (nodeCount == 0) return fail("no root node");
    // With input capped at 1 MiB this allows at most 209715 nodes, so no index can reach the null
    // id.
    if (nodeCount > reader.Remaining() / kMinNodeBytes)
        return fail("truncated: node count " + std::to_string(nodeCount));
    graph.nodes_.reserve(nodeCount);

    // Checks against the declared node count, not the nodes read so far, so forward references and
    // cycles decode. That holds up because decoding succeeds only once all of the declared nodes
    // have been read.
    auto readRef = [&](NodeRef& ref, size_t nodeIndex, std::string& why) {
        if (!reader.U32(ref.id)) {
            why = "truncated";
            return false;
        }
        if (!ref.IsNull() && ref.id >= nodeCount) {
            why = NodeLabel(nodeIndex) + ": unknown reference " + std::to_string(ref.id);
            return false;
        }
        return true;
    };

    std::string why;
    for (uint32_t i = 0; i < nodeCount; ++i) {
        GraphNode node;
        uint8_t kind = 0;
        if (!reader.U8(kind)) return fail("truncated");
        if (!IsValidKind(kind)) return fail(NodeLabel(i) + ": unknown kind " + std::to_string(kind));
        node.kind = static_cast<NodeKind>(kind);
        switch (node.kind) {
            case NodeKind::Object: {
                if (!reader.U32(node.classId)) return fail("truncated");
                if (node.classId >= graph.classes_.size())
                    return fail(NodeLabel(i) + ": unknown class " + std::to_string(node.classId));
                // The reference stays valid through the loop, because classes_ no longer grows
                // once the node table is being read.
                const ClassLayout& cls = graph.classes_[node.classId];
                // Refuses before reserving space for values that cannot be there. It is only a
                // lower bound, as strings may be longer, so each read below still checks for
                // itself.
                if (reader.Remaining() < minObjectBytes[node.classId]) return fail("truncated");
                node.values.reserve(cls.members.size());
                for (const MemberLayout& m : cls.members) {
                    switch (m.type) {
                        case ValueType::Int32: {
                            uint32_t v = 0;
                            if (!reader.U32(v)) return fail("truncated");
                            node.values.emplace_back(static_cast<int32_t>(v));
                            break;
                        }
                        case ValueType::Bool: {
                            uint8_t v = 0;
                            if (!reader.U8(v)) return fail("truncated");
                            // Only 0 and 1 are accepted, the two bytes the encoder writes, so a
                            // bool has exactly one encoding.
                            if (v > 1) return fail(NodeLabel(i) + ": bad bool " + std::to_string(v) + " in " + m.name);
                            // The comparison yields a real bool, which selects the bool
                            // alternative of the variant. Passing the raw byte would store an
                            // int32 instead.
                            node.values.emplace_back(v == 1);
                            break;
                        }
                        case ValueType::String: {
                            std::string s;
                            if (!reader.Str(s)) return fail("truncated");
                            if (!IsValidUtf8(s)) return fail(NodeLabel(i) + ": " + m.name + " not UTF-8");
                            node.values.emplace_back(std::move(s));
                            break;
                        }
                        case ValueType::Ref: {
                            NodeRef ref;
                            if (!readRef(ref, i, why)) return fail(why);
                            node.values.emplace_back(ref);
                            break;
                        }
                    }
                }
                break;
            }
            case NodeKind::String:
                if (!reader.Str(node.text)) return fail("truncated");
                if (!IsValidUtf8(node.text)) return fail(NodeLabel(i) + ": string not UTF-8");
                break;
            case NodeKind::Array: {
                uint32_t count = 0;
                if (!reader.U32(count)) return fail("truncated");
                // Each reference takes four bytes: with 10 bytes left, at most 2 items can follow.
                if (count > reader.Remaining() / 4) return fail("truncated: array count " + std::to_string(count));
                node.items.reserve(count);
                for (uint32_t k = 0; k < count; ++k) {
                    NodeRef ref;
                    if (!readRef(ref, i, why)) return fail(why);
                    node.items.push_back(ref);
                }
                break;
            }
        }
        // Nodes are appended in reading order, so each one's position equals the id that
        // references use for it.
        graph.nodes_.push_back(std::move(node));
    }
    // The counts must account for the whole input; leftover bytes are refused, not ignored.
    if (reader.Remaining() != 0) return fail("trailing bytes");

    out = std::move(graph);
    return true;
}

}  // namespace kh
