// Moves the run through its regions: entering regions and locations, the
// commands "advance" and "boss", the completion of each step, milestone
// stories, the boss challenge, clearing a region and moving on, the end of the
// run by victory or defeat, added steps and route shifts, journey experience
// and the manual-save predicates. Everything it changes is the run state's
// journey, with the entry slots left to the event offers.
#pragma once

#include <cstdint>

#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/id.h"

namespace wf {

class GameEngine;
struct EngineRules;

class JourneyController {
 public:
  // entry_selected: the region is entered by retracing, which counts as the
  // step's entry.
  static void enter_region(GameEngine& engine, Id region_id, bool entry_selected = false);
  static void enter_location(GameEngine& engine, Id location_id);

  static bool can_advance(const GameEngine& engine);
  // The command "advance".
  static Err try_advance(GameEngine& engine);
  // One journey step; its completion follows in settle.
  static void advance(GameEngine& engine);
  // The JOURNEY settle step; true when it did a piece of work.
  static bool settle(GameEngine& engine);
  static void after_step(GameEngine& engine);
  static bool offer_milestone(GameEngine& engine);

  static bool can_challenge_boss(const GameEngine& engine);
  // The command "boss".
  static Err challenge_boss(GameEngine& engine);
  static void start_boss(GameEngine& engine);

  static void clear_region(GameEngine& engine);
  static void finish_clear(GameEngine& engine, Id next);
  static void continue_to(GameEngine& engine, Id next);
  static void complete_run(GameEngine& engine);
  static void defeat_run(GameEngine& engine);
  // The region after `region` for the player's character; empty at the end.
  static Id region_after(const GameEngine& engine, Id region);

  // ADD_STEPS and SHIFT_ROUTE.
  static void add_steps(GameEngine& engine, int64_t count, const EffectRef& cause = nullptr);
  static void shift_route(GameEngine& engine, int64_t steps, const EffectRef& cause);
  // Counts the step's journey experience of a kind ("other", "trade", "battle").
  static void experience(GameEngine& engine, Id kind);

  static bool save_allowed(const GameEngine& engine);
  static bool at_region_start(const GameEngine& engine);
  static bool can_save_after_level(const GameEngine& engine);
};

void register_journey_rules(EngineRules& rules);

}  // namespace wf
