// The common echo talents: what each does on its owner's idle spins and
// spins, what it counts and keeps across battles, whose facts it takes, the
// terms it stands for, and the lines it shows.
#include <gtest/gtest.h>


#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"
#include "model/records/resource_request.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/rng.h"
#include "platform/err.h"
#include "run/draw_state.h"
#include "run/item_use_controller.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

using Lines = std::vector<std::string>;

// The player in a battle with the talents and plain fillers of the tags
// beside them, at 100 HP and no MP of its 1000 and 100.
struct Idler {
  // Everything that must stand before the battle goes first: slots, the caller's preparation,
  // stats, then the filler definitions. Only after h.battle() are the talents acquired, the named
  // ones before the fillers. HP and MP are set last, so whatever the acquisitions did to them is
  // overwritten.
  explicit Idler(std::vector<Id> talents, std::vector<std::pair<const char*, int>> fillers = {},
                 StatMap stats = {}, const std::function<void(ContentHarness&)>& prepare = {}) {
    // Leaves room for the largest case here, T202 with 46 fillers. It is set before prepare and
    // the stats, so either of them can still override it.
    h.player_stats.set("talent_slots", 99);
    if (prepare) prepare(h);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    size_t n = 0;
    for (const auto& [tag, count] : fillers) {
      // n carries the number of fillers already made into the next tag's call, so a second tag
      // continues where the first ended. With one echo and one artifact filler the calls get 0 and
      // 1.
      const std::vector<Id> ids = h.fillers(Id(tag), size_t(count), "test.filler", n);
      talents.insert(talents.end(), ids.begin(), ids.end());
      n += ids.size();
    }
    h.battle();
    for (Id talent : talents) h.acquire(talent);
    set(100, 0);
  }
  // Writes HP and MP straight into the state, with no heal or cost fact, and rebuilds so that the
  // engine's derived values match what was written.
  void set(double hp, double mp) {
    ActorState& player = h.engine().state.actor(PLAYER);
    player.hp = hp;
    player.mp = mp;
    h.engine().rebuild();
  }
  // Tells the idle fact alone, without turning the wheel. Tests that need the battle's own
  // bookkeeping of a spin, such as the previous landing, use land() and spin() instead.
  void idle(Id actor = PLAYER) { h.tell(GameFact::IDLED, Dict{{"actor_id", actor}, {"reason", "auxiliary"}}); }
  void spin_ended(Id actor = PLAYER) { h.tell(GameFact::SPIN_ENDED, Dict{{"actor_id", actor}}); }
  InstanceRef held(Id talent, Id owner = PLAYER) { return h.engine().state.find_owned(owner, talent); }
  // Returns -1 when the key is missing or holds no number, so a count never written can be told
  // from a count of 0. The talent must be held by the owner, since the instance is dereferenced
  // unchecked.
  double stored(Id talent, const char* key, Id owner = PLAYER) {
    const Value* value = held(talent, owner)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : -1;
  }
  // Reads only the permanent part of a stat, so the standing terms of a held talent do not show
  // here. A stat that never grew reads 0.
  double grown(const char* stat) { return h.engine().state.player().stats.permanent.get(Id(stat), 0.0); }
  // T50 draws which primary it grows, so its test reads the sum and need not know which one came
  // up.
  double primaries_grown() { return grown("strength") + grown("agility") + grown("intelligence"); }
  // Evaluates the stat under an action category, so that terms limited to attacks or another
  // category take part only when the category matches.
  double scoped(const char* id, double base, const char* category) {
    Query query;
    query.set(Id("action_category"), Value(category));
    return h.engine().state.actor(PLAYER).stats.evaluate(Id(id), base, query, {}, false).result;
  }
  // Counts won and lost searches together, from the facts of the latest step only. Callers that
  // idle several times must add it up after each one.
  size_t searches() {
    return h.facts(GameFact::SEARCH_FAILED).size() + h.facts(GameFact::SEARCH_SUCCEEDED).size();
  }
  double hp() { return h.hp(PLAYER); }
  double mp() { return h.mp(PLAYER); }
  ContentHarness h;
};

const Id T49("T49"), T112("T112"), T113("T113"), T116("T116"), T202("T202"), T50("T50"), T53("T53"),
    T114("T114"), T115("T115"), T117("T117"), T309("T309");

