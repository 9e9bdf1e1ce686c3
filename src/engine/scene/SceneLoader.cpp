// Building scene objects from scene files.
#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

namespace {

constexpr size_t kMaxSceneBytes = 16u << 20;

struct LoadFailure {
    std::string message;
};

class SceneBuildContext : public LoadContext {
public:
    SceneBuildContext(Engine& engine, const SceneDocument& doc) : engine_(engine), doc_(doc) {}

    EngineObject* Resolve(const std::string& ref) override {
        if (ref.size() < 2 || ref[0] != '#') throw FieldError("a reference is \"#id\" or \"#id:Type\", not '" + ref + "'");
        const size_t colon = ref.find(':');
        // Inside a prefab, ids are the prefab's own; outside, "#instance/inner" reaches into one.
        const std::string id = scope_ + ref.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        auto it = ids_.find(id);
        if (it == ids_.end()) throw FieldError("unknown reference '" + ref + "'");
        SceneObject* o = it->second;
        if (colon == std::string::npos) return o;
        const std::string typeName = ref.substr(colon + 1);
        const TypeInfo* want = Registry().Find(typeName);
        if (!want) throw FieldError("unknown type '" + typeName + "' in '" + ref + "'");
        for (const auto& c : o->components())
            if (c->type() && c->type()->IsA(want)) return c.get();
        throw FieldError("object '" + o->Path() + "' has no " + typeName + " (in '" + ref + "')");
    }
    TypeRegistry& registry() override { return Registry(); }

    // Pass 1: objects, transforms and empty components.
    SceneObject* Create(const nlohmann::json& j, SceneObject* parent, const std::string& parentPath) {
        if (!j.is_object()) Fail(parentPath, "an object must be a JSON object");
        if (j.contains("prefab")) return CreatePrefab(j, parent, parentPath);
        std::string name = "Object";
        if (j.contains("name")) {
            if (!j["name"].is_string()) Fail(parentPath, "'name' must be a string");
            name = j["name"].get<std::string>();
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        static const char* kKeys[] = {"id", "name", "tag", "layer", "active", "transform", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : kKeys) known = known || it.key() == k;
            if (!known) Fail(path, "unknown key '" + it.key() + "'");
        }
        SceneObject* o = engine_.CreateStagedObject(name, parent);
        if (!parent) roots_.push_back(o);
        if (j.contains("id")) {
            if (!j["id"].is_string() || j["id"].get<std::string>().empty()) Fail(path, "'id' must be a non-empty string");
            const std::string id = j["id"].get<std::string>();
            if (id.find(':') != std::string::npos) Fail(path, "'id' may not contain ':'");
            if (id.find('/') != std::string::npos) Fail(path, "'id' may not contain '/'");
            if (!ids_.emplace(scope_ + id, o).second) Fail(path, "duplicate id '" + id + "'");
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) Fail(path, "'tag' must be a string");
            o->tag = j["tag"].get<std::string>();
        }
        if (j.contains("layer")) {
            if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 || j["layer"].get<int64_t>() > 31)
                Fail(path, "'layer' must be a whole number from 0 to 31");
            o->layer = j["layer"].get<int>();
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) Fail(path, "'active' must be true or false");
            o->SetActive(j["active"].get<bool>());
        }
        if (j.contains("transform")) ReadTransform(j["transform"], *o, path);
        if (j.contains("components")) {
            const auto& comps = j["components"];
            if (!comps.is_array()) Fail(path, "'components' must be a list");
            for (const auto& c : comps) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    Fail(path, "a component needs a \"type\"");
                const std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = Registry().Find(typeName);
                if (!type || type->kind != TypeKind::Component) Fail(path, "unknown component type '" + typeName + "'");
                if (!type->factory) Fail(path, "'" + typeName + "' cannot be placed in a scene");
                for (auto it = c.begin(); it != c.end(); ++it)
                    if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                        Fail(path, typeName + ": unknown key '" + it.key() + "' (fields go under \"fields\")");
                std::unique_ptr<Component> comp = type->factory();
                Component* raw = comp.get();
                o->AddComponent(std::move(comp));
                if (c.contains("enabled")) {
                    if (!c["enabled"].is_boolean()) Fail(path, typeName + ": 'enabled' must be true or false");
                    raw->SetEnabled(c["enabled"].get<bool>());
                }
                if (c.contains("fields")) {
                    if (!c["fields"].is_object()) Fail(path, typeName + ": 'fields' must be an object");
                    pending_.push_back({raw, type, &c["fields"], path, scope_});
                }
            }
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) Fail(path, "'children' must be a list");
            for (const auto& ch : j["children"]) Create(ch, o, path);
        }
        return o;
    }

    // Pass 2: fields, once every id in the file is known.
    void FillFields() {
        for (const auto& p : pending_) {
            scope_ = p.scope;
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                const FieldInfo* f = p.type->FindField(it.key());
                if (!f) Fail(p.path, p.type->name + ": unknown field '" + it.key() + "'");
                try {
                    f->read(static_cast<void*>(static_cast<EngineObject*>(p.component)), it.value(), *this);
                } catch (const FieldError& e) {
                    Fail(p.path, p.type->name + "." + it.key() + ": " + e.what());
                } catch (const nlohmann::json::exception& e) {
                    Fail(p.path, p.type->name + "." + it.key() + ": " + e.what());
                }
            }
        }
    }

    std::vector<SceneObject*>& roots() { return roots_; }

    [[noreturn]] void Fail(const std::string& objectPath, const std::string& message) {
        if (objectPath.empty()) throw LoadFailure{doc_.path + ": " + message};
        throw LoadFailure{doc_.path + ": object '" + objectPath + "': " + message};
    }

