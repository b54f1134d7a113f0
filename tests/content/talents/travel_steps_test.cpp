// The travel talents that answer the journey as it goes: the search entry
// and its own streak of successes, the talents that add cycles or keep a
// shield, and the retracing talent's budget, count and revival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/talents/travel_rig.h"
#include "content/world/world_run.h"
#include "engine/game_engine.h"
#include "model/contexts/adjustment_context.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/content_registry.h"
#include "model/records/adjustment_phase.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/resource_request.h"
#include "run/draw_state.h"
#include "run/journey_state.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id T01("T01");
const Id T03("T03");

// A fact of the journey or the battle, published as the rules would.
void publish(Traveller& traveller, Id kind, Dict data) {
  traveller.h.run({RuleEffect::publish(std::make_shared<GameFact>(kind, std::move(data)))});
}
void finish_action(Traveller& traveller, const char* category, Id actor = PLAYER) {
  publish(traveller, GameFact::ACTION_FINISHED,
          Dict{{"actor_id", actor}, {"action_id", "harness.strike"}, {"action_category", category}});
}

// The failure streak of one of the entry's search keys, so long that its
// next searches cannot fail.
void sure_searches(Traveller& traveller, Id talent, const char* key) {
  traveller.h.engine().state.draw.prd.set(traveller.held(talent)->uid + "/" + key,
                                          Dict{{"failures", int64_t{1000}}});
}

size_t searches_made(Traveller& traveller, const char* key) {
  size_t made = 0;
  for (Id kind : {GameFact::SEARCH_SUCCEEDED, GameFact::SEARCH_FAILED})
    for (const FactRef& fact : traveller.h.facts(kind))
      if (fact->data.get().at(Id("key")).as_id() == Id(key)) ++made;
  return made;
}

TEST(TravelSearch, SearchesAtItsTravelCountOnEveryStepAtTheCycleRate) {
  const struct {
    std::vector<Id> held;
    double bonus, steps;
    double probability;
    size_t searches;
  } cases[] = {
      {{T01}, 0, 1, 0.015, 1},
      {{T01}, 0, 3, 0.015, 3},
      {{T01, Id("T64"), Id("T66"), Id("T183")}, 0, 1, 0.03, 1},
      {{T01}, 1, 3, 0.015, 6},
      {{T01, T03}, 0, 1, 0.02, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held.size() * 100 + static_cast<size_t>(c.steps));
    Traveller traveller(c.held, c.bonus);
    GameEngine& engine = traveller.h.engine();
    const EffectList searched =
        engine.registry.find(T01)->perform_search(engine.context(*traveller.held(T01)));
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched[0]->kind, RuleEffect::Kind::SEARCH);
    EXPECT_EQ(searched[0]->definition_id, Id("travel"));
    EXPECT_EQ(searched[0]->entry_key, Id("travel_search"));
    EXPECT_DOUBLE_EQ(searched[0]->amount, c.probability);
    traveller.walk(c.steps);
    EXPECT_EQ(searches_made(traveller, "travel_search"), c.searches);
    EXPECT_DOUBLE_EQ(traveller.rest(T01), 0);
  }
}

