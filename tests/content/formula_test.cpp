#include "content/kit/formula.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/terms.h"
#include "model/contexts/action_context.h"
#include "model/contexts/content_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/content_instance.h"
#include "model/values/numeric.h"
#include "model/values/stat_map.h"
#include "platform/check.h"
#include "platform/rng.h"

namespace wf::content {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// An owner with these stats, HP and progress.
struct FormulaTestInputs : FormulaInputs {
  std::map<std::string, double> stats;
  std::map<std::string, double> target_stats;
  Dict progress;
  double hp = 0;
  double paid_mp = 0;
  double paid_gold = 0;
  double gold = 0;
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
  double tag(Id tag) const override {
    static const std::map<std::string, double> counts = {{"artifact", 3}, {"evasion", 2}, {"guard", 1}};
    auto it = counts.find(tag.str());
    return it == counts.end() ? 0.0 : it->second;
  }
  double quantity(std::string_view name) const override {
    if (name == "paid_mp") return paid_mp;
    if (name == "paid_gold") return paid_gold;
    if (name == "gold") return gold;
    if (name == "level") return level;
    if (name == "free_capacity") return 9;
    return name == "missing_hp" ? Numeric::difference(stat(Id("hp_max")), hp) : 0.0;
  }
  bool knows_params() const override { return true; }
  bool knows_stats() const override { return true; }
};

TEST(Formula, RendersFromTheSameNumbersItEvaluates) {
  FormulaTestInputs owner;
  owner.stats = {{"atk", 100},      {"strength", 50}, {"intelligence", 30},
                 {"mp_max", 200},   {"agility", 20},  {"purchase_discount", 0.15}};
  owner.target_stats = {{"hp_max", 1000}};
  owner.progress = Dict{{"amount", 30.0}};
  owner.paid_mp = 60;
  owner.paid_gold = 10;
  owner.gold = 200;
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
      // Tag counts in the formula's own unit.
      {pct(40) + tag::ARTIFACT * 0.03, "40%+3%×器物天赋数", "49%(40%+3%×器物天赋数)", 0.49},
      {num(10) + tag::EVASION * 1.0, "10+闪避天赋数", "12(10+闪避天赋数)", 12},
      {tag::GUARD * 2.0, "2×守护天赋数", "2(2×守护天赋数)", 2},
      // A part counted per unit of a quantity; the constant is not.
      {stat::ATK * 1.8 + (stat::AGILITY * 0.1).per(quantity::FREE_CAPACITY), "180%ATK+10%敏捷×空闲容量",
       "198(180%ATK+10%敏捷×空闲容量)", 198},
      {(num(5) + quantity::LEVEL * 2.0).per(quantity::FREE_CAPACITY), "5+2×等级×空闲容量",
       "221(5+2×等级×空闲容量)", 221},
      {(tag::GUARD * 1.0).per(quantity::LEVEL), "守护天赋数×等级", "12(守护天赋数×等级)", 12},
      {(tag::EVASION * 1.0).per(quantity::LEVEL), "闪避天赋数×等级", "24(闪避天赋数×等级)", 24},
      {(tag::GUARD * 3.0).per(quantity::LEVEL), "3×守护天赋数×等级", "36(3×守护天赋数×等级)", 36},
      // A sum times a quantity, written part by part.
      {stat::ATK * 1.9 + (num(10) + stat::ATK * 0.05).times(quantity::PAID_GOLD),
       "190%ATK+10×消耗的金币+5%ATK×消耗的金币", "340(190%ATK+10×消耗的金币+5%ATK×消耗的金币)", 340},
      // A ratio stat is a percent already; a factor finer than hundredths is one.
      {num(20) + stat::PURCHASE_DISCOUNT * 200.0, "20+200×购买折扣", "50(20+200×购买折扣)", 50},
      {num(40) + quantity::GOLD * 0.015, "40+1.5%金币", "43(40+1.5%金币)", 43},
      {quantity::GOLD * 10.0, "10×金币", "2000(10×金币)", 2000},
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

// Formulas are equal when written alike, wherever their texts are kept, and
// differ in any one thing they are written with; a text too long to keep is
// refused, not cut.
TEST(Formula, EqualWhenWrittenAlikeWhereverItsTextsLie) {
  const std::string first = "amount";
  const std::string second = "amount";
  ASSERT_NE(first.data(), second.data());
  EXPECT_EQ(param(first.c_str()), param(second.c_str()));
  EXPECT_EQ(moved(first.c_str(), "失去的MP") * 1.0, moved(second.c_str(), "失去的MP") * 1.0);
  EXPECT_EQ(param(first.c_str()).per(quantity::LEVEL), param("amount").per(quantity::LEVEL));
  const Formula base = param("amount");
  const Formula different[] = {
      param("amount", 2.0),
      param("amounts"),
      param("amount").per(quantity::LEVEL),
      Formula::of({FormulaPart::Source::TAG, "amount", 1.0}),
      moved("amount", "失去的MP") * 1.0,
      param("amount") + num(1),
      param("amount").as_percent(),
  };
  for (const Formula& other : different) EXPECT_FALSE(base == other) << other.text();
  EXPECT_FALSE(moved("amount", "失去的MP") * 1.0 == moved("amount", "本次恢复的MP") * 1.0);
  EXPECT_FALSE(Formula() == num(0));
  const std::string long_name(70000, 'a');
  EXPECT_THROW(param(long_name.c_str()), CheckFailure);
  EXPECT_THROW(ScopeEntry(long_name.c_str(), "x"), CheckFailure);
}

// What the wheel leaves and weighs, read from an action's context.
TEST(Formula, WheelQuantitiesReadTheActionContext) {
  ActionContext c;
  c.free_capacity = 4;
  c.action_weight = 3;
  for (const char* category : {"attack", "magic", "attack"})
    c.loadout.push_back(Dict{{"id", Id("X")}, {"category", Id(category)}});
  const ActionInputs inputs(c);
  EXPECT_EQ(inputs.quantity(quantity::FREE_CAPACITY.text), 4);
  EXPECT_EQ(inputs.quantity(quantity::WHEEL_WEIGHT.text), 3);
  EXPECT_EQ(inputs.quantity(quantity::SLOTTED_CATEGORIES.text), 2);
  c.free_capacity = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ActionInputs(c).quantity(quantity::FREE_CAPACITY.text), Numeric::INF);
}

// Infinite stats go through the numeric rules: nothing becomes NaN, so
// nothing becomes a permanent infinity that was not one.
TEST(Formula, InfiniteStatsFollowTheNumericRules) {
  FormulaTestInputs owner;
  owner.stats = {{"hp_max", Numeric::INF}, {"atk", Numeric::INF}};
  owner.hp = Numeric::INF;
  EXPECT_EQ((stat::ATK * 0.0).evaluate(owner), 0.0);                    // 0 × ∞
  EXPECT_EQ((quantity::MISSING_HP * 0.15).evaluate(owner), 0.0);        // ∞ − ∞
  EXPECT_EQ((num(5) + stat::ATK * 1.0).evaluate(owner), Numeric::INF);  // a real infinity stays
  EXPECT_EQ((stat::ATK * 1.0 - stat::ATK * 1.0).evaluate(owner), 0.0);  // ∞ − ∞
  owner.stats["armor"] = -Numeric::INF;
  EXPECT_EQ((stat::ATK * 1.0 + stat::ARMOR * 1.0).evaluate(owner), 0.0);  // ∞ + (−∞), read from the stat
  EXPECT_EQ((stat::ARMOR * 1.0 + stat::ATK * 1.0).evaluate(owner), 0.0);  // −∞ + ∞: no NaN, no +∞
  EXPECT_EQ((stat::ARMOR * 2.0).evaluate(owner), -Numeric::INF);
  owner.progress = Dict{{"amount", NaN}};
  EXPECT_EQ(param("amount").evaluate(owner), Numeric::INF);
  EXPECT_EQ((stat::ATK * 0.05).times(quantity::PAID_GOLD).evaluate(owner), 0.0);  // ∞ × nothing paid
}

TEST(Formula, SharesOfAMaximumAreNeverNaN) {
  struct Case {
    double value, maximum, share;
  };
  for (const Case& c :
       {Case{50, 100, 0.5}, Case{0, 0, 0}, Case{5, 0, 0}, Case{5, -1, 0}, Case{Numeric::INF, Numeric::INF, 1},
        Case{Numeric::INF, 100, Numeric::INF}, Case{NaN, 100, Numeric::INF}, Case{50, Numeric::INF, 0}})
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

// What the equipment adds, the items worn, the free bag slots and the luck
// below 0, as an action context holds them; a count in a percent formula is
// written as a percent per unit.
TEST(Formula, KitQuantitiesReadTheActionContext) {
  ActionContext context;
  context.equipment = {{Id("atk"), 40.0}};
  context.equipped_counts = {{0, 2}, {2, 1}};
  context.free_inventory_slots = 4;
  for (const auto& [luck, below] : {std::pair{-3.0, 3.0}, {0.0, 0.0}, {5.0, 0.0}}) {
    context.actor_stats = {{Id("luck"), luck}};
    const ActionInputs inputs(context);
    EXPECT_EQ((quantity::NEGATIVE_LUCK * 10.0).evaluate(inputs), 10 * below) << luck;
    EXPECT_EQ((quantity::EQUIPMENT_ATK * 0.5 + quantity::EQUIPMENT_ARMOR * 2.0).evaluate(inputs), 20);
    EXPECT_EQ((num(30) + quantity::FREE_INVENTORY_SLOTS * 30.0).evaluate(inputs), 150);
    EXPECT_DOUBLE_EQ((pct(10) + quantity::EQUIPPED_ITEMS * 0.04).evaluate(inputs), 0.22);
  }
  EXPECT_EQ((pct(10) + quantity::EQUIPPED_ITEMS * 0.04).text(), "10%+4%×已装备件数");
  EXPECT_EQ((num(20) + quantity::NEGATIVE_LUCK * 10.0).text(), "20+10×负幸运");
  EXPECT_EQ((stat::ATK * 1.3 + quantity::EQUIPMENT_ATK * 0.4).text(), "130%ATK+40%装备ATK");
}

TEST(Formula, CountsFromRealsAreClampedBeforeTheCast) {
  struct Case {
    double value;
    int64_t count;
  };
  for (const Case& c : {Case{2.7, 2}, Case{-1.5, -1}, Case{NaN, 128}, Case{Numeric::INF, 128},
                        Case{-Numeric::INF, -3}, Case{1e300, 128}, Case{-1e300, -3}})
    EXPECT_EQ(count_of(c.value, -3, 128), c.count) << c.value;
}

// A stat the owner holds reads as held, a held 0 included; only one it lacks
// reads as its table's default, whichever inputs or helper reads it.
TEST(Formula, AStatReadsAsHeldElseAsItsTableDefault) {
  struct Case {
    const char* name;
    StatMap held;
    double read;
  };
  const Case cases[] = {{"absent", {}, 1.0},
                        {"held above the default", {{Id("action_power"), 2.5}}, 2.5},
                        {"held at 0", {{Id("action_power"), 0.0}}, 0.0},
                        {"only another stat held", {{Id("atk"), 7.0}}, 1.0}};
  const Formula power = stat::ACTION_POWER * 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActionContext action;
    action.actor_stats = c.held;
    action.target_stats = c.held;
    const ActionInputs action_inputs(action);
    EXPECT_EQ(power.evaluate(action_inputs), c.read);
    EXPECT_EQ(action_inputs.target_stat(Id("action_power")), c.read);
    Rng rng(1);
    const ContentInstance instance;
    RuleContext rule(instance, nullptr, c.held, rng);
    rule.opponent_stats = c.held;
    const RuleInputs rule_inputs(rule);
    EXPECT_EQ(power.evaluate(rule_inputs), c.read);
    EXPECT_EQ(rule_inputs.target_stat(Id("action_power")), c.read);
    EXPECT_EQ(stat_of(rule, stat::ACTION_POWER), c.read);
  }
}

// Counts that content grows one by one (hits, revivals) stop at the end of
// the integers; a count stored as a real, or nothing, reads sensibly.
TEST(Formula, ProgressCountsSaturateInsteadOfWrapping) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  struct Case {
    Value stored;  // null: absent
    int64_t read;
    int64_t after;  // the count written back after one more
  };
  const Case cases[] = {{Value(), 0, 1},        {Value(int64_t{4}), 4, 5}, {Value(2.9), 2, 3},
                        {Value(MAX), MAX, MAX}, {Value(1e300), MAX, MAX},  {Value("four"), 0, 1},
                        {Value(NaN), MAX, MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.debug_text());
    ContentInstance instance;
    instance.uid = "i_count";
    if (!c.stored.is_null()) instance.edit_progress().set("hits", c.stored);
    const ContentContext context(instance, nullptr);
    EXPECT_EQ(progress_count(context, "hits"), c.read);
    const EffectRef written = count_up(context, "hits");
    EXPECT_EQ(written->target_uid, "i_count");
    EXPECT_EQ(written->entry_key, Id("hits"));
    EXPECT_EQ(written->entry_value, Value(c.after));
  }
  ContentInstance fresh;
  EXPECT_EQ(progress_count(ContentContext(fresh, nullptr), "rounds", 3),
            3);  // the caller's default when absent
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
      // A formula that only takes away is named by its magnitude.
      {increase(stat::DAMAGE_TAKEN, (tag::TRAVEL * -0.05).as_percent(), pool::DAMAGE_TAKEN), "承受伤害+0%",
       "5%×旅行天赋数"},
      {flat(stat::ARMOR, num(-2) - stat::STRENGTH * 0.1), "护甲-2", "2+10%力量"},
      {flat(stat::ARMOR, num(2) - stat::STRENGTH * 0.1), "护甲+2", "2-10%力量"},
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

// A carrier's entries are flat unless a shape names their target: then they
// take its operation, pool and scope, with the entry as the amount and the
// carrier's term key unless the shape has its own. Entries naming no stat are not terms.
TEST(Terms, ProgressEntriesTakeTheShapeOfTheirTarget) {
  const TermRow shapes[] = {increase(stat::DAMAGE_TAKEN, 0.0, pool::DAMAGE_TAKEN).when(scope::DIRECT),
                            increase(stat::HEALING, 0.0, pool::RECOVERY).keyed("own")};
  const Dict progress{
      {"damage_taken", -0.3}, {"armor", 10.0}, {"healing", 0.6}, {"marker", 1.0}, {"evade_chance", "x"}};
  const std::vector<ValueModifier> shaped = {
      ValueModifier::pool_increase("damage_taken", -0.3, "damage_taken", "carried")
          .when(Query{{"delivery", "direct"}}),
      ValueModifier::flat("armor", 10, "carried"),
      ValueModifier::pool_increase("healing", 0.6, "recovery", "own")};
  EXPECT_EQ(entry_terms(progress, "carried", shapes), shaped);
  const std::vector<ValueModifier> plain = {ValueModifier::flat("damage_taken", -0.3, "carried"),
                                            ValueModifier::flat("armor", 10, "carried"),
                                            ValueModifier::flat("healing", 0.6, "carried")};
  EXPECT_EQ(entry_terms(progress, "carried"), plain);
  EXPECT_EQ(term_line(shaped[0]), "承受伤害-30%");
}

// A scope may require a whole number (the first attack), kept an integer in the query.
TEST(Terms, ScopesHoldTextsFlagsAndWholeNumbers) {
  const Query query = query_of({scope::FIRST_ATTACK, scope::NORMAL_ATTACK, scope::MAGIC_ACTIONS});
  EXPECT_EQ(query,
            (Query{{"attack_index", int64_t{0}}, {"normal_attack", true}, {"action_category", "magic"}}));
  ASSERT_NE(query.find(Id("attack_index")), nullptr);
  EXPECT_TRUE(query.find(Id("attack_index"))->is_int());
  const ValueModifier first =
      multiply(stat::DAMAGE, 3.0).when(scope::equals("attack_index", 1)).make(FormulaInputs());
  EXPECT_TRUE(first.matches(Query{{"attack_index", int64_t{1}}}));
  EXPECT_FALSE(first.matches(Query{{"attack_index", int64_t{0}}}));
  EXPECT_FALSE(first.matches(Query{}));
}

// A scope may ask for a whole number (an action's base cooldown), which a
// boolean or a text would never match; a switch is a flat 1.
TEST(Terms, WholeNumberScopesAndSwitches) {
  const ValueModifier floor =
      minimum(stat::ACTION_COOLDOWN_FLOOR, 1.0).when(scope::equals("base_cooldown", 0)).make(FormulaInputs());
  EXPECT_EQ(floor,
            ValueModifier::minimum("action_cooldown_floor", 1.0).when(Query{{"base_cooldown", int64_t{0}}}));
  EXPECT_TRUE(floor.scope.get(Id("base_cooldown")).is_int());
  // 0, not the flag false
  EXPECT_NE(query_of({scope::equals("base_cooldown", 0)}), query_of({{"base_cooldown"}}));
  EXPECT_EQ(switch_on(stat::HEALING_DISABLED).make(FormulaInputs()),
            ValueModifier::flat("healing_disabled", 1.0));
}

// Terms made once: a constant term is the one made now, and a term that
// reads its owner follows the owner's stats and progress.
TEST(Terms, TermsMadeOnceAreThoseMadeNow) {
  const TermRow constant[] = {flat(stat::ARMOR, 10.0),
                              multiply(stat::DAMAGE, 1.5).when(scope::NORMAL_ATTACK).keyed("own")};
  const TermRow reading[] = {flat(stat::ATK, stat::AGILITY * 0.1), flat(stat::ARMOR, 10.0),
                             increase(stat::HP_MAX, param("share"), pool::ATTRIBUTE)};
  FormulaTestInputs weak, strong;
  weak.stats = {{"agility", 20}};
  weak.progress = Dict{{"share", 0.1}};
  strong.stats = {{"agility", 80}};
  strong.progress = Dict{{"share", 0.4}};
  for (std::span<const TermRow> rows :
       {std::span<const TermRow>(constant), std::span<const TermRow>(reading)}) {
    const MadeTerms made(rows);
    for (const FormulaTestInputs* inputs : {&weak, &strong})
      EXPECT_EQ(made.make(*inputs), make_terms(rows, *inputs));
  }
  const MadeTerms made(reading);
  EXPECT_EQ(made.make(weak)[0].amount, 2);
  EXPECT_EQ(made.make(strong)[0].amount, 8);
  EXPECT_EQ(made.make(strong)[2].amount, 0.4);
}

}  // namespace
}  // namespace wf::content
