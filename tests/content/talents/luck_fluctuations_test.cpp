// The luck talents of fluctuations: each term takes its bound on a great
// outcome and a step of its range otherwise, keeps its value through loss and
// checkpoints, and the two talents that bend every roll of the player; T185's
// own selection, T349's checks and doubled event rewards, and T355's gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/talents/luck_rig.h"
#include "engine/game_engine.h"
#include "engine/luck_rules.h"
#include "fixtures/progression_fixture.h"
#include "fixtures/run_walker.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/luck_result.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "platform/value_codec.h"
#include "run/draw_state.h"
#include "run/event_instance.h"
#include "run/event_offers.h"
#include "run/event_reward_context.h"
#include "run/event_state.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/content_ids.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id GREAT_SUCCESS = LuckRules::GREAT_SUCCESS;
const Id GREAT_FAILURE = LuckRules::GREAT_FAILURE;
const Id ORDINARY = LuckRules::ORDINARY;

// The player holding the talents, with plain luck talents beside them; in
// battle the enemy strikes.
struct Fortune : LuckHolder {
  explicit Fortune(std::vector<Id> talents, size_t fillers = 0, StatMap stats = {}, bool in_battle = false)
      : LuckHolder(std::move(talents), fillers, std::move(stats), in_battle, {ContentHarness::STRIKE}) {}
  // A multiplier such as a cost or the damage taken, as it applies to a base of 1.
  double factor(const char* name, const Query& query = Query()) {
    return h.engine().state.player().stats.evaluate(Id(name), 1.0, query).result;
  }
  // A journey step's fortune with the outcome, at the player's luck.
  void roll(Id outcome) {
    const double luck = stat("luck");
    const double great = std::clamp(1 + luck, 0.0, 100.0), bad = std::clamp(1 - luck, 0.0, 100.0);
    if (outcome == GREAT_SUCCESS) {
      ASSERT_GT(great, 0);
      next_draw(0, great / 200);
    } else if (outcome == GREAT_FAILURE) {
      ASSERT_GT(bad, 0);
      next_draw(1 - bad / 200, 1);
    } else {
      next_draw((great + 0.1) / 100, (99.9 - bad) / 100);
    }
    fixtures::run_as_command(h.fixture(), [this] { LuckRules::advance(h.engine(), nullptr); });
    ASSERT_EQ(h.engine().state.luck_outcome, outcome);
  }
  const Value* value(Id talent, const char* key) {
    const Value* values = h.engine().state.luck_values.find(talent);
    return values && values->is_dict() ? values->as_dict().find(Id(key)) : nullptr;
  }
};

Query query(Dict entries) {
  Query made;
  for (const auto& [key, value] : entries) made.set(key.as_id(), value);
  return made;
}

const Query MAGIC = query({{"action_category", "magic"}});
const Query FIRST_ACTION = query({{"delivery", "direct"}, {"enemy_action_index", 1}});

// Each term at its upper bound after a great success and at its lower bound
// after a great failure; with scale -1 the larger value is the better one.
TEST(LuckFluctuations, EachTermTakesItsBoundOnAGreatOutcome) {
  struct Case {
    const char* name;
    std::vector<Id> talents;
    double luck;  // the base that brings the player's luck to 0
    const char* stat;
    Query scope;  // with a scope, the factor on a base of 1
    double success, failure;
  };
  const Case cases[] = {
      {"T185 strength", {Id("T185")}, 0, "strength", {}, 30, -20},
      {"T185 agility", {Id("T185")}, 0, "agility", {}, 30, -20},
      {"T185 intelligence", {Id("T185")}, 0, "intelligence", {}, 30, -20},
      {"T252", {Id("T252")}, -1, "purchase_discount", {}, 0.07, -0.03},
      {"T338 during the enemy's first action", {Id("T338")}, -1, "damage_taken", FIRST_ACTION, 0.55, 1.15},
      {"T340", {Id("T340")}, -2, "equipment_amplification", {}, 0.4, -0.1},
      {"T341", {Id("T341")}, 0, "intelligence_growth", {}, 4, -1},
      {"T342", {Id("T342")}, 2, "mp_cost", MAGIC, 0.6, 1.2},
      // T348 turns its own great failure of -0.5 into +0.5.
      {"T348", {Id("T348")}, 5, "mp_cost", MAGIC, 0.25, 0.5},
      {"T355", {Id("T355")}, -2, "gold_income", query({{"reason", "event"}}), 1.6, 0.8},
      // While T348 is held and T349 is not, a great failure gives +20.
      {"T185 beside T348", {Id("T185"), Id("T348")}, 5, "agility", {}, 30, 20},
  };
  for (const Case& c : cases) {
    for (Id outcome : {GREAT_SUCCESS, GREAT_FAILURE}) {
      SCOPED_TRACE(std::string(c.name) + " " + outcome.str());
      Fortune fortune(c.talents, 0, {{"luck", c.luck}, {"strength", 0}, {"agility", 0}, {"intelligence", 0}});
      ASSERT_NEAR(fortune.stat("luck"), 0, 1e-9);
      fortune.roll(outcome);
      const double measured = c.scope.empty() ? fortune.stat(c.stat) : fortune.factor(c.stat, c.scope);
      EXPECT_NEAR(measured, outcome == GREAT_SUCCESS ? c.success : c.failure, 1e-9);
      EXPECT_TRUE(checkpoint_round_trips(fortune.h.engine()));
    }
  }
}

