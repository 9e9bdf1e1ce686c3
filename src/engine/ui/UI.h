// The UI components in one include, and their registration with the type registry.
#pragma once
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"

namespace kh {

class TypeRegistry;

// Registers the UI and tween types. Safe to call more than once.
void RegisterUITypes(TypeRegistry& registry);

}  // namespace kh
