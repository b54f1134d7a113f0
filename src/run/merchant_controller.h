// Merchants at event nodes: made the first time the player stands at a
// merchant's node, with a shelf generated from the definition's offers, the
// stage's items, the node's items and quality-weighted random pools, then the
// extra entries, the random discount and the offers the player's rules demand.
// Every draw goes through the run's generator, so a shelf is reproducible.
#pragma once

#include <cstdint>
#include <string>

#include "run/event_instance.h"
#include "run/merchant_instance.h"

namespace wf {

class EventNode;
class GameEngine;
class MerchantDefinition;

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
};

}  // namespace wf
