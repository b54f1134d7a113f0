// The travel talents of the road itself: what each answers to an event ended
// without a fight (and not after one), a stage clear, a boss battle's start,
// an event payment and an enemy action, and the kinds of journey experience;
// the terms each stands with, and the lines it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/statuses/talent_sources.h"
#include "fixtures/fixture_event_visits.h"
#include "model/contexts/adjustment_context.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/adjustment_phase.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "run/draw_controller.h"
#include "run/event_offers.h"
#include "run/journey_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Phase = JourneyState::Phase;

const Id EXTRA_TAGS("test.travel_companions");

// The player's talent's progress under the key; null when either is missing.
Value progress_of(ContentHarness& h, Id talent, const char* key) {
  const InstanceRef held = h.engine().state.find_owned(PLAYER, talent);
  const Value* value = held ? held->progress.find(Id(key)) : nullptr;
  return value ? *value : Value();
}

// The player holds the talents, and a stand-in carrying the extra tags.
struct Road {
  explicit Road(std::vector<Id> talents, std::vector<Id> extra_tags = {}, StatMap stats = {},
                std::vector<Id> enemy_actions = {ContentHarness::WAIT}) {
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    h.enemy_actions = std::move(enemy_actions);
    fixtures::stand_in(h, EXTRA_TAGS, std::move(extra_tags));
    h.battle();
    fixtures::hold(h, EXTRA_TAGS);
    for (Id talent : talents) acquire(talent);
  }
  void acquire(Id talent) { h.acquire(talent); }
  std::string uid(Id talent) {
    const InstanceRef held = h.engine().state.find_owned(PLAYER, talent);
    return held ? held->uid : std::string();
  }
  void remove(Id talent) { h.run({RuleEffect::remove(uid(talent))}); }
  void publish(Id kind, Dict data) { h.run({RuleEffect::publish(std::make_shared<GameFact>(kind, data))}); }
  void event_completed(Value combat) {
    publish(GameFact::EVENT_COMPLETED, {{"event_id", "test.event"}, {"combat", combat}});
  }
  void quiet_event() { event_completed(false); }
  void experience(const char* kind, bool first, std::vector<std::string> kinds) {
    Array listed;
    for (const std::string& known : kinds) listed.push_back(known);
    publish(GameFact::JOURNEY_EXPERIENCED,
            {{"actor_id", PLAYER.str()}, {"kind", kind}, {"first", first}, {"kinds", listed}});
  }
  Value progress(Id talent, const char* key) { return progress_of(h, talent, key); }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  // The battle ends, and the next begins as a stage boss's, n advances into the region.
  void boss_battle(int64_t advances, std::vector<Id> experienced = {}) {
    h.win();
    GameState& state = h.engine().state;
    if (!state.battle.pending_rewards.empty()) h.command(GameCommand::make("claim_battle"));
    if (!state.rewards.empty()) h.command(GameCommand::make("rewards_done"));
    JourneyState& journey = state.journey;
    journey.phase = Phase::BOSS;
    journey.region_id = Id("region.old_kingroad");
    journey.nonboss_advances = advances;
    journey.experienced = std::move(experienced);
    h.next_battle(ContentHarness::FOE);
    ASSERT_TRUE(state.battle.is_stage_boss);
  }
  ContentHarness h;
};

const std::vector<Id> TRAVEL_2 = {Id("travel"), Id("travel")};

