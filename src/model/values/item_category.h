// The categories of items. Stored as ordinals: never reorder.
#pragma once

#include <cstdint>

namespace wf {

enum class ItemCategory : uint8_t { WEAPON, ARMOR, ACCESSORY, CONSUMABLE };
inline constexpr int ITEM_CATEGORY_COUNT = 4;

}  // namespace wf
