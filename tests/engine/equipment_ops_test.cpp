/*
 * Checks how equipment is worn, taken off, consumed and copied, mostly by running one effect as a
 * command and then reading the state and the facts it left. The fixture's T.rules talent answers
 * equip questions with whatever the test has put in proposals, so one run can be allowed, denied
 * or made to consume a piece. Two outcomes are kept apart throughout: a request the run cannot
 * meet now is passed over without a change, while a mistaken one sets the engine's error message.
 * Expected uids depend on T.rules being owned first, as i00000001.
 */
#include "engine/equipment_ops.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "run/base_stat_defaults.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Operation = ValueModifier::Operation;

// Items are placed in the state by hand through item(), so a test starts with exactly the pieces
// it names.
struct Equipment : ::testing::Test {
  Equipment() {
    fixtures::add_item_fixtures(f.content);
    fixtures::deliver_directly(*f.rules);
    // Proposes what the test sets, for every equip question.
    f.scripted("T.rules", {}, {AdjustmentPhase::EQUIPMENT}).on_before = [this](AdjustmentPhase,
                                                                               const AdjustmentContext&) {
      // Reads proposals anew at each question, so a test can change the list in the middle of a
      // run. With an empty list nothing is proposed and the standard rules decide.
      RuleAdjustments made;
      for (RuleAdjustment::Kind kind : proposals) {
        made.emplace_back();
        made.back().kind = kind;
      }
      return made;
    };
  }
  // Replaces the player's base stats by the default table with the given number of equipment
  // slots. T.rules takes the first uid here, so the first item of a test is i00000002.
  GameEngine& start(double equipment_slots = 6) {
    GameEngine& engine = f.start(3);
    engine.state.player().stats.base = BaseStatDefaults::stat_table({{"equipment_slots", equipment_slots}});
    f.own("T.rules");
    engine.rebuild();
    f.command({});
    return engine;
  }
  // Sets the worn flag directly, without asking the equip rules or reporting a fact. The uid also
  // goes into item_order, as a carried piece needs, and the rebuild then lets the build see it.
  InstanceRef item(Id id, bool worn = false) {
    InstanceRef made = f.own(id);
    made->equipped = worn;
    f.engine().state.item_order.push_back(made->uid);
    f.engine().rebuild();
    return made;
  }
  // Terms are compared as text, so a mismatch prints readable records. Their order counts too;
  // records() gives the expected side in the same form.
  std::vector<std::string> permanent_terms() {
    std::vector<std::string> terms;
    for (const ValueModifier& term : f.engine().state.player().stats.permanent_modifiers())
      terms.push_back(term.to_record().debug_text());
    return terms;
  }
  static std::vector<std::string> records(const std::vector<ValueModifier>& terms) {
    std::vector<std::string> texts;
    for (const ValueModifier& term : terms) texts.push_back(term.to_record().debug_text());
    return texts;
  }
  // Declared before f and therefore destroyed after it: the hook held by f reads this list through
  // the fixture.
  std::vector<RuleAdjustment::Kind> proposals;
  EngineFixture f;
};

TEST_F(Equipment, ConsumptionKeepsTheRatioOfTheTermsItMayKeep) {
  // The terms below restate what the fixture sword gives: a flat 100 strength, a 0.2 increase of
  // hp_max and a 1.5 multiplier on atk. Without the all flag the flat strength alone may be kept.
  start();
  InstanceRef sword = item(fixtures::SWORD);
  const ValueModifier strength = ValueModifier::flat("strength", 100);
  const ValueModifier health = ValueModifier::pool_increase("hp_max", 0.2, CalculationRules::ATTRIBUTE);
  const ValueModifier attack = ValueModifier::multiply("atk", 1.5, "sword");
  // Takes the term by value, so the three originals stay whole for the next case.
  auto scaled = [](ValueModifier term, double amount) {
    term.amount = amount;
    return term;
  };
  struct Case {
    double ratio;
    bool all;
    std::vector<ValueModifier> kept;
  };
  // A ratio scales what a term adds, not its raw number. At 0.5, strength 100 becomes 50 and the
  // increase 0.2 becomes 0.1, but the multiplier 1.5 becomes 1 + 0.5 * 0.5 = 1.25; halving it to
  // 0.75 would turn a bonus into a loss.
  for (const Case& c : {Case{0.2, false, {scaled(strength, 20)}}, Case{1.0, true, {strength, health, attack}},
                        Case{0.5, true, {scaled(strength, 50), scaled(health, 0.1), scaled(attack, 1.25)}}})
    EXPECT_EQ(records(EquipmentOps::consumption_terms(f.engine(), *sword, c.ratio, c.all)), records(c.kept))
        << c.ratio;
}

