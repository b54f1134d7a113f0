/*
 * Builds and maintains the stock of merchants that belong to event nodes. Preparing an event
 * creates at most one merchant per event and node, and generates its stock in stages: fixed offers
 * are gathered and filtered, stock pools add random picks, then come extra copies, one discount
 * and the offers of the player's active sources. The random draws share the engine's generator, so
 * their number and order decide what a given generator state produces. Source offers can be
 * synchronised again later without regenerating the rest.
 */
#include "run/merchant_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/active_source.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "model/contexts/content_context.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/merchant_definition.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "platform/printf_format.h"
#include "run/merchant_context.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

const ItemDefinition& item_of(const GameEngine& engine, Id id) {
  const auto* item = engine.registry.find_as<ItemDefinition>(id);
  WF_CHECK(item != nullptr, "Missing merchant item: %s", id.str());
  return *item;
}

// An offer of one unit at the integer part of the item's shop price.
MerchantOffer single_unit(const ItemDefinition& item, Id offer_id) {
  // A price of 12.9 becomes 12, and an item without a price is offered at 0.
  return MerchantOffer(offer_id, item.id, std::floor(item.shop_price.value_or(0.0)), 1);
}

std::vector<const ItemDefinition*> randomly_sold(const GameEngine& engine) {
  std::vector<const ItemDefinition*> items;
  for (Kind kind : {Kind::EQUIPMENT, Kind::CONSUMABLE})
    for (const ContentDefinition* definition : engine.registry.by_kind(kind))
      if (const auto* item = dynamic_cast<const ItemDefinition*>(definition); item && item->randomly_sold)
        items.push_back(item);
  return items;
}

// Joining event and node gives each node of an event its own merchant: event "e1" at node "shop"
// has the uid "e1:shop".
std::string merchant_uid(const EventInstance& event) {
  return event.uid + ":" + event.node.str();
}

// The pointer goes into the state's vector, so adding or removing merchants can invalidate it.
MerchantInstance* find_merchant(GameState& state, const std::string& uid) {
  for (MerchantInstance& merchant : state.merchants)
    if (merchant.uid == uid) return &merchant;
  return nullptr;
}

// Null covers both an unknown event definition and a missing node. prepare takes that as nothing
// to do, while merchant_node fails its check.
const EventNode* find_node(const GameEngine& engine, Id event_id, Id node_id) {
  const auto* definition = engine.registry.find_as<EventDefinition>(event_id);
  return definition ? definition->find_node(node_id) : nullptr;
}

struct Candidate {
  const ItemDefinition* item;
  MerchantOffer offer;
};

// The picks of one pool, appended to offers; selected grows with them.
void pick_from_pool(GameEngine& engine, const StockPool& pool, const MerchantDefinition& definition,
                    const WorldContext& world, bool unrestricted, double spent,
                    std::vector<MerchantOffer>& offers, std::vector<Id>& selected) {
  const int64_t stage = world.stage;
  std::vector<Candidate> candidates;
  // Items already in selected are skipped, so a pool repeats neither a fixed offer nor an earlier
  // pool's pick.
  for (const ContentDefinition* entry : engine.registry.by_kind(pool.kind)) {
    const auto* item = dynamic_cast<const ItemDefinition*>(entry);
    if (!item || !item->randomly_sold || item->shop_stock <= 0 || contains(selected, item->id) ||
        !pool.accepts(item->kind, item->item_groups) || !item->shop_stage_available(stage) ||
        !item->purchase_available(world))
      continue;
    MerchantOffer offer = item->shop_offer();
    if (offer.unlocked(stage, spent)) candidates.push_back({item, offer});
  }
  // Capping the picks at the candidate count leaves at least one candidate at the start of each
  // round, as each round removes one.
  const int64_t picks = std::min<int64_t>(pool.slots, static_cast<int64_t>(candidates.size()));
  const MerchantDefinition::QualityWeights weights =
      unrestricted ? MerchantDefinition::QualityWeights() : definition.quality_weights(stage);
  for (int64_t pick = 0; pick < picks; ++pick) {
    std::vector<size_t> eligible;
    // Without weights each remaining candidate has the same chance. This holds for an unrestricted
    // node and for a definition that gives no weights for the stage.
    if (weights.empty()) {
      for (size_t i = 0; i < candidates.size(); ++i) eligible.push_back(i);
    } else {
      std::vector<std::pair<ItemQuality, double>> available;
      double total = 0.0;
      for (const Candidate& candidate : candidates) {
        const ItemQuality quality = candidate.item->item_quality;
        auto weight = weights.find(quality);
        if (weight == weights.end() || weight->second <= 0) continue;
        // A quality counts once however many candidates share it, so three items of one quality
        // don't triple its chance. The list is rebuilt each round because a pick can use up a
        // quality.
        if (std::any_of(available.begin(), available.end(),
                        [&](const auto& a) { return a.first == quality; }))
          continue;
        available.emplace_back(quality, weight->second);
        total += weight->second;
      }
      // The remaining candidates have no positive weight, so the pool ends with fewer picks than
      // its slots.
      if (available.empty()) return;
      // With weights 70 and 30 and a draw of 0.8, rest starts at 80, falls to 10 after the first
      // and to -20 after the second, which is chosen.
      double rest = engine.rng.random_real() * total;
      ItemQuality chosen = available.back().first;  // a rounding hair past the last weight
      for (const auto& [quality, weight] : available) {
        rest -= weight;
        if (rest < 0) {
          chosen = quality;
          break;
        }
      }
      for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].item->item_quality == chosen) eligible.push_back(i);
    }
    const size_t taken = eligible[engine.rng.random_index(eligible.size())];
    offers.push_back(candidates[taken].offer);
    selected.push_back(candidates[taken].item->id);
    candidates.erase(candidates.begin() + static_cast<ptrdiff_t>(taken));
  }
}

}  // namespace

