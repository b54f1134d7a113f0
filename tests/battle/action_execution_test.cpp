/*
 * Checks the frame that an action execution fills while it runs, and the tables that hold results
 * by key. Two helpers build a frame with a captured context and a finished attack result, so the
 * frame can be tested without a battle. From there query() gives the frame's current fields as
 * keyed values, and summary() adds up the attacks recorded so far. Broken preconditions are
 * compared by their message text. The test of captured stats alone sets up an engine, because the
 * engine keeps the record that frames share.
 */
#include "battle/action_execution.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/records/action_results.h"
#include "model/records/attack_request.h"
#include "platform/value_codec.h"
#include "support/check_message.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using AttackRef = ActionExecution::AttackRef;

// A frame ready for query(), which refuses one without an input. The context is new on each call,
// so a change made through one frame's pointer does not show in another frame.
ActionExecution captured_frame() {
  ActionExecution frame;
  frame.id = 7;
  frame.action_id = "A001";
  frame.actor_id = "player";
  frame.opponent_id = "enemy";
  frame.target_id = "enemy";
  frame.input = std::make_shared<ActionContext>();
  frame.input->category = "magic";
  frame.input->action_features = {"fire", "area"};
  frame.input->base_cooldown = 2;
  frame.initial_stats = {{"atk", 10.0}};
  return frame;
}

AttackRef attack(Id target, bool hit, double hp_loss) {
  auto result = std::make_shared<AttackResult>();
  result->target_id = target;
  result->hit = hit;
  result->hp_loss = hp_loss;
  result->effective_hp_loss = hp_loss;
  return result;
}

TEST(ActionInvocation, FactoriesAndOrdinals) {
  // The numbers matter, because query() gives the origin as an integer; renumbering would change
  // what action_origin means.
  EXPECT_EQ(static_cast<int>(ActionInvocation::Origin::WHEEL), 1);
  EXPECT_EQ(static_cast<int>(ActionInvocation::Origin::REPEAT), 3);
  ActionInvocation direct;
  EXPECT_EQ(direct.origin, ActionInvocation::Origin::DIRECT);
  EXPECT_FALSE(direct.free || direct.skips_cooldown);
  EXPECT_EQ(ActionInvocation::wheel().origin, ActionInvocation::Origin::WHEEL);
  EXPECT_FALSE(ActionInvocation::wheel().skips_cooldown);
  ActionInvocation free = ActionInvocation::triggered(true);
  EXPECT_EQ(free.origin, ActionInvocation::Origin::TRIGGERED);
  EXPECT_TRUE(free.free && free.skips_cooldown);
  EXPECT_FALSE(ActionInvocation::triggered().free);
}

TEST(ActionExecution, QueryDescribesTheFrame) {
  ActionExecution frame = captured_frame();
  frame.invocation = ActionInvocation::triggered();
  frame.extra_execution = true;
  Query query = frame.query();
  std::vector<std::string> keys;
  for (const auto& [key, value] : query) keys.push_back(key.str());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"action_id", "action_category", "actor_id", "execution_id",
                                      "extra_execution", "action_origin", "normal_attack_effects",
                                      "has_hp_cost", "action_features", "normal_attack", "base_cooldown",
                                      "execution_damage_ratio", "extra_attacks", "target_id"}));
  EXPECT_EQ(query.get("action_category"), Value("magic"));
  EXPECT_TRUE(identical(query.get("action_origin"), Value(2)));
  EXPECT_EQ(query.get("action_features"), Value(Array{"fire", "area"}));
  // False here, since neither the frame's own flag nor the input's normal_attack is set; further
  // down the input's flag alone is enough to turn it true.
  EXPECT_EQ(query.get("normal_attack_effects"), Value(false));

  // The hit point cost counts only once more than 0 of it was paid.
  EXPECT_EQ(query.get("has_hp_cost"), Value(false));
  frame.paid = {{"hp", 0.0}, {"mp", 5.0}};
  EXPECT_EQ(frame.query().get("has_hp_cost"), Value(false));
  frame.paid.set("hp", 3.0);
  EXPECT_EQ(frame.query().get("has_hp_cost"), Value(true));

  frame.input->normal_attack = true;
  EXPECT_EQ(frame.query().get("normal_attack_effects"), Value(true));
  // Without a target the key is left out instead of holding an empty id, so a reader has to ask
  // whether it is there.
  frame.target_id = Id();
  EXPECT_FALSE(frame.query().contains("target_id"));

  ActionExecution uncaptured;
  uncaptured.action_id = "A002";
  EXPECT_EQ(check_message([&] { uncaptured.query(); }), "Action execution without a captured context: A002");
}

