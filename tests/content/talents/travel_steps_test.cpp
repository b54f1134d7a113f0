// The travel talents that answer the journey as it goes: the search entry
// and its own streak of successes, the talents that add cycles or keep a
// shield, and the retracing talent's budget, count and revival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/talents/travel_rig.h"
#include "run/draw_state.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id T01("T01");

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

TEST(TravelSteps, LinesComeFromTheNumbers) {
  Traveller traveller({});
  const ContentRegistry& registry = traveller.h.engine().registry;
  EXPECT_EQ(registry.find(T01)->description_text,
            (std::vector<std::string>{"1. 每前进1步，以1%+0.5%×旅行天赋数的概率搜寻一个旅行天赋。",
                                      "2. 这样的搜寻每成功9次，再以100%的概率搜寻一个旅行天赋。"}));
}

}  // namespace
}  // namespace wf
