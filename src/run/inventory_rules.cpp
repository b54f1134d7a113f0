#include "run/inventory_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content/kit/names.h"
#include "engine/carried_items.h"
#include "engine/game_engine.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/item_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {
namespace {

using Kind = RuleAdjustment::Kind;

using names::PLAYER;
const Id SPACE("inventory_space");

bool has_kind(const RuleAdjustments& adjustments, Kind kind) {
  return std::any_of(adjustments.begin(), adjustments.end(),
                     [&](const RuleAdjustment& adjustment) { return adjustment.kind == kind; });
}

bool in_inventory(const ContentInstance& instance) {
  return instance.owned_by(PLAYER);
}

// The carried items of the item order, each kind evaluated once.
class SpaceSum {
 public:
  explicit SpaceSum(const StatSheet& sheet) : sheet_(sheet) {}
  void add(const ItemDefinition& item) {
    auto known =
        std::find_if(spaces_.begin(), spaces_.end(), [&](const auto& entry) { return entry.first == &item; });
    if (known == spaces_.end()) known = spaces_.insert(spaces_.end(), {&item, InventoryRules::space_of(sheet_, item)});
    used_ = Numeric::sum(used_, known->second);
  }
  double used() const { return used_; }

 private:
  const StatSheet& sheet_;
  std::vector<std::pair<const ItemDefinition*, double>> spaces_;
  double used_ = 0;
};

// With every uid once, the carried items are the player's owned ones the item
// order lists, counted by definition. While every space is a whole number the
// sum is exact in any order, so a count times a space adds up to what the
// walk in item order gives; false otherwise.
bool count_by_definition(const GameEngine& engine, const StatSheet& sheet, double& used) {
  constexpr double EXACT = 9007199254740992.0;  // 2^53: whole numbers below it add up exactly
  const GameState& state = engine.state;
  std::vector<GameState::OwnedGroup> groups;
  if (!state.order_unique() || !state.owned_groups(PLAYER, groups)) return false;
  double total = 0;
  for (const GameState::OwnedGroup& group : groups) {
    if (group.in_order == 0) continue;
    const auto* item = engine.registry.find_as<ItemDefinition>(group.definition);
    if (!item) continue;
    const double space = InventoryRules::space_of(sheet, *item);
    if (!std::isfinite(space) || space != std::floor(space)) return false;
    total += space * static_cast<double>(group.in_order);
    if (total >= EXACT) return false;
  }
  used = total;
  return true;
}

double count_used_space(const GameEngine& engine, const StatSheet& sheet) {
  const GameState& state = engine.state;
  if (double used = 0; count_by_definition(engine, sheet, used)) return used;
  SpaceSum sum(sheet);
  // With every uid once, the first instance of a uid is the first carried
  // one whenever it is carried: the run's resolved item order serves.
  if (state.uids_unique()) {
    for (const CarriedItems::Entry& entry : *CarriedItems::of(state, engine.registry))
      if (in_inventory(*entry.instance)) sum.add(*entry.item);
    return sum.used();
  }
  // Otherwise one pass over the instances gathers the carried items, each
  // looked up once per uid of the item order.
  std::unordered_map<std::string_view, const ItemDefinition*> carried;
  for (const InstanceRef& instance : state.instances)
    if (in_inventory(*instance))
      if (const auto* item = engine.registry.find_as<ItemDefinition>(instance->definition_id))
        carried.emplace(instance->uid, item);  // the first of a uid, as a search finds it
  for (const std::string& uid : state.item_order) {
    auto found = carried.find(uid);
    if (found != carried.end()) sum.add(*found->second);
  }
  return sum.used();
}

// The space last counted under each of a few sheets, keyed on all it read:
// the player's holdings (its instances in their order, and the item order),
// the registry's serial, and the sheet's identity and its reads of the space
// stat, which hold across the rebuilds of a battle's statuses that leave that
// stat alone (and across any rebuild while an item's space reads its base
// alone, at one scale). Whichever way the count goes, it counts the first of
// the player's own instances of each uid the order lists, so the instances of
// others (a battle's enemy comes and goes with its own) leave it. Holdings
// numbers and the serials are never reused (addresses are), so an entry can
// only ever match the state, definitions and sheet it was made of.
struct CountedSpace {
  uint64_t holdings = 0;
  uint64_t registry = 0;
  uint64_t sheet = 0;
  StatSheet::ReadKey reads;
  bool bare = false;
  double scale = 0;
  double used = 0;
};

const double* counted_space(const std::array<CountedSpace, 4>& counted, const GameEngine& engine,
                            const StatSheet& sheet) {
  std::optional<bool> bare;  // asked of the sheet once, when some entry needs it
  const uint64_t holdings = engine.state.holdings_of(PLAYER);
  for (const CountedSpace& entry : counted) {
    if (entry.holdings != holdings || entry.registry != engine.registry.serial.value() ||
        entry.sheet != sheet.serial.value())
      continue;
    if (sheet.same_reads(entry.reads)) return &entry.used;
    if (!entry.bare) continue;
    if (!bare) bare = sheet.reads_base_alone(SPACE);
    if (*bare && same_bits(entry.scale, sheet.scale_of(SPACE))) return &entry.used;
  }
  return nullptr;
}

}  // namespace

