/*
 * Checks how experience turns into levels, and what each level brings: a package of stat growth, a
 * draw chance with its request, and a fact. The Levels fixture replaces growth and draws by fakes
 * that write to f.log, and its herald talent writes the level facts to the same log, so one list
 * shows the order of the whole chain. Its rules talent bends the amounts through flags that the
 * tests set. The last test runs the same level-up with and without the verified mode and compares
 * the encoded checkpoints.
 */
#include "engine/experience_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "content/kit/talent_rows.h"
#include "content/kit/terms.h"
#include "engine/level_curve.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/definition_table.h"
#include "model/values/numeric.h"
#include "platform/value_codec.h"
#include "stats/stat_sheet.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using Kind = RuleEffect::Kind;

// The text keeps the number's type visible: experience is a double and reads 260.0, a level is an
// integer and reads 2. Expected log lines depend on this.
std::string number(const Value& value) {
  return value.debug_text();
}

// A run whose player grows 2 strength and 3 atk per package (atk doubled by a
// growth reward scoped to it), with a herald that logs the level facts.
struct Levels : ::testing::Test {
  // The hooks capture the fixture and read its flags when they are called, so a test can switch
  // them without defining anything again.
  Levels() {
    fixtures::fake_growth_and_draws(f);
    f.scripted("T.herald", {GameFact::EXPERIENCE_GAINED, GameFact::LEVELED, GameFact::LEVEL_CHANGED,
                            GameFact::LEVEL_RESET})
        .on_react = [this](const GameFact& fact, const RuleContext&) {
      // A gain is written as amount/total, a level reached as its number alone, and the other two
      // kinds as previous->new, for example level_reset:3->1.
      const Dict& d = fact.data;
      std::string line = fact.kind.str() + ":";
      if (fact.kind == GameFact::EXPERIENCE_GAINED)
        line += number(d.at("amount")) + "/" + number(d.at("total"));
      else if (fact.kind == GameFact::LEVELED)
        line += number(d.at("level"));
      else
        line += number(d.at("previous_level")) + "->" + number(d.at("level"));
      f.log.push_back(line);
      return EffectList();
    };
    fixtures::Scripted& rules = f.scripted("T.rules", {}, {Phase::EXPERIENCE});
    rules.on_modifiers = [this](const ModifierContext&) {
      // An increase of 1.0 doubles the growth of atk, 3 * (1 + 1) = 6, and the query keeps it off
      // the other stats: strength stays at 2.
      std::vector<ValueModifier> terms = {
          ValueModifier::pool_increase("growth_reward", 1.0, "growth").when(Query{{"stat", "atk"}})};
      if (free_levels) terms.push_back(ValueModifier::override("experience_requirement", 0));
      // Applied last, so a gain of 50 ends at -50, which must count as nothing gained.
      if (draining) terms.push_back(ValueModifier::final_add("experience", -100));
      return terms;
    };
    rules.on_before = [this](Phase, const AdjustmentContext& context) {
      // Each question is recorded, so a test can check both how often the rules were asked and
      // with which data.
      experience_queries.push_back(context.query());
      if (hooks_roll) context.roll(0.5);
      // Null when the gain comes from no kill, so the type is tested before the value is read.
      const Value& critical = context.query().get("kill_critical");
      return critical.is_bool() && critical.as_bool()
                 ? RuleAdjustments{RuleAdjustment::term(
                       ValueModifier::pool_increase("experience", 0.5, "attribute"))}
                 : RuleAdjustments{};
    };
  }
  // Starts a new run on the same fixture, so it can be called once per case. The definitions and
  // f.log carry over; a test that compares the log over several cases has to clear it.
  GameEngine& start() {
    GameEngine& engine = f.start();
    engine.state.player().stats.base = {{"strength_growth", 2}, {"atk_growth", 3}};
    f.own("T.herald");
    f.own("T.rules");
    engine.rebuild();
    return engine;
  }
  // One level's work in the log: its package, draw chance and request, then the fact.
  static std::vector<std::string> level(int value) {
    // Ten growth requests in a fixed order, with armor last. Stats without growth are requested
    // too, with 0, so the list has the same length for any player.
    std::vector<std::string> lines = {"GROW_STAT:strength=2"};
    for (const char* stat : {"agility", "intelligence", "technique", "hp_regeneration", "mp_regeneration"})
      lines.push_back(std::string("GROW_STAT:") + stat + "=0");
    lines.push_back("GROW_STAT:atk=6");
    for (const char* stat : {"hp_max", "mp_max", "armor"})
      lines.push_back(std::string("GROW_STAT:") + stat + "=0");
    lines.insert(lines.end(), {"DRAW_CHANCES:1", "DRAW_REQUEST:1", "leveled:" + std::to_string(value)});
    return lines;
  }

