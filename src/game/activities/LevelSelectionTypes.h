// Registration of the level-selection screen's script.
#pragma once

namespace kh {

class TypeRegistry;

// Registers ActivitySelection (and the UI types it refers to); safe to call more than once.
void RegisterLevelSelectionTypes(TypeRegistry& registry);

}  // namespace kh
