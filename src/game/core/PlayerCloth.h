// The father's outfits, indexing GameManager's PlayerClothes.
#pragma once
#include <cstdint>

namespace kh {

enum class PlayerCloth : int32_t { Casual = 0, Night = 1, Suited = 2 };

}  // namespace kh
