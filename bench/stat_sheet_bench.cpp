// Stat sheet hot paths: an actor with 60 sources and 300 terms spread over all
// targets. Targets: a full recompute of the 99 targets within 50 us, a cached
// read within 50 ns. And the whole stat assembly of a late-run player (40
// talents, 6 items with equipment scaling, 20 statuses) within 100 us, and
// a rebuild of that player that finds nothing changed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/game_engine.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "model/definitions/unequipped_carry.h"
#include "model/values/calculation_rules.h"
#include "platform/printf_format.h"
#include "stats/luck_fluctuation.h"
#include "stats/stat_assembler.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

// The term count is a multiple of the source count, so source_terms() deals exactly five terms to
// each source: source 7 gets terms 7, 67, 127, 187 and 247.
constexpr int SOURCES = 60;
constexpr int TERMS = 300;

// Builds the same terms on each call, from the loop index alone, so runs can be compared. The
// term's kind follows i % 6, and 60 sources is a multiple of 6, so all five terms of a source are
// of one kind: source 5 holds only scoped terms, source 3 only factors. Changing SOURCES to a
// number not divisible by 6 would mix them.
std::vector<std::vector<ValueModifier>> source_terms() {
  const CalculationRules& rules = CalculationRules::standard();
  const std::vector<Id>& targets = rules.targets();
  std::vector<std::vector<ValueModifier>> sources(SOURCES);
  for (int i = 0; i < TERMS; ++i) {
    // A step of 37 shares no factor with 99 targets, so 99 consecutive terms visit every target
    // once before any repeats. The 300 terms thus give each target three, and three of the targets
    // a fourth.
    Id target = targets[static_cast<size_t>(i * 37) % targets.size()];
    const CalculationProfile& profile = rules.profile(target);
    // Runs from 0.01 to 0.17. The plain flat terms use ten times that, and the factors become 1.01
    // to 1.17.
    double amount = 0.01 * (i % 17 + 1);
    ValueModifier term;
    switch (i % 6) {
      case 0:
      case 1:
        term = ValueModifier::flat(target, amount * 10, "flat");
        break;
      case 2:
        // A target without pools gets a flat term instead, as front() on an empty list is
        // undefined.
        term = profile.pools.empty()
                   ? ValueModifier::flat(target, amount)
                   : ValueModifier::pool_increase(target, amount, profile.pools.front(), "inc");
        break;
      case 3:
        term = ValueModifier::multiply(target, 1 + amount, "factor");
        break;
      case 4:
        term = ValueModifier::final_add(target, amount);
        break;
      default:
        term = ValueModifier::flat(target, amount).when({{"action_category", "magic"}});
        break;
    }
    term.source_family = "talent";
    sources[static_cast<size_t>(i % SOURCES)].push_back(std::move(term));
  }
  return sources;
}

// Gives each caller its own sheet, so clearing or refilling one benchmark's sheet does not touch
// another's. The terms are made once and kept, and the index is rebuilt only after the last source
// is in.
StatSheet assembled() {
  static const std::vector<std::vector<ValueModifier>> sources = source_terms();
  StatSheet sheet;
  sheet.base = {{"hp_max", 100}, {"mp_max", 50}, {"strength", 10}, {"agility", 8}, {"atk", 12}};
  sheet.numerical_scale = 1.5;
  // The name takes nine characters, such as i00000001, and the terminator, so 16 bytes suffice.
  char uid[16];
  for (int s = 0; s < SOURCES; ++s) {
    std::snprintf(uid, sizeof uid, "i%08d", s + 1);
    sheet.set_source(uid, sources[static_cast<size_t>(s)]);
  }
  sheet.rebuild_index();
  return sheet;
}

void BM_FullRecompute(benchmark::State& state) {
  StatSheet sheet = assembled();
  const std::vector<Id>& targets = sheet.rules().targets();
  for (auto _ : state) {
    // Must stay inside the timed loop: without it, every pass after the first would measure cached
    // reads. Its own cost is therefore part of the result.
    sheet.clear_caches();
    for (Id target : targets) benchmark::DoNotOptimize(sheet.value(target));
  }
  state.counters["targets"] = static_cast<double>(targets.size());
}
BENCHMARK(BM_FullRecompute)->Unit(benchmark::kMicrosecond);