// Every ninth success of its own step searches, invoked ones included, adds a
// sure bonus search; the bonus and other sources' successes count nothing.
TEST(TravelSearch, TheNinthOwnSuccessAddsABonusSearch) {
  Traveller traveller({T01});
  GameEngine& engine = traveller.h.engine();
  // A success starts the streak afresh: each round is made sure again.
  auto next_round = [&] {
    engine.state.draw.guarantees.clear();
    sure_searches(traveller, T01, "travel_search");
  };
  next_round();
  for (int success = 1; success <= 7; ++success) {
    traveller.walk(1);
    next_round();
    EXPECT_DOUBLE_EQ(traveller.progress(T01, Id("searches")), success);
  }
  EXPECT_TRUE(checkpoint_round_trips(engine));

  // Another source's success of the same key, and a plain search of its own under another key.
  EffectRef foreign = RuleEffect::search(Id("travel"), 1.0, Id("travel_search"));
  foreign->actor_id = PLAYER;
  EffectRef other_key = RuleEffect::search(Id("travel"), 1.0, Id("bonus_travel"));
  GameEngine::assign_origin({other_key}, traveller.held(T01)->uid, PLAYER, {});
  traveller.h.run({foreign, other_key});
  next_round();
  EXPECT_DOUBLE_EQ(traveller.progress(T01, Id("searches")), 7);

  // Searched through the entry by other content: the eighth.
  EffectRef invoked = RuleEffect::invoke_search(T01);
  invoked->actor_id = PLAYER;
  traveller.h.run({invoked});
  next_round();
  EXPECT_TRUE(checkpoint_round_trips(engine));
  EXPECT_DOUBLE_EQ(traveller.progress(T01, Id("searches")), 8);
  EXPECT_EQ(searches_made(traveller, "bonus_travel"), 0u);

  traveller.walk(1);
  EXPECT_EQ(searches_made(traveller, "bonus_travel"), 1u);
  EXPECT_EQ(traveller.h.facts(GameFact::SEARCH_SUCCEEDED).size(), 2u);
  EXPECT_DOUBLE_EQ(traveller.progress(T01, Id("searches")), 0);
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

// Full guarantees (or no travel talent left to offer) skip the search: no
// roll, no fact, and neither the streak nor the count moves.
TEST(TravelSearch, ASkippedSearchChangesNothing) {
  Traveller traveller({T01});
  GameEngine& engine = traveller.h.engine();
  sure_searches(traveller, T01, "travel_search");
  traveller.walk(1);
  ASSERT_DOUBLE_EQ(traveller.progress(T01, Id("searches")), 1);
  engine.state.draw.guarantees.assign(16, Id("travel"));
  const Value streak = engine.state.draw.prd;
  const int64_t rng_state = engine.rng.state();
  traveller.walk(3);
  EXPECT_EQ(searches_made(traveller, "travel_search"), 0u);
  EXPECT_EQ(Value(engine.state.draw.prd), streak);
  EXPECT_EQ(engine.rng.state(), rng_state);
  EXPECT_DOUBLE_EQ(traveller.progress(T01, Id("searches")), 1);
}

// T03 doubles the cycle rate of every travel talent, its own included, and
// grows on its own three-step cycle; remainders carry over.
TEST(TravelSteps, T03DoublesEveryTravelCycle) {
  const struct {
    const char* name;
    std::vector<Id> held;
    double steps;
    const char* stat;   // what grows, if anything
    double gain, rest;  // the first talent's rest
  } cases[] = {
      {"T02 on every third step", {Id("T02"), T03}, 3, nullptr, 0, 0},
      {"T02 short", {Id("T02"), T03}, 2, nullptr, 0, 4},
      {"T03 twice in three steps", {T03}, 3, "hp_max_growth", 300, 0},
      {"T03 MP growth", {T03}, 3, "mp_max_growth", 120, 0},
      {"T03 once in two steps", {T03}, 2, "hp_max_growth", 150, 1},
      {"T03 nothing in one step", {T03}, 1, "hp_max_growth", 0, 2},
      {"T183 two per step", {Id("T183"), T03}, 2, "agility", 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Traveller traveller(c.held);
    const Id stat = c.stat ? Id(c.stat) : Id("hp_max_growth");
    const double before = traveller.h.stat(PLAYER, stat);
    traveller.walk(c.steps);
    if (c.stat) {
      EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, stat) - before, c.gain);
    }
    EXPECT_DOUBLE_EQ(traveller.rest(c.held.front()), c.rest);
  }
}

