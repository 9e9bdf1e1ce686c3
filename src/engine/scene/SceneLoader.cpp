// Building scene objects from scene files.
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/base/ContentFile.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/SceneManager.h"

namespace kh {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxSceneBytes = 16u << 20;
constexpr int kMaxPrefabDepth = 8;
constexpr int kMaxObjectDepth = 64;
// Arrays and objects in one file: room for the deepest objects and their field values, and a
// bound on every walk over a document.
constexpr int kMaxJsonDepth = 256;
constexpr size_t kShortPathHead = 3, kShortPathTail = 4;

// Carries a finished message, file and place included, from any depth of the build up to
// BuildSceneObjects.
struct LoadFailure {
    std::string message;
};

// Only these keys may appear in a JSON object; anything else is a typing error worth reporting.
template <size_t N>
std::optional<std::string_view> UnknownKey(JsonTree::Node j, const char* const (&known)[N]) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }))
            return it.key();
    return std::nullopt;
}

// The three floats of a position or a scale, refused as the Vector3 field reader refuses them.
Vec3 ReadVec3(JsonTree::Node j) {
    if (!j.is_array() || j.size() != 3) throw FieldError("expected a list of 3 numbers");
    Vec3 v;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) throw FieldError("expected a list of 3 numbers");
        (&v.x)[i] = j[i].number();
    }
    return v;
}

// "A/B/C/.../W/X/Y/Z" for a path of many names, so the error about a deep tree stays one line.
std::string ShortPath(const std::string& path) {
    std::vector<size_t> slashes;
    for (size_t i = path.find('/'); i != std::string::npos; i = path.find('/', i + 1)) slashes.push_back(i);
    if (slashes.size() < kShortPathHead + kShortPathTail + 2) return path;
    return path.substr(0, slashes[kShortPathHead - 1]) + "/..." +
           path.substr(slashes[slashes.size() - kShortPathTail]) + " (" + std::to_string(slashes.size() + 1) +
           " levels)";
}

// The line where the text first nests arrays and objects deeper than `limit`, or 0.
size_t LineTooDeep(const std::string& text, int limit) {
    int depth = 0;
    size_t line = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return line;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return 0;
}

bool ParseDocument(SceneDocument& doc, std::string& error, bool level) {
    // Too deep anywhere in the text is the error, even where the text is broken further on: the
    // parse stops at the first level too deep, and only a refused text is scanned for the line.
    const auto tooDeep = [&] {
        const size_t line = LineTooDeep(doc.text, kMaxJsonDepth);
        if (line)
            error = doc.path + ": line " + std::to_string(line) + ": lists and objects nested deeper than " +
                    std::to_string(kMaxJsonDepth) + " levels";
        return line != 0;
    };
    try {
        if (!doc.tree.Parse(doc.text, kMaxJsonDepth)) {
            if (!tooDeep()) error = doc.path + ": lists and objects nested too deep";  // the scan always finds it
            return false;
        }
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers too large for a double
        if (!tooDeep()) error = doc.path + ": " + e.what();
        return false;
    }
    const JsonTree::Node root = doc.tree.root();
    if (!root.is_object() || !root["objects"].is_array()) {
        error = doc.path + (level ? ": a level file is {\"index\": N, \"objects\": [one object]}"
                                  : ": a scene file is {\"objects\": [...]}");
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects" && it.key() != "comment" && !(level && it.key() == "index")) {
            error = doc.path + ": unknown key '" + CutForLog(it.key()) + "'";
            return false;
        }
    if (level) {
        const JsonTree::Node index = root["index"];
        if (!index.is_number_integer() || index.integer() < 0 || index.integer() > 9999) {
            error = doc.path + ": 'index' must be the level's number, a whole number from 0";
            return false;
        }
        if (root["objects"].size() != 1) {
            error = doc.path + ": a level file holds exactly one root object, the level's own";
            return false;
        }
    }
    return true;
}

class SceneBuildContext : public LoadContext {
public:
    SceneBuildContext(Engine& engine, const SceneDocument& doc, SceneLoadObserver* observer)
        : engine_(engine), observer_(observer), file_(&doc.path) {}

