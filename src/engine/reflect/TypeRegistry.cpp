// The type registry and the codecs that need more than a header.
#include "engine/reflect/TypeRegistry.h"

#include "engine/reflect/TypeRegistrar.h"

namespace kh {

// ---- TypeInfo --------------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->ops)
            if (o->name == n) return o.get();
    return nullptr;
}

const OpInfo* TypeInfo::FindOpFor(std::string_view n, bool withArg) const {
    const OpInfo* any = nullptr;
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->ops)
            if (o->name == n) {
                if ((o->arg != ArgKind::None) == withArg) return o.get();
                if (!any) any = o.get();
            }
    return any;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (base) base->ForEachField(fn);
    for (const auto& f : fields) fn(f);
}

// ---- Registry --------------------------------------------------------------------------------

void TypeRegistry::Apply(std::type_index module, void (*registerTypes)(TypeRegistrar&)) {
    installed_.insert(module);
    TypeRegistrar registrar(*this);
    registerTypes(registrar);
}

TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
    if (byType_.count(info->cppType)) throw std::logic_error("type " + info->name + " is in two type lists");
    if (byName_.count(info->name)) throw std::logic_error("two types are named " + info->name);
    TypeInfo& added = *info;
    byName_[added.name] = &added;
    byType_[added.cppType] = &added;
    names_[added.cppType] = added.name;
    order_.push_back(&added);
    owned_.push_back(std::move(info));
    return added;
}

void TypeRegistry::InsertEnum(std::type_index type, EnumInfo info) {
    if (enums_.count(type)) throw std::logic_error("enum " + info.name + " is in two type lists");
    names_[type] = info.name;
    enums_.emplace(type, std::move(info));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index t) const {
    auto it = enums_.find(t);
    return it == enums_.end() ? nullptr : &it->second;
}

std::string TypeRegistry::NameOf(std::type_index t) const {
    auto it = names_.find(t);
    return it == names_.end() ? std::string("?") : it->second;
}

json TypeRegistry::Describe() const {
    json types = json::array();
    for (const TypeInfo* t : order_) {
        json fields = json::array();
        for (const auto& f : t->fields) fields.push_back({{"name", f.name}, {"type", f.typeName ? f.typeName() : f.type}});
        json ops = json::array();
        for (const auto& o : t->ops) {
            const std::string arg = o->argTypeName ? o->argTypeName() : o->argType;
            ops.push_back({{"name", o->name}, {"arg", arg.empty() ? json(nullptr) : json(arg)}});
        }
        types.push_back({{"name", t->name},
                         {"base", t->base ? json(t->base->name) : json(nullptr)},
                         {"fields", fields},
                         {"operations", ops}});
    }
    json enums = json::array();
    for (const auto& [_, e] : enums_) {
        json values = json::object();
        for (const auto& [n, v] : e.values) values[n] = v;
        enums.push_back({{"name", e.name}, {"values", values}});
    }
    return {{"types", types}, {"enums", enums}};
}

TypeRegistry& Registry() {
    static TypeRegistry registry;
    return registry;
}

std::string TypeNameOf(std::type_index t) { return Registry().NameOf(t); }
const TypeInfo* FindTypeInfo(std::type_index t) { return Registry().Find(t); }
const EnumInfo* FindEnum(std::type_index t) { return Registry().FindEnum(t); }

// ---- Codecs ----------------------------------------------------------------------------------

void ReadFloats(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) throw FieldError("expected a list of " + std::to_string(n) + " numbers");
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) throw FieldError("expected a list of " + std::to_string(n) + " numbers");
        out[i] = j[i].get<float>();
    }
}

void FieldCodec<Color>::Read(const json& j, Color& v, LoadContext&) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
            v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return;
        }
        throw FieldError("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    }
    if (j.is_array() && j.size() == 3) {
        float c[3];
        ReadFloats(j, c, 3);
        v = {c[0], c[1], c[2], 1};
        return;
    }
    float c[4];
    ReadFloats(j, c, 4);
    v = {c[0], c[1], c[2], c[3]};
}

