// The script registry: every type that scene data can name, with its fields and operations.
#pragma once
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/Hooks.h"
#include "engine/reflect/Operation.h"
#include "engine/reflect/TypeModules.h"

namespace kh {

using json = nlohmann::json;
class Component;
class SceneObject;
class TypeRegistry;

// A scene-data value that does not fit its field; `path` grows as the error travels outwards.
struct FieldError : std::runtime_error {
    explicit FieldError(const std::string& message) : std::runtime_error(message) {}
};

// What a field reader needs from the loader: references resolved within the file being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // "#id" names a scene object, "#id:Type" a component of that type on it. Throws FieldError.
    virtual EngineObject* Resolve(const std::string& ref) = 0;
    virtual TypeRegistry& registry() = 0;
    // The number of the layer named `name` (content/layers.json). Throws FieldError.
    virtual int Layer(const std::string& name) {
        throw FieldError("no layer names here for '" + CutForLog(name) + "'");
    }
};

// Maps an object id to its clone's id while a template is cloned.
using RemapFn = std::function<ObjectId(ObjectId)>;

enum class TypeKind { Object, Component, Record };

struct FieldInfo {
    std::string name;
    std::string type;                       // as known when registered; typeName() gives it later
    std::function<std::string()> typeName;  // types registered after this one have names by then
    std::function<void(void*, const json&, LoadContext&)> read;
    std::function<void(void*, const RemapFn&)> remap;  // null when the field holds no references
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    TypeKind kind = TypeKind::Component;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;                // components only
    std::function<std::unique_ptr<Component>(const Component&)> clone;  // components only
    std::vector<FieldInfo> fields;
    std::vector<std::unique_ptr<OpInfo>> ops;
    uint32_t hooks = kHookAll;

    const FieldInfo* FindField(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n) const;
    // Of two operations with one name, the one that takes an argument when `withArg`.
    const OpInfo* FindOpFor(std::string_view n, bool withArg) const;
    bool IsA(const TypeInfo* other) const;
    // Every field of this type and its bases, base fields first.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
};

// ---- Field codecs: reading one JSON value into one C++ member -------------------------------

template <class T>
struct FieldCodec;

template <class T>
class TypeBuilder;

// A type that describes its own fields and operations (a derived type needs its own Reflect).
template <class T>
concept Reflected = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

template <class T>
concept RecordType = Reflected<T> && !std::derived_from<T, EngineObject>;

template <class T>
inline constexpr bool kNoRefs = true;  // specialised below for types that can hold references

template <>
struct FieldCodec<bool> {
    static std::string Name() { return "bool"; }
    static void Read(const json& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) throw FieldError("expected true or false");
        v = j.get<bool>();
    }
};

template <>
struct FieldCodec<int> {
    static std::string Name() { return "int"; }
    static void Read(const json& j, int& v, LoadContext&) {
        if (!j.is_number_integer()) throw FieldError("expected a whole number");
        auto number = j.get<int64_t>();
        if (number < INT32_MIN || number > INT32_MAX) throw FieldError("number out of range");
        v = static_cast<int>(number);
    }
};

template <>
struct FieldCodec<float> {
    static std::string Name() { return "float"; }
    static void Read(const json& j, float& v, LoadContext&) {
        if (!j.is_number()) throw FieldError("expected a number");
        v = j.get<float>();
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string Name() { return "string"; }
    static void Read(const json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) throw FieldError("expected a string");
        v = j.get<std::string>();
    }
};

void ReadFloats(const json& j, float* out, size_t n);

template <>
struct FieldCodec<Vec2> {
    static std::string Name() { return "Vector2"; }
    static void Read(const json& j, Vec2& v, LoadContext&) { ReadFloats(j, &v.x, 2); }
};
template <>
struct FieldCodec<Vec3> {
    static std::string Name() { return "Vector3"; }
    static void Read(const json& j, Vec3& v, LoadContext&) { ReadFloats(j, &v.x, 3); }
};
// A colour: "#rgb", "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a].
template <>
struct FieldCodec<Color> {
    static std::string Name() { return "Color"; }
    static void Read(const json& j, Color& v, LoadContext&);
};
// A rotation: [x, y, z] Euler degrees, or {"quat": [x, y, z, w]}.
template <>
struct FieldCodec<Quat> {
    static std::string Name() { return "Quaternion"; }
    static void Read(const json& j, Quat& v, LoadContext&);
};

std::string TypeNameOf(std::type_index t);
const EnumInfo* FindEnum(std::type_index t);

