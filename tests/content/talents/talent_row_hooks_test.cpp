// A talent row's journey cycle, conversions, grows and search: the engine
// walks the row's cycle at the travel rate and calls its cycle hook with the
// cycles completed, builds its conversions into the owner's stats while it is
// held, its grows are permanent growth its hooks give, its gated terms stand
// only as its hooks give them, a search invoked from outside is the row's
// own search, and its fluctuations are records of its own bounds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "engine/game_engine.h"
#include "model/contexts/content_context.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/definition_table.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "model/values/attribute_conversion.h"
#include "platform/check.h"
#include "platform/rng.h"
#include "stats/luck_fluctuation.h"
#include "support/content_harness.h"
#include "support/holdings_check.h"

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

// A talent whose conversion reads the owner's agility: a tenth of it as atk.
constexpr kit::TalentRow READER{
    .id = "test.talent.reader",
    .tags = {kit::tag::KNOWLEDGE},
    .n = {.a = kit::pct(10)},
    .conversions = [](const kit::TalentRow& row,
                      const ModifierContext& c) -> std::vector<AttributeConversion> {
      static const std::vector<Id> inputs = {kit::stat::AGILITY.id()};
      const double share = row.n.a(c);
      std::vector<AttributeConversion> out;
      out.emplace_back(
          ValueModifier::flat(kit::stat::ATK.id(), 0), inputs,
          [share](const StatReader& reader) { return share * reader.value(kit::stat::AGILITY.id()); });
      return out;
    }};

// A travel talent for the search to find.
constexpr kit::TalentRow ROAD{.id = "test.talent.road", .tags = {kit::tag::TRAVEL}};

// Cycle hooks declared to read only their instance, the build, the level and the
// generator: one that does (a tag count and a roll), one that reads the level
// (the build's), one that reads the HP and one whose draws the HP decides.
constexpr kit::TalentRow BUILD_READER{
    .id = "test.talent.build_reader",
    .tags = {kit::tag::TRAVEL},
    .n = {.a = kit::tag::TRAVEL * 2.0, .b = kit::pct(50)},
    .cycles = {{CYCLE, 1}},
    .cycle_reads_build = true,
    .journey_cycle = [](const kit::TalentRow& row, Id, int64_t, const RuleContext& c) -> EffectList {
      if (!c.roll(row.n.b(c))) return {};
      return {RuleEffect::grow(kit::stat::AGILITY.id(), row.n.a(c))};
    }};
constexpr kit::TalentRow LEVEL_READER{
    .id = "test.talent.level_reader",
    .tags = {kit::tag::TRAVEL},
    .cycles = {{CYCLE, 1}},
    .cycle_reads_build = true,
    .journey_cycle = [](const kit::TalentRow&, Id, int64_t, const RuleContext& c) -> EffectList {
      return {RuleEffect::grow(kit::stat::AGILITY.id(), static_cast<double>(c.level))};
    }};
constexpr kit::TalentRow HP_READER{
    .id = "test.talent.hp_reader",
    .tags = {kit::tag::TRAVEL},
    .cycles = {{CYCLE, 1}},
    .cycle_reads_build = true,
    .journey_cycle = [](const kit::TalentRow&, Id, int64_t, const RuleContext& c) -> EffectList {
      return {RuleEffect::grow(kit::stat::AGILITY.id(), c.hp)};
    }};
constexpr kit::TalentRow HP_ROLLER{
    .id = "test.talent.hp_roller",
    .tags = {kit::tag::TRAVEL},
    .cycles = {{CYCLE, 1}},
    .cycle_reads_build = true,
    .journey_cycle = [](const kit::TalentRow&, Id, int64_t, const RuleContext& c) -> EffectList {
      if (c.hp > 0) (void)c.roll(0.5);
      return {};
    }};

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

