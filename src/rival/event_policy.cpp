/*
 * Turns the open event or the step's entries into one command record for the rival, or an empty
 * record when it should wait. The entry side sorts slots into four lists, with need and gold
 * deciding which merchants go first, and then uses a single hash of the run's position both to
 * choose a list and to index into it. The choice side takes the first available choice, except for
 * one story fight it flees. Merchant affordability is judged from definitions, by listing what
 * could be on the shelf and pricing it, before any visit is made.
 */
#include "rival/event_policy.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/battle_event_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/event_choice.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/merchant_event_definition.h"
#include "model/definitions/scroll_definition.h"
#include "model/records/build_snapshot.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "rival/record_parts.h"
#include "run/event_controller.h"
#include "run/merchant_controller.h"
#include "run/merchant_instance.h"
#include "run/merchant_stock.h"
#include "run/run_history.h"
#include "session/game_command.h"

namespace wf {
namespace {

using record_parts::flag;
using record_parts::part;
using Kind = ContentDefinition::Kind;

const Id GROWING_TALENT("T140");  // strength for every hp-recovering consumable consumed
const Id STORY_EVENT("story.stage1.step10");
const Id FLEE("flee");
const Id SUPPLIES("supplies");
const Id STRENGTH("strength");


// FNV-1a over the little-endian bytes of each word: fixed on every platform.
uint32_t fnv1a(std::initializer_list<uint64_t> words) {
  uint32_t hash = 2166136261u;
  for (uint64_t word : words)
    for (int byte = 0; byte < 8; ++byte) {
      // Bytes are taken out by shifting rather than read from memory, which is why the host's byte
      // order has no effect on the result.
      hash ^= static_cast<uint32_t>((word >> (8 * byte)) & 0xffu);
      // Unsigned arithmetic wraps modulo 2^32 by definition, and the hash depends on that wrap.
      hash *= 16777619u;
    }
  return hash;
}

// Null for dormant entries as well as unknown ones, so neither owns_equipment nor healing_count
// sees a dormant item.
const ContentDefinition* owned_definition(const GameEngine& engine, const Value& entry) {
  const Value& id = part(entry, "id");
  if (!id.is_string() || flag(entry, "dormant")) return nullptr;
  return engine.registry.find(id.as_id());
}

bool owns_equipment(const GameEngine& engine, const Value& owned) {
  if (!owned.is_array()) return false;
  for (const Value& entry : owned.as_array())
    if (const ContentDefinition* definition = owned_definition(engine, entry))
      if (definition->kind == Kind::EQUIPMENT) return true;
  return false;
}

// Whether the merchant could put the item on its shelf at this stage.
bool could_offer(const GameEngine& engine, const MerchantDefinition& merchant, const ItemDefinition& item,
                 bool healing_only, const std::vector<Id>& stage_items, const WorldContext& world) {
  const int64_t stage = engine.state.journey.stage;
  const bool scroll = dynamic_cast<const ScrollDefinition*>(&item) != nullptr;
  // Only a stock of exactly zero rules the item out here; a negative one passes.
  if (item.shop_stock == 0 || item.shop_minimum_spent > engine.state.history.purchase_spent ||
      !item.shop_stage_available(stage))
    return false;
  if (merchant.id == EventPolicy::SCROLLWRIGHT && !scroll) return false;
  if (healing_only && !EventPolicy::is_field_healing(item)) return false;
  if (merchant.id == EventPolicy::APOTHECARY &&
      !(dynamic_cast<const ConsumableDefinition*>(&item) && contains(item.item_groups, SUPPLIES)))
    return false;
  // Items stocked for the stage skip this block. Others must be sold at random and, if the
  // merchant has quality weights, have a positive one; an empty table sets no limit on quality.
  if (!contains(stage_items, item.id)) {
    if (!item.randomly_sold) return false;
    const MerchantDefinition::QualityWeights weights = merchant.quality_weights(stage);
    if (!weights.empty()) {
      const auto weight = weights.find(item.item_quality);
      if (weight == weights.end() || weight->second <= 0) return false;
    }
  }
  // Applies to stage stock and random stock alike.
  return item.purchase_available(world);
}

bool is_battle_category(const Value& slot) {
  const Value& category = part(slot, "category");
  return category.is_string() && category.as_string() == "battle";
}

// The event uids of one entry choice, sorted by what the rival wants of them.
struct EntryLists {
  std::vector<std::string> priority, later_merchants, battles, ordinary;
};

}  // namespace

// Passive consumables are ruled out too, while one that recovers mp besides hp still counts.
bool EventPolicy::is_field_healing(const ContentDefinition& definition) {
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&definition);
  return consumable && !consumable->passive && consumable->usable_outside_battle &&
         consumable->target == ConsumableDefinition::Target::NONE &&
         contains(consumable->recovery_resources, Id("hp"));
}