// A first visit completes every travel cycle once and keeps the rests; a
// visit again, or another actor's, gives nothing.
TEST(TravelSteps, T03CompletesEveryCycleOnAFirstVisit) {
  Traveller traveller({T03, Id("T183"), Id("T66")});
  traveller.walk(1);
  ASSERT_DOUBLE_EQ(traveller.rest(T03), 2);
  ASSERT_DOUBLE_EQ(traveller.rest(Id("T66")), 2);
  auto enter = [&](bool first, Id actor) {
    publish(traveller, GameFact::LOCATION_ENTERED,
            Dict{{"actor_id", actor}, {"location_id", "harness.place"}, {"first", first}});
  };
  const struct {
    bool first;
    Id actor;
    double agility, intelligence, hp_growth;
  } visits[] = {{true, PLAYER, 1, 3, 150}, {false, PLAYER, 0, 0, 0}, {true, ENEMY, 0, 0, 0}};
  for (const auto& v : visits) {
    SCOPED_TRACE(testing::Message() << v.first << " " << v.actor.str());
    const double agility = traveller.h.stat(PLAYER, Id("agility"));
    const double intelligence = traveller.h.stat(PLAYER, Id("intelligence"));
    const double hp_growth = traveller.h.stat(PLAYER, Id("hp_max_growth"));
    enter(v.first, v.actor);
    EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("agility")) - agility, v.agility);
    EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("intelligence")) - intelligence, v.intelligence);
    EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("hp_max_growth")) - hp_growth, v.hp_growth);
    EXPECT_DOUBLE_EQ(traveller.rest(T03), 2);
    EXPECT_DOUBLE_EQ(traveller.rest(Id("T66")), 2);
  }
}

// Every ninth action the owner finishes, auxiliary ones left out, walks nine
// more cycle steps for every travel talent: eighteen at the doubled rate.
TEST(TravelSteps, T03WalksNineStepsOnEveryNinthAction) {
  Traveller traveller({T03, Id("T183")});
  const double agility = traveller.h.stat(PLAYER, Id("agility"));
  for (int action = 1; action <= 8; ++action) finish_action(traveller, "attack");
  finish_action(traveller, "auxiliary");
  finish_action(traveller, "magic", ENEMY);
  EXPECT_DOUBLE_EQ(traveller.progress(T03, Id("actions")), 8);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("agility")), agility);
  EXPECT_TRUE(checkpoint_round_trips(traveller.h.engine()));
  finish_action(traveller, "magic");
  EXPECT_DOUBLE_EQ(traveller.progress(T03, Id("actions")), 0);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("agility")) - agility, 18);
  EXPECT_DOUBLE_EQ(traveller.rest(T03), 0);  // six cycles of three
}

TEST(TravelSteps, T03TermsFollowTheCounts) {
  Traveller traveller({T03, Id("T158")});
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("advance_cycle_bonus")), 1);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("hp_max_growth")), 33 * (2 + 1));
  const double strength = traveller.h.stat(PLAYER, Id("strength"));
  traveller.h.run({RuleEffect::remove(traveller.held(T03)->uid)});
  EXPECT_DOUBLE_EQ(strength - traveller.h.stat(PLAYER, Id("strength")), 721);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("advance_cycle_bonus")), 0);
}

const Id T05("T05");

void recover(Traveller& traveller, const char* resource, double amount, Id target = PLAYER) {
  traveller.h.run({RuleEffect::resource_change(ResourceRequest(amount, Id(resource), target))});
}

