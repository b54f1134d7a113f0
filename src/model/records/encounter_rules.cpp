/*
 * Writes a battle's rules as a record and reads them back. Five entries are always written and the
 * other seven only when set, so the fallbacks in from_record() must equal the struct's defaults.
 * The round trip is not exact for a rival duel, whose defeat rule is settled on reading.
 */
#include "model/records/encounter_rules.h"

#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {

Value EncounterRules::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void EncounterRules::write(Out& out) const {
  // Each condition adds 0 or 1 and must mirror an "if" below. Default rules give 5 entries; a
  // rival duel with 3 guaranteed spins gives 7.
  out.dict(5 + possess_on_victory + requires_body_acceptance + rival_duel + rival_finale +
           (opening_guaranteed_spins > 0) + (unbodied_evasion >= 0) + !allow_forced_player_escape);
  out.field("player_defeat", static_cast<int64_t>(player_defeat));
  out.field("grant_rewards", grant_rewards);
  out.field("stage_boss", stage_boss);
  out.field("allow_escape", allow_escape);
  out.field("escape_bonus_percent", escape_bonus_percent);
  if (possess_on_victory) out.field("possess_on_victory", true);
  if (requires_body_acceptance) out.field("requires_body_acceptance", true);
  if (rival_duel) out.field("rival_duel", true);
  if (rival_finale) out.field("rival_finale", true);
  if (opening_guaranteed_spins > 0) out.field("opening_guaranteed_spins", opening_guaranteed_spins);
  // Zero is a set value and is written; only a negative one means not set.
  if (unbodied_evasion >= 0) out.field("unbodied_evasion", unbodied_evasion);
  if (!allow_forced_player_escape) out.field("allow_forced_player_escape", false);
  out.end();
}

template void EncounterRules::write(ValueWriter&) const;
template void EncounterRules::write(ValueBuilder&) const;

Err EncounterRules::from_record(const Value& record, EncounterRules& out) {
  RecordReader r(record);
  EncounterRules rules;
  // The 2 is the number of Defeat values and has to grow with the enum.
  rules.player_defeat = r.enumeration<Defeat>("player_defeat", 2);
  rules.grant_rewards = r.boolean("grant_rewards");
  rules.stage_boss = r.boolean("stage_boss");
  rules.allow_escape = r.boolean("allow_escape");
  rules.escape_bonus_percent = r.real("escape_bonus_percent");
  rules.possess_on_victory = r.boolean("possess_on_victory", false);
  rules.requires_body_acceptance = r.boolean("requires_body_acceptance", false);
  rules.rival_duel = r.boolean("rival_duel", false);
  rules.rival_finale = r.boolean("rival_finale", false);
  rules.opening_guaranteed_spins = r.integer("opening_guaranteed_spins", 0);
  rules.unbodied_evasion = r.real("unbodied_evasion", -1.0);
  rules.allow_forced_player_escape = r.boolean("allow_forced_player_escape", true);
  if (!r.ok()) return Err::INVALID_DATA;
  // A rival duel read with SUBDUE and no finale becomes DEATH. Rules built in memory keep SUBDUE
  // until they pass through here.
  if (rules.rival_duel && !rules.rival_finale) rules.player_defeat = Defeat::DEATH;
  out = rules;
  return Err::OK;
}

}  // namespace wf
