/*
 * Checks what an action answers with no engine running: its defaults, validation, mana cost,
 * description text and windup wiring, and the short counter text shown beside it. Most tests start
 * from one minimal valid action and change a field or two, so a failure points at that field. The
 * counter tests first read a single instance, then go through a committed registry and a run of
 * instances, where owner and order decide which instance is read.
 */
#include "model/definitions/action_definition.h"

#include <gtest/gtest.h>

#include <limits>

#include "battle/action_windup.h"
#include "fixtures/fixture_actions.h"
#include "model/contexts/action_context.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

using Category = ActionDefinition::Category;
using CounterKind = ActionCounter::Kind;

// The least that passes validation, an id and a display name. All else keeps its default, which
// the tests below rely on.
struct Plain : ActionDefinition {
  Plain() {
    id = "A01";
    display_name = "试招";
  }
};

TEST(ActionDefinition, KindCategoryAndOrdinals) {
  Plain action;
  EXPECT_EQ(action.kind, ContentDefinition::Kind::ACTION);
  EXPECT_EQ(action.category, Category::ATTACK);
  // The numeric values are fixed too, so an enumerator inserted ahead of one of these fails here.
  EXPECT_EQ(static_cast<int>(Category::ATTACK), 0);
  EXPECT_EQ(static_cast<int>(Category::AUXILIARY), 4);
  EXPECT_EQ(ActionDefinition::category_name(Category::TRICK), Id("trick"));
  EXPECT_EQ(ActionDefinition::category_name(Category::AUXILIARY), Id("auxiliary"));
  EXPECT_EQ(static_cast<int>(CounterKind::WINDUP), 3);
  EXPECT_EQ(static_cast<int>(CounterKind::ACCUMULATED), 1);
}

TEST(ActionDefinition, ValidateRejectsBadParameters) {
  // The untouched action has to pass first, or the cases below would prove nothing about the field
  // they edit.
  EXPECT_TRUE(Plain().validate().empty());
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(ActionDefinition&)> edit;
  };
  // Weight must be finite and above zero. NaN gets its own case because it compares false with
  // every number, so a bare "weight <= 0" test would let it through.
  for (const Case& c : std::vector<Case>{
           {"weight 0", [](ActionDefinition& a) { a.weight = 0; }},
           {"weight inf", [&](ActionDefinition& a) { a.weight = inf; }},
           {"weight nan", [&](ActionDefinition& a) { a.weight = nan; }},
           {"mp -1", [](ActionDefinition& a) { a.mp_cost = -1; }},
           {"mp inf", [&](ActionDefinition& a) { a.mp_cost = inf; }},
           {"capacity -1", [](ActionDefinition& a) { a.base_capacity = -1; }},
           {"cooldown -1", [](ActionDefinition& a) { a.cooldown_turns = -1; }},
       }) {
    // A new action for each case, so that one bad field cannot hide behind another.
    Plain action;
    c.edit(action);
    // Comparing the whole vector also proves that the message comes exactly once and with no
    // other.
    EXPECT_EQ(action.validate(), std::vector<std::string>{"Invalid action parameters: A01"}) << c.what;
  }
  Plain both;  // the base rules come first, one parameter error however many are bad
  both.display_name.clear();
  both.weight = 0;
  both.mp_cost = -1;
  EXPECT_EQ(both.validate(),
            (std::vector<std::string>{"Missing display name: A01", "Invalid action parameters: A01"}));
  // Zero is the lowest capacity allowed: 0 passes here, while -1 is refused above.
  Plain zero_capacity;
  zero_capacity.base_capacity = 0;
  EXPECT_TRUE(zero_capacity.validate().empty());
}

TEST(ActionDefinition, DefaultCostsAskOnlyForMana) {
  Plain action;
  action.mp_cost = 40;
  ActionContext context;
  EXPECT_TRUE(identical(Value(action.costs(context).amounts), Value(Dict{{"mp", 40.0}})));
  action.mp_cost = 0;
  // A free action still lists mp, at 0.0, and does not leave the entry out.
  CostPlan free = action.costs(context);
  EXPECT_TRUE(identical(Value(free.amounts), Value(Dict{{"mp", 0.0}})));
  EXPECT_TRUE(free.progress_costs.empty());
  EXPECT_TRUE(action.steps(context).empty());
}

