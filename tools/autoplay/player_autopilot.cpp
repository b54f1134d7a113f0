#include "player_autopilot.h"

#include <cstdint>
#include <limits>

#include "battle/possession_controller.h"
#include "engine/game_engine.h"
#include "model/definitions/enemy_definition.h"
#include "rival/rival_autopilot.h"
#include "session/game_command.h"

namespace wf {
namespace {

const Value& field(const Value& record, const char* key) {
  static const Value NONE;
  const Value* found = record.is_dict() ? record.as_dict().find(key) : nullptr;
  return found ? *found : NONE;
}

bool flag(const Value& record, const char* key) {
  const Value& value = field(record, key);
  return value.is_bool() && value.as_bool();
}

// The body a soul wears now; 0 for the soul form.
int64_t worn_level(const GameEngine& engine) {
  const ActorState* player = engine.state.find_actor(Id("player"));
  if (!player || player->body_id.empty()) return 0;
  const auto* body = engine.registry.find_as<EnemyDefinition>(player->body_id);
  return body ? body->level : 0;
}

// A possessing character's offered body (no rival is one): taken when it must
// be, or when it may be and is of a higher level than the one worn, the soul
// form counting as none. Of an old body's actions the first offered is kept.
Value body_answer(GameEngine& engine) {
  if (!PossessionController::has_pending(engine)) return Dict();
  const Value offer(PossessionController::view(engine));
  if (flag(offer, "choosing_imprint")) {
    const Value& imprints = field(offer, "imprints");
    if (imprints.is_array() && !imprints.as_array().empty())
      return GameCommand::make("body_imprint", {field(imprints.as_array().front(), "id")});
  }
  const Value& level = field(offer, "level");
  const bool higher = level.is_int() && level.as_int() > worn_level(engine);
  return GameCommand::make("body", {flag(offer, "required") || (flag(offer, "available") && higher)});
}

}  // namespace

Value PlayerAutopilot::player_only_answer(GameEngine& engine) {
  return body_answer(engine);
}

Value PlayerAutopilot::next_command(GameEngine& engine) {
  if (Value own = player_only_answer(engine); own.is_dict() && !own.as_dict().empty()) return own;
  return RivalAutopilot::next_command(engine, std::numeric_limits<int64_t>::max());
}

}  // namespace wf
