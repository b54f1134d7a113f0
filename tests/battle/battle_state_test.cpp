/*
 * Checks how a BattleState becomes a record and comes back: the keys and their order, the fields
 * that are dropped, the numbers that are normalised and the records that are refused. The fuller
 * tests start from duel_mid_chain, write it with to_record, edit the battle or the record, and
 * read it with from_record into a second BattleState. FIXED_KEYS is the list the key tests compare
 * against. Each test builds its own battles, so none depends on another having run.
 */
#include "battle/battle_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/reward_grant.h"
#include "support/round_trip.h"

namespace wf {
namespace {

// Compared as a vector, so the order counts as well as the names. A key added, moved or renamed in
// the record must change here too. Keys written only under a condition stay out, since a fresh
// battle must show exactly this list.
const std::vector<std::string> FIXED_KEYS = {"phase",
                                             "outcome",
                                             "enemy_id",
                                             "is_stage_boss",
                                             "encounter",
                                             "round_number",
                                             "chain_spins",
                                             "guaranteed_spins",
                                             "next_chain_spins",
                                             "cooldowns",
                                             "cooldown_revisions",
                                             "enemy_cooldowns",
                                             "enemy_cooldown_revisions",
                                             "enemy_intent",
                                             "enemy_actions",
                                             "last_landing",
                                             "previous_spin_idle",
                                             "last_spin_idle",
                                             "overflow_mp",
                                             "kill_critical",
                                             "death_action_resolved",
                                             "departing_actor",
                                             "subdued_actor",
                                             "items_used",
                                             "item_loans",
                                             "action_marks",
                                             "wheel_overlays",
                                             "wheel_batch",
                                             "last_draws",
                                             "pending_rewards",
                                             "reward_summary",
                                             "winner"};

// A battle in a duel, in the middle of the player's chain, with every
// conditional key written.
BattleState duel_mid_chain() {
  BattleState b;
  b.phase = BattleState::Phase::READY;
  b.encounter.rival_duel = true;
  b.round_number = 2;
  b.chain_spins = 1;
  b.guaranteed_spins = 1;
  // Both entries are expected in the record later on, so a cooldown is not dropped for being 0.
  b.cooldowns.set("A001", 2);
  b.cooldowns.set("A000", 0);
  b.cooldown_revisions.set("A001", 1);
  b.enemy_cooldowns.set("E001", 1);
  b.enemy_intent = "E001";
  b.last_landing = "A001";
  b.overflow_mp = 3.5;
  b.item_loans.set("i00000004", Dict{{"owner", "player"}, {"equipped", false}});
  b.action_marks.set("player", Dict{{"A001", "封"}});
  b.wheel_overlays.push_back(
      {{"actor_id", "enemy"}, {"start", 0.25}, {"coverage", 0.5}, {"source_uid", "i00000009"}});
  // Each member differs from the fresh batch of 1, false and 0, so a reader that left the defaults
  // in place would fail the later comparison.
  b.wheel_batch = {.draws = 2, .reject_duplicates = true, .duplicate_cooldown = 1};
  b.last_draws.push_back(
      {{"id", "A001"}, {"point", 0.4}, {"fraction", 0.1}, {"inverted", false}, {"rejected", false}});
  // A waiting reward is held packed, as a dictionary, which is what lets grant_of edit it inside a
  // record.
  b.pending_rewards.push_back(RewardGrant::pack(*RuleEffect::gold(30)));
  // The assignments from here to extra_enemy_actions fill the fields whose keys a fresh record
  // lacks, in the order those keys are expected. A new conditional field needs a line here and its
  // key in ConditionalKeysFollowTheirValues.
  b.rival_last_damage_round = 0;
  b.pending_body = "enemy.wolf";
  b.choosing_imprint = true;
  b.player_revivals = 1;
  b.rival_enemy_first = true;
  b.rival_awaiting_start = true;
  b.rival_potions_loaded = true;
  b.rival_source_uids.set("i00000002", "i00000031");
  b.enemy_items_used = 2;
  b.enemy_item_ready_at.set("item.potion", 4);
  // A fresh battle has no history, so one must be put in place before claim can be called through
  // it.
  b.rival_history = RunHistory();
  b.rival_history->claim("gift");
  // Goes with the history: a record that has rival_history but lacks rival_luck_values is refused.
  b.rival_luck_values.set("T001", Dict{{"luck", 2.0}});
  b.rival_last_spin_idle = true;
  b.rival_next_chain_spins = 1;
  b.extra_enemy_actions = 1;
  return b;
}

TEST(BattleState, FreshRecordHasTheFixedKeysOnly) {
  BattleState fresh;
  Value record = fresh.to_record();
  EXPECT_EQ(keys_of(record), FIXED_KEYS);
  EXPECT_TRUE(identical(record["phase"], Value(0)));
  EXPECT_EQ(record["enemy_id"], Value("enemy"));
  EXPECT_TRUE(identical(record["round_number"], Value(0)));
  EXPECT_EQ(record["winner"], Value(""));
  EXPECT_TRUE(identical(record["overflow_mp"], Value(0.0)));
  EXPECT_TRUE(identical(record["wheel_batch"],
                        Value(Dict{{"draws", 1}, {"reject_duplicates", false}, {"duplicate_cooldown", 0}})));
  EXPECT_FALSE(fresh.is_active());
  EXPECT_TRUE(round_trips(fresh));

  BattleState back;
  // A stale value in the target, for a key the record lacks. Reading must put the default of 0
  // back and not leave the 5 standing.
  back.player_revivals = 5;
  ASSERT_EQ(BattleState::from_record(record, back), Err::OK);
  EXPECT_EQ(back.player_revivals, 0);
  EXPECT_EQ(back.rival_next_chain_spins, 0);
  EXPECT_EQ(back.enemy_items_used, 0);
  EXPECT_EQ(back.rival_last_damage_round, -1);
  EXPECT_FALSE(back.rival_history.has_value());
}

TEST(BattleState, ConditionalKeysFollowTheirValues) {
  BattleState b = duel_mid_chain();
  // Conditional keys follow the fixed ones, so the list starts as a copy and grows in the order of
  // writing.
  std::vector<std::string> expected = FIXED_KEYS;
  for (const char* key :
       {"rival_last_damage_round", "pending_body", "choosing_imprint", "player_revivals", "rival_enemy_first",
        "rival_awaiting_start", "rival_potions_loaded", "rival_source_uids", "enemy_items_used",
        "enemy_item_ready_at", "rival_history", "rival_luck_values", "rival_last_spin_idle",
        "rival_next_chain_spins", "extra_enemy_actions"})
    expected.push_back(key);
  Value record = b.to_record();
  EXPECT_EQ(keys_of(record), expected);
  // A round of 0 is a real round; only -1 means none.
  EXPECT_TRUE(identical(record["rival_last_damage_round"], Value(0)));
  EXPECT_TRUE(identical(record["cooldowns"], Value(Dict{{"A001", 2}, {"A000", 0}})));
  EXPECT_TRUE(round_trips(b));

  BattleState back;
  ASSERT_EQ(BattleState::from_record(record, back), Err::OK);
  // The fields are compared directly as well, because equal records alone cannot show a value that
  // was already lost when writing.
  EXPECT_EQ(back.cooldowns, b.cooldowns);
  EXPECT_EQ(back.wheel_batch, b.wheel_batch);
  EXPECT_EQ(back.enemy_item_ready_at.get("item.potion"), 4);
  ASSERT_TRUE(back.rival_history.has_value());
  EXPECT_EQ(back.rival_history->to_record(), b.rival_history->to_record());
  EXPECT_EQ(Value(back.rival_luck_values), Value(b.rival_luck_values));
  EXPECT_EQ(back.pending_body, Id("enemy.wolf"));
  EXPECT_TRUE(back.choosing_imprint);
}

TEST(BattleState, ReadingLosesTransientFieldsButKeepsExtraEnemyActs) {
  BattleState b = duel_mid_chain();
  // None of the fields set from here to rival_overflow_mp has a key in the record. Similar names
  // are easy to mix up: overflow_mp and rival_next_chain_spins are saved, while rival_overflow_mp
  // and rival_chain_spins are not.
  b.fled_stage_boss = true;
  b.escape_reward_factor = 0.5;
  b.enemy_acting = true;
  b.player_spinning = true;
  b.first_enemy_direct = true;
  b.first_player_direct = true;
  b.end_chain_requested = true;
  b.spin_idle = true;
  b.rival_previous_spin_idle = true;
  b.rival_chain_spins = 3;
  b.rival_overflow_mp = 2.0;

  BattleState back;
  ASSERT_EQ(BattleState::from_record(b.to_record(), back), Err::OK);
  EXPECT_FALSE(back.fled_stage_boss);
  EXPECT_EQ(back.escape_reward_factor, 0.0);
  EXPECT_FALSE(back.enemy_acting || back.player_spinning || back.first_enemy_direct ||
               back.first_player_direct || back.end_chain_requested || back.spin_idle ||
               back.rival_previous_spin_idle);
  EXPECT_EQ(back.rival_chain_spins, 0);
  EXPECT_EQ(back.rival_overflow_mp, 0.0);
  // An act granted during the player's chain is still owed after a save between spins.
  EXPECT_EQ(back.extra_enemy_actions, 1);
  // The two battles differ in memory, yet their records match, which shows that no transient field
  // leaks into the record.
  EXPECT_TRUE(identical(back.to_record(), b.to_record()));

  // The battle is still the same duel, so it is the value 0 alone that takes the key out.
  b.extra_enemy_actions = 0;
  EXPECT_FALSE(b.to_record().as_dict().contains("extra_enemy_actions"));
}

TEST(BattleState, WinnerFollowsTheOutcome) {
  Value record = BattleState().to_record();
  // The text contradicts the outcome on purpose. Outcome 1 gives "player" although the record
  // names "enemy", so the winner is worked out from the outcome and the stored text has no say.
  record["winner"] = "enemy";
  record["outcome"] = 1;
  BattleState back;
  ASSERT_EQ(BattleState::from_record(record, back), Err::OK);
  EXPECT_EQ(back.winner(), Id("player"));
  // Unlike items_used, this fixed key may be absent: it is written for whoever reads the record,
  // and from_record manages without it.
  record.as_dict().erase("winner");
  record["outcome"] = 2;
  ASSERT_EQ(BattleState::from_record(record, back), Err::OK);
  EXPECT_EQ(back.winner(), Id("enemy"));
  // Setting the outcome is enough to change the answer, with no new read. An escape has no winner,
  // which is the empty id.
  back.outcome = BattleState::Outcome::ESCAPED;
  EXPECT_EQ(back.winner(), Id());
}

TEST(BattleState, OrdinalsAndActivity) {
  // Records hold the phase and the outcome as integers, so these ordinals are part of the saved
  // form. Putting a new enumerator in the middle would make records already written read as
  // something else.
  EXPECT_EQ(static_cast<int>(BattleState::Phase::RESOLVING), 2);
  EXPECT_EQ(static_cast<int>(BattleState::Phase::ENDED), 3);
  EXPECT_EQ(static_cast<int>(BattleState::Outcome::ESCAPED), 3);
  BattleState b;
  for (auto [phase, active] : {std::pair{BattleState::Phase::INACTIVE, false},
                               {BattleState::Phase::READY, true},
                               {BattleState::Phase::RESOLVING, true},
                               {BattleState::Phase::ENDED, false}}) {
    b.phase = phase;
    EXPECT_EQ(b.is_active(), active);
  }
}

// Returns a reference into the record, so edits through it change the record itself. The record
// must hold at least one pending reward, as the one from duel_mid_chain does.
Dict& grant_of(Dict& record) {
  return record["pending_rewards"].as_array()[0].as_dict();
}

// Integers read as whole numbers, and every waiting grant as its unpacked
// effect packed again.
TEST(BattleState, ReadingNormalisesNumbersAndGrants) {
  const BattleState b = duel_mid_chain();
  Value record = b.to_record();
  Dict& r = record.as_dict();
  r["round_number"] = 2.0;
  // Fractions are cut towards zero: 1.9 becomes 1, and the -0.5 below becomes 0, where rounding
  // down would give -1.
  r["chain_spins"] = 1.9;
  r["items_used"] = -0.5;
  r["player_revivals"] = 1.0;
  r["cooldowns"].as_dict().set("A001", 2.0);
  r["enemy_item_ready_at"].as_dict().set("item.potion", 4.5);
  r["wheel_batch"].as_dict().set("draws", 2.0);
  Dict& grant = grant_of(r);
  grant.set("amount", 30);
  // An unknown key is no error. It vanishes because the grant is unpacked and packed again, so the
  // result equals the reward that the battle started with.
  grant.set("note", "kept by no reader");
  BattleState back;
  ASSERT_EQ(BattleState::from_record(record, back), Err::OK);
  EXPECT_EQ(back.round_number, 2);
  EXPECT_EQ(back.chain_spins, 1);
  EXPECT_EQ(back.items_used, 0);
  EXPECT_EQ(back.player_revivals, 1);
  EXPECT_EQ(back.cooldowns, b.cooldowns);
  EXPECT_EQ(back.enemy_item_ready_at.get("item.potion"), 4);
  EXPECT_EQ(back.wheel_batch, b.wheel_batch);
  ASSERT_EQ(back.pending_rewards.size(), 1u);
  EXPECT_TRUE(identical(Value(back.pending_rewards[0]), Value(b.pending_rewards[0])));
}

TEST(BattleState, UntrustedRecordsAreRefused) {
  // ConditionalKeysFollowTheirValues reads this same record without error, so a refusal below
  // comes from the edit and not from the starting record.
  const Value good = duel_mid_chain().to_record();
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture anything; whatever they need comes
    // from the record or from free functions such as grant_of.
    void (*edit)(Dict&);
  };
  const Case cases[] = {
      {"missing fixed key", [](Dict& r) { r.erase("items_used"); }},
      {"phase out of range", [](Dict& r) { r["phase"] = 4; }},
      {"outcome as text", [](Dict& r) { r["outcome"] = "1"; }},
      {"history without luck values", [](Dict& r) { r.erase("rival_luck_values"); }},
      {"cooldown as text", [](Dict& r) { r["cooldowns"].as_dict().set("A001", "2"); }},
      {"loan without owner",
       [](Dict& r) {
         r["item_loans"].as_dict().set("i00000004", Dict{{"equipped", true}});
       }},
      {"mark label not text",
       [](Dict& r) {
         r["action_marks"].as_dict().set("player", Dict{{"A001", 1}});
       }},
      {"overlay without start", [](Dict& r) { r["wheel_overlays"].as_array()[0].as_dict().erase("start"); }},
      {"draw point as text", [](Dict& r) { r["last_draws"].as_array()[0].as_dict().set("point", "x"); }},
      {"batch missing a key", [](Dict& r) { r["wheel_batch"].as_dict().erase("duplicate_cooldown"); }},
      {"reward not a record", [](Dict& r) { r["pending_rewards"].as_array().push_back(3); }},
      {"grant of a kind never packed", [](Dict& r) { grant_of(r).set("kind", 1); }},
      {"grant without ancestry", [](Dict& r) { grant_of(r).erase("ancestry"); }},
      {"grant with a bad modifier",
       [](Dict& r) {
         grant_of(r).set("modifier", Dict{{"stat", 3}});
       }},
      {"grant with an unrolled range",
       [](Dict& r) {
         // A waiting grant must have its random parts settled already, so a range that is still
         // open is refused.
         grant_of(r).set("parameters", Dict{{"random_range", Array{1, 5}}});
       }},
      {"acquisition of no unit",
       [](Dict& r) {
         // The fixture's grant is gold, so the kind has to change too before a quantity of 0 can
         // be tested on an acquisition.
         grant_of(r).set("kind", 0);
         grant_of(r).set("quantity", 0);
       }},
      {"bad encounter", [](Dict& r) { r["encounter"].as_dict().erase("allow_escape"); }},
      {"optional key of wrong type", [](Dict& r) { r["player_revivals"] = true; }},
      {"rival uid not text", [](Dict& r) { r["rival_source_uids"].as_dict().set("i00000002", 31); }},
  };
  for (const Case& c : cases) {
    // Starts again from the good record, so that the edits do not pile up from case to case.
    Value bad = good;
    c.edit(bad.as_dict());
    BattleState out;
    // 77 is neither the fresh 0 nor the 2 in the record. Finding it afterwards proves that a
    // failed read leaves the target as it was, without a half-filled battle.
    out.round_number = 77;
    EXPECT_EQ(BattleState::from_record(bad, out), Err::INVALID_DATA) << c.name;
    EXPECT_EQ(out.round_number, 77) << c.name;
  }
  // A value that is not a dictionary at all must give the same error and not fail on the first key
  // lookup.
  BattleState out;
  EXPECT_EQ(BattleState::from_record(Value(3), out), Err::INVALID_DATA);
}

}  // namespace
}  // namespace wf