void FieldCodec<Quat>::Read(const json& j, Quat& v, LoadContext&) {
    if (j.is_object() && j.contains("quat")) {
        float q[4];
        ReadFloats(j["quat"], q, 4);
        v = glm::normalize(Quat(q[3], q[0], q[1], q[2]));
        return;
    }
    Vec3 e;
    ReadFloats(j, &e.x, 3);
    v = QuatFromEulerDegrees(e);
}

namespace {

ArgValue ReadArg(const json* j, const OpInfo& op, LoadContext& ctx) {
    ArgValue a;
    a.kind = op.arg;
    auto need = [&](bool ok, const char* what) {
        if (!ok) throw FieldError("operation '" + op.name + "' takes " + what);
    };
    if (op.arg == ArgKind::None) {
        need(!j || j->is_null(), "no argument");
        return a;
    }
    need(j != nullptr, ("an argument (" + op.argType + ")").c_str());
    switch (op.arg) {
        case ArgKind::Bool: need(j->is_boolean(), "true or false"); a.b = j->get<bool>(); break;
        case ArgKind::Int:
            if (j->is_string()) {
                // An enum argument given by name.
                const EnumInfo* named = nullptr;
                for (const auto& [_, e] : Registry().Enums())
                    if (e.name == op.argType) named = &e;
                need(named != nullptr, "a whole number");
                for (const auto& [n, v] : named->values)
                    if (n == j->get<std::string>()) { a.i = v; return a; }
                throw FieldError("operation '" + op.name + "': unknown " + op.argType + " value '" +
                                 j->get<std::string>() + "'");
            }
            need(j->is_number_integer(), "a whole number");
            a.i = j->get<int>();
            break;
        case ArgKind::Float: need(j->is_number(), "a number"); a.f = j->get<float>(); break;
        case ArgKind::String: need(j->is_string(), "a string"); a.s = j->get<std::string>(); break;
        case ArgKind::Object: {
            if (j->is_null()) break;
            need(j->is_string(), "a reference");
            EngineObject* o = ctx.Resolve(j->get<std::string>());
            if (o && op.acceptsObject && !op.acceptsObject(o)) {
                // "#id" given where a component is wanted: the first fitting component on it.
                EngineObject* fit = o->FirstPartWhere(op.acceptsObject);
                if (!fit) throw FieldError("'" + j->get<std::string>() + "' is not a " + op.argType);
                o = fit;
            }
            if (o) {
                a.id = o->id();
                a.table = o->table();
            }
            break;
        }
        case ArgKind::None: break;
    }
    return a;
}

}  // namespace

void FieldCodec<EventList>::Read(const json& j, EventList& v, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list of {\"target\", \"call\", \"arg\"} entries");
    EventList out;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        try {
            if (!e.is_object() || !e.contains("target") || !e.contains("call") || !e["target"].is_string() ||
                !e["call"].is_string())
                throw FieldError("expected {\"target\": \"#id:Type\", \"call\": \"Operation\"}");
            for (auto it = e.begin(); it != e.end(); ++it)
                if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
                    throw FieldError("unknown key '" + it.key() + "'");
            EngineObject* target = ctx.Resolve(e["target"].get<std::string>());
            if (!target) throw FieldError("target is missing");
            const TypeInfo* type = target->reflectedType();
            const std::string call = e["call"].get<std::string>();
            const OpInfo* op = type ? type->FindOpFor(call, e.contains("arg")) : nullptr;
            if (!op) throw FieldError("no operation '" + call + "' on " + (type ? type->name : std::string("that target")));
            EventEntry entry;
            entry.target = target->id();
            entry.table = target->table();
            entry.op = op;
            entry.arg = ReadArg(e.contains("arg") ? &e["arg"] : nullptr, *op, ctx);
            out.AddEntry(std::move(entry));
        } catch (const FieldError& err) {
            throw FieldError("[" + std::to_string(i) + "]: " + err.what());
        }
    }
    v = out;
}

void FieldCodec<EventList>::Remap(EventList& v, const RemapFn& fn) {
    for (auto& e : v.MutableEntries()) {
        e.target = fn(e.target);
        if (e.arg.kind == ArgKind::Object && e.arg.table) e.arg.id = fn(e.arg.id);
    }
}

}  // namespace kh
