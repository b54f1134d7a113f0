// How the rival traveller meets the player: the clash stories and the duels
// they queue, the final duel, and the rival as the enemy of a duel, who takes
// over the rival's whole build and whose changes go back into its own run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActorState;
class CharacterDefinition;
class ContentDefinition;
class GameEngine;
class GameState;
struct EngineRules;

class RivalRules {
 public:
  using Kind = RuleEffect::Kind;

  static constexpr const char* DEFEATS_KEY = "defeats";
  static constexpr int64_t PERMANENT_DEFEAT_COUNT = 3;
  static constexpr std::array<const char*, 3> STAT_DIFF_KEYS = {"permanent", "permanent_modifiers",
                                                                "numerical_scale"};
  static constexpr std::array<const char*, 5> SOURCE_DIFF_KEYS = {"quantity", "enhancement", "item_growth",
                                                                  "accumulated", "progress"};
  // What the adopted rival would change of the player's run, not of a battle.
  static constexpr std::array<Kind, 24> SUPPRESSED_EFFECT_KINDS = {
      Kind::EXPERIENCE,    Kind::CHANGE_LEVEL,    Kind::RESET_LEVEL,    Kind::DRAW_CHANCES,
      Kind::DRAW_REQUEST,  Kind::SEARCH,          Kind::INVOKE_SEARCH,  Kind::RESERVE_RECIPE,
      Kind::RECEIVE_ITEM,  Kind::RANDOM_ITEM,     Kind::ADD_STEPS,      Kind::SHIFT_ROUTE,
      Kind::RETRACE_ROUTE, Kind::JOURNEY_CYCLES,  Kind::TRADE_REFRESH,  Kind::TRADE_REFRESH_CREDITS,
      Kind::TRADE_GIFT,    Kind::SUMMON_MERCHANT, Kind::BELL_OWNERSHIP, Kind::COURTYARD_PROGRESS,
      Kind::OFFER_EVENT,   Kind::EVENT_FLAG,      Kind::EVENT_PROGRESS, Kind::CHAIN_PROGRESS};
  static bool suppressed(Kind kind);

  // The last settle step: a finished duel's victory story, the finale, a clash
  // story and its duel. True when it did work.
  static bool settle(GameEngine& engine);
  // The journey waits in NARRATIVE: the rival's own run is final-ready, the
  // host's waits for it.
  static void queue_final_duel(GameEngine& engine);
  // The character's duel victory stories completed or open now.
  static int64_t story_count(const GameState& state, const CharacterDefinition& character);

  // The spawned enemy of a duel becomes the rival of the record's checkpoint.
  static void adopt(GameEngine& engine, ActorState& enemy);
  // The initiative draw; sets who acts first.
  static Dict opening(GameEngine& engine);
  // The enemy's wheel weights, finite.
  static std::vector<double> weights(GameEngine& engine);
  // One landing on the enemy's wheel, "inverted" under its pollution.
  static Dict enemy_spin(GameEngine& engine);
  // A consumable that is not passive, usable in battle, needs no target and
  // recovers at least one resource.
  static bool is_battle_recovery_item(const ContentDefinition& definition);
  // Before the rival's turn: its best recovery items, one after another, while
  // it is below half its hit points or mana; then next.
  static void use_recovery_items(GameEngine& engine, std::function<void()> next,
                                 std::set<std::string> tried = {});
  // After a duel: what the rival lost, spent or gained goes back into its run.
  static void settle_duel(GameEngine& engine);
  // The duel result against the record's checkpoint; empty when nothing changed.
  static Dict duel_result(GameEngine& engine);
};

void register_rival_rules(EngineRules& rules);

}  // namespace wf
