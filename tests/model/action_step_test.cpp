/*
 * Checks how steps are built, what each kind refuses, and how a step turns a context into an
 * attack request, effects, a probability or a branch of further steps. Formulas are small
 * functions or fixture actions run against a hand-made context, so the expected numbers can be
 * followed by hand. Branching copies steps and leaves the originals alone, and the comparison
 * tests lean on those copies. The last test makes the fixture actions through a definition table
 * and checks that each yields one step of its kind.
 */
#include "model/records/action_step.h"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures/fixture_actions.h"
#include "fixtures/fixture_texts.h"
#include "model/contexts/action_context.h"
#include "support/check_message.h"

namespace wf {
namespace {

using StepKind = ActionStep::Kind;

EffectList no_effects(const ActionContext&) {
  return {};
}
// Serves as a probability, where it means one in two, and as a filler for luck formulas whose
// percentage is not read.
double half(const ActionContext&) {
  return 0.5;
}

// The labels go in order, success first and failure second. Without tails the failure branch is
// empty.
ActionStepPtr coin(ActionSteps heads, ActionSteps tails = {}) {
  return ActionStep::chance("coin", half, std::move(heads), std::move(tails), {"生还", "倒下"});
}

TEST(ActionStep, OrdinalsAndFactories) {
  // The ordinals are part of what is tested: reordering the kinds fails here.
  EXPECT_EQ(static_cast<int>(StepKind::ATTACK), 0);
  EXPECT_EQ(static_cast<int>(StepKind::STATUS), 3);
  EXPECT_EQ(static_cast<int>(StepKind::CHANCE), 5);

  ActionStepPtr strike = ActionStep::attack([](const ActionContext&) { return AttackRequest(12); });
  EXPECT_EQ(strike->kind, StepKind::ATTACK);
  EXPECT_EQ(strike->keyed("strike"), strike);  // chained operations return the step itself
  EXPECT_EQ(strike->result_key, Id("strike"));
  EXPECT_EQ(strike->attack_request(ActionContext()).amount, 12);

  // Luck is given in percent, so 30 means 30%, while a chance step takes a fraction from 0 to 1.
  // The failure branch may be left out.
  ActionStepPtr check = ActionStep::luck_check("gamble", [](const ActionContext&) { return 30.0; }, {strike});
  EXPECT_EQ(check->kind, StepKind::LUCKY);
  EXPECT_EQ(check->result_key, Id("gamble"));
  EXPECT_EQ(check->luck_percent(ActionContext()), 30);
  EXPECT_EQ(check->on_success.size(), 1u);
  EXPECT_TRUE(check->on_failure.empty());

  ActionStepPtr toss = coin({strike})->label_for("player", "enemy");
  EXPECT_EQ(toss->success_label, "生还");
  EXPECT_EQ(toss->failure_label, "倒下");
  EXPECT_EQ(toss->label_subjects, (std::vector<Id>{"player", "enemy"}));
  // A null formula is fine here because the factory only stores it; building effects from such a
  // step would need a real one.
  EXPECT_EQ(ActionStep::status(nullptr, "S1")->refreshed_status, Id("S1"));
  EXPECT_EQ(ActionStep::resource("mend", nullptr)->result_key, Id("mend"));
}

TEST(ActionStep, MisuseIsAProgrammingError) {
  ActionStepPtr effects = ActionStep::effects(no_effects);
  ActionStepPtr strike = ActionStep::attack([](const ActionContext&) { return AttackRequest(1); });
  ActionStepPtr lucky = ActionStep::luck_check("k", half, {});
  ActionContext context;
  // check_message returns the text of the check that fails inside the callback, so the wording and
  // the kind named in it are tested as well.
  EXPECT_EQ(check_message([&] { effects->keyed("k"); }),
            "Only an attack step takes a result key, and not an empty one: EFFECTS");
  // The right kind with an empty key fails the same check as the wrong kind; only the kind at the
  // end of the message differs.
  EXPECT_EQ(check_message([&] { strike->keyed(Id()); }),
            "Only an attack step takes a result key, and not an empty one: ATTACK");
  EXPECT_EQ(check_message([&] { lucky->label_for("player", "enemy"); }),
            "Only a chance step has label subjects: LUCKY");
  EXPECT_EQ(check_message([] { ActionStep::chance("k", half, {}, {}, {"生还"}); }),
            "A chance step needs a success and a failure label: k");
  // These three kinds share one refusal from build_effects: an attack makes a request, and the
  // other two lead to branches.
  for (const ActionStepPtr& step : {strike, lucky, coin({})})
    EXPECT_EQ(check_message([&] { step->build_effects(context); }),
              "Attack steps produce AttackRequest, not effects");
  EXPECT_EQ(check_message([&] { effects->attack_request(context); }), "EFFECTS step has no ATTACK formula");
  EXPECT_EQ(check_message([&] { effects->branch(true, 1); }), "EFFECTS steps have no branches");
}

TEST(ActionStep, ResourceStepsKeyTheirRequestAndDefaultTheCaster) {
  ActionContext context = fixtures::fixture_context({{"hp_max", 500}});
  const auto mend = fixtures::fixture_action(fixtures::MEND);
  ActionSteps steps = mend->steps(context);
  ASSERT_EQ(steps.size(), 1u);
  EffectList effects = steps[0]->build_effects(context);
  ASSERT_EQ(effects.size(), 1u);
  ASSERT_EQ(effects[0]->kind, RuleEffect::Kind::RESOURCE);
  // The step puts its own key on the request and fills in the caster from the context, here the
  // player. With hp_max at 500 the fixture restores 100 hp.
  const ResourceRequest& request = *effects[0]->resource_request;
  EXPECT_EQ(request.effect_key, Id("mend"));
  EXPECT_EQ(request.actor_id, Id("player"));
  EXPECT_EQ(request.resource, Id("hp"));
  EXPECT_EQ(request.amount, 100);

  // An actor set by the formula itself wins: the caster in the context is the player, yet the
  // request stays with the enemy.
  ActionStepPtr named = ActionStep::resource(
      "drain", [](const ActionContext&) { return ResourceRequest(5, "mp", "player").by("enemy"); });
  EXPECT_EQ(named->build_effects(context)[0]->resource_request->actor_id, Id("enemy"));
}

TEST(ActionStep, StatusStepsSeeStatsWithoutTheirOwnBonus) {
  ActionContext context = fixtures::fixture_context({{"armor", 100}});
  const auto guard = fixtures::fixture_action(fixtures::GUARD);
  ActionStepPtr step = guard->steps(context)[0];
  // Takes the one status effect a guard step must produce and returns the armor it would grant.
  auto armor_of = [](const EffectList& effects) {
    EXPECT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->kind, RuleEffect::Kind::APPLY_STATUS);
    return effects[0]->parameters.at("armor").as_real();
  };
  EXPECT_EQ(armor_of(step->build_effects(context)), 130);  // no engine: the ordinary snapshot

