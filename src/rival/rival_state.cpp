/*
 * Rebuilds the rival's committed run as a separate engine, or returns null without a loadable
 * checkpoint, and copies content instances to the battle's enemy.
 */
#include "rival/rival_state.h"

#include <utility>

#include "content/kit/names.h"
#include "engine/game_engine.h"

namespace wf::rival_state {

std::unique_ptr<GameEngine> committed_rival(const GameEngine& host) {
  const Value* checkpoint = host.state.rival.get().find("checkpoint");
  if (!checkpoint || !checkpoint->is_dict()) return nullptr;
  auto rival = std::make_unique<GameEngine>(host.registry, 0, host.shared_rules());
  rival->log = host.log;
  if (rival->load_checkpoint(*checkpoint) != Err::OK) return nullptr;
  return rival;
}

std::string copy_to_enemy(GameState& host, const ContentInstance& source) {
  InstanceRef copy = host.make_numbered(source.definition_id, names::ENEMY, source.copy());
  host.instances.push_back(copy);
  host.note_added(copy);
  // Links the rival's own uid to the copy's, so that a battle copy can be matched with its source
  // later.
  host.battle.rival_source_uids.set(source.uid, copy->uid);
  return copy->uid;
}

}  // namespace wf::rival_state