void BM_CachedRead(benchmark::State& state) {
  StatSheet sheet = assembled();
  // Evaluates the sheet before timing starts, so that the loop finds atk already cached. The Id is
  // also made beforehand, to keep its construction out of a measurement in nanoseconds.
  sheet.snapshot();
  Id atk("atk");
  for (auto _ : state) benchmark::DoNotOptimize(sheet.value(atk));
}
BENCHMARK(BM_CachedRead)->Unit(benchmark::kNanosecond);

void BM_CachedScopedRead(benchmark::State& state) {
  StatSheet sheet = assembled();
  Query query = {{"action_category", "magic"}, {"actor_id", "player"}, {"delivery", "direct"}};
  // Repeats the target formula of source_terms() for term 5, the first of the scoped kind: 5 * 37
  // % 99 is 86. The written 99 has to equal the number of targets, and the 5 has to remain a
  // scoped index, or the read no longer meets such a term.
  Id target = sheet.rules().targets()[5 * 37 % 99];  // carries a scoped term
  // The first read with this query fills its cache entry; the loop then repeats the same target
  // and query.
  sheet.value(target, query);
  for (auto _ : state) benchmark::DoNotOptimize(sheet.value(target, query));
}
BENCHMARK(BM_CachedScopedRead)->Unit(benchmark::kNanosecond);

// For scale: what the stat assembly pays around the recompute.
void BM_ReassembleAndSnapshot(benchmark::State& state) {
  static const std::vector<std::vector<ValueModifier>> sources = source_terms();
  StatSheet sheet = assembled();
  char uid[16];
  for (auto _ : state) {
    // The same sheet is emptied and refilled under the names assembled() gave its sources, so each
    // pass ends with the same 60 sources. Formatting those names is timed too.
    sheet.reset_sources();
    for (int s = 0; s < SOURCES; ++s) {
      std::snprintf(uid, sizeof uid, "i%08d", s + 1);
      sheet.set_source(uid, sources[static_cast<size_t>(s)]);
    }
    sheet.rebuild_index();
    benchmark::DoNotOptimize(sheet.snapshot());
  }
}
BENCHMARK(BM_ReassembleAndSnapshot)->Unit(benchmark::kMicrosecond);

// Late-run content: talents with a few terms each (some scoped), a conversion
// on every fifth, a luck term on every fourth, equipment scales and a carry;
// statuses with two terms; six items with stored terms.
struct LateTalent : ContentDefinition {
  LateTalent() { kind = Kind::TALENT; }
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override { return terms; }
  std::vector<AttributeConversion> conversions(const ModifierContext&) const override { return converted; }
  std::vector<LuckFluctuation> luck_fluctuations(const ContentContext&) const override { return luck; }
  std::vector<EquipmentScale> equipment_scales(const ModifierContext&) const override { return scales; }
  std::vector<UnequippedCarry> unequipped_carries(const ModifierContext&) const override { return carries; }
  std::vector<ValueModifier> terms;
  std::vector<AttributeConversion> converted;
  std::vector<LuckFluctuation> luck;
  std::vector<EquipmentScale> scales;
  std::vector<UnequippedCarry> carries;
};

struct LateStatus : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override { return terms; }
  std::vector<ValueModifier> terms;
};

constexpr int TALENTS = 40;
constexpr int STATUSES = 20;
// Indexed by item number. set_up_late_player() leaves items 1 and 3 unequipped, so one weapon and
// one armor are worn and one of each is not. The spare weapon gives the weapon carry in
// late_content() something to act on.
const ItemCategory ITEM_CATEGORIES[6] = {ItemCategory::WEAPON,    ItemCategory::WEAPON,
                                         ItemCategory::ARMOR,     ItemCategory::ARMOR,
                                         ItemCategory::ACCESSORY, ItemCategory::ACCESSORY};