// Every advance recovers the owner by both maxima; whatever any recovery of
// its HP or MP brings beyond the maximum adds to the shield.
TEST(TravelSteps, T05KeepsWhatOverflowsAsAShield) {
  const struct {
    const char* name;
    double hp, mp;
    const char* resource;  // nullptr: an advance
    double amount, shield;
  } cases[] = {
      {"an advance at full HP and MP", 1000, 100, nullptr, 0, 1100},
      {"an advance at 400 HP and no MP", 400, 0, nullptr, 0, 400},
      {"50 HP at full", 1000, 100, "hp", 50, 50},
      {"50 HP 10 short of full", 990, 100, "hp", 50, 40},
      {"20 MP 20 short of full", 1000, 80, "mp", 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Traveller traveller({T05});
    ActorState& player = traveller.h.engine().state.actor(PLAYER);
    player.hp = c.hp;
    player.mp = c.mp;
    if (c.resource)
      recover(traveller, c.resource, c.amount);
    else
      publish(traveller, GameFact::ADVANCED, Dict{{"total", int64_t{1}}});
    EXPECT_DOUBLE_EQ(traveller.progress(T05, Id("shield")), c.shield);
    EXPECT_DOUBLE_EQ(player.hp, 1000);
    EXPECT_DOUBLE_EQ(player.mp, 100);
  }
}

// The shield takes damage aimed at its owner, only that, and outlasts the battle.
TEST(TravelSteps, T05ShieldAbsorbsAcrossBattles) {
  Traveller traveller({T05}, 0, {}, true);
  publish(traveller, GameFact::ADVANCED, Dict{{"total", int64_t{1}}});
  ASSERT_DOUBLE_EQ(traveller.progress(T05, Id("shield")), 1100);
  traveller.h.attack(ENEMY, PLAYER, sure_attack(300));
  EXPECT_DOUBLE_EQ(traveller.h.hp_lost(PLAYER), 0);
  EXPECT_DOUBLE_EQ(traveller.progress(T05, Id("shield")), 800);
  const double enemy_hp = traveller.h.hp(ENEMY);
  traveller.h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_DOUBLE_EQ(enemy_hp - traveller.h.hp(ENEMY), 100);
  EXPECT_DOUBLE_EQ(traveller.progress(T05, Id("shield")), 800);
  EXPECT_TRUE(checkpoint_round_trips(traveller.h.engine()));

  traveller.h.win();
  traveller.h.rematch();
  EXPECT_DOUBLE_EQ(traveller.progress(T05, Id("shield")), 800);
  traveller.h.attack(ENEMY, PLAYER, sure_attack(1000));
  EXPECT_DOUBLE_EQ(traveller.h.hp_lost(PLAYER), 200);
  EXPECT_DOUBLE_EQ(traveller.progress(T05, Id("shield")), 0);
}

// The shield is asked only about damage aimed at its owner while it holds a
// balance: the owner's own hits and an empty shield are not set up for it.
TEST(TravelSteps, T05IsAskedOnlyAboutDamageItsShieldMayTake) {
  Traveller traveller({T05});
  const ContentDefinition* t05 = traveller.h.engine().registry.find(T05);
  ASSERT_NE(t05, nullptr);
  const Dict holding{{"shield", 800.0}};
  const Dict empty{{"shield", 0.0}};
  const struct {
    const char* name;
    AdjustmentPhase phase;
    Id from, to;
    const Dict& progress;
    bool asked;
  } cases[] = {
      {"a hit on the owner", AdjustmentPhase::DAMAGE, ENEMY, PLAYER, holding, true},
      {"the owner's own hit", AdjustmentPhase::DAMAGE, PLAYER, ENEMY, holding, false},
      {"a hit on the owner, the shield spent", AdjustmentPhase::DAMAGE, ENEMY, PLAYER, empty, false},
      {"a hit on the owner, no shield yet", AdjustmentPhase::DAMAGE, ENEMY, PLAYER,
       AdjustmentQuestion::NO_PROGRESS, false},
      {"an attack on the owner", AdjustmentPhase::ATTACK, ENEMY, PLAYER, holding, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Query query{{"actor_id", c.from}, {"target_id", c.to}};
    EXPECT_EQ(t05->may_answer(c.phase, AdjustmentQuestion{query, PLAYER, PLAYER, c.progress}), c.asked);
  }
}

// Each completed cycle is one level's growth package, without the level.
TEST(TravelSteps, T05GrowsALevelsWorthOnEveryStep) {
  for (double steps : {1.0, 3.0}) {
    Traveller traveller({T05}, 0, StatMap{{"strength_growth", 4}});
    const double strength = traveller.h.stat(PLAYER, Id("strength"));
    const double growth = traveller.h.stat(PLAYER, Id("strength_growth"));
    EXPECT_DOUBLE_EQ(growth, (4 + 6) * 1.99);
    traveller.walk(steps);
    EXPECT_NEAR(traveller.h.stat(PLAYER, Id("strength")) - strength, growth * steps, 1e-9);
    EXPECT_EQ(traveller.h.engine().state.level, 1);
  }
}

const Id T06("T06");

// Acquired after so many advances, with return points from then on.
void acquire_homeward(Traveller& traveller, int64_t completed_steps) {
  traveller.h.engine().state.completed_steps = completed_steps;
  traveller.h.engine().rebuild();
  EffectRef acquire = RuleEffect::acquire(T06);
  acquire->actor_id = PLAYER;
  traveller.h.run({acquire});
}

// The budget starts at the run's advances and grows by one with each; every
// tenth completed advance adds one to the travel count, which every talent
// of the owner reads (T06's own primaries among them).
TEST(TravelSteps, T06CountsItsReturnAndItsTravels) {
  Traveller traveller({});
  acquire_homeward(traveller, 37);
  EXPECT_DOUBLE_EQ(traveller.progress(T06, Id("return")), 37);
  publish(traveller, GameFact::ADVANCED, Dict{{"total", int64_t{38}}});
  EXPECT_DOUBLE_EQ(traveller.progress(T06, Id("return")), 38);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("strength")), 300 + 100 * 1);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("travel_step_bonus")), 1);
  auto complete = [&](Id actor) {
    publish(traveller, GameFact::ADVANCE_COMPLETED, Dict{{"actor_id", actor}});
  };
  for (int advance = 1; advance <= 9; ++advance) complete(PLAYER);
  complete(ENEMY);
  EXPECT_DOUBLE_EQ(traveller.progress(T06, Id("steps")), 9);
  EXPECT_DOUBLE_EQ(traveller.progress(T06, Id("travel_count")), 0);
  EXPECT_TRUE(checkpoint_round_trips(traveller.h.engine()));
  complete(PLAYER);
  EXPECT_DOUBLE_EQ(traveller.progress(T06, Id("steps")), 0);
  EXPECT_DOUBLE_EQ(traveller.progress(T06, Id("travel_count")), 1);
  EXPECT_EQ(traveller.h.engine().build(PLAYER)->tag_counts.get(Id("travel")), 2);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("strength")), 300 + 100 * 2);

  traveller.h.run({RuleEffect::remove(traveller.held(T06)->uid)});
  EXPECT_EQ(traveller.h.engine().build(PLAYER)->tag_counts.get(Id("travel")), 0);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("strength")), 0);
  EXPECT_DOUBLE_EQ(traveller.h.stat(PLAYER, Id("travel_step_bonus")), 0);
}

