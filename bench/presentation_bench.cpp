// The presentation half of a settle: presentation events and attribute gains
// over the facts of a heavy command (2,000 facts of strikes, damage, statuses
// and gains), which run in the same frame as the engine's pump; compact numbers
// over a 4 KB details text; narrative markup of a 2 KB page.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

#include "engine/game_state.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "presentation/feedback_events.h"
#include "presentation/narrative_markup.h"
#include "presentation/number_format.h"
#include "presentation/presentation_events.h"

namespace wf {
namespace {

// Everything here is built once by the constructor, so a benchmark that makes it ahead of its
// timed loop measures none of this setup. The ids tie the members together: the facts name
// action.slash, which the registry defines, and the actor "enemy", which the state maps to the
// definition enemy.wolf.
struct HeavyCommand {
  ContentRegistry registry;
  GameState state;
  std::vector<FactRef> facts;
  Dict gains;

  HeavyCommand() {
    std::vector<std::unique_ptr<ContentDefinition>> definitions;
    auto action = std::make_unique<ActionDefinition>();
    action->id = "action.slash";
    action->display_name = "斩击";
    definitions.push_back(std::move(action));
    auto enemy = std::make_unique<EnemyDefinition>();
    enemy->id = "enemy.wolf";
    enemy->display_name = "狼";
    enemy->hit_sound = "combat.fur_hit";
    definitions.push_back(std::move(enemy));
    registry.commit(std::move(definitions));
    // The actor id and the definition id differ: the facts carry "enemy", and only this actor
    // leads from there to enemy.wolf with its name and hit sound. It must be filled in before the
    // move into the state.
    ActorState foe(Id("enemy"));
    foe.definition_id = "enemy.wolf";
    state.set_actor(std::move(foe));

    auto add = [&](Id kind, Dict data) {
      facts.push_back(std::make_shared<GameFact>(kind, std::move(data)));
    };
    // 250 strikes of eight facts each.
    for (int i = 0; i < 250; ++i) {
      // Even rounds have the player strike the enemy, odd rounds the reverse, 125 each way.
      Id actor = i % 2 ? Id("enemy") : Id("player");
      Id target = i % 2 ? Id("player") : Id("enemy");
      add(GameFact::ACTION_USED, {{"actor_id", actor}, {"action_id", "action.slash"}, {"action_origin", 1}});
      add(GameFact::ATTACK_RESOLVED, {{"hit", true},
                                      {"cancelled", false},
                                      {"hp_loss", 12},
                                      {"blocked", 0},
                                      {"delivery", "direct"},
                                      {"action_id", "action.slash"}});
      add(GameFact::DAMAGE_RESOLVED, {{"target_id", target}, {"evaded", false}});
      // The values are made up but consistent: target_hp_after falls from 300 at i = 0 to 51 at i
      // = 249, so it stays above zero and below the maximum of 400, in keeping with killed being
      // false. Every fifth strike is critical, 50 in all, and since 5 is odd they fall on both
      // sides: i = 0 hits the enemy, i = 5 the player.
      add(GameFact::DAMAGE_DEALT, {{"target_id", target},
                                   {"hp_loss", 12},
                                   {"critical", i % 5 == 0},
                                   {"target_hp_after", 300 - i},
                                   {"target_hp_max", 400},
                                   {"killed", false},
                                   {"damage_type", "physical"},
                                   {"delivery", "direct"},
                                   {"action_id", "action.slash"}});
      add(GameFact::STATUS_APPLIED, {{"target_id", target}, {"id", "status.action.guard"}});
      // The gain goes to the player even in rounds where the enemy strikes.
      add(GameFact::STAT_GAINED, {{"actor_id", "player"}, {"stat", "atk"}, {"amount", 1}});
      // The striker recovers here, not the one struck, so target_id holds the actor.
      add(GameFact::RESOURCE_RECOVERED, {{"target_id", actor},
                                         {"resource", "hp"},
                                         {"actual", 3},
                                         {"balance_after", 200},
                                         {"resource_max", 400}});
      add(GameFact::ACTION_FINISHED, {{"actor_id", actor}, {"action_id", "action.slash"}});
    }
    for (const char* stat : {"atk", "armor", "hp_max", "mp_max", "critical_chance", "evasion", "strength",
                             "agility", "intelligence", "lifesteal"})
      gains.set(stat, 2.5);
  }
};

// Both calls read the same unchanged fixture on each pass, so the iterations are comparable.
void BM_SettleEvents(benchmark::State& run) {
  HeavyCommand command;
  for (auto _ : run) {
    Array events = PresentationEvents::from_facts(command.facts, command.registry, command.state, false);
    Array gains = FeedbackEvents::attribute_gains({}, command.gains);
    // Without these two uses the optimizer could drop results that nothing else reads.
    benchmark::DoNotOptimize(events.data());
    benchmark::DoNotOptimize(gains.data());
  }
  // Taken from the vector, 250 rounds of 8 facts, so it follows any change to the fixture.
  run.counters["facts"] = static_cast<double>(command.facts.size());
}
BENCHMARK(BM_SettleEvents)->Unit(benchmark::kMicrosecond);

// A details text of about 4 KB with 50 numbers, a few of them large, plus tags.
std::string details_text() {
  std::string text;
  for (int i = 0; i < 50; ++i) {
    // Every fifth line gets a large amount, from 1234567 at i = 0 to 56790082 at i = 45; the other
    // forty stay small, from 37 at i = 1 to 1813 at i = 49.
    double amount = i % 5 == 0 ? 1234567.0 * (i + 1) : 37.0 * i;
    text += fmt::format("[color=#8b5c16]第{}行[/color]：造成{}点伤害，冷却中的行动不受影响，持续若干转。\n",
                        i, amount);
  }
  while (text.size() < 4096) text += "说明文字。";
  return text;
}

void BM_CompactText(benchmark::State& run) {
  const bool compact = run.range(0) != 0;
  // The compact setting is shared by the whole process, so it is saved here and put back after the
  // loop; otherwise the last argument run would leak into later benchmarks.
  const bool saved = NumberFormat::compact();
  NumberFormat::set_compact(compact);
  const std::string text = details_text();
  for (auto _ : run) {
    std::string out = NumberFormat::compact_text(text);
    benchmark::DoNotOptimize(out.data());
  }
  NumberFormat::set_compact(saved);
  run.counters["bytes"] = static_cast<double>(text.size());
}
// The same text is timed with the setting on, then off, which shows what the shortening itself
// costs.
BENCHMARK(BM_CompactText)->ArgName("compact")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Whole lines are appended until the size is reached, so no tag is cut in half and the page may
// end slightly above 2048 bytes. Each line nests one tag inside another and ends with a bracketed
// word that has no closing tag.
void BM_NarrativeMarkup(benchmark::State& run) {
  std::string page;
  while (page.size() < 2048)
    page +=
        "你在[item]旧驿站[/item]的墙角找到一封信，信上写着[danger]不要[reward]回头[/reward][/danger]。[注]\n";
  for (auto _ : run) {
    std::string out = NarrativeMarkup::format(page);
    benchmark::DoNotOptimize(out.data());
  }
  run.counters["bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_NarrativeMarkup)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
