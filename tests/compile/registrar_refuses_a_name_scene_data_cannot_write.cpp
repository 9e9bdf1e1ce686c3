// expect: scene data cannot write this type's name
// A type from another namespace has no name scene data can write until it declares a kContentName.
#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/Engine.h"

namespace kh {
namespace elsewhere {
class Unnamed : public Script {};
}  // namespace elsewhere

void RegisterUnnamed(TypeRegistrar& r) { r.Add<elsewhere::Unnamed, Script>(); }

}  // namespace kh