template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> {
    static std::string Name() { return TypeNameOf(typeid(E)); }
    static void Read(const json& j, E& v, LoadContext&) {
        const EnumInfo* info = FindEnum(typeid(E));
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        if (j.is_string() && info) {
            for (auto& [valueName, value] : info->values)
                if (valueName == j.get<std::string>()) {
                    v = static_cast<E>(value);
                    return;
                }
            throw FieldError("unknown " + info->name + " value '" + CutForLog(j.get<std::string>()) + "'");
        }
        throw FieldError("expected a number or a name");
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static std::string Name() {
        if constexpr (std::is_same_v<T, SceneObject>) return "SceneObject";
        else return TypeNameOf(typeid(T));
    }
    static void Read(const json& j, Ref<T>& v, LoadContext& ctx);
    static void Remap(Ref<T>& v, const RemapFn& fn) {
        if (v.table()) v = Ref<T>::FromId(v.table(), fn(v.id()));
    }
};
template <class T>
inline constexpr bool kNoRefs<Ref<T>> = false;

template <>
struct FieldCodec<EventList> {
    static std::string Name() { return "EventList"; }
    static void Read(const json& j, EventList& v, LoadContext& ctx);
    static void Remap(EventList& v, const RemapFn& fn);
};
template <>
inline constexpr bool kNoRefs<EventList> = false;

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Name() { return FieldCodec<T>::Name() + "[]"; }
    static void Read(const json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) throw FieldError("expected a list");
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::Read(j[i], out[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        v = std::move(out);
    }
    static void Remap(std::vector<T>& v, const RemapFn& fn) {
        if constexpr (!kNoRefs<T>)
            for (auto& x : v) FieldCodec<T>::Remap(x, fn);
    }
};
template <class T>
inline constexpr bool kNoRefs<std::vector<T>> = kNoRefs<T>;

const TypeInfo* FindTypeInfo(std::type_index t);

// Records (plain structs with a Reflect) read from a JSON object field by field.
template <RecordType T>
struct FieldCodec<T> {
    static std::string Name() { return TypeNameOf(typeid(T)); }
    static void Read(const json& j, T& v, LoadContext& ctx) {
        const TypeInfo* info = FindTypeInfo(typeid(T));
        if (!info) throw FieldError("unregistered record type");
        if (!j.is_object()) throw FieldError("expected an object of " + info->name);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* field = info->FindField(it.key());
            if (!field) throw FieldError("unknown field '" + CutForLog(it.key()) + "' of " + info->name);
            try {
                field->read(&v, it.value(), ctx);
            } catch (const FieldError& e) {
                throw FieldError(it.key() + ": " + e.what());
            }
        }
    }
    static void Remap(T& v, const RemapFn& fn) {
        if (const TypeInfo* info = FindTypeInfo(typeid(T)))
            for (const auto& field : info->fields)
                if (field.remap) field.remap(&v, fn);
    }
};
template <RecordType T>
inline constexpr bool kNoRefs<T> = false;

// ---- The registry ---------------------------------------------------------------------------

class TypeRegistry {
public:
    // Installs each module after the modules it needs. A module already installed in this registry
    // is skipped, so however many places ask for a module, its types are added once.
    template <TypeModule... Modules>
    void Install() {
        (InstallOne<Modules>(), ...);
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index t) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(typeid(T));
    }
    const EnumInfo* FindEnum(std::type_index t) const;
    std::string NameOf(std::type_index t) const;
    const std::vector<const TypeInfo*>& All() const { return order_; }
    const std::map<std::type_index, EnumInfo>& Enums() const { return enums_; }

    // The registry as JSON: {"types":[{"name","base","fields":[{name,type}],"operations":[{name,arg}]}]}
    json Describe() const;

private:
    friend class TypeRegistrar;  // the only writer, handed to a module's Register

    template <TypeModule M>
    void InstallOne() {
        if (installed_.count(typeid(M))) return;
        InstallNeeds(typename M::Needs{});
        Apply(typeid(M), &M::Register);
    }
    template <class... Needs>
    void InstallNeeds(TypeModules<Needs...>) {
        Install<Needs...>();
    }
    void Apply(std::type_index module, void (*registerTypes)(TypeRegistrar&));
    // Throws when the name or the C++ type is taken: two lists name the same type.
    TypeInfo& Insert(std::unique_ptr<TypeInfo> info);
    void InsertEnum(std::type_index type, EnumInfo info);

    std::vector<std::unique_ptr<TypeInfo>> owned_;
    std::vector<const TypeInfo*> order_;
    std::unordered_map<std::string, const TypeInfo*> byName_;
    std::unordered_map<std::type_index, const TypeInfo*> byType_;
    std::map<std::type_index, EnumInfo> enums_;
    std::unordered_map<std::type_index, std::string> names_;
    std::unordered_set<std::type_index> installed_;
};

// The process-wide registry of types (read-only after start-up; game state never lives here).
// Programs and tests fill it with Registry().Install<...>().
TypeRegistry& Registry();

template <class T>
uint32_t HookMaskOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) mask |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) mask |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) mask |= kHookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnStart), void (Component::*)()>) mask |= kHookStart;
    if constexpr (!std::is_same_v<decltype(&T::OnAnimatorMove), void (Component::*)()>) mask |= kHookAnimatorMove;
    return mask;
}

