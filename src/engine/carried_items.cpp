#include "engine/carried_items.h"

#include <array>
#include <cstdint>

#include "engine/game_state.h"
#include "model/records/content_instance.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/item_definition.h"
#include "platform/check.h"

namespace wf {
namespace {

std::vector<CarriedItems::Entry> resolve(const GameState& state, const ContentRegistry& registry) {
  std::vector<CarriedItems::Entry> entries;
  entries.reserve(state.item_order.size());
  ContentRegistry::LastEntry definitions(registry);
  for (const ContentInstance* instance : state.ordered_items()) {
    if (!instance) continue;
    const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
    if (const ItemDefinition* item = entry ? entry->as<ItemDefinition>() : nullptr)
      entries.push_back({instance, item});
  }
  return entries;
}

// Keyed on the holdings number, which no two states share and no state
// reuses, and on the registry's serial, which no other commit takes (its
// address may): an entry can only match what it was made of.
struct Resolved {
  uint64_t holdings = 0;
  uint64_t registry = 0;
  CarriedItems::List list;
};

}  // namespace

CarriedItems::List CarriedItems::of(const GameState& state, const ContentRegistry& registry) {
  thread_local std::array<Resolved, 4> resolved;
  thread_local size_t next = 0;
  const uint64_t holdings = state.holdings_number();
  for (const Resolved& entry : resolved)
    if (entry.holdings == holdings && entry.registry == registry.serial.value()) {
      WF_CHECK(!GameState::verify_holdings || *entry.list == resolve(state, registry),
               "The items changed under an unchanged holdings number");
      return entry.list;
    }
  auto list = std::make_shared<const std::vector<Entry>>(resolve(state, registry));
  resolved[next] = {holdings, registry.serial.value(), list};
  next = (next + 1) % resolved.size();
  return list;
}

}  // namespace wf