// A period whose cycle hook is declared to read only the build opens without
// a snapshot; with the holdings verified the hook is held to a full context's
// answers and draws, so a declaration that leaves out the HP fails, and a
// true one (the level among it, at a level not the first) answers as the
// shortcut alone does.
TEST(TalentRowHooks, ACycleHookDeclaredToReadOnlyTheBuildIsHeldToAFullContext) {
  const struct {
    const char* name;
    const kit::TalentRow& row;
    bool holds;
  } cases[] = {
      {"a tag count and a roll", BUILD_READER, true},
      {"the level", LEVEL_READER, true},
      {"the HP", HP_READER, false},
      {"a roll the HP decides", HP_ROLLER, false},
  };
  struct Walked {
    std::string failure;
    double agility = 0;
    Rng generator;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto walk = [&] {
      ContentHarness h;
      h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(c.row, nullptr));
      h.start(7);
      h.engine().state.level = 3;
      h.engine().rebuild();
      EXPECT_TRUE(h.engine().registry.find(Id(c.row.id.text))->journey_cycle_reads_build());
      EffectRef acquire = RuleEffect::acquire(Id(c.row.id.text));
      acquire->actor_id = PLAYER;
      h.run({acquire});
      const double agility = h.stat(PLAYER, kit::stat::AGILITY.id());
      EffectRef advance = RuleEffect::advance_journey_cycles(8);
      advance->actor_id = PLAYER;
      h.fixture().command({advance});
      if (!h.engine().error_message.empty()) return Walked{h.engine().error_message, 0, h.engine().rng};
      return Walked{"", h.stat(PLAYER, kit::stat::AGILITY.id()) - agility, h.engine().rng};
    };
    const Walked checked = walk();
    if (!c.holds) {
      EXPECT_NE(checked.failure.find("its cycle hook reads more than"), std::string::npos) << checked.failure;
      continue;
    }
    EXPECT_EQ(checked.failure, "");
    EXPECT_GT(checked.agility, 0);
    testing_support::UncheckedHoldings unchecked;
    const Walked trusted = walk();
    EXPECT_EQ(trusted.agility, checked.agility);
    EXPECT_TRUE(trusted.generator == checked.generator);
  }
}

// A subclass's own cycle hook reads what the row does not declare.
struct OwnCycle : kit::RowTalent {
  using RowTalent::RowTalent;
  EffectList on_journey_cycle(Id, int64_t, const RuleContext& c) const override {
    return {RuleEffect::grow(kit::stat::AGILITY.id(), static_cast<double>(c.level))};
  }
};

TEST(TalentRowHooks, ASubclassVoidsItsRowsCycleDeclaration) {
  DefinitionTable table;
  table.add<kit::RowTalent>("row", BUILD_READER);
  table.add<OwnCycle>("own", BUILD_READER);
  EXPECT_TRUE(table.make("row")->journey_cycle_reads_build());
  EXPECT_FALSE(table.make("own")->journey_cycle_reads_build());
}

TEST(TalentRowHooks, ConversionsFollowTheirInputsWhileTheTalentIsHeld) {
  ContentHarness h;
  h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(READER, nullptr));
  h.player_stats.set(kit::stat::AGILITY.id(), 200);
  h.start();
  const double atk = h.stat(PLAYER, kit::stat::ATK.id());
  EffectRef acquire = RuleEffect::acquire(Id(READER.id.text));
  acquire->actor_id = PLAYER;
  h.run({acquire});
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::ATK.id()) - atk, 20);
  EffectRef growth = RuleEffect::grow(kit::stat::AGILITY.id(), 100);
  growth->actor_id = PLAYER;
  h.run({growth});
  const double grown = h.stat(PLAYER, kit::stat::ATK.id());
  h.run({RuleEffect::remove(h.engine().state.find_owned(PLAYER, Id(READER.id.text))->uid)});
  EXPECT_DOUBLE_EQ(grown - h.stat(PLAYER, kit::stat::ATK.id()), 30);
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

// Grows twice its grows when acquired; ATK of twice the agility while held.
constexpr kit::TermRow GROWER_GROWS[] = {kit::flat(kit::stat::ARMOR, 5),
                                         kit::flat(kit::stat::DAMAGE, 0.25).when(kit::scope::PHYSICAL),
                                         kit::increase(kit::stat::STRENGTH_GROWTH, 0.5, kit::pool::GROWTH)};
