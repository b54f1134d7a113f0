// The summary of an execution lists the records its attacks' facts were made
// with; these must stay the records of the attacks as they end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/action_execution.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/progression_fixture.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/records/action_results.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;

// One action throws four attacks in a row, and the listed records are compared with the attacks'
// own results only after the command has run out. A record taken while an attack could still
// change would then differ from the result.
TEST(AttackSummaryRecords, EachListedRecordIsTheRecordOfItsAttackAsItEnded) {
  EngineFixture f;
  // The player's second attack lands a critical, the enemy evades the third.
  f.scripted("T.crit", {}, {Phase::ATTACK}).on_before = [](Phase, const AdjustmentContext& context) {
    // The index counts from 0, so 1 is the attack keyed "critical" and 2, in the dodge below, the
    // one keyed "evaded".
    return context.query().get("attack_index") == Value(1) ? RuleAdjustments{RuleAdjustment::guarantee(true)}
                                                           : RuleAdjustments{};
  };
  f.scripted("T.dodge", {}, {Phase::ATTACK}).on_before = [](Phase, const AdjustmentContext& context) {
    return context.query().get("attack_index") == Value(2)
               ? RuleAdjustments{RuleAdjustment::guarantee_evade()}
               : RuleAdjustments{};
  };
  const Id keys[] = {"plain", "critical", "evaded", "killing"};
  const double amounts[] = {40, 50, 60, 900};
  // The outer pointer is a slot shared with the lambda below, which fills it when the action
  // builds its steps. It keeps the results reachable after the action has finished.
  auto results = std::make_shared<std::shared_ptr<ActionResults>>();
  f.content.define<fixtures::ScriptedAction>("A").make_steps = [&keys, &amounts,
                                                                results](const ActionContext& context) {
    *results = context.results;
    ActionSteps steps;
    for (size_t i = 0; i < std::size(keys); ++i)
      steps.push_back(ActionStep::attack([amount = amounts[i]](const ActionContext&) {
                        AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
                        request.can_crit = true;
                        return request;
                      })->keyed(keys[i]));
    return steps;
  };
  GameEngine& engine = f.start(3);
  EngineFixture::stand(engine.state.player(), 100, 40);
  // 40 and 50 leave 410 of the 500 before any critical bonus, and the 60 is evaded, so the kill
  // falls to the 900.
  EngineFixture::stand(f.add_enemy(), 500, 50);
  f.start_battle();
  f.own("A", "player");
  f.own("T.crit", "player");
  f.own("T.dodge", "enemy");
  engine.rebuild();
  ASSERT_EQ(f.command({RuleEffect::execute("A", "player", "enemy")}), Err::OK);
  ASSERT_EQ(engine.error_message, "");

  const auto finished = facts_of_kind(engine, GameFact::ACTION_FINISHED);
  ASSERT_EQ(finished.size(), 1u);
  const Array& records = finished[0]->data.at("attacks").as_array();
  ASSERT_EQ(records.size(), std::size(keys));
  ASSERT_NE(*results, nullptr);
  for (size_t i = 0; i < std::size(keys); ++i) {
    SCOPED_TRACE(keys[i].str());
    // Records are read by position and results by key, so this also holds the list to the order of
    // the steps.
    const AttackResult& result = (*results)->attack(keys[i]);
    EXPECT_TRUE(identical(records[i], result.to_record())) << records[i].debug_text();
  }
  // The cases are what they claim to be.
  EXPECT_TRUE((*results)->attack("critical").critical);
  // Without these checks, four ordinary hits would pass the comparison just as well.
  EXPECT_GT((*results)->attack("plain").hp_loss, 0);
  EXPECT_TRUE((*results)->attack("evaded").evaded);
  EXPECT_FALSE(engine.state.actor("enemy").alive);
}

}  // namespace
}  // namespace wf