// A frame asked before a change answers like one asked only after it.
TEST(ActionExecution, QueryFollowsEveryFieldItIsMadeOf) {
  // Each entry changes one field, so a failure names the field that a kept query would have
  // missed. Several write to the context through the shared pointer, which leaves the pointer
  // itself unchanged.
  const std::vector<std::pair<const char*, std::function<void(ActionExecution&)>>> changes = {
      {"id", [](ActionExecution& f) { f.id = 8; }},
      {"action", [](ActionExecution& f) { f.action_id = "A003"; }},
      {"actor", [](ActionExecution& f) { f.actor_id = "enemy"; }},
      {"target", [](ActionExecution& f) { f.target_id = "player"; }},
      {"no target", [](ActionExecution& f) { f.target_id = Id(); }},
      {"category", [](ActionExecution& f) { f.input->category = "attack"; }},
      {"features", [](ActionExecution& f) { f.input->action_features.push_back("ice"); }},
      {"origin", [](ActionExecution& f) { f.invocation.origin = ActionInvocation::Origin::REPEAT; }},
      {"base cooldown", [](ActionExecution& f) { f.input->base_cooldown = 3; }},
      {"extra attacks", [](ActionExecution& f) { f.extra_attacks = 2; }},
      {"damage ratio", [](ActionExecution& f) { f.execution_damage_ratio = 1.5; }},
      {"extra execution", [](ActionExecution& f) { f.extra_execution = true; }},
      {"normal attack effects", [](ActionExecution& f) { f.normal_attack_effects = true; }},
      {"normal attack", [](ActionExecution& f) { f.input->normal_attack = true; }},
      {"hit point cost", [](ActionExecution& f) { f.paid.set("hp", 2.0); }},
      {"new context",
       [](ActionExecution& f) {
         // Here the pointer changes instead: the copy differs in category only, and the frame must
         // follow the new object.
         auto replaced = std::make_shared<ActionContext>(*f.input);
         replaced->category = "support";
         f.input = replaced;
       }},
  };
  for (const auto& [name, change] : changes) {
    ActionExecution asked = captured_frame();
    const Value before = asked.query().to_record();
    change(asked);
    ActionExecution fresh = captured_frame();
    change(fresh);
    // The frame asked earlier has to agree with one that was not asked until the change was made.
    // The second check makes sure that the change shows in the query at all, or equal answers
    // would mean little.
    EXPECT_TRUE(identical(asked.query().to_record(), fresh.query().to_record())) << name;
    EXPECT_FALSE(identical(asked.query().to_record(), before)) << name;
  }
}

TEST(ActionExecution, SummaryBeforeAnyStep) {
  ActionExecution frame = captured_frame();
  frame.paid = {{"hp", 0.0}, {"mp", 4.0}, {"gold", 0.0}};
  Dict summary = frame.summary();
  EXPECT_EQ(keys_of(summary), (std::vector<std::string>{"execution_id",
                                                        "actor_id",
                                                        "target_id",
                                                        "action_id",
                                                        "action_category",
                                                        "normal_attack",
                                                        "base_cooldown",
                                                        "initial_stats",
                                                        "direct_hits",
                                                        "direct_criticals",
                                                        "direct_enemy_damage",
                                                        "direct_defense_loss",
                                                        "direct_defense_loss_before_critical",
                                                        "extra_execution",
                                                        "action_origin",
                                                        "winding_up",
                                                        "inverted",
                                                        "paid",
                                                        "execution_damage_ratio",
                                                        "damage",
                                                        "attack_count",
                                                        "hits",
                                                        "criticals",
                                                        "attacks"}));
  // With no attacks the sums are still present, a floating zero for the damage and an integer zero
  // for the count.
  EXPECT_TRUE(identical(summary.at("damage"), Value(0.0)));
  EXPECT_TRUE(identical(summary.at("attack_count"), Value(0)));
  EXPECT_EQ(summary.at("attacks"), Value(Array{}));
  EXPECT_EQ(summary.at("paid"), Value(frame.paid));
  EXPECT_EQ(summary.at("initial_stats"), Value(Dict{{"atk", 10.0}}));
  EXPECT_EQ(summary.at("action_category"), Value("magic"));
}

