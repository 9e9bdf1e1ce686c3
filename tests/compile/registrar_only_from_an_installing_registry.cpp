// expect: private within this context
// Types are added only through a module's Register, which only an installing registry can call.
#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/Engine.h"

namespace kh {

class Loose : public Script {};

void AddLoose() {
    TypeRegistrar r(Registry());
    r.Add<Loose, Script>();
}

}  // namespace kh
