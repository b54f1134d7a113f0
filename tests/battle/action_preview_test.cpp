#include "battle/action_preview.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/action_execution.h"
#include "engine/action_pool_copier.h"
#include "engine/context_snapshot.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/action_context.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/action_definition.h"
#include "model/records/action_step.h"
#include "model/records/cost_plan.h"
#include "model/records/resource_request.h"
#include "model/records/value_modifier.h"
#include "support/action_preview_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using Category = ActionDefinition::Category;

// An action whose price and steps are functions of the test.
struct PreviewTestAction : ActionDefinition {
  std::function<ActionSteps(const ActionContext&)> on_steps;
  ActionSteps steps(const ActionContext& context) const override {
    return on_steps ? on_steps(context) : ActionSteps();
  }
};

// A status that raises its holder's atk by 50.
struct PreviewTestMight : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    return {ValueModifier::flat("atk", 50)};
  }
};

AttackRequest preview_test_blow(double amount) {
  AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
  request.can_evade = false;
  return request;
}

// The player (100 hp of 200, 100 mp of 130, 10 atk) against an enemy of 500
// hit points, in a battle waiting for a spin.
struct ActionPreviews : ::testing::Test {
  ActionPreviews() {
    f.content.define<PreviewTestMight>("S.might");
    // Costs 30 mana, fills the mana up, then strikes for twice what it regained.
    action("A.refill", 30).on_steps = [](const ActionContext&) {
      return ActionSteps{
          ActionStep::resource(
              "refill", [](const ActionContext& c) { return ResourceRequest::fill("mp", c.actor_id); }),
          ActionStep::attack([](const ActionContext& c) {
            return preview_test_blow(2 * c.results->resource("refill").actual);
          })};
    };
    // Gains might, then a keyed blow of its atk.
    action("A.rally").on_steps = [](const ActionContext&) {
      return ActionSteps{ActionStep::status([](const ActionContext& c) {
                           return RuleEffect::status("S.might", c.actor_id, "m");
                         }),
                         ActionStep::attack([](const ActionContext& c) {
                           return preview_test_blow(c.actor_stats.get("atk"));
                         })->keyed("blow")};
    };
    // Costs 20 mana, then a keyed blow: it changes nothing on the projection copy.
    action("A.keyed", 20).on_steps = [](const ActionContext&) {
      return ActionSteps{ActionStep::attack([](const ActionContext& c) {
                           return preview_test_blow(c.actor_stats.get("atk"));
                         })->keyed("blow")};
    };
    // Takes 30 of the player's gold and 10 of the enemy's mana, gives the
    // enemy 40 hit points, then a keyed blow.
    action("A.gift").on_steps = [](const ActionContext&) {
      const auto loss = [](double amount, const char* resource, Id target) {
        ResourceRequest request(amount, resource, target);
        request.operation = ResourceRequest::Operation::LOSE;
        return request;
      };
      return ActionSteps{
          ActionStep::resource("gold",
                               [loss](const ActionContext& c) { return loss(30, "gold", c.actor_id); }),
          ActionStep::resource("drain",
                               [loss](const ActionContext& c) { return loss(10, "mp", c.target_id); }),
          ActionStep::resource("mend",
                               [](const ActionContext& c) { return ResourceRequest(40, "hp", c.target_id); }),
          ActionStep::attack([](const ActionContext& c) {
            return preview_test_blow(c.target_current_hp);
          })->keyed("blow")};
    };
    action("A.plain").describe_lines(
        {DescriptionLine("造成{damage}伤害。").value("damage", "100%ATK", [](const ActionContext& c) {
          return c.actor_stats.get("atk");
        })});
    action("A.pricey", 500);
    action("A.cool", 500);
    action("A.aux", 500).category = Category::AUXILIARY;
    action("A.barred");
    f.scripted("T.bar", {}, {Phase::ACTION_PERMISSIONS}).on_before = [](Phase, const AdjustmentContext& c) {
      const bool barred = c.query().get("action_id") == Value("A.barred");
      return barred ? RuleAdjustments{RuleAdjustment::cancel_action()} : RuleAdjustments{};
    };
  }
  PreviewTestAction& action(Id id, double mp_cost = 0) {
    PreviewTestAction& made = f.content.define<PreviewTestAction>(id);
    made.mp_cost = mp_cost;
    made.category = Category::ATTACK;
    owned.push_back(id);
    return made;
  }
  GameEngine& start(bool battle = true) {
    GameEngine& engine = f.start(7);
    ActorState& player = engine.state.player();
    EngineFixture::stand(player, 200, 130);
    player.stats.base.set("atk", 10);
    player.hp = 100;
    player.mp = 100;
    EngineFixture::stand(f.add_enemy(), 500, 50);
    if (battle) f.start_battle();
    for (Id id : owned) f.own(id);
    f.own("T.bar");
    engine.rebuild();
    return engine;
  }
  Bytes checkpoint() {
    Bytes bytes;
    f.engine().encode_checkpoint(bytes);
    return bytes;
  }