void MerchantController::prepare(GameEngine& engine, const EventInstance& event) {
  const EventNode* node = find_node(engine, event.definition_id, event.node);
  if (!node || node->merchant_id.empty()) return;
  const std::string uid = merchant_uid(event);
  // A merchant that exists keeps its stock; a repeated call neither regenerates it nor draws from
  // the generator.
  if (find_merchant(engine.state, uid)) return;
  const auto* merchant_definition = engine.registry.find_as<MerchantDefinition>(node->merchant_id);
  WF_CHECK(merchant_definition != nullptr, "Missing merchant: %s", node->merchant_id.str());
  MerchantInstance merchant;
  merchant.uid = uid;
  merchant.event_uid = event.uid;
  merchant.event_node = event.node;
  merchant.definition_id = node->merchant_id;
  // The event uid and node must be set by now, because generate_stock looks the node up through
  // them. The event must also already be in the engine's state.
  generate_stock(engine, merchant, *merchant_definition, event);
  engine.state.merchants.push_back(std::move(merchant));
}

void MerchantController::generate_stock(GameEngine& engine, MerchantInstance& merchant,
                                        const MerchantDefinition& definition, const EventInstance& event) {
  const WorldEvent place{
      event.uid,       event.node, event.progress, event.last_payment, event.last_progress_payment,
      event.source_uid};
  const WorldContext world = world_context(engine, &place);
  const int64_t stage = world.stage;
  const EventNode& node = merchant_node(engine, merchant);
  const bool unrestricted = node.merchant_unrestricted;

  MerchantContext context;
  // Copies the world part into the context; the item list and generator are then added for the
  // definition's inventory call.
  static_cast<WorldContext&>(context) = world;
  context.items = randomly_sold(engine);
  context.rng = &engine.rng;
  std::vector<MerchantOffer> offers = definition.inventory(context);
  for (Id id : definition.stock_items_for(stage)) offers.push_back(item_of(engine, id).shop_offer());
  for (Id id : node.merchant_items) {
    const ItemDefinition& item = item_of(engine, id);
    WF_CHECK(item.shop_price.value_or(0.0) > 0, "Merchant node item without a price: %s", id.str());
    MerchantOffer offer = single_unit(item, id);
    offer.minimum_stage = item.shop_stage;
    offers.push_back(offer);
  }

  // Infinite spending means no finite spending threshold can hold back an offer at an unrestricted
  // node. The stage is still passed on unchanged.
  const double spent =
      unrestricted ? std::numeric_limits<double>::infinity() : engine.state.history.purchase_spent;
  std::erase_if(offers, [&](const MerchantOffer& offer) {
    const ItemDefinition& item = item_of(engine, offer.item_id);
    return !offer.unlocked(stage, spent) ||
           (offer.obeys_item_shop_rules && !item.shop_stage_available(stage)) ||
           !item.purchase_available(world);
  });
  // Seeded after the filter, so only offers that were kept block their items from the pools.
  std::vector<Id> selected;
  for (const MerchantOffer& offer : offers) selected.push_back(offer.item_id);
  for (const StockPool& pool : definition.stock_pools)
    pick_from_pool(engine, pool, definition, world, unrestricted, spent, offers, selected);

  merchant.stock.clear();
  for (const MerchantOffer& offer : offers) merchant.stock.push_back(MerchantStock::from_offer(offer));
  const StatSheet& stats = engine.state.player().stats;
  const double asked = std::floor(stats.value("merchant_extra_offers"));
  // A value of 2.7 gives 2 extras, and zero or less gives none. The cap comes before the cast, so
  // a huge stat can't overflow the integer.
  const int64_t extra = asked > 0 ? static_cast<int64_t>(std::min(asked, double{MAX_EXTRA_OFFERS})) : 0;
  // A generation without offers has nothing to copy: it adds no extra entry.
  for (int64_t i = 0; i < extra && !offers.empty(); ++i) {
    // Copies are drawn from offers, which doesn't grow here, so an extra is never copied from
    // another extra. The index in the suffix keeps ids apart when one offer is drawn twice.
    MerchantStock copy = MerchantStock::from_offer(offers[engine.rng.random_index(offers.size())]);
    copy.offer_id = Id(wf::printf_format("%s.extra.%d", copy.offer_id.str(), i));
    merchant.stock.push_back(std::move(copy));
  }
  const double discount = stats.value("merchant_random_discount");
  if (discount > 0 && !merchant.stock.empty())
    merchant.stock[engine.rng.random_index(merchant.stock.size())].discount = discount;
  // Runs last, so source offers take no part in the extra copies or the discount draw above.
  sync_source_offers(engine, merchant);
}

