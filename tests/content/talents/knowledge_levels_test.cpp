// The knowledge talents of level-ups, experience and the experience rate, and
// the family's search entry: what each answers to its facts at its owner's
// counts, the rest it keeps, the searches it rolls and the lines it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/kit/talent_rows.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// One Id serves twice: exhaust_knowledge looks for it among a definition's tags, and set_failures
// writes it as the tag of a planted streak record.
const Id KNOWLEDGE("knowledge");

// A talent of the test's own that adds to the knowledge count.
constexpr content::TalentRow SHELF{
    .id = "test.talent.shelf", .contributions = {{content::tag::KNOWLEDGE, 89}}, .drawable = false};

// A player holding talents outside battle, to whom facts are told one by one.
struct Scholar {
  // The shelf row and the stats go in before start(), the talents after it and one by one in list
  // order. The shelf is registered for each Scholar but adds its 89 to the count only where a test
  // takes it.
  explicit Scholar(std::vector<Id> talents, StatMap stats = {}) {
    h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(SHELF, nullptr));
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    h.start();
    for (Id talent : talents) take(talent);
  }
  void take(Id talent) { h.acquire(talent); }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  // A level-up as the rules tell it, without the growth and the draw that a real one brings.
  void level_up(int times = 1, Id actor = PLAYER) {
    // The fact says level 2 however many are told, and this helper does not write the engine's
    // level itself. A test whose numbers depend on the level sets state.level.
    for (int i = 0; i < times; ++i) tell(GameFact::LEVELED, Dict{{"actor_id", actor}, {"level", 2}});
  }
  void gain(double amount, Id actor = PLAYER) {
    tell(GameFact::EXPERIENCE_GAINED, Dict{{"actor_id", actor}, {"amount", amount}});
  }
  // A lasting term of the player's, as other content leaves one.
  void lasting(const ValueModifier& term) {
    EffectRef grant = RuleEffect::grow_modifier(term);
    // The effect is run directly instead of being returned by a talent, so the actor has to be
    // filled in by hand.
    grant->actor_id = PLAYER;
    h.run({grant});
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  double rest(Id talent, const char* key) {
    const InstanceRef instance = held(talent);
    // An unheld talent, a missing key and a value that is no number read as 0 alike. An expected
    // rest of 0 therefore does not prove that a counter exists.
    const Value* value = instance ? instance->progress.find(Id(key)) : nullptr;
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  std::vector<FactRef> searches() { return h.searches(); }
  // Streaks are filed under the uid of the held instance, not under the talent's id, so the talent
  // must be held when this is called.
  std::string streak_key(Id talent, const char* key) { return held(talent)->uid + "/" + key; }
  // Answers -1 when no roll has left a record yet, which keeps that apart from a record with 0
  // failures after a won roll.
  int64_t failures(Id talent, const char* key) {
    const Value* record = h.engine().state.draw.prd.find(streak_key(talent, key));
    return record ? record->as_dict().at("failures").as_int() : -1;
  }
  void set_failures(Id talent, const char* key, int64_t failures, double base) {
    // Writes the whole record as a run of lost rolls would leave it. The next chance is the base
    // times one more than the failures: 2 failures at 0.11 give 0.11 x 3 = 0.33.
    h.engine().state.draw.prd.set(streak_key(talent, key),
                                  Dict{{"failures", failures},
                                       {"base", base},
                                       {"next", base * static_cast<double>(failures + 1)},
                                       {"tag", KNOWLEDGE}});
  }
  // Every drawable knowledge talent but the kept ones marked as selected in this run.
  void exhaust_knowledge(const std::vector<Id>& kept) {
    // Writes the selection history directly and acquires nothing, so the talents held stay as they
    // are. The choice goes by the tag and the kept list alone.
    for (const ContentDefinition* talent : h.engine().registry.by_kind(ContentDefinition::Kind::TALENT)) {
      const bool tagged =
          std::find(talent->tags.begin(), talent->tags.end(), KNOWLEDGE) != talent->tags.end();
      if (tagged && std::find(kept.begin(), kept.end(), talent->id) == kept.end())
        h.engine().state.history.selected_talents.set(talent->id, true);
    }
  }
  ContentHarness h;
};

TEST(KnowledgeLevels, TheSearchEntrySearchesOnLevelUpsAndEveryTwoThousandExperience) {
  struct Case {
    const char* name;
    // Told as a gain of its own before the fact under test. The values stay below 2000, so they
    // leave a rest and roll nothing.
    double stored;
    bool level_up;  // else a gain of the amount
    double amount;
    Id actor;
    size_t searches;
    const char* key;
    double probability, rest;
  };
  // T55 is the one knowledge talent held, so the count is 1. A level-up rolls at 0.10 + 0.01 x 1 =
  // 0.11, and each full 2000 experience at 0.05 + 0.005 x 1 = 0.055. A gain of 4500 fills two
  // steps and leaves 4500 - 4000 = 500.
  const Case cases[] = {
      {"a level-up at C = 1", 0, true, 0, PLAYER, 1, "level_search", 0.11, 0},
      {"another's level-up", 0, true, 0, ENEMY, 0, "", 0, 0},
      {"4500 at once: two rolls", 0, false, 4500, PLAYER, 2, "experience_search", 0.055, 500},
      {"exactly 2000", 0, false, 2000, PLAYER, 1, "experience_search", 0.055, 0},
      {"a hair short", 1500, false, 499.99, PLAYER, 0, "", 0, 1999.99},
      {"the rest and a gain cross together", 1500, false, 500, PLAYER, 1, "experience_search", 0.055, 0},
      {"a gain of 0", 700, false, 0, PLAYER, 0, "", 0, 700},
      {"another's gain", 1900, false, 500, ENEMY, 0, "", 0, 1900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scholar scholar({Id("T55")});
    if (c.stored > 0) scholar.gain(c.stored);
    // Checked here with a rest stored and no roll made, and again after the fact, so that both
    // states have to go through a checkpoint.
    EXPECT_TRUE(checkpoint_round_trips(scholar.h.engine()));
    if (c.level_up)
      scholar.level_up(1, c.actor);
    else
      scholar.gain(c.amount, c.actor);
    // Holds what the last fact told brought about. The stored gain before it adds nothing to the
    // count.
    const std::vector<FactRef> searches = scholar.searches();
    ASSERT_EQ(searches.size(), c.searches);
    for (const FactRef& search : searches) EXPECT_EQ(search->data.at("key").as_id(), Id(c.key));
    // Just the first probability is fixed. Where 4500 rolls twice, the second roll depends on the
    // first: a loss raises it to 0.055 x 2 = 0.11.
    if (!searches.empty()) {
      EXPECT_DOUBLE_EQ(searches.front()->data.at("probability").as_real(), c.probability);
    }
    // The tolerance is for rests that are sums of doubles, such as 1500 + 499.99.
    EXPECT_NEAR(scholar.rest(Id("T55"), "experience"), c.rest, 1e-9);
    EXPECT_TRUE(checkpoint_round_trips(scholar.h.engine()));
  }
}

// T55 counts 1 and the shelf 89, which makes 90: 0.10 + 0.01 x 90 = 1.0. With T59 the formula
// would give 1.01, and the probability told must still be 1.0.
TEST(KnowledgeLevels, TheLevelSearchIsCertainFromAKnowledgeCountOfNinety) {
  for (bool more : {false, true}) {
    SCOPED_TRACE(more ? "C = 91" : "C = 90");
    Scholar scholar({Id("T55"), Id(SHELF.id.text)});
    if (more) scholar.take(Id("T59"));
    scholar.level_up();
    ASSERT_EQ(scholar.searches().size(), 1u);
    // No streak is planted, so this first roll succeeds by its base chance alone and needs no
    // rigged generator.
    EXPECT_EQ(scholar.searches().front()->kind, GameFact::SEARCH_SUCCEEDED);
    EXPECT_DOUBLE_EQ(scholar.searches().front()->data.at("probability").as_real(), 1.0);
  }
}

TEST(KnowledgeLevels, TheTwoSearchesKeepTheirOwnStreaksAndRiseByTheirBase) {
  Scholar scholar({Id("T55")});
  scholar.set_failures(Id("T55"), "level_search", 2, 0.11);
  // Exactly one step of 2000, so the experience search rolls once and leaves no rest.
  scholar.gain(2000);
  // The experience search starts its own streak; the level search's stands.
  EXPECT_EQ(scholar.failures(Id("T55"), "level_search"), 2);
  // The roll is left to chance: a win leaves 0 failures and a loss 1. Either shows that a record
  // was made, since -1 would mean none.
  EXPECT_GE(scholar.failures(Id("T55"), "experience_search"), 0);
  scholar.level_up();
  ASSERT_EQ(scholar.searches().size(), 1u);
  // The two planted failures make this the third try at the base of 0.11, which is 0.33. Had the
  // experience roll touched this streak, the factor would differ.
  EXPECT_DOUBLE_EQ(scholar.searches().front()->data.at("probability").as_real(), 0.11 * 3);
}

TEST(KnowledgeLevels, ASearchForAnExhaustedTagRollsNothingAndTheLastTalentLeftIsOffered) {
  {
    SCOPED_TRACE("no knowledge talent left: no roll, no fact, the streak as it was");
    Scholar scholar({Id("T55")});
    // Nothing is kept, so T55 itself is marked too, and a search has no knowledge talent left to
    // find.
    scholar.exhaust_knowledge({});
    scholar.set_failures(Id("T55"), "level_search", 3, 0.11);
    // Comparing the generator's state tells a search that never rolled from one that rolled and
    // lost, as a roll would have moved it.
    const int64_t generator = scholar.h.engine().rng.state();
    scholar.level_up();
    EXPECT_TRUE(scholar.searches().empty());
    EXPECT_EQ(scholar.failures(Id("T55"), "level_search"), 3);
    EXPECT_EQ(scholar.h.engine().rng.state(), generator);
    // A won search leaves a guarantee for a later draw. With nothing to offer, none may be left
    // waiting.
    EXPECT_TRUE(scholar.h.engine().state.draw.guarantees.empty());
  }
  {
    SCOPED_TRACE("one left: it is offered, never an owned or selected one");
    Scholar scholar({Id("T55"), Id("T66")});
    // T59 is neither held nor marked, so it can be offered. T66 is held but not marked by this
    // call, so it must be kept out because it is owned.
    scholar.exhaust_knowledge({Id("T59"), Id("T66")});
    // A long enough streak makes the search certain.
    scholar.set_failures(Id("T55"), "level_search", 9, 0.11);
    // Nine planted failures make this the tenth try: 0.11 x 10 = 1.1. At the present count of 2
    // the base is 0.12 and gives 1.2, so the roll cannot be lost either way.
    scholar.level_up();
    ASSERT_EQ(scholar.searches().size(), 1u);
    EXPECT_EQ(scholar.searches().front()->kind, GameFact::SEARCH_SUCCEEDED);
    // A win sets the streak back to 0 and keeps the record; a dropped record would read as -1.
    EXPECT_EQ(scholar.failures(Id("T55"), "level_search"), 0);
    // The won search changes nothing on offer by itself. A chance is granted so that a round opens
    // and uses it.
    scholar.h.run({RuleEffect::draw_chances(1)});
    const std::vector<Id>& candidates = scholar.h.engine().state.draw.candidates;
    ASSERT_FALSE(candidates.empty());
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), Id("T59")), candidates.end());
    // The round may hold talents without the tag as well, so just the tagged candidates are
    // compared with T59.
    for (Id candidate : candidates) {
      const ContentDefinition* talent = scholar.h.engine().registry.find(candidate);
      const bool tagged =
          std::find(talent->tags.begin(), talent->tags.end(), KNOWLEDGE) != talent->tags.end();
      if (tagged) {
        EXPECT_EQ(candidate, Id("T59"));
      }
    }
    EXPECT_TRUE(checkpoint_round_trips(scholar.h.engine()));
  }
}