// The old well of the fixtures on a short road, visited through commands with
// the talents held: the engine's own facts of a paid, quiet visit and of one
// with a fight.
struct WellRoad {
  explicit WellRoad(std::vector<Id> talents) {
    fixtures::EngineFixture& f = h.fixture();
    f.content.add(std::make_unique<FixtureWellEvent>());
    f.content.define<EnemyDefinition>("enemy.well_monster");
    RegionDefinition& hills = f.content.define<RegionDefinition>("region.visit_hills");
    hills.default_steps = 3;
    hills.boss_id = "enemy.well_monster";
    hills.random_event_chance = 0.0;
    auto gate = std::make_shared<RegionLocation>();
    gate->id = "gate";
    hills.locations[gate->id] = gate;
    hills.start_location = "gate";
    GameEngine& engine = h.start();
    for (Id talent : talents) {
      EffectRef acquisition = RuleEffect::acquire(talent);
      acquisition->actor_id = PLAYER;
      h.run({acquisition});
    }
    EXPECT_EQ(engine.start_command(), Err::OK);
    JourneyController::enter_region(engine, "region.visit_hills");
    f.run();
    engine.state.player().gold = 50;
    uid = EventOffers::offer(engine, "event.fixture.well");
    h.command(GameCommand::make("event", {uid}));
  }
  void choose(const char* choice) { h.command(GameCommand::make("choice", {choice})); }
  // A fight choice, its battle's victory set without fighting it.
  void fight_and_win() {
    choose("fight");
    GameState& state = h.engine().state;
    state.pending_battle = Id();
    state.battle.outcome = BattleOutcome::VICTORY;
    ASSERT_EQ(h.fixture().command({}), Err::OK);
  }
  ContentHarness h;
  std::string uid;
};

TEST(TravelEvents, TheEnginesEventFactsReachTheTalents) {
  const std::vector<Id> held = {Id("T68"), Id("T274"), Id("T275"), Id("T277")};
  WellRoad quiet(held);
  quiet.choose("coin");
  quiet.choose("done");
  EXPECT_EQ(progress_of(quiet.h, Id("T274"), "wind"), Value(int64_t{1}));
  // T68's 2 and T277's 20 for the first experience of the region, T275's 8
  EXPECT_DOUBLE_EQ(quiet.h.stat(PLAYER, Id("agility")), 2 * 4 + 20 * 4 + 8 * 4);
  EXPECT_EQ(progress_of(quiet.h, Id("T277"), "journal_kinds"), Value(Array{"other"}));

  // The battle's outcome is set, not fought: no journey experience either.
  WellRoad fought(held);
  fought.fight_and_win();
  fought.choose("done");
  EXPECT_EQ(fought.h.engine().state.events.find(fought.uid), nullptr);
  EXPECT_DOUBLE_EQ(fought.h.stat(PLAYER, Id("agility")), 0);
}

// Terms while held, gone once removed.
TEST(TravelEvents, StandingTermsWhileHeld) {
  struct Case {
    const char* talent;
    std::vector<Id> extra;
    const char* stat;
    double gain;
    double of_before = 0;  // an increase of what the stat was
  };
  const Id travel("travel"), magic("magic");
  const Case cases[] = {
      {"T68", {}, "evade_chance", 0.1},
      {"T69", {}, "strength_growth", 1.5},
      {"T69 travel 4, magic 3: no increase", {travel, travel, travel, magic, magic}, "agility_growth", 1.5},
      {"T69 travel 4, magic 4",
       {travel, travel, travel, magic, magic, magic},
       "agility_growth",
       1.5 + 0.2 * 11.5},
      {"T159", {}, "hp_max_growth", 100},
      {"T205", {}, "magical_penetration_flat", 20},
      {"T205", {}, "intelligence", 35},
      {"T206", {}, "atk", 0, 0.28},
      {"T273", {}, "hp_max_growth", 40},
      {"T274 travel 3", TRAVEL_2, "physical_block_flat", 30},
      {"T274", {}, "hp_max", 0, 0.2},
      {"T275", {}, "intelligence_growth", 3},
      {"T276", {}, "mp_max", 0, 0.3},
      {"T277", {}, "strength_growth", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talent);
    const Id talent(std::string(c.talent).substr(0, std::string(c.talent).find(' ')));
    Road road({}, c.extra,
              {{"strength", 100}, {"intelligence", 100}, {"agility_growth", 10}, {"strength_growth", 0}});
    const double before = road.stat(c.stat);
    road.acquire(talent);
    EXPECT_NEAR(road.stat(c.stat) - before, c.gain + c.of_before * before, 1e-9);
    road.remove(talent);
    EXPECT_NEAR(road.stat(c.stat), before, 1e-9);
  }
}