bool MerchantController::sync_source_offers(GameEngine& engine, MerchantInstance& merchant) {
  std::vector<MerchantStock> expected;
  const auto build = engine.build(Id("player"));
  for (const ActiveSource& source : ActiveSource::collect(engine.state, engine.registry, Id("player"))) {
    const ContentContext context(*source.instance, build);
    for (Id item_id : source.definition->merchant_offers(context)) {
      // The id joins source and item, so two sources offering the same item give separate entries,
      // and the matching below can recognise each one.
      MerchantOffer offer = single_unit(item_of(engine, item_id),
                                        Id(wf::printf_format("%s:%s", source.instance->uid, item_id.str())));
      offer.obeys_item_shop_rules = false;
      MerchantStock entry = MerchantStock::from_offer(offer);
      entry.source_uid = source.instance->uid;
      expected.push_back(std::move(entry));
    }
  }
  bool changed = false;
  // Walking backwards keeps the indexes still to be visited valid when an entry is erased.
  for (size_t i = merchant.stock.size(); i-- > 0;) {
    const MerchantStock& entry = merchant.stock[i];
    // Entries without a source uid are ordinary stock and are left alone.
    if (entry.source_uid.empty()) continue;
    auto wanted = std::find_if(expected.begin(), expected.end(),
                               [&](const MerchantStock& e) { return e.offer_id == entry.offer_id; });
    if (wanted != expected.end()) {
      // Each stock entry uses up one expected entry and stays as it is. If a source offers an item
      // twice and the stock holds it once, one expected entry is left over and gets added.
      expected.erase(wanted);
    } else {
      merchant.stock.erase(merchant.stock.begin() + static_cast<ptrdiff_t>(i));
      changed = true;
    }
  }
  for (MerchantStock& entry : expected) {
    merchant.stock.push_back(std::move(entry));
    changed = true;
  }
  return changed;
}

// The node comes from the event's definition in the registry, not from the instance, so the
// reference doesn't depend on the shared pointer released here.
const EventNode& MerchantController::merchant_node(const GameEngine& engine,
                                                   const MerchantInstance& merchant) {
  const std::shared_ptr<EventInstance> event = engine.state.events.find(merchant.event_uid);
  WF_CHECK(event != nullptr, "Merchant without its event: %s", merchant.uid);
  const EventNode* node = find_node(engine, event->definition_id, merchant.event_node);
  WF_CHECK(node != nullptr, "Merchant without its node: %s", merchant.uid);
  return *node;
}

// Null means no active event, or an active event whose present node has no prepared merchant. When
// the event moves to another node, the uid looked up changes with it.
MerchantInstance* MerchantController::current(GameEngine& engine) {
  const EventState& events = engine.state.events;
  const std::shared_ptr<EventInstance> active =
      events.active_uid.empty() ? nullptr : events.find(events.active_uid);
  return active ? find_merchant(engine.state, merchant_uid(*active)) : nullptr;
}

// Matches on the event alone, so the merchants of all its nodes go together.
void MerchantController::drop_event_merchants(GameEngine& engine, const std::string& event_uid) {
  std::erase_if(engine.state.merchants, [&](const MerchantInstance& m) { return m.event_uid == event_uid; });
}

}  // namespace wf
