// Every component type the engine offers to scene data, registered by the engine itself.
#pragma once

namespace kh {

class TypeRegistry;

void RegisterEngineTypes(TypeRegistry& registry);
// Makes the engine's types part of the process-wide registry; call before any engine starts.
void UseEngineTypes();

}  // namespace kh
