#include "stats/stat_assembler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "content/kit/status_row.h"
#include "content/kit/talent_rows.h"
#include "engine/context_snapshot.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "model/definitions/unequipped_carry.h"
#include "platform/check.h"
#include "stats/luck_fluctuation.h"
#include "support/holdings_check.h"

namespace wf::stat_assembler_test {
namespace {

using fixtures::EngineFixture;
using Terms = std::vector<ValueModifier>;

// What a source gives the assembly, hook by hook.
struct Hooks {
  Terms terms;
  double scale = 1.0;
  std::vector<Id> exempt;
  std::vector<LuckFluctuation> luck;
  std::vector<EquipmentScale> scales;
  std::vector<UnequippedCarry> carries;
  std::vector<AttributeConversion> early;
  std::vector<AttributeConversion> late;
  std::vector<AttributeExchange> exchanges;
  mutable int assemblies = 0;  // calls of the modifier hook
  bool mirrors = false;        // adds armor of the owner's original strength
};

template <class Base>
struct Hooked : Base, Hooks {
  Terms modifiers(const ModifierContext& context) const override {
    ++assemblies;
    Terms out = terms;
    if (mirrors) out.push_back(ValueModifier::flat("armor", context.original_values().get("strength")));
    return out;
  }
  double numerical_scale_factor(const ContentContext&) const override { return scale; }
  std::vector<Id> scale_exempt_stats(const ContentContext&) const override { return exempt; }
  std::vector<LuckFluctuation> luck_fluctuations(const ContentContext&) const override { return luck; }
  std::vector<EquipmentScale> equipment_scales(const ModifierContext&) const override { return scales; }
  std::vector<UnequippedCarry> unequipped_carries(const ModifierContext&) const override { return carries; }
  std::vector<AttributeConversion> early_conversions(const ModifierContext&) const override { return early; }
  std::vector<AttributeConversion> conversions(const ModifierContext&) const override { return late; }
  std::vector<AttributeExchange> attribute_exchanges(const ModifierContext&) const override {
    return exchanges;
  }
};

struct Talent : Hooked<ContentDefinition> {
  Talent() { kind = Kind::TALENT; }
};
using Status = Hooked<StatusDefinition>;
using Gear = Hooked<EquipmentDefinition>;

// A conversion onto the target of amount = factor x the input.
AttributeConversion converts(Id input, Id target, double factor) {
  return AttributeConversion(
      ValueModifier::flat(target, 0), {input},
      [input, factor](const StatReader& reader) { return reader.value(input) * factor; });
}

// The terms' amounts, each within a rounding error of the expected one.
::testing::AssertionResult amounts_are(const Terms& terms, const std::vector<double>& expected) {
  std::string seen;
  for (const ValueModifier& term : terms) seen += " " + std::to_string(term.amount);
  bool same = terms.size() == expected.size();
  for (size_t i = 0; same && i < terms.size(); ++i) same = std::abs(terms[i].amount - expected[i]) < 1e-9;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "amounts:" << seen;
}

std::vector<std::string> families(const Terms& terms) {
  std::vector<std::string> out;
  for (const ValueModifier& term : terms) out.push_back(term.source_family.str());
  return out;
}

const Terms& terms_of(const BuildSnapshot::TermsByUid& table, const std::string& uid) {
  static const Terms none;
  for (const auto& [held, terms] : table)
    if (held.str() == uid) return *terms;
  return none;
}

struct Assembly : ::testing::Test {
  Talent& talent(Id id) { return f.content.define<Talent>(id); }
  Gear& gear(Id id, ItemCategory category, Terms stored) {
    Gear& made = f.content.define<Gear>(id);
    made.category = category;
    made.stat_modifiers = std::move(stored);
    return made;
  }
  InstanceRef item(Id id, bool worn, double enhancement = 0) {
    InstanceRef instance = f.own(id);
    instance->equipped = worn;
    instance->enhancement = enhancement;
    f.engine().state.item_order.push_back(instance->uid);
    return instance;
  }
  StatSheet& sheet(Id actor = "player") { return f.engine().state.actor(actor).stats; }
  double value(Id stat) { return sheet().value(stat); }

  EngineFixture f;
};

TEST_F(Assembly, ASourceHoldsItsModifiersLuckAndAccumulatedTerms) {
  Talent& rolled = talent("T.rolled");
  rolled.terms = {ValueModifier::flat("atk", 5)};
  rolled.luck = {LuckFluctuation("roll", 0, 1, 0.1, ValueModifier::flat("atk", 99)).scaled(-1),
                 LuckFluctuation("unrolled", 0, 1, 0.1, ValueModifier::flat("hp_max", 99))};
  GameEngine& engine = f.start();
  InstanceRef mine = f.own("T.rolled");
  mine->accumulated = {ValueModifier::flat("atk", 2)};
  f.add_enemy();
  InstanceRef rivals = f.own("T.rolled", "enemy");
  f.start_battle(true);
  engine.state.luck_values = {{"T.rolled", Dict{{"roll", 0.4}}}};
  engine.state.battle.rival_luck_values = {{"T.rolled", Dict{{"roll", 0.8}}}};
  engine.rebuild();

  const Terms held = sheet().source_terms(mine->uid);
  EXPECT_TRUE(amounts_are(held, {5, -0.4, 2}));
  EXPECT_EQ(families(held), (std::vector<std::string>{"talent", "talent", "talent"}));
  EXPECT_EQ(held[2].source_uid, mine->uid);
  EXPECT_EQ(mine->accumulated[0].source_family, Id("talent"));  // stamped in place
  EXPECT_DOUBLE_EQ(value("atk"), 6.6);
  EXPECT_EQ(value("hp_max"), 0);
  // The rival fights with its own run's luck.
  EXPECT_TRUE(amounts_are(sheet("enemy").source_terms(rivals->uid), {5, -0.8}));
}

TEST_F(Assembly, ScaleSourcesMultiplyTheSourceScaleAndLeaveThePersistedOne) {
  struct Case {
    double first, second, hp_max;
  };
  for (const Case& c : {Case{0.5, 3, 330}, Case{0.5, 0, 0}}) {
    SCOPED_TRACE(c.second);
    EngineFixture fixture;
    Talent& half = fixture.content.define<Talent>("T.half");
    half.affects_numerical_scale = true;
    half.scale = c.first;
    Talent& other = fixture.content.define<Talent>("T.other");
    other.affects_numerical_scale = true;
    other.scale = c.second;
    other.exempt = {"atk"};
    Status& lasting = fixture.content.define<Status>("S.lasting");
    lasting.terms = {ValueModifier::flat("hp_max", 10)};
    // Spent by the first hit: acts through adjustments only, never the build.
    Status& spent = fixture.content.define<Status>("S.spent");
    spent.consume = StatusDefinition::Consume::FIRST_HIT;
    spent.affects_numerical_scale = true;
    spent.scale = 100;
    spent.terms = {ValueModifier::flat("hp_max", 1000)};
    GameEngine& engine = fixture.start();
    StatSheet& stats = engine.state.player().stats;
    stats.base = {{"hp_max", 100}, {"atk", 10}};
    stats.numerical_scale = 2;
    fixture.own("T.half");
    fixture.own("T.other");
    fixture.apply_status("S.lasting");
    fixture.apply_status("S.spent");
    engine.rebuild();
    EXPECT_EQ(stats.source_scale, c.first * c.second);
    EXPECT_EQ(stats.numerical_scale, 2);
    EXPECT_DOUBLE_EQ(stats.value("hp_max"), c.hp_max);
    EXPECT_EQ(stats.value("atk"), 10);  // exempt
    EXPECT_EQ(spent.assemblies, 0);
  }
}

TEST_F(Assembly, WornItemsCountWholeAndCarriedItemsByTheirCarries) {
  const std::string worn_uid = "i00000001";
  Gear& sword = gear(
      "W.sword", ItemCategory::WEAPON,
      {ValueModifier::flat("atk", 10), ValueModifier::flat("hp_max", 50), ValueModifier::flat("armor", -5)});
  sword.terms = {ValueModifier::flat("luck", 1)};
  gear("W.spare", ItemCategory::WEAPON, {ValueModifier::flat("atk", 10), ValueModifier::flat("armor", 4)});
  Talent& smith = talent("T.smith");
  smith.terms = {ValueModifier::flat("equipment_amplification", 0.2)};
  smith.scales = {EquipmentScale{.item_uid = worn_uid, .stat = "atk", .increase = 0.35}};
  smith.carries = {UnequippedCarry(ItemCategory::WEAPON, "atk", 0.5)};
  GameEngine& engine = f.start();
  ASSERT_EQ(item("W.sword", true, 0.1)->uid, worn_uid);
  const std::string spare_uid = item("W.spare", false)->uid;
  f.own("T.smith");
  engine.rebuild();

  // Modifiers first, then the amplified equipment terms.
  EXPECT_TRUE(amounts_are(sheet().source_terms(worn_uid), {1, 16.5, 65, -5}));
  EXPECT_EQ(families(sheet().source_terms(worn_uid)),
            (std::vector<std::string>{"equipment", "equipment", "equipment", "equipment"}));
  // Half of the spare's amplified atk, none of its armor.
  EXPECT_TRUE(amounts_are(sheet().source_terms(spare_uid), {6}));
  std::shared_ptr<const BuildSnapshot> build = engine.build("player");
  EXPECT_TRUE(amounts_are(terms_of(build->item_attribute_terms, worn_uid), {16.5, 65, -5}));
  EXPECT_TRUE(amounts_are(terms_of(build->item_attribute_terms, spare_uid), {12, 4.8}));
  EXPECT_TRUE(amounts_are(terms_of(build->equipment_terms, worn_uid), {16.5, 65, -5}));
  EXPECT_TRUE(terms_of(build->equipment_terms, spare_uid).empty());
  EXPECT_DOUBLE_EQ(value("atk"), 22.5);
  EXPECT_DOUBLE_EQ(value("armor"), -5);
  EXPECT_DOUBLE_EQ(value("equipment_amplification"), 0.2);
}

TEST_F(Assembly, EarlyConversionsSeeModifiersButNotEquipment) {
  Talent& early = talent("T.early");
  early.terms = {ValueModifier::flat("strength", 10)};
  early.early = {converts("strength", "equipment_amplification", 0.01)};
  early.late = {converts("strength", "luck", 1)};
  gear("W.heavy", ItemCategory::WEAPON, {ValueModifier::flat("strength", 100)});
  GameEngine& engine = f.start();
  const std::string uid = f.own("T.early")->uid;
  item("W.heavy", true);
  engine.rebuild();
  EXPECT_DOUBLE_EQ(value("equipment_amplification"), 0.1);
  EXPECT_DOUBLE_EQ(value("strength"), 120);  // the weapon's 100 amplified by the early term
  EXPECT_DOUBLE_EQ(value("luck"), 120);
  // The early conversion became a plain term of its source.
  const Terms held = sheet().source_terms(uid);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1].target, Id("equipment_amplification"));
  EXPECT_DOUBLE_EQ(held[1].amount, 0.1);
}

TEST_F(Assembly, PrimaryAttributesFollowTheIdentitySkipBakedStatsAndReadExchanges) {
  CharacterDefinition& hero = f.content.define<CharacterDefinition>("C.hero");
  hero.primary_attribute = "strength";
  talent("T.swap").exchanges = {AttributeExchange("strength", "intelligence")};
  GameEngine& engine = f.start();
  ActorState& player = engine.state.player();
  player.definition_id = "C.hero";
  player.stats.base = {{"strength", 20}, {"intelligence", 30}};
  engine.rebuild();
  EXPECT_EQ(value("atk"), 2.0 * 20 + 0.5 * 30);
  EXPECT_EQ(value("hp_max"), 200);
  EXPECT_DOUBLE_EQ(value("hp_regeneration"), 0.4);
  EXPECT_DOUBLE_EQ(value("physical_block_flat"), 2);
  EXPECT_EQ(value("mp_max"), 150);

  player.baked_attributes = {"hp_max"};
  player.stats.base.set("hp_max", 70);
  engine.rebuild();
  EXPECT_EQ(value("hp_max"), 70);

  // Yields read the exchanged values.
  f.own("T.swap");
  engine.rebuild();
  EXPECT_EQ(value("strength"), 30);
  EXPECT_EQ(value("intelligence"), 20);
  EXPECT_EQ(value("atk"), 2.0 * 30 + 0.5 * 20);
  EXPECT_EQ(value("mp_max"), 100);
}

TEST_F(Assembly, OnlyActorsWhoseInputsChangedAreAssembled) {
  Talent& counted = talent("T.counted");
  counted.terms = {ValueModifier::flat("atk", 1)};
  GameEngine& engine = f.start();
  f.own("T.counted");
  f.add_enemy();
  f.own("T.counted", "enemy");
  engine.rebuild();
  EXPECT_EQ(counted.assemblies, 2);
  engine.rebuild();
  EXPECT_EQ(counted.assemblies, 2);
  engine.state.actor("enemy").stats.grow_modifier(ValueModifier::flat("atk", 1));
  engine.rebuild();
  EXPECT_EQ(counted.assemblies, 3);
  EXPECT_EQ(sheet("enemy").value("atk"), 2);
  EXPECT_EQ(value("atk"), 1);
}

