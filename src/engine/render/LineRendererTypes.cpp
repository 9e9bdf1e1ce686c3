// Registration of LineRenderer and its enums.
#include "engine/render/LineRendererTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "engine/render/LineRenderer.h"

namespace kh {

void LineRendererTypes::Register(TypeRegistrar& r) {
    r.Enum<LineAlignment>({{"View", 0}, {"TransformZ", 1}});
    r.Enum<LineTextureMode>({{"Stretch", 0}, {"Tile", 1}});
    r.Add<LineRenderer, Component>();
}

}  // namespace kh