  // Records which status the step asks about, so the test can prove it is the one being refreshed.
  Id asked;
  auto holds_guard = [&](Id status) -> std::optional<StatMap> {
    asked = status;
    return StatMap{{"armor", 40}};
  };
  // The stats handed back by the callback reach the formula, so the armor granted falls from 130
  // to 100. Otherwise a refreshed status would feed on its own bonus.
  EXPECT_EQ(armor_of(step->build_effects(context, holds_guard)), 100);
  EXPECT_EQ(asked, Id(fixtures::GUARD_STATUS));
  EXPECT_EQ(context.actor_stats.get("armor"), 100);  // restored

  // When the callback has nothing to give, the formula sees the ordinary stats again and the
  // result is back at 130.
  auto holds_none = [](Id) -> std::optional<StatMap> { return std::nullopt; };
  EXPECT_EQ(armor_of(step->build_effects(context, holds_none)), 130);

  // A formula that yields the wrong kind of effect. It is run with holds_guard so that the check
  // fails while the stats are replaced, which is when restoring them is easiest to miss.
  ActionStepPtr wrong = ActionStep::status(
      [](const ActionContext& c) {
        return RuleEffect::resource_change(ResourceRequest(c.actor_stats.get("armor")));
      },
      fixtures::GUARD_STATUS);
  EXPECT_EQ(check_message([&] { wrong->build_effects(context, holds_guard); }),
            "Status steps produce APPLY_STATUS, not RESOURCE");
  EXPECT_EQ(context.actor_stats.get("armor"), 100);  // restored after a failed formula too
}

TEST(ActionStep, ChanceProbabilityIsClampedIntoZeroToOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double formula, expected;
  };
  // Values outside the range are pulled to the nearer end, whether by rounding noise such as
  // 1.0000000002 or by a clear excess such as 1.2. The ends themselves pass unchanged.
  for (const Case& c : {Case{0.5, 0.5}, Case{1, 1}, Case{0, 0}, Case{1.0000000002, 1}, Case{-1e-12, 0},
                        Case{1 + 0.9e-9, 1}, Case{1.2, 1}, Case{-0.1, 0}}) {
    ActionStepPtr step =
        ActionStep::chance("p", [&](const ActionContext&) { return c.formula; }, {}, {}, {"a", "b"});
    EXPECT_EQ(step->probability(ActionContext()), c.expected) << c.formula;
  }
  ActionStepPtr step = ActionStep::chance("p", [&](const ActionContext&) { return nan; }, {}, {}, {"a", "b"});
  // NaN has no nearer end to be pulled to, so it fails a check. The test looks for the message
  // inside the text, which may hold more.
  EXPECT_NE(check_message([&] {
              step->probability(ActionContext());
            }).find("Chance probability is not a number: p"),
            std::string::npos);
}