TEST(ActionExecution, SummarySumsDirectHitsOnTheEnemy) {
  ActionExecution frame = captured_frame();
  frame.extra_damage = 5;

  AttackRef plain = attack("enemy", true, 20);
  plain->armor_reduction = 4;
  plain->blocked = 1;
  AttackRef critical = attack("enemy", true, 30);
  critical->critical = true;
  critical->armor_reduction = 6;
  critical->blocked = 2;
  critical->defense_loss_before_critical = 3;
  AttackRef immune = attack("enemy", true, 7);
  immune->immune = true;
  immune->armor_reduction = 100;
  AttackRef self = attack("player", true, 9);  // an inverted execution hits its own actor
  self->armor_reduction = 50;
  AttackRef missed = attack("enemy", false, 0);
  missed->evaded = true;
  AttackRef additional = attack("enemy", true, 11);
  AttackRef counter = attack("player", true, 13);

  // Recording sorts by source and kind: an attack is direct when the actor made it and its kind is
  // direct. These five qualify, the additional one fails by kind and the counter by source, which
  // gives 7 attacks and 5 direct ones.
  for (const AttackRef& direct : {plain, critical, immune, self, missed})
    frame.record_attack(direct, "player", "direct");
  frame.record_attack(additional, "player", "additional");
  frame.record_attack(counter, "enemy", "direct");
  EXPECT_EQ(frame.attacks.size(), 7u);
  EXPECT_EQ(frame.direct_attacks.size(), 5u);

  Dict summary = frame.summary();
  // The total takes in each recorded loss whatever its target or source: 5 extra + 20 + 30 + 7 + 9
  // + 11 + 13 = 95.
  EXPECT_EQ(summary.at("damage"), Value(5.0 + 20 + 30 + 7 + 9 + 11 + 13));
  EXPECT_EQ(summary.at("attack_count"), Value(7));
  EXPECT_EQ(summary.at("hits"), Value(6));
  EXPECT_EQ(summary.at("criticals"), Value(1));
  EXPECT_EQ(summary.at("direct_hits"), Value(4));
  EXPECT_EQ(summary.at("direct_criticals"), Value(1));
  // The self-hit adds nothing; the immune hit adds its damage but no defense loss.
  EXPECT_EQ(summary.at("direct_enemy_damage"), Value(20.0 + 30 + 7));
  // Armor reduction and blocked amount are added per hit: 4 + 1 = 5 for the plain one and 6 + 2 =
  // 8 for the critical, 13 together. The 100 of the immune hit and the 50 of the self-hit stay
  // out.
  EXPECT_EQ(summary.at("direct_defense_loss"), Value(5.0 + 8));
  // The critical hit gives its separate figure of 3, while the plain hit, which has none set,
  // gives its full 5.
  EXPECT_EQ(summary.at("direct_defense_loss_before_critical"), Value(5.0 + 3));
  const Array& records = summary.at("attacks").as_array();
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[1], critical->to_record());
}

TEST(ActionExecution, SummaryClampsItsSums) {
  ActionExecution frame = captured_frame();
  // Each hit is at the limit alone, so the plain sum would be twice MAX_AMOUNT; both the total and
  // the direct sum stop at it.
  for (int i = 0; i < 2; ++i)
    frame.record_attack(attack("enemy", true, AttackRequest::MAX_AMOUNT), "player", "direct");
  Dict summary = frame.summary();
  EXPECT_EQ(summary.at("damage"), Value(AttackRequest::MAX_AMOUNT));
  EXPECT_EQ(summary.at("direct_enemy_damage"), Value(AttackRequest::MAX_AMOUNT));
}

