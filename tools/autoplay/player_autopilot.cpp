#include "player_autopilot.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "battle/action_preview.h"
#include "battle/battle_state.h"
#include "battle/possession_controller.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "rival/battle_advisor.h"
#include "rival/record_parts.h"
#include "rival/rival_autopilot.h"
#include "run/reward_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

using record_parts::filled;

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

// Whether some attack on the wheel can still act: one the player can pay for
// now, or one that only waits out its cooldown.
bool wheel_can_attack(GameEngine& engine) {
  const std::unique_ptr<GameEngine> projected = BattleAdvisor::preview(engine);
  if (!projected) return true;
  ActionPreview::Batch batch(*projected);
  for (Id id : engine.state.loadout) {
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    if (!action || action->category == ActionDefinition::Category::AUXILIARY) continue;
    const Dict availability = batch.availability(id);
    const Value* reason = availability.find("reason");
    if (reason && reason->is_string() && reason->as_string() == "cooldown") return true;
    const std::optional<BattleAdvisor::Estimate> estimate = BattleAdvisor::estimate(*projected, *action);
    if (estimate && !estimate->passive && estimate->affordable) return true;
  }
  return false;
}

// The advisor sets the wheel once, as a battle starts. A long battle can drain
// the resource every attack on it costs, and a wheel of attacks nobody can pay
// for idles for ever: then the wheel is set again for the battle as it stands.
Value wheel_answer(GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  if (!battle.is_active() || battle.phase != BattleState::Phase::READY || battle.rival_awaiting_start ||
      battle.round_number <= BattleAdvisor::STALL_ROUNDS || RewardController::has_pending(engine) ||
      wheel_can_attack(engine))
    return Dict();
  return BattleAdvisor::battle_loadout(engine);
}

}  // namespace

Value PlayerAutopilot::player_only_answer(GameEngine& engine) {
  if (Value body = body_answer(engine); filled(body)) return body;
  return wheel_answer(engine);
}

Value PlayerAutopilot::next_command(GameEngine& engine) {
  if (Value own = player_only_answer(engine); filled(own)) return own;
  return RivalAutopilot::next_command(engine, std::numeric_limits<int64_t>::max());
}

}  // namespace wf
