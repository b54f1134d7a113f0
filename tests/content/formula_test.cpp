#include "content/kit/formula.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "content/kit/hook_helpers.h"
#include "content/kit/terms.h"
#include "model/contexts/action_context.h"

namespace wf::content {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// An owner with these stats, HP and progress.
struct FormulaTestInputs : FormulaInputs {
  std::map<std::string, double> stats;
  std::map<std::string, double> target_stats;
  Dict progress;
  double hp = 0;
  double paid_mp = 0;
  double level = 1;
  double stat(Id target) const override {
    auto it = stats.find(target.str());
    return it == stats.end() ? FormulaInputs::stat(target) : it->second;
  }
  double target_stat(Id target) const override {
    auto it = target_stats.find(target.str());
    return it == target_stats.end() ? FormulaInputs::target_stat(target) : it->second;
  }
  double param(Id key) const override { return ProgressInputs(progress).param(key); }
  double quantity(std::string_view name) const override {
    if (name == "paid_mp") return paid_mp;
    if (name == "level") return level;
    return name == "missing_hp" ? Numeric::difference(stat(Id("hp_max")), hp) : 0.0;
  }
  bool knows_params() const override { return true; }
  bool knows_stats() const override { return true; }
};

TEST(Formula, RendersFromTheSameNumbersItEvaluates) {
  FormulaTestInputs owner;
  owner.stats = {{"atk", 100}, {"strength", 50}, {"intelligence", 30}, {"mp_max", 200}};
  owner.target_stats = {{"hp_max", 1000}};
  owner.progress = Dict{{"amount", 30.0}};
  owner.paid_mp = 60;
  owner.level = 12;
  struct Case {
    Formula formula;
    const char* plain;
    const char* with_owner;
    double value;
  };
  const Case cases[] = {
      {stat::ATK * 1.4 + stat::STRENGTH * 0.8, "140%ATK+80%力量", "180(140%ATK+80%力量)", 180},
      {stat::INTELLIGENCE * 4.0, "400%智力", "120(400%智力)", 120},
      {num(10) + stat::MP_MAX * 0.01, "10+1%MP上限", "12(10+1%MP上限)", 12},
      {num(10) - stat::ATK * 0.5, "10-50%ATK", "-40(10-50%ATK)", -40},
      {pct(20), "20%", "20%", 0.2},
      {num(1.5), "1.5", "1.5", 1.5},
      {param("amount"), "若干", "30", 30},
      {param("amount", 2.0) + stat::ATK * 0.1, "若干+10%ATK", "70(60+10%ATK)", 70},
      {Formula(), "0", "0", 0},  // unset: nothing a text may bind
      {stat::ATK * 1.4 + target(stat::HP_MAX) * 0.03, "140%ATK+3%目标HP上限", "170(140%ATK+3%目标HP上限)",
       170},
      {stat::ATK * 1.5 + quantity::PAID_MP * 5.0, "150%ATK+500%消耗的MP", "450(150%ATK+500%消耗的MP)", 450},
      {stat::ATK * 0.5 + quantity::LEVEL * 100.0, "50%ATK+100×等级", "1250(50%ATK+100×等级)", 1250},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.formula.text(), c.plain);
    EXPECT_EQ(c.formula.text(owner), c.with_owner) << c.plain;
    EXPECT_DOUBLE_EQ(c.formula.evaluate(owner), c.value) << c.plain;
  }
  // Parameters known but stats not (an applied status described): the formula, filled in.
  ProgressInputs applied(owner.progress);
  EXPECT_EQ((param("amount") + stat::ATK * 0.1).text(applied), "30+10%ATK");
}

