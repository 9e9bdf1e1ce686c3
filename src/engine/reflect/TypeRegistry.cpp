// The type registry and the codecs that need more than a header.
#include "engine/reflect/TypeRegistry.h"

#include "engine/base/HexColor.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

// ---- TypeInfo --------------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view wanted) const {
    // Walks from this type towards the root, so a field declared on a derived type hides one of
    // the same name on its base.
    for (const TypeInfo* type = this; type; type = type->base)
        for (const auto& field : type->fields)
            if (field.name == wanted) return &field;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view wanted) const {
    for (const TypeInfo* type = this; type; type = type->base)
        for (const auto& op : type->ops)
            if (op->name == wanted) return op.get();
    return nullptr;
}

// Lets an operation name be shared by a form with an argument and one without. A form that fits
// `withArg` wins even when it sits on a base and a misfit sits nearer.
const OpInfo* TypeInfo::FindOpFor(std::string_view wanted, bool withArg) const {
    const OpInfo* any = nullptr;
    for (const TypeInfo* type = this; type; type = type->base)
        for (const auto& op : type->ops)
            if (op->name == wanted) {
                if ((op->arg != ArgKind::None) == withArg) return op.get();
                // The nearest misfit is kept as a fallback, so a call written without "arg" to an
                // operation that needs one still finds it, and ReadArg can then say what argument
                // it takes instead of the name being reported as unknown.
                if (!any) any = op.get();
            }
    return any;
}

// Compares addresses, which works because Insert admits one TypeInfo per C++ type. A type is
// itself; a null `other` gives false.
bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* type = this; type; type = type->base)
        if (type == other) return true;
    return false;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    // Base fields go first, root to leaf. A name declared on both base and derived type is visited
    // twice, whereas FindField returns only the derived one.
    if (base) base->ForEachField(fn);
    for (const auto& field : fields) fn(field);
}

// ---- Registry --------------------------------------------------------------------------------

void TypeRegistry::Apply(std::type_index module, void (*registerTypes)(TypeRegistrar&)) {
    installed_.insert(module);
    TypeRegistrar registrar(*this);
    registerTypes(registrar);
}

TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
    // Both checks come before the first change, so a throw leaves the maps and lists as they were.
    if (byType_.count(info->cppType)) throw std::logic_error("type " + info->name + " is in two type lists");
    if (byName_.count(info->name)) throw std::logic_error("two types are named " + info->name);
    // Taken before `info` is moved from. The TypeInfo stays at its heap address when ownership
    // passes to owned_, so the pointers stored below, and the base pointers of types derived
    // later, remain good.
    TypeInfo& added = *info;
    byName_[added.name] = &added;
    byType_[added.cppType] = &added;
    names_[added.cppType] = added.name;
    order_.push_back(&added);
    owned_.push_back(std::move(info));
    // The type can already be found here but has no reflected fields or operations yet:
    // TypeRegistrar runs T::Reflect on this reference afterwards.
    return added;
}

void TypeRegistry::InsertEnum(std::type_index type, EnumInfo info) {
    if (enums_.count(type)) throw std::logic_error("enum " + info.name + " is in two type lists");
    // The name has to be copied before the next statement moves `info` away. Enums share names_
    // with types, so NameOf answers for both.
    names_[type] = info.name;
    enums_.emplace(type, std::move(info));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index cppType) const {
    auto it = byType_.find(cppType);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index cppType) const {
    auto it = enums_.find(cppType);
    return it == enums_.end() ? nullptr : &it->second;
}

std::string TypeRegistry::NameOf(std::type_index cppType) const {
    auto it = names_.find(cppType);
    // An unregistered type gives "?" instead of throwing, so callers need no check of their own.
    return it == names_.end() ? std::string("?") : it->second;
}