TEST_F(Equipment, ConsumingGrowsEachTermBeforeTheRemovalIsDelivered) {
  GameEngine& engine = start();
  InstanceRef sword = item(fixtures::SWORD);
  // The effect keeps the flat term alone, as in the first case above: 0.2 of 100 gives 20
  // strength, hence a single stat_gained before the removal.
  ASSERT_EQ(f.command({RuleEffect::consume_equipment(sword->uid, 0.2)}), Err::OK);
  EXPECT_EQ(permanent_terms(), records({ValueModifier::flat("strength", 20)}));
  EXPECT_EQ(engine.state.find_instance(sword->uid), nullptr);
  EXPECT_TRUE(engine.state.item_order.empty());
  EXPECT_EQ(fact_log(engine, false), (std::vector<std::string>{"stat_gained", "removed"}));
  EXPECT_EQ(
      fact_log(engine).back(),
      R"(removed {"actor_id":"player","id":"fixture.item.sword","uid":"i00000002","reason":"consume_equipment"})");
}

TEST_F(Equipment, APieceConsumedOnEquipIsAnnouncedThenDevouredWhole) {
  GameEngine& engine = start(0);  // no free slot: a consumed piece needs none
  InstanceRef sword = item(fixtures::SWORD);
  // Set after the sword is in place, so the proposal matters for the equip command below.
  proposals = {RuleAdjustment::Kind::CONSUME_ON_EQUIP};
  ASSERT_EQ(f.command({RuleEffect::equip(sword->uid)}), Err::OK);
  // The equip fact comes first, while the piece still exists, then one gain for each of its three
  // terms, and the removal last.
  EXPECT_EQ(fact_log(engine, false), (std::vector<std::string>{"equipment_changed", "stat_gained",
                                                               "stat_gained", "stat_gained", "removed"}));
  EXPECT_EQ(
      fact_log(engine).front(),
      R"(equipment_changed {"actor_id":"player","id":"fixture.item.sword","uid":"i00000002","equipped":true,"consumed":true})");
  EXPECT_EQ(engine.state.find_instance(sword->uid), nullptr);
  EXPECT_EQ(permanent_terms().size(), 3u);
}

TEST_F(Equipment, WearingAndTakingOffOutsideBattleOnlyWhereTheRulesAllow) {
  GameEngine& engine = start(1);
  InstanceRef sword = item(fixtures::SWORD);
  InstanceRef plate = item(fixtures::PLATE);
  ASSERT_EQ(f.command({RuleEffect::equip(sword->uid)}), Err::OK);
  EXPECT_TRUE(sword->equipped);
  // The build has to follow the flag within the same command; no rebuild is called here.
  EXPECT_EQ(engine.build("player")->equipment.size(), 1u);
  EXPECT_EQ(
      fact_log(engine).back(),
      R"(equipment_changed {"actor_id":"player","id":"fixture.item.sword","uid":"i00000002","equipped":true,"consumed":false})");

  ASSERT_EQ(f.command({RuleEffect::equip(sword->uid, false)}), Err::OK);
  EXPECT_FALSE(sword->equipped);
  ASSERT_EQ(f.command({RuleEffect::equip(sword->uid)}), Err::OK);

  // What the run cannot do now is passed over and changes nothing; equipping
  // what is no equipment is a mistake of the code and ends the run. The
  // checkpoint brings the run back for the next case.
  const Value checkpoint = engine.capture_checkpoint();
  // An arrangement, the request, and then either the message of a request passed over or the
  // failure that ends the run. The uid is a string of its own, copied before the first checkpoint
  // load, so no case depends on a reference to an instance from before it.
  struct Case {
    std::function<void()> arrange;
    std::string uid;
    bool wear;
    std::string passed_over;
    const char* failure;
  };
  // The one slot is taken by the sword, so the plate is refused. In the second case a denial
  // outweighs a proposal to consume. The tonic is the fourth instance after T.rules, sword and
  // plate, hence i00000004.
  const Case cases[] = {
      {[] {}, plate->uid, true,
       "Passed over (fixture.item.plate): Equipment that cannot be worn now: i00000003", ""},
      {[&] {
         proposals = {RuleAdjustment::Kind::CONSUME_ON_EQUIP, RuleAdjustment::Kind::DENY_EQUIPMENT};
       },
       sword->uid, true, "Passed over (fixture.item.sword): Equipment that cannot be worn now: i00000002",
       ""},
      {[&] { f.start_battle(); }, sword->uid, false,
       "Passed over (fixture.item.sword): An equipment change during a battle", ""},
      {[] {}, "i00000099", true, "Passed over: An equipment change of an item no longer there: i00000099",
       ""},
      {[&] { engine.state.item_order.push_back(f.own(fixtures::TONIC)->uid); }, "i00000004", true, "",
       "Not equipment: i00000004"},
  };
  for (const Case& c : cases) {
    proposals.clear();
    ASSERT_EQ(engine.load_checkpoint(checkpoint), Err::OK);
    c.arrange();
    // Recorded after the arrangement, so the comparison at the end covers the equip request alone.
    const Value before = engine.state.to_record();
    f.passed_over.clear();
    f.command({RuleEffect::equip(c.uid, c.wear)});
    EXPECT_EQ(engine.error_message, c.failure);
    // The case that ends the run stops here; an unchanged state is promised for requests passed
    // over.
    if (*c.failure) continue;
    EXPECT_EQ(f.passed_over, std::vector<std::string>{c.passed_over});
    EXPECT_TRUE(identical(engine.state.to_record(), before));
  }
}