    EngineObject* Resolve(const std::string& ref) override {
        if (ref.size() < 2 || ref[0] != '#')
            throw FieldError("a reference is \"#id\" or \"#id:Type\", not '" + CutForLog(ref) + "'");
        const size_t colon = ref.find(':');
        // Inside a prefab, ids are the prefab's own; outside, "#instance/inner" reaches into one.
        const std::string id = *scope_ + ref.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        auto it = ids_.find(id);
        if (it == ids_.end()) throw FieldError("unknown reference '" + CutForLog(ref) + "'");
        SceneObject* o = it->second;
        if (colon == std::string::npos) return o;
        const std::string typeName = ref.substr(colon + 1);
        const TypeInfo* want = FindType(typeName);
        if (!want) throw FieldError("unknown type '" + CutForLog(typeName) + "' in '" + CutForLog(ref) + "'");
        for (const auto& c : o->components())
            if (c->type() && c->type()->IsA(want)) return c.get();
        throw FieldError("object '" + CutForLog(o->Path()) + "' has no " + CutForLog(typeName) + " (in '" +
                         CutForLog(ref) + "')");
    }
    TypeRegistry& registry() override { return Registry(); }
    int Layer(const std::string& name) override {
        LayerNames& names = engine_.Service<LayerNames>();
        const int n = names.Find(name);
        if (n >= 0) return n;
        if (!names.error().empty()) throw FieldError("unknown layer '" + CutForLog(name) + "': " + names.error());
        throw FieldError("unknown layer '" + CutForLog(name) + "' (" + engine_.contentRoot() +
                         "/layers.json names the layers)");
    }

