// Building the content schema from the registry.
#include "engine/scene/ContentSchema.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/LayerNames.h"

namespace kh {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Builds one JSON Schema whose parts sit under $defs and point to each other by $ref, which lets
// objects hold children of their own kind. ContentSchema makes a SchemaBuilder for a single Build
// call. Build fills defs_ with names found in the content folder and with the registry's types,
// enums and operations, then returns a root that picks the file kind by its keys. Fields, Value
// and Reference turn reflected types into schema pieces. The keys they refer to must match those
// Build writes, while the order of writing is free, since a $ref is only text here.
json Ref(const std::string& def) { return {{"$ref", "#/$defs/" + def}}; }
// Equal bounds fix the length: Numbers(3) takes [1, 2, 3] but neither two nor four numbers.
json Numbers(int n) { return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}}; }
// An empty set gives a plain string, because an enum without values would refuse every name. The
// set also keeps the list sorted and free of duplicates.
json Strings(const std::set<std::string>& names) {
    if (names.empty()) return {{"type", "string"}};
    return {{"enum", json(std::vector<std::string>(names.begin(), names.end()))}};
}
// Refuses keys that are not in `properties`, so a misspelled key is flagged. JSON Schema looks
// only at the `properties` beside additionalProperties, so a key refined later through allOf must
// be listed here as well.
json Closed(json properties, std::vector<std::string> required = {}) {
    json o = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty()) o["required"] = required;
    return o;
}

// File stems of <root>/<folder>/*.json, or the names of its subfolders.
std::set<std::string> NamesIn(const std::string& folder, bool folders) {
    std::set<std::string> out;
    std::error_code ec;
    // A missing folder sets ec and the loop does not start; the empty set then makes Strings
    // accept any name.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (folders && it->is_directory(ec)) out.insert(it->path().filename().string());
        if (!folders && it->path().extension() == ".json") out.insert(it->path().stem().string());
    }
    return out;
}

class SchemaBuilder {
public:
    SchemaBuilder(const TypeRegistry& r, const std::string& root) : registry_(r), root_(root) {}