int64_t EventPolicy::healing_count(const GameEngine& engine, const Value& owned) {
  int64_t count = 0;
  if (!owned.is_array()) return count;
  for (const Value& entry : owned.as_array()) {
    const ContentDefinition* definition = owned_definition(engine, entry);
    const Value& quantity = part(entry, "quantity");
    // Adds units, not entries: stacks of 3 and 2 give 5. An entry without a whole-number quantity
    // adds nothing.
    if (definition && is_field_healing(*definition) && quantity.is_int()) count += quantity.as_int();
  }
  return count;
}

bool EventPolicy::potion_seeker(const GameEngine& engine) {
  const std::shared_ptr<const BuildSnapshot> build = engine.build(names::PLAYER);
  return build && build->has(GROWING_TALENT) && engine.state.player().stats.value(STRENGTH) < Numeric::INF;
}

// The key includes the stage, so the answer turns false again on the next one. The mere presence
// of a record counts, whatever its value.
bool EventPolicy::bought_here(const GameEngine& engine, Id merchant_id) {
  const std::string key = RunHistory::purchase_key(engine.state.journey.stage, merchant_id);
  return engine.state.history.rival_purchases.find(Id(key)) != nullptr;
}

// The equipment merchant is needed only while no equipment is owned, the apothecary until the
// reserve is full, and the scroll merchant until a purchase is made there. Any other merchant is
// never needed, which puts it among the later ones in entry.
bool EventPolicy::needs_merchant(const GameEngine& engine, Id merchant_id, const Value& owned) {
  if (merchant_id == EQUIPMENT) return !bought_here(engine, merchant_id) && !owns_equipment(engine, owned);
  if (merchant_id == APOTHECARY) return healing_count(engine, owned) < HEALING_RESERVE;
  if (merchant_id == SCROLLWRIGHT) return !bought_here(engine, merchant_id);
  return false;
}

bool EventPolicy::can_afford_visit(GameEngine& engine, Id merchant_id, bool healing_only) {
  const auto* merchant = engine.registry.find_as<MerchantDefinition>(merchant_id);
  if (!merchant) return false;
  const WorldContext world = EventController::context(engine);
  // Prices are asked for a fresh instance that carries only its definition id, since the visit
  // hasn't begun.
  MerchantInstance fresh;
  fresh.definition_id = merchant_id;
  const std::vector<Id> stage_items = merchant->stock_items_for(engine.state.journey.stage);
  std::vector<double> prices;
  for (const ContentDefinition* definition :
       engine.registry.by_kind(merchant_id == EQUIPMENT ? Kind::EQUIPMENT : Kind::CONSUMABLE)) {
    const auto* item = dynamic_cast<const ItemDefinition*>(definition);
    if (!item || !could_offer(engine, *merchant, *item, healing_only, stage_items, world)) continue;
    const MerchantStock stock = MerchantStock::from_offer(item->shop_offer());
    const double price = MerchantController::price(engine, fresh, stock);
    prices.push_back(price);
    // An item with two or more in stock supplies both units. Prices of 30 with three left and 50
    // with one left give 30, 30, 50, so 60 gold is enough. A scroll counts once at any stock.
    if (stock.remaining >= 2 && !dynamic_cast<const ScrollDefinition*>(item)) prices.push_back(price);
  }
  // A merchant with fewer than two units is refused, and the sort below needs at least two
  // elements to stay in range.
  if (prices.size() < 2) return false;
  std::partial_sort(prices.begin(), prices.begin() + 2, prices.end());
  return engine.state.gold() >= prices[0] + prices[1];
}

int64_t EventPolicy::roll(const GameEngine& engine) {
  // The 32-bit hash is widened to int64_t and so stays non-negative, which the remainders in entry
  // need to be valid indexes.
  return fnv1a({static_cast<uint64_t>(engine.rng.state()), static_cast<uint64_t>(engine.state.completed_steps),
                static_cast<uint64_t>(engine.state.journey.stage)});
}

