#include "model/definitions/journey_cycle.h"

#include <algorithm>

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
  auto periods = std::make_shared<Periods>();
  for (const JourneyCycleHost::Source& source : host.active_sources(cause->actor_id)) {
    if (!travel_talent(source.definition)) continue;
    for (const JourneyCycle& cycle : source.definition->journey_cycles)
      periods->emplace_back(source.uid, cycle);
  }
  advance_step(host, cause, std::move(periods), 0);
}

void JourneyCycle::advance_step(JourneyCycleHost& host, const std::shared_ptr<RuleEffect>& cause,
                                std::shared_ptr<const Periods> periods, size_t cursor) {
  if (cursor >= periods->size() || !host.alive(cause->actor_id)) return;
  host.push(
      [cause, periods, cursor](JourneyCycleHost& next) { advance_step(next, cause, periods, cursor + 1); });
  const auto& [uid, cycle] = (*periods)[cursor];
  std::optional<JourneyCycleHost::Instance> instance = host.open(uid);
  if (!instance) return;  // removed by an earlier period
  int64_t count = 1;
  EffectList effects;
  static const Id COMPLETE("complete");
  const Value* complete = cause->parameters.find(COMPLETE);
  if (complete == nullptr || !complete->is_bool() || !complete->as_bool()) {
    ProgressAccumulation accumulation = instance->accumulate_cycle(cycle.key, cause->amount, cycle.steps);
    count = accumulation.count();
    effects = std::move(accumulation.effects);
  }
  if (count > 0) {
    EffectList answer = instance->on_journey_cycle(cycle.key, count);
    effects.insert(effects.end(), answer.begin(), answer.end());
  }
  host.enqueue(std::move(effects), uid, instance->owner, cause->ancestry);
}

}  // namespace wf