    json Build() {
        LayerNames layers;
        std::string error;
        std::set<std::string> layerNames;
        // If layers.json does not load, the set stays empty and any layer name is accepted. Layers
        // without a name are left out.
        if (layers.LoadFile(root_ + "/layers.json", error))
            for (int i = 0; i < kLayerCount; ++i)
                if (!layers.NameOf(i).empty()) layerNames.insert(layers.NameOf(i));

        defs_["layer"] = Strings(layerNames);
        defs_["LayerMask"] = {{"type", "array"}, {"items", Ref("layer")}};
        defs_["Vector2"] = Numbers(2);
        defs_["Vector3"] = Numbers(3);
        defs_["Color"] = {
            {"anyOf",
             json::array({{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                          {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}}})}};
        // Three numbers in an array, or an object such as {"quat": [0, 0, 0, 1]}; the JSON type
        // tells the two forms apart.
        defs_["Quaternion"] = {{"anyOf", json::array({Numbers(3), Closed({{"quat", Numbers(4)}}, {"quat"})})}};
        defs_["transform"] = Closed(
            {{"position", Ref("Vector3")}, {"rotation", Ref("Quaternion")}, {"scale", Ref("Vector3")}});
        // An id may hold neither ':' nor '/', because a reference uses ':' before a type and '/'
        // to step into a prefab instance.
        defs_["id"] = {{"type", "string"}, {"pattern", "^[^:/]+$"}};
        // "#id" or "#id:Type"; "#instance/inner" reaches into a prefab instance.
        defs_["reference"] = {{"type", "string"}, {"pattern", "^#[^:]+(:[A-Za-z_][A-Za-z0-9_]*)?$"}};
        // Unlike a reference this takes no ":Type" suffix, and null is allowed.
        defs_["SceneObject"] = {
            {"anyOf", json::array({{{"type", "string"}, {"pattern", "^#[^:]+$"}}, {{"type", "null"}}})}};

        // The schema sees a target only as text and cannot tie a call to the target's type, so the
        // operations of every type go into one set. The empty schema for "arg" accepts any value.
        std::set<std::string> operations;
        for (const TypeInfo* t : registry_.All())
            for (const auto& op : t->ops) operations.insert(op->name);
        defs_["EventList"] = {
            {"type", "array"},
            {"items", Closed({{"target", Ref("reference")}, {"call", Strings(operations)}, {"arg", json::object()}},
                             {"target", "call"})}};

        for (const auto& [_, e] : registry_.Enums()) {
            std::vector<std::string> names;
            for (const auto& [n, v] : e.values) names.push_back(n);
            // A value is written by name or as an integer; the integer is not limited to the
            // listed values.
            defs_["enum." + e.name] = {{"anyOf", json::array({{{"enum", names}}, {{"type", "integer"}}})}};
        }

        std::set<std::string> components;
        json componentCases = json::array(), overrideCases = json::array();
        for (const TypeInfo* t : registry_.All()) {
            if (t->kind == TypeKind::Record) defs_["record." + t->name] = Fields(*t);
            // A component type without a factory cannot be named in "type" and gets no fields
            // definition. The loop below still gives it a "ref." definition, since a field may
            // refer to it.
            if (t->kind != TypeKind::Component || !t->factory) continue;
            components.insert(t->name);
            defs_["fields." + t->name] = Fields(*t);
            componentCases.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}}},
                                      {"then", {{"properties", {{"fields", Ref("fields." + t->name)}}}}}});
            // The `required` inside this `if` matters: `properties` also matches when the key is
            // absent, so an override without "component" would otherwise have to fit the fields of
            // every component type at once. The component cases above need no such guard, because
            // "type" is required there.
            overrideCases.push_back(
                {{"if", {{"properties", {{"component", {{"const", t->name}}}}}, {"required", {"component"}}}},
                 {"then", {{"properties", {{"fields", Ref("fields." + t->name)}}}}}});
        }
        // Value sends each registered type that is not a record to "ref." plus its name, so this
        // loop must cover them all, with or without a factory.
        for (const TypeInfo* t : registry_.All())
            if (t->kind != TypeKind::Record) defs_["ref." + t->name] = Reference(*t);

        json component = Closed({{"type", Strings(components)},
                                 {"enabled", {{"type", "boolean"}}},
                                 {"comment", {{"type", "string"}}},
                                 {"fields", {{"type", "object"}}}},
                                {"type"});
        // Closed admits "fields" as a plain object; the case whose type matches then checks what
        // is inside it.
        component["allOf"] = componentCases;
        defs_["component"] = component;

        const json comment = {{"type", "string"}};
        defs_["levels"] = Closed({{"folder", Strings(NamesIn(root_ + "/levels", true))},
                                  {"component", Strings(components)},
                                  {"field", {{"type", "string"}}},
                                  {"indexField", {{"type", "string"}}},
                                  {"rootField", {{"type", "string"}}},
                                  {"comment", comment}},
                                 {"folder", "component", "field", "indexField", "rootField"});
        defs_["object"] = Closed({{"id", Ref("id")},
                                  {"name", {{"type", "string"}}},
                                  {"comment", comment},
                                  {"tag", {{"type", "string"}}},
                                  {"layer", Ref("layer")},
                                  {"active", {{"type", "boolean"}}},
                                  {"transform", Ref("transform")},
                                  {"components", {{"type", "array"}, {"items", Ref("component")}}},
                                  {"children", {{"type", "array"}, {"items", Ref("entry")}}},
                                  {"levels", Ref("levels")}});
        json override = Closed({{"object", {{"type", "string"}}},
                                {"name", {{"type", "string"}}},
                                {"comment", comment},
                                {"active", {{"type", "boolean"}}},
                                {"tag", {{"type", "string"}}},
                                {"layer", Ref("layer")},
                                {"transform", Ref("transform")},
                                {"component", Strings(components)},
                                {"enabled", {{"type", "boolean"}}},
                                {"fields", {{"type", "object"}}}});
        override["allOf"] = overrideCases;
        defs_["override"] = override;
        // An instance has no "components" or "children" of its own; changes to what the prefab
        // holds go through "overrides".
        defs_["prefabInstance"] = Closed({{"prefab", Strings(NamesIn(root_ + "/prefabs", false))},
                                          {"id", Ref("id")},
                                          {"name", {{"type", "string"}}},
                                          {"comment", comment},
                                          {"active", {{"type", "boolean"}}},
                                          {"transform", Ref("transform")},
                                          {"overrides", {{"type", "array"}, {"items", Ref("override")}}}},
                                         {"prefab"});
        // The "prefab" key alone decides the shape, so a faulty instance is judged as an instance
        // and not as an object too. Objects list entries as children, which closes the recursion.
        defs_["entry"] = {{"if", {{"type", "object"}, {"required", {"prefab"}}}},
                          {"then", Ref("prefabInstance")},
                          {"else", Ref("object")}};
        defs_["sceneFile"] = Closed({{"comment", comment}, {"objects", {{"type", "array"}, {"items", Ref("entry")}}}},
                                    {"objects"});
        // A level holds exactly one top-level entry, and its index starts at 0.
        defs_["levelFile"] = Closed(
            {{"comment", comment},
             {"index", {{"type", "integer"}, {"minimum", 0}}},
             {"objects", {{"type", "array"}, {"items", Ref("entry")}, {"minItems", 1}, {"maxItems", 1}}}},
            {"index", "objects"});
        // Keys are the layer numbers 0 to 31 without leading zeros: "7" and "31" match, "07" and
        // "32" do not.
        defs_["layersFile"] = Closed(
            {{"comment", comment},
             {"layers",
              {{"type", "object"},
               {"propertyNames", {{"pattern", "^([0-9]|[12][0-9]|3[01])$"}}},
               {"additionalProperties", {{"type", "string"}, {"pattern", "^[A-Za-z0-9_]+$"}}}}}},
            {"layers"});

        // The keys are tried in order: "layers", then "index", then a scene or prefab. An empty
        // object therefore ends at sceneFile and fails for want of "objects".
        return {
            {"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "Kinhold content file"},
            {"description", "A scene or prefab ({objects}), a level ({index, objects}) or the layer names ({layers})."},
            {"if", {{"required", {"layers"}}}},
            {"then", Ref("layersFile")},
            {"else", {{"if", {{"required", {"index"}}}}, {"then", Ref("levelFile")}, {"else", Ref("sceneFile")}}},
            {"$defs", defs_}};
    }

