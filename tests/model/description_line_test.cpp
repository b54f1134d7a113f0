/*
 * Renders description lines with and without an ActionContext, and checks the context values those
 * lines and their evaluators rely on. A line binds each placeholder key to a formula text and an
 * evaluator; without a context the formula is shown, with one the evaluated amount. A line tied to
 * a result evaluates against the frame recorded under that result's name, if there is one. The
 * ActionContext tests cover power scaling, equipped counts, stat increases and which fields a
 * refresh takes over.
 */
#include "model/records/description_line.h"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures/fixture_actions.h"
#include "model/contexts/action_context.h"
#include "model/values/item_category.h"
#include "platform/check.h"

namespace wf {
namespace {

// The evaluator ignores its context, so a test using it sees the effect of rendering alone.
DescriptionLine::Evaluator gives(double amount) {
  return [amount](const ActionContext&) { return amount; };
}

// Sets the one stat that scaled values and scaled keys depend on.
ActionContext with_power(double power) {
  return fixtures::fixture_context({{"action_power", power}});
}

TEST(DescriptionLine, ShowsFormulasOutsideBattleAndAmountsInside) {
  DescriptionLine line = DescriptionLine("1. 造成{value}的物理伤害。").value("value", "180%ATK", gives(180));
  ActionContext context = with_power(1);
  EXPECT_EQ(line.render(), "1. 造成180%ATK的物理伤害。");
  EXPECT_EQ(line.render(&context), "1. 造成180(180%ATK)的物理伤害。");

  // number() differs from value() in battle: the evaluated 3 replaces the 2, with no formula in
  // parentheses behind it.
  DescriptionLine count = DescriptionLine("每回合行动{count}次。").number("count", 2.0, gives(3));
  EXPECT_EQ(count.render(), "每回合行动2次。");
  EXPECT_EQ(count.render(&context), "每回合行动3次。");
  EXPECT_EQ(DescriptionLine("").number("k", 1.5, gives(0)).formulas[0].second, "1.5");
  // Numbers are shown with at most one decimal and no trailing zero, so 2.96 rounds to 3.0 and
  // appears as 3.
  EXPECT_EQ(DescriptionLine("").number("k", 2.96, gives(0)).formulas[0].second, "3");
}

TEST(DescriptionLine, ScaledKeysShowAPowerOtherThanOne) {
  struct Case {
    double power;
    const char* formula;
    const char* shown;
  };
  // The amount is 270 at any power, because render prints what the evaluator returns and adds the
  // power to the formula alone. A power within rounding error of 1 is left out. A formula wholly
  // in full-width parentheses loses them when it stands alone, since render puts its own pair
  // around it; with a power shown they stay.
  for (const Case& c :
       {Case{1.5, "180%ATK", "伤害270((180%ATK)×1.5)"}, Case{1, "180%ATK", "伤害270(180%ATK)"},
        Case{1.000000001, "180%ATK", "伤害270(180%ATK)"}, Case{2, "（80+护甲）", "伤害270((（80+护甲）)×2)"},
        Case{1, "（80+护甲）", "伤害270(80+护甲)"}}) {
    ActionContext context = with_power(c.power);
    DescriptionLine line = DescriptionLine("伤害{v}").scaled_value("v", c.formula, gives(270));
    EXPECT_EQ(line.render(&context), c.shown) << c.power << " " << c.formula;
  }
  // Only scaled keys show the power; full-width parentheses go for every key.
  ActionContext strong = with_power(1.5);
  EXPECT_EQ(DescriptionLine("{v}").value("v", "（80+护甲）", gives(130)).render(&strong), "130(80+护甲)");
}

TEST(DescriptionLine, ReplacesEveryBoundPlaceholderOnce) {
  ActionContext context = with_power(1);
  // The formula of a is itself "{b}", which would turn into B if the output were scanned again.
  // The unbound {missing} and the unclosed brace at the end pass through unchanged.
  DescriptionLine line =
      DescriptionLine("{a}与{a}，{missing}，{b}{").value("a", "{b}", gives(1)).value("b", "B", gives(2));
  EXPECT_EQ(line.render(), "{b}与{b}，{missing}，B{");  // a value is never read as a placeholder
  EXPECT_EQ(line.render(&context), "1({b})与1({b})，{missing}，2(B){");
  // An outer brace that opens no bound key is plain text and must not hide the {a} inside it.
  EXPECT_EQ(DescriptionLine("{x{a}}").value("a", "A", gives(0)).render(), "{xA}");

  DescriptionLine rebound = DescriptionLine("{a}{b}").value("a", "first", gives(1)).value("b", "B", gives(2));
  // Binding a key again replaces both its formula and its evaluator but adds no second entry,
  // hence 5 and "second" in the first place.
  rebound.value("a", "second", gives(5));
  ASSERT_EQ(rebound.formulas.size(), 2u);
  EXPECT_EQ(rebound.formulas[0].first, Id("a"));  // the key keeps its first binding position
  EXPECT_EQ(rebound.render(&context), "5(second)2(B)");
}

TEST(DescriptionLine, ForResultRendersAgainstTheRecordedFrame) {
  // The amount depends on the target's mana, so it shows which context was used: 2 x (100 - 100) =
  // 0 for the live one, 2 x (100 - 40) = 120 for the frame.
  auto missing_mana = [](const ActionContext& c) {
    return 2 * (c.target_stats.get("mp_max") - c.target_current_mp);
  };
  DescriptionLine line =
      DescriptionLine("造成{v}").value("v", "200%损失法力", missing_mana).for_result("strike");
  ActionContext context = with_power(1);
  context.target_stats.set("mp_max", 100);
  context.target_current_mp = 100;
  EXPECT_EQ(line.render(&context), "造成0(200%损失法力)");  // no frame recorded: the context itself

  auto frame = std::make_shared<ActionContext>(context);
  // The copy above shares the results pointer of the context. Without results of its own the frame
  // would be stored inside the very object it points to.
  frame->results = std::make_shared<ActionResults>();  // a frame is captured with results of its own
  frame->target_current_mp = 40;                       // after a mana burn that precedes the strike
  // The name must match the one given to for_result, or render falls back to the context itself.
  context.results->frames["strike"] = frame;
  EXPECT_EQ(line.render(&context), "造成120(200%损失法力)");
  // Without a context the recorded frame plays no part, and the formula is shown as before.
  EXPECT_EQ(line.render(), "造成200%损失法力");
}

TEST(ActionContext, ScaledValuesAndCounts) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(with_power(0).scaled(100), 0);
  EXPECT_EQ(with_power(inf).scaled(100), inf);
  // Zero wins over infinite power here too, as the plain product would be NaN.
  EXPECT_EQ(with_power(inf).scaled(0), 0);
  EXPECT_EQ(ActionContext().scaled(100), 100);  // a snapshot without the stat counts its default of 1
  struct Case {
    double power, value;
    int64_t count;
  };
  // The scaled count drops its fraction and is held between 1 and 128: 1.5 x 2 = 3, 1 x 2.9 gives
  // 2, 0 x 2 is raised to 1, and 100 x 2 = 200 is cut to 128.
  for (const Case& c :
       {Case{1.5, 2, 3}, Case{0, 2, 1}, Case{100, 2, 128}, Case{1, 2.9, 2}, Case{inf, 2, 128}})
    EXPECT_EQ(with_power(c.power).scaled_count(c.value), c.count) << c.power << " x " << c.value;
}

TEST(ActionContext, EquippedTotals) {
  ActionContext context;
  // Counts are keyed by the category's integer value. Without an argument the total sums all
  // categories, 1 + 2 = 3, and a category with no entry counts 0.
  context.equipped_counts = {{static_cast<int>(ItemCategory::WEAPON), 1},
                             {static_cast<int>(ItemCategory::ACCESSORY), 2}};
  EXPECT_EQ(context.equipped_total(), 3);
  EXPECT_EQ(context.equipped_total(static_cast<int>(ItemCategory::WEAPON)), 1);
  EXPECT_EQ(context.equipped_total(static_cast<int>(ItemCategory::ARMOR)), 0);
}

// Increases are read only for actions that say so: a context without them
// refuses the read, also after a refresh from another such context, instead
// of reading no increase at all.
TEST(ActionContext, IncreasesAreReadOnlyWhereTheyWereTaken) {
  ActionContext context;
  EXPECT_THROW(context.stat_increases(), CheckFailure);
  ActionContext live;
  live.set_stat_increases({{"healing", 0.3}});
  context.refresh_from(live);
  EXPECT_EQ(context.stat_increases().get("healing"), 0.3);
  // The refresh also carries over that increases are absent, so the 0.3 from the earlier refresh
  // cannot linger.
  context.refresh_from(ActionContext());
  EXPECT_THROW(context.stat_increases(), CheckFailure);
}

// The values set on context first describe the action itself: its starting hp, what was paid, the
// windup and its source. They must outlast a refresh, which brings stats, resources, progress,
// cooldowns and gear up to date from the live context.
TEST(ActionContext, RefreshTakesOnlyTheChangingParts) {
  ActionContext context = fixtures::fixture_context({{"atk", 10}});
  context.initial_hp = 100;
  context.paid = Dict{{"mp", 5.0}};
  context.windup = Dict{{"hits", 1}};
  context.source_uid = "i00000001";
  // Kept to compare pointers at the end: a refresh must leave the same results object in place,
  // not an equal copy.
  auto results = context.results;

  ActionContext live;
  live.actor_stats = {{"atk", 12}};
  live.target_stats = {{"armor", 3}};
  live.current_hp = 80;
  live.target_current_mp = 7;
  live.gold = 9;
  live.actor_level = 4;
  live.source_progress = Dict{{"hits", 2}};
  live.actor_shield = Dict{{"amount", 30.0}, {"hits", 1}};
  live.cooldowns = Dict{{"A01", 2}};
  live.loadout = {Dict{{"id", "A01"}}};
  live.equipment = {{"atk", 5}};
  live.set_stat_increases({{"atk", 0.2}});
  live.free_inventory_slots = 3;
  live.equipped_counts = {{0, 1}};
  live.initial_hp = 1;  // not refreshed
  live.paid = Dict{};

  context.refresh_from(live);
  EXPECT_EQ(context.actor_stats.get("atk"), 12);
  EXPECT_EQ(context.target_stats.get("armor"), 3);
  EXPECT_EQ(context.current_hp, 80);
  EXPECT_EQ(context.target_current_mp, 7);
  EXPECT_EQ(context.gold, 9);
  EXPECT_EQ(context.actor_level, 4);
  EXPECT_EQ(context.source_progress, Value(Dict{{"hits", 2}}));
  EXPECT_EQ(context.actor_shield.at("amount"), Value(30.0));
  EXPECT_EQ(context.cooldowns, Value(Dict{{"A01", 2}}));
  EXPECT_EQ(context.loadout.size(), 1u);
  EXPECT_EQ(context.equipment.get("atk"), 5);
  EXPECT_EQ(context.stat_increases().get("atk"), 0.2);
  EXPECT_EQ(context.free_inventory_slots, 3);
  EXPECT_EQ(context.equipped_total(), 1);

  EXPECT_EQ(context.initial_hp, 100);
  EXPECT_EQ(context.paid, Value(Dict{{"mp", 5.0}}));
  EXPECT_EQ(context.windup, Value(Dict{{"hits", 1}}));
  EXPECT_EQ(context.source_uid, "i00000001");
  EXPECT_EQ(context.actor_id, Id("player"));
  EXPECT_EQ(context.results, results);
}

}  // namespace
}  // namespace wf
