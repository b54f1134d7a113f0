#include "engine/active_source.h"

#include <algorithm>

#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "platform/contains.h"

namespace wf {
namespace {

bool active(const GameState& state, const ActorState& actor, const ContentInstance& instance,
            const ContentDefinition& definition) {
  using Kind = ContentDefinition::Kind;
  switch (definition.kind) {
    case Kind::EQUIPMENT: {
      const auto* equipment = dynamic_cast<const EquipmentDefinition*>(&definition);
      return instance.equipped || (equipment && equipment->active_when_carried);
    }
    case Kind::CONSUMABLE: {
      const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&definition);
      return consumable && consumable->passive;
    }
    case Kind::ACTION: {
      const auto* action = dynamic_cast<const ActionDefinition*>(&definition);
      if (!action || !state.battle.is_active() || action->category != ActionDefinition::Category::AUXILIARY)
        return false;
      static const Id PLAYER("player");
      return actor.id == PLAYER ? contains(state.loadout, definition.id)
                                : contains(actor.passive_actions, definition.id);
    }
    case Kind::CHARACTER:
    case Kind::TALENT:
    case Kind::ENEMY:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<ActiveSource> ActiveSource::collect(const GameState& state, const ContentRegistry& registry,
                                                Id actor_id) {
  std::vector<ActiveSource> sources;
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return sources;
  std::vector<std::string> suspended;
  for (const StatusRef& status : actor->effects) {
    const auto* definition = registry.find_as<StatusDefinition>(status->definition_id);
    if (!definition) continue;
    std::vector<std::string> uids = definition->suspended_uids(status->progress);
    suspended.insert(suspended.end(), uids.begin(), uids.end());
  }
  for (const InstanceRef& instance : state.instances) {
    if (instance->location != ContentInstance::Location::OWNED || instance->owner_id != actor_id) continue;
    if (!suspended.empty() && contains(suspended, instance->uid)) continue;
    const ContentDefinition* definition = registry.find(instance->definition_id);
    if (definition && active(state, *actor, *instance, *definition))
      sources.push_back({instance, definition});
  }
  for (const StatusRef& status : actor->effects) {
    const ContentDefinition* definition = registry.find(status->definition_id);
    if (definition) sources.push_back({status, definition, true});
  }
  sort(sources);
  return sources;
}

}  // namespace wf