// The first values are rolled at acquisition, a step of the range; they stay
// through the talent's loss, which takes its term, and a later copy keeps
// them until the next step replaces them.
TEST(LuckFluctuations, ValuesAreRolledAtAcquisitionAndOutliveTheTalent) {
  struct Case {
    Id talent;
    const char* key;
    const char* stat;
    double low, high, step;
  };
  const Case cases[] = {
      {Id("T252"), "discount", "purchase_discount", -0.03, 0.07, 0.01},
      {Id("T341"), "growth", "intelligence_growth", -1, 4, 1},
      {Id("T185"), "three_attributes", "strength", -20, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talent.str());
    Fortune fortune({}, 0, {{"strength", 0}});
    fortune.gain(c.talent);
    const Value* first = fortune.value(c.talent, c.key);
    ASSERT_NE(first, nullptr);
    const double rolled = first->as_real();
    EXPECT_GE(rolled, c.low);
    EXPECT_LE(rolled, c.high);
    const double steps = (rolled - c.low) / c.step;
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
    EXPECT_NEAR(fortune.stat(c.stat), rolled, 1e-9);

    fortune.lose(c.talent);
    EXPECT_NEAR(fortune.stat(c.stat), 0, 1e-9);
    ASSERT_NE(fortune.value(c.talent, c.key), nullptr);
    const int64_t generator = fortune.h.engine().rng.state();
    fortune.gain(c.talent);
    EXPECT_EQ(fortune.h.engine().rng.state(), generator);
    EXPECT_DOUBLE_EQ(fortune.value(c.talent, c.key)->as_real(), rolled);
    EXPECT_NEAR(fortune.stat(c.stat), rolled, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(fortune.h.engine()));
  }
}

TEST(LuckFluctuations, T342AndT348RollTheirMagicCostsApart) {
  Fortune fortune({Id("T342"), Id("T348")}, 0, {{"luck", 7}});
  fortune.roll(ORDINARY);
  const Value* own = fortune.value(Id("T342"), "magic_cost");
  const Value* other = fortune.value(Id("T348"), "magic_cost");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(other, nullptr);
  // T348 inverts negative values of both.
  EXPECT_GE(own->as_real(), 0);
  EXPECT_GE(other->as_real(), 0);
  EXPECT_NEAR(fortune.factor("mp_cost", MAGIC), 1 - own->as_real() - other->as_real(), 1e-9);
  EXPECT_NEAR(fortune.factor("mp_cost", query({{"action_category", "attack"}})), 1, 1e-9);
}

// Direct damage to the owner is cut from the start of the enemy's first
// action of each battle until its second begins.
TEST(LuckFluctuations, T338CutsOnlyTheEnemysFirstActionOfEachBattle) {
  Fortune fortune({Id("T338")}, 0, {{"luck", -1}}, true);
  fortune.roll(GREAT_SUCCESS);
  EXPECT_NEAR(fortune.factor("damage_taken", query({{"delivery", "direct"}, {"enemy_action_index", 2}})), 1,
              1e-9);
  const std::pair<const char*, double> turns[] = {{"first action", 55}, {"second action", 100}};
  for (const auto& [name, lost] : turns) {
    SCOPED_TRACE(name);
    fortune.h.spin();
    EXPECT_NEAR(fortune.h.hp_lost(PLAYER), lost, 1e-6);
  }
  EXPECT_TRUE(checkpoint_round_trips(fortune.h.engine()));
}

