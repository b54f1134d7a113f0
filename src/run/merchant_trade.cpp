// The trading side of merchants: prices, "buy", "sell" and "restock", the
// trade effects, restocking and the placing of summoned merchants.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/engine_resource_host.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/region_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "run/event_controller.h"
#include "run/event_offers.h"
#include "run/inventory_rules.h"
#include "run/journey_controller.h"
#include "run/merchant_controller.h"
#include "stats/resource_resolver.h"

namespace wf {
namespace {

using names::GOLD;
using names::PLAYER;

// Sent to the player as a notice when a random summon finds no candidate event.
constexpr const char* NO_MERCHANT_NEARBY = "附近没有能应召而来的商人。";

// A missing definition fails the check here, so callers use the reference without a null test.
const ItemDefinition& trade_item(const GameEngine& engine, Id id) {
  const auto* item = engine.registry.find_as<ItemDefinition>(id);
  WF_CHECK(item != nullptr, "Missing merchant item: %s", id.str());
  return *item;
}

const MerchantDefinition& trade_definition(const GameEngine& engine, const MerchantInstance& merchant) {
  const auto* definition = engine.registry.find_as<MerchantDefinition>(merchant.definition_id);
  WF_CHECK(definition != nullptr, "Missing merchant: %s", merchant.definition_id.str());
  return *definition;
}

// The result points into engine.state.merchants and is null when no uid matches. Effects look
// merchants up this way because their target need not be the merchant the player stands at.
MerchantInstance* merchant_by_uid(GameEngine& engine, const std::string& uid) {
  for (MerchantInstance& merchant : engine.state.merchants)
    if (merchant.uid == uid) return &merchant;
  return nullptr;
}

// A merchant effect whose merchant left with its event.
void gone_merchant(GameEngine& engine, const EffectRef& effect) {
  engine.pass_over(std::string(RuleEffect::kind_name(effect->kind)) +
                   " at a merchant no longer there: " + effect->target_uid);
}

// The merchant the player stands at, when its uid is the one asked for.
MerchantInstance* trading_with(GameEngine& engine, const std::string& uid) {
  // Null covers three cases: the player may not trade, no merchant is current, or the current one
  // has another uid. A command naming a merchant the player has left is therefore refused.
  if (!MerchantController::can_trade(engine)) return nullptr;
  MerchantInstance* merchant = MerchantController::current(engine);
  return merchant && merchant->uid == uid ? merchant : nullptr;
}

// Gives the figure that an entry's minimum_spent is compared with. Infinity is below no threshold,
// so an unrestricted node opens every such entry; elsewhere, 120 gold spent does not open an entry
// that asks for 200.
double unrestricted_or_spent(const GameEngine& engine, const MerchantInstance& merchant) {
  return MerchantController::merchant_node(engine, merchant).merchant_unrestricted
             ? std::numeric_limits<double>::infinity()
             : engine.state.history.purchase_spent;
}

// The shared end of the "restock" command and the refresh effect. Callers must already have
// compared the price with the player's gold and, unless the refresh is free, made sure one
// remains.
Err pay_refresh(GameEngine& engine, MerchantInstance& merchant, double price, bool free,
                const EffectRef& cause) {
  if (!free) {
    WF_CHECK(MerchantController::refresh_remaining(engine, merchant) > 0, "No refresh left at %s",
             merchant.uid);
    // Credits go before the allowance. With 1 credit and an unused limit of 2, the first paid
    // refresh takes the credit and the next two use up the allowance.
    if (merchant.refresh_credits > 0)
      --merchant.refresh_credits;
    else
      ++merchant.refresh_allowance_used;
  }
  EngineResourceHost host(engine);
  CostPlan plan;
  plan.add(GOLD, price);
  // The payment record is kept so that its fact can be published after the new shelf is in place.
  auto paid = std::make_shared<PaymentRecord>(
      ResourceResolver::pay(host, PLAYER, std::move(plan), Dict{{"reason", "merchant_refresh"}}));
  const std::shared_ptr<EventInstance> event = engine.state.events.find(merchant.event_uid);
  WF_CHECK(event != nullptr, "Merchant without its event: %s", merchant.uid);
  MerchantController::generate_stock(engine, merchant, trade_definition(engine, merchant), *event);
  // Free refreshes count here too, though they use no credit or allowance. refresh_price reads
  // this count, so even a free refresh ends the "first_refresh" state.
  ++merchant.refreshes;
  // The rebuild comes before the facts are published, so it already covers the payment and the new
  // shelf.
  engine.rebuild();
  engine.publish_all({paid->fact(), std::make_shared<GameFact>(GameFact::MERCHANT_REFRESHED,
                                                               Dict{{"merchant_uid", merchant.uid},
                                                                    {"refreshes", merchant.refreshes},
                                                                    {"spent", price}})},
                     cause);
  return Err::OK;
}

// Availability with the world context and the price the caller already has:
// the view asks it for every entry, and a world context copies every stat.
Err entry_status(GameEngine& engine, const MerchantInstance& merchant, const MerchantStock& entry,
                 const WorldContext& world, double price) {
  // The first failing test decides the code: item and stage conditions come before sold out, then
  // gold, then room. A sold-out entry that the stage also bars answers UNAVAILABLE, not NOT_FOUND.
  const ItemDefinition& item = trade_item(engine, entry.item_id);
  if (!item.purchase_available(world)) return Err::UNAVAILABLE;
  const int64_t stage = engine.state.journey.stage;
  if (stage < entry.minimum_stage || (entry.obeys_item_shop_rules && !item.shop_stage_available(stage)) ||
      unrestricted_or_spent(engine, merchant) < entry.minimum_spent)
    return Err::UNAVAILABLE;
  // Only exactly 0 is sold out. A negative count passes, and buying moves it further from 0, so
  // such an entry does not run out.
  if (entry.remaining == 0) return Err::NOT_FOUND;
  if (engine.state.gold() < price) return Err::NOT_ENOUGH;
  if (!InventoryRules::can_receive(engine, item)) return Err::NO_ROOM;
  return Err::OK;
}

}  // namespace

bool MerchantController::can_trade(const GameEngine& engine) {
  return EventController::can_interact(engine);
}

// Asks the rules whether the entry is free, then applies discounts to the base price, rounds up,
// and applies restock doublings last. Buying, gifts and the view all price through here.
double MerchantController::price(GameEngine& engine, const MerchantInstance& merchant,
                                 const MerchantStock& entry) {
  const ItemDefinition& item = trade_item(engine, entry.item_id);
  // The query carries the count left on the whole shelf, not just this entry. Counts of 2, 0 and 3
  // give 5; a single negative count makes the total -1.
  int64_t remaining = 0;
  for (const MerchantStock& shelf : merchant.stock) {
    if (shelf.remaining < 0) {
      remaining = -1;
      break;
    }
    remaining += shelf.remaining;
  }
  const Query query{{"merchant_id", merchant.definition_id},
                    {"merchant_uid", merchant.uid},
                    {"item_id", item.id},
                    {"item_category", static_cast<int64_t>(item.category)},
                    {"item_kind", static_cast<int64_t>(item.kind)},
                    {"remaining_stock", remaining}};
  // An edited save may hold any count: past 1023 doublings the price is infinite anyway.
  const double doubling =
      std::ldexp(1.0, static_cast<int>(std::clamp<int64_t>(entry.restock_price_doublings, 0, 1024)));
  // The rules are shown the base price with its doublings but before any discount. The final true
  // marks the call as an estimate.
  const RuleAdjustments proposals =
      engine.before(PLAYER, AdjustmentPhase::TRADE_PRICE, query, Numeric::product(entry.base_price, doubling),
                    nullptr, {}, true);
  // A free-gold proposal returns 0 at once and so skips the minimum of 1 below.
  for (const RuleAdjustment& proposal : proposals)
    if (proposal.kind == RuleAdjustment::Kind::FREE_RESOURCE && proposal.resource == GOLD) return 0.0;
  // The player's discount and the entry's own are added, not compounded. Base 50 with 0.1 and 0.25
  // gives 50 * 0.65 = 32.5, rounded up to 33.
  const double discount = engine.state.player().stats.value("purchase_discount", query) + entry.discount;
  const double discounted = std::ceil(Numeric::product(entry.base_price, 1.0 - discount));
  // The minimum of 1 applies before doubling: a full discount still costs 1, or 4 after two
  // doublings. Likewise 33 becomes 66 after one, since rounding is already done.
  return Numeric::product(std::max(1.0, Numeric::normalized(discounted)), doubling);
}

Err MerchantController::availability(GameEngine& engine, const MerchantInstance& merchant,
                                     const MerchantStock& entry) {
  // Builds a fresh world context and price for a single entry; the view calls entry_status
  // directly to share one context across the shelf.
  return entry_status(engine, merchant, entry, world_context(engine), price(engine, merchant, entry));
}

// Finds the entry, checks it, starts the command, then pays, updates the counts and queues the
// delivery with its facts. The item itself arrives later through the queued effect.
Err MerchantController::buy(GameEngine& engine, const std::string& merchant_uid, Id offer_id) {
  MerchantInstance* merchant = trading_with(engine, merchant_uid);
  if (!merchant) return Err::UNAVAILABLE;
  auto entry = std::find_if(merchant->stock.begin(), merchant->stock.end(),
                            [&](const MerchantStock& shelf) { return shelf.offer_id == offer_id; });
  if (entry == merchant->stock.end()) return Err::INVALID_PARAMETER;
  if (Err code = availability(engine, *merchant, *entry); code != Err::OK) return code;
  // start_command can still refuse, so it must stay ahead of the payment and of every change to
  // the shelf.
  if (Err code = engine.start_command(Id("buy")); code != Err::OK) return code;

  const ItemDefinition& item = trade_item(engine, entry->item_id);
  // Priced before the counts change, because the shelf's remaining stock is part of the price
  // query.
  const double amount = price(engine, *merchant, *entry);
  EngineResourceHost host(engine);
  CostPlan plan;
  plan.add(GOLD, amount);
  auto paid = std::make_shared<PaymentRecord>(
      ResourceResolver::pay(host, PLAYER, std::move(plan), Dict{{"reason", "purchase"}}));
  GameState& state = engine.state;
  --entry->remaining;
  ++merchant->purchases;
  // The mark is keyed by stage and merchant definition, not by merchant uid, and setting it again
  // on a later purchase changes nothing.
  if (state.rival_simulation)
    state.history.rival_purchases.set(RunHistory::purchase_key(state.journey.stage, merchant->definition_id),
                                      true);
  // This running total is what entries with a minimum_spent are measured against, so a purchase
  // can open further entries.
  state.history.purchase_spent = Numeric::sum(state.history.purchase_spent, amount);
  engine.rebuild();

  // Serves as the cause of the purchase facts, naming the player as actor and the merchant as
  // source.
  auto cause = std::make_shared<RuleEffect>();
  cause->actor_id = PLAYER;
  cause->source_uid = merchant->uid;
  // Filled now and moved into the task, so the fact reports this purchase even if the shelf
  // changes before the task runs. The counts are already raised: a merchant's first purchase has
  // index 1.
  Dict data{{"actor_id", PLAYER},
            {"merchant_id", merchant->definition_id},
            {"merchant_uid", merchant->uid},
            {"item_kind", static_cast<int64_t>(item.kind)},
            {"item_category", static_cast<int64_t>(item.category)},
            {"offer_id", entry->offer_id},
            {"item_id", item.id},
            {"quantity", int64_t{1}},
            {"base_price", entry->base_price},
            {"spent", amount},
            {"purchase_index", merchant->purchases},
            {"total_spent", state.history.purchase_spent}};
  // Last in, first out: the payment's fact, then the delivery, then the close.
  engine.push_task([&engine, data = std::move(data), cause] {
    // Pushed after the purchase fact, so the experience is delivered first.
    engine.publish(std::make_shared<GameFact>(GameFact::ITEM_PURCHASED, data), cause);
    JourneyController::experience(engine, Id("trade"));
  });
  // Enqueued after the closing task was pushed and before the payment fact is published; moving
  // any of the three changes the order in which they are handled.
  EffectRef delivery = RuleEffect::receive_item(item.id);
  GameEngine::assign_origin({delivery}, merchant->uid, PLAYER, {});
  engine.enqueue({delivery});
  engine.publish(paid->fact(), cause);
  return Err::OK;
}

// None means there is no such instance, no item definition or no sale price; a price that works
// out at zero or less comes back as 0. sell_availability refuses both.
std::optional<int64_t> MerchantController::sale_price(GameEngine& engine, const std::string& uid) {
  const InstanceRef instance = engine.state.find_instance(uid);
  const auto* item = instance ? engine.registry.find_as<ItemDefinition>(instance->definition_id) : nullptr;
  if (!item || !item->sale_price) return std::nullopt;
  const Query query{{"item_id", item->id}, {"item_category", static_cast<int64_t>(item->category)}};
  const double value =
      engine.state.player().stats.evaluate(Id("sale_price"), *item->sale_price, query, {}, false).result;
  const double floored = std::floor(Numeric::normalized(value));
  // Rounds down, so 7.9 pays 7 and 0.6 pays 0. The cap of 9.0e18 keeps the value within int64_t
  // before the conversion.
  return floored > 0 ? Numeric::whole(std::min(floored, 9.0e18)) : int64_t{0};
}

Err MerchantController::sell_availability(GameEngine& engine, const std::string& uid) {
  // Selling needs a current merchant unless the player's "sell_anywhere" stat is above zero; being
  // allowed to trade is required either way.
  if (!can_trade(engine) || (!current(engine) && engine.state.player().stats.value("sell_anywhere") <= 0))
    return Err::UNAVAILABLE;
  const InstanceRef instance = engine.state.find_instance(uid);
  if (!instance || !instance->owned_by(PLAYER) ||
      !engine.registry.find_as<ItemDefinition>(instance->definition_id))
    return Err::INVALID_PARAMETER;
  const std::optional<int64_t> price = sale_price(engine, uid);
  if (!price || *price <= 0) return Err::UNAVAILABLE;
  return Err::OK;
}

Err MerchantController::sell(GameEngine& engine, const std::string& uid) {
  if (Err code = sell_availability(engine, uid); code != Err::OK) return code;
  // sell_availability has just required a price above zero, so the optional holds a value here. It
  // is taken before the stack shrinks or is detached.
  const int64_t price = *sale_price(engine, uid);
  if (Err code = engine.start_command(Id("sell")); code != Err::OK) return code;
  const MerchantInstance* merchant = current(engine);
  // Empty when the player sells away from any merchant; the sold fact and the effects' origin then
  // carry an empty uid.
  const std::string merchant_uid = merchant ? merchant->uid : std::string();
  const InstanceRef instance = engine.state.find_instance(uid);
  const ItemDefinition& item = trade_item(engine, instance->definition_id);
  // One unit is sold per command. A stack of 3 drops to 2 and stays; a stack of 1 reaches 0 and is
  // detached before the rebuild.
  --instance->quantity;
  const bool gone = instance->quantity <= 0;
  if (gone) ContentExecutor::detach(engine, *instance);
  engine.rebuild();

  // The gold comes first, then the sold fact, and a removal fact only when the last unit went. In
  // the sold fact, "base_price" is the definition's price and "received" the one computed above.
  EffectList effects{RuleEffect::gold(static_cast<double>(price), false, Id("sale")),
                     RuleEffect::publish(std::make_shared<GameFact>(
                         GameFact::ITEM_SOLD, Dict{{"actor_id", PLAYER},
                                                   {"merchant_uid", merchant_uid},
                                                   {"item_id", item.id},
                                                   {"item_kind", static_cast<int64_t>(item.kind)},
                                                   {"item_category", static_cast<int64_t>(item.category)},
                                                   {"base_price", *item.sale_price},
                                                   {"uid", uid},
                                                   {"quantity", int64_t{1}},
                                                   {"received", price}}))};
  if (gone)
    effects.push_back(RuleEffect::publish(std::make_shared<GameFact>(
        GameFact::REMOVED, Dict{{"id", item.id}, {"uid", uid}, {"reason", "sale"}})));
  GameEngine::assign_origin(effects, merchant_uid, PLAYER, {});
  engine.enqueue(effects);
  return Err::OK;
}

// Adds credits to what is left of the limit. A limit of 2.7 counts as 2; with 1 used and 3
// credits, 4 remain.
int64_t MerchantController::refresh_remaining(const GameEngine& engine, const MerchantInstance& merchant) {
  const double limit = std::floor(engine.state.player().stats.value("merchant_refresh_limit"));
  // The cap keeps a huge or infinite limit within what a double holds exactly and an int64_t can
  // take.
  const double allowed =
      Numeric::difference(std::min(limit, 1.0e15), static_cast<double>(merchant.refresh_allowance_used));
  // A negative difference counts as 0: if the limit falls to 1 after 3 were used, the credits
  // still count in full.
  return merchant.refresh_credits + (allowed > 0 ? Numeric::whole(allowed) : 0);
}

// Starts from the definition's cost, collects the rules' proposals for it and evaluates them as
// terms of the cost stat. Unlike an item's price, the result may be 0.
int64_t MerchantController::refresh_price(GameEngine& engine, const MerchantInstance& merchant,
                                          bool estimated) {
  static const Id COST_STAT("merchant_refresh_cost");
  const double base = static_cast<double>(trade_definition(engine, merchant).refresh_cost);
  const Query query{{"resource", GOLD},
                    {"reason", "merchant_refresh"},
                    {"merchant_id", merchant.definition_id},
                    {"merchant_uid", merchant.uid},
                    {"first_refresh", merchant.refreshes == 0},
                    {"refresh_count", merchant.refreshes}};
  const RuleAdjustments proposals =
      engine.before(PLAYER, AdjustmentPhase::COST, query, base, nullptr, {}, estimated);
  const double value =
      engine.state.player()
          .stats.evaluate(COST_STAT, base, query, RuleAdjustment::terms_for(proposals, COST_STAT), false)
          .result;
  // Rounds up, so 12.2 costs 13; zero or a negative value costs nothing.
  const double price = std::ceil(Numeric::normalized(value));
  return price > 0 ? Numeric::whole(std::min(price, 9.0e18)) : 0;
}

Err MerchantController::refresh(GameEngine& engine, const std::string& merchant_uid) {
  MerchantInstance* merchant = trading_with(engine, merchant_uid);
  // Without a credit or allowance left the command is refused, whatever the price would be.
  if (!merchant || refresh_remaining(engine, *merchant) <= 0) return Err::UNAVAILABLE;
  // One price serves the check and the payment: pricing again with the run's
  // generator could ask more than was checked and leave an accepted command
  // without its refresh.
  const double price = static_cast<double>(refresh_price(engine, *merchant));
  if (engine.state.gold() < price) return Err::NOT_ENOUGH;
  if (Err code = engine.start_command(Id("restock")); code != Err::OK) return code;
  // This effect is not enqueued; it only stands as the cause of the facts that pay_refresh
  // publishes.
  EffectRef effect = RuleEffect::trade_refresh(merchant->uid, false);
  GameEngine::assign_origin({effect}, "", PLAYER, {});
  return pay_refresh(engine, *merchant, price, false, effect);
}

bool MerchantController::apply_refresh(GameEngine& engine, const EffectRef& effect) {
  MerchantInstance* found = merchant_by_uid(engine, effect->target_uid);
  if (!found) {
    gone_merchant(engine, effect);
    return false;
  }
  MerchantInstance& merchant = *found;
  // Only a boolean true makes the refresh free; a missing flag or a value of another type means a
  // paid one.
  const Value* flag = effect->parameters.find("free");
  const bool free = flag && flag->is_bool() && flag->as_bool();
  if (!free && refresh_remaining(engine, merchant) <= 0) {
    engine.pass_over("A paid refresh with none left at " + merchant.uid);
    return false;
  }
  // Here the price is asked for real, not as an estimate, and only once, so the amount checked is
  // the amount paid. A free refresh asks for no price and ignores the remaining count.
  const double price = free ? 0.0 : static_cast<double>(refresh_price(engine, merchant, false));
  // Too little gold ends the effect with nothing paid and no credit or allowance used.
  if (engine.state.gold() < price) return false;
  pay_refresh(engine, merchant, price, free, effect);
  return true;
}

void MerchantController::give_gift(GameEngine& engine, const EffectRef& effect) {
  MerchantInstance* found = merchant_by_uid(engine, effect->target_uid);
  if (!found) return gone_merchant(engine, effect);
  MerchantInstance& merchant = *found;
  std::vector<size_t> options;
  // Collects positions of entries with a positive count whose current price is within the effect's
  // amount. With an amount of 40, prices of 33 and 40 qualify and 41 does not.
  for (size_t i = 0; i < merchant.stock.size(); ++i)
    if (merchant.stock[i].remaining > 0 && price(engine, merchant, merchant.stock[i]) <= effect->amount)
      options.push_back(i);
  // Returns before the draw, so a gift that finds nothing leaves the run's generator where it was.
  if (options.empty()) return;
  MerchantStock& chosen = merchant.stock[options[engine.rng.random_index(options.size())]];
  // The gift uses up shelf stock but raises neither the merchant's purchases nor the player's
  // total spent.
  --chosen.remaining;
  EffectRef gift = RuleEffect::acquire_item(chosen.item_id);
  gift->reason = Id("gift");
  // Source and ancestry come from the effect that caused the gift, so the item is traced to that
  // effect and not to the merchant.
  gift->source_uid = effect->source_uid;
  gift->actor_id = PLAYER;
  gift->caster_id = PLAYER;
  gift->ancestry = effect->ancestry;
  engine.enqueue({gift});
}

void MerchantController::add_refresh_credits(GameEngine& engine, const EffectRef& effect) {
  MerchantInstance* merchant = merchant_by_uid(engine, effect->target_uid);
  if (!merchant) return gone_merchant(engine, effect);
  // Zero or negative counts are passed over, so this effect can only add credits.
  if (effect->count <= 0)
    return engine.pass_over(wf::printf_format("Refresh credits of %d at %s", effect->count, merchant->uid));
  merchant->refresh_credits += effect->count;
}

// Picks an event, either drawn from the region's pool or named by the effect, and queues it.
// Nothing is placed here; settle does that once the run is ready.
void MerchantController::summon(GameEngine& engine, const EffectRef& effect) {
  Id event_id = effect->definition_id;
  const Value* random = effect->parameters.find("random_merchant");
  if (random && random->is_bool() && random->as_bool()) {
    const auto* region = engine.registry.find_as<RegionDefinition>(engine.state.journey.region_id);
    // A region without a pool has no candidate: the summon comes to nothing,
    // as it does when every candidate is used up, and the player hears so.
    std::vector<Id> candidates;
    if (region) {
      // One context serves the whole loop, since building it copies every stat.
      const WorldContext world = world_context(engine);
      for (Id id : region->merchant_event_ids)
        if (const auto* event = engine.registry.find_as<EventDefinition>(id);
            event && event->can_offer(world) && event->available_in(world))
          candidates.push_back(id);
    }
    if (candidates.empty()) {
      engine.publish(std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"text", NO_MERCHANT_NEARBY}}), effect);
      return;
    }
    // The generator is used only when there is at least one candidate.
    event_id = candidates[engine.rng.random_index(candidates.size())];
  }
  // An id the registry does not know is passed over, while a known id that is not an event, or
  // whose entry node has no merchant, fails a check.
  if (!engine.registry.find(event_id))
    return engine.pass_over("A merchant summoned from an unknown event: " + event_id.str());
  const auto* event = engine.registry.find_as<EventDefinition>(event_id);
  WF_CHECK(event != nullptr, "Not a merchant event: %s", event_id.str());
  const EventNode* entry = event->find_node(event->entry_node);
  WF_CHECK(entry != nullptr && !entry->merchant_id.empty(), "A summoned event without a merchant: %s",
           event_id.str());
  // A named event that can no longer be offered is dropped without a notice. settle asks again,
  // because the answer may change while the request waits.
  if (!event->can_offer(world_context(engine))) return;
  engine.state.merchant_requests.push_back(event_id);
}