// Each answers an event ended without a fight once, and an event with a fight
// (or one that does not say) not at all.
TEST(TravelEvents, QuietEventsOnlyAndEachOnce) {
  struct Case {
    const char* talent;
    const char* stat;  // or "hp", "experience", a status id
    double gain;
  };
  const Case cases[] = {
      {"T04", "strength", 3},
      {"T04", "strength_growth", 0.2},  // 2% of 10
      {"T68", "agility", 2},
      {"T160", "experience", 4},  // (3 + 1)% of the 100 that level 1 needs
      {"T205", "status.talent.travel_magic_cost", 1},
      {"T273", "status.talent.event_medicine", 1},
      {"T276", "hp", 100},  // (8 + 2)% of 1000 below 30%
      {"T276", "mp", 13},   // of the 130 its own term makes
  };
  auto read = [](Road& road, const Case& c) {
    const std::string what = c.stat;
    if (what == "hp") return road.h.hp(PLAYER);
    if (what == "mp") return road.h.mp(PLAYER);
    if (what == "experience") return road.h.engine().state.total_experience;
    if (what.starts_with("status.")) return static_cast<double>(road.h.statuses(PLAYER, Id(what)).size());
    return road.stat(c.stat);
  };
  for (const Case& c : cases) {
    for (Value combat : {Value(true), Value(), Value(false)}) {
      SCOPED_TRACE(std::string(c.talent) + " " + c.stat + " combat " + combat.debug_text());
      Road road({Id(c.talent)}, {}, {{"strength_growth", 10}});
      road.h.engine().state.player().hp = 100;
      road.h.engine().state.player().mp = 0;
      const double before = read(road, c);
      road.event_completed(combat);
      const bool quiet = combat.is_bool() && !combat.as_bool();
      EXPECT_NEAR(read(road, c) - before, quiet ? c.gain : 0, 1e-9);
    }
  }
}

// T276 restores nothing at exactly 30%, and only what is low (of 1000 HP and
// the 130 MP its own term makes).
TEST(TravelEvents, T276RestoresOnlyWhatIsBelowThreshold) {
  struct Case {
    double hp, mp, hp_after, mp_after;
  };
  const Case cases[] = {{300, 39, 300, 39}, {299, 130, 399, 130}, {1000, 38, 1000, 51}};
  for (const Case& c : cases) {
    Road road({Id("T276")});
    road.h.engine().state.player().hp = c.hp;
    road.h.engine().state.player().mp = c.mp;
    road.quiet_event();
    EXPECT_DOUBLE_EQ(road.h.hp(PLAYER), c.hp_after) << c.hp;
    EXPECT_DOUBLE_EQ(road.h.mp(PLAYER), c.mp_after) << c.mp;
  }
}

// The magic cost adds up by quiet event; the medicine lasts until the next advance starts.
TEST(TravelEvents, MagicCostAddsUpAndMedicineEndsAtTheNextAdvance) {
  Road road({Id("T205"), Id("T273")});
  road.quiet_event();
  road.quiet_event();
  const EffectInstance* cost = road.h.status(PLAYER, Id("status.talent.travel_magic_cost"));
  ASSERT_NE(cost, nullptr);
  EXPECT_DOUBLE_EQ(cost->progress.find(Id("reduction"))->as_real(), 0.06);
  ASSERT_NE(road.h.status(PLAYER, Id("status.talent.event_medicine")), nullptr);
  road.publish(GameFact::ADVANCE_STARTED, {{"actor_id", PLAYER.str()}});
  EXPECT_EQ(road.h.status(PLAYER, Id("status.talent.event_medicine")), nullptr);
  EXPECT_NE(road.h.status(PLAYER, Id("status.talent.travel_magic_cost")), nullptr);
}

