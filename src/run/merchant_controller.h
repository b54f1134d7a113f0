// Merchants at event nodes: made the first time the player stands at a
// merchant's node, with a shelf generated from the definition's offers, the
// stage's items, the node's items and quality-weighted random pools, then the
// extra entries, the random discount and the offers the player's rules demand.
// Every draw goes through the run's generator, so a shelf is reproducible.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/value.h"
#include "run/event_instance.h"
#include "run/merchant_instance.h"

namespace wf {

class EventNode;
class GameEngine;
class MerchantDefinition;
struct EngineRules;

class MerchantController {
 public:
  // At most this many extra entries, whatever "merchant_extra_offers" says:
  // content grants a handful (one per legendary talent, three from the rarest
  // ring), so the cap only stops a huge or infinite stat from filling the
  // shelf for ever.
  static constexpr int64_t MAX_EXTRA_OFFERS = 100;

  // Makes the merchant of the event's current node, once per event node.
  static void prepare(GameEngine& engine, const EventInstance& event);
  // Builds the whole shelf anew.
  static void generate_stock(GameEngine& engine, MerchantInstance& merchant,
                             const MerchantDefinition& definition, const EventInstance& event);
  // Keeps the entries demanded by the player's sources in step; true when the shelf changed.
  static bool sync_source_offers(GameEngine& engine, MerchantInstance& merchant);
  // The node the merchant stands at; its event must still exist.
  static const EventNode& merchant_node(const GameEngine& engine, const MerchantInstance& merchant);
  // The merchant of the active event's current node; null when none.
  static MerchantInstance* current(GameEngine& engine);
  static void drop_event_merchants(GameEngine& engine, const std::string& event_uid);

  // Trade. Every command checks all it needs before anything changes and
  // answers the refusal's code; a refused command leaves the run untouched.
  // Trade is possible only while the player may interact with events.
  static bool can_trade(const GameEngine& engine);
  // The gold the entry costs now; rules are asked as an estimate, so pricing
  // never moves the run's generator.
  static double price(GameEngine& engine, const MerchantInstance& merchant, const MerchantStock& entry);
  static Err availability(GameEngine& engine, const MerchantInstance& merchant, const MerchantStock& entry);
  // "buy" [merchant uid, offer id].
  static Err buy(GameEngine& engine, const std::string& merchant_uid, Id offer_id);
  // None when the item has no sale price.
  static std::optional<int64_t> sale_price(GameEngine& engine, const std::string& uid);
  static Err sell_availability(GameEngine& engine, const std::string& uid);
  // "sell" [item uid].
  static Err sell(GameEngine& engine, const std::string& uid);
  static int64_t refresh_remaining(const GameEngine& engine, const MerchantInstance& merchant);
  static int64_t refresh_price(GameEngine& engine, const MerchantInstance& merchant, bool estimated = true);
  // "restock" [merchant uid]: priced once, so an accepted restock always refreshes.
  static Err refresh(GameEngine& engine, const std::string& merchant_uid);
  // TRADE_REFRESH; true when the refresh happened.
  static bool apply_refresh(GameEngine& engine, const EffectRef& effect);
  // TRADE_GIFT.
  static void give_gift(GameEngine& engine, const EffectRef& effect);
  // TRADE_REFRESH_CREDITS.
  static void add_refresh_credits(GameEngine& engine, const EffectRef& effect);
  // SUMMON_MERCHANT.
  static void summon(GameEngine& engine, const EffectRef& effect);
  // Sold-out entries come back where shops restock; true when a shelf changed.
  static bool restock(GameEngine& engine);
  // The settle step: restocks, then places the first summoned merchant.
  static bool settle(GameEngine& engine);
  // The "merchant" part of the engine view; empty without a current merchant.
  static Dict view(GameEngine& engine);
};

void register_merchant_rules(EngineRules& rules);

}  // namespace wf
