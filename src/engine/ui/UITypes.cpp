// Registration of the UI and tween types and their enums.
#include "engine/ui/UITypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "engine/ui/Confetti.h"
#include "engine/ui/CountUp.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UI.h"

namespace kh {

// Records the UI and tween types with the type registry, so that scene data can name them. Enums
// and the plain record go in first, then components, each paired with its direct base. A base
// defined here is added ahead of the types built on it, as with Graphic, Text and RichText.
void UITypes::Register(TypeRegistrar& r) {
    // Values run row by row, three to a row: MiddleRight is 5, so 5 / 3 gives row 1 and 5 % 3
    // gives column 2.
    r.Enum<TextAnchor>({{"UpperLeft", 0},
                        {"UpperCenter", 1},
                        {"UpperRight", 2},
                        {"MiddleLeft", 3},
                        {"MiddleCenter", 4},
                        {"MiddleRight", 5},
                        {"LowerLeft", 6},
                        {"LowerCenter", 7},
                        {"LowerRight", 8}});
    r.Enum<ScreenMatchMode>({{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
    r.Enum<TweenKind>({{"PunchScale", 0}, {"ScaleIn", 1}, {"Fade", 2}});
    r.Record<RectOffset>();
    r.Add<UIBehaviour, Component>();
    r.Add<UIRect, UIBehaviour>();
    r.Add<Canvas, UIBehaviour>();
    r.Add<CanvasGroup, UIBehaviour>();
    r.Add<Graphic, UIBehaviour>();
    r.Add<Text, Graphic>();
    r.Add<RichText, Text>();
    r.Add<Image, Graphic>();
    r.Add<Selectable, UIBehaviour>();
    r.Add<Button, Selectable>();
    r.Add<Slider, Selectable>();
    r.Add<InputField, Selectable>();
    r.Add<LayoutGroup, UIBehaviour>().factory = nullptr;  // a base: rows and columns only
    r.Add<HorizontalLayoutGroup, LayoutGroup>();
    r.Add<VerticalLayoutGroup, LayoutGroup>();
    r.Add<Tween, Component>();
    r.Add<CountUp, Component>();
    r.Add<Confetti, Component>();
}

}  // namespace kh