// k = 25 + 4 × C is fixed at the build; luck is read live.
TEST(LuckFluctuations, T348BlocksByNegativeLuck) {
  const std::pair<double, double> cases[] = {{-10, 370}, {0, 0}, {3, 0}};
  for (const auto& [luck, block] : cases) {
    SCOPED_TRACE("luck " + std::to_string(luck));
    Fortune fortune({Id("T348")}, 2, {{"luck", luck + 5}});
    EXPECT_NEAR(fortune.stat("luck"), luck, 1e-9);
    EXPECT_NEAR(fortune.stat("mp_max_growth"), 80 + 8 * 3, 1e-9);
    EXPECT_NEAR(fortune.stat("physical_block_flat"), block, 1e-9);
    EXPECT_NEAR(fortune.stat("magical_block_flat"), block, 1e-9);
  }
}

TEST(LuckFluctuations, T349AmplifiesPositiveValuesAndItsOwnIncrease) {
  // C = 4: positive values are tripled (1 + 1 + 0.25 × 4).
  const std::pair<Id, double> cases[] = {{GREAT_SUCCESS, 29.97}, {GREAT_FAILURE, 2.97}};
  for (const auto& [outcome, increase] : cases) {
    SCOPED_TRACE(outcome.str());
    Fortune fortune({Id("T349"), Id("T185")}, 2, {{"luck", -16}, {"strength", 10}});
    EXPECT_NEAR(fortune.stat("luck"), 0, 1e-9);
    EXPECT_NEAR(fortune.stat("luck_positive_amplification"), 2, 1e-9);
    EXPECT_NEAR(fortune.stat("strength_growth"), 12 + 2 * 4, 1e-9);
    fortune.roll(outcome);
    EXPECT_NEAR(fortune.value(Id("T349"), "primary_amplification")->as_real(), increase, 1e-9);
    // T185's great failure of -20 stays negative without T348.
    const double flat = outcome == GREAT_SUCCESS ? 90 : -20;
    EXPECT_NEAR(fortune.value(Id("T185"), "three_attributes")->as_real(), flat, 1e-9);
  }
}

TEST(LuckFluctuations, T349TriesEveryCheckThriceAndPassesEventChecks) {
  Fortune fortune({Id("T349")}, 0, {{"luck", -13}});
  const LuckResult plain = LuckRules::preview(30, Id("test"), fortune.h.engine(), PLAYER);
  EXPECT_EQ(plain.choices, 3);
  EXPECT_FALSE(plain.luck_guaranteed);
  EXPECT_NEAR(plain.probability, (1 - std::pow(0.7, 3)) * 100, 1e-9);
  const LuckResult event = LuckRules::preview(30, Id("test"), fortune.h.engine(), PLAYER, Id("event"));
  EXPECT_TRUE(event.luck_guaranteed);
  EXPECT_NEAR(event.probability, 100, 1e-9);
  const int64_t generator = fortune.h.engine().rng.state();
  EXPECT_TRUE(LuckRules::evaluate(0, Id("test"), fortune.h.engine(), PLAYER, Id("event")).success);
  EXPECT_EQ(fortune.h.engine().rng.state(), generator);
}

