// A script operation reachable by name from scene data, with at most one constant argument.
#pragma once
#include <functional>
#include <string>

#include "engine/base/Handle.h"

namespace kh {

struct TypeInfo;

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct ArgValue {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    ObjectId id;  // for ArgKind::Object
    ObjectTable* table = nullptr;

    EngineObject* object() const { return table ? table->Resolve(id) : nullptr; }
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::string argType;                       // "" when there is no argument
    std::function<std::string()> argTypeName;  // the same, asked when every type is registered
    const TypeInfo* owner = nullptr;
    std::function<void(EngineObject*, const ArgValue&)> invoke;
    // For object arguments: whether the given object can be passed.
    std::function<bool(EngineObject*)> acceptsObject;
};

}  // namespace kh