bool MerchantController::restock(GameEngine& engine) {
  const bool automatic = engine.state.player().stats.value("merchant_auto_restock") > 0;
  bool changed = false;
  for (MerchantInstance& merchant : engine.state.merchants) {
    // The call stands left of the "or" on purpose: the other way round, one changed shelf would
    // stop the remaining merchants from being synchronised.
    changed = sync_source_offers(engine, merchant) || changed;
    // The player's stat restocks every merchant; without it, only merchants at nodes flagged for
    // restocking are refilled.
    if (!automatic && !merchant_node(engine, merchant).merchant_auto_restock) continue;
    for (MerchantStock& entry : merchant.stock) {
      if (entry.remaining != 0) continue;
      entry.remaining = entry.restock_quantity;
      // Only the player's stat makes restocked goods dearer: an entry at 10 comes back at 20, then
      // 40. A restock granted by the node alone keeps the price.
      if (automatic) ++entry.restock_price_doublings;
      changed = true;
    }
  }
  return changed;
}

bool MerchantController::settle(GameEngine& engine) {
  // Returns true whenever something changed. A restock ends the step, so summons wait for a later
  // call that finds nothing to restock.
  if (restock(engine)) return true;
  const GameState& state = engine.state;
  // While any of these holds, the request stays in the queue and is tried again at a later settle.
  if (state.events.entry_selected || state.journey.pending_advance || !state.pending_battle.empty() ||
      state.battle.is_active() || !state.player().alive || state.merchant_requests.empty())
    return false;
  // The id is copied because the erase below would leave a reference to the front element
  // dangling. One request is taken per call, in the order they were queued.
  const Id event_id = state.merchant_requests.front();
  engine.state.merchant_requests.erase(engine.state.merchant_requests.begin());
  const auto* event = engine.registry.find_as<EventDefinition>(event_id);
  WF_CHECK(event != nullptr, "Unknown merchant event: %s", event_id.str());
  // Other offers may have reached the event's limit while the request waited:
  // the request lapses instead of stopping the run.
  if (!event->can_offer(world_context(engine))) return true;
  const std::string uid = EventOffers::offer(engine, event_id, false, true);
  engine.publish(std::make_shared<GameFact>(GameFact::MERCHANT_SUMMONED,
                                            Dict{{"event_id", event_id}, {"event_uid", uid}}));
  return true;
}