TEST(EchoCommon, T49RecoversMoreFromTheThirdIdleSpinInARow) {
  // One row is one event told to the same talent, so the rows depend on those before them. The
  // numbers are what the row's own event leaves or recovers.
  struct Step {
    const char* what;  // "idle", "enemy idle", "act", "enemy act", "battle end"
    int64_t consecutive;
    double hp, mp;  // recovered by the step
    bool rolls;
    bool writes = true;  // the streak's progress is written: an end that finds it at 0 writes nothing
  };
  // With maxima of 1000 and 100, the first two idle spins recover 1%, 10 and 1. From the third on
  // it is 5%, 50 and 5, and only then is a roll made. The enemy's idle spin and action sit inside
  // the streak to show that they neither lengthen nor break it.
  const Step steps[] = {
      {"idle", 1, 10, 1, false},
      {"idle", 2, 10, 1, false},
      {"enemy idle", 2, 0, 0, false, false},
      {"idle", 3, 50, 5, true},
      {"enemy act", 3, 0, 0, false, false},
      {"idle", 4, 50, 5, true},
      {"act", 0, 0, 0, false},
      {"act", 0, 0, 0, false, false},
      {"idle", 1, 10, 1, false},
      {"idle", 2, 10, 1, false},
      {"battle end", 0, 0, 0, false},
      {"battle end", 0, 0, 0, false, false},
      {"idle", 1, 10, 1, false},
  };
  Idler idler({T49});
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.what) + " to " + std::to_string(step.consecutive));
    // Starting each step again from 100 and 0 lets the recoveries be read as plain differences,
    // and keeps the maxima from cutting them off.
    idler.set(100, 0);
    // The revision is taken after the reset above and before the event, so a change in it can only
    // come from the event writing the talent's progress.
    const uint64_t revision = idler.held(T49)->revision.value();
    // Comparing the generator's state before and after shows whether a number was drawn at all,
    // even when the roll was lost and nothing grew.
    const int64_t generator = idler.h.engine().rng.state();
    const std::string what = step.what;
    if (what == "idle") idler.idle();
    if (what == "enemy idle") idler.idle(ENEMY);
    if (what == "act" || what == "enemy act")
      idler.h.tell(GameFact::ACTION_USED, Dict{{"actor_id", what == "act" ? PLAYER : ENEMY}});
    if (what == "battle end") idler.h.tell(GameFact::BATTLE_ENDED, Dict{{"result", "victory"}});
    EXPECT_EQ(idler.stored(T49, "consecutive"), static_cast<double>(step.consecutive));
    EXPECT_DOUBLE_EQ(idler.hp() - 100, step.hp);
    EXPECT_DOUBLE_EQ(idler.mp(), step.mp);
    EXPECT_EQ(idler.h.engine().rng.state() != generator, step.rolls);
    EXPECT_EQ(idler.held(T49)->revision.value() != revision, step.writes);
    EXPECT_TRUE(checkpoint_round_trips(idler.h.engine()));
  }
}

// The growth chance is 10%, tried first at the third idle spin in a row. A won roll adds 3 to each
// of the three primaries, a lost one adds nothing to any of them.
TEST(EchoCommon, T49GrowsThePrimariesOnlyWhenItsRollComesUp) {
  for (bool success : {true, false}) {
    SCOPED_TRACE(success);
    Idler idler({T49});
    idler.idle();
    idler.idle();
    // The roll is fixed just before the third idle spin, the first in the streak that draws.
    idler.h.next_rolls({{0.1, success}});
    idler.idle();
    for (const char* stat : {"strength", "agility", "intelligence"}) EXPECT_DOUBLE_EQ(idler.grown(stat), success ? 3 : 0);
  }
}

// Real spins: idle landings count, a landing that executes ends the streak,
// and so does the battle's end.
TEST(EchoCommon, T49CountsTheIdleSpinsOfRealLandings) {
  // A landing set by land() holds for the spins after it, so one call serves all three idle spins.
  // The count then goes 3, 0 after the strike, 1 after a new idle spin, and 0 once the battle is
  // won.
  Idler idler({T49});
  idler.h.land(ContentHarness::IDLE);
  for (int i = 0; i < 3; ++i) idler.h.spin();
  EXPECT_EQ(idler.stored(T49, "consecutive"), 3);
  idler.h.land(ContentHarness::STRIKE);
  idler.h.spin();
  EXPECT_EQ(idler.stored(T49, "consecutive"), 0);
  idler.h.land(ContentHarness::IDLE);
  idler.h.spin();
  EXPECT_EQ(idler.stored(T49, "consecutive"), 1);
  idler.h.win();
  EXPECT_EQ(idler.stored(T49, "consecutive"), 0);
}