// Infinite stats go through the numeric rules: nothing becomes NaN, so
// nothing becomes a permanent infinity that was not one.
TEST(Formula, InfiniteStatsFollowTheNumericRules) {
  FormulaTestInputs owner;
  owner.stats = {{"hp_max", INF}, {"atk", INF}};
  owner.hp = INF;
  EXPECT_EQ((stat::ATK * 0.0).evaluate(owner), 0.0);                    // 0 × ∞
  EXPECT_EQ((quantity::MISSING_HP * 0.15).evaluate(owner), 0.0);        // ∞ − ∞
  EXPECT_EQ((num(5) + stat::ATK * 1.0).evaluate(owner), INF);           // a real infinity stays
  EXPECT_EQ((stat::ATK * 1.0 - stat::ATK * 1.0).evaluate(owner), 0.0);  // ∞ − ∞
  owner.progress = Dict{{"amount", NaN}};
  EXPECT_EQ(param("amount").evaluate(owner), INF);
}

TEST(Formula, SharesOfAMaximumAreNeverNaN) {
  struct Case {
    double value, maximum, share;
  };
  for (const Case& c : {Case{50, 100, 0.5}, Case{0, 0, 0}, Case{5, 0, 0}, Case{5, -1, 0}, Case{INF, INF, 1},
                        Case{INF, 100, INF}, Case{NaN, 100, INF}, Case{50, INF, 0}})
    EXPECT_EQ(share_of(c.value, c.maximum), c.share) << c.value << " of " << c.maximum;
}

// The owner's level over both levels: one half, not 0/0, at two levels of 0.
TEST(Formula, LevelsShareWithoutDividingByZero) {
  struct Case {
    int64_t own, other;
    double share, gap;
  };
  for (const Case& c :
       {Case{1, 1, 0.5, 0}, Case{3, 1, 0.75, 2}, Case{0, 0, 0.5, 0}, Case{0, 5, 0, 5}, Case{5, 0, 1, 5}}) {
    ActionContext context;
    context.actor_level = c.own;
    context.target_level = c.other;
    const ActionInputs inputs(context);
    EXPECT_EQ((quantity::LEVEL_SHARE * 100.0).evaluate(inputs), 100 * c.share) << c.own << "/" << c.other;
    EXPECT_EQ((quantity::LEVEL_GAP * 1.0).evaluate(inputs), c.gap) << c.own << "/" << c.other;
  }
  EXPECT_EQ((quantity::LEVEL_SHARE * 100.0).text(), "100×等级占比");
}

TEST(Formula, CountsFromRealsAreClampedBeforeTheCast) {
  struct Case {
    double value;
    int64_t count;
  };
  for (const Case& c : {Case{2.7, 2}, Case{-1.5, -1}, Case{NaN, 128}, Case{INF, 128}, Case{-INF, -3},
                        Case{1e300, 128}, Case{-1e300, -3}})
    EXPECT_EQ(count_of(c.value, -3, 128), c.count) << c.value;
}

TEST(Terms, LinesAndAmountsAsTheyAreShown) {
  struct Case {
    TermRow term;
    const char* line;
    const char* amount;
  };
  const Case cases[] = {
      {flat(stat::ARMOR, 10), "护甲+10", "10"},
      {flat(stat::ARMOR, -6), "护甲-6", "6"},
      {flat(stat::EVADE_CHANCE, 0.12), "闪避率+12%", "12%"},
      {increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE), "HP上限+20%", "20%"},
      {multiply(stat::ARMOR, 0.25), "护甲×0.25", "25%"},
      {minimum(stat::ATK, 5), "ATK≥5", "5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.term.line(), c.line);
    EXPECT_EQ(c.term.amount_text(), c.amount) << c.line;
  }
  const ValueModifier made = multiply(stat::DAMAGE, param("ratio"))
                                 .keyed("weaken")
                                 .when(scope::DIRECT)
                                 .make(ProgressInputs(Dict{{"ratio", 0.5}}));
  EXPECT_EQ(made, ValueModifier::multiply("damage", 0.5, "weaken").when(Query{{"delivery", "direct"}}));
  EXPECT_EQ(term_line(ValueModifier::pool_increase("mana_recovery", -0.5, "recovery")), "MP恢复量-50%");
}

}  // namespace
}  // namespace wf::content
