// The travel talents that grow on journey cycles: what each answers per
// completed cycle at its owner's counts and travel rate, the rest it keeps,
// and the lines it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/talents/travel_rig.h"
#include "engine/actor_state.h"
#include "engine/game_engine.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/rest_check.h"

namespace wf {
namespace {

using namespace fixtures::harness;

TEST(TravelCycles, EachTalentGrowsByItsCyclesAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    double bonus, steps;
    const char* stat;
    double gain, rest;
  };
  const Case cases[] = {
      {"T66 short of six steps", {Id("T66")}, 0, 5, "intelligence", 0, 5},
      {"T66 six steps, knowledge 1", {Id("T66")}, 0, 6, "intelligence", 3, 0},
      {"T66 two cycles at once", {Id("T66")}, 0, 13, "intelligence", 6, 1},
      {"T66 at the doubled rate", {Id("T66")}, 1, 3, "intelligence", 3, 0},
      {"T64 the primaries, knowledge 1", {Id("T64")}, 0, 6, "strength", 3, 0},
      {"T67 the HP maximum", {Id("T67")}, 0, 6, "hp_max", 60, 0},
      {"T67 the MP maximum", {Id("T67")}, 0, 12, "mp_max", 30, 0},
      {"T67 without T64 grows no primary", {Id("T67")}, 0, 6, "strength", 0, 0},
      {"T67 with T64: travel 2, and T64's own", {Id("T67"), Id("T64")}, 0, 6, "strength", 6 + 3, 0},
      {"T142 agility by the travel count", {Id("T142")}, 0, 2, "agility", 4, 0},
      {"T142 with T183: travel 2, and T183's own", {Id("T142"), Id("T183")}, 0, 1, "agility", 4 + 1, 0},
      {"T142 a half more per step", {Id("T142")}, 0.5, 2, "agility", 6, 0},
      {"T158 short of six steps", {Id("T158")}, 0, 5, "experience", 0, 5},
      {"T158 a fifth of the first level", {Id("T158")}, 0, 6, "experience", 20, 0},
      {"T158 two cycles at once", {Id("T158")}, 0, 12, "experience", 40, 0},
      {"T158 through T142's experience rate", {Id("T158"), Id("T142")}, 0, 6, "experience", 27, 0},
      {"T183 one per step", {Id("T183")}, 0, 3, "agility", 3, 0},
      {"T183 a half more per step", {Id("T183")}, 0.5, 3, "agility", 4, 0.5},
      {"T272 MP per step, travel 1", {Id("T272")}, 0, 2, "mp", 10, 0},
      {"T272 travel 2 with T183", {Id("T272"), Id("T183")}, 0, 1, "mp", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Traveller traveller(c.held, c.bonus);
    ActorState& player = traveller.h.engine().state.actor(PLAYER);
    if (Id(c.stat) == Id("mp")) player.mp = 0;
    auto read = [&] {
      if (Id(c.stat) == Id("experience")) return traveller.h.engine().state.experience;
      return Id(c.stat) == Id("mp") ? player.mp : traveller.h.stat(PLAYER, Id(c.stat));
    };
    const double before = read();
    traveller.walk(c.steps);
    EXPECT_DOUBLE_EQ(read() - before, c.gain);
    EXPECT_DOUBLE_EQ(traveller.rest(c.held.front()), c.rest);
    EXPECT_TRUE(checkpoint_round_trips(traveller.h.engine()));
  }
}

// The base curve of the owner's level, not what its requirement terms make of it.
TEST(TravelCycles, T158GrantsAFifthOfTheBaseRequirementOfTheCurrentLevel) {
  const struct {
    int64_t level;
    double requirement_bonus, gain;
  } cases[] = {{1, 0, 20}, {3, 0, 48}, {10, 0, 272}, {3, 500, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Traveller traveller({Id("T158")}, 0, StatMap{{"experience_requirement", c.requirement_bonus}});
    GameState& state = traveller.h.engine().state;
    state.level = c.level;
    traveller.h.engine().rebuild();
    traveller.walk(6);
    EXPECT_DOUBLE_EQ(state.experience, c.gain);
    EXPECT_EQ(state.level, c.level);
  }
}

// Per cycle a roll for the gold first, then always the search: one pair for
// each cycle, the gold only where its roll came up.
TEST(TravelCycles, T02RollsItsGoldThenSearchesForATradeTalentEachCycle) {
  int with_gold = 0, without_gold = 0;
  for (int64_t seed = 1; seed <= 24; ++seed) {
    Traveller traveller({Id("T02")});
    traveller.h.engine().rng.seed(seed);
    GameEngine& engine = traveller.h.engine();
    const InstanceRef held = engine.state.find_owned(PLAYER, Id("T02"));
    const EffectList effects =
        engine.registry.find(Id("T02"))->on_journey_cycle(Id("steps"), 3, engine.context(*held));
    int searches = 0;
    for (const EffectRef& effect : effects) {
      if (effect->kind == RuleEffect::Kind::GOLD_GAIN) {
        EXPECT_DOUBLE_EQ(effect->amount, 80);
        ++with_gold;
        continue;
      }
      ASSERT_EQ(effect->kind, RuleEffect::Kind::SEARCH);
      EXPECT_EQ(effect->definition_id, Id("trade"));
      EXPECT_EQ(effect->entry_key, Id("travel_trade"));
      EXPECT_DOUBLE_EQ(effect->amount, 0.05);
      ++searches;
    }
    EXPECT_EQ(searches, 3);
    without_gold += 3 - (static_cast<int>(effects.size()) - searches);
  }
  EXPECT_GT(with_gold, without_gold);
  EXPECT_GT(without_gold, 0);
}

// Standing terms on a player with some growth of its own, and gone with the talent.
TEST(TravelCycles, StandingTermsFollowTheTalent) {
  const struct {
    const char* talent;
    const char* stat;
    double held;
  } cases[] = {
      {"T64", "strength_growth", 12},           {"T64", "intelligence_growth", 6},
      {"T64", "physical_block_flat", 30},       {"T64", "magical_block_flat", 30},
      {"T142", "strength_growth", 13 * 1.3},    {"T142", "agility_growth", 3 * 1.3},
      {"T142", "intelligence_growth", 8 * 1.3}, {"T158", "mp_max_growth", 50},
      {"T158", "intelligence_growth", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.talent) + " " + c.stat);
    Traveller traveller({Id(c.talent)}, 0, StatMap{{"strength_growth", 10}, {"intelligence_growth", 5}});
    EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id(c.stat)), c.held);
    traveller.h.run({RuleEffect::remove(traveller.h.engine().state.find_owned(PLAYER, Id(c.talent))->uid)});
    const double own = Id(c.stat) == Id("strength_growth")       ? 10
                       : Id(c.stat) == Id("intelligence_growth") ? 5
                                                                 : 0;
    EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id(c.stat)), own);
  }
}

