// What the content operations need of the run flow's item use, written after
// its rules until its controller lands and takes over the seam: the tagging of
// effects with an item use.
#pragma once

#include <memory>

#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"

namespace wf {

class ContentInstance;
class GameEngine;
class ItemUse;

struct RunFlowStandIns {
  // Sets the use on every effect of the trees.
  static void attach_item_use(const std::shared_ptr<ItemUse>& use, const EffectList& effects);
};

}  // namespace wf
