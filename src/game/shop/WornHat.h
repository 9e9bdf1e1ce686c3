// The hat the father last chose at the hat counter, on his head in every later scene.
#pragma once
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// Sits on the father beside his hat models (in the counter's order). Shows the selected hat when
// it is owned, and no hat before one was ever selected. Runs once, when the scene starts.
class WornHat : public Script {
public:
    std::vector<Ref<SceneObject>> Hats;

    void OnStart() override { PutOn(); }
    void PutOn();
    // The hat to wear from the preferences, or -1 for none.
    int Chosen();

    static void Reflect(TypeBuilder<WornHat>& t) { t.field("Hats", &WornHat::Hats).op("PutOn", &WornHat::PutOn); }
};

}  // namespace kh
