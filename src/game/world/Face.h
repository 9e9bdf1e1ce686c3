// A character's face: a mouth that smiles or frowns and eyes that open and shut, posed from two values.
#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// The mouth is two halves meeting in the middle, each turning about that middle point: a smile lifts
// their outer ends, a frown drops them. Eyes are squashed in height to close. The pose is applied when
// a value is set (dialogues and cutscenes call the ops), so a still face costs nothing a frame.
class Face : public Script {
public:
    float Smile = 0.5f;           // -1 frown, 0 straight, 1 broad smile
    float EyesOpen = 1;           // 0 shut, 1 open
    float SmileAngle = 25;        // degrees each half turns at a full smile
    Ref<SceneObject> MouthLeft;   // the half toward -x
    Ref<SceneObject> MouthRight;  // the half toward +x
    std::vector<Ref<SceneObject>> Eyes;

    void OnStart() override { Apply(); }

    void SetSmile(float amount);
    void SetEyesOpen(float amount);

    static void Reflect(TypeBuilder<Face>& t) {
        t.field("Smile", &Face::Smile)
            .field("EyesOpen", &Face::EyesOpen)
            .field("SmileAngle", &Face::SmileAngle)
            .field("MouthLeft", &Face::MouthLeft)
            .field("MouthRight", &Face::MouthRight)
            .field("Eyes", &Face::Eyes)
            .op("SetSmile", &Face::SetSmile)
            .op("SetEyesOpen", &Face::SetEyesOpen);
    }

private:
    void Bind();
    void Apply();
    void ReportGone(const char* part);

    // The parts as authored, taken the first time the face is posed.
    bool bound_ = false;
    Quat mouthLeftBase_{1, 0, 0, 0};
    Quat mouthRightBase_{1, 0, 0, 0};
    bool hadMouthLeft_ = false;
    bool hadMouthRight_ = false;
    std::vector<Vec3> eyeBase_;
    std::vector<bool> hadEye_;
};

}  // namespace kh
