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
            const ContentRegistry::Entry& entry) {
  using Kind = ContentDefinition::Kind;
  switch (entry.definition().kind) {
    case Kind::EQUIPMENT: {
      const auto* equipment = entry.as<EquipmentDefinition>();
      return instance.equipped || (equipment && equipment->active_when_carried);
    }
    case Kind::CONSUMABLE: {
      const auto* consumable = entry.as<ConsumableDefinition>();
      return consumable && consumable->passive;
    }
    case Kind::ACTION: {
      const auto* action = entry.as<ActionDefinition>();
      if (!action || !state.battle.is_active() || action->category != ActionDefinition::Category::AUXILIARY)
        return false;
      static const Id PLAYER("player");
      return actor.id == PLAYER ? contains(state.loadout, action->id)
                                : contains(actor.passive_actions, action->id);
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
  // Runs of one kind are common (a stack of finds, a set of actions): the
  // last kind is looked up once.
  Id last;
  const ContentRegistry::Entry* entry = nullptr;
  for (const InstanceRef& instance : state.instances) {
    if (instance->location != ContentInstance::Location::OWNED || instance->owner_id != actor_id) continue;
    if (!suspended.empty() && contains(suspended, instance->uid)) continue;
    if (last.empty() || instance->definition_id != last) {
      last = instance->definition_id;
      entry = registry.find_entry(last);
    }
    if (entry && active(state, *actor, *instance, *entry))
      sources.push_back({instance, &entry->definition()});
  }
  for (const StatusRef& status : actor->effects) {
    const ContentDefinition* definition = registry.find(status->definition_id);
    if (definition) sources.push_back({status, definition, true});
  }
  sort(sources);
  return sources;
}

}  // namespace wf
