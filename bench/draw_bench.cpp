// One talent draw of a seeded run over a registry of 400 talents, 20 of them
// owned: the "refresh" command, whose generation forms the seed text, hashes
// it with SHA-256, builds and sorts the pool and picks the candidates (with one
// search guarantee), then delivers its two facts.
//
// And draws over the shipped talents: a refresh and a selection of a late run
// holding 24 talents (every shipped search entry, T244 with its recipe in
// reach, other shipped talents, and search entries of the bench's own while
// the catalog has too few), each from the
// same state, beside the refresh of a run that holds none; and the same at
// full talent slots with every recipe tracked.
//
// And the rival's draw planner on that full-slot run: one choice among three
// shipped cards that each need a slot, with the slowest single call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <memory>
#include <vector>

#include "bench_shipped.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/recipe_definition.h"
#include "platform/printf_format.h"
#include "rival/draw_planner.h"
#include "run/draw_controller.h"

namespace wf {
namespace {

struct DrawnTalent : ContentDefinition {
  DrawnTalent() { kind = Kind::TALENT; }
};

const ContentRegistry& content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 400; ++i) {
      auto definition = std::make_unique<DrawnTalent>();
      definition->id = wf::printf_format("talent.%03d", (i * 7919) % 400);  // not in id order
      definition->quality = static_cast<ContentDefinition::Quality>(i % 3);
      if (i % 10 == 0) definition->tags = {Id("guard")};
      list.push_back(std::move(definition));
    }
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void BM_SeededTalentDraw(benchmark::State& state) {
  GameEngine engine(content());
  GameState& run = engine.state;
  run.player().stats.base = {{"talent_slots", 24}, {"hp_max", 100}};
  for (int i = 0; i < 20; ++i)
    run.instances.push_back(run.make_numbered(wf::printf_format("talent.%03d", i * 3), Id("player")));
  for (int i = 0; i < 10; ++i)
    run.history.selected_talents.set(wf::printf_format("talent.%03d", 300 + i), true);
  engine.rebuild();
  run.draw.sequence_seed = "rival-seed-2026";
  run.draw.candidates = {Id("talent.001")};
  run.draw.chances = int64_t{1} << 40;
  for (auto _ : state) {
    run.draw.guarantees = {Id("guard")};
    if (DrawController::refresh(engine) != Err::OK) {
      state.SkipWithError("refresh refused");
      break;
    }
    while (engine.is_busy()) engine.pump(1 << 30);
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.counters["candidates"] = static_cast<double>(run.draw.candidates.size());
}
BENCHMARK(BM_SeededTalentDraw)->Unit(benchmark::kMicrosecond);

constexpr int LATE_TALENTS = 24;
const Id DRAW_HERO("bench.draw_hero");
const Id PICKED("bench.picked");  // the plain talent a selection takes
const StatMap DRAW_HERO_STATS = {{"talent_slots", 99}, {"hp_max", 1000}, {"mp_max", 100}, {"atk", 100}};

struct SearchEntry : ContentDefinition {
  SearchEntry() {
    kind = Kind::TALENT;
    is_search_source = true;
  }
};

// The shipped catalog with the bench's hero, its search entries and the
// plain talent a selection takes.
const ContentRegistry& shipped_draws() {
  static const ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list = bench::shipped_definitions();
    const Id families[] = {Id("travel"), Id("knowledge"), Id("trade"), Id("luck")};
    for (int i = 0; i < LATE_TALENTS; ++i) {
      auto entry = std::make_unique<SearchEntry>();
      entry->id = wf::printf_format("bench.search.%02d", i);
      entry->tags = {families[i % 4]};
      list.push_back(std::move(entry));
    }
    auto picked = std::make_unique<DrawnTalent>();
    picked->id = PICKED;
    list.push_back(std::move(picked));
    return bench::committed_with_hero(std::move(list), DRAW_HERO, DRAW_HERO_STATS);
  }();
  return registry;
}

// The run's 24 talents: every shipped search entry, then the other shipped
// talents the hero may draw but the curses (T244 first, which keeps its recipe in reach),
// then the bench's own search entries while the catalog has too few.
std::vector<Id> late_talents(const ContentRegistry& registry) {
  std::vector<Id> entries, others;
  for (const ContentDefinition* talent : registry.by_kind(ContentDefinition::Kind::TALENT)) {
    // The curses are left out: holding all seven, the hero would combine them
    // on the first command and time a combination.
    if (!talent->drawable || talent->character_exclusive || talent->id.str().starts_with("bench.") ||
        talent->quality > ContentDefinition::Quality::SSR ||
        talent->removal_policy == ContentDefinition::RemovalPolicy::COMBINATION_ONLY)
      continue;
    (talent->is_search_source ? entries : others).push_back(talent->id);
  }
  std::stable_partition(others.begin(), others.end(), [](Id id) { return id == Id("T244"); });
  std::vector<Id> held = entries;
  for (Id talent : others)
    if (static_cast<int>(held.size()) < LATE_TALENTS) held.push_back(talent);
  for (int i = 0; static_cast<int>(held.size()) < LATE_TALENTS; ++i)
    held.push_back(Id(wf::printf_format("bench.search.%02d", i)));
  return held;
}

// A quiet engine whose hero holds the talents, with a regular round on show
// and chances to spare; its checkpoint is what every iteration starts from.
std::unique_ptr<GameEngine> draw_engine(bool late) {
  const ContentRegistry& registry = shipped_draws();
  std::unique_ptr<GameEngine> engine = bench::hero_engine(registry, 31, DRAW_HERO, DRAW_HERO_STATS, {});
  GameState& run = engine->state;
  if (late)
    for (Id talent : late_talents(registry)) run.instances.push_back(run.make_numbered(talent, Id("player")));
  engine->rebuild();
  run.draw.chances = 1000;
  run.draw.round_spent = 1;
  run.draw.candidates = {PICKED};
  return engine;
}

// Each iteration from the same checkpoint, loaded outside the timing.
template <class Command>
void from_checkpoint(benchmark::State& state, std::unique_ptr<GameEngine> engine, Command command) {
  const Value start = engine->capture_checkpoint();
  // Counted before: the command drops a reservation of a recipe found not
  // ready, and what it draws may change what the hero holds.
  const size_t tracked = engine->state.recipe_reservations.size();
  const auto build = engine->build(Id("player"));
  int64_t held = 0;
  for (int64_t count : build->quality_counts) held += count;
  const int64_t knowledge = build->tag_counts.get(Id("knowledge"));
  for (auto _ : state) {
    state.PauseTiming();
    if (engine->load_checkpoint(start) != Err::OK) {
      state.SkipWithError("the checkpoint does not load");
      break;
    }
    state.ResumeTiming();
    if (command(*engine) != Err::OK) {
      state.SkipWithError("the command was refused");
      break;
    }
    while (engine->is_busy()) engine->pump(1 << 30);
  }
  if (!engine->error_message.empty()) state.SkipWithError(engine->error_message.c_str());
  state.counters["talents"] = static_cast<double>(held);
  state.counters["knowledge"] = static_cast<double>(knowledge);
  state.counters["recipes_tracked"] = static_cast<double>(tracked);
}

void BM_EmptyRunRefresh(benchmark::State& state) {
  from_checkpoint(state, draw_engine(false), [](GameEngine& engine) { return DrawController::refresh(engine); });
}
BENCHMARK(BM_EmptyRunRefresh)->Unit(benchmark::kMicrosecond);

void BM_LateRunRefresh(benchmark::State& state) {
  from_checkpoint(state, draw_engine(true), [](GameEngine& engine) { return DrawController::refresh(engine); });
}
BENCHMARK(BM_LateRunRefresh)->Unit(benchmark::kMicrosecond);

void BM_EmptyRunSelection(benchmark::State& state) {
  from_checkpoint(state, draw_engine(false), [](GameEngine& engine) { return DrawController::select(engine, 0, ""); });
}
BENCHMARK(BM_EmptyRunSelection)->Unit(benchmark::kMicrosecond);

void BM_LateRunSelection(benchmark::State& state) {
  from_checkpoint(state, draw_engine(true), [](GameEngine& engine) { return DrawController::select(engine, 0, ""); });
}
BENCHMARK(BM_LateRunSelection)->Unit(benchmark::kMicrosecond);


// A draw at full talent slots with every recipe tracked: the hero's slots
// hold the recipes' materials (each recipe short of its last, so that none
// combines and each stays in the reckoning), then the late run's talents,
// and every recipe is reserved.
constexpr int FULL_SLOTS = 24;

std::vector<Id> full_slot_talents(const ContentRegistry& registry) {
  std::vector<Id> held;
  const auto hold = [&held](Id talent) {
    if (static_cast<int>(held.size()) < FULL_SLOTS && std::find(held.begin(), held.end(), talent) == held.end())
      held.push_back(talent);
  };
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::RECIPE)) {
    const auto& recipe = static_cast<const RecipeDefinition&>(*definition);
    for (size_t i = 0; i + 1 < recipe.materials.size(); ++i)
      if (const ContentDefinition* material = registry.find(recipe.materials[i]);
          material && material->kind == ContentDefinition::Kind::TALENT)
        hold(material->id);
  }
  for (Id talent : late_talents(registry)) hold(talent);
  return held;
}

