// The special rules of one battle: what losing does, rewards, escape, possession
// of the defeated body, rival duels and opening conditions. Every queued battle
// passes through the record form, so a rival duel other than the finale is
// always lethal.
#pragma once

#include <cstdint>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

struct EncounterRules {
  // Stored as ordinals: never reorder.
  enum class Defeat : uint8_t { DEATH, SUBDUE };

  Defeat player_defeat = Defeat::DEATH;
  bool grant_rewards = true;
  bool stage_boss = false;
  bool allow_escape = true;
  bool allow_forced_player_escape = true;
  bool possess_on_victory = false;
  bool requires_body_acceptance = false;
  bool rival_duel = false;
  bool rival_finale = false;
  int64_t opening_guaranteed_spins = 0;
  double unbodied_evasion = -1.0;  // below 0: not set
  double escape_bonus_percent = 0.0;

  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, EncounterRules& out);

  friend bool operator==(const EncounterRules&, const EncounterRules&) = default;
};

}  // namespace wf