// At level 12 a death is undone only with 12 return points or more, and
// costs 12 of them.
TEST(TravelSteps, T06RevivesForItsOwnersLevelInReturnPoints) {
  const struct {
    int64_t points;
    bool revived;
    double left;
  } cases[] = {{11, false, 11}, {12, true, 0}, {40, true, 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    Traveller traveller({}, 0, {}, true);
    acquire_homeward(traveller, 0);
    GameEngine& engine = traveller.h.engine();
    engine.state.level = 12;
    engine.rebuild();
    traveller.h.run({RuleEffect::progress(traveller.held(T06)->uid, Id("return"), Value(c.points))});
    engine.state.actor(PLAYER).mp = 10;
    traveller.h.attack(ENEMY, PLAYER, sure_attack(1e6));
    const ActorState& player = engine.state.actor(PLAYER);
    EXPECT_EQ(player.alive, c.revived);
    EXPECT_DOUBLE_EQ(traveller.progress(T06, Id("return")), c.left);
    if (c.revived) {
      EXPECT_DOUBLE_EQ(player.hp, traveller.h.stat(PLAYER, Id("hp_max")));
      EXPECT_DOUBLE_EQ(player.mp, traveller.h.stat(PLAYER, Id("mp_max")));
      EXPECT_TRUE(engine.state.battle.is_active());
    }
  }
}

// On the road the talent keeps the retracing entry in the first slot, paid
// from its return points; and the steps a travel talent adds count double.
TEST(TravelSteps, T06KeepsTheRetraceEntryOnTheRoad) {
  fixtures::WorldRun run;
  GameEngine& engine = run.start(fixtures::WorldRun::TRAVELLER);
  JourneyState& journey = engine.state.journey;
  journey.route_steps = 12;
  journey.remaining_steps = 28;
  EffectRef acquire = RuleEffect::acquire(T06);
  acquire->actor_id = PLAYER;
  run.harness.run({acquire});
  const std::string talent = engine.state.find_owned(PLAYER, T06)->uid;
  run.harness.run({RuleEffect::progress(talent, Id("return"), Value(int64_t{3}))});
  const std::string entry = engine.state.events.slots[0];
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(engine.state.events.find(entry)->definition_id, Id("event.travel.return"));
  run.command(fixtures::WorldRun::make("event", {entry}));
  run.choose("one");
  EXPECT_EQ(journey.route_steps, 11);
  EXPECT_EQ(engine.state.find_instance(talent)->progress.at("return").as_real(), 2);

  // A step of the road: one more return point, one completed advance toward the travel count.
  run.command(fixtures::WorldRun::make("advance"));
  EXPECT_EQ(engine.state.find_instance(talent)->progress.at("return").as_real(), 3);
  EXPECT_EQ(engine.state.find_instance(talent)->progress.at("steps").as_real(), 1);

  EffectRef added = RuleEffect::add_steps(3);
  GameEngine::assign_origin({added}, talent, PLAYER, {});
  const int64_t remaining = journey.remaining_steps;
  run.harness.run({added});
  EXPECT_EQ(journey.remaining_steps, remaining + 6);
}

TEST(TravelSteps, LinesComeFromTheNumbers) {
  Traveller traveller({});
  const ContentRegistry& registry = traveller.h.engine().registry;
  EXPECT_EQ(registry.find(T01)->description_text,
            (std::vector<std::string>{"1. 每前进1步，触发一次旅行检定，几率1%+0.5%×旅行天赋数。",
                                      "2. 这样的检定每成功9次，再触发一次旅行检定，几率100%。"}));
  EXPECT_EQ(registry.find(T03)->description_text,
            (std::vector<std::string>{"1. 每前进一步，所有旅行天赋多计1步进度。",
                                      "2. HP上限成长+33×旅行天赋数+33×魔法天赋数，三围+721。",
                                      "3. 每前进3步，HP上限成长永久+150，MP上限成长永久+60。",
                                      "4. 首次进入一个地点时，所有旅行天赋各完成一轮前进，已有的进度不变。",
                                      "5. 自身每完成9次辅助行动以外的行动，所有旅行天赋再计9步进度。"}));
  EXPECT_EQ(registry.find(Id("T05"))->description_text,
            (std::vector<std::string>{"1. 经验获取+99%。", "2. 三围成长各+6，并各提高99%。",
                                      "3. 每前进1步，获得一次升级时的成长，但不提升等级。",
                                      "4. 每次前进，回复等同HP上限的HP与等同MP上限的MP。",
                                      "5. HP与MP回复超出上限的部分存为护盾，战斗结束后也不消失。"}));
  EXPECT_EQ(registry.find(Id("T06"))->description_text,
            (std::vector<std::string>{
                "1. 旅行追加前进增幅+1，三围+300+100×旅行天赋数。",
                "2. 获得时，归途等于已走步数；此后每前进一步积攒一点归途。旅途中可以花掉归途回溯。",
                "3. 死亡时，若归途不少于自身等级，花掉等同等级的归途复活：HP与MP回满，减益与持续伤害清除。",
                "4. 每完成10次前进，旅行天赋数增加一个。"}));
}

}  // namespace
}  // namespace wf