// Maps an index of zero or more to a fixed term: i % 8 picks the stat, i % 3 == 1 makes a pool
// increase if the stat has a pool, and the rest are flat amounts from 1 to 7. Only flat terms can
// be scoped, when i % 5 == 4. Index 9, for example, gives hp_max a flat 3 for magic actions only.
ValueModifier late_term(int i) {
  const CalculationRules& rules = CalculationRules::standard();
  static const Id stats[] = {"atk",   "hp_max",      "strength", "agility",
                             "armor", "crit_chance", "mp_max",   "luck"};
  const Id target = stats[i % 8];
  const CalculationProfile& profile = rules.profile(target);
  if (i % 3 == 1 && !profile.pools.empty())
    return ValueModifier::pool_increase(target, 0.05, profile.pools.front(), "inc");
  ValueModifier term = ValueModifier::flat(target, 1.0 + i % 7);
  if (i % 5 == 4) term.when({{"action_category", "magic"}});
  return term;
}

template <class T>
T& late_add(std::vector<std::unique_ptr<ContentDefinition>>& list, Id id) {
  auto definition = std::make_unique<T>();
  definition->id = id;
  definition->display_name = id.str();
  T& made = *definition;
  list.push_back(std::move(definition));
  return made;
}

// Built on the first call and shared by both late-run benchmarks; being static, it outlives the
// engines constructed from it.
const ContentRegistry& late_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    late_add<CharacterDefinition>(list, "C.late").primary_attribute = "strength";
    for (int t = 0; t < TALENTS; ++t) {
      LateTalent& talent = late_add<LateTalent>(list, wf::printf_format("T.late.%02d", t));
      // Talent t takes indexes 4t to 4t + 3, so the 40 talents use 0 to 159 once each.
      for (int k = 0; k < 4; ++k) talent.terms.push_back(late_term(t * 4 + k));
      if (t % 5 == 0)
        talent.converted.emplace_back(
            ValueModifier::flat("crit_chance", 0), std::vector<Id>{"agility"},
            [](const StatReader& reader) { return reader.value("agility") * 0.001; });
      if (t % 4 == 0)
        talent.luck.emplace_back("roll", 0, 10, 1,
                                 ValueModifier::flat(t % 8 == 0 ? Id("atk") : Id("hp_max"), 0));
    }
    // The character was added first, so list[1] is talent 0 and list[2] is talent 1. The casts are
    // unchecked: a definition inserted ahead of these would make them wrong.
    auto& amplifier = static_cast<LateTalent&>(*list[1]);
    amplifier.terms.push_back(ValueModifier::flat("equipment_amplification", 0.2));
    amplifier.scales = {
        EquipmentScale{
            .category = static_cast<int64_t>(ItemCategory::WEAPON), .stat = "atk", .increase = 0.35},
        EquipmentScale{.increase = 0.1}};
    auto& armorer = static_cast<LateTalent&>(*list[2]);
    armorer.scales = {EquipmentScale{
        .category = static_cast<int64_t>(ItemCategory::ARMOR), .stat = "hp_max", .boost_factor = 1.5}};
    armorer.carries = {UnequippedCarry(ItemCategory::WEAPON, "atk", 0.3)};
    for (int s = 0; s < STATUSES; ++s) {
      LateStatus& status = late_add<LateStatus>(list, wf::printf_format("S.late.%02d", s));
      status.terms = {late_term(s * 2 + 1), late_term(s * 2 + 2)};
    }
    for (int i = 0; i < 6; ++i) {
      EquipmentDefinition& item = late_add<EquipmentDefinition>(list, wf::printf_format("I.late.%d", i));
      item.category = ITEM_CATEGORIES[i];
      // With k below 4, the index is never 4 modulo 5, so no item term is scoped. Item 1 takes
      // indexes 5 to 8, and index 8 is a flat atk of 2, the stat the weapon carry names.
      for (int k = 0; k < 4; ++k) item.stat_modifiers.push_back(late_term(i * 5 + k));
    }
    ContentRegistry made;
    // Ownership of every definition passes on here, so all edits through the references above have
    // to come earlier.
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

// Numbers an instance as the player's and also lists it in the run. Callers set further fields
// through the handle it returns.
InstanceRef late_own(GameState& state, Id definition) {
  InstanceRef instance = state.make_numbered(definition, "player");
  state.instances.push_back(instance);
  return instance;
}