    // Pass 1: objects, transforms and empty components. `depth` counts objects from the root, 1
    // for a root. `rename` is the name a prefab instance gives its root, so errors inside show the
    // path as placed.
    SceneObject* Create(JsonTree::Node j, SceneObject* parent, int depth, const std::string* rename = nullptr) {
        if (!j.is_object()) FailAt(parent, "an object must be a JSON object");
        if (j.contains("prefab")) return CreatePrefab(j, parent, depth, rename);
        std::string name = "Object";
        const JsonTree::Node nameValue = j["name"];
        if (rename) {
            name = *rename;
        } else if (nameValue.exists()) {
            if (!nameValue.is_string()) FailAt(parent, "'name' must be a string");
            name = nameValue.str();
        }
        if (depth > kMaxObjectDepth)
            FailIn(
                parent, name,
                "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels ('children' in 'children')");
        static const char* const kKeys[] = {"id",        "name",       "tag",      "layer",  "active",
                                            "transform", "components", "children", "levels", "comment"};
        if (const auto key = UnknownKey(j, kKeys)) FailIn(parent, name, "unknown key '" + CutForLog(*key) + "'");
        if (const JsonTree::Node comment = j["comment"]; comment.exists() && !comment.is_string())
            FailIn(parent, name, "'comment' must be a string");
        SceneObject* o = engine_.CreateStagedObject(std::move(name), parent);
        if (!parent) roots_.push_back(o);
        if (const JsonTree::Node idValue = j["id"]; idValue.exists()) {
            if (!idValue.is_string() || idValue.str().empty()) FailAt(o, "'id' must be a non-empty string");
            const std::string_view id = idValue.str();
            if (id.find(':') != std::string::npos) FailAt(o, "'id' may not contain ':'");
            if (id.find('/') != std::string::npos) FailAt(o, "'id' may not contain '/'");
            if (!ids_.emplace(*scope_ + std::string(id), o).second) FailAt(o, "duplicate id '" + CutForLog(id) + "'");
        }
        ReadObjectKeys(j, *o, *o, kNoPrefix);
        if (const JsonTree::Node comps = j["components"]; comps.exists()) {
            if (!comps.is_array()) FailAt(o, "'components' must be a list");
            for (const JsonTree::Node c : comps) {
                const JsonTree::Node typeValue = c["type"];
                if (!c.is_object() || !typeValue.is_string()) FailAt(o, "a component needs a \"type\"");
                const std::string_view typeName = typeValue.str();
                const TypeInfo* type = FindType(typeName);
                if (!type || type->kind != TypeKind::Component)
                    FailAt(o, "unknown component type '" + CutForLog(typeName) + "'");
                if (!type->factory) FailAt(o, "'" + type->name + "' cannot be placed in a scene");
                JsonTree::Node enabled, fields, comment;
                for (auto it = c.begin(); it != c.end(); ++it) {
                    const std::string_view key = it.key();
                    if (key == "enabled") enabled = it.value();
                    else if (key == "fields") fields = it.value();
                    else if (key == "comment") comment = it.value();
                    else if (key != "type")
                        FailAt(o, type->name + ": unknown key '" + CutForLog(key) + "' (fields go under \"fields\")");
                }
                if (comment.exists() && !comment.is_string()) FailAt(o, type->name + ": 'comment' must be a string");
                std::unique_ptr<Component> comp = type->factory();
                Component* raw = comp.get();
                o->AddComponent(std::move(comp));
                if (enabled.exists()) {
                    if (!enabled.is_boolean()) FailAt(o, type->name + ": 'enabled' must be true or false");
                    raw->SetEnabled(enabled.boolean());
                }
                if (fields.exists() && !fields.is_object()) FailAt(o, type->name + ": 'fields' must be an object");
                pending_.push_back(
                    Pending{raw, type, fields, FieldSource{{}, nullptr, scope_, file_, o, &kNoPrefix}, {}});
            }
        }
        if (const JsonTree::Node children = j["children"]; children.exists()) {
            if (!children.is_array()) FailAt(o, "'children' must be a list");
            for (const JsonTree::Node ch : children) Create(ch, o, depth + 1);
        }
        if (const JsonTree::Node levels = j["levels"]; levels.exists()) CreateLevels(levels, *o, depth);
        return o;
    }
    // Pass 2: fields, once every id in the file is known.
    void FillFields() {
        const std::function<EngineObject*(const std::string&)> resolve = [this](const std::string& r) {
            return Resolve(r);
        };
        nlohmann::json converted;
        for (const auto& p : pending_) {
            // The written fields and the overrides, both in name order, merged; an override wins.
            size_t written = 0, overridden = 0;
            FieldSource source = p.written;
            while (written < p.fields.size() || overridden < p.overrides.size()) {
                std::string_view name;
                const bool takeOverride = written == p.fields.size() ||
                                          (overridden < p.overrides.size() &&
                                           p.overrides[overridden].first <= p.fields.key(written));
                if (takeOverride) {
                    if (written < p.fields.size() && p.overrides[overridden].first == p.fields.key(written)) ++written;
                    name = p.overrides[overridden].first;
                    source = p.overrides[overridden++].second;
                } else {
                    name = p.fields.key(written);
                    source = p.written;
                    source.value = p.fields[written++];
                }
                scope_ = source.scope;
                file_ = source.file;
                const FieldInfo* f = p.type->FindField(name);
                if (!f)
                    FailAt(source.object, *source.prefix + p.type->name + ": unknown field '" + CutForLog(name) + "'");
                // Field readers take nlohmann values: one field's value at a time is made one.
                if (!source.built) converted = source.value.ToJson();
                const nlohmann::json& value = source.built ? *source.built : converted;
                try {
                    f->read(static_cast<void*>(static_cast<EngineObject*>(p.component)), value, *this);
                } catch (const FieldError& e) {
                    FailAt(source.object, *source.prefix + p.type->name + "." + f->name + ": " + e.what());
                } catch (const nlohmann::json::exception& e) {
                    FailAt(source.object, *source.prefix + p.type->name + "." + f->name + ": " + e.what());
                }
                if (observer_ && observer_->onField) {
                    const std::string objectPath = source.object->Path();
                    observer_->onField(FieldUse{*source.file, objectPath, *p.type, f->name, value, resolve});
                }
            }
        }
    }

    std::vector<SceneObject*>& roots() { return roots_; }

