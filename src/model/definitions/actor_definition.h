// The shared base of enemies and playable characters: base stats, the primary
// attribute and per-attribute attack yields. Every base stat names a
// registered calculation target; the definitions hold no per-run state.
#pragma once

#include "model/definitions/content_definition.h"
#include "model/values/stat_map.h"

namespace wf {

class ActorDefinition : public ContentDefinition {
 public:
  StatMap base_stats;
  Id primary_attribute;             // "strength", "agility", "intelligence" or empty
  StatMap attribute_attack_yields;  // primary attribute -> attack per point, at least 0

  std::vector<std::string> validate() const override;
};

}  // namespace wf
