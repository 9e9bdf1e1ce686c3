// Type modules: each declares the one list of types it registers and the modules it builds on.
#pragma once
#include <concepts>

namespace kh {

class TypeRegistrar;

// The modules a module builds on, installed before it in this order.
template <class... Modules>
struct TypeModules {};

// A type module:
//
//     struct PhysicsTypes {
//         using Needs = TypeModules<SceneTypes>;
//         static void Register(TypeRegistrar& r);  // r.Add<BoxCollider, Collider>(); ...
//     };
//
// Only a registry installing the module can call Register (nothing else can make a TypeRegistrar),
// and it does so once, so each type is added by its one list exactly once.
template <class M>
concept TypeModule = requires(TypeRegistrar& r) {
    typename M::Needs;
    { M::Register(r) } -> std::same_as<void>;
};

}  // namespace kh