Value EventPolicy::choice(GameEngine& engine, const Value& event, int64_t target) {
  const std::shared_ptr<EventInstance> active = EventController::active(engine);
  const auto* definition = active ? engine.registry.find_as<EventDefinition>(active->definition_id) : nullptr;
  const Value& choices = part(event, "choices");
  std::vector<Id> available;
  if (choices.is_array())
    for (const Value& choice : choices.as_array())
      if (const Value& id = part(choice, "id"); flag(choice, "available") && id.is_string())
        available.push_back(id.as_id());
  // The rival runs from the first stage's story fight.
  if (engine.state.journey.stage == 1 && definition && definition->id == STORY_EVENT && contains(available, FLEE))
    return GameCommand::make("choice", {FLEE.str()});
  // With nothing available, leaving is the only way on; if the event forbids it, the empty record
  // makes the rival wait.
  if (available.empty()) return flag(event, "allow_leave") ? GameCommand::make("leave") : Value(Dict());
  // definition is set only when active is, so testing it also guards the use of active->node.
  const EventChoice* first = definition ? EventController::find_choice(*definition, active->node, available[0])
                                        : nullptr;
  // Once the target is reached, a first choice that advances the journey is held back, and no
  // later choice is tried in its place.
  if (first && first->advances_journey && engine.state.completed_steps >= target) return Dict();
  return GameCommand::make("choice", {available[0].str()});
}

Value EventPolicy::entry(GameEngine& engine, const Value& entries, const Value& view) {
  if (!entries.is_array()) return Dict();
  const Value& owned = part(view, "owned");
  EntryLists lists;
  for (const Value& slot : entries.as_array()) {
    const Value& kind = part(slot, "kind");
    const Value& uid = part(slot, "uid");
    const Value& id = part(slot, "id");
    // Slots of another kind are passed over here, which is how the boss stays unopened. A slot
    // without a uid can't be named in a command.
    if (!kind.is_string() || kind.as_string() != "event" || !uid.is_string()) continue;
    const ContentDefinition* definition = id.is_string() ? engine.registry.find(id.as_id()) : nullptr;
    // The cast of a null definition gives null, so an unknown id goes on to the battle test and
    // otherwise ends up in ordinary.
    if (const auto* merchant = dynamic_cast<const MerchantEventDefinition*>(definition)) {
      const Id seller = merchant->merchant_id;
      // Returns at once, ahead of the roll and of all later slots. It doesn't ask about the
      // reserve, because a potion seeker gains from potions beyond it, and it prices healing items
      // only.
      if (seller == APOTHECARY && potion_seeker(engine) && can_afford_visit(engine, seller, true))
        return GameCommand::make("event", {uid.as_string()});
      const bool wanted = needs_merchant(engine, seller, owned) && can_afford_visit(engine, seller);
      (wanted ? lists.priority : lists.later_merchants).push_back(uid.as_string());
    } else if (dynamic_cast<const BattleEventDefinition*>(definition) || is_battle_category(slot)) {
      lists.battles.push_back(uid.as_string());
    } else {
      lists.ordinary.push_back(uid.as_string());
    }
  }
  const int64_t rolled = roll(engine);
  if (!lists.priority.empty())
    return GameCommand::make("event", {lists.priority[static_cast<size_t>(rolled) % lists.priority.size()]});
  // On stage 1 the comparison is turned round. A remainder of 35 puts battles first from stage 2
  // on but ordinary events first on stage 1, where battles lead only for 80 to 99.
  const bool battles_first = ((rolled % ODDS_MODULUS) < BATTLE_ODDS) == (engine.state.journey.stage > 1);
  const std::vector<std::string>* pick = battles_first ? &lists.battles : &lists.ordinary;
  // An empty side gives way to the other; merchants that are not needed or not affordable come
  // last of all.
  if (pick->empty()) pick = battles_first ? &lists.ordinary : &lists.battles;
  if (pick->empty()) pick = &lists.later_merchants;
  if (pick->empty()) return Dict();
  // The division drops the digits that chose the side. A roll of 12345 uses 45 for the side and
  // 123 for the index, which among five entries is 3.
  return GameCommand::make("event", {(*pick)[static_cast<size_t>(rolled / ODDS_MODULUS) % pick->size()]});
}

}  // namespace wf