// Argument adapters for operations.
template <class A>
struct OpArg;
template <>
struct OpArg<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static std::string Name() { return "bool"; }
    static bool Get(const ArgValue& a) { return a.b; }
};
template <>
struct OpArg<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static std::string Name() { return "int"; }
    static int Get(const ArgValue& a) { return a.i; }
};
template <>
struct OpArg<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static std::string Name() { return "float"; }
    static float Get(const ArgValue& a) { return a.f; }
};
template <>
struct OpArg<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string Name() { return "string"; }
    static const std::string& Get(const ArgValue& a) { return a.s; }
};
template <class E>
    requires std::is_enum_v<E>
struct OpArg<E> {
    static constexpr ArgKind kind = ArgKind::Int;
    static std::string Name() { return TypeNameOf(typeid(E)); }
    static E Get(const ArgValue& a) { return static_cast<E>(a.i); }
};
template <class T>
struct OpArg<Ref<T>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static std::string Name() { return FieldCodec<Ref<T>>::Name(); }
    static Ref<T> Get(const ArgValue& a) {
        EngineObject* object = a.object();
        return Ref<T>(object ? dynamic_cast<T*>(object) : nullptr);
    }
    static bool Accepts(EngineObject* object) { return dynamic_cast<T*>(object) != nullptr; }
};
template <class T>
struct OpArg<T*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static std::string Name() { return OpArg<Ref<T>>::Name(); }
    static T* Get(const ArgValue& a) {
        EngineObject* object = a.object();
        return object ? dynamic_cast<T*>(object) : nullptr;
    }
    static bool Accepts(EngineObject* object) { return dynamic_cast<T*>(object) != nullptr; }
};

template <class T>
T* CastTo(void* p) {
    if constexpr (std::derived_from<T, EngineObject>) return static_cast<T*>(static_cast<EngineObject*>(p));
    else return static_cast<T*>(p);
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Members may come from a shared base class of T: the type still lists them as its own.
    template <class M, class C>
    requires std::derived_from<T, C> TypeBuilder& field(std::string name, M C::*member) {
        FieldInfo added;
        added.name = std::move(name);
        added.type = FieldCodec<M>::Name();
        added.typeName = [] { return FieldCodec<M>::Name(); };
        added.read = [member](void* obj, const json& j, LoadContext& ctx) {
            FieldCodec<M>::Read(j, CastTo<T>(obj)->*member, ctx);
        };
        if constexpr (!kNoRefs<M>)
            added.remap = [member](void* obj, const RemapFn& fn) { FieldCodec<M>::Remap(CastTo<T>(obj)->*member, fn); };
        EnsureRecord<M>();
        info_.fields.push_back(std::move(added));
        return *this;
    }

    template <class R, class C>
    requires std::derived_from<T, C> TypeBuilder& op(std::string name, R (C::*method)()) {
        auto added = NewOp(std::move(name));
        added->invoke = [method](EngineObject* target, const ArgValue&) { (static_cast<T*>(target)->*method)(); };
        return *this;
    }
    template <class R, class A, class C>
    requires std::derived_from<T, C> TypeBuilder& op(std::string name, R (C::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        auto added = NewOp(std::move(name));
        added->arg = OpArg<Arg>::kind;
        added->argType = OpArg<Arg>::Name();
        added->argTypeName = [] { return OpArg<Arg>::Name(); };
        added->invoke = [method](EngineObject* target, const ArgValue& arg) {
            (static_cast<T*>(target)->*method)(OpArg<Arg>::Get(arg));
        };
        if constexpr (OpArg<Arg>::kind == ArgKind::Object) added->acceptsObject = &OpArg<Arg>::Accepts;
        return *this;
    }

private:
    template <class M>
    static void EnsureRecord();
    OpInfo* NewOp(std::string name) {
        auto made = std::make_unique<OpInfo>();
        made->name = std::move(name);
        made->owner = &info_;
        OpInfo* raw = made.get();
        info_.ops.push_back(std::move(made));
        return raw;
    }
    TypeInfo& info_;
};

template <class T>
template <class M>
void TypeBuilder<T>::EnsureRecord() {
    if constexpr (RecordType<M>) {
        if (!Registry().Find(typeid(M))) throw std::logic_error("record type used before it was registered");
    } else if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, std::string>) {
        EnsureRecord<typename M::value_type>();
    }
}

// ---- Out-of-line codec parts that need the registry -----------------------------------------

template <class T>
void FieldCodec<Ref<T>>::Read(const json& j, Ref<T>& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.Reset();
        return;
    }
    if (!j.is_string()) throw FieldError("expected a reference \"#id\" or \"#id:Type\"");
    EngineObject* resolved = ctx.Resolve(j.get<std::string>());
    if (!resolved) {
        v.Reset();
        return;
    }
    T* target = dynamic_cast<T*>(resolved);
    if (!target) {
        if constexpr (std::derived_from<T, Component>) {
            // "#id" on a component field takes the first component of that type on the object.
            target = dynamic_cast<T*>(
                resolved->FirstPartWhere([](EngineObject* c) { return dynamic_cast<T*>(c) != nullptr; }));
        }
        if (!target) throw FieldError("'" + CutForLog(j.get<std::string>()) + "' is not a " + Name());
    }
    v = Ref<T>(target);
}

}  // namespace kh
