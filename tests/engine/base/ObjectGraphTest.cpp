// Tests of the object-graph encoding: exact bytes, round trips and hostile input.
#include "engine/base/ObjectGraph.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kh {
namespace {

// Builds raw streams by hand, little-endian as on disk.
struct Bytes {
    // The stream built so far. The append methods return the object itself, so calls can be
    // chained and the result read from this field.
    std::vector<uint8_t> b;
    Bytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Writes the lowest byte first: 0x01020304 becomes 04 03 02 01.
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // A byte count followed by the raw bytes, with no terminator. Nothing is checked, so invalid
    // UTF-8 and empty names can be built on purpose.
    Bytes& Str(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The four magic bytes and version 1. Cases that need a wrong magic or version spell these
    // bytes out instead.
    Bytes& Header() {
        b.insert(b.end(), {'K', 'H', 'O', 'G'});
        return U32(1);
    }
};

// A graph touching every value type and node kind, with sharing, nulls, a forward and a self
// reference.
ObjectGraph RichGraph() {
    ObjectGraph g;
    // Becomes class 0 and the class below becomes class 1. Values of an object are given in this
    // member order.
    const uint32_t item = g.AddClass(
        "Item",
        {{"n", ValueType::Int32}, {"on", ValueType::Bool}, {"label", ValueType::String}, {"next", ValueType::Ref}});
    const uint32_t empty = g.AddClass("Empty", {});
    // Added first so that it is node 0, the root. It has to refer to the list, which does not
    // exist yet, so its values are filled in afterwards. The numbers noted here are node ids, and
    // other tests use them directly, so adding or reordering nodes means updating those tests.
    const NodeRef root = g.AddObject(item);                                         // 0, filled in below
    const NodeRef shared = g.AddString("sh\xC3\xA4red");                            // 1
    const NodeRef list = g.AddArray();                                              // 2
    const NodeRef a = g.AddObject(item, {INT32_MIN, true, std::string(), shared});  // 3
    const NodeRef b = g.AddObject(empty);                                           // 4
    // The same object appears twice and a null sits between, so sharing and null references both
    // have to survive encoding.
    g.MutableNode(list).items = {a, NodeRef::Null(), a, b, shared};
    g.MutableNode(root).values = {int32_t{-1}, false, std::string("inline"), list};
    // Five nodes exist already, with ids 0 to 4, so this one gets id 5 and its last member points
    // back at itself.
    g.AddObject(item, {INT32_MAX, true, std::string("loop"), NodeRef{5}});  // 5: refers to itself
    return g;
}

TEST(ObjectGraphTest, EncodesTheDocumentedBytes) {
    ObjectGraph g;
    const uint32_t p = g.AddClass("P", {{"x", ValueType::Int32}, {"b", ValueType::Bool}});
    const NodeRef root = g.AddObject(p, {int32_t{0x01020304}, true});
    const NodeRef s = g.AddString("hi");
    g.AddArray({root, NodeRef::Null(), s});
    g.AddObject(p, {int32_t{-2}, false});  // a second instance reuses class 0

    // After the header come the class count and the class with its members, each a name and a type
    // byte. Then follow the node count and the nodes, each led by a kind byte: 1 for an object, 2
    // for a string, 3 for an array. Object values carry no type tags, since the class gives their
    // types. A null reference is 0xFFFFFFFF, and the int -2 is 0xFFFFFFFE.
    const std::vector<uint8_t> expected = Bytes()
                                              .Header()
                                              .U32(1)
                                              .Str("P")
                                              .U32(2)
                                              .Str("x")
                                              .U8(1)
                                              .Str("b")
                                              .U8(2)
                                              .U32(4)
                                              .U8(1)
                                              .U32(0)
                                              .U32(0x01020304)
                                              .U8(1)
                                              .U8(2)
                                              .Str("hi")
                                              .U8(3)
                                              .U32(3)
                                              .U32(0)
                                              .U32(0xFFFFFFFF)
                                              .U32(1)
                                              .U8(1)
                                              .U32(0)
                                              .U32(0xFFFFFFFE)
                                              .U8(0)
                                              .b;
    EXPECT_EQ(EncodeGraph(g), expected);
}

TEST(ObjectGraphTest, RoundTripKeepsEverything) {
    const ObjectGraph g = RichGraph();
    std::string error;
    // Validating first gives a readable reason if the sample graph is broken, where the encoder
    // would only return an empty result.
    ASSERT_TRUE(g.Validate(error)) << error;
    const std::vector<uint8_t> bytes = EncodeGraph(g);
    ASSERT_FALSE(bytes.empty());

    ObjectGraph back;
    ASSERT_TRUE(DecodeGraph(bytes, back, error)) << error;
    EXPECT_EQ(back, g);
    // Encoding the decoded graph again must give the same bytes, which also covers anything the
    // graph comparison might not look at.
    EXPECT_EQ(EncodeGraph(back), bytes);

    // Member returns a pointer to the stored value, which holds a reference; Find then turns that
    // reference into the node.
    const GraphNode* list = back.Find(std::get<NodeRef>(*back.Member(back.Nodes()[0], "next")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->kind, NodeKind::Array);
    // Compares the references, not the contents, so two equal copies of the object would not pass.
    EXPECT_EQ(list->items[0], list->items[2]);  // one object, referred to twice
    EXPECT_TRUE(list->items[1].IsNull());
    EXPECT_EQ(back.Find(list->items[4])->text, "sh\xC3\xA4red");
}

TEST(ObjectGraphTest, LookupHelpers) {
    ObjectGraph g = RichGraph();
    const GraphNode& root = g.Nodes()[0];
    ASSERT_NE(g.ClassOf(root), nullptr);
    EXPECT_EQ(g.ClassOf(root)->name, "Item");
    EXPECT_EQ(std::get<std::string>(*g.Member(root, "label")), "inline");
    // An unknown member gives null rather than an error, so callers must check before they
    // dereference.
    EXPECT_EQ(g.Member(root, "missing"), nullptr);
    EXPECT_EQ(g.ClassOf(g.Nodes()[1]), nullptr);  // a string node has no class
    EXPECT_EQ(g.Member(g.Nodes()[1], "label"), nullptr);
    EXPECT_EQ(g.Find(NodeRef::Null()), nullptr);
    // The graph has six nodes, so id 99 is out of range and is answered with null, just like a
    // null reference.
    EXPECT_EQ(g.Find(NodeRef{99}), nullptr);
    EXPECT_EQ(g.AddClass("Item", {}), 0u) << "an existing class keeps its id";
}

TEST(ObjectGraphTest, InvalidGraphsDoNotEncode) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the edits capture nothing and work only on
        // the graph passed in.
        void (*edit)(ObjectGraph&);
    };
    // The ids refer to the nodes of RichGraph: 1 is the string, 2 the array, 3 a filled Item and 4
    // the Empty object. Reference 6 is the first invalid id, as the nodes run from 0 to 5, and
    // class 7 does not exist because there are only two classes.
    const Case cases[] = {
        {"no nodes", [](ObjectGraph& g) { g.Clear(); }},
        {"wrong value type", [](ObjectGraph& g) { g.MutableNode(NodeRef{3}).values[0] = true; }},
        {"too few values", [](ObjectGraph& g) { g.MutableNode(NodeRef{3}).values.pop_back(); }},
        {"ref out of range", [](ObjectGraph& g) { g.MutableNode(NodeRef{2}).items.push_back(NodeRef{6}); }},
        {"unknown class", [](ObjectGraph& g) { g.MutableNode(NodeRef{4}).classId = 7; }},
        {"bad utf-8", [](ObjectGraph& g) { g.MutableNode(NodeRef{1}).text = "\xC0\xAF"; }},
        {"duplicate member",
         [](ObjectGraph& g) {
             // AddClass takes the definition in spite of the repeated name; the problem is
             // reported by Validate.
             g.AddClass("Twice", {{"a", ValueType::Int32}, {"a", ValueType::Bool}});
         }},
        {"empty class name", [](ObjectGraph& g) { g.AddClass("", {}); }},
        {"long member name",
         [](ObjectGraph& g) {
             g.AddClass("Long", {{std::string(256, 'm'), ValueType::Int32}});
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh graph, so one edit cannot hide or cause the failure of
        // another.
        ObjectGraph g = RichGraph();
        c.edit(g);
        std::string error;
        EXPECT_FALSE(g.Validate(error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // An empty vector is the encoder's failure signal. It cannot be confused with a real
        // encoding, which has at least its header.
        EXPECT_TRUE(EncodeGraph(g).empty()) << c.name;
    }
}

TEST(ObjectGraphTest, EveryTruncationIsAnError) {
    const std::vector<uint8_t> bytes = EncodeGraph(RichGraph());
    // Runs from no bytes at all up to one byte short of the whole; the full length is left out
    // because it decodes.
    for (size_t len = 0; len < bytes.size(); ++len) {
        ObjectGraph out;
        std::string error;
        EXPECT_FALSE(DecodeGraph(std::span(bytes.data(), len), out, error)) << "length " << len;
        EXPECT_FALSE(error.empty()) << "length " << len;
        // A failed decode must not hand out the classes or nodes it had read before the input
        // ended.
        EXPECT_TRUE(out.Nodes().empty() && out.Classes().empty()) << "length " << len;
    }
}

// Any change either fails to decode or yields a graph whose encoding is exactly the changed
// bytes: the encoding has no slack, so nothing is silently dropped or normalised.
TEST(ObjectGraphTest, ChangedBytesFailOrReencodeExactly) {
    const std::vector<uint8_t> bytes = EncodeGraph(RichGraph());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The masks flip the lowest bit, the highest bit and all bits. For a bool stored as 1, the
        // first gives 0, which is valid, while the second gives 0x81, which must be refused
        // because only 0 and 1 are allowed.
        for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
            // Works on a new copy, so exactly one byte differs from the valid encoding.
            std::vector<uint8_t> changed = bytes;
            changed[i] ^= mask;
            ObjectGraph out;
            std::string error;
            if (DecodeGraph(changed, out, error)) {
                // A flipped bit inside an int, for example, gives another valid graph, and that
                // graph must encode to the changed bytes.
                EXPECT_EQ(EncodeGraph(out), changed) << "byte " << i << " mask " << int(mask);
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(ObjectGraphTest, MalformedInputs) {
    // One class "C" with a single member of the given type, then `nodes`.
    auto oneClass = [](uint8_t type) {
        // Stops after the class table, so each case still has to add a node count and the nodes.
        // The type bytes are 1 for int, 2 for bool, 3 for string and 4 for a reference.
        Bytes b;
        b.Header().U32(1).Str("C").U32(1).Str("m").U8(type);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // expected error text, or a prefix of it
    };
    // Counts fail in two ways. A class count of 4000 is reported as truncated because the input is
    // far too short for it, while 2147483648 is refused as over the limit. In "reference one past
    // end" there are two nodes, so ids 0 and 1 are valid and node 1 fails on reference 2. The
    // bytes ED A0 80 would encode a surrogate and C0 80 is an overlong NUL; neither is valid
    // UTF-8.
    const std::vector<Case> cases = {
        {"empty", {}, "truncated"},
        {"bad magic", Bytes().U8('K').U8('H').U8('O').U8('X').U32(1).U32(0).U32(0).b, "bad magic"},
        {"future version", Bytes().U8('K').U8('H').U8('O').U8('G').U32(2).U32(0).U32(0).b, "unsupported version 2"},
        {"huge class count", Bytes().Header().U32(4000).U32(0).b, "truncated: class count 4000"},
        {"class count over limit", Bytes().Header().U32(1u << 31).b, "too many classes (2147483648)"},
        {"huge member count", Bytes().Header().U32(1).Str("C").U32(1000).b, "truncated: member count 1000"},
        {"member count over limit", Bytes().Header().U32(1).Str("C").U32(0x80000000).b,
         "class C: too many members (2147483648)"},
        {"huge name length", Bytes().Header().U32(1).U32(0xFFFFFFF0).U32(0).U32(0).b, "truncated"},
        {"empty class name", Bytes().Header().U32(1).Str("").U32(0).U32(0).b, "class 0: empty name"},
        {"long class name", Bytes().Header().U32(1).Str(std::string(256, 'c')).U32(0).U32(0).b,
         "class 0: name too long"},
        {"duplicate class", Bytes().Header().U32(2).Str("C").U32(0).Str("C").U32(0).U32(0).b, "duplicate class C"},
        {"duplicate member", Bytes().Header().U32(1).Str("C").U32(2).Str("m").U8(1).Str("m").U8(2).U32(0).b,
         "class C: duplicate member m"},
        {"unknown member type", oneClass(9).U32(0).b, "class C: unknown type 9 of m"},
        {"zero member type", oneClass(0).U32(0).b, "class C: unknown type 0 of m"},
        {"no nodes", oneClass(1).U32(0).b, "no root node"},
        {"huge node count", oneClass(1).U32(0x7FFFFFFF).U8(1).U32(0).U32(0).b, "truncated: node count 2147483647"},
        {"unknown node kind", oneClass(1).U32(1).U8(7).U32(0).b, "node 0: unknown kind 7"},
        {"unknown class", oneClass(1).U32(1).U8(1).U32(1).U32(0).b, "node 0: unknown class 1"},
        {"bool not 0 or 1", oneClass(2).U32(1).U8(1).U32(0).U8(2).b, "node 0: bad bool 2 in m"},
        {"unknown reference", oneClass(4).U32(1).U8(1).U32(0).U32(17).b, "node 0: unknown reference 17"},
        {"reference one past end", oneClass(4).U32(2).U8(1).U32(0).U32(1).U8(1).U32(0).U32(2).b,
         "node 1: unknown reference 2"},
        {"array ref unknown", oneClass(1).U32(1).U8(3).U32(2).U32(0).U32(5).b, "node 0: unknown reference 5"},
        {"huge array count", oneClass(1).U32(1).U8(3).U32(0x40000000).U32(0).b, "truncated: array count 1073741824"},
        {"huge string length", oneClass(1).U32(1).U8(2).U32(0x7FFFFFFF).U32(0).b, "truncated"},
        {"string not utf-8", oneClass(1).U32(1).U8(2).Str("\xED\xA0\x80").b, "node 0: string not UTF-8"},
        {"inline string not utf-8", oneClass(3).U32(1).U8(1).U32(0).Str("\xFF").b, "node 0: m not UTF-8"},
        {"overlong utf-8", oneClass(1).U32(1).U8(2).Str("\xC0\x80").b, "node 0: string not UTF-8"},
        {"trailing bytes", oneClass(1).U32(1).U8(1).U32(0).U32(5).U8(0).b, "trailing bytes"},
        {"too large", std::vector<uint8_t>(kGraphMaxInputBytes + 1, 0), "too large"},
    };
    for (const Case& c : cases) {
        ObjectGraph out;
        std::string error;
        EXPECT_FALSE(DecodeGraph(c.bytes, out, error)) << c.name;
        // Matches only at the start of the message, so a short reason such as "truncated" also
        // accepts messages that add details.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.name << ": got \"" << error << "\"";
    }
}

TEST(ObjectGraphTest, ReferencesAnywhereInTheTableAreValid) {
    // Forward references (root first) and cycles are part of the model; only unknown ids fail.
    const std::vector<uint8_t> bytes = Bytes()
                                           .Header()
                                           .U32(1)
                                           .Str("C")
                                           .U32(1)
                                           .Str("m")
                                           .U8(4)
                                           .U32(3)
                                           .U8(1)
                                           .U32(0)
                                           .U32(2)  // root -> node 2 (forward)
                                           .U8(1)
                                           .U32(0)
                                           .U32(1)  // node 1 -> itself
                                           .U8(3)
                                           .U32(2)
                                           .U32(0)
                                           .U32(1)  // array -> root, node 1
                                           .b;
    ObjectGraph out;
    std::string error;
    ASSERT_TRUE(DecodeGraph(bytes, out, error)) << error;
    // Node 1 holds its own id. Code that walks a decoded graph must therefore expect cycles and
    // not simply recurse along references.
    EXPECT_EQ(std::get<NodeRef>(out.Nodes()[1].values[0]), NodeRef{1});
    // Validate has to agree with the decoder here, otherwise a graph that was loaded could not be
    // encoded again.
    EXPECT_TRUE(out.Validate(error)) << error;
}

}  // namespace
}  // namespace kh