double InventoryRules::space_of(const StatSheet& stats, const ItemDefinition& item) {
  if (ConsumableDefinition::used_on_claim(item)) return 0.0;
  const Query query{{"item_kind", static_cast<int64_t>(item.kind)},
                    {"item_category", static_cast<int64_t>(item.category)}};
  return std::max(0.0, Numeric::normalized(stats.evaluate(SPACE, 1.0, query, {}, false).result));
}

double InventoryRules::required_space(const GameEngine& engine, const ItemDefinition& item) {
  return space_of(engine.state.player().stats, item);
}

double InventoryRules::used_space(const GameEngine& engine, const StatSheet* stats) {
  const GameState& state = engine.state;
  if (state.item_order.empty()) return 0.0;
  const StatSheet& sheet = stats ? *stats : state.player().stats;
  // Every context snapshot asks this, mostly of a run whose items did not
  // change since: the count is kept.
  thread_local std::array<CountedSpace, 4> counted;
  thread_local size_t next = 0;
  if (const double* used = counted_space(counted, engine, sheet)) {
    WF_CHECK(!GameState::verify_holdings || same_bits(*used, count_used_space(engine, sheet)),
             "The items changed under an unchanged holdings number");
    return *used;
  }
  const double used = count_used_space(engine, sheet);
  static const std::vector<Id> reads{SPACE};
  counted[next] = {state.holdings_of(PLAYER), engine.registry.serial.value(), sheet.serial.value(),
                   sheet.read_key(reads), sheet.reads_base_alone(SPACE), sheet.scale_of(SPACE), used};
  next = (next + 1) % counted.size();
  return used;
}

int64_t InventoryRules::free_slots(const GameEngine& engine) {
  return free_slots(engine, slots(engine.state.player().stats));
}

int64_t InventoryRules::free_slots(const GameEngine& engine, double slots) {
  const double free = std::floor(slots - used_space(engine));
  return free > 0 ? Numeric::whole(free) : 0;
}

double InventoryRules::slots(const StatSheet& stats) {
  static const Id INVENTORY_SLOTS("inventory_slots");
  return stats.value(INVENTORY_SLOTS);
}

bool InventoryRules::can_receive(const GameEngine& engine, const ItemDefinition& item) {
  const double required = required_space(engine, item);
  if (required == 0) return true;
  if (item.stackable && engine.state.find_owned(PLAYER, item.id)) return true;
  return used_space(engine) + required <= engine.state.player().stats.value("inventory_slots");
}

RuleAdjustments InventoryRules::equip_adjustments(GameEngine& engine, const ContentInstance& item) {
  const auto* definition = engine.registry.find_as<ItemDefinition>(item.definition_id);
  WF_CHECK(definition != nullptr, "Not an item: %s", item.definition_id.str());
  const Query query{{"actor_id", item.owner_id},
                    {"item_id", item.definition_id},
                    {"item_uid", item.uid},
                    {"item_category", static_cast<int64_t>(definition->category)}};
  return engine.before(item.owner_id, AdjustmentPhase::EQUIPMENT, query, 0.0, nullptr, {}, true);
}

bool InventoryRules::can_equip(GameEngine& engine, const ContentInstance& item) {
  const RuleAdjustments adjustments = equip_adjustments(engine, item);
  if (has_kind(adjustments, Kind::DENY_EQUIPMENT)) return false;
  if (has_kind(adjustments, Kind::CONSUME_ON_EQUIP) || item.equipped) return true;
  const auto build = engine.build(item.owner_id);
  const auto worn = build ? std::count_if(build->equipment.begin(), build->equipment.end(),
                                          [](const BuildSnapshot::EquipmentEntry& e) { return e.equipped; })
                          : 0;
  return static_cast<double>(worn) <
         std::floor(engine.state.actor(item.owner_id).stats.value("equipment_slots"));
}

}  // namespace wf
