// The UI components in one include, and their registration with the type registry.
#pragma once
#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Graphic.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/LayoutGroup.h"
#include "platform/RichText.h"
#include "platform/Selectable.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/UIEventSystem.h"
#include "platform/UIRect.h"

namespace kh {

class TypeRegistry;

// Registers the UI and tween types. Safe to call more than once.
void RegisterUITypes(TypeRegistry& registry);

}  // namespace kh
