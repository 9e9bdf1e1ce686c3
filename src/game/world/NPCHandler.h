// Puts the family members at set spots when a task or an activity needs them there.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// Keeps references to four family members and gives each a setter, registered by name in `Reflect`
// so it can be called from data. The setters do no work of their own: each passes its member and
// the given spot to `Place`.
class NPCHandler : public Script {
public:
    Ref<SceneObject> Wife;
    Ref<SceneObject> Boy;
    Ref<SceneObject> Girl;
    Ref<SceneObject> Dog;

    void SetWifePosition(Ref<SceneObject> t) { Place(Wife, t, "Wife"); }
    void SetBoyPosition(Ref<SceneObject> t) { Place(Boy, t, "Boy"); }
    void SetGirlPosition(Ref<SceneObject> t) { Place(Girl, t, "Girl"); }
    void SetDogPosition(Ref<SceneObject> t) { Place(Dog, t, "Dog"); }

    static void Reflect(TypeBuilder<NPCHandler>& t) {
        t.field("Wife", &NPCHandler::Wife)
            .field("Boy", &NPCHandler::Boy)
            .field("Girl", &NPCHandler::Girl)
            .field("Dog", &NPCHandler::Dog)
            .op("SetWifePosition", &NPCHandler::SetWifePosition)
            .op("SetBoyPosition", &NPCHandler::SetBoyPosition)
            .op("SetGirlPosition", &NPCHandler::SetGirlPosition)
            .op("SetDogPosition", &NPCHandler::SetDogPosition);
    }

private:
    // Moves nothing and logs an error if either reference is empty; `role` only names the member
    // in that message.
    void Place(const Ref<SceneObject>& who, const Ref<SceneObject>& spot, const char* role);
};

}  // namespace kh
