// The offer side of the run's events: how an event instance is made and
// placed (an entry slot, the waiting queue, or active at once), the refresh of
// the five entry slots after a journey step and on entering a region, the
// fixed encounters that owned content brings and the "events" part of the
// engine view. Slot 4 is the boss's whenever the boss is available; every
// draw a refresh makes belongs to the run's sequence.
#pragma once

#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class EventInstance;
class EventState;
class GameEngine;

class EventOffers {
 public:
  // A new instance of the event, or the existing one unless duplicates are
  // allowed; activated when asked. An event past its appearance limit is not
  // offered: the answer is then the empty uid.
  static std::string offer(GameEngine& engine, Id id, bool activate = false, bool allow_duplicate = false,
                           const std::string& source_uid = "", int preferred_slot = -1);

  // What the journey calls: after each step of an expedition region (the
  // step's entry is free again) and on entering a region.
  static void after_step(GameEngine& engine);
  static void after_region_change(GameEngine& engine);

  static void refresh_entries(GameEngine& engine, bool region_change = false, bool after_advance = false);
  static void offer_advance_events(GameEngine& engine);
  // Settle step and part of a refresh: the instances of the events that the
  // player's active sources list as journey entries; true when one changed.
  static bool sync_fixed_encounters(GameEngine& engine);
  static void place_boss_entry(EventState& events);
  static std::vector<std::string> slot_icons(const GameEngine& engine);
  // After a location change: drops offers that the new location rules out.
  static void prune_unavailable(GameEngine& engine);

  // Some slot offers an event that can be opened and the step's entry is still free.
  static bool entry_pending(const GameEngine& engine);
  // Its event is available now, and repeatable, or not yet met, or this very
  // instance was entered before.
  static bool can_open(const GameEngine& engine, const EventInstance& instance);
  static Dict view(GameEngine& engine);

  // OFFER_EVENT: an offer that is not activated.
  static void apply_offer_effect(GameEngine& engine, const EffectRef& effect);
};

}  // namespace wf
