/*
 * Checks how game facts, modifiers and stat changes turn into the lines a player reads, and how
 * many of those lines the log keeps. The formatter answers with an empty string when a fact is not
 * worth telling, and the log ignores empty lines, so callers can append whatever they get. Amounts
 * are rounded for display before it is decided whether there is anything to say. The last test
 * reads a source's modifiers back from a stat sheet through GameSession.
 */
#include "session/activity_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "fixtures/engine_fixture.h"
#include "session/game_session.h"

namespace wf {
namespace {

using Op = ValueModifier::Operation;

TEST(ActivityLog, KeepsTheNewestHundredLinesAndIgnoresEmptyOnes) {
  ActivityLog log;
  for (int i = 0; i < 101; ++i) log.append("line " + std::to_string(i));
  log.append("");
  std::vector<std::string> lines = log.entries();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.front(), "line 1");
  EXPECT_EQ(lines.back(), "line 100");
}

TEST(ActivityLog, ValuesRoundHalfToEvenAndShowRatiosAsPercent) {
  const double inf = std::numeric_limits<double>::infinity();
  // The ties 2.5 and 3.5 go to the even neighbours 2 and 4. -0.4 must lose its sign and not read
  // "-0", and infinity and NaN share one symbol.
  const std::vector<std::pair<double, std::string>> points = {{2.4, "2"},  {2.5, "2"}, {3.5, "4"},
                                                              {-0.4, "0"}, {inf, "∞"}, {std::nan(""), "∞"}};
  for (const auto& [amount, text] : points) EXPECT_EQ(ActivityLogFormatter::value(amount), text) << amount;
  // The stat id selects the form: as a ratio 0.05 reads 5%, while as a plain amount it would round
  // to 0.
  EXPECT_EQ(ActivityLogFormatter::value(0.05, Id("ratio")), "5%");
}

TEST(ActivityLog, FactLinesFollowTheirTemplates) {
  fixtures::EngineFixture f;
  // Only T1 gets a display name of its own; A1 and E1 show the fixture's default names in the
  // lines below.
  f.scripted(Id("T1")).display_name = "幸运星";
  f.content.define<fixtures::Scripted>(Id("A1")).kind = ContentDefinition::Kind::ACTION;
  f.content.define<fixtures::Scripted>(Id("E1")).kind = ContentDefinition::Kind::ENEMY;
  GameEngine& engine = f.start();
  ActivityLogFormatter formatter;
  // Builds a fact with an optional source definition, which decides whether the line opens by
  // naming what triggered it.
  auto line = [&](const char* kind, Dict data, Id source = Id()) {
    GameFact fact(Id(kind), std::move(data));
    fact.source_definition_id = source;
    return formatter.format_fact(fact, engine.registry, engine.state);
  };
  EXPECT_EQ(line("gold_gained", {{"actor_id", "player"}, {"amount", 12}}, Id("T1")),
            "幸运星天赋触发：获得12金币。");
  // The same fact without a source loses the talent's opening and keeps the rest.
  EXPECT_EQ(line("gold_gained", {{"actor_id", "player"}, {"amount", 12}}), "获得12金币。");
  EXPECT_EQ(line("gold_gained", {{"actor_id", "player"}, {"amount", 0}}), "");
  EXPECT_EQ(line("damage_dealt", {{"actor_id", "player"}, {"target_id", "player"}, {"hp_loss", 0}}), "");
  // Actor and target are both the player, so both places in the template read as "you".
  EXPECT_EQ(line("damage_resolved", {{"evaded", true}, {"target_id", "player"}, {"actor_id", "player"}}),
            "你闪避了你的攻击。");
  // The kind of definition picks the verb: an action is learnt, while the talent in the next check
  // is obtained.
  EXPECT_EQ(line("acquired", {{"actor_id", "player"}, {"id", "A1"}, {"quantity", 1}}), "学会测试A1×1。");
  EXPECT_EQ(line("acquired", {{"actor_id", "player"}, {"id", "T1"}, {"quantity", 1}}), "获得幸运星×1。");
  // This reason is passed over in silence; the unknown one below falls back to a general text
  // about unmet conditions.
  EXPECT_EQ(line("idled", {{"reason", "combat_finished"}}), "");
  EXPECT_EQ(line("idled", {{"reason", "sleepy"}, {"actor_id", "player"}, {"landing", "A1"}}),
            "你未能发动测试A1：条件不足。");
  EXPECT_EQ(line("battle_ended", {{"enemy_id", "E1"}, {"outcome", 0}}), "");
  EXPECT_EQ(line("battle_ended", {{"enemy_id", "E1"}, {"outcome", 1}, {"kill", true}}), "击败测试E1。");
  // A luck check stays silent unless the fact marks it as visible, even when it succeeded.
  EXPECT_EQ(line("luck_checked", {{"success", true}}), "");
  EXPECT_EQ(line("luck_checked", {{"success", true}, {"check_visible", true}}), "幸运检定成功。");
}

// Resources are spelt as the interface spells them, and an amount that would
// be written as 0 is no line at all.
TEST(ActivityLog, ResourceLinesSpellTheirUnitsAndNeverTellOfZero) {
  fixtures::EngineFixture f;
  GameEngine& engine = f.start();
  ActivityLogFormatter formatter;
  auto line = [&](const char* kind, Dict data) {
    return formatter.format_fact(GameFact(Id(kind), std::move(data)), engine.registry, engine.state);
  };
  // Rounding comes first: 0.44 becomes 0 and gives no line, 2.6 becomes 3. For a paid cost each
  // part is judged alone, so 0.3 HP is left out while 5 MP and 2 gold remain, and the line
  // vanishes only when no part is left.
  const struct {
    const char* kind;
    Dict data;
    const char* text;
  } cases[] = {
      {"resource_recovered", {{"target_id", "player"}, {"resource", "hp"}, {"actual", 0.44}}, ""},
      {"resource_recovered", {{"target_id", "player"}, {"resource", "hp"}, {"actual", 15}}, "你恢复15HP。"},
      {"resource_recovered", {{"target_id", "player"}, {"resource", "mp"}, {"actual", 2.6}}, "你恢复3MP。"},
      {"resource_lost", {{"target_id", "player"}, {"resource", "gold"}, {"actual", 4}}, "你失去4金币。"},
      {"resource_lost", {{"target_id", "player"}, {"resource", "hp"}, {"actual", 0.5}}, ""},  // half to even
      {"cost_paid",
       {{"actor_id", "player"}, {"paid", Dict{{"hp", 0.3}, {"mp", 5}, {"gold", 2}}}},
       "支付5MP、2金币。"},
      {"cost_paid", {{"actor_id", "player"}, {"paid", Dict{{"mp", 0.4}}}}, ""},
      {"gold_gained", {{"actor_id", "player"}, {"amount", 0.3}}, ""},
      {"experience_gained", {{"actor_id", "player"}, {"amount", 0.49}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(line(c.kind, c.data), c.text) << c.kind;
  auto gained = [&](double amount) {
    ValueModifier term = ValueModifier::flat(Id("atk"), amount);
    // Limits the bonus to normal attacks, which the line shows as a word in front of the stat.
    term.scope = Query{{Id("normal_attack"), Value(true)}};
    // The fact carries the modifier as a record, so the formatter has to rebuild the term before
    // it can word it.
    return line("stat_gained", {{"actor_id", "player"}, {"modifier", term.to_record()}});
  };
  EXPECT_EQ(gained(0.3), "");
  EXPECT_EQ(gained(3), "你的普攻ATK+3。");
}

TEST(ActivityLog, TermTextsAndAttributeLines) {
  ValueModifier scoped = ValueModifier::pool_increase(Id("damage"), 0.1, Id("damage_type"));
  scoped.operation = Op::INCREASE;
  // Both conditions are spelt out before the label, the damage type first and the normal attack
  // second.
  scoped.scope = Query{{Id("damage_type"), Value("magical")}, {Id("normal_attack"), Value(true)}};
  // Labels are read from the calculation rules, so rewording one there does not break these
  // expectations.
  const std::string label = CalculationRules::standard().profile(Id("damage")).label;
  EXPECT_EQ(ActivityLogFormatter::term_text(scoped), "魔法普攻" + label + "增幅+10%");
  ValueModifier factor = ValueModifier::flat(Id("damage"), 1.25);
  factor.operation = Op::FACTOR;
  // A factor is written with its decimals as a multiplier, not rounded like an amount.
  EXPECT_EQ(ActivityLogFormatter::term_text(factor), label + "倍率×1.25");

  const std::string hp = CalculationRules::standard().profile(Id("hp_max")).label;
  const std::string armor = CalculationRules::standard().profile(Id("armor")).label;
  StatMap before{{Id("hp_max"), 10}, {Id("armor"), 2}};
  StatMap after{{Id("hp_max"), 15}, {Id("armor"), 1}};
  // The differences are 15 - 10 = 5 and 1 - 2 = -1; a fall is worded as a decrease with a positive
  // number.
  EXPECT_EQ(ActivityLogFormatter::attributes(before, after, nullptr),
            "属性变化：你的" + hp + "增长5，" + armor + "降低1。");
  EXPECT_EQ(ActivityLogFormatter::attributes(after, after, nullptr), "");
  // A change too small to be written is left out, and alone it is no line.
  StatMap grown{{Id("hp_max"), 15.3}, {Id("armor"), 3}};
  // HP rises from 15 to 15.3, which rounds to 0 and is dropped; armor rises from 1 to 3 and is
  // told.
  EXPECT_EQ(ActivityLogFormatter::attributes(after, grown, nullptr), "属性变化：你的" + armor + "增长2。");
  EXPECT_EQ(ActivityLogFormatter::attributes(after, StatMap{{Id("hp_max"), 15.3}, {Id("armor"), 1}}, nullptr),
            "");
}

TEST(ActivityLog, TermLinesOfAStatSheet) {
  fixtures::EngineFixture f;
  GameEngine& engine = f.start();
  StatSheet& stats = engine.state.player().stats;
  const std::string uid = "i-source";
  // Sets the operation after construction, since flat() is used here for increases and factors
  // too.
  auto term = [](ValueModifier made, Op op) {
    made.operation = op;
    return made;
  };
  stats.set_source(uid, {term(ValueModifier::override(Id("turn_action_count"), 2), Op::OVERRIDE),
                         term(ValueModifier::flat(Id("item_cooldown"), -1), Op::ADD),
                         term(ValueModifier::flat(Id("evade_probability_cap"), 0.15), Op::ADD),
                         term(ValueModifier::flat(Id("item_cooldown"), 0.5), Op::INCREASE),
                         term(ValueModifier::flat(Id("evade_probability_cap"), 1.5), Op::FACTOR)});
  // Asks by the same uid the terms were stored under and expects one line for each, in the order
  // given.
  Array lines = GameSession::term_lines(stats, uid);
  auto label = [](const char* stat) { return CalculationRules::standard().profile(Id(stat)).label; };
  // The stat decides between plain and percent: -1 for the cooldown, but 0.15 reads +15% for the
  // probability cap. An increase of 0.5 reads +50%, and the factor 1.5 is shown as its gain over
  // 1, also +50%, unlike the ×1.25 that term_text gives for damage.
  EXPECT_EQ(lines, (Array{label("turn_action_count") + "=2", label("item_cooldown") + "-1",
                          label("evade_probability_cap") + "+15%", label("item_cooldown") + "增幅+50%",
                          label("evade_probability_cap") + "倍率+50%"}));
}

}  // namespace
}  // namespace wf
