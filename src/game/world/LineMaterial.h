// A ribbon material: its colour and its opacity property, shared by every ribbon drawn with it.
#pragma once
#include <string_view>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

class LineRenderer;

struct LineMaterial {
    Color color{1, 1, 1, 1};
    float _Alpha = 1;  // the shader's opacity

    // Only "_Alpha" exists on the ribbon shader; other names are ignored.
    void SetFloat(std::string_view name, float value) {
        if (name == "_Alpha") _Alpha = value;
    }
    float GetFloat(std::string_view name) const { return name == "_Alpha" ? _Alpha : 0; }
    // Gives `line` this material's look.
    void ApplyTo(LineRenderer& line) const;

    static void Reflect(TypeBuilder<LineMaterial>& t) {
        t.field("color", &LineMaterial::color).field("_Alpha", &LineMaterial::_Alpha);
    }
};

}  // namespace kh
