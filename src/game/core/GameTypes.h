// The game's script and record types, as scene data names them.
#pragma once

namespace kh {

class TypeRegistry;

void RegisterGameTypes(TypeRegistry& registry);
// Makes the game's types part of the process-wide registry; call before any engine starts.
void UseGameTypes();

}  // namespace kh