  EngineFixture f;
  std::vector<Id> owned;
};

TEST_F(ActionPreviews, AvailabilityNamesTheFirstReasonThatApplies) {
  GameEngine& engine = start();
  engine.state.battle.cooldowns.set("A.cool", 2);
  struct Case {
    Id action;
    bool available;
    const char* reason;
    Array unpaid;
  };
  const Case cases[] = {
      {"A.plain", true, "", {}},
      {"A.cool", false, "cooldown", {}},  // also unpayable
      {"A.aux", true, "", {}},            // auxiliary: always
      {"A.barred", false, "prevented", {}},
      {"A.pricey", false, "insufficient_resources", {"mp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action.str());
    EXPECT_EQ(Value(ActionPreview::availability(engine, c.action)),
              Value(Dict{{"available", c.available}, {"reason", c.reason}, {"unpaid_resources", c.unpaid}}));
  }
}

TEST_F(ActionPreviews, APreviewTakesItsCostOffTheContextAndProjectsItsSteps) {
  GameEngine& engine = start();
  const auto frame = ActionPreview::preview(engine, "A.refill");
  EXPECT_TRUE(frame->preview);
  EXPECT_EQ(frame->id, 0);
  EXPECT_EQ(frame->target_id, Id("enemy"));
  EXPECT_EQ(frame->paid["mp"], Value(30.0));
  EXPECT_EQ(Value(frame->input->paid), Value(frame->paid));
  EXPECT_EQ(frame->input->current_mp, 70);
  // The refill starts from 70 of 130.
  EXPECT_EQ(frame->input->results->resource("refill").actual, 60);
  EXPECT_EQ(engine.state.player().mp, 100);  // nothing paid
  // The action's score reads the projected recovery: a blow of 120, plus half
  // of the 30 mana the refill would restore now.
  EXPECT_DOUBLE_EQ(ActionPoolCopier::score(engine, "player", "A.refill"), 135);
}

TEST_F(ActionPreviews, AStatusStepRaisesLaterStepsOnTheCopyOnly) {
  GameEngine& engine = start();
  const auto frame = ActionPreview::preview(engine, "A.rally");
  const auto& frames = frame->input->results->frames;
  ASSERT_TRUE(frames.contains("blow"));
  EXPECT_EQ(frames.at("blow")->actor_stats.get("atk"), 60);
  EXPECT_EQ(frame->input->actor_stats.get("atk"), 10);
  EXPECT_TRUE(engine.state.player().effects.empty());
}

TEST_F(ActionPreviews, OutsideBattleThereIsNoTargetNoProjectionAndFormulasShow) {
  GameEngine& engine = start(false);
  const auto frame = ActionPreview::preview(engine, "A.refill");
  EXPECT_TRUE(frame->target_id.empty());
  EXPECT_TRUE(frame->input->results->projected_resources.empty());
  EXPECT_EQ(frame->input->current_mp, 70);
  EXPECT_EQ(ActionPreview::effects(engine, "A.plain"), std::vector<std::string>{"造成100%ATK伤害。"});
  f.start_battle();
  EXPECT_EQ(ActionPreview::effects(engine, "A.plain"), std::vector<std::string>{"造成10(100%ATK)伤害。"});
}

TEST_F(ActionPreviews, PreviewingTwiceLeavesTheRunByteForByte) {
  GameEngine& engine = start();
  const Bytes before = checkpoint();
  const Rng generator = engine.rng;
  const int64_t executions = engine.state.next_execution;
  const int64_t instances = engine.state.next_instance;
  for (Id id : owned) {
    SCOPED_TRACE(id.str());
    const auto first = ActionPreview::preview(engine, id);
    const auto second = ActionPreview::preview(engine, id);
    EXPECT_EQ(Value(first->paid), Value(second->paid));
    EXPECT_EQ(first->input->current_mp, second->input->current_mp);
    ASSERT_EQ(first->input->results->projected_resources.size(),
              second->input->results->projected_resources.size());
    for (const auto& [key, result] : first->input->results->projected_resources)
      EXPECT_EQ(Value(result.to_record()),
                Value(second->input->results->projected_resources.at(key).to_record()));
    ActionPreview::availability(engine, id);
    ActionPreview::effects(engine, id);
    ActionPoolCopier::score(engine, "player", id);
  }
  EXPECT_EQ(checkpoint(), before);
  EXPECT_EQ(engine.rng.state(), generator.state());
  EXPECT_EQ(engine.state.next_execution, executions);
  EXPECT_EQ(engine.state.next_instance, instances);
  EXPECT_TRUE(engine.facts().empty());
}

void expect_same_preview_frame(const ActionExecution& got, const ActionExecution& alone) {
  EXPECT_EQ(Value(got.paid), Value(alone.paid));
  EXPECT_EQ(got.input->current_mp, alone.input->current_mp);
  EXPECT_EQ(got.input->free_capacity, alone.input->free_capacity);
  EXPECT_EQ(got.input->loadout.size(), 3u);
  EXPECT_EQ(Value(Array(got.input->loadout.begin(), got.input->loadout.end())),
            Value(Array(alone.input->loadout.begin(), alone.input->loadout.end())));
  EXPECT_EQ(got.input->actor_stats.to_record(), alone.input->actor_stats.to_record());
  const auto& projected = got.input->results->projected_resources;
  ASSERT_EQ(projected.size(), alone.input->results->projected_resources.size());
  for (const auto& [key, result] : projected)
    EXPECT_EQ(Value(result.to_record()),
              Value(alone.input->results->projected_resources.at(key).to_record()));
  const auto& frames = got.input->results->frames;
  ASSERT_EQ(frames.size(), alone.input->results->frames.size());
  for (const auto& [key, frame] : frames)
    EXPECT_EQ(frame->actor_stats.to_record(), alone.input->results->frames.at(key)->actor_stats.to_record());
}

// A batch answers as the single questions do, whichever is asked first and
// however often, and leaves the run as it was.
TEST_F(ActionPreviews, ABatchAnswersAsSingleQuestionsAndLeavesTheRun) {
  GameEngine& engine = start();
  engine.state.battle.cooldowns.set("A.cool", 2);
  engine.state.loadout = {"A.plain", "A.refill", "A.rally"};
  engine.rebuild();
  const Bytes before = checkpoint();
  const Rng generator = engine.rng;
  {
    ActionPreview::Batch batch(engine);
    for (size_t i = 0; i < owned.size(); ++i) {
      const Id id = owned[i];
      SCOPED_TRACE(id.str());
      const Value available = Value(ActionPreview::availability(engine, id));
      const auto alone = ActionPreview::preview(engine, id);
      if (i % 2 == 0) {
        EXPECT_EQ(Value(batch.availability(id)), available);
      }
      expect_same_preview_frame(*batch.preview(id), *alone);
      expect_same_preview_frame(*batch.preview(id), *alone);
      EXPECT_EQ(Value(batch.availability(id)), available);
      EXPECT_EQ(batch.effects(id), ActionPreview::effects(engine, id));
    }
  }
  EXPECT_EQ(checkpoint(), before);
  EXPECT_EQ(engine.rng.state(), generator.state());
  EXPECT_TRUE(engine.facts().empty());
}

// The projections of a batch share one copy of the run, kept after one that
// changed nothing on it or only balances: in any order each answers as a
// preview asked alone, and the run stays as it was.
TEST_F(ActionPreviews, ProjectionsOfABatchAnswerAsAloneInAnyOrder) {
  const std::vector<std::vector<Id>> orders = {
      {"A.keyed", "A.keyed", "A.plain", "A.keyed"},  // the mana paid is set afresh each time
      {"A.gift", "A.keyed", "A.gift", "A.keyed"},    // the gold and the enemy's hit points go back
      {"A.refill", "A.keyed", "A.refill"},           // so does the mana filled up
      {"A.rally", "A.keyed", "A.rally", "A.gift"},   // a status applied: the next copy is fresh
      {"A.keyed", "A.gift", "A.rally", "A.refill", "A.keyed"},
  };
  GameEngine& engine = start();
  engine.state.actor(Id("enemy")).hp = 300;
  engine.state.player().gold = 100;
  engine.rebuild();
  const Bytes before = checkpoint();
  for (const std::vector<Id>& order : orders) {
    ActionPreview::Batch batch(engine);
    for (size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE(testing::Message() << order.front().str() << " order, " << i << ": " << order[i].str());
      const auto got = batch.preview(order[i]);
      const auto alone = ActionPreview::preview(engine, order[i]);
      fixtures::expect_same_preview(*got->input, *alone->input);
    }
  }
  EXPECT_EQ(checkpoint(), before);
}

// Previews share one snapshot of the run while they ask the rules; the next
// question after them sees the run as it is again.
TEST_F(ActionPreviews, AHeldSnapshotServesOnlyWhileItsHoldLives) {
  GameEngine& engine = start();
  std::shared_ptr<const ContextSnapshot> held;
  {
    GameEngine::SnapshotHold hold(engine);
    held = engine.snapshot();
    engine.state.player().hp = 40;
    EXPECT_EQ(engine.snapshot(), held);
  }
  EXPECT_NE(engine.snapshot(), held);
}

}  // namespace
}  // namespace wf