TEST_F(Equipment, ACopyKeepsTheItemsDataAndWaitsAsARewardUntilReceived) {
  GameEngine& engine = start();
  // Worn and with data of its own, to tell what a copy takes over from what it starts afresh:
  // enhancement, growth and progress come along, but the copy is not worn.
  InstanceRef sword = item(fixtures::SWORD, true);
  sword->enhancement = 0.5;
  sword->item_growth = {{"strength", 7.0}};
  sword->edit_progress() = {{"kills", 3}};
  engine.rebuild();
  // The reward flow receives the copy once the acquisition has offered it.
  ASSERT_EQ(f.command({RuleEffect::copy_item(sword->uid)}), Err::OK);
  EXPECT_TRUE(engine.state.rewards.empty());
  EXPECT_EQ(fact_log(engine, false), (std::vector<std::string>{"reward_offered", "acquired"}));
  // T.rules, the sword and the copy. The reward has already been received and is no instance.
  ASSERT_EQ(engine.state.instances.size(), 3u);
  const ContentInstance& copy = *engine.state.instances.back();
  EXPECT_EQ(copy.uid, "i00000004");  // the reward took i00000003
  EXPECT_EQ(copy.order, 4);
  EXPECT_FALSE(copy.equipped);
  EXPECT_EQ(copy.quantity, 1);
  EXPECT_DOUBLE_EQ(copy.enhancement, 0.5);
  EXPECT_EQ(Value(copy.item_growth), Value(Dict{{"strength", 7.0}}));
  EXPECT_EQ(Value(copy.progress), Value(Dict{{"kills", 3}}));

  // Without room in the inventory, the copy stays a pending reward with the whole record.
  engine.state.player().stats.base.set("inventory_slots", 0);
  engine.rebuild();
  ASSERT_EQ(f.command({RuleEffect::copy_item(sword->uid)}), Err::OK);
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  const PendingReward& reward = engine.state.rewards[0];
  EXPECT_EQ(reward.reason, Id("copy"));
  EXPECT_EQ(reward.quantity, 1);
  // The pending reward carries the sword's record itself, so nothing is lost however long it
  // waits.
  EXPECT_TRUE(identical(Value(reward.instance_data), sword->to_record()));
}

TEST_F(Equipment, AMissingTargetIsLeftAloneAndAnotherActorsPieceIsRefused) {
  GameEngine& engine = start();
  // Both effects name an item that does not exist. The command still succeeds and leaves neither a
  // fact nor an error.
  ASSERT_EQ(f.command({RuleEffect::copy_item("i00000099"), RuleEffect::consume_equipment("i00000099", 1)}),
            Err::OK);
  EXPECT_TRUE(engine.error_message.empty());
  EXPECT_TRUE(fact_log(engine).empty());
  f.add_enemy();
  // Existing but held by the enemy, the sword is a wrong target and not a missing one, so the
  // command fails with a message. It is i00000002 because the enemy itself takes no uid.
  InstanceRef theirs = f.own(fixtures::SWORD, "enemy");
  f.command({RuleEffect::copy_item(theirs->uid)});
  EXPECT_EQ(engine.error_message, "Not equipment of player: i00000002");
}

}  // namespace
}  // namespace wf