    [[noreturn]] void Fail(const std::string& objectPath, const std::string& message) {
        if (objectPath.empty()) throw LoadFailure{*file_ + ": " + message};
        throw LoadFailure{*file_ + ": object '" + CutForLog(ShortPath(objectPath)) + "': " + message};
    }
    // Paths are only built for the error: `at` names the object, null for the file itself.
    [[noreturn]] void FailAt(const SceneObject* at, const std::string& message) {
        Fail(at ? at->Path() : std::string(), message);
    }
    // For an object not made yet: `name` under `parent`.
    [[noreturn]] void FailIn(const SceneObject* parent, const std::string& name, const std::string& message) {
        Fail(parent ? parent->Path() + "/" + name : name, message);
    }

private:
    // Where one field's value comes from: the object's own file, or an override written around a
    // prefab instance (whose references then resolve where the instance is placed).
    struct FieldSource {
        JsonTree::Node value;
        const nlohmann::json* built;  // a value the loader made (the levels' list), else null
        const std::string* scope;
        const std::string* file;
        const SceneObject* object;  // the object errors name
        const std::string* prefix;  // "override of 'Inner/Path': " for overridden values
    };
    // Field names point into the documents (or at the field's own name), which outlive the load.
    using FieldList = std::vector<std::pair<std::string_view, FieldSource>>;
    struct Pending {
        Component* component;
        const TypeInfo* type;
        JsonTree::Node fields;  // as written with the component: read in name order, as JSON objects list them
        FieldSource written;    // where those come from (its value unused)
        FieldList overrides;    // in name order too; each replaces the written field of its name
    };
    static inline const std::string kNoPrefix;

    // A later value for a field (an override, the levels' list) replaces the earlier one in place.
    static void SetField(FieldList& fields, std::string_view name, const FieldSource& source) {
        auto it = std::lower_bound(fields.begin(), fields.end(), name,
                                   [](const auto& entry, std::string_view n) { return entry.first < n; });
        if (it != fields.end() && it->first == name) it->second = source;
        else fields.insert(it, {name, source});
    }
    static bool HasField(const FieldList& fields, std::string_view name) {
        return std::any_of(fields.begin(), fields.end(), [&](const auto& entry) { return entry.first == name; });
    }
    // Only overrides and levels look a component up, so the index is brought up to date when they
    // do: a scene without them never builds it.
    size_t PendingIndex(const Component& c) {
        for (; indexed_ < pending_.size(); ++indexed_) pendingOf_.emplace(pending_[indexed_].component, indexed_);
        return pendingOf_.at(&c);
    }
    // Type names repeat across a scene: each is looked up in the registry once per load.
    const TypeInfo* FindType(std::string_view name) {
        if (auto it = types_.find(name); it != types_.end()) return it->second;
        const TypeInfo* type = Registry().Find(name);
        // Keys must outlive the load: the registry's own name, or a copy for an unknown one.
        const std::string_view key = type ? std::string_view(type->name)
                                          : std::string_view(unknownNames_.emplace_back(name));
        types_.emplace(key, type);
        return type;
    }

    // tag, layer, active and transform: what an object and an override may both set.
    // `at` is the object errors name: `o` itself, or the instance root of an override.
    void ReadObjectKeys(JsonTree::Node j, SceneObject& o, const SceneObject& at, const std::string& prefix) {
        if (const JsonTree::Node tag = j["tag"]; tag.exists()) {
            if (!tag.is_string()) FailAt(&at, prefix + "'tag' must be a string");
            o.tag = tag.str();
        }
        if (const JsonTree::Node layer = j["layer"]; layer.exists()) {
            if (!layer.is_string())
                FailAt(&at, prefix + "'layer' must be a layer name (" + engine_.contentRoot() + "/layers.json)");
            try {
                o.layer = Layer(std::string(layer.str()));
            } catch (const FieldError& e) {
                FailAt(&at, prefix + "layer: " + e.what());
            }
        }
        if (const JsonTree::Node active = j["active"]; active.exists()) {
            if (!active.is_boolean()) FailAt(&at, prefix + "'active' must be true or false");
            o.SetActive(active.boolean());
        }
        if (const JsonTree::Node transform = j["transform"]; transform.exists())
            ReadTransform(transform, o, at, prefix);
    }