TEST(ActionDefinition, FormatAmount) {
  // The amount is rounded to a whole number and the formula text follows in parentheses: 120.4
  // gives 120.
  EXPECT_EQ(ActionDefinition::format_amount(120.4, "400%智力"), "120(400%智力)");
  EXPECT_EQ(ActionDefinition::format_amount(2.5, "x"), "3(x)");  // halves away from zero
  // Rounding -0.4 gives a negative zero in floating point; it must print as "0", without a sign.
  EXPECT_EQ(ActionDefinition::format_amount(-0.4, "x"), "0(x)");
  EXPECT_EQ(ActionDefinition::format_amount(-2.5, "x"), "-3(x)");
}

TEST(ActionDefinition, DescriptionFromFixedTextsOrLines) {
  Plain fixed;
  fixed.description_text = {"1. 一", "2. 二"};
  std::vector<std::string> copy = fixed.render_description();
  EXPECT_EQ(copy, fixed.description_text);
  // Both calls hand out copies: a line added to either result must not reach the definition, which
  // keeps its two lines.
  copy.push_back("3. 三");
  fixed.describe_content().push_back("4. 四");
  EXPECT_EQ(fixed.description_text.size(), 2u);

  const auto made = fixtures::fixture_action(fixtures::GAMBLE);
  const ActionDefinition& gamble = *made;  // the plain description shows the formula texts
  EXPECT_EQ(gamble.description_text, std::vector<std::string>{"1. 30%几率造成300%ATK的物理伤害。"});
  EXPECT_EQ(gamble.describe_content(), gamble.description_text);
  ActionContext context = fixtures::fixture_context({{"atk", 50}});
  // With a context the amount is worked out and put before its formula: 300% of 50 atk is 150.
  EXPECT_EQ(gamble.render_description(&context),
            std::vector<std::string>{"1. 30%几率造成150(300%ATK)的物理伤害。"});

  struct Case {
    Dict charge;
    const char* shown;
  };
  // With required_hits at 0 the lost hp counts, as a percentage of the threshold: 150 of 200 is
  // 75. 199.5 of 200 is 99.75 and shows as 99, so 100 does not appear before the threshold is
  // reached. With required_hits at 5 the hits count instead, 2 of 5, though a threshold is given
  // as well.
  for (const Case& c :
       {Case{{{"lost_hp", 150.0}, {"threshold", 200.0}, {"hits", 1}, {"required_hits", 0}}, "75/100"},
        Case{{{"lost_hp", 199.5}, {"threshold", 200.0}, {"required_hits", 0}}, "99/100"},
        Case{{{"lost_hp", 0.0}, {"threshold", 200.0}, {"hits", 2}, {"required_hits", 5.0}}, "2/5"}}) {
    context.windup = c.charge;
    std::vector<std::string> lines = gamble.render_description(&context);
    // A charge in the context adds one line after the action's own; the assertion guards the index
    // below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], std::string("正在蓄力，打断进度 ") + c.shown + "。");
  }
}

TEST(ActionDefinition, SetWindupWiresTheChargedAction) {
  Plain action;
  // One fact is listed beforehand to show that set_windup appends its four facts and keeps what
  // was there, in this order.
  action.listened_facts = {GameFact::IDLED};
  auto rule = std::make_shared<const ActionWindup>(GameClock::Unit::ENEMY_ACTION, 1, 0.2);
  action.set_windup(rule);
  EXPECT_EQ(action.windup, rule);
  EXPECT_TRUE(action.listens_while_slotted);
  EXPECT_EQ(action.listened_facts,
            (std::vector<Id>{GameFact::IDLED, GameFact::DAMAGE_DEALT, GameFact::DAMAGE_RESOLVED,
                             GameFact::BATTLE_STARTED, GameFact::BATTLE_ENDED}));
  ASSERT_TRUE(action.counter.has_value());
  EXPECT_EQ(action.counter->kind, CounterKind::WINDUP);
}

// Sets just the fields the counters look at: which definition, whose instance, and its progress.
ContentInstance instance_of(Id definition, Id owner, Dict progress = {}) {
  ContentInstance instance;
  instance.definition_id = definition;
  instance.owner_id = owner;
  instance.edit_progress() = std::move(progress);
  return instance;
}