// Fourfold gold only from an event before any fight of it, on top of the
// pooled income increases (T65's 25%).
TEST(TravelEvents, T04MultipliesOnlyQuietEventGold) {
  struct Case {
    const char* reason;
    Value noncombat;
    std::vector<Id> held;
    double gained;
  };
  const std::vector<Id> PICNIC = {Id("T04")}, WITH_CARAVAN = {Id("T04"), Id("T65")};
  const Case cases[] = {{"event", true, PICNIC, 400},       {"event", false, PICNIC, 100},
                        {"reward", true, PICNIC, 100},      {"event", Value(), PICNIC, 100},
                        {"event", true, WITH_CARAVAN, 500}, {"reward", true, WITH_CARAVAN, 125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reason) + " " + c.noncombat.debug_text() + " " +
                 std::to_string(c.held.size()));
    Road road(c.held);
    const double before = road.h.engine().state.player().gold;
    EffectRef gold = RuleEffect::gold(100, true, Id(c.reason));
    if (!c.noncombat.is_null()) gold->parameters.set("noncombat", c.noncombat);
    gold->actor_id = PLAYER;
    road.h.run({gold});
    EXPECT_DOUBLE_EQ(road.h.engine().state.player().gold - before, c.gained);
  }
}

// T65 pays by the trade count, after the income calculation, and asks for a merchant.
TEST(TravelEvents, T65PaysAndCallsAMerchantAtAStageClear) {
  Road road({Id("T65")});
  road.h.engine().state.journey.region_id = Id("region.old_kingroad");
  const double before = road.h.engine().state.player().gold;
  road.publish(GameFact::STAGE_CLEARED, {{"actor_id", PLAYER.str()}, {"region_id", "region.old_kingroad"}});
  EXPECT_DOUBLE_EQ(road.h.engine().state.player().gold - before, 1250);
  EXPECT_EQ(road.h.engine().state.merchant_requests.size(), 1u);
  EXPECT_TRUE(checkpoint_round_trips(road.h.engine()));
}

// From the eighth clear of the run on, the primaries grow by 88% of their base more.
TEST(TravelEvents, T206GrowsMoreFromTheEighthClear) {
  struct Case {
    int64_t earlier_clears;
    double strength_gain;
  };
  // Strength 100 and 50 grown before: the eighth clear adds 88% of the 150.
  for (const Case& c : {Case{6, 88}, Case{7, 88 + 132}}) {
    Road road({Id("T206")}, {}, {{"strength", 100}});
    EffectRef earlier = RuleEffect::grow(Id("strength"), 50);
    earlier->actor_id = PLAYER;
    road.h.run({earlier});
    road.h.engine().state.journey.clear_count = c.earlier_clears + 1;  // this clear included
    road.publish(GameFact::STAGE_CLEARED, {{"actor_id", PLAYER.str()}});
    EXPECT_DOUBLE_EQ(road.stat("strength") - 150, c.strength_gain) << c.earlier_clears;
    const StatMap& grown = road.h.engine().state.player().stats.permanent;
    EXPECT_DOUBLE_EQ(grown.get(Id("hp_max")), 888);
    EXPECT_DOUBLE_EQ(grown.get(Id("mp_max")), 180);
    EXPECT_DOUBLE_EQ(grown.get(Id("atk")), 180);
  }
}

// The owner's direct attacks are evaded more often; others' are not.
TEST(TravelEvents, T206MakesTheOwnersDirectAttacksEvadable) {
  struct Case {
    std::vector<Id> held;
    Id from, to;
    bool evaded_some;
  };
  const Case cases[] = {
      {{Id("T206")}, PLAYER, ENEMY, true}, {{}, PLAYER, ENEMY, false}, {{Id("T206")}, ENEMY, PLAYER, false}};
  for (const Case& c : cases) {
    Road road(c.held);
    int evaded = 0;
    for (int attack = 0; attack < 100; ++attack) {
      AttackRequest request(1);
      request.can_crit = false;
      road.h.attack(c.from, c.to, request);
      for (const FactRef& fact : road.h.facts(GameFact::ATTACK_RESOLVED))
        evaded += fact->attack().hit() ? 0 : 1;
    }
    EXPECT_EQ(evaded > 0, c.evaded_some) << evaded;
    if (c.evaded_some) {
      EXPECT_LT(evaded, 25);
    }
  }
}

