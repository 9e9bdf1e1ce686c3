// expect: the type has its base's name
// A derived type does not silently go by the content name its base declares.
#include <string_view>

#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/Engine.h"

namespace kh {

class Named : public Script {
public:
    static constexpr std::string_view kContentName = "named";
};
class DerivedFromNamed : public Named {};

void RegisterDerived(TypeRegistrar& r) { r.Add<DerivedFromNamed, Named>(); }

}  // namespace kh
