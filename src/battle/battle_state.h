// The run's current (or last) battle: phase and outcome, the enemy's intent,
// both sides' cooldowns, the chain and round counters, the wheel's marks,
// overlays and draws, rewards waiting for their claim, the encounter rules and
// the extra fields of a rival duel. Its record is a file format: fields marked
// transient are lost when it is written and read back, and start at their
// defaults in a restored or copied battle.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/records/encounter_rules.h"
#include "model/values/battle_outcome.h"
#include "model/values/count_map.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "run/run_history.h"

namespace wf {

class BattleState {
 public:
  // Stored as ordinals: never reorder.
  enum class Phase : uint8_t { INACTIVE, READY, RESOLVING, ENDED };
  static constexpr int PHASE_COUNT = 4;
  using Outcome = BattleOutcome;
  static constexpr int OUTCOME_COUNT = BATTLE_OUTCOME_COUNT;

  // Draws per spin and the rule against landing one action twice in a spin.
  struct WheelBatch {
    int64_t draws = 1;
    bool reject_duplicates = false;
    int64_t duplicate_cooldown = 0;

    Value to_record() const;
    friend bool operator==(const WheelBatch&, const WheelBatch&) = default;
  };

  bool is_active() const { return phase == Phase::READY || phase == Phase::RESOLVING; }
  // "player" on a victory, "enemy" on a defeat, empty otherwise.
  Id winner() const;

  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, BattleState& out);

  Phase phase = Phase::INACTIVE;
  Outcome outcome = Outcome::NONE;
  Id enemy_id = Id("enemy");
  bool is_stage_boss = false;
  EncounterRules encounter;
  int64_t round_number = 0;
  int64_t chain_spins = 0;
  int64_t guaranteed_spins = 0;
  int64_t next_chain_spins = 0;
  CountMap cooldowns;  // action id -> remaining ticks; 0 is ready
  CountMap cooldown_revisions;
  CountMap enemy_cooldowns;
  CountMap enemy_cooldown_revisions;
  Id enemy_intent;
  int64_t enemy_actions = 0;
  Id last_landing;
  bool previous_spin_idle = false;
  bool last_spin_idle = false;
  double overflow_mp = 0.0;
  bool kill_critical = false;
  bool death_action_resolved = false;
  Id departing_actor;
  Id subdued_actor;
  int64_t items_used = 0;
  Dict item_loans;                   // uid -> {"owner", "equipped"}
  Dict action_marks;                 // actor id -> (action id -> label)
  std::vector<Dict> wheel_overlays;  // {"actor_id", "start", "coverage", "source_uid"}
  WheelBatch wheel_batch;
  std::vector<Dict> last_draws;       // {"id", "point", "fraction"}, "inverted", "rejected"
  std::vector<Dict> pending_rewards;  // reward-grant records
  Dict reward_summary;                // empty when none

  // Written only when they differ from their defaults.
  int64_t rival_last_damage_round = -1;
  Id pending_body;
  bool choosing_imprint = false;
  int64_t player_revivals = 0;
  bool rival_enemy_first = false;
  bool rival_awaiting_start = false;
  bool rival_potions_loaded = false;
  Dict rival_source_uids;  // rival-run uid -> uid of its copy here
  int64_t enemy_items_used = 0;
  CountMap enemy_item_ready_at;  // consumable id -> enemy-action count
  // The rival run's history record, held as its record until the journey's
  // history type exists; rival_luck_values travels with it.
  std::optional<RunHistory> rival_history;
  Dict rival_luck_values;
  bool rival_last_spin_idle = false;
  int64_t rival_next_chain_spins = 0;
  // Acts added to the enemy's current or next turn. Granted during the
  // player's chain, it must survive a save between two spins, so it is written
  // when above 0.
  int64_t extra_enemy_actions = 0;

  // Transient.
  bool fled_stage_boss = false;
  double escape_reward_factor = 0.0;
  bool enemy_acting = false;
  bool player_spinning = false;
  bool first_enemy_direct = false;
  bool first_player_direct = false;
  bool end_chain_requested = false;
  bool spin_idle = false;
  bool rival_previous_spin_idle = false;
  int64_t rival_chain_spins = 0;
  double rival_overflow_mp = 0.0;
};

}  // namespace wf