std::unique_ptr<GameEngine> full_slots_engine() {
  std::unique_ptr<GameEngine> engine = draw_engine(false);
  GameState& run = engine->state;
  for (Id talent : full_slot_talents(engine->registry))
    run.instances.push_back(run.make_numbered(talent, Id("player")));
  run.player().stats.base.set("talent_slots", FULL_SLOTS);
  for (const ContentDefinition* recipe : engine->registry.by_kind(ContentDefinition::Kind::RECIPE))
    run.recipe_reservations.push_back(recipe->id);
  engine->rebuild();
  return engine;
}

void BM_FullSlotsRefresh(benchmark::State& state) {
  from_checkpoint(state, full_slots_engine(), [](GameEngine& engine) { return DrawController::refresh(engine); });
}
BENCHMARK(BM_FullSlotsRefresh)->Unit(benchmark::kMicrosecond);

// The selection at full slots gives up the last talent held that may leave
// (a curse among the materials leaves only by its combination).
void BM_FullSlotsSelection(benchmark::State& state) {
  from_checkpoint(state, full_slots_engine(), [](GameEngine& engine) {
    const auto& instances = engine.state.instances;
    const auto removable = std::find_if(instances.rbegin(), instances.rend(), [&](const auto& held) {
      const ContentDefinition* definition = engine.registry.find(held->definition_id);
      return definition && definition->removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED;
    });
    return DrawController::select(engine, 0, removable == instances.rend() ? "" : (*removable)->uid);
  });
}
BENCHMARK(BM_FullSlotsSelection)->Unit(benchmark::kMicrosecond);

