// The world context of a merchant's inventory: adds the items merchants may
// sell at random and the run's generator, from which inventories draw.
#pragma once

#include <vector>

#include "model/contexts/world_context.h"

namespace wf {

class ItemDefinition;
class Rng;

struct MerchantContext : WorldContext {
  std::vector<const ItemDefinition*> items{};  // randomly sold: equipment first, then registry order
  Rng* rng = nullptr;
};

}  // namespace wf