// Growth by (50 + 10 × C) × (1 + |luck|) on the owner's great fortunes and
// passed event checks; only a great fortune readies the doubled event reward.
TEST(LuckFluctuations, T349GrowsThePrimariesOnGreatFortunesAndPassedEventChecks) {
  struct Case {
    const char* name;
    Id kind;
    Dict data;
    double growth;
    bool ready;
  };
  const Case cases[] = {
      {"great success at luck -2", GameFact::FORTUNE_ROLLED,
       Dict{{"actor_id", PLAYER}, {"outcome", "great_success"}, {"luck", -2.0}}, 270, true},
      {"ordinary", GameFact::FORTUNE_ROLLED,
       Dict{{"actor_id", PLAYER}, {"outcome", "ordinary"}, {"luck", 2.0}}, 0, false},
      {"great failure", GameFact::FORTUNE_ROLLED,
       Dict{{"actor_id", PLAYER}, {"outcome", "great_failure"}, {"luck", 2.0}}, 0, false},
      {"own event check passed at luck 1", GameFact::LUCK_CHECKED,
       Dict{{"actor_id", PLAYER}, {"purpose", "event"}, {"success", true}, {"luck", 1.0}}, 180, false},
      {"own event check failed", GameFact::LUCK_CHECKED,
       Dict{{"actor_id", PLAYER}, {"purpose", "event"}, {"success", false}, {"luck", 1.0}}, 0, false},
      {"a check of another purpose", GameFact::LUCK_CHECKED,
       Dict{{"actor_id", PLAYER}, {"purpose", "battle"}, {"success", true}, {"luck", 1.0}}, 0, false},
      {"another's event check", GameFact::LUCK_CHECKED,
       Dict{{"actor_id", ENEMY}, {"purpose", "event"}, {"success", true}, {"luck", 1.0}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // C = 4.
    Fortune fortune({Id("T349")}, 3, {{"strength", 0}, {"agility", 0}, {"intelligence", 0}});
    fortune.h.tell(c.kind, c.data);
    for (const char* primary : {"strength", "agility", "intelligence"})
      EXPECT_NEAR(fortune.h.engine().state.player().stats.permanent.get(Id(primary), 0), c.growth, 1e-9)
          << primary;
    const Value* ready = fortune.held(Id("T349"))->progress.find(Id("event_reward_ready"));
    EXPECT_EQ(ready != nullptr && ready->as_bool(), c.ready);
    EXPECT_TRUE(checkpoint_round_trips(fortune.h.engine()));
  }
}

// A non-combat event's rewards, each with the event's reward context.
struct Event {
  explicit Event(const char* uid, bool luck_success = false) {
    event->definition_id = Id("event.test");
    event->uid = uid;
    context->event = event;
    context->noncombat = true;
    context->luck_success = luck_success;
  }
  // The gold and the experience the player gained from a reward of 100 each.
  std::pair<double, double> pay(Fortune& fortune) {
    const double gold = fortune.h.engine().state.player().gold;
    EffectList rewards = {RuleEffect::gold(100), RuleEffect::experience(100)};
    for (EffectRef& reward : rewards) {
      reward->actor_id = PLAYER;
      reward->event_context = context;
    }
    fortune.h.run(rewards);
    const std::vector<FactRef> gains = fortune.h.facts(GameFact::EXPERIENCE_GAINED);
    return {fortune.h.engine().state.player().gold - gold,
            gains.empty() ? 0.0 : gains.front()->data.at(Id("amount")).as_real()};
  }
  std::shared_ptr<EventInstance> event = std::make_shared<EventInstance>();
  std::shared_ptr<EventRewardContext> context = std::make_shared<EventRewardContext>();
};

TEST(LuckFluctuations, T349DoublesTheEventAfterAGreatFortuneOnceAndEachLuckySuccess) {
  Fortune fortune({Id("T349")}, 0, {{"luck", -13}});
  const std::pair<double, double> plain = Event("i90000001").pay(fortune);
  ASSERT_GT(plain.first, 0);
  ASSERT_GT(plain.second, 0);
  fortune.h.tell(GameFact::FORTUNE_ROLLED,
                 Dict{{"actor_id", PLAYER}, {"outcome", "great_success"}, {"luck", 0.0}});
  EXPECT_TRUE(checkpoint_round_trips(fortune.h.engine()));

  // The readied event is doubled for both its rewards, and stays so.
  Event readied("i90000002");
  const std::pair<double, double> doubled = readied.pay(fortune);
  EXPECT_NEAR(doubled.first, 2 * plain.first, 1e-9);
  EXPECT_NEAR(doubled.second, 2 * plain.second, 1e-9);
  EXPECT_DOUBLE_EQ(readied.event->reward_multiplier, 2.0);
  EXPECT_FALSE(fortune.held(Id("T349"))->progress.at(Id("event_reward_ready")).as_bool());
  EXPECT_NEAR(readied.pay(fortune).first, 2 * plain.first, 1e-9);

  // The next event is plain again, unless its luck check succeeded.
  EXPECT_NEAR(Event("i90000003").pay(fortune).first, plain.first, 1e-9);
  EXPECT_NEAR(Event("i90000004", true).pay(fortune).first, 2 * plain.first, 1e-9);
}

// T355 after paying 2,500 gold: a great fortune turns two thousands into
// luck, up or down, and leaves 500; an ordinary one waits.
TEST(LuckFluctuations, T355TurnsThousandsOfSpentGoldIntoLuckAtGreatFortunes) {
  struct Case {
    const char* name;
    std::vector<std::pair<Id, Dict>> facts;
    double luck;
    double stored;
  };
  const Dict paid = {{"actor_id", PLAYER}, {"paid", Dict{{"gold", 2500.0}}}};
  const Dict great = {{"actor_id", PLAYER}, {"outcome", "great_success"}};
  const Dict bad = {{"actor_id", PLAYER}, {"outcome", "great_failure"}};
  const Dict ordinary = {{"actor_id", PLAYER}, {"outcome", "ordinary"}};
  const Case cases[] = {
      {"paid, then a great success",
       {{GameFact::COST_PAID, paid}, {GameFact::FORTUNE_ROLLED, great}},
       2,
       500},
      {"paid, then a great failure", {{GameFact::COST_PAID, paid}, {GameFact::FORTUNE_ROLLED, bad}}, -2, 500},
      {"paid, then an ordinary fortune",
       {{GameFact::COST_PAID, paid}, {GameFact::FORTUNE_ROLLED, ordinary}},
       0,
       2500},
      {"lost 999 and paid 1",
       {{GameFact::RESOURCE_LOST, Dict{{"target_id", PLAYER}, {"resource", "gold"}, {"actual", 999.0}}},
        {GameFact::COST_PAID, Dict{{"actor_id", PLAYER}, {"paid", Dict{{"gold", 1.0}}}}},
        {GameFact::FORTUNE_ROLLED, great}},
       1,
       0},
      {"999 is not a thousand",
       {{GameFact::RESOURCE_LOST, Dict{{"target_id", PLAYER}, {"resource", "gold"}, {"actual", 999.0}}},
        {GameFact::FORTUNE_ROLLED, great}},
       0,
       999},
      {"the enemy's payment and another resource",
       {{GameFact::COST_PAID, Dict{{"actor_id", ENEMY}, {"paid", Dict{{"gold", 5000.0}}}}},
        {GameFact::COST_PAID, Dict{{"actor_id", PLAYER}, {"paid", Dict{{"mp", 5000.0}}}}},
        {GameFact::FORTUNE_ROLLED, great}},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fortune fortune({Id("T355")}, 0, {{"luck", 0}});
    for (const auto& [kind, data] : c.facts) {
      fortune.h.tell(kind, data);
      EXPECT_TRUE(checkpoint_round_trips(fortune.h.engine()));
    }
    EXPECT_NEAR(fortune.stat("luck"), 2 + c.luck, 1e-9);
    const Value* stored = fortune.held(Id("T355"))->progress.find(Id("spent_gold"));
    EXPECT_NEAR(stored ? stored->as_real() : 0.0, c.stored, 1e-9);
  }
}

// Its own selection rolls 50% for recipe.T184.selected; outside battle the
// next settle turns T185 into T184, unless T184 is already held.
TEST(LuckFluctuations, T185sOwnSelectionMayReserveItsWayIntoT184) {
  struct Case {
    const char* name;
    Dict selected;
    double low, high;  // the roll's draw, in percent
    bool holds_fate;
    bool becomes_fate;
  };
  const Dict own = {{"id", "T185"}, {"actor_id", PLAYER}};
  const Case cases[] = {
      {"draw just under 50%", own, 49.9, 49.9999, false, true},
      {"draw just over", own, 50.0001, 50.1, false, false},
      {"another talent selected", Dict{{"id", "T252"}, {"actor_id", PLAYER}}, 0, 1, false, false},
      {"T184 already held", own, 0, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fortune fortune({Id("T185")});
    if (c.holds_fate) fortune.gain(Id("T184"));
    fortune.next_draw(c.low / 100, c.high / 100);
    fortune.h.tell(GameFact::TALENT_SELECTED, c.selected);
    EXPECT_TRUE(fortune.h.engine().state.recipe_reservations.empty());
    EXPECT_EQ(fortune.held(Id("T185")) == nullptr, c.becomes_fate);
    EXPECT_EQ(fortune.held(Id("T184")) != nullptr, c.becomes_fate || c.holds_fate);
  }
}

// In battle the reservation waits; a second one of the same recipe keeps one,
// and both the values and the reservation survive a checkpoint.
TEST(LuckFluctuations, AReservationMadeTwiceInBattleIsKeptOnceThroughACheckpoint) {
  Fortune fortune({Id("T185"), Id("T252"), Id("T248")}, 0, {}, true);
  for (int i = 0; i < 2; ++i) {
    fortune.next_draw(0, 0.01);
    fortune.h.tell(GameFact::TALENT_SELECTED, Dict{{"id", "T185"}, {"actor_id", PLAYER}});
  }
  fortune.h.run({RuleEffect::reserve_recipe(Id("recipe.T249")),
                 RuleEffect::reserve_recipe(Id("recipe.T184.selected"))});
  EXPECT_EQ(fortune.h.engine().state.recipe_reservations,
            (std::vector<Id>{Id("recipe.T184.selected"), Id("recipe.T249")}));
  ASSERT_NE(fortune.value(Id("T252"), "discount"), nullptr);
  EXPECT_TRUE(checkpoint_round_trips(fortune.h.engine()));
  fortune.h.win();
  fortune.h.put_away_draw();
  fortune.h.run({});
  EXPECT_TRUE(fortune.h.engine().state.recipe_reservations.empty());
  EXPECT_NE(fortune.held(Id("T184")), nullptr);
  EXPECT_NE(fortune.held(Id("T249")), nullptr);
}

// The run's luck values as the checkpoint stores them.
Bytes luck_values_of(const GameEngine& engine) {
  return encode_value(Value(engine.state.luck_values));
}

// Takes the first entry it may open.
struct FirstEntry : fixtures::RunWalker {
 protected:
  std::string entry_to_take(const GameEngine& engine) override {
    for (const std::string& uid : engine.state.events.slots) {
      if (uid.empty() || uid == EventState::BOSS_ENTRY) continue;
      const std::shared_ptr<EventInstance> entry = engine.state.events.find(uid);
      if (entry && EventOffers::can_open(engine, *entry)) return uid;
    }
    return "";
  }
};

// The walker's command, with a draw on show put away: the walk is about the steps.
Value walk_on(FirstEntry& walker, GameEngine& engine) {
  const DrawState& draw = engine.state.draw;
  if (draw.blocks_play() && !draw.required) return GameCommand::make("suspend_draw");
  return walker.next_command(engine);
}

// Every fluctuation and the chain's talents on the shipped catalog: their
// values and what they make come back from a saved slot, and the steps after
// it, each rolling them anew, play back and seek to the very same states.
TEST(LuckFluctuations, ValuesSurviveSaveLoadPlaybackAndSeek) {
  TestDir dir;
  SessionHarness h(fixtures::shipped_catalog(), dir.path());
  ASSERT_EQ(h.new_run(content_ids::TRAVELER, 11), Err::OK);
  FirstEntry walker;
  for (int i = 0; i < 40 && !h.slots.can_save(); ++i)
    ASSERT_EQ(h.perform(walker.next_command(*h.session.engine())), Err::OK);
  ASSERT_TRUE(h.slots.can_save());
  walker.draws = false;
  GameEngine& engine = *h.session.engine();
  EffectList gains;
  for (const char* talent :
       {"T185", "T252", "T338", "T340", "T341", "T342", "T355", "T248", "T249", "T243", "T250", "T244"}) {
    gains.push_back(RuleEffect::acquire(Id(talent)));
    gains.back()->actor_id = PLAYER;
  }
  ASSERT_EQ(engine.begin(gains, Id("test")), Err::OK);
  while (engine.is_busy()) engine.pump();
  ASSERT_EQ(h.failure(), "");
  ASSERT_EQ(engine.state.luck_values.size(), 7u);
  const Bytes saved_values = luck_values_of(engine);
  const std::string saved = h.checksum();
  ASSERT_EQ(h.slots.save_slot(1), Err::OK);
  for (int i = 0; i < 6 && !RunController::is_finished(engine); ++i)
    ASSERT_EQ(h.perform(walk_on(walker, engine)), Err::OK);
  ASSERT_EQ(h.slots.load_slot(1), Err::OK);
  h.settle();
  GameEngine& loaded = *h.session.engine();
  EXPECT_EQ(h.checksum(), saved);
  EXPECT_EQ(luck_values_of(loaded), saved_values);

  // The steps after the load, recorded from it.
  std::vector<std::string> checksums = {h.checksum()};
  std::vector<Bytes> values = {luck_values_of(loaded)};
  const int64_t steps = loaded.state.completed_steps;
  for (int i = 0; i < 30 && !RunController::is_finished(*h.session.engine()); ++i) {
    ASSERT_EQ(h.perform(walk_on(walker, *h.session.engine())), Err::OK);
    ASSERT_EQ(h.failure(), "");
    checksums.push_back(h.checksum());
    values.push_back(luck_values_of(*h.session.engine()));
  }
  ASSERT_GT(h.session.engine()->state.completed_steps, steps + 1);
  ASSERT_NE(values.back(), values.front());
  std::string error;
  EXPECT_EQ(h.play_back(error), std::vector<std::string>(checksums.begin() + 1, checksums.end())) << error;
  const int64_t frames = static_cast<int64_t>(checksums.size()) - 1;
  for (int64_t position : {frames / 2, int64_t{0}, frames, frames / 3, int64_t{1}}) {
    h.seek(position);
    EXPECT_EQ(h.checksum(), checksums[static_cast<size_t>(position)]) << "sought to " << position;
    EXPECT_EQ(luck_values_of(*h.session.engine()), values[static_cast<size_t>(position)]) << position;
  }
  EXPECT_TRUE(h.player_failures.empty());
  h.player.close();
}

TEST(LuckFluctuations, LinesComeFromTheNumbers) {
  Fortune fortune({});
  const ContentRegistry& registry = fortune.h.engine().registry;
  using Lines = std::vector<std::string>;
  const std::pair<const char*, Lines> expected[] = {
      {"T185",
       {"1. 三围各获得同一个加成，随幸运波动，在-20到30之间。",
        "2. 从抽卡中选中本天赋时，有50%的几率预定进阶为「天命难违」，于战斗之外的下一次结算时完成。"}},
      {"T252", {"1. 幸运+1。", "2. 购买折扣随幸运波动，在-3%到7%之间。"}},
      {"T338",
       {"1. 幸运+1。", "2. HP上限+25%。",
        "3. 每场战斗中，从敌人第一次行动开始到第二次行动开始前，承受的直接攻击伤害降低，降幅随幸运波动，"
        "在-15%到45%之间，为负时反而增加。"}},
      {"T340", {"1. 幸运+2。", "2. 装备增幅随幸运波动，在-10%到40%之间。"}},
      {"T341", {"1. 经验获取+25%。", "2. 智力成长随幸运波动，在-1到4之间。"}},
      {"T342",
       {"1. 幸运降低2。", "2. MP上限成长+20。",
        "3. 魔法行动的MP消耗降低，降幅随幸运波动，在-20%到40%之间。"}},
      {"T348",
       {"1. 幸运降低5。", "2. MP上限成长+（80+8×幸运天赋数）。",
        "3. 幸运波动取到负值时，改取同样大小的正值。",
        "4. 每点负幸运使物理固定格挡与魔法固定格挡各+（25+4×幸运天赋数）。",
        "5. 魔法行动的MP消耗降低，降幅随幸运波动，在-50%到75%之间，与其他天赋的同类效果分别取值。"}},
      {"T349",
       {"1. 幸运+（12+幸运天赋数）。", "2. 正向幸运波动取值时，数值提高（100%+25%×幸运天赋数）。",
        "3. 三围成长各+（12+2×幸运天赋数）。", "4. 三围提高，增幅随幸运波动，在99%到999%之间。",
        "5. 每次幸运检定多判定2次，任意一次成功即为成功；事件中的幸运检定必定成功。",
        "6. 运势大吉或自身在事件中通过幸运检定时，三围永久+（50+10×幸运天赋数）×（1+当时幸运的绝对值）。",
        "7. 幸运检定成功后的非战斗事件奖励×2；运势大吉后，下一个非战斗事件的奖励也×2，两者不叠乘。"}},
      {"T355",
       {"1. 幸运+2。", "2. 金币收益提高，增幅随幸运波动，在-20%到60%之间。",
        "3. 累计花费或失去的金币，运势大吉时每满1000金币幸运永久+1，运势大凶时则每满1000金币幸运永久降低1；"
        "余下的零头留待下次。"}},
  };
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf
