/*
 * Binds effect kinds to the static functions that carry them out, by filling the dispatch table of
 * the rules it is given.
 */
#include "engine/content_operations.h"

#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/equipment_ops.h"
#include "engine/game_engine.h"
#include "engine/random_item_generator.h"

namespace wf {

void register_content_operations(EngineRules& rules) {
  using Kind = RuleEffect::Kind;
  // A kind newly handled by ContentExecutor::apply must join this list too, since nothing here
  // derives it from the handler.
  for (Kind kind :
       {Kind::ACQUIRE, Kind::REMOVE, Kind::GROW_STAT, Kind::SET_PROGRESS, Kind::EQUIP, Kind::GROW_ITEM_STAT,
        Kind::ACCUMULATE_MODIFIER, Kind::ONCE, Kind::GROW_MODIFIER, Kind::ENHANCE_ITEM, Kind::REMOVE_RANDOM})
    rules.dispatch.set(kind, ContentExecutor::apply);
  // EquipmentOps::apply is likewise entered once per kind it serves.
  rules.dispatch.set(Kind::COPY_ITEM, EquipmentOps::apply);
  rules.dispatch.set(Kind::CONSUME_EQUIPMENT, EquipmentOps::apply);
  rules.dispatch.set(Kind::RANDOM_ITEM, RandomItemGenerator::generate);
}

}  // namespace wf