private:
    void ReadTransform(const nlohmann::json& t, SceneObject& o, const std::string& path) {
        if (!t.is_object()) Fail(path, "'transform' must be an object");
        try {
            for (auto it = t.begin(); it != t.end(); ++it) {
                if (it.key() == "position") {
                    Vec3 p;
                    FieldCodec<Vec3>::Read(it.value(), p, *this);
                    o.transform().SetLocalPosition(p);
                } else if (it.key() == "rotation") {
                    Quat q;
                    FieldCodec<Quat>::Read(it.value(), q, *this);
                    o.transform().SetLocalRotation(q);
                } else if (it.key() == "scale") {
                    Vec3 s;
                    FieldCodec<Vec3>::Read(it.value(), s, *this);
                    o.transform().SetLocalScale(s);
                } else {
                    Fail(path, "transform: unknown key '" + it.key() + "'");
                }
            }
        } catch (const FieldError& e) {
            Fail(path, std::string("transform: ") + e.what());
        }
    }

    struct Pending {
        Component* component;
        const TypeInfo* type;
        const nlohmann::json* fields;
        std::string path;
        std::string scope;
    };

    // {"prefab": "Name", "id"?, "name"?, "active"?, "transform"?}: the one root of
    // content/prefabs/Name.json placed here, its ids reachable from outside as "#id/inner".
    SceneObject* CreatePrefab(const nlohmann::json& j, SceneObject* parent, const std::string& parentPath) {
        static const char* kKeys[] = {"prefab", "id", "name", "active", "transform"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : kKeys) known = known || it.key() == k;
            if (!known) Fail(parentPath, "prefab instance: unknown key '" + it.key() + "'");
        }
        if (!j["prefab"].is_string()) Fail(parentPath, "'prefab' must be a name");
        const std::string name = j["prefab"].get<std::string>();
        if (!SceneManager::IsValidName(name)) Fail(parentPath, "'" + name + "' is not a prefab name");
        if (depth_ >= kMaxPrefabDepth) Fail(parentPath, "prefabs nested deeper than 8 (a prefab that holds itself?)");
        SceneDocument& doc = *prefabs_.emplace_back(std::make_unique<SceneDocument>());
        std::string error;
        if (!ReadSceneText(engine_.contentRoot() + "/prefabs/" + name + ".json", doc, error) || !ParseSceneText(doc, error))
            Fail(parentPath, "prefab '" + name + "': " + error);
        const auto& objects = doc.root["objects"];
        if (objects.size() != 1) Fail(parentPath, "prefab '" + name + "' must have exactly one root object");
        std::string instanceId;
        if (j.contains("id")) {
            if (!j["id"].is_string() || j["id"].get<std::string>().empty()) Fail(parentPath, "'id' must be a non-empty string");
            instanceId = j["id"].get<std::string>();
            if (instanceId.find_first_of("/:") != std::string::npos) Fail(parentPath, "'id' may not contain '/' or ':'");
        } else {
            instanceId = "~prefab" + std::to_string(prefabs_.size());  // unreachable from outside
        }
        const std::string outer = scope_;
        scope_ = outer + instanceId + "/";
        ++depth_;
        SceneObject* root = Create(objects[0], parent, parentPath);
        --depth_;
        scope_ = outer;
        if (!ids_.emplace(outer + instanceId, root).second) Fail(parentPath, "duplicate id '" + instanceId + "'");
        const std::string path = root->Path();
        if (j.contains("name")) {
            if (!j["name"].is_string()) Fail(path, "'name' must be a string");
            root->name = j["name"].get<std::string>();
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) Fail(path, "'active' must be true or false");
            root->SetActive(j["active"].get<bool>());
        }
        if (j.contains("transform")) ReadTransform(j["transform"], *root, path);
        return root;
    }

    static constexpr int kMaxPrefabDepth = 8;
    std::string scope_;
    int depth_ = 0;
    std::vector<std::unique_ptr<SceneDocument>> prefabs_;
    Engine& engine_;
    const SceneDocument& doc_;
    std::unordered_map<std::string, SceneObject*> ids_;
    std::vector<SceneObject*> roots_;
    std::vector<Pending> pending_;
};

}  // namespace

