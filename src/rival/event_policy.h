// The rival's choices on the journey: which choice to take in the open event,
// and which entry of the step to open. Merchants are visited by need and by
// what the rival can afford; otherwise battles or other events are picked with
// odds that depend on the stage.
//
// It keeps no state and draws nothing from the run's generator: the only
// chance is a hash of the run's position (the generator's state, read, the
// completed steps and the stage), so one run position gives one answer.
//
// Orders that decide outcomes, in one place:
// - choices in the view's order, entries in slot order;
// - the two cheapest units of a merchant: items in the registry's order of
//   their kind, prices sorted ascending (stable);
// - the roll picks the priority entry by roll mod its size, the battle/other
//   side by (roll mod 100) < 80, and the entry within it by (roll / 100) mod
//   its size.
// It asks no other planner: the owned entries it reads are the view's own.
#pragma once

#include <cstdint>

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ContentDefinition;
class GameEngine;

class EventPolicy {
 public:
  static constexpr const char* EQUIPMENT = "merchant.roadside";
  static constexpr const char* APOTHECARY = "merchant.apothecary";
  static constexpr const char* SCROLLWRIGHT = "merchant.scrollwright";
  // Field healing potions the rival wants to hold.
  static constexpr int64_t HEALING_RESERVE = 4;
  // Battles come first with these odds from stage 2 on, and with the rest on stage 1.
  static constexpr int64_t ODDS_MODULUS = 100;
  static constexpr int64_t BATTLE_ODDS = 80;

  // "choice" [id], "leave" [], or {}: at target, a choice that advances the journey waits.
  static Value choice(GameEngine& engine, const Value& event, int64_t target);
  // "event" [uid], or {}; the boss is never opened here.
  static Value entry(GameEngine& engine, const Value& entries, const Value& view);

  // A consumable used outside battle, untargeted, that recovers hp.
  static bool is_field_healing(const ContentDefinition& definition);
  // Units of field healing among the view's owned entries that are not dormant.
  static int64_t healing_count(const GameEngine& engine, const Value& owned);
  // The build holds the talent that grows strength per hp potion, and strength can still grow.
  static bool potion_seeker(const GameEngine& engine);
  // The rival bought at this merchant in the current stage.
  static bool bought_here(const GameEngine& engine, Id merchant_id);
  static bool needs_merchant(const GameEngine& engine, Id merchant_id, const Value& owned);
  // The gold covers the two cheapest units this merchant could offer at this stage.
  static bool can_afford_visit(GameEngine& engine, Id merchant_id, bool healing_only = false);
  // A non-negative 32-bit hash of the run's position.
  static int64_t roll(const GameEngine& engine);
};

}  // namespace wf