// Three cards the run does not hold, each needing a slot, from the talents the
// hero may draw: the first with a term on a damage stat, then the first others.
bool on_damage(const ContentDefinition& talent) {
  for (const ValueModifier& term : talent.declared_terms())
    if (term.target == Id("damage") || term.target == Id("crit_multiplier")) return true;
  return false;
}

std::vector<Id> planner_cards(const GameEngine& engine) {
  const auto drawable = [&](const ContentDefinition& talent) {
    return talent.drawable && !talent.character_exclusive && talent.occupies_talent_slot &&
           !talent.id.str().starts_with("bench.") && !engine.find_build(Id("player"))->has(talent.id) &&
           DrawController::needs_replacement(engine, talent.id);
  };
  std::vector<Id> cards;
  const auto& talents = engine.registry.by_kind(ContentDefinition::Kind::TALENT);
  for (const ContentDefinition* talent : talents)
    if (cards.empty() && drawable(*talent) && on_damage(*talent)) cards.push_back(talent->id);
  for (const ContentDefinition* talent : talents)
    if (cards.size() < 3 && drawable(*talent) && std::find(cards.begin(), cards.end(), talent->id) == cards.end())
      cards.push_back(talent->id);
  return cards;
}

// The full-slot run with the first shipped attacks and a magic action on its
// wheel, so that a damage term makes the planner sample them.
std::unique_ptr<GameEngine> planner_engine() {
  std::unique_ptr<GameEngine> engine = full_slots_engine();
  GameState& run = engine->state;
  int attacks = 0, magic = 0;
  for (const ContentDefinition* definition : engine->registry.by_kind(ContentDefinition::Kind::ACTION)) {
    const auto* action = engine->registry.find_as<ActionDefinition>(definition->id);
    if (!action || action->id.str().starts_with("bench.")) continue;
    const bool attack = action->category == ActionDefinition::Category::ATTACK && attacks < 3;
    const bool spell = action->category == ActionDefinition::Category::MAGIC && magic < 1;
    if (!attack && !spell) continue;
    (attack ? attacks : magic) += 1;
    run.instances.push_back(run.make_numbered(action->id, Id("player")));
    run.loadout.push_back(action->id);
  }
  engine->rebuild();
  run.draw.candidates = planner_cards(*engine);
  return engine;
}

void BM_PlannerChoiceAtFullSlots(benchmark::State& state) {
  std::unique_ptr<GameEngine> engine = planner_engine();
  const Value view = DrawController::view(*engine);
  int64_t worst = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DrawPlanner::choose(*engine, view));
    const auto spent = std::chrono::steady_clock::now() - begin;
    worst = std::max<int64_t>(worst, std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
  }
  if (!engine->error_message.empty()) state.SkipWithError(engine->error_message.c_str());
  const DrawPlanner planner(*engine);
  state.counters["cards"] = static_cast<double>(engine->state.draw.candidates.size());
  const ContentDefinition* first = engine->registry.find(engine->state.draw.candidates.front());
  state.counters["damage_card"] = first && on_damage(*first) ? 1 : 0;
  state.counters["loadout"] = static_cast<double>(engine->state.loadout.size());
  state.counters["recipes_tracked"] = static_cast<double>(planner.tracked_recipes().size());
  state.counters["worst_us"] = static_cast<double>(worst);
}
BENCHMARK(BM_PlannerChoiceAtFullSlots)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