constexpr kit::TalentRow GROWER{
    .id = "test.talent.grower",
    .tags = {kit::tag::KNOWLEDGE},
    .grows = GROWER_GROWS,
    .acquired = [](const kit::TalentRow& row,
                   const RuleContext& c) { return kit::grow_effects(row, c, 2.0); },
    .conversions = [](const kit::TalentRow&, const ModifierContext&) -> std::vector<AttributeConversion> {
      return {AttributeConversion(
          ValueModifier::flat(kit::stat::ATK.id(), 0), {kit::stat::AGILITY.id()},
          [](const StatReader& reader) { return 2 * reader.value(kit::stat::AGILITY.id()); })};
    }};

TEST(TalentRowHooks, GrowsArePermanentGrowthAndConversionsStandWhileHeld) {
  ContentHarness h;
  h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(GROWER, nullptr));
  h.player_stats.set(kit::stat::AGILITY.id(), 7);
  h.player_stats.set(kit::stat::STRENGTH_GROWTH.id(), 10);
  h.start();
  const double atk = h.stat(PLAYER, kit::stat::ATK.id()), armor = h.stat(PLAYER, kit::stat::ARMOR.id());
  EffectRef acquire = RuleEffect::acquire(Id(GROWER.id.text));
  acquire->actor_id = PLAYER;
  h.run({acquire});
  auto physical_damage = [&h] {
    Query physical;
    physical.set(Id("damage_type"), Value("physical"));
    return h.engine().state.player().stats.value(kit::stat::DAMAGE.id(), physical);
  };
  const double damage = physical_damage();
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::ARMOR.id()) - armor, 10);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::STRENGTH_GROWTH.id()), 20);  // +100% of 10
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::ATK.id()) - atk, 14);
  // A scoped flat term is a permanent term of its scope, not a growth of the stat.
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::DAMAGE.id()), 0);
  EXPECT_DOUBLE_EQ(damage, 0.5);
  h.run({RuleEffect::remove(h.engine().state.find_owned(PLAYER, Id(GROWER.id.text))->uid)});
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::ARMOR.id()) - armor, 10);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::STRENGTH_GROWTH.id()), 20);
  EXPECT_DOUBLE_EQ(physical_damage(), damage);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::ATK.id()), atk);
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

// A contribution summed of other tags' counts, their own contributions
// included; the talent's own tags count as any other.
constexpr kit::TalentRow SUMMER{
    .id = "test.talent.summer",
    .tags = {kit::tag::TRAVEL},
    .contributions = {{.tag = kit::tag::CRITICAL, .summed = {kit::tag::TRAVEL, kit::tag::MAGIC}}}};

TEST(TalentRowHooks, ASummedContributionAddsTheCountsOfItsTags) {
  const struct {
    int64_t gathered;
    int64_t critical;
  } cases[] = {{0, 2}, {3, 8}};  // travel 1, magic 1 and 2 per gathered; the gatherer's guard not at all
  for (const auto& c : cases) {
    SCOPED_TRACE(c.critical);
    ContentHarness h;
    h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(SUMMER, nullptr));
    h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(GATHERER, nullptr));
    h.fixture().scripted("test.talent.magic").tags = {Id("magic")};
    h.start();
    for (const kit::TalentRow* row : {&SUMMER, &GATHERER}) h.acquire(Id(row->id.text));
    h.acquire(Id("test.talent.magic"));
    const std::string uid = h.engine().state.find_owned(PLAYER, Id(GATHERER.id.text))->uid;
    h.run({RuleEffect::progress(uid, Id("gathered"), c.gathered)});
    EXPECT_EQ(h.engine().build(PLAYER)->tag_counts.get(Id("critical")), c.critical);
  }
}

// Gated terms stand only as its modifiers hook gives them: armor at the
// factor the progress "factor" holds, and a scoped damage term beside it.
constexpr kit::TermRow GATED_TERMS[] = {kit::flat(kit::stat::ARMOR, 5),
                                        kit::flat(kit::stat::DAMAGE, 0.25).when(kit::scope::PHYSICAL)};