TEST(ActionStep, BranchesAreInsertedAsRaisedCopies) {
  ActionStepPtr plain = ActionStep::effects(no_effects);
  ActionStepPtr strong = ActionStep::effects(no_effects);
  strong->outcome_multiplier = 3;
  ActionStepPtr tails = ActionStep::effects(no_effects);
  ActionStepPtr toss = coin({plain, strong}, {tails})->label_for("player", "enemy");
  toss->outcome_multiplier = 1.5;

  // Each copy takes the larger of its own multiplier and the one passed in, not their product:
  // plain goes from 1 to 1.5, and strong stays at 3 instead of becoming 4.5.
  ActionSteps heads = toss->branch(true, toss->outcome_multiplier);
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_NE(heads[0], plain);  // new copies; the action's own steps are untouched
  EXPECT_EQ(heads[0]->outcome_multiplier, 1.5);
  EXPECT_TRUE(heads[0]->outcome_success);
  EXPECT_EQ(heads[1]->outcome_multiplier, 3);
  EXPECT_EQ(plain->outcome_multiplier, 1);

  // The first argument picks the branch and is also stored on the copies, so a later reader can
  // tell that tails came from a failure.
  ActionSteps lost = toss->branch(false, 1.0);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_FALSE(lost[0]->outcome_success);
  EXPECT_EQ(lost[0]->outcome_multiplier, 1);

  // A luck step passes the larger of its own and the luck result's multiplier.
  ActionStepPtr gamble = ActionStep::luck_check("g", half, {plain});
  // The caller does the comparing here: the larger of 1 and 2.0 is passed, and the copy carries 2.
  EXPECT_EQ(gamble->branch(true, std::max(gamble->outcome_multiplier, 2.0))[0]->outcome_multiplier, 2);

  // The same rule for a single copy: 1.2 is below the step's own 1.5, so 1.5 stays. Everything
  // else, formula included, carries over.
  ActionStepPtr copy = toss->branched(1.2, false);
  EXPECT_EQ(copy->outcome_multiplier, 1.5);
  EXPECT_FALSE(copy->outcome_success);
  EXPECT_EQ(copy->kind, StepKind::CHANCE);
  EXPECT_EQ(copy->result_key, Id("coin"));
  EXPECT_EQ(copy->on_success, toss->on_success);  // the same branch lists
  EXPECT_EQ(copy->label_subjects, toss->label_subjects);
  EXPECT_EQ(copy->probability(ActionContext()), 0.5);
}