// A walk's periods only read the run and push tasks, and a search, a gold
// gain, experience short of a level and a level's draws write nothing a
// rebuild reads: a rest left before them holds, and the cycle's progress
// write, which no build reads, rebuilds nothing. A write by hand at the fact
// named shows it: unchecked, the hit points stay unclamped past the cycle's
// write; checked, the engine stops. A loss of no hit points rests nothing:
// the write rebuilds, clamping them.
TEST(TravelCycles, AWalkKeepsTheRestBeforeIt) {
  ResourceRequest none(0, Id("hp"));
  none.operation = ResourceRequest::Operation::LOSE;
  struct Case {
    const char* name;
    EffectList before;  // after a growth, which leaves the run at rest
    Id written_after;   // the kind of fact
    bool rests;
  };
  const Case cases[] = {
      {"a growth", {}, GameFact::STAT_GAINED, true},
      {"a search", {RuleEffect::search(Id("travel"), 0, Id("probe"))}, GameFact::SEARCH_FAILED, true},
      {"gold", {RuleEffect::gold(10)}, GameFact::GOLD_GAINED, true},
      {"experience short of a level", {RuleEffect::experience(1)}, GameFact::EXPERIENCE_GAINED, true},
      {"a level reached", {RuleEffect::experience(100)}, GameFact::LEVELED, true},
      {"lost none", {RuleEffect::resource_change(none)}, GameFact::RESOURCE_LOST, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&](std::string& error) {
      // Short of its interval: the walk writes the cycle's rest and answers nothing.
      Traveller traveller({Id("T66")});
      GameEngine& engine = traveller.h.engine();
      ActorState& player = engine.state.actor(PLAYER);
      const double hp_max = player.stats.value(Id("hp_max"));
      bool written = false;
      const auto connection = engine.fact_published.connect([&](const FactRef& fact) {
        if (fact->kind != c.written_after || written) return;
        written = true;
        player.hp = hp_max + 100;
      });
      EffectList effects{RuleEffect::grow(Id("atk"), 1)};
      effects.insert(effects.end(), c.before.begin(), c.before.end());
      effects.push_back(RuleEffect::advance_journey_cycles(1));
      EXPECT_EQ(engine.begin(effects), Err::OK);
      for (int i = 0; i < 1000 && engine.is_busy(); ++i) engine.pump();
      engine.fact_published.disconnect(connection);
      error = engine.error_message;
      EXPECT_TRUE(written);
      if (error.empty()) {
        EXPECT_DOUBLE_EQ(traveller.rest(Id("T66")), 1);
      }
      return player.hp == hp_max + 100;
    };
    testing_support::expect_rest_shown(play, c.rests);
  }
}