TEST(ActionCounter, ReadsProgressListsAccumulatedTermsAndCharges) {
  ContentInstance instance =
      instance_of("A01", "player", {{"hits", 2}, {"marks", Array{1, 2, 3}}, {"half", 2.5}});
  // With a limit the text is "value/limit", without one the value alone. A missing key reads as 0,
  // and 2.5 rounds to 3.
  EXPECT_EQ(ActionCounter::progress("hits", 4).read(instance), "2/4");
  EXPECT_EQ(ActionCounter::progress("missing", 4).read(instance), "0/4");
  EXPECT_EQ(ActionCounter::progress("hits").read(instance), "2");
  EXPECT_EQ(ActionCounter::progress("half").read(instance), "3");
  // A collection counts by its number of entries, so three marks give 3, and a missing one counts
  // as empty.
  EXPECT_EQ(ActionCounter::collection_size("marks", 5).read(instance), "3/5");
  EXPECT_EQ(ActionCounter::collection_size("missing", 5).read(instance), "0/5");

  // Three atk terms of 0.06 read as 3 for a unit of 0.06. The armor term is there to show that
  // other stats are left out.
  for (int i = 0; i < 3; ++i) instance.accumulated.push_back(ValueModifier::flat("atk", 0.06));
  instance.accumulated.push_back(ValueModifier::flat("armor", 5));
  EXPECT_EQ(ActionCounter::accumulated("atk", 0.06).read(instance), "3");

  // With no charge under "windup" in the progress the text is empty, not "0/100".
  EXPECT_EQ(ActionCounter::windup().read(instance), "");
  instance.edit_progress().set("windup",
                               Dict{{"lost_hp", 150.0}, {"threshold", 200.0}, {"required_hits", 0}});
  EXPECT_EQ(ActionCounter::windup().read(instance), "75/100");
}

// An action that differs only in its id and counter; nullopt stands for an action that shows none.
struct Counted : ActionDefinition {
  Counted(Id action_id, std::optional<ActionCounter> shown) {
    id = action_id;
    display_name = "计数";
    counter = shown;
  }
};

TEST(ActionCounter, ActionCountersReadTheActorsLatestInstances) {
  std::vector<std::unique_ptr<ContentDefinition>> definitions;
  definitions.push_back(std::make_unique<Counted>("A_hits", ActionCounter::progress("hits", 4)));
  definitions.push_back(std::make_unique<Counted>("A_none", std::nullopt));
  // from_source makes the counter read the instance of another definition, so this action needs no
  // instance of its own.
  definitions.push_back(
      std::make_unique<Counted>("A_enemy", ActionCounter::progress("rage").from_source("E_owned")));
  definitions.push_back(
      std::make_unique<Counted>("A_unowned", ActionCounter::progress("rage").from_source("E_other")));
  ContentRegistry registry;
  registry.commit(std::move(definitions));

  // Order matters: the enemy has two A_hits instances and the later one, with 2 hits, must win
  // over the first.
  std::vector<ContentInstance> run = {
      instance_of("A_hits", "enemy", {{"hits", 1}}),  instance_of("A_hits", "player", {{"hits", 3}}),
      instance_of("A_hits", "enemy", {{"hits", 2}}),  instance_of("A_none", "enemy"),
      instance_of("E_owned", "enemy", {{"rage", 7}}), instance_of("E_other", "player", {{"rage", 9}}),
  };
  // These point into run, which must therefore not grow or move while they are in use.
  std::vector<const ContentInstance*> owned;
  for (const ContentInstance& instance : run) owned.push_back(&instance);

  // Three ids drop out without an error: A_none has no counter, A_unowned reads E_other, which
  // only the player owns, and A_missing is not registered.
  Dict counters = ActionCounter::action_counters(registry, owned, "enemy",
                                                 {"A_hits", "A_none", "A_enemy", "A_unowned", "A_missing"});
  EXPECT_TRUE(identical(Value(counters), Value(Dict{{"A_hits", "2/4"}, {"A_enemy", "7"}})));
  EXPECT_TRUE(identical(Value(ActionCounter::action_counters(registry, owned, "player", {"A_hits"})),
                        Value(Dict{{"A_hits", "3/4"}})));
}

}  // namespace
}  // namespace wf