    void ReadTransform(JsonTree::Node t, SceneObject& o, const SceneObject& at, const std::string& prefix) {
        if (!t.is_object()) FailAt(&at, prefix + "'transform' must be an object");
        try {
            for (auto it = t.begin(); it != t.end(); ++it) {
                if (it.key() == "position") {
                    o.transform().SetLocalPosition(ReadVec3(it.value()));
                } else if (it.key() == "rotation") {
                    Quat q;
                    FieldCodec<Quat>::Read(it.value().ToJson(), q, *this);
                    o.transform().SetLocalRotation(q);
                } else if (it.key() == "scale") {
                    o.transform().SetLocalScale(ReadVec3(it.value()));
                } else {
                    FailAt(&at, prefix + "transform: unknown key '" + CutForLog(it.key()) + "'");
                }
            }
        } catch (const FieldError& e) {
            FailAt(&at, prefix + "transform: " + e.what());
        }
    }

    // Each prefab file is read once per load, however many instances it has.
    const SceneDocument& PrefabDocument(const std::string& name, const SceneObject* parent) {
        auto it = prefabDocs_.find(name);
        if (it != prefabDocs_.end()) return *it->second;
        auto doc = std::make_unique<SceneDocument>();
        std::string error;
        if (!ReadSceneText(engine_.contentRoot() + "/prefabs/" + name + ".json", *doc, error) ||
            !ParseSceneText(*doc, error))
            FailAt(parent, "prefab '" + name + "': " + error);
        if (doc->tree.root()["objects"].size() != 1)
            FailAt(parent, "prefab '" + name + "' must have exactly one root object");
        return *prefabDocs_.emplace(name, std::move(doc)).first->second;
    }

    // {"prefab": "Name", "id"?, "name"?, "active"?, "transform"?, "overrides"?}: the one root of
    // content/prefabs/Name.json placed here, its ids reachable from outside as "#id/inner".
    SceneObject* CreatePrefab(JsonTree::Node j, SceneObject* parent, int depth, const std::string* rename) {
        static const char* const kKeys[] = {"prefab", "id", "name", "active", "transform", "overrides", "comment"};
        if (const auto key = UnknownKey(j, kKeys))
            FailAt(parent, "prefab instance: unknown key '" + CutForLog(*key) + "'");
        if (!j["prefab"].is_string()) FailAt(parent, "'prefab' must be a name");
        const JsonTree::Node nameValue = j["name"];
        if (nameValue.exists() && !nameValue.is_string()) FailAt(parent, "prefab instance: 'name' must be a string");
        // A prefab whose root is itself an instance: the outermost name wins.
        std::string instanceName;
        if (rename) instanceName = *rename;
        else if (nameValue.exists()) instanceName = nameValue.str();
        const std::string* rootName = rename || nameValue.exists() ? &instanceName : nullptr;
        const std::string name(j["prefab"].str());
        if (!SceneManager::IsValidName(name)) FailAt(parent, "'" + CutForLog(name) + "' is not a prefab name");
        if (depth_ >= kMaxPrefabDepth) FailAt(parent, "prefabs nested deeper than 8 (a prefab that holds itself?)");
        const SceneDocument& doc = PrefabDocument(name, parent);
        std::string instanceId;
        if (const JsonTree::Node idValue = j["id"]; idValue.exists()) {
            if (!idValue.is_string() || idValue.str().empty()) FailAt(parent, "'id' must be a non-empty string");
            instanceId = idValue.str();
            if (instanceId.find_first_of("/:") != std::string::npos) FailAt(parent, "'id' may not contain '/' or ':'");
        } else {
            instanceId = "~prefab" + std::to_string(++anonymousInstances_);  // unreachable from outside
        }
        const std::string* outer = scope_;
        const std::string* outerFile = file_;
        scope_ = &scopes_.emplace_back(*outer + instanceId + "/");
        file_ = &doc.path;
        ++depth_;
        SceneObject* root = Create(doc.tree.root()["objects"][0], parent, depth, rootName);
        --depth_;
        scope_ = outer;
        file_ = outerFile;
        if (!ids_.emplace(*outer + instanceId, root).second)
            FailAt(parent, "duplicate id '" + CutForLog(instanceId) + "'");
        if (const JsonTree::Node active = j["active"]; active.exists()) {
            if (!active.is_boolean()) FailAt(root, "'active' must be true or false");
            root->SetActive(active.boolean());
        }
        if (const JsonTree::Node transform = j["transform"]; transform.exists())
            ReadTransform(transform, *root, *root, kNoPrefix);
        // Inner instances applied theirs while the prefab was built, so these, written further
        // out, win over them.
        if (const JsonTree::Node overrides = j["overrides"]; overrides.exists()) ApplyOverrides(overrides, *root);
        return root;
    }

