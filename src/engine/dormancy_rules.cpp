/*
 * Wakes every candidate talent and item first, then puts the surplus back to sleep one at a time,
 * rebuilding the stats before each comparison. Starting from everything awake makes the result
 * independent of what slept before.
 */
#include "engine/dormancy_rules.h"

#include <algorithm>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/item_definition.h"
#include "platform/check.h"
#include "run/inventory_rules.h"

namespace wf {

void DormancyRules::refit_slots(GameEngine& engine) {
  using Location = ContentInstance::Location;
  GameState& state = engine.state;
  std::vector<InstanceRef> talents, items;
  // Each instance woken or put to sleep renews the holdings number.
  auto place = [&state](const InstanceRef& instance, Location location) {
    if (instance->location == location) return;
    // Taken before the location changes, because note_moved needs the old place to compare with.
    const GameState::Place before = GameState::Place::of(*instance);
    instance->location = location;
    state.note_moved(instance, before);
  };
  for (const InstanceRef& instance : state.instances) {
    if (instance->owner_id != Id("player") ||
        (instance->location != Location::OWNED && instance->location != Location::DORMANT))
      continue;
    const ContentDefinition* definition = engine.registry.find(instance->definition_id);
    if (!definition) continue;
    if (definition->kind == ContentDefinition::Kind::TALENT && definition->occupies_talent_slot) {
      place(instance, Location::OWNED);
      talents.push_back(instance);
    } else if (dynamic_cast<const ItemDefinition*>(definition)) {
      place(instance, Location::OWNED);
      items.push_back(instance);
    }
  }
  // Worn items come first, then lower order numbers, so the back is the unequipped item with the
  // highest order. Talents keep the order of state.instances.
  std::stable_sort(items.begin(), items.end(), [](const InstanceRef& a, const InstanceRef& b) {
    return a->equipped != b->equipped ? a->equipped : a->order < b->order;
  });

  for (;;) {
    engine.rebuild();
    const StatSheet& stats = state.player().stats;
    // Items wait until the talents fit. With 5 talents and 3 slots, two passes each put the last
    // one to sleep and the third goes on to the items.
    if (!talents.empty() && !(stats.value("unlimited_talents") > 0) &&
        static_cast<double>(talents.size()) > stats.value("talent_slots")) {
      place(talents.back(), Location::DORMANT);
      talents.pop_back();
    } else if (!items.empty() && InventoryRules::used_space(engine) > stats.value("inventory_slots")) {
      place(items.back(), Location::DORMANT);
      items.pop_back();
    } else {
      return;
    }
  }
}

}  // namespace wf