constexpr kit::TalentRow GATED{
    .id = "test.talent.gated",
    .tags = {kit::tag::TRADE},
    .gated = GATED_TERMS,
    .modifiers = [](const kit::TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
      const double factor = kit::progress_real(c, "factor");
      return {kit::gated_term(row, 0, c, factor), kit::gated_term(row, 1, c, factor)};
    }};

TEST(TalentRowHooks, GatedTermsStandOnlyAtTheFactorTheHookGives) {
  ContentHarness h;
  h.fixture().content.add(DefinitionTable::make_row<kit::RowTalent>(GATED, nullptr));
  h.start();
  const double armor = h.stat(PLAYER, kit::stat::ARMOR.id());
  EffectRef acquire = RuleEffect::acquire(Id(GATED.id.text));
  acquire->actor_id = PLAYER;
  h.run({acquire});
  EXPECT_TRUE(h.engine().registry.find(Id(GATED.id.text))->declared_terms().empty());
  Query physical;
  physical.set(Id("damage_type"), Value("physical"));
  for (double factor : {0.0, 1.0, 2.0}) {
    SCOPED_TRACE(factor);
    h.run({RuleEffect::progress(h.engine().state.find_owned(PLAYER, Id(GATED.id.text))->uid, Id("factor"),
                                factor)});
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::ARMOR.id()) - armor, 5 * factor);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, kit::stat::DAMAGE.id()), 0);
    EXPECT_DOUBLE_EQ(h.engine().state.player().stats.value(kit::stat::DAMAGE.id(), physical), 0.25 * factor);
  }
}

// One record per row, the primaries' three sharing their key; a range that
// runs backwards or a step of 0 is refused when the row is built.
TEST(TalentRowHooks, FluctuationsAreTheRowsRecordsAndRefuseABadRange) {
  static constexpr auto EACH = kit::on_each(kit::stat::PRIMARY, {.key = "each",
                                                                 .low = kit::num(-2),
                                                                 .high = kit::num(3),
                                                                 .term = kit::flat(kit::stat::STRENGTH, 0.0),
                                                                 .scale = -1});
  static constexpr kit::TalentRow ROLLED{.id = "test.talent.rolled", .tags = {kit::tag::LUCK}, .fluctuations = EACH};
  const auto rolled = DefinitionTable::make_row<kit::RowTalent>(ROLLED, nullptr);
  const ContentInstance instance;
  const std::vector<LuckFluctuation> records = rolled->luck_fluctuations(ContentContext(instance, nullptr));
  ASSERT_EQ(records.size(), 3u);
  const char* targets[] = {"strength", "agility", "intelligence"};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].key, Id("each"));
    EXPECT_EQ(records[i].modifier.target, Id(targets[i]));
    EXPECT_DOUBLE_EQ(records[i].min_amount, -2);
    EXPECT_DOUBLE_EQ(records[i].max_amount, 3);
    EXPECT_DOUBLE_EQ(records[i].step, 1);
    EXPECT_DOUBLE_EQ(records[i].scale, -1);
  }

  static constexpr kit::FluctuationRow BACKWARD_RANGE[] = {
      {.key = "k", .low = kit::num(3), .high = kit::num(2), .term = kit::flat(kit::stat::LUCK, 0.0)}};
  static constexpr kit::FluctuationRow NO_STEP[] = {
      {.key = "k", .low = kit::num(0), .high = kit::num(2), .step = 0, .term = kit::flat(kit::stat::LUCK, 0.0)}};
  static constexpr kit::TalentRow BACKWARDS{.id = "test.talent.backwards", .fluctuations = BACKWARD_RANGE};
  static constexpr kit::TalentRow STILL{.id = "test.talent.still", .fluctuations = NO_STEP};
  for (const kit::TalentRow* row : {&BACKWARDS, &STILL}) {
    SCOPED_TRACE(row->id.text);
    EXPECT_THROW((void)DefinitionTable::make_row<kit::RowTalent>(*row, nullptr), CheckFailure);
  }
}

}  // namespace
}  // namespace wf
