#include "engine/engine_cycle_host.h"

#include <memory>

#include "engine/game_engine.h"
#include "model/contexts/rule_context.h"

namespace wf {

std::vector<JourneyCycleHost::Source> EngineCycleHost::active_sources(Id actor) const {
  std::vector<Source> sources;
  for (const ActiveSource& source : ActiveSource::collect(engine_.state, engine_.registry, actor))
    sources.push_back({source.instance->uid, source.definition});
  return sources;
}

bool EngineCycleHost::alive(Id actor) const {
  const ActorState* state = engine_.state.find_actor(actor);
  return state && state->alive;
}

std::optional<JourneyCycleHost::Instance> EngineCycleHost::open(const std::string& uid) {
  InstanceRef instance = engine_.state.find_instance(uid);
  if (!instance) return std::nullopt;
  const ContentDefinition* definition = engine_.registry.find(instance->definition_id);
  if (!definition) return std::nullopt;
  auto held = std::make_shared<RuleContext>(engine_.context(*instance));
  const RuleContext* context = held.get();
  Instance opened;
  opened.owner = instance->owner_id;
  opened.accumulate_cycle = [context](Id key, double amount, double threshold) {
    return context->accumulate_cycle(key, amount, threshold);
  };
  opened.on_journey_cycle = [context, definition](Id key, int64_t count) {
    return definition->on_journey_cycle(key, count, *context);
  };
  opened.held = std::move(held);
  return opened;
}

void EngineCycleHost::push(Task task) {
  GameEngine* engine = &engine_;
  engine_.push_task([engine, task = std::move(task)] {
    EngineCycleHost host(*engine);
    task(host);
  });
}

void EngineCycleHost::enqueue(EffectList effects, const std::string& source_uid, Id actor,
                              const Ancestry& ancestry) {
  GameEngine::assign_origin(effects, source_uid, actor, ancestry);
  engine_.enqueue(effects);
}

}  // namespace wf