TEST(TravelCycles, TermsAndLinesComeFromTheNumbers) {
  Traveller traveller({Id("T66"), Id("T183"), Id("T272")});
  const double growth = traveller.h.stat(PLAYER, Id("mp_max_growth"));
  traveller.h.run({RuleEffect::remove(traveller.h.engine().state.find_owned(PLAYER, Id("T66"))->uid)});
  EXPECT_DOUBLE_EQ(growth - traveller.h.stat(PLAYER, Id("mp_max_growth")), 8);
  const ContentRegistry& registry = traveller.h.engine().registry;
  EXPECT_EQ(registry.find(Id("T66"))->description_text,
            (std::vector<std::string>{"1. MP上限成长+8。", "2. 每前进6步，智力永久+3×求知天赋数。"}));
  EXPECT_EQ(registry.find(Id("T67"))->description_text,
            (std::vector<std::string>{"1. 每前进6步，HP上限永久+60，MP上限永久+15。",
                                      "2. 持有「行旅见闻」时，每前进6步，三围再永久+3×旅行天赋数。"}));
  EXPECT_EQ(registry.find(Id("T64"))->description_text,
            (std::vector<std::string>{"1. 力量成长+20%，敏捷成长+20%，智力成长+20%。",
                                      "2. 物理固定格挡+30，魔法固定格挡+30。",
                                      "3. 每前进6步，三围永久+3×求知天赋数。"}));
  EXPECT_EQ(
      registry.find(Id("T02"))->description_text,
      (std::vector<std::string>{
          "1. 每前进6步，有80%的几率获得（80×贸易天赋数）金币，并触发一次贸易检定，几率5%×贸易天赋数。"}));
  EXPECT_EQ(registry.find(Id("T142"))->description_text,
            (std::vector<std::string>{"1. 经验获取+35%。", "2. 三围成长各+3，并各提高30%。",
                                      "3. 每前进1步，敏捷永久+2×旅行天赋数。"}));
  EXPECT_EQ(registry.find(Id("T158"))->description_text,
            (std::vector<std::string>{"1. MP上限成长+50，智力成长+3。",
                                      "2. 每前进6步，获得当前等级升级所需基础经验的20%。"}));
  EXPECT_EQ(registry.find(Id("T183"))->description_text,
            (std::vector<std::string>{"1. 每前进1步，敏捷永久+1。"}));
  EXPECT_EQ(registry.find(Id("T272"))->description_text,
            (std::vector<std::string>{"1. 每前进1步，回复（3+2×旅行天赋数）点MP。"}));
}

}  // namespace
}  // namespace wf