// T206 is asked only about its owner's direct attacks, the only ones it answers.
TEST(TravelEvents, T206IsAskedOnlyAboutItsOwnersDirectAttacks) {
  Road road({Id("T206")});
  const ContentDefinition* t206 = road.h.engine().registry.find(Id("T206"));
  ASSERT_NE(t206, nullptr);
  const struct {
    const char* name;
    AdjustmentPhase phase;
    Id from;
    const char* delivery;
    bool asked;
  } cases[] = {
      {"the owner's direct attack", AdjustmentPhase::ATTACK, PLAYER, "direct", true},
      {"the owner's counter", AdjustmentPhase::ATTACK, PLAYER, "counter", false},
      {"the enemy's direct attack", AdjustmentPhase::ATTACK, ENEMY, "direct", false},
      {"the owner's direct damage", AdjustmentPhase::DAMAGE, PLAYER, "direct", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Query query{
        {"actor_id", c.from}, {"target_id", c.from == PLAYER ? ENEMY : PLAYER}, {"delivery", c.delivery}};
    EXPECT_EQ(t206->may_answer(c.phase, AdjustmentQuestion{query, PLAYER, PLAYER}), c.asked);
  }
}

// Three draw chances only the first time in the run; the searches every time.
TEST(TravelEvents, T160DrawChancesOnceARunSearchesEachTime) {
  Road road({});
  DrawState& draw = road.h.engine().state.draw;
  const int64_t chances = draw.chances;
  road.acquire(Id("T160"));
  road.h.put_away_draw();
  EXPECT_EQ(draw.chances - chances, 3);
  EXPECT_EQ(std::count(draw.guarantees.begin(), draw.guarantees.end(), Id("travel")), 3);
  road.remove(Id("T160"));
  draw.guarantees.clear();
  const int64_t second = draw.chances;
  road.acquire(Id("T160"));
  EXPECT_EQ(draw.chances, second);
  EXPECT_EQ(std::count(draw.guarantees.begin(), draw.guarantees.end(), Id("travel")), 3);
}

// The region's advances times the travel count, at a boss battle only.
TEST(TravelEvents, T159BlocksByTheRegionsAdvancesAtABossBattle) {
  Road road({Id("T159")}, TRAVEL_2);
  EXPECT_EQ(road.h.status(PLAYER, Id("status.talent.boss_travel_block")), nullptr);
  road.boss_battle(12);
  EXPECT_DOUBLE_EQ(road.stat("physical_block_flat"), 36);
  EXPECT_DOUBLE_EQ(road.stat("magical_block_flat"), 36);
  road.h.win();
  EXPECT_DOUBLE_EQ(road.stat("physical_block_flat"), 0);
}

// Quiet event payments of a resource store marks; each enemy action spends one
// on a guard against its direct hits; none left, none spent.
TEST(TravelEvents, T274StoresWindMarksAndSpendsOnePerEnemyAction) {
  struct Payment {
    const char* what;
    Dict data;
    int64_t marks;
  };
  const Dict GOLD{{"gold", 10.0}};
  const Payment payments[] = {
      {"gold at a quiet event", {{"reason", "event"}, {"noncombat", true}, {"paid", GOLD}}, 1},
      {"HP at a quiet event", {{"reason", "event"}, {"noncombat", true}, {"paid", Dict{{"hp", 5.0}}}}, 2},
      {"only progress", {{"reason", "event"}, {"noncombat", true}, {"paid", Dict{}}}, 2},
      {"after a fight", {{"reason", "event"}, {"noncombat", false}, {"paid", GOLD}}, 2},
      {"an action's cost", {{"reason", "payment"}, {"paid", GOLD}}, 2},
      {"the enemy's",
       {{"reason", "event"}, {"noncombat", true}, {"paid", GOLD}, {"actor_id", ENEMY.str()}},
       2},
      {"MP at a quiet event", {{"reason", "event"}, {"noncombat", true}, {"paid", Dict{{"mp", 1.0}}}}, 3},
  };
  Road road({Id("T274")}, {}, {}, {ContentHarness::STRIKE});
  for (const Payment& p : payments) {
    Dict data = p.data;
    if (!data.contains(Id("actor_id"))) data.set("actor_id", PLAYER.str());
    road.publish(GameFact::COST_PAID, data);
    EXPECT_EQ(road.progress(Id("T274"), "wind"), Value(p.marks)) << p.what;
  }
  EXPECT_TRUE(checkpoint_round_trips(road.h.engine()));
  struct Action {
    int64_t left;
    double hit;  // 100 less its own 10 block, 5% softer by the one travel talent
  };
  for (const Action& a : {Action{2, 85}, Action{1, 85}, Action{0, 85}, Action{0, 90}}) {
    road.h.spin();
    EXPECT_EQ(road.h.hits_on(PLAYER), std::vector<double>{a.hit});
    EXPECT_EQ(road.progress(Id("T274"), "wind"), Value(a.left));
  }
}

// New kinds in a region grow the primaries; the third grants the route growth once.
TEST(TravelEvents, T275AnswersFirstKindsAndTheThirdOnce) {
  Road road({Id("T275")}, {}, {{"strength_growth", 10}});
  struct Step {
    const char* kind;
    bool first;
    std::vector<std::string> kinds;
    double strength, growth;  // after; the growth of 10 and 3 by 35%
  };
  const Step steps[] = {{"battle", true, {"battle"}, 8, 13},
                        {"battle", false, {"battle"}, 8, 13},
                        {"trade", true, {"battle", "trade"}, 16, 13},
                        {"other", true, {"battle", "trade", "other"}, 24, 13 * 1.35},
                        {"other", false, {"battle", "trade", "other"}, 24, 13 * 1.35}};
  for (const Step& s : steps) {
    road.experience(s.kind, s.first, s.kinds);
    EXPECT_DOUBLE_EQ(road.stat("strength"), s.strength) << s.kind;
    EXPECT_DOUBLE_EQ(road.stat("strength_growth"), s.growth) << s.kind;
  }
  EXPECT_EQ(road.h.statuses(PLAYER, Id("status.talent.route_growth")).size(), 1u);
}

// The journal counts each kind once across regions, and a full one adds a spin.
TEST(TravelEvents, T277JournalsAndRouteGrowth) {
  Road road({Id("T277")}, {}, {{"strength_growth", 10}});
  JourneyState& journey = road.h.engine().state.journey;
  journey.phase = Phase::TRAVEL;
  struct Step {
    const char* kind;
    bool first;
    std::vector<std::string> kinds;
    int64_t collected, journals;
    double strength, growth, spins;  // the growth of 10 and 6 by 33% a kind
  };
  const Step steps[] = {{"battle", true, {"battle"}, 1, 0, 20, 16 * 1.33, 0},
                        {"trade", true, {"battle", "trade"}, 2, 0, 40, 16 * 1.66, 0},
                        {"battle", false, {"battle", "trade"}, 2, 0, 40, 16 * 1.66, 0},
                        {"other", false, {"other"}, 0, 1, 40, 16 * 1.66, 1},
                        {"trade", true, {"other", "trade"}, 1, 1, 60, 16 * 1.66, 1}};
  for (const Step& s : steps) {
    road.experience(s.kind, s.first, s.kinds);
    SCOPED_TRACE(s.kind);
    EXPECT_EQ(road.progress(Id("T277"), "journal_kinds").as_array().size(), static_cast<size_t>(s.collected));
    EXPECT_EQ(road.progress(Id("T277"), "journals"), s.journals ? Value(s.journals) : Value());
    EXPECT_DOUBLE_EQ(road.stat("strength"), s.strength);
    EXPECT_NEAR(road.stat("strength_growth"), s.growth, 1e-9);
    EXPECT_DOUBLE_EQ(road.stat("player_chain_spins"), s.spins);
    EXPECT_TRUE(checkpoint_round_trips(road.h.engine()));
  }
}

// The third kind adds half the travel count in steps, doubled by the travel step bonus.
TEST(TravelEvents, T277AddsStepsAtTheThirdKind) {
  for (double bonus : {0.0, 1.0}) {
    Road road({Id("T277")}, {Id("travel"), Id("travel"), Id("travel"), Id("travel")},
              {{"travel_step_bonus", bonus}});
    road.h.win();
    JourneyState& journey = road.h.engine().state.journey;
    journey.phase = Phase::TRAVEL;
    journey.remaining_steps = 0;
    road.experience("trade", true, {"battle", "trade"});
    EXPECT_EQ(journey.remaining_steps, 0);
    road.experience("other", true, {"battle", "trade", "other"});
    EXPECT_EQ(journey.remaining_steps, bonus == 0 ? 2 : 4);
  }
}

// A boss battle in a region of two kinds, travel 5: 47% of both maxima and two spins.
TEST(TravelEvents, T277OpensABossBattleByTheKindsMet) {
  Road road({Id("T277")}, {Id("travel"), Id("travel"), Id("travel"), Id("travel")});
  const double spins = road.stat("player_chain_spins");
  road.h.engine().state.player().hp = 100;
  road.h.engine().state.player().mp = 0;
  road.boss_battle(3, {Id("battle"), Id("trade")});
  EXPECT_DOUBLE_EQ(road.h.hp(PLAYER), 100 + 470);
  EXPECT_DOUBLE_EQ(road.h.mp(PLAYER), 47);
  EXPECT_DOUBLE_EQ(road.stat("player_chain_spins") - spins, 2);
}

// Draws offer each to the player until it is owned; the journal talent comes
// only from its recipe, as every talent above SSR.
TEST(TravelEvents, TheTravelPoolOffersEachUntilOwned) {
  const char* ids[] = {"T04",  "T65",  "T68",  "T69",  "T159", "T160",
                       "T205", "T206", "T273", "T274", "T275", "T276"};
  Road road({});
  const std::vector<Id> pool = DrawController::pool(road.h.engine(), false, Id("travel"));
  for (const char* id : ids) EXPECT_NE(std::find(pool.begin(), pool.end(), Id(id)), pool.end()) << id;
  EXPECT_EQ(std::find(pool.begin(), pool.end(), Id("T277")), pool.end());
  road.acquire(Id("T68"));
  const std::vector<Id> after = DrawController::pool(road.h.engine(), false, Id("travel"));
  EXPECT_EQ(std::find(after.begin(), after.end(), Id("T68")), after.end());
}

// The numbers, tag counts and the region's kinds are the row's; the wind marks
// of the instance described show as they stand.
TEST(TravelEvents, LinesComeFromTheNumbers) {
  Road road({});
  const ContentRegistry& registry = road.h.engine().registry;
  using Lines = std::vector<std::string>;
  EXPECT_EQ(registry.find(Id("T160"))->description_text,
            (Lines{"1. 获得时进行3次必定成功的旅行检定；本次旅途中第一次获得时，另得3次抽卡机会。",
                   "2. 事件未经战斗结束时，获得下一级所需经验的3%+1%×旅行天赋数。"}));
  EXPECT_EQ(
      registry.find(Id("T206"))->description_text,
      (Lines{"1. ATK+28%。", "2. 每通关一章，HP上限永久+888，MP上限与ATK各永久+180，三围各永久+88。",
             "3. 从本次旅途的第8次通关起，每次通关时三围另外各永久增加通关前自身基础值（含永久增加）的88%。",
             "4. 自身的直接攻击额外有8%的几率被闪避。"}));
  EXPECT_EQ(registry.find(Id("T274"))->description_text[2],
            "3. 在未经战斗的事件中付出HP、MP或金币时，得一枚风印（现有0枚）。");
  EXPECT_EQ(registry.find(Id("T277"))->description_text[5],
            "6. 首领战开始时，回复HP上限与MP上限的20%+3%×旅行天赋数+6%×本区域见闻种类数，"
            "本场战斗每回合多转（本区域见闻种类数）转。");
}

}  // namespace
}  // namespace wf
