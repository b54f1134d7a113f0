/*
 * Walks through the journey cycles of an actor's travel talents, one task step per cycle. advance
 * fixes the list of periods up front and runs the first step directly; each step then pushes its
 * successor before queuing its own effects. The shared walk carries the cause and the periods, so
 * a step needs only its cursor.
 */
#include "model/definitions/journey_cycle.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include "model/contexts/journey_cycle_host.h"
#include "model/definitions/content_definition.h"
#include "model/records/rule_effect.h"

namespace wf {

namespace {

bool travel_talent(const ContentDefinition* definition) {
  static const Id TRAVEL("travel");
  return definition != nullptr && definition->kind == ContentDefinition::Kind::TALENT &&
         std::find(definition->tags.begin(), definition->tags.end(), TRAVEL) != definition->tags.end();
}

}  // namespace

void JourneyCycle::advance(JourneyCycleHost& host, const std::shared_ptr<RuleEffect>& cause) {
  auto walk = std::make_shared<JourneyWalk>();
  walk->cause = cause;
  // Uid and cycle are copied into the walk, so later steps do not depend on this source list.
  // Talents gained during the walk are not part of it.
  for (const JourneyCycleHost::Source& source : host.active_sources(cause->actor_id)) {
    if (!travel_talent(source.definition)) continue;
    for (const JourneyCycle& cycle : source.definition->journey_cycles)
      walk->periods.emplace_back(source.uid, cycle);
  }
  advance_step(host, walk, 0);
}

void JourneyCycle::advance_step(JourneyCycleHost& host, const std::shared_ptr<const JourneyWalk>& walk,
                                size_t cursor) {
  const std::shared_ptr<RuleEffect>& cause = walk->cause;
  // A dead actor ends the whole walk, since no further step is pushed.
  if (cursor >= walk->periods.size() || !host.alive(cause->actor_id)) return;
  host.push_step(walk, cursor + 1);
  const auto& [uid, cycle] = walk->periods[cursor];
  std::optional<JourneyCycleHost::Instance> instance = host.open(uid);
  // The next step is already pushed, so a vanished instance skips only its own period.
  if (!instance) return;  // removed by an earlier period
  int64_t count = 1;
  EffectList effects;
  static const Id COMPLETE("complete");
  const Value* complete = cause->parameters.find(COMPLETE);
  // Only a boolean true skips accumulation; the count then stays 1 and the stored progress is not
  // advanced here.
  if (complete == nullptr || !complete->is_bool() || !complete->as_bool()) {
    ProgressAccumulation accumulation = instance->accumulate_cycle(cycle.key, cause->amount, cycle.steps);
    count = accumulation.count();
    effects = std::move(accumulation.effects);
  }
  // Several completed cycles lead to one call that receives the count, not to one call per cycle.
  if (count > 0) {
    EffectList answer = instance->on_journey_cycle(cycle.key, count);
    if (effects.empty()) {
      effects = std::move(answer);
    } else {
      // Effects from the accumulation stay ahead of the talent's answer.
      effects.reserve(effects.size() + answer.size());
      std::move(answer.begin(), answer.end(), std::back_inserter(effects));
    }
  }
  host.enqueue(std::move(effects), uid, instance->owner, cause->ancestry);
}

}  // namespace wf