json TypeRegistry::Describe() const {
    json types = json::array();
    // Registration order puts a base before the types derived from it. Each type lists only its
    // own fields and operations; a reader follows "base" for the inherited ones.
    for (const TypeInfo* type : order_) {
        json fields = json::array();
        // The typeName function is preferred to the stored text because it is asked now, when
        // types registered after this field can be named too.
        for (const auto& field : type->fields)
            fields.push_back({{"name", field.name}, {"type", field.typeName ? field.typeName() : field.type}});
        json ops = json::array();
        for (const auto& op : type->ops) {
            const std::string arg = op->argTypeName ? op->argTypeName() : op->argType;
            ops.push_back({{"name", op->name}, {"arg", arg.empty() ? json(nullptr) : json(arg)}});
        }
        types.push_back({{"name", type->name},
                         {"base", type->base ? json(type->base->name) : json(nullptr)},
                         {"fields", fields},
                         {"operations", ops}});
    }
    json enums = json::array();
    for (const auto& [_, enumInfo] : enums_) {
        json values = json::object();
        for (const auto& [valueName, value] : enumInfo.values) values[valueName] = value;
        enums.push_back({{"name", enumInfo.name}, {"values", values}});
    }
    return {{"types", types}, {"enums", enums}};
}

TypeRegistry& Registry() {
    // Built on the first call, so code running during static initialisation can use it whatever
    // the order of the source files.
    static TypeRegistry registry;
    return registry;
}

std::string TypeNameOf(std::type_index cppType) { return Registry().NameOf(cppType); }
const TypeInfo* FindTypeInfo(std::type_index cppType) { return Registry().Find(cppType); }
const EnumInfo* FindEnum(std::type_index t) { return Registry().FindEnum(t); }

// ---- Codecs ----------------------------------------------------------------------------------

void ReadFloats(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) throw FieldError("expected a list of " + std::to_string(n) + " numbers");
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) throw FieldError("expected a list of " + std::to_string(n) + " numbers");
        // Elements are written as they are checked: [1, 2, "x"] stores two numbers and then
        // throws. Callers read into a local first so that the field itself is not left half
        // written.
        out[i] = j[i].get<float>();
    }
}

