#include "engine/engine_cycle_host.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/actor_state.h"
#include "engine/context_snapshot.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "engine/same_effects.h"
#include "model/contexts/frozen.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/journey_cycle.h"
#include "model/records/content_instance.h"
#include "model/records/rule_effect.h"
#include "model/values/stat_map.h"
#include "platform/check.h"
#include "platform/id.h"
#include "platform/rng.h"
#include "platform/value.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

const Id CYCLE_BONUS("advance_cycle_bonus");

// The context of a cycle hook that declares it reads only its instance, the
// owner's build and level, the generator and the cycle rate: those as a
// snapshot would give them, without taking one. The level is read off the
// build, as a snapshot reads it. Its periods belong to owned travel talents,
// which a snapshot gives the player's rate.
void read_build(RuleContext& made, GameEngine& engine, const ContentInstance& instance) {
  made.level = made.build->level;
  const ActorState* player = engine.state.find_actor(names::PLAYER);
  if (player && instance.location == ContentInstance::Location::OWNED)
    made.cycle_rate = 1.0 + player->stats.value(CYCLE_BONUS);
}

RuleContext build_context(GameEngine& engine, const ContentInstance& instance) {
  RuleContext made(instance, engine.build(instance.owner_id), Frozen<StatMap>(), engine.rng);
  read_build(made, engine, instance);
  return made;
}

// The same, made where it is held rather than moved there.
std::shared_ptr<RuleContext> held_build_context(GameEngine& engine, const ContentInstance& instance) {
  auto made = std::make_shared<RuleContext>(instance, engine.build(instance.owner_id), Frozen<StatMap>(), engine.rng);
  read_build(*made, engine, instance);
  return made;
}

// Such a context and, while the holdings are verified, one beside it made
// from a full snapshot on a copy of the generator: that one must give the
// same rate, the same answers and the same draws, or the hook reads more than
// it declares. Neither context moves once made: the full one draws from the
// copy held here.
struct CheckedCycle {
  CheckedCycle(GameEngine& engine, const ContentInstance& instance, const ContextSnapshot& snapshot)
      : light(build_context(engine, instance)),
        generator(engine.rng),
        full(instance, engine.build(instance.owner_id), snapshot.stats(instance.owner_id), generator) {
    snapshot.fill(full, instance);
    WF_CHECK(same_bits(light.cycle_rate, full.cycle_rate), "%s: its cycle rate read from the sheet is %g, not %g",
             instance.definition_id.str(), light.cycle_rate, full.cycle_rate);
  }
  CheckedCycle(const CheckedCycle&) = delete;
  CheckedCycle& operator=(const CheckedCycle&) = delete;

  EffectList answer(const ContentDefinition& definition, Id key, int64_t count) {
    generator = light.generator;
    const EffectList checked = definition.on_journey_cycle(key, count, full);
    EffectList effects = definition.on_journey_cycle(key, count, light);
    WF_CHECK(same_effects(effects, checked) && generator == light.generator,
             "%s: its cycle hook reads more than its instance, the build, the level and the generator",
             definition.id.str());
    return effects;
  }

  RuleContext light;
  Rng generator;
  RuleContext full;
};

}  // namespace

void EngineCycleHost::advance(GameEngine& engine, const std::shared_ptr<RuleEffect>& cause) {
  EngineCycleHost host(engine);
  JourneyCycle::advance(host, cause);
  engine.keep_rest();
}

std::vector<JourneyCycleHost::Source> EngineCycleHost::active_sources(Id actor) const {
  // A source without cycles adds no period: only those with some are listed.
  std::vector<Source> sources;
  for (const ActiveSource& source : ActiveSource::collect(engine_.state, engine_.registry, actor))
    if (source.definition && !source.definition->journey_cycles.empty())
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
  Instance opened;
  opened.owner = instance->owner_id;
  if (definition->journey_cycle_reads_build() && GameState::verify_holdings) {
    auto held = std::make_shared<CheckedCycle>(engine_, *instance, *engine_.snapshot());
    CheckedCycle* checked = held.get();
    opened.accumulate_cycle = [checked](Id key, double amount, double threshold) {
      return checked->light.accumulate_cycle(key, amount, threshold);
    };
    opened.on_journey_cycle = [checked, definition](Id key, int64_t count) {
      return checked->answer(*definition, key, count);
    };
    opened.held = std::move(held);
    return opened;
  }
  std::shared_ptr<RuleContext> held = definition->journey_cycle_reads_build()
                                          ? held_build_context(engine_, *instance)
                                          : std::make_shared<RuleContext>(engine_.context(*instance));
  const RuleContext* context = held.get();
  opened.accumulate_cycle = [context](Id key, double amount, double threshold) {
    return context->accumulate_cycle(key, amount, threshold);
  };
  opened.on_journey_cycle = [context, definition](Id key, int64_t count) {
    return definition->on_journey_cycle(key, count, *context);
  };
  opened.held = std::move(held);
  return opened;
}

void EngineCycleHost::push_step(std::shared_ptr<const JourneyWalk> walk, size_t cursor) {
  GameEngine* engine = &engine_;
  engine_.push_task([engine, walk = std::move(walk), cursor] {
    EngineCycleHost host(*engine);
    JourneyCycle::advance_step(host, walk, cursor);
    engine->keep_rest();
  });
}

void EngineCycleHost::enqueue(EffectList effects, const std::string& source_uid, Id actor,
                              const Ancestry& ancestry) {
  GameEngine::assign_origin(effects, source_uid, actor, ancestry);
  engine_.enqueue(effects);
}

}  // namespace wf