bool ReadSceneText(const std::string& path, SceneDocument& doc, std::string& error) {
    doc.path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the scene file";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    doc.text = ss.str();
    if (doc.text.size() > kMaxSceneBytes) {
        error = path + ": the scene file is larger than 16 MiB";
        return false;
    }
    return true;
}

bool ParseSceneText(SceneDocument& doc, std::string& error) {
    try {
        doc.root = nlohmann::json::parse(doc.text);
    } catch (const nlohmann::json::parse_error& e) {
        error = doc.path + ": " + e.what();
        return false;
    }
    if (!doc.root.is_object() || !doc.root.contains("objects") || !doc.root["objects"].is_array()) {
        error = doc.path + ": a scene file is {\"objects\": [...]}";
        return false;
    }
    for (auto it = doc.root.begin(); it != doc.root.end(); ++it)
        if (it.key() != "objects" && it.key() != "comment") {
            error = doc.path + ": unknown key '" + it.key() + "'";
            return false;
        }
    return true;
}

bool BuildSceneObjects(Engine& engine, const SceneDocument& doc, std::vector<SceneObject*>& roots, std::string& error) {
    SceneBuildContext ctx(engine, doc);
    try {
        for (const auto& o : doc.root["objects"]) ctx.Create(o, nullptr, "");
        ctx.FillFields();
    } catch (const LoadFailure& f) {
        engine.DiscardStaged(ctx.roots());
        error = f.message;
        return false;
    }
    roots = ctx.roots();
    return true;
}

bool ValidateSceneFile(Engine& engine, const std::string& path, std::string& error) {
    SceneDocument doc;
    if (!ReadSceneText(path, doc, error) || !ParseSceneText(doc, error)) return false;
    std::vector<SceneObject*> roots;
    if (!BuildSceneObjects(engine, doc, roots, error)) return false;
    engine.DiscardStaged(roots);
    return true;
}

}  // namespace kh