// Only the idle spins of the last battle are paid, at the first event that
// had no fight; an event with a fight pays nothing and keeps them.
TEST(EchoCommon, T112PaysTheLastBattlesIdleSpinsAtAQuietEvent) {
  // The expected HP and MP are what all the events of the row recover together, and stored is what
  // remains after the last of them.
  struct Case {
    const char* name;
    int travel_fillers;
    std::vector<bool> events;  // combat of each event, in order
    double hp, mp;
    int64_t stored;
  };
  // The second battle leaves 2 idle spins stored. T112 counts itself as a travel talent, so
  // without fillers it pays 2 x 10 x 1 = 20 HP and 2 x 2 x 1 = 4 MP. One filler doubles both, to
  // 40 and 8.
  const Case cases[] = {
      {"a quiet event, travel 1", 0, {false}, 20, 4, 0},
      {"a quiet event, travel 2", 1, {false}, 40, 8, 0},
      {"an event with a fight", 0, {true}, 0, 0, 2},
      {"a fight, then a quiet event", 0, {true, false}, 20, 4, 0},
      {"two quiet events: the second pays nothing", 0, {false, false}, 20, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Idler idler({T112}, {{"travel", c.travel_fillers}});
    // The first battle leaves 3, the second only 2. The payout of 20 HP at travel 1 shows that the
    // later battle replaces the stored count and does not add to it, which would have paid 50.
    for (int i = 0; i < 3; ++i) idler.idle();
    idler.idle(ENEMY);
    EXPECT_EQ(idler.stored(T112, "battle_idles"), 3);
    idler.h.win();
    EXPECT_EQ(idler.stored(T112, "stored"), 3);
    idler.h.rematch();
    // The new battle counts from 0 in battle_idles, while the stored count of the last battle is
    // kept under its own key until this one ends.
    EXPECT_EQ(idler.stored(T112, "battle_idles"), 0);
    idler.idle();
    idler.idle();
    idler.h.win();
    EXPECT_TRUE(checkpoint_round_trips(idler.h.engine()));
    // Set after the victory, so that nothing the win did to HP or MP enters the amounts measured
    // below.
    idler.set(100, 0);
    for (bool combat : c.events) idler.h.tell(GameFact::EVENT_COMPLETED, Dict{{"combat", combat}});
    EXPECT_DOUBLE_EQ(idler.hp() - 100, c.hp);
    EXPECT_DOUBLE_EQ(idler.mp(), c.mp);
    EXPECT_EQ(idler.stored(T112, "stored"), static_cast<double>(c.stored));
  }
}

// With nothing stored the payout is still its two recoveries, of nothing.
TEST(EchoCommon, T112PaysTwoZeroRecoveriesWithNothingStored) {
  Idler idler({T112});
  idler.h.win();
  GameEngine& engine = idler.h.engine();
  const InstanceRef held = idler.held(T112);
  const GameFact quiet(GameFact::EVENT_COMPLETED, Dict{{"combat", false}});
  // The talent's reaction is called directly and its effects are not run. The test can then see
  // that two recoveries of 0 are listed, which HP and MP alone could not show.
  const EffectList effects = engine.registry.find(T112)->react(quiet, engine.context(*held));
  // This must stop the test on a mismatch, because the lines below index the list up to its third
  // entry.
  ASSERT_EQ(effects.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(effects[i]->kind, RuleEffect::Kind::RESOURCE);
    EXPECT_DOUBLE_EQ(effects[i]->resource_request->amount, 0);
  }
  EXPECT_EQ(effects[2]->kind, RuleEffect::Kind::SET_PROGRESS);
}

// The accumulators: thresholds met exactly and missed by one, several at
// once, and what remains.
TEST(EchoCommon, IdleCountersCrossTheirThresholdsAndKeepTheRest) {
  // The rest is the progress left after all idle spins; the growth and the extra spins are
  // measured against the values before the first one.
  struct Case {
    const char* name;
    Id talent;
    int echo_fillers;
    int idles;
    const char* key;
    double rest;
    size_t searches;
    double hp_max_growth;
    int64_t extra_spins;
  };
  // T113 pays 10 growth per twelve: 25 idle spins are two payments and 1 left. T309 pays one spin
  // per two: 5 are two spins and 1 left. T202 gains 1 + C(echo) points per idle spin toward 24,
  // itself included in the count: at echo 1 that is 2 each, so 11 leave 22 and 12 search once; at
  // echo 47 one idle spin gives 48, two searches.
  const Case cases[] = {
      {"T113 one short of twelve", T113, 0, 11, "idles", 11, 0, 0, 0},
      {"T113 twelve", T113, 0, 12, "idles", 0, 0, 10, 0},
      {"T113 twenty-five", T113, 0, 25, "idles", 1, 0, 20, 0},
      {"T309 one", T309, 0, 1, "idles", 1, 0, 0, 0},
      {"T309 two", T309, 0, 2, "idles", 0, 0, 0, 1},
      {"T309 five", T309, 0, 5, "idles", 1, 0, 0, 2},
      {"T202 echo 1: two points each, eleven idles", T202, 0, 11, "idle", 22, 0, 0, 0},
      {"T202 echo 1: twelve idles", T202, 0, 12, "idle", 0, 1, 0, 0},
      {"T202 echo 23: a search on every idle spin", T202, 22, 3, "idle", 0, 3, 0, 0},
      {"T202 echo 47: two searches for one idle spin", T202, 46, 1, "idle", 0, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Idler idler({c.talent}, {{"echo", c.echo_fillers}});
    // T113 has a standing growth term of its own, so the start is read here and only the
    // difference is compared.
    const double growth = idler.h.stat(PLAYER, Id("hp_max_growth"));
    const int64_t spins = idler.h.engine().state.battle.next_chain_spins;
    size_t searches = 0;
    for (int i = 0; i < c.idles; ++i) {
      idler.idle();
      // Added up inside the loop because searches() sees the latest idle spin only.
      searches += idler.searches();
    }
    EXPECT_DOUBLE_EQ(idler.stored(c.talent, c.key), c.rest);
    EXPECT_EQ(searches, c.searches);
    EXPECT_DOUBLE_EQ(idler.h.stat(PLAYER, Id("hp_max_growth")) - growth, c.hp_max_growth);
    EXPECT_EQ(idler.h.engine().state.battle.next_chain_spins - spins, c.extra_spins);
    EXPECT_TRUE(checkpoint_round_trips(idler.h.engine()));
  }
}

// The rest of a count outlives the battle it was made in.
TEST(EchoCommon, TheRestOfACountCarriesIntoTheNextBattle) {
  // Eleven idle spins leave both counters one short of paying: T113 at 11 of 12, and T309 at 1
  // after five full pairs.
  Idler idler({T113, T309});
  for (int i = 0; i < 11; ++i) idler.idle();
  idler.h.win();
  EXPECT_TRUE(checkpoint_round_trips(idler.h.engine()));
  idler.h.rematch();
  EXPECT_DOUBLE_EQ(idler.stored(T113, "idles"), 11);
  EXPECT_DOUBLE_EQ(idler.stored(T309, "idles"), 1);
  const double growth = idler.h.stat(PLAYER, Id("hp_max_growth"));
  // A single idle spin of the new battle completes both counts, which it could not do had either
  // started again from 0.
  idler.idle();
  EXPECT_DOUBLE_EQ(idler.h.stat(PLAYER, Id("hp_max_growth")) - growth, 10);
  // Exactly 1 and not a difference: the five extra spins earned in the first battle are not
  // carried into this one.
  EXPECT_EQ(idler.h.engine().state.battle.next_chain_spins, 1);
}

// The chance is (4 + 0.05% of intelligence) x (3 + 0.5 x C) percent; each
// failure of this entry adds 1% to its next, a success puts it back.
TEST(EchoCommon, T202SearchesAtItsChanceAndRaisesItByAPointPerFailure) {
  // With 22 fillers and itself C(echo) is 23, so each idle spin gives 24 points and makes exactly
  // one search. The test can then pair one idle spin with one chance.
  Idler idler({T202}, {{"echo", 22}}, {{"intelligence", 1000}});
  // 1000 intelligence adds 0.5 to the 4, and 3 + 0.5 x 23 is 14.5, so the starting chance is
  // 65.25%.
  const double base = 4.5 * 14.5 / 100;
  idler.h.next_rolls({{base, false}, {base + 0.01, false}, {base + 0.02, false}, {base + 0.03, true}});
  // Three failures raise the chance to base + 3%, the fourth search succeeds there, and the fifth
  // must be back at the base. The outcome of the fifth is left open, as only its chance is
  // checked.
  const double expected[] = {base, base + 0.01, base + 0.02, base + 0.03, base};
  for (double chance : expected) {
    SCOPED_TRACE(chance);
    idler.idle();
    // The facts of both outcomes are gathered, since the chance is recorded on whichever of them
    // was made.
    std::vector<FactRef> made = idler.h.facts(GameFact::SEARCH_FAILED);
    for (const FactRef& fact : idler.h.facts(GameFact::SEARCH_SUCCEEDED)) made.push_back(fact);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->data.at("key").as_id(), Id("echo"));
    EXPECT_EQ(made.front()->data.at("tag").as_id(), Id("echo"));
    EXPECT_NEAR(made.front()->data.at("probability").as_real(), chance, 1e-9);
  }
  EXPECT_TRUE(checkpoint_round_trips(idler.h.engine()));
}

// A success puts an echo talent into the next draw; an idle spin of the
// enemy's searches nothing.
TEST(EchoCommon, T202SuccessReservesAnEchoPlaceInTheNextDraw) {
  Idler idler({T202}, {{"echo", 22}});
  // 0.58 is 4 x (3 + 0.5 x 23) percent, the chance at this echo count without any share from
  // intelligence.
  idler.h.next_rolls({{0.58, true}});
  // The enemy's idle spin comes first, so that a search or a reserved place caused by it could not
  // be mistaken for the owner's.
  idler.idle(ENEMY);
  EXPECT_EQ(idler.searches(), 0u);
  EXPECT_TRUE(idler.h.engine().state.draw.guarantees.empty());
  idler.idle();
  ASSERT_EQ(idler.h.facts(GameFact::SEARCH_SUCCEEDED).size(), 1u);
  EXPECT_EQ(idler.h.engine().state.draw.guarantees, std::vector<Id>{Id("echo")});
  EXPECT_TRUE(checkpoint_round_trips(idler.h.engine()));
}

// T50's own -33% leaves a rate of 0.67; a lasting term lowers it further.
TEST(EchoCommon, T50GrowsAPrimaryEverySecondSpinOnlyBelowARateOfFourTenths) {
  // other is a further term on the experience rate. The growth is the sum over the three
  // primaries.
  struct Case {
    const char* name;
    double other;
    int spins;
    double rest, grown;
  };
  // The limit is strict: 0.67 - 0.27 = 0.40 does not grow, 0.67 - 0.28 = 0.39 does. The spin count
  // wraps at two even when nothing grows, so the first rows end at 0. Five spins at 0.39 are two
  // growths of 10 with 1 spin left.
  const Case cases[] = {
      {"0.67: no growth", 0, 2, 0, 0},         {"exactly 0.4: no growth", -0.27, 2, 0, 0},
      {"0.39: one growth", -0.28, 2, 0, 10},   {"0.39, one spin: counted", -0.28, 1, 1, 0},
      {"0.39, five spins: two", -0.28, 5, 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Idler idler({T50});
    if (c.other != 0) {
      EffectRef term = RuleEffect::grow_modifier(ValueModifier::pool_increase(Id("experience"), c.other, Id("attribute")));
      // The effect is run on its own and not by a talent, so the actor whose modifier grows has to
      // be named.
      term->actor_id = PLAYER;
      idler.h.run({term});
    }
    // Read after the extra term has been run, so that only the spins below can move the generator.
    const int64_t generator = idler.h.engine().rng.state();
    for (int i = 0; i < c.spins; ++i) idler.spin_ended();
    // The enemy's spin comes last: if it counted, every rest in the table would be off by one.
    idler.spin_ended(ENEMY);
    EXPECT_DOUBLE_EQ(idler.stored(T50, "spins"), c.rest);
    EXPECT_DOUBLE_EQ(idler.primaries_grown(), c.grown);
    EXPECT_EQ(idler.h.engine().rng.state() != generator, c.grown > 0);  // a draw only for a growth
  }
}

// Real spins with a sure roll (C(echo) + C(guard) = 21): the battle's first
// spin never grows, a spin after an idle one grows whether or not it idles.
TEST(EchoCommon, T53GrowsOnTheSpinAfterAnIdleOne) {
  // T53 counts as both echo and guard, so 19 fillers make 20 + 1 = 21. At 5% each that is 105%,
  // and no draw can fail.
  Idler idler({T53}, {{"echo", 19}});
  // The landing of a row decides the growth of the next row, not its own. The third row strikes
  // and still grows because the second was idle; the fifth idles and does not, because the fourth
  // struck.
  const struct {
    Id landing;
    double strength;  // grown so far
  } spins[] = {{ContentHarness::IDLE, 0},
               {ContentHarness::IDLE, 10},
               {ContentHarness::STRIKE, 20},
               {ContentHarness::STRIKE, 20},
               {ContentHarness::IDLE, 20}};
  for (const auto& spin : spins) {
    idler.h.land(spin.landing);
    idler.h.spin();
    EXPECT_DOUBLE_EQ(idler.grown("strength"), spin.strength);
  }
  // The last spin of the old battle was idle. The strength staying at 20 after the next spin shows
  // that this is not remembered across battles.
  idler.h.win();
  idler.h.rematch();
  idler.h.land(ContentHarness::IDLE);
  idler.h.spin();
  EXPECT_DOUBLE_EQ(idler.grown("strength"), 20);  // a new battle's first spin
}

TEST(EchoCommon, T53RollsItsChanceOnlyAfterAnIdleSpin) {
  struct Case {
    const char* name;
    bool previous_idle;
    double draw_below;  // the next draw falls just below or above this chance
    bool under;
    double strength;
  };
  // Without fillers the chance is 5% for T53's own echo tag and 5% for its guard tag, 10%
  // together. The last row has a winning draw ready, so a growth would show if the talent rolled
  // without an idle spin before it.
  const Case cases[] = {{"after an idle spin, under 10%", true, 0.1, true, 10},
                        {"after an idle spin, over 10%", true, 0.1, false, 0},
                        {"after an executed spin: no roll", false, 0.1, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Idler idler({T53});
    // The spin's end is told as a fact and no wheel turns, so the record of the previous landing
    // must be put into the battle by hand.
    idler.h.engine().state.battle.previous_spin_idle = c.previous_idle;
    // The losing draw is asked for a hair above 10%, which places it past the chance and tests the
    // boundary closely.
    idler.h.next_rolls({{c.under ? c.draw_below : c.draw_below + 1e-9, c.under}});
    const int64_t generator = idler.h.engine().rng.state();
    idler.spin_ended(ENEMY);
    EXPECT_EQ(idler.h.engine().rng.state(), generator);
    idler.spin_ended();
    EXPECT_DOUBLE_EQ(idler.grown("strength"), c.strength);
    EXPECT_EQ(idler.h.engine().rng.state() != generator, c.previous_idle);
  }
}

// Each idle spin refreshes the one status; another's idle spins apply nothing.
TEST(EchoCommon, T114AndT115PutTheirStatusOnTheOwnerOnce) {
  // T114 and T115 apply their statuses in the same manner, so one walk serves both. Two idle spins
  // must leave one status, and the enemy must have none of it.
  const std::pair<Id, Id> cases[] = {{T114, Id("status.talent.idle_medicine")},
                                     {T115, Id("status.talent.idle_cooldown")}};
  for (const auto& [talent, status] : cases) {
    SCOPED_TRACE(talent.str());
    Idler idler({talent});
    idler.idle(ENEMY);
    EXPECT_TRUE(idler.h.statuses(PLAYER, status).empty());
    idler.idle();
    idler.idle();
    ASSERT_EQ(idler.h.statuses(PLAYER, status).size(), 1u);
    EXPECT_TRUE(idler.h.statuses(ENEMY, status).empty());
    EXPECT_TRUE(checkpoint_round_trips(idler.h.engine()));
  }
}

// The medicine of an idle spin adds 30 HP x C(echo) x C(artifact) to the
// next healing potion (here 2 x 2), and that potion spends it.
TEST(EchoCommon, T114MakesTheNextPotionAfterAnIdleSpinStronger) {
  // Indexed by whether an idle spin came first, so the two runs differ in that alone and their
  // difference is the medicine's share.
  double healed[2] = {};
  for (bool idle_first : {false, true}) {
    SCOPED_TRACE(idle_first);
    Idler idler({T114}, {{"echo", 1}, {"artifact", 1}}, {{"inventory_slots", 10}});
    // The potion is given directly, so its place in the item order and the rebuild are also done
    // by hand before it is used.
    InstanceRef potion = idler.h.fixture().own(Id("P001"));
    potion->quantity = 2;
    idler.h.engine().state.item_order.push_back(potion->uid);
    idler.h.engine().rebuild();
    if (idle_first) idler.idle();
    ASSERT_EQ(ItemUseController::use(idler.h.engine(), potion->uid, {}), Err::OK);
    // use() only has to be accepted; the effects are run to their end here, before the healing is
    // read.
    idler.h.fixture().run();
    healed[idle_first] = idler.hp() - 100;
    // Holds in both runs: without an idle spin there was no status, and with one the potion has
    // used it up.
    EXPECT_TRUE(idler.h.statuses(PLAYER, Id("status.talent.idle_medicine")).empty());
  }
  // Makes sure the plain potion heals at all, or the difference below would say little about a
  // strengthened one.
  EXPECT_GT(healed[0], 0);
  EXPECT_DOUBLE_EQ(healed[1] - healed[0], 120);
}

// An idle spin shortens the cooldown of the next action by one, spent there.
TEST(EchoCommon, T115ShortensTheNextCooldownAfterAnIdleSpin) {
  int64_t cooldowns[2] = {};
  for (bool idle_first : {false, true}) {
    SCOPED_TRACE(idle_first);
    // The slow action is defined through prepare, before the battle starts. Its cooldown of 5 is
    // long enough for a shortening by one to show.
    Idler idler({T115}, {}, {}, [](ContentHarness& h) { h.action(Id("test.slow")).cooldown_turns = 5; });
    if (idle_first) {
      idler.h.land(ContentHarness::IDLE);
      idler.h.spin();
    }
    idler.h.land(Id("test.slow"));
    idler.h.spin();
    cooldowns[idle_first] = idler.h.engine().state.battle.cooldowns.get(Id("test.slow"));
    EXPECT_TRUE(idler.h.statuses(PLAYER, Id("status.talent.idle_cooldown")).empty());
  }
  EXPECT_GT(cooldowns[0], 0);
  // Only the difference is compared, because T115's standing cooldown reduction acts in both runs.
  EXPECT_EQ(cooldowns[0] - cooldowns[1], 1);
}

TEST(EchoCommon, T115LosesArmorAtEveryStageClearByTheRotationCount) {
  // T115 counts itself as a rotation talent: no fillers is 3 x 1 = 3 armor lost, two fillers 3 x 3
  // = 9. The second stage clear in the loop shows that the losses add up.
  const std::pair<int, double> cases[] = {{0, -3}, {2, -9}};
  for (const auto& [fillers, loss] : cases) {
    SCOPED_TRACE(fillers);
    Idler idler({T115}, {{"rotation", fillers}});
    idler.h.tell(GameFact::STAGE_CLEARED, Dict{});
    EXPECT_DOUBLE_EQ(idler.grown("armor"), loss);
    idler.h.tell(GameFact::STAGE_CLEARED, Dict{});
    EXPECT_DOUBLE_EQ(idler.grown("armor"), 2 * loss);
  }
}

TEST(EchoCommon, T116RecoversManaByTheArtifactCountOnIdleSpins) {
  // The talent is an artifact itself, so the mana is the number of fillers plus one: 1 without
  // fillers, 4 with three.
  const std::pair<int, double> cases[] = {{0, 1}, {3, 4}};
  for (const auto& [fillers, mana] : cases) {
    SCOPED_TRACE(fillers);
    Idler idler({T116}, {{"artifact", fillers}});
    idler.idle(ENEMY);
    EXPECT_DOUBLE_EQ(idler.mp(), 0);
    idler.idle();
    EXPECT_DOUBLE_EQ(idler.mp(), mana);
  }
}

TEST(EchoCommon, T116LowersAttackWeightPerWeaponWorn) {
  const Id SWORD("item.travel_iron_sword"), BOW("item.travel_short_bow"), SHELL("item.living_armor_shell");
  struct Case {
    std::vector<Id> worn;
    double weight;
  };
  // Each weapon takes 10% of the base, added together: two weapons leave 1 - 0.2 = 0.8, not 0.81.
  // The armor shell takes a place but is no weapon, so it changes nothing.
  const Case cases[] = {{{}, 1}, {{SHELL}, 1}, {{SWORD}, 0.9}, {{SWORD, BOW, SHELL}, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worn.size());
    ContentHarness h;
    // The worn items are put on the harness before the battle is built, and the talent is acquired
    // afterwards.
    h.equipment = c.worn;
    h.battle();
    h.acquire(T116);
    // The same stat is asked for two categories, to show that the lowered weight holds for attacks
    // and leaves defenses at 1.
    Query attack, defense;
    attack.set(Id("action_category"), Value("attack"));
    defense.set(Id("action_category"), Value("defense"));
    const ActorState& player = h.engine().state.actor(PLAYER);
    EXPECT_NEAR(player.stats.evaluate(Id("action_weight"), 1, attack, {}, false).result, c.weight, 1e-9);
    EXPECT_NEAR(player.stats.evaluate(Id("action_weight"), 1, defense, {}, false).result, 1, 1e-9);
  }
}

// Above half of the HP maximum a tenth of it is paid for five times as much
// true damage, which neither misses nor strikes critically; at half or below a heal.
TEST(EchoCommon, T117PaysForATrueBlowOrHeals) {
  struct Case {
    const char* name;
    double hp_max, hp;
    double hp_after, enemy_loss;
  };
  // Of 1000 HP a tenth is 100, and five times that is 500 damage. At exactly 500 HP the talent
  // heals 8%, 80, instead. In the last row 1.05 is above half of 1.5, but paying 0.15 would leave
  // 0.90: nothing is paid, dealt or healed.
  const Case cases[] = {
      {"full", 1000, 1000, 900, 500},
      {"just above half", 1000, 500.5, 400.5, 500},
      {"exactly half: heals", 1000, 500, 580, 0},
      {"below half: heals", 1000, 100, 180, 0},
      {"the payment would leave less than 1 HP", 1.5, 1.05, 1.05, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A sure critical for the player, and below a sure evasion for the enemy: either one would
    // change the 500 if the blow were subject to it.
    Idler idler({T117}, {}, {{"hp_max", c.hp_max}, {"crit_chance", 1}});
    idler.h.engine().state.actor(ENEMY).stats.base.set("evade_chance", 1);
    idler.set(c.hp, 0);
    const double enemy = idler.h.hp(ENEMY);
    idler.idle(ENEMY);
    EXPECT_DOUBLE_EQ(idler.hp(), c.hp);
    idler.idle();
    EXPECT_NEAR(idler.hp(), c.hp_after, 1e-9);
    EXPECT_NEAR(enemy - idler.h.hp(ENEMY), c.enemy_loss, 1e-9);
    // A blow goes with exactly one payment, and the healing and refused cases must leave no
    // payment behind.
    EXPECT_EQ(idler.h.facts(GameFact::COST_PAID).size(), c.enemy_loss > 0 ? 1u : 0u);
  }
}

// A real idle landing pays and strikes in the same spin.
TEST(EchoCommon, T117StrikesOnARealIdleLanding) {
  Idler idler({T117});
  // Full HP puts the talent on its paying side, so the landing costs 100 and deals 500.
  idler.set(1000, 0);
  const double enemy = idler.h.hp(ENEMY);
  idler.h.land(ContentHarness::IDLE);
  idler.h.spin();
  EXPECT_DOUBLE_EQ(idler.hp(), 900);
  EXPECT_DOUBLE_EQ(enemy - idler.h.hp(ENEMY), 500);
}

// An enemy holding the talents counts its own idle spins, not the player's.
TEST(EchoCommon, AnEnemyOwnerCountsItsOwnIdleSpins) {
  for (Id talent : {T113, T202, T309}) {
    SCOPED_TRACE(talent.str());
    Idler idler({});
    idler.h.acquire(talent, ENEMY);
    // The player's idle spin must not even create the key, hence -1 and not 0. The enemy's own
    // idle spin then writes it.
    idler.idle();
    EXPECT_DOUBLE_EQ(idler.stored(talent, talent == T202 ? "idle" : "idles", ENEMY), -1);
    idler.idle(ENEMY);
    EXPECT_GT(idler.stored(talent, talent == T202 ? "idle" : "idles", ENEMY), 0);
  }
}

// Each term is read while the talent is held and again after its removal, so a term that stayed
// behind would be found. T309's 20% on the base of 100 MP gives the 120.
TEST(EchoCommon, StandingTermsFollowTheTalent) {
  const struct {
    Id talent;
    const char* stat;
    double held, without;
  } cases[] = {
      {T113, "hp_max_growth", 15, 0},       {T116, "atk_growth", 4, 0},
      {T50, "mp_max_growth", 25, 0},        {T50, "strength_growth", 1.5, 0},
      {T53, "intelligence_growth", 1.5, 0}, {T114, "mp_max_growth", 20, 0},
      {T115, "cooldown_reduction", 0.1, 0}, {T117, "hp_max_growth", 40, 0},
      {T309, "mp_max", 120, 100},           {T309, "intelligence_growth", 1.5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.talent.str() + " " + c.stat);
    Idler idler({c.talent});
    EXPECT_NEAR(idler.h.stat(PLAYER, Id(c.stat)), c.held, 1e-9);
    idler.h.run({RuleEffect::remove(idler.held(c.talent)->uid)});
    EXPECT_NEAR(idler.h.stat(PLAYER, Id(c.stat)), c.without, 1e-9);
  }
  // T53's weight term is limited to a category, so it needs the scoped reading: 0.9 for an attack,
  // untouched for magic.
  Idler idler({T53});
  EXPECT_NEAR(idler.scoped("action_weight", 1, "attack"), 0.9, 1e-9);
  EXPECT_NEAR(idler.scoped("action_weight", 1, "magic"), 1, 1e-9);
}

TEST(EchoCommon, LinesComeFromTheNumbers) {
  Idler idler({});
  const ContentRegistry& registry = idler.h.engine().registry;
  // The lines are compared word for word. A number or wording changed in one of these talents must
  // be changed here as well.
  const std::pair<const char*, Lines> cases[] = {
      {"T49",
       {"1. 每次空转，按HP上限与MP上限的1%回复HP与MP。",
        "2. 连续空转第3次起，回复改为各5%，并有10%的几率使三围永久+3。",
        "3. 自身执行行动或战斗结束时，连续空转次数归零。"}},
      {"T112",
       {"1. 记下每场战斗中自身空转的次数，战斗结束时存起本场的次数。",
        "2. 事件未经战斗结束时，每存一次空转，回复（10×旅行天赋数）点HP与（2×旅行天赋数）点MP，"
        "然后存下的次数归零。"}},
      {"T116", {"1. ATK成长+4。", "2. 每装备一件武器，攻击行动的行动权重降低10%。", "3. 每次空转，回复器物天赋数点MP。"}},
      {"T202",
       {"1. 每次空转，积攒（1+余响天赋数）点余响进度；每满24点，触发一次余响检定，"
        "几率为（4+0.05%智力）×（3+0.5×余响天赋数）%。",
        "2. 检定成功时，下一次抽卡中的一张换成余响天赋；每落空一次，下一次余响检定的几率再+1%，成功后恢复原样。"}},
      {"T50",
       {"1. MP上限成长+25，三围成长各+1.5。", "2. 经验获取降低33%。",
        "3. 自身每转2转，若经验获取低于40%，力量、敏捷、智力中的一项永久+10，每项机会均等。"}},
      {"T53",
       {"1. 攻击行动的行动权重降低10%。", "2. 经验获取降低20%，三围成长各+1.5。",
        "3. 上一转空转时，本转结束时有5%×余响天赋数+5%×守护天赋数的几率使力量永久+10。"}},
      {"T115",
       {"1. 冷却缩减+10%。", "2. 每次空转，获得「余冷」：下一次执行的行动冷却减少一转。",
        "3. 每通关一章，护甲永久降低3×轮转天赋数。"}},
      {"T117",
       {"1. HP上限成长+40。",
        "2. 每次空转，若HP高于HP上限的50%，消耗10%HP上限的HP，对敌方造成5倍于所耗HP的真实伤害，作为追加伤害。",
        "3. 每次空转，若HP不高于HP上限的50%，改为回复8%HP上限的HP。"}},
      {"T309", {"1. MP上限+20%，智力成长+1.5。", "2. 每空转2次，下一轮连转多转一转。"}},
  };
  for (const auto& [id, lines] : cases) {
    SCOPED_TRACE(id);
    const ContentDefinition* talent = registry.find(Id(id));
    ASSERT_NE(talent, nullptr);
    EXPECT_EQ(talent->description_text, lines);
    EXPECT_NE(talent->icon_path.find("moon.png"), std::string::npos) << talent->icon_path;
  }
}

}  // namespace
}  // namespace wf