TEST(KnowledgeLevels, T230SearchesForATakenEntryOnItsStreakAndGrantsItsChancesOnce) {
  Scholar scholar({Id("T230")}, StatMap{{"talent_slots", 10}});
  GameEngine& engine = scholar.h.engine();
  // The three chances, one of them spent on the round they opened.
  EXPECT_EQ(engine.state.draw.chances + engine.state.draw.round_spent, 3);
  engine.state.draw.candidates = {Id("T55")};
  // The offer was replaced by T55 alone, so index 0 can pick nothing else. The pick goes through
  // the command a player uses, as T230 answers picks.
  scholar.h.command(GameCommand::make("select", {int64_t{0}, std::string()}));
  ASSERT_TRUE(scholar.held(Id("T55")));
  ASSERT_EQ(scholar.searches().size(), 1u);
  EXPECT_EQ(scholar.searches().front()->data.at("key").as_id(), Id("level_search"));
  // T55 is already counted when T230 sets off its search: two knowledge talents give 0.10 + 0.01 x
  // 2 = 0.12, not 0.11.
  EXPECT_DOUBLE_EQ(scholar.searches().front()->data.at("probability").as_real(), 0.12);
  // The outcome of that roll is not rigged. The streak is 0 after a win and 1 after a loss, so the
  // level-up below is expected at 0.12 or 0.24.
  const int64_t streak = scholar.failures(Id("T55"), "level_search");
  ASSERT_GE(streak, 0);
  EXPECT_TRUE(checkpoint_round_trips(engine));

  // The entry's own level search goes on from the streak the invoked one left.
  scholar.level_up();
  ASSERT_EQ(scholar.searches().size(), 1u);
  EXPECT_DOUBLE_EQ(scholar.searches().front()->data.at("probability").as_real(),
                   0.12 * static_cast<double>(streak + 1));
  // And T230 gives 20 x C experience at the rate its own term raises: 40 x 1.33.
  const std::vector<FactRef> gains = scholar.h.facts(GameFact::EXPERIENCE_GAINED);
  // One gain is expected for the one level-up, so the whole amount has to arrive in a single fact.
  ASSERT_EQ(gains.size(), 1u);
  EXPECT_NEAR(gains.front()->data.at("amount").as_real(), 53.2, 1e-9);

  // Taking a talent that is no search entry invokes nothing.
  engine.state.draw.candidates = {Id("T59")};
  // This also brings the knowledge count to 3. The searches read next belong to this command, not
  // to the level-up before it.
  scholar.h.command(GameCommand::make("select", {int64_t{0}, std::string()}));
  EXPECT_TRUE(scholar.searches().empty());

  // Replaced and taken again in the same run, it grants no more chances.
  const int64_t chances = engine.state.draw.chances;
  // The instance is removed by its uid and a fresh one taken, so what marks the chances as granted
  // has to outlive the instance.
  scholar.h.run({RuleEffect::remove(scholar.held(Id("T230"))->uid)});
  scholar.take(Id("T230"));
  EXPECT_EQ(engine.state.draw.chances, chances);
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

TEST(KnowledgeLevels, LevelUpsAndStepsGrowByTheCountsAndKeepTheRest) {
  // What the talents grew of the stat for good; T229 raises it by a lasting term instead.
  struct Case {
    const char* name;
    // The talent under test stands first: the code below takes the way of reading the stat and the
    // counter's key from front().
    std::vector<Id> held;
    // Makes one step count for more than 1. At 0.5 three steps come to 4.5, short of 5; the fourth
    // makes 6, crosses once and leaves 1.
    double cycle_bonus;
    int level_ups, steps;
    const char* stat;
    double gain, rest;
  };
  const std::vector<Id> six{Id("T314"), Id("T55"), Id("T59"), Id("T122"), Id("T311"), Id("T317")};
  // T59 grows 3 x the count at each level-up, so two at a count of 1 and one at a count of 2 both
  // give 6. T122 grows 2 x the count for each full 5 steps, so five steps at a count of 2 give 4.
  // T229 raises 100 strength by 10% at the fifth level-up.
  const Case cases[] = {
      {"T59 each level-up, C = 1", {Id("T59")}, 0, 2, 0, "agility", 6, 0},
      {"T59 at C = 2", {Id("T59"), Id("T55")}, 0, 1, 0, "intelligence", 6, 0},
      {"T229 four level-ups", {Id("T229")}, 0, 4, 0, "strength", 0, 4},
      {"T229 the fifth: +10% lasting", {Id("T229")}, 0, 5, 0, "strength", 10, 0},
      {"T317 two level-ups", {Id("T317")}, 0, 2, 0, "strength", 0, 2},
      {"T317 the third, C = 1", {Id("T317")}, 0, 3, 0, "agility", 0.5, 0},
      {"T314 the third, C = 1", {Id("T314")}, 0, 3, 0, "intelligence", 2, 0},
      {"T314 below C = 6 grows no HP", {Id("T314")}, 0, 3, 0, "hp_max", 0, 0},
      {"T314 at C = 6, guard 1", six, 0, 3, 0, "hp_max", 30, 0},
      {"T123 the talents' growth only", {Id("T123"), Id("T317"), Id("T122")}, 0, 1, 0, "agility", 0.8, 0},
      {"T122 three steps at 1.5", {Id("T122")}, 0.5, 0, 3, "intelligence", 0, 4.5},
      {"T122 the fourth crosses once", {Id("T122")}, 0.5, 0, 4, "intelligence", 2, 1},
      {"T122 five steps at C = 2", {Id("T122"), Id("T55")}, 0, 0, 5, "intelligence", 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scholar scholar(c.held, StatMap{{"strength", 100},
                                    {"agility", 100},
                                    {"intelligence", 100},
                                    {"strength_growth", 10},
                                    {"advance_cycle_bonus", c.cycle_bonus}});
    // T229's raise is a term on the stat, so it shows in the computed value. The other talents
    // write into the permanent stats, and reading those leaves out their standing terms.
    const bool by_term = c.held.front() == Id("T229");
    auto read = [&] {
      return by_term ? scholar.stat(c.stat)
                     : scholar.h.engine().state.player().stats.permanent.get(Id(c.stat), 0.0);
    };
    const double before = read();
    for (int i = 0; i < c.level_ups; ++i) {
      // Told one at a time with a checkpoint between, so a partly filled counter has to survive
      // each of them.
      scholar.level_up();
      EXPECT_TRUE(checkpoint_round_trips(scholar.h.engine()));
    }
    for (int i = 0; i < c.steps; ++i) {
      // The fact carries no data. How much a step counts for comes from the owner's
      // advance_cycle_bonus.
      scholar.tell(GameFact::ADVANCED, Dict{});
      EXPECT_TRUE(checkpoint_round_trips(scholar.h.engine()));
    }
    EXPECT_NEAR(read() - before, c.gain, 1e-9);
    // T122 counts steps and the other rows are read under "levels". A talent without that key
    // reads as 0 through rest().
    const char* key = c.held.front() == Id("T122") ? "steps" : "levels";
    EXPECT_NEAR(scholar.rest(c.held.front(), key), c.rest, 1e-9);
  }
}

TEST(KnowledgeLevels, T311GrowsOneAttributePickedAtEveryLevelUp) {
  Scholar scholar({Id("T311")});
  for (int level = 0; level < 6; ++level) {
    const double strength = scholar.stat("strength"), agility = scholar.stat("agility"),
                 intelligence = scholar.stat("intelligence");
    const int64_t generator = scholar.h.engine().rng.state();
    scholar.level_up();
    // The generator has to move, which shows that the attribute is picked by a roll and not by a
    // fixed turn.
    EXPECT_NE(scholar.h.engine().rng.state(), generator);
    const std::vector<double> grown{scholar.stat("strength") - strength, scholar.stat("agility") - agility,
                                    scholar.stat("intelligence") - intelligence};
    // An unchanged stat minus itself is exactly 0.0, so the exact count is sound. Two zeros and a
    // sum of 0.5 mean that one attribute took the whole growth.
    EXPECT_EQ(std::count(grown.begin(), grown.end(), 0.0), 2);
    EXPECT_DOUBLE_EQ(grown[0] + grown[1] + grown[2], 0.5);
  }
}

TEST(KnowledgeLevels, TwoLevelUpsInOneCommandAreTwoFacts) {
  // change_level below is a real level-up and applies growth. With strength_growth at 0, T229 is
  // what can move strength.
  Scholar scholar({Id("T229")}, StatMap{{"strength", 100}, {"strength_growth", 0}});
  // Brings the counter to 3, so that two more level-ups complete the five. Counted as one fact,
  // they would leave it at 4 and strength at 100.
  scholar.level_up(3);
  EffectRef levels = RuleEffect::change_level(2);
  levels->actor_id = PLAYER;
  scholar.h.run({levels});
  // Facts are those of the last run, so the three told before are not among them.
  EXPECT_EQ(scholar.h.facts(GameFact::LEVELED).size(), 2u);
  EXPECT_DOUBLE_EQ(scholar.rest(Id("T229"), "levels"), 0);
  EXPECT_NEAR(scholar.stat("strength"), 110, 1e-9);
}

TEST(KnowledgeLevels, StandingTermsLeaveWithTheTalentAndLastingGrowthStays) {
  // Luck and hp_max_growth start from 0, so what is read next is T229's own part: 2 and 60.
  Scholar scholar({Id("T229")}, StatMap{{"strength", 100}, {"luck", 0}, {"hp_max_growth", 0}});
  EXPECT_DOUBLE_EQ(scholar.stat("luck"), 2);
  EXPECT_DOUBLE_EQ(scholar.stat("hp_max_growth"), 60);
  // Five level-ups complete one cycle, so the lasting 10% on strength is in place before the
  // talent goes.
  scholar.level_up(5);
  scholar.h.run({RuleEffect::remove(scholar.held(Id("T229"))->uid)});
  EXPECT_DOUBLE_EQ(scholar.stat("luck"), 0);
  EXPECT_DOUBLE_EQ(scholar.stat("hp_max_growth"), 0);
  // 100 x 1.1 = 110 without the talent: the lasting term belongs to the player and not to the
  // instance.
  EXPECT_NEAR(scholar.stat("strength"), 110, 1e-9);
  // Gained again, it is a new instance counting from 0.
  scholar.take(Id("T229"));
  EXPECT_DOUBLE_EQ(scholar.rest(Id("T229"), "levels"), 0);
}

TEST(KnowledgeLevels, T123RaisesThePrimaryAttributesFromAKnowledgeCountOfEight) {
  // T123 counts itself among the seven. That the attributes read exactly 100 here shows that none
  // of these talents raises them by a standing term.
  const std::vector<Id> seven{Id("T123"), Id("T55"),  Id("T59"), Id("T122"),
                              Id("T311"), Id("T317"), Id("T66")};
  for (bool eighth : {false, true}) {
    SCOPED_TRACE(eighth ? "C = 8" : "C = 7");
    std::vector<Id> held = seven;
    // One more knowledge talent reaches the threshold and turns 100 into 100 x 1.2 = 120.
    if (eighth) held.push_back(Id("T64"));
    Scholar scholar(held, StatMap{{"strength", 100}, {"agility", 100}, {"intelligence", 100}});
    for (const char* stat : {"strength", "agility", "intelligence"})
      EXPECT_NEAR(scholar.stat(stat), eighth ? 120 : 100, 1e-9);
  }
}

// The rate the rules read: 1 plus the unscoped increases on "experience",
// whatever the stat's own value.
TEST(KnowledgeLevels, T231ReadsTheExperienceRateOnABaseOfOne) {
  struct Case {
    const char* name;
    double other;  // a lasting increase beside T231's own -33%
    double growth, attribute;
  };
  // T231's own term leaves 1 - 0.33 = 0.67. Adding 0.13 gives 0.80, which still counts as not
  // above 80%, while 0.14 gives 0.81 and turns the growth bonus off. In the same way -0.27 reaches
  // 0.40 and adds the attribute bonus, and -0.26 stays at 0.41. These sums of doubles need not
  // land on the limits exactly.
  const Case cases[] = {
      {"0.67, its own term alone", 0, 0.33, 0}, {"exactly 0.8", 0.13, 0.33, 0}, {"0.81", 0.14, 0, 0},
      {"exactly 0.4", -0.27, 0.33, 0.3},        {"0.41", -0.26, 0.33, 0},       {"0.1", -0.57, 0.33, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The experience stat is set to 5 on purpose. A rule reading the stat would see 5 x 0.67 =
    // 3.35 in the first row and withhold the growth bonus.
    Scholar scholar({Id("T231")}, StatMap{{"strength", 100},
                                          {"agility", 100},
                                          {"intelligence", 100},
                                          {"strength_growth", 10},
                                          {"agility_growth", 10},
                                          {"intelligence_growth", 10},
                                          {"experience", 5}});
    if (c.other != 0)
      scholar.lasting(ValueModifier::pool_increase(Id("experience"), c.other, Id("attribute")));
    for (const char* stat : {"strength_growth", "agility_growth", "intelligence_growth"})
      EXPECT_NEAR(scholar.stat(stat), 10 * (1 + c.growth), 1e-9) << stat;
    for (const char* stat : {"strength", "agility", "intelligence"})
      EXPECT_NEAR(scholar.stat(stat), 100 * (1 + c.attribute), 1e-9) << stat;
  }
}

TEST(KnowledgeLevels, T231GrowsAtkAtStageClearsOnlyAtARateOfATenth) {
  struct Case {
    const char* name;
    double other;
    double gain;
  };
  // The rate is 0.67 plus the other term: -0.56 leaves 0.11 and no growth, -0.57 leaves 0.10 and
  // growth, and -0.9 takes it below 0, where it still grows. The 15 is a tenth of 150, of which 50
  // is grown below.
  const Case cases[] = {{"0.67", 0, 0}, {"0.11", -0.56, 0}, {"exactly 0.1", -0.57, 15}, {"below", -0.9, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scholar scholar({Id("T231")});
    // A counts the base and the lasting growth, not the terms on it.
    EffectRef growth = RuleEffect::grow(Id("atk"), 50);
    growth->actor_id = PLAYER;
    scholar.h.run({growth});
    // This term must stay out of the tenth: counting it would make the gain 115 instead of 15.
    scholar.lasting(ValueModifier::flat(Id("atk"), 1000));
    if (c.other != 0)
      scholar.lasting(ValueModifier::pool_increase(Id("experience"), c.other, Id("attribute")));
    // Read after the growth and the terms are in, so the difference is what the stage clear alone
    // adds.
    const double before = scholar.stat("atk");
    scholar.tell(GameFact::STAGE_CLEARED, Dict{});
    EXPECT_NEAR(scholar.stat("atk") - before, c.gain, 1e-9);
  }
}

TEST(KnowledgeLevels, T316GainsOnFailedChecksAndGreatFailures) {
  struct Case {
    const char* name;
    int64_t level;
    Id kind;
    Dict data;
    double base;  // before the rate
  };
  // The first row has the enemy fail the check and still pays the owner. Success and an ordinary
  // outcome pay nothing.
  const Case cases[] = {
      {"another's failed check, level 1, C = 2", 1, GameFact::LUCK_CHECKED,
       Dict{{"actor_id", ENEMY}, {"success", false}}, 4},
      {"a check that succeeded", 1, GameFact::LUCK_CHECKED, Dict{{"actor_id", PLAYER}, {"success", true}}, 0},
      {"a great failure at level 11", 11, GameFact::FORTUNE_ROLLED,
       Dict{{"actor_id", PLAYER}, {"outcome", "great_failure"}}, 64},
      {"an ordinary roll", 1, GameFact::FORTUNE_ROLLED, Dict{{"actor_id", PLAYER}, {"outcome", "ordinary"}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Luck starts at 0, so the 2 read next comes from the talents. T55 is held to bring the
    // knowledge count to 2.
    Scholar scholar({Id("T316"), Id("T55")}, StatMap{{"luck", 0}});
    EXPECT_DOUBLE_EQ(scholar.stat("luck"), 2);
    // The level is written straight into the state, since gaining it would bring growth and draws
    // of its own. rebuild() has to come before the fact is told.
    scholar.h.engine().state.level = c.level;
    scholar.h.engine().rebuild();
    scholar.tell(c.kind, c.data);
    const std::vector<FactRef> gains = scholar.h.facts(GameFact::EXPERIENCE_GAINED);
    // An answer that pays nothing tells no fact at all, rather than a gain of 0.
    ASSERT_EQ(gains.size(), c.base > 0 ? 1u : 0u);
    if (c.base > 0) {
      // The rate of 1.3 is applied on top: 4 becomes 5.2 and 64 becomes 83.2.
      EXPECT_NEAR(gains.front()->data.at("amount").as_real(), c.base * 1.3, 1e-9);
    }
  }
}

TEST(KnowledgeLevels, T316HearsTheLuckChecksTheRulesMake) {
  Scholar scholar({Id("T316"), Id("T55")});
  // The base is so far from 0 that neither luck nor the roll can turn the result, so the generator
  // needs no rigging.
  for (double base : {-1000.0, 1000.0}) {
    SCOPED_TRACE(base < 0 ? "a check that cannot pass" : "one that cannot fail");
    // Here the engine makes the check and tells the fact itself, which ties the talent to the data
    // the rules really send.
    EffectRef check = RuleEffect::luck_check(base, Id("harness_check"), {});
    check->actor_id = PLAYER;
    scholar.h.run({check});
    ASSERT_EQ(scholar.h.facts(GameFact::LUCK_CHECKED).size(), 1u);
    EXPECT_EQ(scholar.h.facts(GameFact::EXPERIENCE_GAINED).size(), base < 0 ? 1u : 0u);
  }
}

TEST(KnowledgeLevels, LinesComeFromTheNumbers) {
  // No talent is needed: the lines are read from the definitions in the registry, not from held
  // instances.
  Scholar scholar({});
  const ContentRegistry& registry = scholar.h.engine().registry;
  // The lines state the figures tested above: 10% + 1% and 5% + 0.5% per knowledge talent, and
  // 2000 experience a step. A changed number must change both.
  EXPECT_EQ(registry.find(Id("T55"))->description_text,
            (std::vector<std::string>{
                "1. 每次升级，触发一次求知检定，几率10%+1%×求知天赋数。",
                "2. 每获得2000点经验，触发一次求知检定，几率5%+0.5%×求知天赋数。",
                "3. 检定成功时，下一次抽卡中的一张换成求知天赋；每落空一次，同类检定的几率再提高一截。"}));
  // The limits of 80%, 40% and 10% read as "not above", which agrees with the rows that sit
  // exactly on them.
  EXPECT_EQ(registry.find(Id("T231"))->description_text,
            (std::vector<std::string>{"1. 经验获取降低33%。", "2. 经验获取不高于80%时，三围成长+33%。",
                                      "3. 经验获取不高于40%时，力量、敏捷、智力+30%。",
                                      "4. 经验获取不高于10%时，每走完一章，ATK永久增加基础ATK的10%。"}));
  // The third line is the rule of the step rows: 5 steps, then 2 x the knowledge count.
  EXPECT_EQ(registry.find(Id("T122"))->description_text,
            (std::vector<std::string>{"1. 三围成长各+0.5。", "2. 经验获取降低20%。",
                                      "3. 每前进5步，智力永久+2×求知天赋数。"}));
}

}  // namespace
}  // namespace wf
