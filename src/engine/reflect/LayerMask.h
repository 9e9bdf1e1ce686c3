// A set of layers, bit n standing for layer n; scene data writes it as a list of layer names.
#pragma once
#include "engine/reflect/TypeRegistry.h"

namespace kh {

inline constexpr int kLayerCount = 32;

// Converts to and from its int bits freely, so masks combine with the usual bit operators; as a
// type of its own it tells the registry that a field holds layers, not a number.
struct LayerMask {
    int bits = 0;
    constexpr LayerMask() = default;
    constexpr LayerMask(int value) : bits(value) {}
    constexpr operator int() const { return bits; }
};

inline constexpr LayerMask kAllLayers = -1;
inline constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask(static_cast<int>(1u << layer)) : LayerMask(0);
}

// ["Ground", "Wall"]: the layers by the names content/layers.json gives them.
template <>
struct FieldCodec<LayerMask> {
    static std::string Name() { return "LayerMask"; }
    static void Read(const json& j, LayerMask& v, LoadContext& ctx);
};

}  // namespace kh
