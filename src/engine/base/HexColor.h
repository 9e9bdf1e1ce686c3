// Colours written as hex, the one reader shared by scene data and rich-text tags.
#pragma once
#include <string_view>

#include "engine/base/Math.h"

namespace kh {

// "#rgb", "#rrggbb" or "#rrggbbaa" (digits in either case; alpha 1 when not given). False, with
// `out` untouched, for anything else: no spaces, no quotes, no names.
bool ParseHexColor(std::string_view text, Color& out);

}  // namespace kh