private:
    // No field is required, so content may leave out any of them, but a name that is not among the
    // type's fields is refused.
    json Fields(const TypeInfo& t) {
        json properties = json::object();
        t.ForEachField([&](const FieldInfo& f) { properties[f.name] = Value(f.typeName ? f.typeName() : f.type); });
        return Closed(properties);
    }

    // A field's value from its type's name, as the field codecs read it.
    json Value(const std::string& type) {
        // Peels one "[]" at a time: "int[][]" becomes an array of Value("int[]"), which is an
        // array of integers. The size test keeps a bare "[]" from leaving an empty type name.
        if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
            return {{"type", "array"}, {"items", Value(type.substr(0, type.size() - 2))}};
        if (type == "bool") return {{"type", "boolean"}};
        if (type == "int") return {{"type", "integer"}};
        if (type == "float") return {{"type", "number"}};
        if (type == "string") return {{"type", "string"}};
        // Each name here needs a definition of the same name in Build, or the $ref would point at
        // nothing.
        if (type == "Vector2" || type == "Vector3" || type == "Color" || type == "Quaternion" || type == "EventList" ||
            type == "LayerMask" || type == "SceneObject")
            return Ref(type);
        for (const auto& [_, e] : registry_.Enums())
            if (e.name == type) return Ref("enum." + type);
        // A record is referred to and not expanded in place, so a record that contains its own
        // type does not recurse forever.
        if (const TypeInfo* t = registry_.Find(type))
            return Ref(t->kind == TypeKind::Record ? "record." + type : "ref." + type);
        return json::object();  // a type the registry cannot describe: anything goes
    }

    // "#id" (the first fitting component) or "#id:T" for T or a type derived from it.
    json Reference(const TypeInfo& t) {
        // For T with one derived type U the names give "^#[^:]+(:(T|U))?$", so "#door" and
        // "#door:U" fit. Sorting keeps the text the same whatever order the registry lists its
        // types in.
        std::vector<std::string> names;
        for (const TypeInfo* other : registry_.All())
            if (other->IsA(&t)) names.push_back(other->name);
        std::sort(names.begin(), names.end());
        std::string alternatives;
        for (const auto& n : names) alternatives += (alternatives.empty() ? "" : "|") + n;
        return {{"anyOf", json::array({{{"type", "string"}, {"pattern", "^#[^:]+(:(" + alternatives + "))?$"}},
                                       {{"type", "null"}}})}};
    }

    const TypeRegistry& registry_;
    std::string root_;
    json defs_ = json::object();
};

}  // namespace

json ContentSchema(const TypeRegistry& registry, const std::string& contentRoot) {
    return SchemaBuilder(registry, contentRoot).Build();
}

}  // namespace kh