void FieldCodec<Color>::Read(const json& j, Color& v, LoadContext&) {
    if (j.is_string()) {
        if (ParseHexColor(j.get_ref<const std::string&>(), v)) return;
        throw FieldError("expected a colour \"#rgb\", \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    }
    // Three numbers mean an opaque colour: alpha becomes 1. Any other non-string value goes on to
    // the four-number read, so [1, 0] is reported as needing 4 numbers.
    if (j.is_array() && j.size() == 3) {
        float channels[3];
        ReadFloats(j, channels, 3);
        v = {channels[0], channels[1], channels[2], 1};
        return;
    }
    float channels[4];
    ReadFloats(j, channels, 4);
    v = {channels[0], channels[1], channels[2], channels[3]};
}

void FieldCodec<Quat>::Read(const json& j, Quat& v, LoadContext&) {
    if (j.is_object() && j.contains("quat")) {
        float parts[4];
        ReadFloats(j["quat"], parts, 4);
        // Data lists x, y, z, w while the Quat constructor takes w first: [0, 0, 0, 1] becomes
        // Quat(1, 0, 0, 0), no rotation. Normalizing absorbs the rounding of hand-written parts.
        v = glm::normalize(Quat(parts[3], parts[0], parts[1], parts[2]));
        return;
    }
    Vec3 euler;
    // Relies on x, y and z lying next to each other in Vec3.
    ReadFloats(j, &euler.x, 3);
    v = QuatFromEulerDegrees(euler);
}

namespace {

// Checks the JSON against the kind of argument `op` takes and converts it; a mismatch throws
// FieldError. `j` is null when the entry has no "arg" key.
ArgValue ReadArg(const json* j, const OpInfo& op, LoadContext& ctx) {
    ArgValue arg;
    arg.kind = op.arg;
    auto need = [&](bool ok, const char* what) {
        if (!ok) throw FieldError("operation '" + op.name + "' takes " + what);
    };
    if (op.arg == ArgKind::None) {
        // An explicit null counts as no argument.
        need(!j || j->is_null(), "no argument");
        return arg;
    }
    // Past this line `j` can be dereferenced. A JSON null still gets through, and only the Object
    // case accepts it.
    need(j != nullptr, ("an argument (" + op.argType + ")").c_str());
    switch (op.arg) {
        case ArgKind::Bool:
            need(j->is_boolean(), "true or false");
            arg.b = j->get<bool>();
            break;
        case ArgKind::Int:
            if (j->is_string()) {
                // An enum argument given by name.
                const EnumInfo* named = nullptr;
                // op.argType holds the enum's registered name. With ForceMode, "Impulse" gives 2;
                // for a plain int operation no enum matches, and the string is refused as not a
                // whole number.
                for (const auto& [_, enumInfo] : Registry().Enums())
                    if (enumInfo.name == op.argType) named = &enumInfo;
                need(named != nullptr, "a whole number");
                for (const auto& [valueName, value] : named->values)
                    if (valueName == j->get<std::string>()) {
                        arg.i = value;
                        return arg;
                    }
                throw FieldError("operation '" + op.name + "': unknown " + op.argType + " value '" +
                                 CutForLog(j->get<std::string>()) + "'");
            }
            need(j->is_number_integer(), "a whole number");
            arg.i = j->get<int>();
            break;
        case ArgKind::Float:
            need(j->is_number(), "a number");
            arg.f = j->get<float>();
            break;
        case ArgKind::String:
            need(j->is_string(), "a string");
            arg.s = j->get<std::string>();
            break;
        case ArgKind::Object: {
            // A null reference is a valid argument: id and table stay unset, so object() returns
            // null when the operation runs. A reference that ctx.Resolve answers with null ends
            // the same way.
            if (j->is_null()) break;
            need(j->is_string(), "a reference");
            EngineObject* object = ctx.Resolve(j->get<std::string>());
            if (object && op.acceptsObject && !op.acceptsObject(object)) {
                // "#id" given where a component is wanted: the first fitting component on it.
                EngineObject* fit = object->FirstPartWhere(op.acceptsObject);
                if (!fit) throw FieldError("'" + CutForLog(j->get<std::string>()) + "' is not a " + op.argType);
                object = fit;
            }
            if (object) {
                // Keeps the id and table, not the pointer, so object() looks the target up afresh
                // at each use.
                arg.id = object->id();
                arg.table = object->table();
            }
            break;
        }
        case ArgKind::None: break;
    }
    return arg;
}

}  // namespace

void FieldCodec<EventList>::Read(const json& j, EventList& v, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list of {\"target\", \"call\", \"arg\"} entries");
    // Entries are gathered here and assigned only at the end, so a bad entry throws with `v`
    // unchanged.
    EventList out;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& item = j[i];
        try {
            // The contains checks must come first: operator[] on a const json object requires the
            // key to exist.
            if (!item.is_object() || !item.contains("target") || !item.contains("call") ||
                !item["target"].is_string() || !item["call"].is_string())
                throw FieldError("expected {\"target\": \"#id:Type\", \"call\": \"Operation\"}");
            // Refusing other keys turns a misspelt "args" into an error instead of an entry that
            // silently loses its argument.
            for (auto it = item.begin(); it != item.end(); ++it)
                if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
                    throw FieldError("unknown key '" + CutForLog(it.key()) + "'");
            EngineObject* target = ctx.Resolve(item["target"].get<std::string>());
            if (!target) throw FieldError("target is missing");
            const TypeInfo* type = target->reflectedType();
            const std::string call = item["call"].get<std::string>();
            // The presence of "arg", not its value, picks between forms of the same name, so
            // "arg": null asks for the form that takes an argument.
            const OpInfo* op = type ? type->FindOpFor(call, item.contains("arg")) : nullptr;
            if (!op)
                throw FieldError("no operation '" + CutForLog(call) + "' on " +
                                 (type ? type->name : std::string("that target")));
            EventEntry entry;
            entry.target = target->id();
            entry.table = target->table();
            entry.op = op;
            entry.arg = ReadArg(item.contains("arg") ? &item["arg"] : nullptr, *op, ctx);
            out.AddEntry(std::move(entry));
        } catch (const FieldError& err) {
            // Puts the entry's index in front: a stray key in the third entry reads "[2]: unknown
            // key 'args'".
            throw FieldError("[" + std::to_string(i) + "]: " + err.what());
        }
    }
    // EventList's assignment copies scene entries only, so listeners already added to `v` at run
    // time stay.
    v = out;
}

void FieldCodec<EventList>::Remap(EventList& v, const RemapFn& fn) {
    for (auto& entry : v.MutableEntries()) {
        entry.target = fn(entry.target);
        // Only object arguments that were actually set carry a table; the others have no id to
        // translate. Tables are left alone, so `fn` has to return ids that belong to the same
        // table.
        if (entry.arg.kind == ArgKind::Object && entry.arg.table) entry.arg.id = fn(entry.arg.id);
    }
}

}  // namespace kh