// Permanent growth reaches a sheet without its hooks: only a hook that reads
// the original values, or amplified equipment, has the actor assembled again.
TEST_F(Assembly, PermanentGrowthAssemblesOnlyWhereAHookOrTheEquipmentReadsIt) {
  Talent& counted = talent("T.counted");
  counted.terms = {ValueModifier::flat("atk", 1)};
  Talent& mirror = talent("T.mirror");
  mirror.mirrors = true;
  gear("W.plain", ItemCategory::WEAPON, {ValueModifier::flat("atk", 10)});
  GameEngine& engine = f.start();
  f.own("T.counted");
  f.add_enemy();
  f.own("T.mirror", "enemy");
  engine.rebuild();
  const auto first_build = engine.build("player");
  ASSERT_EQ(counted.assemblies, 1);
  ASSERT_EQ(mirror.assemblies, 1);

  engine.state.player().stats.grow("atk", 2);
  engine.state.actor("enemy").stats.grow("strength", 5);
  engine.rebuild();
  EXPECT_EQ(counted.assemblies, 1);
  EXPECT_EQ(engine.build("player"), first_build);
  EXPECT_EQ(value("atk"), 3);
  EXPECT_EQ(mirror.assemblies, 2);
  EXPECT_EQ(sheet("enemy").value("armor"), 5);
  // Two steps in one command: the reader sees both at once.
  engine.state.actor("enemy").stats.grow("strength", 1);
  engine.state.actor("enemy").stats.grow("strength", 2);
  engine.rebuild();
  EXPECT_EQ(mirror.assemblies, 3);
  EXPECT_EQ(sheet("enemy").value("armor"), 8);
  // The growth is announced once, as an assembly would be.
  int announced = 0;
  engine.actor_build_changed.connect([&](Id, int64_t, Id) { ++announced; });
  engine.state.player().stats.grow("atk", 1);
  engine.rebuild();
  engine.rebuild();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(counted.assemblies, 1);

  // Worn equipment reads the amplification once: only its growth assembles again.
  item("W.plain", true);
  engine.rebuild();
  ASSERT_EQ(counted.assemblies, 2);
  engine.state.player().stats.grow("atk", 1);
  engine.rebuild();
  EXPECT_EQ(counted.assemblies, 2);
  EXPECT_EQ(value("atk"), 15);
  engine.state.player().stats.grow("equipment_amplification", 0.5);
  engine.rebuild();
  EXPECT_EQ(counted.assemblies, 3);
  EXPECT_EQ(value("atk"), 20);
}

// What the assembly itself reads of the computed values is read once there:
// a growth of it has the actor assembled again, and the sheet follows it.
TEST(AssemblyGrowth, AGrowthOfAValueTheAssemblyReadAssemblesAgain) {
  struct Case {
    const char* name;
    std::function<void(Talent&)> give;
    Id grown;
    double growth;
    Id read;
    double before, after;
  };
  const std::vector<Case> cases{
      // as a piece that counts the empty equipment slots
      {"early conversion", [](Talent& t) { t.early = {converts("equipment_slots", "armor", 1)}; },
       "equipment_slots", 2, "armor", 10, 12},
      {"condition of a conversion",
       [](Talent& t) {
         t.late = {
             AttributeConversion(ValueModifier::flat("luck", 0), {}, [](const StatReader&) {
               return 7.0;
             }).when_inputs({"strength"}, [](const StatReader& r) { return r.value("strength") >= 12; })};
       },
       "strength", 5, "luck", 0, 7},
      {"exchange", [](Talent& t) { t.exchanges = {AttributeExchange("strength", "armor")}; }, "strength",
       5, "armor", 10, 15},
      // a worn blade of 10 luck
      {"equipment amplification", [](Talent&) {}, "equipment_amplification", 0.5, "luck", 10, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f;
    Talent& talent = f.content.define<Talent>("T.reader");
    c.give(talent);
    Gear& blade = f.content.define<Gear>("W.blade");
    blade.category = ItemCategory::WEAPON;
    blade.stat_modifiers = {ValueModifier::flat("luck", 10)};
    GameEngine& engine = f.start();
    StatSheet& sheet = engine.state.player().stats;
    sheet.base.set("strength", 10);
    sheet.base.set("equipment_slots", 10);
    f.own("T.reader");
    if (c.grown == Id("equipment_amplification")) {
      InstanceRef worn = f.own("W.blade");
      worn->equipped = true;
      engine.state.item_order.push_back(worn->uid);
    }
    engine.rebuild();
    ASSERT_EQ(talent.assemblies, 1);
    EXPECT_DOUBLE_EQ(sheet.value(c.read), c.before);
    sheet.grow(c.grown, c.growth);
    engine.rebuild();
    EXPECT_EQ(talent.assemblies, 2);
    EXPECT_DOUBLE_EQ(sheet.value(c.read), c.after);
  }
}

// A late conversion without a condition is evaluated where it is read, so a
// growth of its input reaches it without an assembly, through a chain of them
// too, and a value read before the growth is read anew after it.
TEST_F(Assembly, AnUnconditionalLateConversionFollowsGrowthWithoutAnAssembly) {
  Talent& reader = talent("T.reader");
  reader.late = {converts("strength", "luck", 2), converts("luck", "armor", 1)};
  GameEngine& engine = f.start();
  sheet().base.set("strength", 10);
  f.own("T.reader");
  engine.rebuild();
  ASSERT_EQ(reader.assemblies, 1);
  EXPECT_DOUBLE_EQ(value("luck"), 20);
  EXPECT_DOUBLE_EQ(value("armor"), 20);
  // A reader between two growths sees the first, then both.
  for (double expected : {30.0, 40.0}) {
    sheet().grow("strength", 5);
    engine.rebuild();
    EXPECT_EQ(reader.assemblies, 1);
    EXPECT_DOUBLE_EQ(value("luck"), expected);
    EXPECT_DOUBLE_EQ(value("armor"), expected);
  }
  // What a full assembly of the grown sheet gives.
  sheet().base.set("armor", 0);
  engine.rebuild();
  EXPECT_EQ(reader.assemblies, 2);
  EXPECT_DOUBLE_EQ(value("luck"), 40);
  EXPECT_DOUBLE_EQ(value("armor"), 40);
}

// The content of the sheet comparisons: a hero of strength, a sword "W.sword"
// of 10 atk and the talent "T.smith" amplifying equipment by 0.2 and giving 5 atk.
Talent& define_smithy(EngineFixture& fixture) {
  fixture.content.define<CharacterDefinition>("C.hero").primary_attribute = "strength";
  Gear& sword = fixture.content.define<Gear>("W.sword");
  sword.category = ItemCategory::WEAPON;
  sword.stat_modifiers = {ValueModifier::flat("atk", 10)};
  Talent& smith = fixture.content.define<Talent>("T.smith");
  smith.terms = {ValueModifier::flat("equipment_amplification", 0.2), ValueModifier::flat("atk", 5)};
  return smith;
}

// The smithy started: the hero of the base values owns the smith and wears
// the sword, listed among the items unless asked otherwise.
struct Smithy {
  Talent& smith;
  GameEngine& engine;
  ActorState& player;
  InstanceRef sword;
};
Smithy open_smithy(EngineFixture& fixture, StatMap base, bool listed = true) {
  Talent& smith = define_smithy(fixture);
  GameEngine& engine = fixture.start();
  ActorState& player = engine.state.player();
  player.definition_id = "C.hero";
  player.stats.base = std::move(base);
  fixture.own("T.smith");
  InstanceRef sword = fixture.own("W.sword");
  sword->equipped = true;
  if (listed) engine.state.item_order.push_back(sword->uid);
  return {smith, engine, player, sword};
}

// The same terms for the same items, in order.
void expect_same_item_terms(const BuildSnapshot::TermsByUid& a, const BuildSnapshot::TermsByUid& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].first, b[i].first);
    EXPECT_TRUE(StatSheet::same_terms(*a[i].second, *b[i].second)) << a[i].first.str();
  }
}

