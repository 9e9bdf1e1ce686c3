// A horizontal UI slider: a value between minValue and maxValue, set by code or by pressing and dragging along it.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvents.h"

namespace kh {

class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;  // read it; set it through SetValue
    // Scene entries (no argument), then valueListeners with the new value; both only on a change.
    EventList onValueChanged;
    ValueListeners<float> valueListeners;

    // Clamps to the range (rounding with wholeNumbers) and reports a change.
    void SetValue(float wanted);
    void SetValueWithoutNotify(float wanted);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

    void OnCreate() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    static void Reflect(TypeBuilder<Slider>& t) {
        t.field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers)
            .field("value", &Slider::value)
            .field("onValueChanged", &Slider::onValueChanged)
            .op("SetValue", &Slider::SetValue);
    }

private:
    float Clamp(float wanted) const;
    void SetFromPointer(Vec2 screenPoint);
};

}  // namespace kh
