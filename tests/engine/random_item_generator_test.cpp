/*
 * Checks a random item grant from request to reward: which items a request lets through, which of
 * them the generator picks, and what the finished reward carries. The fixture puts the items into
 * a started engine, matching lists the pool a request leaves, and predicted replays the draws on a
 * copy of the generator state, so that a test can compare the real pick with a computed one. This
 * rests on the pool order, because a drawn number is an index into it.
 */
#include "engine/random_item_generator.h"

#include <gtest/gtest.h>

#include "engine/random_item_request.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/item_definition.h"
#include "support/check_message.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using ContentKind = ContentDefinition::Kind;

const ContentKind EQUIPMENT = ContentKind::EQUIPMENT;
const ContentKind CONSUMABLE = ContentKind::CONSUMABLE;

// The items in the order of the registry's lists, equipment before consumables.
const std::vector<const char*> ITEMS = {fixtures::CHARM, fixtures::PLATE,  fixtures::RELIC, fixtures::SATCHEL,
                                        fixtures::SWORD, fixtures::POTION, fixtures::TONIC};

// The defaults give one choice over the band D to S and no kinds; the single kind and the category
// keep the values the request is made with.
std::shared_ptr<RandomItemRequest> request(std::vector<ContentKind> kinds = {},
                                           ItemQuality low = ItemQuality::D,
                                           ItemQuality high = ItemQuality::S, int64_t choices = 1) {
  auto made = std::make_shared<RandomItemRequest>();
  made->kinds = std::move(kinds);
  made->min_quality = low;
  made->max_quality = high;
  made->choices = choices;
  return made;
}

struct RandomItems : ::testing::Test {
  RandomItems() {
    fixtures::add_item_fixtures(f.content);
    f.scripted("T.finder");
    f.start(5);
  }
  const ItemDefinition& item(const char* id) { return *f.engine().registry.find_as<ItemDefinition>(id); }
  // Keeps the order of ITEMS, so the result can serve predicted as the pool that the drawn indexes
  // point into.
  std::vector<std::string> matching(const RandomItemRequest& filter) {
    std::vector<std::string> ids;
    for (const char* id : ITEMS)
      if (filter.matches(item(id))) ids.push_back(id);
    return ids;
  }
  // The item that the draws from this generator state choose from the pool.
  std::string predicted(Rng generator, const std::vector<std::string>& pool, int draws) {
    // Both bounds of a draw count, so a pool of four gives indexes 0 to 3. The pool must hold an
    // item, since an empty one would make this -1.
    const int64_t last = static_cast<int64_t>(pool.size()) - 1;
    std::string pick = pool[generator.random_int(0, last)];
    // The first pick has already taken one draw. An equal grade leaves the pick alone: grades C,
    // C, D keep the first C, while D, C, C end on the second item.
    for (int i = 1; i < draws; ++i) {
      const std::string& drawn = pool[generator.random_int(0, last)];
      if (item(drawn.c_str()).item_quality > item(pick.c_str()).item_quality) pick = drawn;
    }
    return pick;
  }
  EngineFixture f;
};

TEST_F(RandomItems, TheFilterAsksForRandomGrantsKindsCategoryAndQualityBand) {
  EXPECT_EQ(matching(*request()),
            (std::vector<std::string>{fixtures::CHARM, fixtures::PLATE, fixtures::SATCHEL, fixtures::SWORD}));
  auto both = request({EQUIPMENT, CONSUMABLE}, ItemQuality::D, ItemQuality::A);
  both->kind = ContentKind::TALENT;  // ignored while kinds are given
  EXPECT_EQ(matching(*both), (std::vector<std::string>{fixtures::CHARM, fixtures::PLATE, fixtures::SATCHEL,
                                                       fixtures::SWORD, fixtures::POTION, fixtures::TONIC}));
  EXPECT_EQ(matching(*request({}, ItemQuality::C, ItemQuality::C)),
            (std::vector<std::string>{fixtures::PLATE, fixtures::SATCHEL}));
  auto armour = request();
  armour->category = static_cast<int64_t>(ItemCategory::ARMOR);
  EXPECT_EQ(matching(*armour), std::vector<std::string>{fixtures::PLATE});
  EXPECT_EQ(matching(*request({}, ItemQuality::S, ItemQuality::S)),
            std::vector<std::string>{});  // the relic is never drawn
}

