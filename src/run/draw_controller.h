// Talent draws: a round shows a few candidate talents from the pool of
// drawable ones, the player takes one (giving up an owned talent when the
// slots are full), refreshes the round or puts it away. Rules add chances, ask
// for rounds and run searches whose success guarantees a candidate of a tag in
// the next generation; each failure raises the next chance of the same search.
// In a run with a rival every generation is seeded from the shared seed and its
// position alone, over the pool sorted by id, so both runs draw the same
// sequence whatever order the registry lists its talents in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "run/draw_state.h"

namespace wf {

class GameEngine;
struct EngineRules;

class DrawController {
 public:
  static constexpr int64_t OPENING_FREE_REFRESHES = 2;

  // The drawable talent ids in registry order.
  static std::vector<Id> pool(const GameEngine& engine, bool search_sources_only = false, Id tag = Id());
  // Whether that pool holds any: its first found, the rest not looked at.
  static bool any_offered(const GameEngine& engine, bool search_sources_only = false, Id tag = Id());
  static Dict view(GameEngine& engine);
  static bool needs_replacement(const GameEngine& engine, Id talent);
  static bool unlimited_talents(const GameEngine& engine);
  static int64_t candidate_count(const GameEngine& engine);
  static int64_t refresh_cost(const DrawState& draw) { return draw.free_refreshes > 0 ? 0 : 1; }
  static bool usable(const GameEngine& engine);
  static bool fixed_opening(const GameEngine& engine);
  // The generator seed of a seeded generation: the first 8 bytes of the
  // SHA-256 of "seed/position", read as a little-endian signed integer.
  static int64_t sequence_generator_seed(const std::string& seed, int64_t position);

  static void start_opening_draw(GameEngine& engine, bool required = false);
  // The commands "draw", "refresh", "select" and "suspend_draw".
  static Err open_draw(GameEngine& engine);
  static Err refresh(GameEngine& engine);
  static Err select(GameEngine& engine, int64_t index, const std::string& replace_uid);
  static Err suspend(GameEngine& engine);

  static void search(GameEngine& engine, const EffectRef& effect);
  static bool settle(GameEngine& engine);
  // DRAW_CHANCES, DRAW_REQUEST, SEARCH and INVOKE_SEARCH.
  static void apply(GameEngine& engine, const EffectRef& effect);
};

void register_draw_rules(EngineRules& rules);

}  // namespace wf
