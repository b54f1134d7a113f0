/*
 * Writes EncounterRules to records and reads them back, checking which keys appear and which
 * records are refused. from_record fills an output object and reports through an error code, so
 * the output is compared only after Err::OK.
 */
#include "model/records/encounter_rules.h"

#include <gtest/gtest.h>

#include "support/round_trip.h"

namespace wf {
namespace {

TEST(EncounterRules, RecordWritesOptionalKeysOnlyWhenSet) {
  EXPECT_EQ(
      EncounterRules().to_record().debug_text(),
      R"({"player_defeat":0,"grant_rewards":true,"stage_boss":false,"allow_escape":true,"escape_bonus_percent":0.0})");
  EncounterRules rules;
  // Zero is a real setting here. The unset value is -1.0, so 0.0 must still be written, as must a
  // false that differs from its default.
  rules.unbodied_evasion = 0.0;
  rules.opening_guaranteed_spins = 1;
  rules.allow_forced_player_escape = false;
  rules.possess_on_victory = true;
  EXPECT_EQ(rules.to_record().debug_text(),
            R"({"player_defeat":0,"grant_rewards":true,"stage_boss":false,"allow_escape":true,)"
            R"("escape_bonus_percent":0.0,"possess_on_victory":true,"opening_guaranteed_spins":1,)"
            R"("unbodied_evasion":0.0,"allow_forced_player_escape":false})");
  EXPECT_TRUE(round_trips(rules));
  EncounterRules back;
  ASSERT_EQ(EncounterRules::from_record(rules.to_record(), back), Err::OK);
  EXPECT_EQ(back, rules);
  // back still holds the values of the previous read. Reading a record without the optional keys
  // must reset them, which the -1.0 below shows.
  ASSERT_EQ(EncounterRules::from_record(EncounterRules().to_record(), back), Err::OK);
  EXPECT_EQ(back.unbodied_evasion, -1.0);
}

// The rule is applied on reading: to_record gets a duel with SUBDUE, and from_record turns it into
// DEATH unless rival_finale is set as well.
TEST(EncounterRules, RivalDuelsOtherThanTheFinaleAreLethal) {
  EncounterRules duel;
  duel.rival_duel = true;
  duel.player_defeat = EncounterRules::Defeat::SUBDUE;
  EncounterRules back;
  ASSERT_EQ(EncounterRules::from_record(duel.to_record(), back), Err::OK);
  EXPECT_EQ(back.player_defeat, EncounterRules::Defeat::DEATH);
  duel.rival_finale = true;
  ASSERT_EQ(EncounterRules::from_record(duel.to_record(), back), Err::OK);
  EXPECT_EQ(back.player_defeat, EncounterRules::Defeat::SUBDUE);
}

TEST(EncounterRules, UntrustedRecords) {
  EncounterRules out;
  Value missing = EncounterRules().to_record();
  missing.as_dict().erase("allow_escape");
  EXPECT_EQ(EncounterRules::from_record(missing, out), Err::INVALID_DATA);
  Value bad_defeat = EncounterRules().to_record();
  // A defeat number outside the enum must be refused before it is used as one.
  bad_defeat["player_defeat"] = 2;
  EXPECT_EQ(EncounterRules::from_record(bad_defeat, out), Err::INVALID_DATA);
  Value bad_type = EncounterRules().to_record();
  // An optional key may be absent, but when present it needs the right type: the integer 1 does
  // not pass for true.
  bad_type["rival_duel"] = 1;
  EXPECT_EQ(EncounterRules::from_record(bad_type, out), Err::INVALID_DATA);
}

}  // namespace
}  // namespace wf
