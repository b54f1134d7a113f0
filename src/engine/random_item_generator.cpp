/*
 * Gathers the item definitions that a request admits, draws from that pool and turns the best pick
 * into an acquisition effect. generate queues what make_reward builds; whoever calls make_reward
 * directly has to enqueue the result. The draws come from the engine's generator, so a change in
 * their number or order shifts later random results.
 */
#include "engine/random_item_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/game_engine.h"
#include "engine/random_item_request.h"
#include "model/definitions/item_definition.h"
#include "platform/check.h"

namespace wf {

bool RandomItemRequest::matches(const ItemDefinition& item) const {
  const bool kind_searched =
      kinds.empty() ? item.kind == kind : std::find(kinds.begin(), kinds.end(), item.kind) != kinds.end();
  return item.randomly_granted && kind_searched &&
         (category == -1 || category == static_cast<int64_t>(item.category)) &&
         min_quality <= item.item_quality && item.item_quality <= max_quality;
}

EffectRef RandomItemGenerator::make_reward(GameEngine& engine, const RuleEffect& effect) {
  const RandomItemRequest* request = effect.item_request.get();
  WF_CHECK(request != nullptr && request->choices >= 1, "Random item request needs at least one choice");
  std::vector<const ItemDefinition*> pool;
  const std::vector<ContentDefinition::Kind> searched =
      request->kinds.empty() ? std::vector<ContentDefinition::Kind>{request->kind} : request->kinds;
  // The place in the pool decides which item an index means, so the order of kinds matters. A kind
  // listed twice enters its items twice and doubles their weight.
  for (ContentDefinition::Kind kind : searched)
    for (const ContentDefinition* definition : engine.registry.by_kind(kind))
      if (const auto* item = dynamic_cast<const ItemDefinition*>(definition); item && request->matches(*item))
        pool.push_back(item);
  WF_CHECK(!pool.empty(), "Random item request has no matching content");

  const int64_t last = static_cast<int64_t>(pool.size()) - 1;
  const ItemDefinition* pick = pool[engine.rng.random_int(0, last)];
  double draws = static_cast<double>(request->choices);
  if (effect.reason == Id("loot") && request->kind == ContentDefinition::Kind::EQUIPMENT)
    draws += std::floor(engine.state.player().stats.value("loot_equipment_choices"));
  // An absurd stat must not turn into an unbounded loop.
  draws = std::min(draws, 1e6);
  // The first pick is already drawn, hence the start at 1: 3 choices make two more draws here. A
  // tie keeps the earlier pick.
  for (int64_t n = 1; n < draws; ++n) {
    const ItemDefinition* drawn = pool[engine.rng.random_int(0, last)];
    if (drawn->item_quality > pick->item_quality) pick = drawn;
  }

  // The grant's count goes to the one chosen item; it does not lead to further picks.
  EffectRef reward = RuleEffect::acquire_item(pick->id, effect.count, false);
  reward->reason = effect.reason;
  reward->mark_reward(effect.reward_origin);
  reward->causal = effect.causal;
  GameEngine::assign_origin({reward}, effect.source_uid, effect.actor_id, effect.ancestry);
  return reward;
}

void RandomItemGenerator::generate(GameEngine& engine, const EffectRef& effect) {
  // Checked before any draw: none asked for takes nothing from the generator.
  if (effect->count < 1)
    return engine.pass_over(wf::printf_format("A random item grant of %d", effect->count));
  engine.enqueue({make_reward(engine, *effect)});
}

}  // namespace wf