// The late-run player: its talents, items and statuses, built once.
void set_up_late_player(GameEngine& engine) {
  GameState& run = engine.state;
  ActorState& player = run.player();
  player.definition_id = "C.late";
  player.stats.base = {{"hp_max", 300}, {"mp_max", 60}, {"atk", 25}, {"strength", 30}, {"agility", 20}};
  player.hp = 250;
  player.initialized = true;
  late_own(run, "C.late");
  for (int t = 0; t < TALENTS; ++t) {
    InstanceRef talent = late_own(run, wf::printf_format("T.late.%02d", t));
    if (t % 6 == 0) talent->accumulated = {ValueModifier::flat("atk", 2)};
    // The same t % 4 test and "roll" key as in late_content(), so each talent with a luck term
    // finds a stored roll. Change the two together.
    if (t % 4 == 0) run.luck_values.set(talent->definition_id, Dict{{"roll", 3.0}});
  }
  for (int i = 0; i < 6; ++i) {
    InstanceRef item = late_own(run, wf::printf_format("I.late.%d", i));
    item->equipped = i != 1 && i != 3;
    item->enhancement = 0.1 * i;
    if (i == 0) item->item_growth = {{"atk", 4.0}};
    // Items are entered in the item order as well as among the instances.
    run.item_order.push_back(item->uid);
  }
  for (int s = 0; s < STATUSES; ++s) {
    auto status = run.make_numbered<EffectInstance>(wf::printf_format("S.late.%02d", s), "player");
    player.effects.push_back(status);
  }
  // Comes last, so the first assembly sees the whole setup and is done before any timing. Callers
  // check error_message afterwards.
  engine.rebuild();
}

void BM_LateRunAssembly(benchmark::State& state) {
  GameEngine engine(late_content());
  set_up_late_player(engine);
  GameState& run = engine.state;
  ActorState& player = run.player();
  // When called before the loop, SkipWithError makes the loop run no iterations, so no return is
  // needed.
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  // What the engine runs for an actor whose inputs changed: the input and the assembly.
  for (auto _ : state) {
    // Fresh on each pass, so the reads and checks recorded by one assembly do not pile up in the
    // next.
    Dict resource_reads, progress_reads;
    std::vector<ThresholdCheck> checks;
    benchmark::DoNotOptimize(StatAssembler::rebuild(
        run, engine.registry, engine.build_input("player"),
        {&resource_reads, &progress_reads, &checks, nullptr, nullptr, false, nullptr, nullptr, nullptr, nullptr}));
  }
  state.counters["sources"] = static_cast<double>(engine.build_input("player").active_sources.size());
  // Reported so that a change in the content or the rules shows beside the timing.
  state.counters["atk"] = player.stats.value("atk");
}
BENCHMARK(BM_LateRunAssembly)->Unit(benchmark::kMicrosecond);

// A rebuild of the late-run player that finds nothing changed: outside a
// command, where the run may have been set up by hand, and inside one.
[[gnu::noinline]] void rebuild_unchanged(GameEngine& engine) {
  engine.rebuild();
}

void BM_UnchangedRebuild(benchmark::State& state) {
  GameEngine engine(late_content());
  set_up_late_player(engine);
  const bool in_command = state.range(0) != 0;
  // The command has to be open before the rebuild below, so that the untimed rebuild happens in
  // the same situation as the timed ones.
  if (in_command && engine.start_command(Id("rebuilds")) != Err::OK) state.SkipWithError("command refused");
  engine.rebuild();  // what the first rebuild there takes, the loop finds
  // Holding the pointer keeps this snapshot alive, so a newer one cannot be given its address. The
  // comparison after the loop therefore tells reliably whether the snapshot was replaced.
  const std::shared_ptr<const BuildSnapshot> built = engine.build("player");
  for (auto _ : state) rebuild_unchanged(engine);
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  if (engine.build("player") != built) state.SkipWithError("the rebuild reassembled");
  state.SetLabel(in_command ? "in a command" : "outside a command");
}
BENCHMARK(BM_UnchangedRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