    // The object at `inner` ("Model/Outfits/Casual") below `root`, by child names; "" is the root.
    SceneObject& FindInside(SceneObject& root, std::string_view inner, const std::string& rootPath,
                            const std::string& prefix) {
        SceneObject* at = &root;
        std::string walked = rootPath;
        size_t start = 0;
        while (start < inner.size()) {
            size_t slash = inner.find('/', start);
            if (slash == std::string::npos) slash = inner.size();
            const std::string_view name = inner.substr(start, slash - start);
            SceneObject* next = nullptr;
            for (SceneObject* c : at->children()) {
                if (c->name != name) continue;
                if (next)
                    Fail(rootPath,
                         prefix + "two children of '" + CutForLog(walked) + "' are named '" + CutForLog(name) + "'");
                next = c;
            }
            if (!next) Fail(rootPath, prefix + "no object '" + CutForLog(name) + "' under '" + CutForLog(walked) + "'");
            at = next;
            walked += "/";
            walked += name;
            start = slash + 1;
        }
        return *at;
    }

    // "overrides": [{"object": "Inner/Path", "component": "Type", "fields": {...}, "enabled": b},
    //               {"object": "Inner/Path", "name": s, "active": b, "tag": s, "layer": s, "transform": {...}}]
    void ApplyOverrides(JsonTree::Node list, SceneObject& root) {
        const std::string rootPath = root.Path();
        if (!list.is_array()) Fail(rootPath, "'overrides' must be a list");
        static const char* const kKeys[] = {"object", "name", "component", "fields",    "enabled",
                                            "active", "tag",  "layer",     "transform", "comment"};
        // Every path names an object as the prefab built it: all are found before any is renamed.
        std::vector<SceneObject*> targets;
        std::vector<const std::string*> prefixes;
        for (size_t i = 0; i < list.size(); ++i) {
            const JsonTree::Node e = list[i];
            const std::string at = "overrides[" + std::to_string(i) + "]: ";
            if (!e.is_object()) Fail(rootPath, at + "an override is an object");
            if (const auto key = UnknownKey(e, kKeys)) Fail(rootPath, at + "unknown key '" + CutForLog(*key) + "'");
            std::string_view inner;
            if (const JsonTree::Node object = e["object"]; object.exists()) {
                if (!object.is_string()) Fail(rootPath, at + "'object' must be a path such as \"Model/Head\"");
                inner = object.str();
            }
            // Kept for the load: the fields overridden here name their override in errors.
            prefixes.push_back(&scopes_.emplace_back(inner.empty() ? "override of the instance root: "
                                                                   : "override of '" + CutForLog(inner) + "': "));
            targets.push_back(&FindInside(root, inner, rootPath, *prefixes.back()));
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const JsonTree::Node e = list[i];
            const std::string& prefix = *prefixes[i];
            SceneObject& target = *targets[i];
            if (const JsonTree::Node newName = e["name"]; newName.exists()) {
                if (!newName.is_string() || !e.contains("object"))
                    Fail(rootPath,
                         prefix + "'name' renames an inner object (the instance's own \"name\" renames its root)");
                target.name = newName.str();
            }
            ReadObjectKeys(e, target, root, prefix);
            const JsonTree::Node component = e["component"], fields = e["fields"], enabled = e["enabled"];
            if (!component.exists()) {
                if (fields.exists() || enabled.exists())
                    Fail(rootPath, prefix + "'fields' and 'enabled' need a 'component'");
                continue;
            }
            if (!component.is_string()) Fail(rootPath, prefix + "'component' must be a type name");
            const std::string typeName(component.str());
            const TypeInfo* type = FindType(typeName);
            if (!type || type->kind != TypeKind::Component)
                Fail(rootPath, prefix + "unknown component type '" + CutForLog(typeName) + "'");
            if (!fields.exists() && !enabled.exists()) Fail(rootPath, prefix + typeName + ": nothing to override");
            Component* found = nullptr;
            for (const auto& c : target.components()) {
                if (!c->type() || !c->type()->IsA(type)) continue;
                if (found)
                    Fail(rootPath, prefix + "'" + CutForLog(target.Path()) + "' has more than one " + typeName +
                                       "; an override cannot tell them apart");
                found = c.get();
            }
            if (!found) Fail(rootPath, prefix + "'" + CutForLog(target.Path()) + "' has no " + typeName);
            if (enabled.exists()) {
                if (!enabled.is_boolean()) Fail(rootPath, prefix + typeName + ": 'enabled' must be true or false");
                found->SetEnabled(enabled.boolean());
            }
            if (!fields.exists()) continue;
            if (!fields.is_object()) Fail(rootPath, prefix + typeName + ": 'fields' must be an object");
            Pending& p = pending_[PendingIndex(*found)];
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                if (!p.type->FindField(it.key()))
                    Fail(rootPath, prefix + p.type->name + ": unknown field '" + CutForLog(it.key()) + "'");
                SetField(p.overrides, it.key(), FieldSource{it.value(), nullptr, scope_, file_, &root, prefixes[i]});
            }
        }
    }

    // "levels": {"folder": "Home", "component": "ActivityManager", "field": "Activity",
    //            "indexField": "Index", "rootField": "Activity"}
    // Every content/levels/Home/*.json becomes a child of this object, in the order of the levels'
    // indices, and joins the component's list field as {indexField: index, rootField: its root}.
    // Level files share this file's ids, so they reach the place's objects and it reaches theirs.
    void CreateLevels(JsonTree::Node spec, SceneObject& owner, int depth) {
        static const char* const kKeys[] = {"folder", "component", "field", "indexField", "rootField", "comment"};
        if (!spec.is_object()) FailAt(&owner, "'levels' must be an object");
        if (const auto key = UnknownKey(spec, kKeys)) FailAt(&owner, "levels: unknown key '" + CutForLog(*key) + "'");
        auto text = [&](const char* key) {
            const JsonTree::Node value = spec[key];
            if (!value.is_string() || value.str().empty())
                FailAt(&owner, std::string("levels: '") + key + "' must be a name");
            return std::string(value.str());
        };
        const std::string folder = text("folder"), typeName = text("component"), fieldName = text("field");
        const std::string indexField = text("indexField"), rootField = text("rootField");
        if (!SceneManager::IsValidName(folder))
            FailAt(&owner, "levels: '" + CutForLog(folder) + "' is not a folder name");
        const TypeInfo* type = FindType(typeName);
        Component* list = nullptr;
        for (const auto& c : owner.components())
            if (type && c->type() && c->type()->IsA(type)) list = c.get();
        if (!list) FailAt(&owner, "levels: the object has no " + CutForLog(typeName) + " to list the levels in");
        const FieldInfo* field = list->type()->FindField(fieldName);
        if (!field) FailAt(&owner, "levels: " + CutForLog(typeName) + " has no field '" + CutForLog(fieldName) + "'");
        const size_t pendingIndex = PendingIndex(*list);  // building the levels below adds to pending_
        if (pending_[pendingIndex].fields.contains(fieldName) || HasField(pending_[pendingIndex].overrides, fieldName))
            FailAt(&owner,
                   "levels: " + typeName + "." + fieldName + " is filled from the level files; leave it out here");

        const std::string dir = engine_.contentRoot() + "/levels/" + folder;
        std::vector<std::string> files;
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            FailAt(&owner, "levels: no level files in " + dir + " (there is no such folder)");
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (it->path().extension() != ".json") continue;
            // A level that is a folder, a FIFO or a device is broken content, not a level to skip.
            if (!it->is_regular_file(ec)) FailAt(&owner, "levels: " + it->path().string() + " is not a regular file");
            files.push_back(it->path().string());
        }
        if (ec) FailAt(&owner, "levels: cannot read the folder " + dir + ": " + ec.message());
        if (files.empty()) FailAt(&owner, "levels: no level files in " + dir);
        std::sort(files.begin(), files.end());
        if (observer_) observer_->levelFiles.insert(observer_->levelFiles.end(), files.begin(), files.end());

        std::vector<const SceneDocument*> levels;
        for (const auto& f : files) {
            auto& doc = *levelDocs_.emplace_back(std::make_unique<SceneDocument>());
            std::string error;
            if (!ReadSceneText(f, doc, error) || !ParseDocument(doc, error, true)) throw LoadFailure{error};
            levels.push_back(&doc);
        }
        const auto indexOf = [](const SceneDocument* doc) { return doc->tree.root()["index"].integer(); };
        std::stable_sort(levels.begin(), levels.end(),
                         [&](const SceneDocument* a, const SceneDocument* b) { return indexOf(a) < indexOf(b); });
        auto& entries = *synthesized_.emplace_back(std::make_unique<nlohmann::json>(nlohmann::json::array()));
        for (size_t i = 0; i < levels.size(); ++i) {
            const SceneDocument& doc = *levels[i];
            const int64_t index = indexOf(&doc);
            if (i > 0 && indexOf(levels[i - 1]) == index)
                throw LoadFailure{doc.path + ": level index " + std::to_string(index) + " is also the index of " +
                                  levels[i - 1]->path};
            const std::string* outerFile = file_;
            file_ = &doc.path;
            SceneObject* root = Create(doc.tree.root()["objects"][0], &owner, depth + 1);
            file_ = outerFile;
            const std::string id = "~levels/" + folder + "/" + fs::path(doc.path).stem().string();
            ids_[*scope_ + id] = root;
            entries.push_back({{indexField, index}, {rootField, "#" + id}});
        }
        static const std::string kLevelsPrefix = "levels: ";
        SetField(pending_[pendingIndex].overrides, field->name,
                 FieldSource{JsonTree::Node(), &entries, scope_, file_, &owner, &kLevelsPrefix});
    }

    Engine& engine_;
    SceneLoadObserver* observer_;
    const std::string* file_;                // the file whose text is being built
    const std::string* scope_ = &kNoPrefix;  // ids are looked up as *scope_ + id
    std::deque<std::string> scopes_;         // every scope and override prefix of the load, for FieldSource
    int depth_ = 0;
    int anonymousInstances_ = 0;
    std::unordered_map<std::string, std::unique_ptr<SceneDocument>> prefabDocs_;
    std::vector<std::unique_ptr<SceneDocument>> levelDocs_;
    std::vector<std::unique_ptr<nlohmann::json>> synthesized_;
    std::unordered_map<std::string, SceneObject*> ids_;
    std::unordered_map<std::string_view, const TypeInfo*> types_;
    std::deque<std::string> unknownNames_;
    std::vector<SceneObject*> roots_;
    std::vector<Pending> pending_;
    std::unordered_map<const Component*, size_t> pendingOf_;  // of pending_[0, indexed_)
    size_t indexed_ = 0;
};

}  // namespace