TEST_F(RandomItems, EachDrawIsOneIndexAndOnlyAStrictlyBetterGradeReplacesThePick) {
  // Gives the player one extra equipment choice. Of the cases below the third alone turns it into
  // a draw, 3 + 1 = 4, because its reason is loot and its single kind is equipment.
  f.engine().state.player().stats.base = {{"loot_equipment_choices", 1}};
  f.engine().rebuild();
  struct Case {
    std::shared_ptr<RandomItemRequest> filter;
    const char* reason;
    int draws;
  };
  auto consumables = request({EQUIPMENT});
  consumables->kind = CONSUMABLE;  // loot adds draws by the single kind only
  const Case cases[] = {
      {request(), "reward", 1},
      {request({}, ItemQuality::D, ItemQuality::S, 3), "reward", 3},
      {request({}, ItemQuality::D, ItemQuality::S, 3), "loot", 4},
      {request({EQUIPMENT, CONSUMABLE}, ItemQuality::D, ItemQuality::A, 2), "event", 2},
      {consumables, "loot", 1},
  };
  for (int seed = 1; seed <= 20; ++seed) {
    for (const Case& c : cases) {
      f.engine().rng.seed(seed);
      EffectRef grant = RuleEffect::random_item(c.filter);
      grant->reason = Id(c.reason);
      // Taken before the reward is made, since the call moves the engine's generator on; both the
      // expected state and the predicted pick start here.
      const Rng before = f.engine().rng;
      Rng expected = before;
      // One step of the generator for each draw: a step more or less would leave the two states
      // unequal.
      for (int i = 0; i < c.draws; ++i) expected.next_u32();
      EffectRef reward = RandomItemGenerator::make_reward(f.engine(), *grant);
      EXPECT_EQ(f.engine().rng, expected) << c.reason << " " << c.draws;
      EXPECT_EQ(reward->definition_id.str(), predicted(before, matching(*c.filter), c.draws)) << seed;
    }
  }
}

TEST_F(RandomItems, TheRewardIsAnUnwornAcquisitionCarryingTheGrantsMarks) {
  EffectRef grant = RuleEffect::random_item(request(), 2);
  grant->reason = Id("loot");
  grant->reward_origin = Id("enemy.fixture.bandit");
  grant->causal = {{"kill", true}};
  EffectRef reward = RandomItemGenerator::make_reward(f.engine(), *grant);
  EXPECT_EQ(reward->kind, RuleEffect::Kind::ACQUIRE);
  EXPECT_EQ(reward->count, 2);
  EXPECT_FALSE(reward->equipped);
  EXPECT_EQ(reward->reason, Id("loot"));
  EXPECT_EQ(reward->reward_origin, Id("enemy.fixture.bandit"));
  EXPECT_EQ(Value(reward->causal), Value(Dict{{"kill", true}}));

  // Queued, it becomes a pending reward offered under the same marks.
  InstanceRef finder = f.own("T.finder");
  EffectRef found = RuleEffect::random_item(request({CONSUMABLE}));
  // The finder's uid is set as the source, so the pending reward names it both as its source and
  // as the one entry of its ancestry.
  found->source_uid = finder->uid;
  found->actor_id = Id("player");
  f.engine().start_command();
  f.engine().enqueue({found});
  f.run();
  ASSERT_EQ(f.engine().state.rewards.size(), 1u);
  const PendingReward& pending = f.engine().state.rewards[0];
  EXPECT_EQ(pending.source_uid, finder->uid);
  EXPECT_EQ(pending.ancestry, std::vector<std::string>{finder->uid});
  EXPECT_EQ(fact_log(f.engine(), false), std::vector<std::string>{"reward_offered"});
}

TEST_F(RandomItems, ARequestWithoutChoicesOrMatchesIsAProgrammingError) {
  // A minimum of S with the default maximum of S leaves an empty pool, as the filter test shows.
  EXPECT_EQ(check_message([&] {
              RandomItemGenerator::make_reward(f.engine(),
                                               *RuleEffect::random_item(request({}, ItemQuality::S)));
            }),
            "Random item request has no matching content");
  // The band matches items here, so the zero choices alone bring on the failure.
  EXPECT_EQ(check_message([&] {
              RandomItemGenerator::make_reward(
                  f.engine(), *RuleEffect::random_item(request({}, ItemQuality::D, ItemQuality::S, 0)));
            }),
            "Random item request needs at least one choice");
  EXPECT_EQ(f.engine().rng, Rng(5));  // neither drew
}

}  // namespace
}  // namespace wf
