// The record of one use of a consumable: which item, by whom, on what, how many
// doses and which dose runs, and the hit points and mana its effects actually
// restored so far. Every effect the use produces points to it, so recoveries add
// up here and resource requests carry the item's details.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ResourceResult;

class ItemUse {
 public:
  // A recovery of "hp" or "mp" adds its actual amount; anything else is ignored.
  void record(const ResourceRequest& request, const ResourceResult& result);
  // The fact data: the metadata, then the use's own keys.
  Dict data() const;
  // The use query: every adjustment and calculation of the use is asked with it.
  Query query() const;
  // Marks each effect, its children and failure children as the use's; their
  // resource requests become "consumable" and carry the item's details. No
  // use, for effects of no item, leaves them as they are.
  static void attach(const std::shared_ptr<ItemUse>& use, const EffectList& effects);
  // One dose: the base recovery goes into the first recovery of each resource
  // aimed at the user (or a recovery of its own), then everything is attached.
  static void prepare_effects(const std::shared_ptr<ItemUse>& use, EffectList& effects);

  Id item_id;
  std::string item_uid;
  Id actor_id;
  std::string target_uid;
  int64_t doses = 1;
  int64_t dose = 0;
  double hp_recovered = 0.0;
  double mp_recovered = 0.0;
  // "recovery_resources", "base_price", "base_cooldown", "first_battle_use"
  Dict metadata;
  double base_hp = 0.0;  // extra recovery per dose
  double base_mp = 0.0;
  std::vector<std::string> consumed_statuses;
  bool effects_suppressed = false;
};

}  // namespace wf
