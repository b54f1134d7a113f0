// A talent row's journey cycle and search: the engine walks the row's cycle
// at the travel rate and calls its cycle hook with the cycles completed, and
// a search invoked from outside is the row's own search.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "engine/game_engine.h"
#include "model/definitions/definition_table.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
namespace kit = content;

constexpr kit::Name CYCLE = "steps";

constexpr kit::TalentRow WALKER{
    .id = "test.talent.walker",
    .tags = {kit::tag::TRAVEL},
    .n = {.a = kit::num(2)},
    .search_source = true,
    .cycles = {{CYCLE, 3}},
    .journey_cycle = [](const kit::TalentRow& row, Id key, int64_t count,
                        const RuleContext& c) -> EffectList {
      if (key != CYCLE.id()) return {};
      return {RuleEffect::grow(kit::stat::AGILITY.id(), row.n.a(c) * static_cast<double>(count))};
    },
    .search = [](const kit::TalentRow&, const RuleContext&) -> EffectList {
      return {RuleEffect::search(kit::tag::TRAVEL.id(), 1.0, Id("walker_search"))};
    }};

// A travel talent for the search to find.
constexpr kit::TalentRow ROAD{.id = "test.talent.road", .tags = {kit::tag::TRAVEL}};

class Walker {
 public:
  explicit Walker(double cycle_bonus = 0) {
    h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(WALKER, nullptr));
    h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(ROAD, nullptr));
    h.player_stats.set(kit::stat::ADVANCE_CYCLE_BONUS.id(), cycle_bonus);
    h.start();
    EffectRef acquire = RuleEffect::acquire(Id(WALKER.id.text));
    acquire->actor_id = PLAYER;
    h.run({acquire});
  }
  double rest() {
    for (const InstanceRef& instance : h.engine().state.instances)
      if (instance->definition_id == Id(WALKER.id.text)) {
        const Value* steps = instance->progress.find(CYCLE.id());
        return steps && steps->is_number() ? steps->as_real() : 0.0;
      }
    ADD_FAILURE() << "the walker is not held";
    return -1;
  }
  ContentHarness h;
};

TEST(TalentRowHooks, TheCycleHookAnswersTheCyclesCompletedAtTheTravelRate) {
  struct Case {
    const char* name;
    double bonus, steps;
    bool complete;
    double agility, rest;
  };
  const Case cases[] = {
      {"short of a cycle", 0, 2, false, 0, 2},          {"one cycle exactly", 0, 3, false, 2, 0},
      {"two cycles and a rest", 0, 7, false, 4, 1},     {"a half more per step", 0.5, 4, false, 4, 0},
      {"completed without progress", 0, 0, true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walker walker(c.bonus);
    const double before = walker.h.stat(PLAYER, kit::stat::AGILITY.id());
    EffectRef advance = RuleEffect::advance_journey_cycles(c.steps, c.complete);
    advance->actor_id = PLAYER;
    walker.h.run({advance});
    EXPECT_DOUBLE_EQ(walker.h.stat(PLAYER, kit::stat::AGILITY.id()) - before, c.agility);
    EXPECT_DOUBLE_EQ(walker.rest(), c.rest);
  }
}

TEST(TalentRowHooks, AnInvokedSearchIsTheRowsOwnSearch) {
  Walker walker;
  const ContentDefinition* definition = walker.h.engine().registry.find(Id(WALKER.id.text));
  ASSERT_NE(definition, nullptr);
  EXPECT_TRUE(definition->is_search_source);
  ASSERT_EQ(definition->journey_cycles.size(), 1u);
  EXPECT_EQ(definition->journey_cycles[0].key, CYCLE.id());
  EffectRef invoke = RuleEffect::invoke_search(Id(WALKER.id.text));
  invoke->actor_id = PLAYER;
  walker.h.run({invoke});
  const std::vector<FactRef> found = walker.h.facts(GameFact::SEARCH_SUCCEEDED);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->data.at("key"), Value("walker_search"));
  EXPECT_EQ(found[0]->data.at("source_definition_id"), Value(WALKER.id.text));
}

// A contribution per unit of progress: whole units only, never below 0, and
// bounded however large the stored count.
constexpr kit::TalentRow GATHERER{
    .id = "test.talent.gatherer",
    .tags = {kit::tag::GUARD},
    .contributions = {{.tag = kit::tag::MAGIC, .amount = 2, .per = "gathered"}}};

TEST(TalentRowHooks, AContributionCountsTheTalentsOwnProgress) {
  const struct {
    Value gathered;
    int64_t magic;
  } cases[] = {{Value(), 0},
               {Value(int64_t{3}), 6},
               {Value(2.7), 4},
               {Value(int64_t{-5}), 0},
               {Value(1e300), INT32_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magic);
    ContentHarness h;
    h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(GATHERER, nullptr));
    h.start();
    EffectRef acquire = RuleEffect::acquire(Id(GATHERER.id.text));
    acquire->actor_id = PLAYER;
    h.run({acquire});
    const std::string uid = h.engine().state.find_owned(PLAYER, Id(GATHERER.id.text))->uid;
    if (!c.gathered.is_null()) h.run({RuleEffect::progress(uid, Id("gathered"), c.gathered)});
    EXPECT_EQ(h.engine().build(PLAYER)->tag_counts.get(Id("magic")), c.magic);
    EXPECT_EQ(h.engine().build(PLAYER)->tag_counts.get(Id("guard")), 1);
  }
}

}  // namespace
}  // namespace wf