  EngineFixture f;
  // These switch the rules talent: a requirement of zero, a loss of 100 on each gain, and a roll
  // inside the experience question.
  bool free_levels = false;
  bool draining = false;
  bool hooks_roll = false;
  std::vector<Query> experience_queries;
};

TEST(LevelCurve, GrowsWithTheSquareOfTheLevel) {
  // The four points fit 10 * level^2 + 30 * level + 60; level 3 gives 90 + 90 + 60 = 240.
  for (auto [level, requirement] : {std::pair<int64_t, double>{1, 100}, {2, 160}, {3, 240}, {10, 1360}})
    EXPECT_EQ(LevelCurve::next_level_requirement(level), requirement) << level;
}

TEST_F(Levels, GainsRaiseOneLevelPerRequirementMet) {
  struct Case {
    const char* name;
    double gain;
    bool free, drain;
    int64_t level;
    double experience, added;
  };
  // A requirement is subtracted when it is met: 250 - 100 leaves 150, short of the 160 for level
  // 3, while 260 leaves exactly 160 and rises again to 0. Infinite experience, or a requirement of
  // zero, would meet the check forever, so these give one level and leave the experience as it is.
  const Case cases[] = {
      {"past the first level", 250, false, false, 2, 150, 250},
      {"through two levels", 260, false, false, 3, 0, 260},
      {"exactly the requirement", 100, false, false, 2, 0, 100},
      {"infinite experience gives one level", Numeric::INF, false, false, 2, Numeric::INF, Numeric::INF},
      {"a negative gain counts as nothing", -5, false, false, 1, 0, 0},
      {"a gain that is no number counts as infinite", std::nan(""), false, false, 2, Numeric::INF,
       Numeric::INF},
      {"no requirement gives one level and keeps the experience", 50, true, false, 2, 50, 50},
      {"terms below nothing take no experience away", 50, false, true, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are set for each case, since they outlast it, and before start(), so that the
    // first build already has their terms.
    free_levels = c.free;
    draining = c.drain;
    GameEngine& engine = start();
    f.command({RuleEffect::experience(c.gain)});
    EXPECT_EQ(engine.error_message, "");
    EXPECT_EQ(engine.state.level, c.level);
    EXPECT_EQ(engine.state.experience, c.experience);
    // The total counts what was gained, without the requirements paid: 250 here against the 150
    // left after one level.
    EXPECT_EQ(engine.state.total_experience, c.added);
    EXPECT_EQ(engine.state.draw.chances, c.level - 1);
  }
}

TEST_F(Levels, EachLevelIsAnnouncedAfterItsGrowthAndBeforeTheNextCheck) {
  GameEngine& engine = start();
  f.command({RuleEffect::experience(260)});
  // One gain fact for the whole amount comes first. Then the work of level 2 is complete, its fact
  // included, before anything of level 3 begins.
  std::vector<std::string> expected = {"experience_gained:260.0/260.0"};
  for (int value : {2, 3}) {
    std::vector<std::string> lines = level(value);
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(f.log, expected);
  // Two packages of 6 atk each.
  EXPECT_EQ(engine.state.player().stats.permanent.get("atk"), 12);
}

TEST_F(Levels, ADeadPlayerGathersExperienceButRisesOnlyWithALaterGain) {
  GameEngine& engine = start();
  engine.state.player().alive = false;
  f.command({RuleEffect::experience(250)});
  EXPECT_EQ(engine.state.level, 1);
  EXPECT_EQ(engine.state.experience, 250);
  engine.state.player().alive = true;
  // An empty command after the revival changes nothing: 250 experience waits although 100 would be
  // enough. The check belongs to a gain, and a gain of 0 is enough to start it.
  f.command({});
  EXPECT_EQ(engine.state.level, 1);
  f.command({RuleEffect::experience(0)});
  EXPECT_EQ(engine.state.level, 2);
  EXPECT_EQ(engine.state.experience, 150);
}

TEST_F(Levels, LevelChangesRaiseByTasksOrSetTheLevelDirectly) {
  struct Case {
    int64_t count;
    int64_t level;
    double experience;
    std::vector<std::string> log;
  };
  // Rising from 2 by 2 gives the full work of levels 3 and 4, one after the other, and no
  // level_changed fact.
  std::vector<std::string> raised = level(3);
  std::vector<std::string> twice = level(4);
  raised.insert(raised.end(), twice.begin(), twice.end());
  // A count of zero or below sets the level, clears the experience and brings no growth; 2 - 3
  // stops at level 1. A positive count takes the path of ordinary levels and leaves the 30
  // experience alone.
  const Case cases[] = {
      {-3, 1, 0, {"level_changed:2->1"}},
      {0, 2, 0, {"level_changed:2->2"}},
      {2, 4, 30, raised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    GameEngine& engine = start();
    engine.state.level = 2;
    engine.state.experience = 30;
    // Removes the lines of earlier cases; start() leaves them in the log.
    f.log.clear();
    f.command({RuleEffect::change_level(c.count)});
    EXPECT_EQ(engine.state.level, c.level);
    EXPECT_EQ(engine.state.experience, c.experience);
    EXPECT_EQ(f.log, c.log);
  }
}

TEST_F(Levels, AResetKeepsTheTotal) {
  GameEngine& engine = start();
  engine.state.level = 3;
  engine.state.experience = 40;
  engine.state.total_experience = 500;
  // The level and its experience go back to the start, but the 500 gathered in total stay, and the
  // single line in the log shows that no growth is run.
  f.command({RuleEffect::reset_level()});
  EXPECT_EQ(engine.state.level, 1);
  EXPECT_EQ(engine.state.experience, 0);
  EXPECT_EQ(engine.state.total_experience, 500);
  EXPECT_EQ(f.log, std::vector<std::string>{"level_reset:3->1"});
}

TEST_F(Levels, GrowthPackagesStopWhenTheirActorDies) {
  // Replaces the fake growth handler by one that kills the actor at armor, the last stat of a
  // package.
  f.rules->dispatch.set(Kind::GROW_STAT, [this](GameEngine& engine, const EffectRef& effect) {
    f.log.push_back("GROW_STAT:" + effect->stat.str());
    if (effect->stat == Id("armor")) engine.state.actor(effect->actor_id).alive = false;
  });
  GameEngine& engine = start();
  // Three packages would make 30 requests. The death at the tenth ends the work after the first
  // package, and growth given this way does not touch the level.
  f.command({RuleEffect::grant_growth(3)});
  EXPECT_EQ(f.log.size(), 10u);
  EXPECT_EQ(f.log.back(), "GROW_STAT:armor");
  EXPECT_EQ(engine.state.level, 1);
  // Revived so that the next command is judged by its counts of 0 and -2 and not by the death.
  // Both are passed over with a message, and the command itself succeeds.
  engine.state.player().alive = true;
  f.log.clear();
  ASSERT_EQ(f.command({RuleEffect::grant_growth(0), RuleEffect::grant_growth(-2)}), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.passed_over, (std::vector<std::string>{"Passed over: Growth packages of 0",
                                                     "Passed over: Growth packages of -2"}));
}

TEST_F(Levels, AKillsCriticalBlowDecidesTheKillExperience) {
  struct Case {
    const char* name;
    Dict causal;
    double experience;
    Value kill_critical;  // null: not asked
  };
  // A blow counts as a kill by its causal data, through kill or killed. The critical flag of a
  // plain hit is therefore not passed on, and the kill's own kill_critical wins over critical.
  // With the hook's increase of 0.5, a critical kill gives 10 * 1.5 = 15.
  const Case cases[] = {
      {"no kill", {{"critical", true}}, 10, Value()},
      {"a critical kill", {{"kill", true}, {"critical", true}}, 15, true},
      {"the kill's own flag first",
       {{"killed", true}, {"kill_critical", false}, {"critical", true}},
       10,
       false},
      {"a plain kill", {{"kill", true}}, 10, false},
  };
  GameEngine& engine = start();
  // Makes the hook roll during the estimate, so the check on draws below has something to catch.
  hooks_roll = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectRef effect = RuleEffect::experience(10);
    effect->actor_id = "player";
    // The same for all cases, even the one without a kill: the reason is handed to the rules but
    // does not decide whether there was a kill.
    effect->reason = "kill";
    effect->causal = c.causal;
    experience_queries.clear();
    // A copy of the generator. The amount is asked for with true as the last argument, and the
    // engine's own generator must not have moved, roll or no roll.
    const Rng before = engine.rng;
    EXPECT_EQ(ExperienceRules::experience_amount(engine, *effect, true), c.experience);
    EXPECT_EQ(fixtures::draws_between(before, engine.rng), 0);
    // The rules are asked once per amount; a second question could apply their terms twice.
    ASSERT_EQ(experience_queries.size(), 1u);
    const Query& query = experience_queries[0];
    EXPECT_EQ(query.get("reason"), Value("kill"));
    EXPECT_EQ(query.get("kill_critical"), c.kill_critical);
  }
}

// The player's one talent for the level-ups below: of terms alone, with a
// term per level, or with a hook that reads the level undeclared.
constexpr content::TalentRow LEVEL_ROWS[] = {
    {.id = "T.steady", .terms = {content::flat(content::stat::ATK, 4.0)}},
    {.id = "T.leveled", .terms = {content::flat(content::stat::ATK, content::quantity::LEVEL * 3.0)}},
    {.id = "T.hooked",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("atk", 2.0 * static_cast<double>(c.level))};
     }},
};