// Steps of a function and a record: the record is what the effects are made of.
EffectList grow_by(const Value& record, const ActionContext&) {
  // Only the first entry of the record is used as the amount; the id after it serves to tell
  // records apart.
  return {RuleEffect::grow("strength", record.as_array()[0].as_real())};
}
EffectList shrink_by(const Value& record, const ActionContext&) {
  // Reads the same record as grow_by but negates the amount, so an equal record alone must not
  // make two steps alike.
  return {RuleEffect::grow("strength", -record.as_array()[0].as_real())};
}

// Two steps compare alike only when they queue the same effects for certain:
// the same step, or one function of records of the same bits.
TEST(ActionStep, StepsMadeOfARecordCompareByFunctionAndRecord) {
  const ActionStepPtr made = ActionStep::effects_of(grow_by, Array{2.0, "player"});
  // Raised from 1 to 2, so it no longer matches the original. The copy made with multiplier 1 in
  // the table below still does.
  ActionStepPtr raised = made->branched(2, true);
  const ActionStepPtr closure = ActionStep::effects(no_effects);
  const struct {
    const char* name;
    ActionStepPtr other;
    bool alike;
  } cases[] = {
      {"the step itself", made, true},
      {"one function of an equal record", ActionStep::effects_of(grow_by, Array{2.0, "player"}), true},
      {"a copy", made->branched(1, true), true},
      {"another amount", ActionStep::effects_of(grow_by, Array{3.0, "player"}), false},
      {"zero for minus zero", ActionStep::effects_of(grow_by, Array{-0.0, "player"}), false},
      {"an integer for a real", ActionStep::effects_of(grow_by, Array{2, "player"}), false},
      {"another id", ActionStep::effects_of(grow_by, Array{2.0, "enemy"}), false},
      {"another function", ActionStep::effects_of(shrink_by, Array{2.0, "player"}), false},
      {"a raised copy", raised, false},
      {"a closure", closure, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Asked both ways round, since the answer must not depend on which step comes first.
    EXPECT_EQ(same_step(*made, *c.other), c.alike);
    EXPECT_EQ(same_step(*c.other, *made), c.alike);
  }
  // A step made from a plain function has no record to compare, so it is alike only to itself,
  // even when another wraps the same no_effects.
  EXPECT_TRUE(same_step(*closure, *closure));
  EXPECT_FALSE(same_step(*closure, *ActionStep::effects(no_effects)));
  // The step runs its function on its record.
  ActionContext context;
  // The amount 2 comes from the 2.0 at the front of the record, which shows that the stored record
  // is what the function receives.
  const EffectList effects = made->build_effects(context);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->amount, 2);
}

TEST(FixtureActions, OneOfEachStepKind) {
  DefinitionTable table;
  fixtures::add_fixture_actions(table);
  ActionContext context = fixtures::fixture_context({{"atk", 100}, {"hp_max", 400}, {"armor", 20}});
  struct Case {
    const char* class_name;
    StepKind kind;
  };
  for (const Case& c : {Case{fixtures::STRIKE, StepKind::ATTACK}, Case{fixtures::WINDFALL, StepKind::EFFECTS},
                        Case{fixtures::MEND, StepKind::RESOURCE}, Case{fixtures::GUARD, StepKind::STATUS},
                        Case{fixtures::GAMBLE, StepKind::LUCKY}, Case{fixtures::COIN, StepKind::CHANCE}}) {
    // Made by class name with the fixture texts, which the validation and the description below
    // depend on.
    std::unique_ptr<ContentDefinition> made = table.make(c.class_name, &fixtures::fixture_texts());
    ASSERT_NE(made, nullptr) << c.class_name;
    EXPECT_TRUE(made->validate().empty()) << c.class_name;
    // The table returns the general content type, so the cast also proves that the class made is
    // an action.
    auto* action = dynamic_cast<ActionDefinition*>(made.get());
    ASSERT_NE(action, nullptr);
    ActionSteps steps = action->steps(context);
    ASSERT_EQ(steps.size(), 1u) << c.class_name;
    EXPECT_EQ(steps[0]->kind, c.kind) << c.class_name;
    // Each description line gives one rendered line; none is dropped or split once the formulas
    // are filled in.
    EXPECT_EQ(action->render_description(&context).size(), action->description_lines.size());
  }
}

}  // namespace
}  // namespace wf
