// Registration of the activity, task, character-action and HUD types.
#pragma once

namespace kh {

class TypeRegistry;

void RegisterActivityTypes(TypeRegistry& registry);

}  // namespace kh