// Of what the player's build reads, a level-up moves only the level: a build
// whose hooks read none keeps its sheet, its snapshot made again for the new
// level, where the verified mode assembles it beside to agree. One that reads
// the level assembles again.
TEST(LevelUps, KeepABuildThatReadsNoLevelAsAFullAssemblyLeavesIt) {
  // Expected atk at level 3, counting 2 from the strength grown: 4 + 2 = 6 for the steady row, 3 *
  // 3 + 2 = 11 for the term per level, and 2 * 3 + 2 = 8 for the hook.
  struct Case {
    const content::TalentRow* row;
    double atk;  // what it gives at level 3, with the 2 of the strength grown
    bool kept;   // unchecked, its sheet is not assembled again
  };
  const Case cases[] = {{&LEVEL_ROWS[0], 6, true}, {&LEVEL_ROWS[1], 11, false}, {&LEVEL_ROWS[2], 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row->id.text);
    auto play = [&c](bool checked) {
      // Declared before the fixture, so the unchecked mode covers the whole run and ends after the
      // fixture is gone.
      std::optional<testing_support::UncheckedHoldings> unchecked;
      if (!checked) unchecked.emplace();
      EngineFixture f;
      f.content.add(DefinitionTable::make_row<content::RowTalent>(*c.row, nullptr));
      GameEngine& engine = f.start();
      const StatSheet& sheet = engine.state.player().stats;
      engine.state.player().stats.base = {{"strength_growth", 2}};
      engine.rebuild();
      // The value without the talent, at level 1, so that the difference taken later holds just
      // the talent and the growth.
      const double atk = sheet.value("atk");
      f.own(c.row->id.id());
      engine.rebuild();
      EXPECT_EQ(f.command({RuleEffect::change_level(2)}), Err::OK);
      EXPECT_EQ(engine.error_message, "");
      EXPECT_EQ(engine.state.level, 3);
      EXPECT_EQ(engine.build("player")->level, 3);
      // Two levels at 2 strength each; growth reaches the permanent stats whether or not the sheet
      // was kept.
      EXPECT_EQ(sheet.permanent.get("strength"), 4);
      EXPECT_EQ(sheet.value("atk") - atk, c.atk);
      // Assembled last, the sheet holds the recipe of its build; grown since,
      // none. Kept, the inputs took the new level: a rebuild finds them holding.
      EXPECT_EQ(sheet.recipe() == nullptr, c.kept && !checked);
      // A second rebuild with nothing changed must give the same answer. If the kept inputs still
      // held the old level, it would assemble the sheet again.
      engine.rebuild();
      EXPECT_EQ(sheet.recipe() == nullptr, c.kept && !checked);
      return encode_value(engine.capture_checkpoint());
    };
    // Keeping the build is a shortcut and must not show in the result: the run with the verified
    // mode gives the reference, and the unchecked run has to match it byte for byte.
    const Bytes checked = play(true);
    EXPECT_EQ(play(false), checked);
  }
}

}  // namespace
}  // namespace wf
