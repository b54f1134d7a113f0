/*
 * Builds a fight event from two linked pages and decides from the journey record whether it may be
 * offered. encounter replaces whatever pages were there, so a repeated call leaves only the latest
 * fight.
 */
#include "model/definitions/battle_event_definition.h"

#include "model/contexts/world_context.h"

namespace wf {

BattleEventDefinition::BattleEventDefinition() {
  entry_category = "battle";
}

void BattleEventDefinition::encounter(Id enemy, std::string text) {
  EventChoiceRef fight = EventChoice::make("fight", "迎战", "victory");
  fight->enemy_id = enemy;
  fight->icon_path = icon_path;
  EventNodeRef start = EventNode::make(std::move(text), {fight});
  start->enemy_id = enemy;
  start->allow_leave = true;
  EventChoiceRef collect = EventChoice::make("collect", "继续旅途");
  collect->icon_path = "assets/ui/icons/chest.png";
  EventNodeRef victory = EventNode::make("你收起战利品，继续赶路。", {collect});
  victory->auto_complete = true;
  nodes.clear();
  nodes.insert({Id("start"), std::move(start)});
  nodes.insert({Id("victory"), std::move(victory)});
}

bool BattleEventDefinition::eligible(const WorldContext& context) const {
  const Value* steps = context.journey->find("completed_steps");
  // A missing or non-numeric count reads as 0, so an event with minimum_steps 0 is still offered,
  // while one with 5 waits for 5.
  double completed = steps != nullptr && steps->is_number() ? steps->as_real() : 0.0;
  return completed >= static_cast<double>(minimum_steps);
}

}  // namespace wf