bool ReadSceneText(const std::string& path, SceneDocument& doc, std::string& error) {
    doc.path = path;
    std::string why;
    if (ReadContentText(path, kMaxSceneBytes, doc.text, why)) return true;
    error = path + ": " + why;
    return false;
}

bool ParseSceneText(SceneDocument& doc, std::string& error) { return ParseDocument(doc, error, false); }

bool BuildSceneObjects(Engine& engine, const SceneDocument& doc, std::vector<SceneObject*>& roots, std::string& error,
                       SceneLoadObserver* observer) {
    SceneBuildContext ctx(engine, doc, observer);
    try {
        for (const JsonTree::Node o : doc.tree.root()["objects"]) ctx.Create(o, nullptr, 1);
        ctx.FillFields();
    } catch (const LoadFailure& f) {
        engine.DiscardStaged(ctx.roots());
        error = f.message;
        return false;
    }
    roots = ctx.roots();
    return true;
}

// Does a complete build and then discards it, so it finds the same errors as a real load, and the
// observer sees the same fields. It needs an engine to stage the objects in.
bool ValidateSceneFile(Engine& engine, const std::string& path, std::string& error, SceneLoadObserver* observer) {
    SceneDocument doc;
    if (!ReadSceneText(path, doc, error) || !ParseSceneText(doc, error)) return false;
    std::vector<SceneObject*> roots;
    if (!BuildSceneObjects(engine, doc, roots, error, observer)) return false;
    engine.DiscardStaged(roots);
    return true;
}

}  // namespace kh
