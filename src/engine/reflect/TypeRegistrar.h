// What a type module's Register writes with: adds component, record and enum types to the registry installing it.
#pragma once
#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/TypeName.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

// Each type goes by ContentNameOf<T>(): its C++ name, or the kContentName it declares.
class TypeRegistrar {
public:
    TypeRegistrar(const TypeRegistrar&) = delete;
    TypeRegistrar& operator=(const TypeRegistrar&) = delete;

    // Adds component (or object) type T, derived from Base, which must be registered already; runs
    // T::Reflect when T declares one.
    template <class T, class Base>
    TypeInfo& Add();
    // Adds record (plain data) type T.
    template <RecordType T>
    TypeInfo& Record();
    // Adds enum E with its value names.
    template <class E>
        requires std::is_enum_v<E>
    void Enum(std::vector<std::pair<std::string, int>> values);

private:
    friend class TypeRegistry;
    explicit TypeRegistrar(TypeRegistry& registry) : registry_(registry) {}

    template <class T>
    static std::string CheckedName();

    TypeRegistry& registry_;
};

template <class T>
std::string TypeRegistrar::CheckedName() {
    static_assert(IsPlainTypeName(ContentNameOf<T>()),
                  "scene data cannot write this type's name; give the type a kContentName");
    return std::string(ContentNameOf<T>());
}

template <class T, class Base>
TypeInfo& TypeRegistrar::Add() {
    static_assert(std::derived_from<T, Base>);
    static_assert(ContentNameOf<T>() != ContentNameOf<Base>(),
                  "the type has its base's name (an inherited kContentName?); declare its own");
    auto info = std::make_unique<TypeInfo>();
    info->name = CheckedName<T>();
    info->cppType = typeid(T);
    info->base = registry_.Find(typeid(Base));
    if (!info->base && !std::is_same_v<Base, EngineObject>)
        throw std::logic_error("type " + info->name + " registered before its base");
    if constexpr (std::derived_from<T, Component>) {
        info->kind = TypeKind::Component;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info->factory = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
            info->clone = [](const Component& c) {
                return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
            };
        info->hooks = HookMaskOf<T>();
    } else {
        info->kind = TypeKind::Object;
    }
    TypeInfo& added = registry_.Insert(std::move(info));
    if constexpr (Reflected<T>) {
        TypeBuilder<T> builder(added);
        T::Reflect(builder);
    }
    return added;
}

template <RecordType T>
TypeInfo& TypeRegistrar::Record() {
    auto info = std::make_unique<TypeInfo>();
    info->name = CheckedName<T>();
    info->cppType = typeid(T);
    info->kind = TypeKind::Record;
    TypeInfo& added = registry_.Insert(std::move(info));
    TypeBuilder<T> builder(added);
    T::Reflect(builder);
    return added;
}

template <class E>
    requires std::is_enum_v<E>
void TypeRegistrar::Enum(std::vector<std::pair<std::string, int>> values) {
    registry_.InsertEnum(typeid(E), EnumInfo{CheckedName<E>(), std::move(values)});
}

}  // namespace kh
