// The grades of items, D lowest to S highest, compared by order. Stored as
// ordinals: never reorder.
#pragma once

#include <cstdint>

namespace wf {

enum class ItemQuality : uint8_t { D, C, B, A, S };
inline constexpr int ITEM_QUALITY_COUNT = 5;

}  // namespace wf