// A sheet left as it was by an assembly whose hooks gave the same must be what
// a full assembly makes: for each change, a copy of the sheet (which keeps no
// record of its build) is assembled in full and compared.
TEST_F(Assembly, AnAssemblyKeepsTheSheetOnlyWhileEverythingComesOutTheSame) {
  struct Scene {
    Talent& smith;
    ContentInstance& sword;
    ActorState& player;
    GameState& state;
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    bool changes_values;
    bool listed_sword = true;  // among the items from the start
  };
  const Case cases[] = {
      {"nothing", [](Scene&) {}, false},
      {"source term", [](Scene& s) { s.smith.terms[1].amount = 6; }, true},
      {"amplification", [](Scene& s) { s.smith.terms[0].amount = 0.3; }, true},
      {"enhancement", [](Scene& s) { s.sword.enhancement = 0.5; }, true},
      {"item growth", [](Scene& s) { s.sword.item_growth.set("atk", 3.0); }, true},
      {"unworn",
       [](Scene& s) {
         s.sword.equipped = false;
         s.state.renew_holdings(s.sword.owner_id);  // as every writer of the wear does
       },
       true},
      // The held build had no items, so it read no amplification.
      {"first item", [](Scene& s) { s.state.item_order.push_back(s.sword.uid); }, true, false},
      {"item dropped", [](Scene& s) { s.state.item_order.clear(); }, true},
      {"exchange", [](Scene& s) { s.smith.exchanges = {AttributeExchange("strength", "atk")}; }, true},
      {"late conversion", [](Scene& s) { s.smith.late = {converts("strength", "luck", 1)}; }, true},
      {"baked", [](Scene& s) { s.player.baked_attributes = {"hp_max"}; }, true},
      {"base written", [](Scene& s) { s.player.stats.base.set("strength", 40); }, true},
      {"scale written", [](Scene& s) { s.player.stats.numerical_scale = 2; }, true},
      // Written directly and set back by the assembly.
      {"source scale written", [](Scene& s) { s.player.stats.source_scale = 3; }, false},
      {"grown", [](Scene& s) { s.player.stats.grow("atk", 1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    const Smithy smithy = open_smithy(fixture, {{"strength", 20}, {"intelligence", 30}}, c.listed_sword);
    Talent& smith = smithy.smith;
    GameEngine& engine = smithy.engine;
    ActorState& player = smithy.player;
    const InstanceRef& worn = smithy.sword;
    worn->enhancement = 0.1;
    Scene scene{smith, *worn, player, engine.state};
    auto assemble = [&] {
      return StatAssembler::rebuild(engine.state, engine.registry, engine.build_input("player"));
    };

    const std::shared_ptr<BuildSnapshot> first = assemble();
    const uint64_t generation = player.stats.generation();
    const std::shared_ptr<const CalculationReport> report = player.stats.explain("atk");
    const StatMap before = player.stats.snapshot();
    const std::shared_ptr<BuildSnapshot> second = assemble();
    EXPECT_EQ(player.stats.generation(), generation);
    EXPECT_EQ(player.stats.explain("atk"), report);
    expect_same_item_terms(second->item_attribute_terms, first->item_attribute_terms);

    c.change(scene);
    const std::shared_ptr<BuildSnapshot> kept_build = assemble();
    const StatMap kept = player.stats.snapshot();
    EXPECT_EQ(!same_bits(kept, before), c.changes_values);
    if (!c.changes_values) {
      EXPECT_EQ(player.stats.generation(), generation);
    }
    player.stats = StatSheet(player.stats);
    const std::shared_ptr<BuildSnapshot> full_build = assemble();
    EXPECT_TRUE(same_bits(player.stats.snapshot(), kept));
    expect_same_item_terms(kept_build->item_attribute_terms, full_build->item_attribute_terms);
  }
}

// Two sheets read alike: every map, report and source list, and the
// context snapshot taken of the engine's against the other's values.
void expect_reads_alike(const StatSheet& kept, const StatSheet& full, GameEngine& engine) {
  EXPECT_TRUE(same_bits(kept.snapshot(), full.snapshot()));
  EXPECT_TRUE(same_bits(kept.base_rates(), full.base_rates()));
  EXPECT_TRUE(same_bits(kept.increases(), full.increases()));
  EXPECT_TRUE(same_bits(kept.originals(), full.originals()));
  EXPECT_TRUE(identical(Value(kept.source_values()), Value(full.source_values())));
  for (Id stat : kept.rules().targets())
    EXPECT_TRUE(identical(kept.explain(stat)->to_record(), full.explain(stat)->to_record())) << stat.str();
  for (const InstanceRef& instance : engine.state.instances)
    EXPECT_TRUE(StatSheet::same_terms(kept.source_terms(instance->uid), full.source_terms(instance->uid)))
        << instance->uid;
  for (const StatusRef& status : engine.state.player().effects)
    EXPECT_TRUE(StatSheet::same_terms(kept.source_terms(status->uid), full.source_terms(status->uid)))
        << status->uid;
  EXPECT_TRUE(same_bits(engine.snapshot()->stats("player").get(), full.snapshot()));
}

// An assembly that sets again only the sources whose lists changed must
// leave the sheet as a full one does: for each change, the sheet assembled
// from its held build (taking over the reads it kept of the stats it left
// alone) is compared, read by read, with a copy (which keeps no record of its
// build) assembled in full, and the context snapshot with it.
TEST_F(Assembly, AnAssemblyOfTheChangedSourcesReadsAsAFullOne) {
  struct Scene {
    Talent &smith, &guard;
    ContentInstance &smith_instance, &guard_instance, &sword, &axe;
    fixtures::ScriptedStatus& hush;
    StatusRef frail;
    EngineFixture& fixture;
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  };
  static const auto lose_axe = [](Scene& s) {
    GameState& state = s.fixture.engine().state;
    std::erase(state.item_order.edit(), s.axe.uid);
    std::erase_if(state.instances.edit(), [&](const InstanceRef& i) { return i.get() == &s.axe; });
    state.renew_holdings();
  };
  const Case cases[] = {
      {"source added", [](Scene& s) { s.fixture.own("T.extra"); }},
      {"source removed",
       [](Scene& s) {
         GameState& state = s.fixture.engine().state;
         std::erase_if(state.instances.edit(), [&](const InstanceRef& i) { return i.get() == &s.guard_instance; });
         state.renew_holdings();
       }},
      {"terms changed", [](Scene& s) { s.smith.terms[1].amount = 6; }},
      {"terms emptied", [](Scene& s) { s.guard.terms.clear(); }},
      {"terms gained", [](Scene& s) { s.smith.terms.push_back(ValueModifier::flat("hp_max", 7)); }},
      {"status applied", [](Scene& s) { s.fixture.apply_status("S.frail"); }},
      {"status expired", [](Scene& s) { erase(s.fixture.engine().state.player().effects, s.frail); }},
      {"carried item gone", lose_axe},
      // The held item's list leaves with it, though other lists stay held.
      {"carried item gone, terms changed",
       [](Scene& s) {
         s.guard.terms[0].amount = 5;
         lose_axe(s);
       }},
      {"equipment swapped",
       [](Scene& s) {
         s.sword.equipped = false;
         s.axe.equipped = true;
         s.fixture.engine().state.renew_holdings(s.sword.owner_id);  // as every writer of the wear does
       }},
      {"talent suspended",
       [](Scene& s) {
         s.hush.suspends = {s.guard_instance.uid};
         s.fixture.apply_status("S.hush");
       }},
      // Other conversions or an exchange: nothing read before is taken over.
      {"terms changed, stat baked",
       [](Scene& s) {
         s.smith.terms[1].amount = 6;
         s.fixture.engine().state.player().baked_attributes = {"hp_max"};
       }},
      {"terms changed, exchange added",
       [](Scene& s) {
         s.smith.terms[1].amount = 6;
         s.guard.exchanges = {AttributeExchange("strength", "armor")};
       }},
      {"sources reordered", [](Scene& s) { std::swap(s.guard_instance.order, s.smith_instance.order); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    Talent& smith = define_smithy(fixture);
    Gear& axe = fixture.content.define<Gear>("W.axe");
    axe.category = ItemCategory::WEAPON;
    axe.stat_modifiers = {ValueModifier::flat("atk", 14), ValueModifier::flat("armor", 2)};
    smith.carries = {UnequippedCarry(ItemCategory::WEAPON, "atk", 0.5)};
    Talent& guard = fixture.content.define<Talent>("T.guard");
    guard.terms = {ValueModifier::flat("armor", 3), ValueModifier::pool_increase("hp_max", 0.5, "attribute")};
    fixture.content.define<Talent>("T.extra").terms = {ValueModifier::flat("strength", 4)};
    fixture.content.define<Status>("S.frail").terms = {ValueModifier::flat("atk", -3)};
    fixtures::ScriptedStatus& hush = fixture.status("S.hush");
    GameEngine& engine = fixture.start();
    ActorState& player = engine.state.player();
    player.definition_id = "C.hero";
    player.stats.base = {{"strength", 20}, {"hp_max", 100}};
    InstanceRef smithing = fixture.own("T.smith");
    InstanceRef guarding = fixture.own("T.guard");
    InstanceRef worn = fixture.own("W.sword");
    worn->equipped = true;
    InstanceRef carried = fixture.own("W.axe");
    engine.state.item_order = {worn->uid, carried->uid};
    StatusRef frail = fixture.apply_status("S.frail");
    Scene scene{smith, guard, *smithing, *guarding, *worn, *carried, hush, frail, fixture};
    auto assemble = [&] {
      StatAssembler::rebuild(engine.state, engine.registry, engine.build_input("player"));
    };

    assemble();
    // Reads kept from the held build must not leak into the next; the context
    // snapshot, dropped at once, is retaken in place.
    player.stats.snapshot();
    player.stats.base_rates();
    for (Id stat : player.stats.rules().targets()) player.stats.explain(stat);
    engine.snapshot();
    c.change(scene);
    assemble();
    const StatSheet& kept = player.stats;
    StatSheet full(kept);
    std::swap(full, player.stats);
    assemble();
    std::swap(full, player.stats);

    expect_reads_alike(kept, full, engine);
  }
}

// With equipment worn, a growth keeps the build unless the assembly read
// what it moves: the amplification the items were amplified with, or values
// frozen by early conversions, conditions and exchanges. A kept build must
// read as a copy of the grown sheet (which keeps no record of its build)
// assembled in full, its items' terms too.
TEST(AssemblyGrowth, AGrowthKeepsABuildWithEquipmentOnlyWhereItReadsAsAFullAssembly) {
  struct Case {
    const char* name;
    std::function<void(Talent&, ContentInstance&)> give;
    std::vector<std::pair<Id, double>> growths;
    bool assembles;
  };
  auto conditional = [](Talent& t, ContentInstance&) {
    t.late = {AttributeConversion(ValueModifier::flat("luck", 0), {}, [](const StatReader&) {
                return 7.0;
              }).when_inputs({"strength"}, [](const StatReader& r) { return r.value("strength") >= 12; })};
  };
  auto carried = [](Talent& t, ContentInstance& sword) {
    t.carries = {UnequippedCarry(ItemCategory::WEAPON, "atk", 0.5)};
    sword.equipped = false;
  };
  auto nothing = [](Talent&, ContentInstance&) {};
  const std::vector<Case> cases{
      {"another stat", nothing, {{"atk", 2}}, false},
      {"the primary attribute", nothing, {{"strength", 5}}, false},
      {"the amplification", nothing, {{"equipment_amplification", 0.3}}, true},
      {"the amplification beside another stat",
       nothing,
       {{"atk", 2}, {"equipment_amplification", 0.3}},
       true},
      // Late conversions come after the items: the amplification read none.
      {"the input of a late conversion onto the amplification",
       [](Talent& t, ContentInstance&) { t.late = {converts("strength", "equipment_amplification", 0.01)}; },
       {{"strength", 5}},
       false},
      {"the input of a late conversion onto the items' stat",
       [](Talent& t, ContentInstance&) { t.late = {converts("strength", "atk", 2)}; },
       {{"strength", 5}},
       false},
      {"the input of an early conversion onto the amplification",
       [](Talent& t, ContentInstance&) { t.early = {converts("strength", "equipment_amplification", 0.01)}; },
       {{"strength", 5}},
       true},
      {"another stat beside an early conversion",
       [](Talent& t, ContentInstance&) { t.early = {converts("strength", "luck", 1)}; },
       {{"atk", 2}},
       true},
      // The condition reads strength, which a growth of atk does not reach.
      {"another stat beside a condition", conditional, {{"atk", 2}}, false},
      {"the input of a condition, deciding otherwise", conditional, {{"strength", 5}}, true},
      {"another stat beside an exchange",
       [](Talent& t, ContentInstance&) { t.exchanges = {AttributeExchange("strength", "armor")}; },
       {{"atk", 2}},
       true},
      {"another stat, the item carried", carried, {{"atk", 2}}, false},
      {"the amplification, the item carried", carried, {{"equipment_amplification", 0.3}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    const Smithy smithy = open_smithy(fixture, {{"strength", 10}, {"hp_max", 100}});
    Talent& smith = smithy.smith;
    GameEngine& engine = smithy.engine;
    ActorState& player = smithy.player;
    const InstanceRef& sword = smithy.sword;
    c.give(smith, *sword);
    engine.rebuild();
    const int assemblies = smith.assemblies;
    const StatMap before = player.stats.snapshot();

    for (const auto& [stat, amount] : c.growths) player.stats.grow(stat, amount);
    engine.rebuild();
    EXPECT_EQ(smith.assemblies != assemblies, c.assembles);
    const std::shared_ptr<const BuildSnapshot> kept_build = engine.build("player");
    const StatSheet& kept = player.stats;
    EXPECT_FALSE(same_bits(kept.snapshot(), before));

    StatSheet full(kept);
    std::swap(full, player.stats);
    const std::shared_ptr<BuildSnapshot> full_build =
        StatAssembler::rebuild(engine.state, engine.registry, engine.build_input("player"));
    std::swap(full, player.stats);
    expect_reads_alike(kept, full, engine);
    expect_same_item_terms(kept_build->item_attribute_terms, full_build->item_attribute_terms);
    expect_same_item_terms(kept_build->equipment_terms, full_build->equipment_terms);
  }
}

// A condition of a late conversion is decided once, before any conversion it
// lets in: a growth keeps the build while the condition, decided again on the
// grown values as the assembly would read them, decides as it did; the sheet
// then reads as a full assembly of it. Conditions on inputs no conversion
// reaches follow only those inputs' own growth.
TEST(AssemblyGrowth, AGrowthKeepsAConditionalConversionWhileItsConditionDecidesAsBefore) {
  using Give = std::function<void(Talent&)>;
  // 7 luck while strength is at least 12.
  const AttributeConversion lucky =
      AttributeConversion(ValueModifier::flat("luck", 0), {}, [](const StatReader&) {
        return 7.0;
      }).when_inputs({"strength"}, [](const StatReader& r) { return r.value("strength") >= 12; });
  // 5 strength while strength is at least 12: it feeds its own condition's input.
  const AttributeConversion feeding =
      AttributeConversion(ValueModifier::flat("strength", 0), {}, [](const StatReader&) {
        return 5.0;
      }).when_inputs({"strength"}, [](const StatReader& r) { return r.value("strength") >= 12; });
  const Give alone = [&](Talent& t) { t.late = {lucky}; };
  const Give reached = [&](Talent& t) { t.late = {converts("agility", "strength", 1), lucky}; };
  const Give fed = [&](Talent& t) { t.late = {feeding}; };
  struct Case {
    const char* name;
    Give give;
    double strength;
    Id grown;
    double growth;
    bool assembles;
  };
  const std::vector<Case> cases{
      {"alone, another stat", alone, 10, "atk", 5, false},
      {"alone, its input", alone, 10, "strength", 1, true},
      {"reached, short of the bound", reached, 10, "agility", 1, false},
      {"reached, at the bound", reached, 10, "agility", 2, true},
      {"reached, its input short of the bound", reached, 10, "strength", 1, false},
      {"reached, its input at the bound", reached, 10, "strength", 2, true},
      {"reached, another stat", reached, 10, "atk", 5, false},
      // Decided before its own 5 strength: 11 falls short although the sheet reads 16.
      {"fed, falling below", fed, 12, "strength", -1, true},
      {"fed, staying above", fed, 12, "strength", 1, false},
      // Having let in nothing, it reads as alone: its input's growth assembles again.
      {"fed, staying below", fed, 10, "strength", 1, true},
      {"fed, rising to it", fed, 10, "strength", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f;
    Talent& talent = f.content.define<Talent>("T.reader");
    c.give(talent);
    GameEngine& engine = f.start();
    ActorState& player = engine.state.player();
    player.stats.base.set("strength", c.strength);
    f.own("T.reader");
    engine.rebuild();
    const int assemblies = talent.assemblies;
    player.stats.grow(c.grown, c.growth);
    engine.rebuild();
    EXPECT_EQ(talent.assemblies != assemblies, c.assembles);
    StatSheet full(player.stats);
    std::swap(full, player.stats);
    StatAssembler::rebuild(engine.state, engine.registry, engine.build_input("player"));
    std::swap(full, player.stats);
    expect_reads_alike(player.stats, full, engine);
  }
  // Growths in turn: each decides again on the values grown so far.
  EngineFixture f;
  Talent& talent = f.content.define<Talent>("T.reader");
  reached(talent);
  GameEngine& engine = f.start();
  StatSheet& sheet = engine.state.player().stats;
  sheet.base.set("strength", 10);
  f.own("T.reader");
  engine.rebuild();
  for (const auto& [assemblies, luck] : {std::pair{1, 0.0}, {2, 7.0}, {2, 7.0}}) {
    SCOPED_TRACE(assemblies);
    sheet.grow("agility", 1);
    engine.rebuild();
    EXPECT_EQ(talent.assemblies, assemblies);
    EXPECT_DOUBLE_EQ(sheet.value("luck"), luck);
  }
}

// The same where the grant sync took the actor's inputs afresh: a source
// whose grant hook read a key of its progress that no build hook read.
TEST(AssemblyGrowth, AGrowthThroughTheGrantSyncKeepsTheBuildOnlyWhereItDidNotReadIt) {
  struct Granter : Talent {
    std::vector<Id> action_grants(const ContentContext& context) const override {
      context.progress_at("grants");
      return {};
    }
  };
  for (const auto& [grown, assembles] :
       {std::pair{Id("atk"), false}, {Id("equipment_amplification"), true}}) {
    SCOPED_TRACE(grown.str());
    EngineFixture fixture;
    fixture.content.define<Granter>("T.granter");
    const Smithy smithy = open_smithy(fixture, {{"strength", 10}});
    InstanceRef granter = fixture.own("T.granter");
    GameEngine& engine = smithy.engine;
    engine.rebuild();
    const int assemblies = smithy.smith.assemblies;

    granter->edit_progress().set("grants", 1.0);
    smithy.player.stats.grow(grown, 0.5);
    engine.rebuild();
    EXPECT_EQ(smithy.smith.assemblies != assemblies, assembles);
    StatSheet full(smithy.player.stats);
    std::swap(full, smithy.player.stats);
    StatAssembler::rebuild(engine.state, engine.registry, engine.build_input("player"));
    std::swap(full, smithy.player.stats);
    expect_reads_alike(smithy.player.stats, full, engine);
  }
}

// Rows whose stat hooks read only their progress, and one whose hook reads
// its owner's values.
constexpr content::StatusRow ANSWERED_ROWS[] = {
    {.id = "status.test.steady", .terms = {content::flat(content::stat::ATK, 5.0)}},
    {.id = "status.test.dosed",
     .params = {"amount"},
     .terms = {content::flat(content::stat::ARMOR, content::param("amount")),
               content::increase(content::stat::HP_MAX, content::param("amount", 0.01),
                                 content::pool::ATTRIBUTE)}},
    {.id = "status.test.mirrored",
     .modifiers = [](const content::StatusRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("armor", c.original_values().get("strength") / 10)};
     }},
    {.id = "status.test.logged",
     .modifiers = [](const content::StatusRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Value* loss = c.progress().find("loss");
       return {ValueModifier::flat("hp_max", loss != nullptr && loss->is_number() ? loss->as_real() : 0.0)};
     },
     .modifiers_read_only_progress = true},
};

// The kit knows which rows' stat hooks read only their progress; a class of
// its own, or a row with a hook, may read anything.
TEST(AssemblyAnswers, RowsOfParametersAndConstantsReadOnlyTheirProgress) {
  struct Case {
    const content::StatusRow* row;
    bool only_progress;
  };
  const Case cases[] = {{&ANSWERED_ROWS[0], true},
                        {&ANSWERED_ROWS[1], true},
                        {&ANSWERED_ROWS[2], false},
                        {&ANSWERED_ROWS[3], true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row->id.text);
    EXPECT_EQ(DefinitionTable::make_row<content::RowStatus>(*c.row, nullptr)->stat_hooks_read_only_progress(),
              c.only_progress);
  }
  constexpr content::StatusRow OWNER_READ = {
      .id = "status.test.owner", .terms = {content::flat(content::stat::ATK, content::stat::STRENGTH * 0.1)}};
  EXPECT_FALSE(
      DefinitionTable::make_row<content::RowStatus>(OWNER_READ, nullptr)->stat_hooks_read_only_progress());
  EXPECT_FALSE(Status().stat_hooks_read_only_progress());  // made by hand: unknown
}

// A row that says its hook reads only the progress is shown nothing else:
// whatever the hook reads besides comes out as nothing, never as the run's.
TEST(AssemblyAnswers, AHookThatReadsOnlyItsProgressIsShownNothingElse) {
  constexpr content::StatusRow CLAIMS_ONLY_PROGRESS = {
      .id = "status.test.claims",
      .modifiers = [](const content::StatusRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
        return {ValueModifier::flat("armor", c.original_values().get("strength") + c.hp() + c.gold() +
                                                 static_cast<double>(c.level + c.build->loadout.size())),
                ValueModifier::flat("atk", c.progress().find("amount")->as_real())};
      },
      .modifiers_read_only_progress = true};
  const auto status = DefinitionTable::make_row<content::RowStatus>(CLAIMS_ONLY_PROGRESS, nullptr);
  ContentInstance instance;
  instance.uid = "i00000001";
  instance.definition_id = "status.test.claims";
  instance.edit_progress() = Dict{{"amount", 4.0}};
  auto build = std::make_shared<BuildSnapshot>();
  build->loadout.push_back({Id("A.strike")});
  Dict resources, progress_reads;
  std::vector<ThresholdCheck> checks;
  const ModifierContext context(instance, build, Frozen<StatMap>(StatMap{{"strength", 50}}), 70, 30, 500, 9,
                                &resources, &progress_reads, &checks);
  const Terms terms = status->modifiers(context);
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(terms[0].amount, 1.0);  // the level a context without a run has
  EXPECT_EQ(terms[1].amount, 4.0);
  EXPECT_TRUE(resources.empty());
  EXPECT_TRUE(progress_reads.contains(instance.uid));  // still tracked, to be kept with its answer
}

// The player assembled with its reads tracked, as the engine assembles: only
// then are answers kept. What it tracked of the progress, and whether it may
// have read the level.
// With vouched, every write of a status renews its revision, as in the engine.
Dict assemble_tracked(GameEngine& engine, bool vouched = false, bool* level_read = nullptr) {
  Dict resources, reads;
  std::vector<ThresholdCheck> checks;
  bool level = false;
  StatAssembler::rebuild(engine.state, engine.registry, engine.build_input("player"),
                         {&resources, &reads, &checks, nullptr, nullptr, vouched, nullptr, nullptr, nullptr, &level});
  if (level_read != nullptr) *level_read = level;
  return reads;
}

// The player assembled from its held build reads, and tracks the same
// progress reads (wherever they stand), as a copy of its sheet (which keeps
// no record of its build) assembled in full.
void expect_tracked_as_full(GameEngine& engine, bool vouched = false) {
  ActorState& player = engine.state.player();
  bool kept_level = false, full_level = false;
  const Dict kept_reads = assemble_tracked(engine, vouched, &kept_level);
  const StatSheet& kept = player.stats;
  StatSheet full(kept);
  std::swap(full, player.stats);
  const Dict full_reads = assemble_tracked(engine, vouched, &full_level);
  std::swap(full, player.stats);
  expect_reads_alike(kept, full, engine);
  EXPECT_EQ(kept_level, full_level) << "whether the level may be read";
  EXPECT_EQ(kept_reads.size(), full_reads.size());
  for (const auto& [uid, read] : full_reads) {
    const Value* kept_read = kept_reads.find(uid);
    EXPECT_TRUE(kept_read != nullptr && identical(*kept_read, read)) << uid.as_string();
  }
}

// A source whose hooks read only its progress is answered from the held
// build while its progress is the same: for each change, the sheet so
// assembled and the progress reads it tracked are compared with a full
// assembly's, read by read.
TEST_F(Assembly, AnswersKeptForTheSameProgressReadAsAFullAssembly) {
  struct Scene {
    StatusRef steady, dosed, mirrored, logged;
    EngineFixture& fixture;
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  };
  const Case cases[] = {
      {"another status applied", [](Scene& s) { s.fixture.apply_status("S.frail"); }},
      {"progress changed", [](Scene& s) { s.dosed->edit_progress().set("amount", 7.0); }},
      {"progress emptied", [](Scene& s) { s.dosed->edit_progress() = Dict(); }},
      {"progress rewritten the same", [](Scene& s) { s.dosed->edit_progress().set("amount", 3.0); }},
      {"accumulated term added",
       [](Scene& s) { s.steady->accumulated.push_back(ValueModifier::flat("hp_max", 9)); }},
      {"answered status expired",
       [](Scene& s) { erase(s.fixture.engine().state.player().effects, s.steady); }},
      {"statuses reordered",
       [](Scene& s) {
         // As every writer of a status does, the revisions are renewed.
         std::swap(s.steady->order, s.dosed->order);
         s.steady->revision.renew();
         s.dosed->revision.renew();
       }},
      {"owner read by another hook changed",
       [](Scene& s) { s.fixture.engine().state.player().stats.base.set("strength", 40); }},
      {"progress of a progress-only hook changed",
       [](Scene& s) { s.logged->edit_progress().set("loss", -6.0); }},
      {"progress of a progress-only hook emptied", [](Scene& s) { s.logged->edit_progress() = Dict(); }},
      {"progress of a progress-only hook rewritten the same",
       [](Scene& s) { s.logged->edit_progress().set("loss", -4.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    define_smithy(fixture);
    fixture.content.define<Status>("S.frail").terms = {ValueModifier::flat("atk", -3)};
    for (const content::StatusRow& row : ANSWERED_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
    GameEngine& engine = fixture.start();
    ActorState& player = engine.state.player();
    player.definition_id = "C.hero";
    player.stats.base = {{"strength", 20}, {"hp_max", 100}};
    fixture.own("T.smith");
    Scene scene{fixture.apply_status("status.test.steady"), fixture.apply_status("status.test.dosed"),
                fixture.apply_status("status.test.mirrored"), fixture.apply_status("status.test.logged"),
                fixture};
    scene.dosed->edit_progress() = Dict{{"amount", 3.0}};
    scene.logged->edit_progress() = Dict{{"loss", -4.0}};
    assemble_tracked(engine);
    player.stats.snapshot();
    engine.snapshot();
    c.change(scene);
    expect_tracked_as_full(engine);
  }
}

// The engine of a player of strength 20 and 100 hit points, with the
// answered rows' statuses defined.
GameEngine& start_answered(EngineFixture& fixture) {
  for (const content::StatusRow& row : ANSWERED_ROWS)
    fixture.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
  GameEngine& engine = fixture.start();
  engine.state.player().stats.base = {{"strength", 20}, {"hp_max", 100}};
  return engine;
}

// The items' answers held in their places are taken whole while statuses
// arrive and leave; through each change to the worn item, the assembly that
// takes them (or finds them moved) reads as a full one, and in the verified
// mode the items' walk must find what was told of them.
TEST(AssemblyAnswers, HeldItemAnswersReadAsAFullAssembly) {
  struct Case {
    const char* name;
    std::function<void(ContentInstance&)> change;
  };
  const Case cases[] = {
      {"nothing", [](ContentInstance&) {}},
      {"item growth", [](ContentInstance& sword) { sword.item_growth.set("atk", 3.0); }},
      {"enhancement", [](ContentInstance& sword) { sword.enhancement = 0.5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    for (const content::StatusRow& row : ANSWERED_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
    const Smithy smithy = open_smithy(fixture, {{"strength", 20}, {"intelligence", 30}});
    GameEngine& engine = smithy.engine;
    ActorState& player = smithy.player;
    auto assemble = [&] {
      Dict resources, reads;
      std::vector<ThresholdCheck> checks;
      return StatAssembler::rebuild(
          engine.state, engine.registry, engine.build_input("player"),
          {&resources, &reads, &checks, nullptr, nullptr, true, nullptr, nullptr, nullptr, nullptr});
    };
    assemble();
    const StatusRef first = fixture.apply_status("status.test.steady");
    assemble();
    c.change(*smithy.sword);
    fixture.apply_status("status.test.steady");
    erase(player.effects, first);
    const std::shared_ptr<BuildSnapshot> kept_build = assemble();
    const StatMap kept = player.stats.snapshot();
    player.stats = StatSheet(player.stats);  // which keeps no record of its build
    const std::shared_ptr<BuildSnapshot> full_build = assemble();
    EXPECT_TRUE(same_bits(player.stats.snapshot(), kept));
    expect_same_item_terms(kept_build->item_attribute_terms, full_build->item_attribute_terms);
    expect_same_item_terms(kept_build->equipment_terms, full_build->equipment_terms);
  }
}

// Statuses that keep the held build's answers in its order, ahead of those
// that changed, arrived or left, are taken over whole; where revisions vouch,
// those that keep the revisions seen by the held build's assembly are taken
// over without a look, and only what follows them is walked. For each change
// (written as the engine's writers write, the revision renewed), and for
// arrivals after it, the sheet and the progress reads are compared with a
// full assembly's, read by read.
TEST(AssemblyAnswers, AnswersTakenOverInTheirOrderReadAsAFullAssembly) {
  struct Case {
    const char* name;
    std::function<void(EngineFixture&, std::vector<StatusRef>&)> change;
  };
  const auto expire = [](size_t at) {
    return [at](EngineFixture& f, std::vector<StatusRef>& doses) {
      erase(f.engine().state.player().effects, doses[at]);
    };
  };
  const Case cases[] = {
      {"nothing", [](EngineFixture&, std::vector<StatusRef>&) {}},
      {"one arrives",
       [](EngineFixture& f, std::vector<StatusRef>&) { f.apply_status("status.test.steady"); }},
      {"one of a hook arrives",
       [](EngineFixture& f, std::vector<StatusRef>&) { f.apply_status("status.test.mirrored"); }},
      {"the first expires", expire(0)},
      {"a middle one expires", expire(2)},
      {"the last expires", expire(4)},
      {"a middle one's progress changed",
       [](EngineFixture&, std::vector<StatusRef>& doses) { doses[2]->edit_progress().set("amount", 9.0); }},
      {"a middle one's progress rewritten the same",
       [](EngineFixture&, std::vector<StatusRef>& doses) { doses[2]->edit_progress().set("amount", 3.0); }},
      {"a middle one gains an accumulated term",
       [](EngineFixture&, std::vector<StatusRef>& doses) {
         doses[2]->accumulate(ValueModifier::flat("hp_max", 9));
       }},
      {"two in the middle reordered",
       [](EngineFixture&, std::vector<StatusRef>& doses) {
         std::swap(doses[1]->order, doses[2]->order);
         doses[1]->revision.renew();
         doses[2]->revision.renew();
       }},
      {"one arrives before the others",
       [](EngineFixture& f, std::vector<StatusRef>& doses) {
         f.apply_status("status.test.steady")->order = doses[0]->order - 1;
       }},
      {"the owner's value read by a hook changed",
       [](EngineFixture& f, std::vector<StatusRef>&) {
         f.apply_status("status.test.mirrored");
         f.engine().state.player().stats.base.set("strength", 40);
       }},
  };
  for (const bool vouched : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(vouched ? "revisions vouch" : "revisions unread");
      EngineFixture fixture;
      GameEngine& engine = start_answered(fixture);
      std::vector<StatusRef> doses;
      for (int i = 0; i < 5; ++i) {
        doses.push_back(fixture.apply_status("status.test.dosed"));
        doses.back()->edit_progress() = Dict{{"amount", 1.0 + i}};
      }
      // Held from the second assembly on, with every dose answered.
      assemble_tracked(engine, vouched);
      assemble_tracked(engine, vouched);
      c.change(fixture, doses);
      expect_tracked_as_full(engine, vouched);
      for (int more = 0; more < 2; ++more) {
        SCOPED_TRACE("one more after it");
        fixture.apply_status("status.test.dosed")->edit_progress() = Dict{{"amount", 0.5}};
        expect_tracked_as_full(engine, vouched);
      }
    }
  }
}

// An assembly tells where its progress reads begin with the held answer
// reads, by their number: any two assemblies told the same number read alike
// as far as both were told, through arrivals, departures and writes among
// the kept statuses, each written as the engine's writers write.
TEST(AssemblyAnswers, ReadsToldToBeginWithTheSameAnswerReadsReadAlike) {
  using Step = std::function<void(EngineFixture&, std::vector<StatusRef>&)>;
  const Step arrive = [](EngineFixture& f, std::vector<StatusRef>& doses) {
    doses.push_back(f.apply_status("status.test.dosed"));
    doses.back()->edit_progress() = Dict{{"amount", 1.0 + static_cast<double>(doses.size())}};
  };
  const auto expire = [](size_t at) {
    return [at](EngineFixture& f, std::vector<StatusRef>& doses) {
      erase(f.engine().state.player().effects, doses[at]);
      doses.erase(doses.begin() + static_cast<std::ptrdiff_t>(at));
    };
  };
  const Step steps[] = {
      arrive,
      arrive,
      arrive,
      arrive,
      expire(2),
      arrive,
      [](EngineFixture&, std::vector<StatusRef>& doses) { doses[1]->edit_progress().set("amount", 9.0); },
      arrive,
      expire(0),
      arrive,
      arrive};
  EngineFixture fixture;
  GameEngine& engine = start_answered(fixture);
  std::vector<StatusRef> doses;
  std::vector<std::pair<AnswerReadsHead, Dict>> told;
  size_t heads = 0;
  for (const Step& step : steps) {
    step(fixture, doses);
    for (int twice = 0; twice < 2; ++twice) {
      Dict resources, reads;
      std::vector<ThresholdCheck> checks;
      AnswerReadsHead head{99, 99};
      StatAssembler::rebuild(engine.state, engine.registry, engine.build_input("player"),
                             {&resources, &reads, &checks, nullptr, nullptr, true, nullptr, &head, nullptr, nullptr});
      ASSERT_LE(head.entries, reads.size());
      ASSERT_TRUE(head.reads != 0 || head.entries == 0);
      heads += head.entries != 0 ? 1 : 0;
      told.emplace_back(head, std::move(reads));
    }
  }
  EXPECT_GT(heads, told.size() / 2);
  for (size_t a = 0; a < told.size(); ++a)
    for (size_t b = a + 1; b < told.size(); ++b) {
      if (told[a].first.reads == 0 || told[a].first.reads != told[b].first.reads) continue;
      SCOPED_TRACE(testing::Message() << "assemblies " << a << " and " << b);
      const size_t alike = std::min(told[a].first.entries, told[b].first.entries);
      for (size_t i = 0; i < alike; ++i) {
        const Dict::Entry& x = told[a].second.entries()[i];
        const Dict::Entry& y = told[b].second.entries()[i];
        EXPECT_TRUE(x.first == y.first && identical(x.second, y.second)) << i;
      }
    }
}

// An assembly begins its reads with the head reads an earlier one left only
// while the held answer reads bear the number they were told with: so begun,
// it reads as a full assembly. Head reads of another number are dropped;
// those told with the number but read otherwise are taken as they are when
// unchecked, and fail the verified mode.
TEST(AssemblyAnswers, HeadReadsAreTakenOnlyUnderTheNumberOfTheHeldAnswerReads) {
  struct Case {
    const char* name;
    bool same_number, same_reads, taken;
  };
  const Case cases[] = {
      {"the answer reads' own", true, true, true},
      {"of another number", false, false, false},
      {"under the number, but read otherwise", true, false, true},
  };
  for (const Case& c : cases) {
    for (const bool verified : {true, false}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(verified ? "verified" : "unchecked");
      EngineFixture fixture;
      GameEngine& engine = start_answered(fixture);
      auto assemble = [&](AnswerReadsHead& head, HeadReads* head_reads) {
        Dict resources, reads;
        std::vector<ThresholdCheck> checks;
        StatAssembler::rebuild(
            engine.state, engine.registry, engine.build_input("player"),
            {&resources, &reads, &checks, nullptr, nullptr, true, nullptr, &head, head_reads, nullptr});
        return reads;
      };
      AnswerReadsHead told;
      Dict last;
      for (int i = 0; i < 5; ++i) {
        fixture.apply_status("status.test.dosed")->edit_progress() = Dict{{"amount", 1.0 + i}};
        last = assemble(told, nullptr);
      }
      ASSERT_GE(told.entries, 3u);
      fixture.apply_status("status.test.dosed")->edit_progress() = Dict{{"amount", 9.0}};
      StatSheet copy(engine.state.player().stats);  // which keeps no record of its build
      std::swap(copy, engine.state.player().stats);
      AnswerReadsHead unused;
      const Dict full = assemble(unused, nullptr);
      std::swap(copy, engine.state.player().stats);
      HeadReads head_reads{std::make_shared<Dict>(), {told.reads + (c.same_number ? 0 : 1), 3}};
      for (size_t i = 0; i < 3; ++i)
        head_reads.reads->append(last.entries()[i].first,
                                 c.same_reads ? last.entries()[i].second : Value(Dict{{"loss", true}}));
      std::optional<testing_support::UncheckedHoldings> unchecked;
      if (!verified) unchecked.emplace();
      AnswerReadsHead head;
      if (verified && c.taken && !c.same_reads) {
        EXPECT_THROW(assemble(head, &head_reads), CheckFailure);
        continue;
      }
      const Dict reads = assemble(head, &head_reads);
      EXPECT_FALSE(head_reads.reads);  // taken or dropped
      EXPECT_EQ(head.reads, told.reads);
      EXPECT_EQ(reads.size(), full.size());
      bool alike = reads.size() == full.size();
      for (const auto& [uid, read] : full) {
        const Value* found = reads.find(uid);
        alike = alike && found != nullptr && identical(*found, read);
      }
      EXPECT_EQ(alike, c.same_reads || !c.taken);
    }
  }
}

// The build snapshot of an assembly that keeps statuses walks only what
// follows them, and their categories only while the list stands but for
// appends: through arrivals and departures of statuses with categories and
// with tag hooks among the kept ones, it reads as one made in full.
TEST(AssemblyAnswers, TheSnapshotOfKeptStatusesReadsAsOneMadeInFull) {
  constexpr content::StatusRow CATEGORISED_ROWS[] = {
      {.id = "status.test.marked",
       .categories = {content::category::DEBUFF},
       .terms = {content::flat(content::stat::ATK, -1.0)}},
      {.id = "status.test.tagged",
       .categories = {content::category::BUFF},
       .terms = {content::flat(content::stat::ATK, 1.0)},
       .tags = [](const content::StatusRow&, const ContentContext&) -> std::vector<TagContribution> {
         return {TagContribution(content::tag::MAGIC.id(), 1)};
       }},
  };
  using Step = std::function<void(EngineFixture&, std::vector<StatusRef>&)>;
  auto arrive = [](const char* id) {
    return [id](EngineFixture& f, std::vector<StatusRef>& held) { held.push_back(f.apply_status(id)); };
  };
  auto expire = [](size_t at) {
    return [at](EngineFixture& f, std::vector<StatusRef>& held) {
      erase(f.engine().state.player().effects, held[at]);
      held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
    };
  };
  // Each step, then an assembly; a step of two changes is assembled after both.
  const std::vector<std::vector<Step>> steps = {
      {arrive("status.test.steady")},
      {arrive("status.test.marked")},
      {arrive("status.test.tagged")},
      {arrive("status.test.steady")},
      {arrive("status.test.steady")},
      // The first categories change places, their count as it was.
      {expire(1), arrive("status.test.marked")},
      {arrive("status.test.steady")},
      // The tagged one leaves the kept ones' end.
      {arrive("status.test.tagged")},
      {expire(4)},
      {arrive("status.test.steady")},
  };
  EngineFixture fixture;
  for (const content::StatusRow& row : CATEGORISED_ROWS)
    fixture.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
  GameEngine& engine = start_answered(fixture);
  std::vector<StatusRef> held;
  for (size_t n = 0; n < steps.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "step " << n);
    for (const Step& step : steps[n]) step(fixture, held);
    Dict resources, reads;
    std::vector<ThresholdCheck> checks;
    const BuildSnapshot::Input input = engine.build_input("player");
    const std::shared_ptr<BuildSnapshot> kept = StatAssembler::rebuild(
        engine.state, engine.registry, input,
        {&resources, &reads, &checks, nullptr, nullptr, true, nullptr, nullptr, nullptr, nullptr});
    const std::shared_ptr<BuildSnapshot> full = BuildSnapshot::make(input, engine.registry);
    EXPECT_EQ(kept->status_categories, full->status_categories);
    EXPECT_EQ(kept->tag_counts.get(content::tag::MAGIC.id()), full->tag_counts.get(content::tag::MAGIC.id()));
  }
}

// A write that leaves a kept status's revision as it was breaks what the
// revision (and the status list's change number) vouches for: the verified
// mode finds the kept source otherwise than a walk over it would, and says so.
TEST(AssemblyAnswers, AKeptStatusWrittenUnderItsRevisionFailsTheVerifiedAssembly) {
  ASSERT_TRUE(GameState::verify_holdings);
  struct Case {
    const char* name;
    std::function<void(ContentInstance&)> write;
    const char* said;
  };
  const Case cases[] = {
      {"an accumulated term",
       [](ContentInstance& dose) { dose.accumulated.push_back(ValueModifier::flat("hp_max", 9)); },
       "A kept source is not what the held build answered"},
      {"its progress", [](ContentInstance& dose) { dose.progress.set("amount", 9.0); },
       "progress changed under an unchanged revision"},
      // Ahead of the first, while the last stays in its place: the build
      // inputs' kept sort check finds it before the assembly does.
      {"its order", [](ContentInstance& dose) { dose.order = -1; },
       "kept as in order are not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    GameEngine& engine = start_answered(fixture);
    std::vector<StatusRef> doses;
    for (int i = 0; i < 3; ++i) {
      doses.push_back(fixture.apply_status("status.test.dosed"));
      doses.back()->edit_progress() = Dict{{"amount", 1.0 + i}};
    }
    for (int i = 0; i < 3; ++i) assemble_tracked(engine, true);
    c.write(*doses[1]);
    fixture.apply_status("status.test.steady");
    try {
      assemble_tracked(engine, true);
      ADD_FAILURE() << "the assembly took the written status over";
    } catch (const CheckFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.said), std::string::npos) << failure.what();
    }
  }
}

// Through the engine, which renews a status's revision with every write,
// statuses arrive one by one, each with a rebuild, while others leave or have
// their progress or terms written at some point among them: the sheet so
// kept up reads at the end as a copy of it assembled in full.
TEST(AssemblyAnswers, StatusesArrivingThroughTheEngineReadAsAFullAssembly) {
  using Step = std::function<void(EngineFixture&, std::vector<StatusRef>&)>;
  struct Case {
    const char* name;
    Step change;  // after the eighth arrival
  };
  const Case cases[] = {
      {"only arrivals", [](EngineFixture&, std::vector<StatusRef>&) {}},
      {"an early one leaves",
       [](EngineFixture& f, std::vector<StatusRef>& doses) {
         erase(f.engine().state.player().effects, doses[1]);
       }},
      {"an early one's progress written",
       [](EngineFixture&, std::vector<StatusRef>& doses) { doses[2]->edit_progress().set("amount", 20.0); }},
      {"an early one gains a term",
       [](EngineFixture&, std::vector<StatusRef>& doses) {
         doses[0]->accumulate(ValueModifier::flat("hp_max", 9));
       }},
      {"one of a hook arrives among them",
       [](EngineFixture& f, std::vector<StatusRef>&) { f.apply_status("status.test.mirrored"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    GameEngine& engine = start_answered(fixture);
    ActorState& player = engine.state.player();
    std::vector<StatusRef> doses;
    for (int i = 0; i < 12; ++i) {
      doses.push_back(fixture.apply_status(i % 4 == 3 ? "status.test.logged" : "status.test.dosed"));
      doses.back()->edit_progress() = Dict{{"amount", 1.0 + i}, {"loss", -1.0 - i}};
      if (i == 8) c.change(fixture, doses);
      engine.rebuild();
    }
    StatSheet full(player.stats);
    std::swap(full, player.stats);
    assemble_tracked(engine);
    std::swap(full, player.stats);
    expect_reads_alike(player.stats, full, engine);
  }
}

// The engine keeps an answered source's progress read with the build it
// answered in: a later change of that progress, seen only through the read,
// has the actor assembled again, however many answers came before it.
TEST(AssemblyAnswers, AnAnsweredSourceStaysReadSoThatItsProgressAssemblesAgain) {
  for (int earlier : {0, 1, 20}) {
    SCOPED_TRACE(earlier);
    EngineFixture fixture;
    for (const content::StatusRow& row : ANSWERED_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
    GameEngine& engine = fixture.start();
    std::vector<StatusRef> doses;
    for (int i = 0; i <= earlier; ++i) {
      doses.push_back(fixture.apply_status("status.test.dosed"));
      doses.back()->edit_progress() = Dict{{"amount", 1.0}};
      engine.rebuild();
    }
    // Every dose is answered from the held build here.
    fixture.apply_status("status.test.steady");
    engine.rebuild();
    const double before = engine.state.player().stats.value("armor");
    EXPECT_EQ(before, static_cast<double>(earlier + 1));
    doses.front()->edit_progress().set("amount", 8.0);
    doses.front()->revision.renew();
    engine.rebuild();
    EXPECT_EQ(engine.state.player().stats.value("armor"), before + 7.0);
  }
}

}  // namespace
}  // namespace wf::stat_assembler_test

namespace wf::stat_assembler_test {
namespace {

// A conversion of the owner's strength onto attack, more for each slotted action.
AttributeConversion slotted_strength(const ModifierContext& c) {
  const double slots = static_cast<double>(c.build->loadout.size());
  return AttributeConversion(
      ValueModifier::flat("atk", 0), {Id("strength")},
      [slots](const StatReader& reader) { return (slots + 1.0) * 0.1 * reader.value("strength"); });
}

constexpr content::TermRow DERIVED_HP[] = {
    content::flat(content::stat::HP_MAX, content::stat::STRENGTH * 0.5)};

// Talent rows whose stat hooks are their terms alone: one of a counter in its
// progress, its tag count and the level; one of the owner's strength and a
// constant. A row of the hit points, or with a hook of its own, declares
// nothing. Rows whose hooks state what they read beyond their numbers: the
// guard count and a counter of their own, the loadout, the counts by quality,
// and a conversion of the loadout; the worn weapons.
constexpr content::TalentRow DECLARED_ROWS[] = {
    {.id = "T.counted",
     .tags = {content::tag::GUARD},
     .terms = {content::flat(content::stat::ARMOR, content::param("stacks") + content::tag::GUARD * 2.0),
               content::flat(content::stat::ATK, content::quantity::LEVEL * 3.0)}},
    {.id = "T.plain",
     .terms = {content::flat(content::stat::HP_MAX, content::stat::STRENGTH * 0.5),
               content::flat(content::stat::ATK, 4.0)}},
    {.id = "T.wounded", .terms = {content::flat(content::stat::ATK, content::quantity::HP * 0.1)}},
    {.id = "T.hooked",
     .modifiers = [](const content::TalentRow&, const ModifierContext&) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("armor", 1)};
     }},
    {.id = "T.gated",
     .n = {.a = content::num(2), .b = content::quantity::LEVEL * 1.0},
     .modifiers = [](const content::TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const bool on = content::tag_count(c, content::tag::GUARD) >= row.n.a(c);
       return {ValueModifier::flat("armor", on ? 5.0 + content::progress_real(c, "stacks") : 0.0)};
     },
     .hook_reads = content::reads_only({content::tag::GUARD})},
    {.id = "T.slotted",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("atk", 3.0 * static_cast<double>(c.build->loadout.size()))};
     },
     .hook_reads = content::reads_only_loadout()},
    {.id = "T.ranked",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       const auto ssr = static_cast<size_t>(ContentDefinition::Quality::SSR);
       return {ValueModifier::flat("hp_max", 10.0 * static_cast<double>(c.build->quality_counts[ssr]))};
     },
     .hook_reads = content::reads_only_qualities()},
    {.id = "T.freed",
     .conversions = [](const content::TalentRow&, const ModifierContext& c)
         -> std::vector<AttributeConversion> { return {slotted_strength(c)}; },
     .hook_reads = content::reads_only_loadout()},
    {.id = "T.derived", .derived = DERIVED_HP},
    // Its number of the hit points is another hook's.
    {.id = "T.constant",
     .n = {.a = content::num(2), .b = content::quantity::HP * 0.1},
     .conversions = [](const content::TalentRow& row,
                       const ModifierContext&) -> std::vector<AttributeConversion> {
       const double share = row.n.a.value();
       return {AttributeConversion(
           ValueModifier::flat("armor", 0), {Id("strength")},
           [share](const StatReader& reader) { return share * reader.value("strength"); })};
     },
     .hook_reads = content::reads_row_alone()},
    {.id = "T.armed",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("atk", 7.0 * static_cast<double>(c.build->count_equipped(ItemCategory::WEAPON)))};
     },
     .hook_reads = content::reads_only_worn()},
};

TEST(AssemblyAnswers, TalentRowsOfTermsAloneDeclareWhatTheyRead) {
  struct Case {
    const content::TalentRow* row;
    bool declared;
    std::vector<Id> tags;
    bool level;
    bool loadout = false;
    bool qualities = false;
    bool worn = false;
  };
  const Case cases[] = {{&DECLARED_ROWS[0], true, {Id("guard")}, true},
                        {&DECLARED_ROWS[1], true, {}, false},
                        {&DECLARED_ROWS[2], false, {}, false},
                        {&DECLARED_ROWS[3], false, {}, false},
                        // Its numbers' reads beside the tag it states.
                        {&DECLARED_ROWS[4], true, {Id("guard")}, true},
                        {&DECLARED_ROWS[5], true, {}, false, true},
                        {&DECLARED_ROWS[6], true, {}, false, false, true},
                        {&DECLARED_ROWS[7], true, {}, false, true},
                        {&DECLARED_ROWS[8], true, {}, false},
                        {&DECLARED_ROWS[9], true, {}, false},
                        {&DECLARED_ROWS[10], true, {}, false, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row->id.text);
    const auto talent = DefinitionTable::make_row<content::RowTalent>(*c.row, nullptr);
    const StatHookReads* reads = talent->stat_hook_reads();
    ASSERT_EQ(reads != nullptr, c.declared);
    EXPECT_FALSE(talent->stat_hooks_read_only_progress());
    if (!reads) continue;
    EXPECT_EQ(reads->tags, c.tags);
    EXPECT_EQ(reads->level, c.level);
    EXPECT_EQ(reads->loadout, c.loadout);
    EXPECT_EQ(reads->qualities, c.qualities);
    EXPECT_EQ(reads->worn, c.worn);
  }
  EXPECT_EQ(Talent().stat_hook_reads(), nullptr);  // made by hand: unknown
}

// A named change of a test's scene.
template <class Scene>
struct SceneChange {
  const char* name;
  std::function<void(Scene&)> change;
};

// The player assembled twice (the second time from the held build), the
// change made, and the assembly after it compared with a full one.
template <class Scene>
void expect_change_read_as_full(GameEngine& engine, Scene& scene, const SceneChange<Scene>& c) {
  assemble_tracked(engine);
  assemble_tracked(engine);
  c.change(scene);
  engine.state.renew_holdings("player");
  expect_tracked_as_full(engine);
}

// A weapon worn by the player.
InstanceRef wear_weapon(EngineFixture& fixture) {
  InstanceRef worn = fixture.own("W.blade");
  worn->equipped = true;
  fixture.engine().state.item_order.push_back(worn->uid);
  return worn;
}

// The player with the declared rows, a hand-made talent of a late conversion
// (so that the sheet is refilled from its recipe), a guard talent to own
// more of and a weapon to wear.
GameEngine& start_declared(EngineFixture& fixture) {
  for (const content::TalentRow& row : DECLARED_ROWS)
    fixture.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
  fixture.content.define<Talent>("T.converter").late = {converts("strength", "atk", 0.1)};
  fixture.content.define<Talent>("T.guard").tags = {"guard"};
  fixture.content.define<Talent>("T.rare").quality = ContentDefinition::Quality::SSR;
  fixture.content.define<ActionDefinition>("A.strike");
  fixture.content.define<Gear>("W.blade").category = ItemCategory::WEAPON;
  GameEngine& engine = fixture.start();
  engine.state.player().stats.base = {{"strength", 20}, {"hp_max", 100}};
  return engine;
}

// Talent rows of terms alone, which the build never asks past modifiers(),
// beside rows of tag contributions: one while the owner holds another talent,
// one per a counter of its progress.
constexpr content::TalentRow TAGGING_ROWS[] = {
    {.id = "T.still", .terms = {content::flat(content::stat::ATK, 2.0)}},
    {.id = "T.also", .terms = {content::flat(content::stat::ARMOR, 1.0)}},
    {.id = "T.holding", .contributions = {{.tag = content::tag::GUARD, .while_holding = "T.also"}}},
    {.id = "T.counting", .contributions = {{.tag = content::tag::GUARD, .per = "stacks"}}},
};

// Assembled trusted (held answers, kept walks, the hooks past modifiers()
// left unasked where a row has none), the player's build reads as a copy of
// its sheet (which keeps no record of its build) assembled verified: the
// same sheet and record, build snapshot and progress reads, the contributed
// tags counted on both.
TEST(AssemblyAnswers, TalentRowsOfTermsAloneLeaveABuildAsAVerifiedAssembly) {
  struct Scene {
    InstanceRef counting;
    EngineFixture& fixture;
  };
  const struct {
    SceneChange<Scene> change;
    int64_t guard;
  } cases[] = {
      {{"nothing", [](Scene&) {}}, 2},
      // The tag hooks see other status categories: those of the contributing rows are asked again.
      {{"a status of a new category", [](Scene& s) { s.fixture.apply_status("S.hexed"); }}, 2},
      {{"the talent held for a contribution owned", [](Scene& s) { s.fixture.own("T.also"); }}, 3},
      {{"the counter changed", [](Scene& s) { s.counting->edit_progress().set("stacks", 4.0); }}, 4},
      {{"a talent of terms alone owned again", [](Scene& s) { s.fixture.own("T.still"); }}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change.name);
    EngineFixture fixture;
    for (const content::TalentRow& row : TAGGING_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
    fixture.content.define<Status>("S.hexed").categories = {"curse"};
    GameEngine& engine = fixture.start();
    ActorState& player = engine.state.player();
    player.stats.base = {{"strength", 20}, {"hp_max", 100}};
    Scene scene{fixture.own("T.counting"), fixture};
    scene.counting->edit_progress().set("stacks", 2.0);
    fixture.own("T.still");
    fixture.own("T.holding");
    auto assemble = [&engine](Dict& reads) {
      Dict resources;
      std::vector<ThresholdCheck> checks;
      return StatAssembler::rebuild(
          engine.state, engine.registry, engine.build_input("player"),
          {&resources, &reads, &checks, nullptr, nullptr, true, nullptr, nullptr, nullptr, nullptr});
    };
    Dict trusted_reads, verified_reads;
    std::shared_ptr<BuildSnapshot> trusted;
    {
      testing_support::UncheckedHoldings unchecked;
      for (int i = 0; i < 2; ++i) {
        Dict reads;
        assemble(reads);
      }
      c.change.change(scene);
      engine.state.renew_holdings("player");
      trusted = assemble(trusted_reads);
    }
    StatSheet full(player.stats);
    std::swap(full, player.stats);
    const std::shared_ptr<BuildSnapshot> verified = assemble(verified_reads);
    std::swap(full, player.stats);
    expect_reads_alike(player.stats, full, engine);
    EXPECT_TRUE(identical(player.stats.to_record(), full.to_record()));
    EXPECT_TRUE(trusted->same_as(*verified));
    EXPECT_EQ(trusted->tag_counts.get("guard"), c.guard);
    EXPECT_TRUE(identical(Value(trusted_reads), Value(verified_reads)));
  }
}

// A talent whose hooks read only what its row declares is answered from the
// held build while its read progress, tag counts and level stand, also where
// a late conversion has the sheet refilled: for each change, the sheet so
// assembled and the progress reads it tracked are compared with a full
// assembly's, read by read.
TEST(AssemblyAnswers, DeclaredTalentAnswersReadAsAFullAssembly) {
  struct Scene {
    InstanceRef counted, plain, gated;
    EngineFixture& fixture;
  };
  const SceneChange<Scene> cases[] = {
      {"nothing", [](Scene&) {}},
      {"the counter read changed", [](Scene& s) { s.counted->edit_progress().set("stacks", 5.0); }},
      {"the hook's counter changed", [](Scene& s) { s.gated->edit_progress().set("stacks", 4.0); }},
      {"the loadout changed", [](Scene& s) { s.fixture.engine().state.loadout.push_back("A.strike"); }},
      {"a talent of another quality owned", [](Scene& s) { s.fixture.own("T.rare"); }},
      {"a weapon worn", [](Scene& s) { wear_weapon(s.fixture); }},
      {"the weapon worn taken off",
       [](Scene& s) {
         InstanceRef worn = wear_weapon(s.fixture);
         s.fixture.engine().state.renew_holdings("player");
         assemble_tracked(s.fixture.engine());
         worn->equipped = false;
       }},
      {"a counter unread changed", [](Scene& s) { s.counted->edit_progress().set("seen", 2.0); }},
      {"the tag count changed", [](Scene& s) { s.fixture.own("T.guard"); }},
      {"the level changed", [](Scene& s) { s.fixture.engine().state.level = 4; }},
      {"the owner's strength changed",
       [](Scene& s) { s.fixture.engine().state.player().stats.base.set("strength", 30); }},
      {"the converter left",
       [](Scene& s) {
         std::erase_if(s.fixture.engine().state.instances.edit(),
                       [](const InstanceRef& i) { return i->definition_id == Id("T.converter"); });
       }},
      {"an accumulated term added",
       [](Scene& s) { s.plain->accumulated.push_back(ValueModifier::flat("armor", 2)); }},
  };
  for (const SceneChange<Scene>& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    GameEngine& engine = start_declared(fixture);
    Scene scene{fixture.own("T.counted"), fixture.own("T.plain"), fixture.own("T.gated"), fixture};
    fixture.own("T.slotted");
    fixture.own("T.ranked");
    fixture.own("T.freed");
    fixture.own("T.derived");
    fixture.own("T.constant");
    fixture.own("T.armed");
    fixture.own("T.guard");  // the gated hook's guard count reached with the counted row's
    fixture.own("T.converter");
    scene.counted->edit_progress().set("stacks", 2.0);
    scene.gated->edit_progress().set("stacks", 1.0);
    expect_change_read_as_full(engine, scene, c);
  }
}

// Where revisions vouch, the talents answered ahead of the statuses are
// taken over with them, looked at as their answers were found: their
// progress, and with no accumulated terms (added without a renewal too);
// their declared reads while the build reads as the held one; after a
// growth, none that read the original values. For each change, and for an
// arrival after it, the sheet and the progress reads are compared with a full
// assembly's, read by read.
TEST(AssemblyAnswers, TalentAnswersTakenOverAheadOfStatusesReadAsAFullAssembly) {
  struct Scene {
    InstanceRef counted, plain, gated;
    std::vector<StatusRef> doses;
    EngineFixture& fixture;
  };
  const SceneChange<Scene> cases[] = {
      {"nothing", [](Scene&) {}},
      {"a status's progress changed", [](Scene& s) { s.doses[1]->edit_progress().set("amount", 9.0); }},
      {"a status expired", [](Scene& s) { erase(s.fixture.engine().state.player().effects, s.doses[0]); }},
      {"the counter read written", [](Scene& s) { s.counted->edit_progress().set("stacks", 5.0); }},
      {"a counter unread written", [](Scene& s) { s.counted->edit_progress().set("seen", 2.0); }},
      {"the hook's counter written", [](Scene& s) { s.gated->edit_progress().set("stacks", 4.0); }},
      {"an accumulated term added unrenewed",
       [](Scene& s) { s.plain->accumulated.push_back(ValueModifier::flat("armor", 2)); }},
      {"the level changed", [](Scene& s) { s.fixture.engine().state.level = 4; }},
      {"the tag count changed", [](Scene& s) { s.fixture.own("T.guard"); }},
      {"the loadout changed", [](Scene& s) { s.fixture.engine().state.loadout.push_back("A.strike"); }},
      {"a talent of another quality owned", [](Scene& s) { s.fixture.own("T.rare"); }},
      {"a weapon worn", [](Scene& s) { wear_weapon(s.fixture); }},
      {"a kept talent left",
       [](Scene& s) {
         std::erase_if(s.fixture.engine().state.instances.edit(),
                       [](const InstanceRef& i) { return i->definition_id == Id("T.plain"); });
       }},
      // Grown, the sheet holds no build: the talent reading the strength answers no more.
      {"the strength grew", [](Scene& s) { s.fixture.engine().state.player().stats.grow("strength", 6); }},
      {"the hit points grew and a status changed",
       [](Scene& s) {
         s.fixture.engine().state.player().stats.grow("hp_max", 10);
         s.doses[2]->edit_progress().set("amount", 4.0);
       }},
  };
  for (const SceneChange<Scene>& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    for (const content::StatusRow& row : ANSWERED_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
    GameEngine& engine = start_declared(fixture);
    Scene scene{fixture.own("T.counted"), fixture.own("T.plain"), fixture.own("T.gated"), {}, fixture};
    fixture.own("T.slotted");
    fixture.own("T.ranked");
    fixture.own("T.freed");
    fixture.own("T.constant");
    fixture.own("T.armed");
    scene.counted->edit_progress().set("stacks", 2.0);
    scene.gated->edit_progress().set("stacks", 1.0);
    for (int i = 0; i < 3; ++i) {
      scene.doses.push_back(fixture.apply_status("status.test.dosed"));
      scene.doses.back()->edit_progress() = Dict{{"amount", 1.0 + i}};
    }
    assemble_tracked(engine, true);
    assemble_tracked(engine, true);
    c.change(scene);
    engine.state.renew_holdings("player");
    expect_tracked_as_full(engine, true);
    SCOPED_TRACE("one more after it");
    fixture.apply_status("status.test.dosed")->edit_progress() = Dict{{"amount", 0.5}};
    expect_tracked_as_full(engine, true);
  }
}

// An item's amplified terms are kept while its definition, item growth,
// enhancement and the amplification stand, and no talent scales equipment:
// for each change, the sheet so assembled is compared with a full assembly's;
// also where an item raises the amplification itself (which the items are
// never amplified with, so their held lists cannot stand while they are).
TEST(AssemblyAnswers, HeldItemTermsReadAsAFullAssembly) {
  struct Scene {
    InstanceRef sword, shield;
    Talent& smith;
    EngineFixture& fixture;
  };
  const SceneChange<Scene> cases[] = {
      {"nothing", [](Scene&) {}},
      {"the enhancement changed", [](Scene& s) { s.sword->enhancement = 0.3; }},
      {"the item grew", [](Scene& s) { s.sword->item_growth.set("atk", 2.0); }},
      {"the amplification changed",
       [](Scene& s) { s.smith.terms = {ValueModifier::flat("equipment_amplification", 0.5)}; }},
      {"a scale arrived",
       [](Scene& s) {
         s.smith.scales = {EquipmentScale{.item_uid = s.sword->uid, .stat = "atk", .increase = 0.35}};
       }},
      {"the items swapped places", [](Scene& s) { std::swap(s.sword->order, s.shield->order); }},
      {"an item taken off", [](Scene& s) { s.shield->equipped = false; }},
      {"an item taken off under a carry",
       [](Scene& s) {
         s.shield->equipped = false;
         s.smith.carries = {UnequippedCarry(ItemCategory::ARMOR, "armor", 0.5)};
       }},
      {"the carry of an item taken off changed",
       [](Scene& s) {
         s.shield->equipped = false;
         s.smith.carries = {UnequippedCarry(ItemCategory::ARMOR, "armor", 0.5)};
         s.fixture.engine().state.renew_holdings("player");
         assemble_tracked(s.fixture.engine());
         s.smith.carries = {UnequippedCarry(ItemCategory::ARMOR, "armor", 0.25)};
       }},
      {"the item taken off worn again",
       [](Scene& s) {
         s.shield->equipped = false;
         s.fixture.engine().state.renew_holdings("player");
         assemble_tracked(s.fixture.engine());
         s.shield->equipped = true;
       }},
  };
  for (const bool amplifying : {false, true})
    for (const SceneChange<Scene>& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(amplifying ? "the shield amplifies" : "");
      EngineFixture fixture;
      Gear& sword = fixture.content.define<Gear>("W.sword");
      sword.category = ItemCategory::WEAPON;
      sword.stat_modifiers = {ValueModifier::flat("atk", 10), ValueModifier::flat("hp_max", 50)};
      Gear& shield = fixture.content.define<Gear>("W.shield");
      shield.category = ItemCategory::ARMOR;
      shield.stat_modifiers = {ValueModifier::flat("armor", 6)};
      if (amplifying) shield.stat_modifiers.push_back(ValueModifier::flat("equipment_amplification", 0.25));
      Talent& smith = fixture.content.define<Talent>("T.smith");
      smith.terms = {ValueModifier::flat("equipment_amplification", 0.2)};
      smith.late = {converts("strength", "atk", 0.1)};
      GameEngine& engine = fixture.start();
      engine.state.player().stats.base = {{"strength", 20}, {"hp_max", 100}};
      Scene scene{fixture.own("W.sword"), fixture.own("W.shield"), smith, fixture};
      for (const InstanceRef& worn : {scene.sword, scene.shield}) {
        worn->equipped = true;
        engine.state.item_order.push_back(worn->uid);
      }
      scene.sword->enhancement = 0.1;
      fixture.own("T.smith");
      engine.state.renew_holdings("player");
      expect_change_read_as_full(engine, scene, c);
    }
}

// An answered talent's late conversion is added by every build as the very
// object it answered: a build that changed nothing it reads carries the
// sheet's reads of its target, and reads as a full assembly.
TEST(AssemblyAnswers, AnAnsweredLateConversionCarriesTheReadsOfItsTarget) {
  constexpr content::TalentRow WARDED = {
      .id = "T.warded",
      .conversions = [](const content::TalentRow&, const ModifierContext&) -> std::vector<AttributeConversion> {
        return {converts("armor", "healing", 0.01)};
      },
      .hook_reads = content::reads_row_alone()};
  struct Case {
    const char* name;
    Terms pumped;
    bool carried;  // the reads of healing
  };
  const Case cases[] = {
      {"another stat changed", {ValueModifier::flat("atk", 7)}, true},
      {"the conversion's input changed", {ValueModifier::flat("armor", 7)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    fixture.content.add(DefinitionTable::make_row<content::RowTalent>(WARDED, nullptr));
    Talent& pump = fixture.content.define<Talent>("T.pump");
    pump.terms = {ValueModifier::flat("atk", 1)};
    GameEngine& engine = fixture.start();
    ASSERT_NE(engine.registry.find("T.warded")->stat_hook_reads(), nullptr);
    StatSheet& sheet = engine.state.player().stats;
    sheet.base = {{"armor", 30}, {"hp_max", 100}};
    fixture.own("T.warded");
    fixture.own("T.pump");
    engine.state.renew_holdings("player");
    assemble_tracked(engine);
    assemble_tracked(engine);
    const auto healing = static_cast<uint32_t>(sheet.rules().index_of("healing"));
    EXPECT_DOUBLE_EQ(sheet.value("healing"), 0.3);
    const uint64_t stamp = sheet.target_reads_stamp(healing);
    pump.terms = c.pumped;
    engine.state.renew_holdings("player");
    assemble_tracked(engine);
    EXPECT_EQ(sheet.target_reads_stamp(healing) == stamp, c.carried);
    expect_tracked_as_full(engine);
  }
}

// A late build keeps the sheet's conversions only while they are the very
// ones it would add, in their order: for each change among the converting
// talents, the sheet so assembled reads as a full assembly.
TEST(AssemblyAnswers, ALateBuildKeepsOnlyTheConversionsItWouldAddAgain) {
  using Conversions = std::vector<AttributeConversion>;
  constexpr content::TalentRow ROWS[] = {
      {.id = "T.warded",
       .conversions = [](const content::TalentRow&, const ModifierContext&) -> Conversions {
         return {converts("armor", "healing", 0.01)};
       },
       .hook_reads = content::reads_row_alone()},
      {.id = "T.braced",
       .conversions = [](const content::TalentRow&, const ModifierContext&) -> Conversions {
         return {converts("hp_max", "healing", 0.001)};
       },
       .hook_reads = content::reads_row_alone()},
      {.id = "T.steeled",
       .conversions = [](const content::TalentRow&, const ModifierContext&) -> Conversions {
         return {converts("armor", "atk", 0.5)};
       },
       .hook_reads = content::reads_row_alone()},
  };
  struct Scene {
    InstanceRef warded, braced;
    EngineFixture& fixture;
    void lose(const InstanceRef& talent) {
      GameState& state = fixture.engine().state;
      std::erase_if(state.instances.edit(), [&](const InstanceRef& i) { return i == talent; });
      state.renew_holdings();
    }
  };
  const SceneChange<Scene> cases[] = {
      {"a plain talent arrives", [](Scene& s) { s.fixture.own("T.pump"); }},
      {"the first converting talent goes", [](Scene& s) { s.lose(s.warded); }},
      {"the last converting talent goes", [](Scene& s) { s.lose(s.braced); }},
      {"a converting talent arrives", [](Scene& s) { s.fixture.own("T.steeled"); }},
      {"the converting talents swap places", [](Scene& s) { std::swap(s.warded->order, s.braced->order); }},
  };
  for (const SceneChange<Scene>& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    for (const content::TalentRow& row : ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowTalent>(row, nullptr));
    fixture.content.define<Talent>("T.pump").terms = {ValueModifier::flat("armor", 4)};
    GameEngine& engine = fixture.start();
    engine.state.player().stats.base = {{"armor", 30}, {"hp_max", 100}};
    Scene scene{fixture.own("T.warded"), fixture.own("T.braced"), fixture};
    engine.state.renew_holdings("player");
    assemble_tracked(engine);
    assemble_tracked(engine);
    c.change(scene);
    expect_tracked_as_full(engine);
  }
}

// A sheet grown since its last build still holds that build's lists, and is
// patched from them: for each change after a growth, the sheet so assembled
// is compared with a full assembly's. A list written by hand since is no
// build's, and has the sheet refilled.
TEST(AssemblyAnswers, AGrownSheetPatchedFromItsLastBuildReadsAsAFullAssembly) {
  struct Scene {
    InstanceRef counted;
    EngineFixture& fixture;
    StatSheet& sheet() { return fixture.engine().state.player().stats; }
  };
  const SceneChange<Scene> cases[] = {
      {"grown alone", [](Scene& s) { s.sheet().grow("strength", 5); }},
      {"grown, then a talent owned",
       [](Scene& s) {
         s.sheet().grow("hp_max", 30);
         s.fixture.own("T.guard");
       }},
      {"grown, then the counter read changed",
       [](Scene& s) {
         s.sheet().grow("strength", 5);
         s.counted->edit_progress().set("stacks", 6.0);
       }},
      {"a permanent term grown, then the converter left",
       [](Scene& s) {
         s.sheet().grow_modifier(ValueModifier::flat("atk", 4));
         std::erase_if(s.fixture.engine().state.instances.edit(),
                       [](const InstanceRef& i) { return i->definition_id == Id("T.converter"); });
       }},
      {"grown, then a status of terms expired",
       [](Scene& s) {
         s.sheet().grow("strength", 5);
         s.fixture.engine().state.player().effects.erase_if(
             [](const StatusRef& status) { return status->definition_id == Id("status.test.steady"); });
       }},
      {"grown, then a list set by hand",
       [](Scene& s) {
         s.sheet().grow("strength", 5);
         s.sheet().set_source(Id("by_hand"), {ValueModifier::flat("armor", 3)});
       }},
  };
  for (const SceneChange<Scene>& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    // One reads the owner's original values, which the growth moves.
    for (const content::StatusRow& row : {ANSWERED_ROWS[0], ANSWERED_ROWS[2]})
      fixture.content.add(DefinitionTable::make_row<content::RowStatus>(row, nullptr));
    GameEngine& engine = start_declared(fixture);
    Scene scene{fixture.own("T.counted"), fixture};
    fixture.own("T.plain");
    fixture.own("T.slotted");
    fixture.own("T.converter");
    scene.counted->edit_progress().set("stacks", 2.0);
    fixture.apply_status("status.test.steady");
    fixture.apply_status("status.test.mirrored");
    expect_change_read_as_full(engine, scene, c);
  }
}

// Equipment rows as sources: one of a hook term and a derived term reads
// nothing of its context; one with a modifiers hook of its own declares nothing.
constexpr content::EquipmentRow SOURCE_ROWS[] = {
    {.id = "test.item.charm",
     .derived = {content::flat(content::stat::ATK, content::stat::STRENGTH * 0.2)},
     .hook_terms = {content::flat(content::stat::ARMOR, 3)},
     .random_grant = false,
     .random_sale = false},
    {.id = "test.item.hooked",
     .random_grant = false,
     .random_sale = false,
     .modifiers = [](const content::EquipmentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("armor", static_cast<double>(c.build->loadout.size()))};
     }},
};

// A worn piece without stat hooks of its own is answered from the held build
// as a source, its derived conversion with it: for each change, the sheet so
// assembled is compared with a full assembly's.
TEST(AssemblyAnswers, EquipmentRowsWithoutHooksAnswerAsAFullAssembly) {
  EXPECT_NE(DefinitionTable::make_row<content::RowEquipment>(SOURCE_ROWS[0], nullptr)->stat_hook_reads(),
            nullptr);
  EXPECT_EQ(DefinitionTable::make_row<content::RowEquipment>(SOURCE_ROWS[1], nullptr)->stat_hook_reads(),
            nullptr);
  struct Scene {
    InstanceRef charm;
    EngineFixture& fixture;
  };
  const SceneChange<Scene> cases[] = {
      {"nothing", [](Scene&) {}},
      {"a talent owned", [](Scene& s) { s.fixture.own("T.guard"); }},
      {"the owner's strength changed",
       [](Scene& s) { s.fixture.engine().state.player().stats.base.set("strength", 30); }},
      {"the piece taken off", [](Scene& s) { s.charm->equipped = false; }},
  };
  for (const SceneChange<Scene>& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    for (const content::EquipmentRow& row : SOURCE_ROWS)
      fixture.content.add(DefinitionTable::make_row<content::RowEquipment>(row, nullptr));
    fixture.content.define<Talent>("T.guard").terms = {ValueModifier::flat("armor", 2)};
    GameEngine& engine = fixture.start();
    engine.state.player().stats.base = {{"strength", 20}, {"hp_max", 100}};
    Scene scene{fixture.own("test.item.charm"), fixture};
    scene.charm->equipped = true;
    engine.state.item_order.push_back(scene.charm->uid);
    engine.state.renew_holdings("player");
    expect_change_read_as_full(engine, scene, c);
  }
}

// A definition that reads more than it declares breaks what the answer is
// kept on: the verified mode asks its hooks beside the held answer and says so.
struct Undeclared : content::RowTalent {
  using RowTalent::RowTalent;
  const StatHookReads* declared_stat_reads() const override {
    static const StatHookReads NOTHING;
    return &NOTHING;
  }
};

// Rows whose hooks state less than they read: the guard count unstated, the
// loadout and the counts by quality stated as tags, a conversion's loadout
// unstated, the worn counts stated as the loadout.
constexpr content::TalentRow UNDERSTATED_ROWS[] = {
    {.id = "T.understated",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("armor", content::tag_count(c, content::tag::GUARD))};
     },
     .hook_reads = content::reads_only({})},
    {.id = "T.understated",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("atk", static_cast<double>(c.build->loadout.size()))};
     },
     .hook_reads = content::reads_only({content::tag::GUARD})},
    {.id = "T.understated",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       const auto ssr = static_cast<size_t>(ContentDefinition::Quality::SSR);
       return {ValueModifier::flat("atk", static_cast<double>(c.build->quality_counts[ssr]))};
     },
     .hook_reads = content::reads_only({content::tag::GUARD})},
    {.id = "T.understated",
     .conversions = [](const content::TalentRow&, const ModifierContext& c)
         -> std::vector<AttributeConversion> { return {slotted_strength(c)}; },
     .hook_reads = content::reads_only({})},
    {.id = "T.understated",
     .modifiers = [](const content::TalentRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::flat("atk", static_cast<double>(c.build->count_equipped(ItemCategory::WEAPON)))};
     },
     .hook_reads = content::reads_only_loadout()},
};

TEST(AssemblyAnswers, AHeldAnswerThatNoLongerHoldsFailsTheVerifiedAssembly) {
  ASSERT_TRUE(GameState::verify_holdings);
  struct Case {
    const char* name;
    std::function<void(DefinitionTable&, EngineFixture&)> define;
    Id owned;
    std::function<void(EngineFixture&)> change;
  };
  const auto guard_owned = [](EngineFixture& f) { f.own("T.guard"); };
  const Case cases[] = {
      {"a class that declares nothing",
       [](DefinitionTable& table, EngineFixture& f) {
         table.add<Undeclared>("undeclared", DECLARED_ROWS[0]);
         f.content.add(table.make("undeclared"));
       },
       "T.counted", guard_owned},
      {"a hook that reads an unstated tag",
       [](DefinitionTable&, EngineFixture& f) {
         f.content.add(DefinitionTable::make_row<content::RowTalent>(UNDERSTATED_ROWS[0], nullptr));
       },
       "T.understated", guard_owned},
      {"a hook that reads the unstated loadout",
       [](DefinitionTable&, EngineFixture& f) {
         f.content.add(DefinitionTable::make_row<content::RowTalent>(UNDERSTATED_ROWS[1], nullptr));
       },
       "T.understated", [](EngineFixture& f) { f.engine().state.loadout.push_back("A.strike"); }},
      {"a hook that reads the unstated counts by quality",
       [](DefinitionTable&, EngineFixture& f) {
         f.content.add(DefinitionTable::make_row<content::RowTalent>(UNDERSTATED_ROWS[2], nullptr));
       },
       "T.understated", [](EngineFixture& f) { f.own("T.rare"); }},
      {"a conversion that reads the unstated loadout",
       [](DefinitionTable&, EngineFixture& f) {
         f.content.add(DefinitionTable::make_row<content::RowTalent>(UNDERSTATED_ROWS[3], nullptr));
       },
       "T.understated", [](EngineFixture& f) { f.engine().state.loadout.push_back("A.strike"); }},
      {"a hook that reads the unstated worn counts",
       [](DefinitionTable&, EngineFixture& f) {
         f.content.add(DefinitionTable::make_row<content::RowTalent>(UNDERSTATED_ROWS[4], nullptr));
       },
       "T.understated", [](EngineFixture& f) { wear_weapon(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    DefinitionTable table;
    c.define(table, fixture);
    fixture.content.define<Talent>("T.guard").tags = {"guard"};
    fixture.content.define<Talent>("T.rare").quality = ContentDefinition::Quality::SSR;
    fixture.content.define<ActionDefinition>("A.strike");
    fixture.content.define<Gear>("W.blade").category = ItemCategory::WEAPON;
    GameEngine& engine = fixture.start();
    engine.state.player().stats.base = {{"strength", 20}};  // a conversion's amounts differ only from some
    ASSERT_NE(engine.registry.find(c.owned)->stat_hook_reads(), nullptr);
    fixture.own(c.owned);
    assemble_tracked(engine);
    c.change(fixture);
    engine.state.renew_holdings("player");
    try {
      assemble_tracked(engine);
      ADD_FAILURE() << "the assembly kept an answer its hooks no longer give";
    } catch (const CheckFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find("A held answer differs"), std::string::npos)
          << failure.what();
    }
  }
}

}  // namespace
}  // namespace wf::stat_assembler_test
