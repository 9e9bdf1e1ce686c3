// Reading layer masks from scene data.
#include "engine/reflect/LayerMask.h"

namespace kh {

// Turns a JSON list of layer names into a bit mask through the load context's name lookup;
// repeated names merge, an empty list gives 0, and a bad item throws before the target is
// assigned.
void FieldCodec<LayerMask>::Read(const json& j, LayerMask& v, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list of layer names, such as [\"Ground\"]");
    int bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) throw FieldError("[" + std::to_string(i) + "]: expected a layer name");
        try {
            bits |= LayerBit(ctx.Layer(j[i].get<std::string>()));
        } catch (const FieldError& e) {
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
    v = bits;
}

}  // namespace kh
