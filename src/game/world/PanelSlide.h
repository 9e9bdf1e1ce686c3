// Slides a UI panel in from off its place and back out, for an animator's open and closed states.
#pragma once
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRect.h"

namespace kh {

// The panel's rect position as authored is where it shows; hidden it sits at that plus
// `hiddenOffset`, transparent, and takes no input. Animation events call SlideIn and SlideOut.
class PanelSlide : public Script {
public:
    Vec2 hiddenOffset{0, -360};  // canvas units
    float duration = 0.3f;       // seconds, unscaled: a paused game still closes its panels

    void OnCreate() override;
    void OnLateFrame() override;

    void SlideIn() { Go(true); }
    void SlideOut() { Go(false); }
    bool shown() const { return shown_; }
    bool moving() const { return t_ < 1; }

    static void Reflect(TypeBuilder<PanelSlide>& t) {
        t.field("hiddenOffset", &PanelSlide::hiddenOffset)
            .field("duration", &PanelSlide::duration)
            .op("SlideIn", &PanelSlide::SlideIn)
            .op("SlideOut", &PanelSlide::SlideOut);
    }

private:
    void Go(bool show);
    void Apply();

    Ref<UIRect> rect_;
    Ref<CanvasGroup> group_;
    Vec2 home_{0, 0};
    Vec2 from_{0, 0};
    float fromAlpha_ = 0;
    bool shown_ = false;
    float t_ = 1;
};

}  // namespace kh