Dict MerchantController::view(GameEngine& engine) {
  const MerchantInstance* merchant = current(engine);
  if (!merchant) return Dict();
  const MerchantDefinition& definition = trade_definition(engine, *merchant);
  const int64_t remaining = refresh_remaining(engine, *merchant);
  // Priced as an estimate by default, so drawing the view does not move the run's generator.
  const int64_t cost = refresh_price(engine, *merchant);
  const WorldContext world = world_context(engine);
  Array goods;
  goods.reserve(merchant->stock.size());
  for (const MerchantStock& entry : merchant->stock) {
    const double amount = price(engine, *merchant, entry);
    // The status is the code that availability would answer, sent as a number; OK means the entry
    // can be bought now.
    goods.push_back(
        Dict{{"offer_id", entry.offer_id},
             {"item_id", entry.item_id},
             {"price", amount},
             {"remaining", entry.remaining},
             {"status", static_cast<int64_t>(entry_status(engine, *merchant, entry, world, amount))}});
  }
  // "can_refresh" repeats the tests refresh makes before it starts the command, so the two must be
  // changed together.
  return Dict{
      {"purchase_spent", engine.state.history.purchase_spent},
      {"refresh_available", remaining > 0},
      {"refresh_remaining", remaining},
      {"can_refresh", can_trade(engine) && remaining > 0 && engine.state.gold() >= static_cast<double>(cost)},
      {"refresh_cost", cost},
      {"uid", merchant->uid},
      {"id", merchant->definition_id},
      {"name", definition.display_name},
      {"portrait", definition.portrait_path},
      {"goods", std::move(goods)}};
}

void register_merchant_rules(EngineRules& rules) {
  using Kind = RuleEffect::Kind;
  // Wrapped in a lambda that drops the bool apply_refresh returns; the handlers below return
  // nothing and are set directly.
  rules.dispatch.set(Kind::TRADE_REFRESH, [](GameEngine& engine, const EffectRef& effect) {
    MerchantController::apply_refresh(engine, effect);
  });
  rules.dispatch.set(Kind::TRADE_GIFT, MerchantController::give_gift);
  rules.dispatch.set(Kind::TRADE_REFRESH_CREDITS, MerchantController::add_refresh_credits);
  rules.dispatch.set(Kind::SUMMON_MERCHANT, MerchantController::summon);
  // Puts settle in the chain's merchant step; without it, queued summons would never be placed
  // through this registration.
  rules.settle_chain.set(SettleChain::Step::MERCHANTS, MerchantController::settle);
}

}  // namespace wf