// The engine keeps the last captured stats' record; each change below must
// give a record of its own instead of the kept one.
TEST(ActionExecution, CapturedStatsShareTheirRecordOnlyWhileBitIdentical) {
  ContentRegistry registry;
  GameEngine engine(registry);
  const StatMap base{{"atk", 10.0}, {"armor", 0.0}};
  struct Change {
    const char* name;
    StatMap stats;
  };
  // Each set differs from the base in one respect, and some of them a looser comparison could
  // miss: -0.0 equals 0.0 under ==, the reordered set has the same entries, and the one with
  // another stat id has the same size and values.
  const Change changes[] = {
      {"value", {{"atk", 11.0}, {"armor", 0.0}}},
      {"negative zero", {{"atk", 10.0}, {"armor", -0.0}}},
      {"order", {{"armor", 0.0}, {"atk", 10.0}}},
      {"stat id", {{"atk", 10.0}, {"evade_chance", 0.0}}},
      {"extra stat", {{"atk", 10.0}, {"armor", 0.0}, {"hp_max", 1.0}}},
      {"missing stat", {{"atk", 10.0}}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Encoded, so that -0 and +0 tell apart.
    auto bytes = [](const Value& record) { return encode_value(record); };
    // Three frames in a row: first makes the base the engine's last record, same may share it, and
    // changed has to get another.
    ActionExecution first, same, changed;
    first.capture_stats(engine, base);
    same.capture_stats(engine, base);
    EXPECT_EQ(bytes(same.initial_stats_record), bytes(base.to_record()));
    changed.capture_stats(engine, change.stats);
    EXPECT_EQ(bytes(changed.initial_stats_record), bytes(change.stats.to_record()));
    // Checked after the third capture, since a kept record overwritten in place would have changed
    // under the first frame.
    EXPECT_EQ(bytes(first.initial_stats_record), bytes(base.to_record()));
  }
}

TEST(ActionResults, EachKeyIsRecordedOncePerTable) {
  ActionResults real;
  ResourceResult healed;
  healed.actual = 12;
  real.record("heal", healed);
  EXPECT_EQ(real.resource("heal").actual, 12);
  EXPECT_EQ(check_message([&] { real.record("heal", healed); }), "Resource result already recorded: heal");
  EXPECT_EQ(check_message([&] { real.resource("drain"); }), "Missing resource result: drain");

  // The projected table is a separate one; a preview reads it instead.
  ResourceResult projected;
  projected.actual = 8;
  real.record_projected("heal", projected);
  EXPECT_EQ(real.resource("heal").actual, 12);
  // The flag alone switches which table resource() reads, from the real 12 to the projected 8.
  real.preview = true;
  EXPECT_EQ(real.resource("heal").actual, 8);

  // A preview's results and the real execution's never meet.
  ActionResults preview;
  preview.preview = true;
  preview.record_projected("heal", projected);
  // Accepted although the key is already projected, and the read still gives 8, so a real result
  // does not leak into a preview.
  preview.record("heal", healed);
  EXPECT_EQ(preview.resource("heal").actual, 8);
}

TEST(ActionResults, AttacksAreFilledInPlaceAndNeverPredicted) {
  ActionResults results;
  auto strike = std::make_shared<AttackResult>();
  // The table keeps the pointer, not a copy, so the write below shows in what attack() returns.
  results.record_attack("strike", strike);
  strike->hit = true;  // the resolution fills the stored result
  EXPECT_TRUE(results.attack("strike").hit);
  EXPECT_EQ(check_message([&] { results.record_attack("strike", std::make_shared<AttackResult>()); }),
            "Attack result already recorded: strike");
  EXPECT_EQ(check_message([&] { results.record_attack(Id(), std::make_shared<AttackResult>()); }),
            "Attack results need a key");
  EXPECT_EQ(check_message([&] { results.attack("other"); }), "Missing attack result: other");
  // The attack is in the table, yet a preview is refused it, with a message other than the one for
  // an absent key.
  results.preview = true;
  EXPECT_EQ(check_message([&] { results.attack("strike"); }),
            "Attack outcomes cannot be predicted without executing the attack");
}

}  // namespace
}  // namespace wf
