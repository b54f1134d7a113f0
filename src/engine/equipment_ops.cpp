/*
 * Carries out the effects that wear, take off, copy or consume a piece of equipment. Wearing
 * changes the piece at once, unless a rule consumes it on equip: then a consume effect is queued
 * to do the work later. Consuming reads the piece's terms from its owner's build, scales them,
 * removes the piece and queues permanent growths in its place. The engine's tasks form a stack, so
 * what is pushed last runs first, and the order of the pushes below decides what resolves before
 * what.
 */
#include "engine/equipment_ops.h"

#include <algorithm>

#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/equipment_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "run/inventory_rules.h"
#include "run/item_use.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Operation = ValueModifier::Operation;

// Null both for a missing item and for one whose definition is not equipment.
const EquipmentDefinition* equipment_of(const GameEngine& engine, const InstanceRef& item) {
  return item ? engine.registry.find_as<EquipmentDefinition>(item->definition_id) : nullptr;
}

bool consumed_on_equip(GameEngine& engine, const ContentInstance& item) {
  const RuleAdjustments adjustments = InventoryRules::equip_adjustments(engine, item);
  return std::any_of(adjustments.begin(), adjustments.end(), [](const RuleAdjustment& adjustment) {
    return adjustment.kind == RuleAdjustment::Kind::CONSUME_ON_EQUIP;
  });
}

void copy(GameEngine& engine, const EffectRef& effect, const ContentInstance& item) {
  EffectRef acquire = RuleEffect::acquire_item(item.definition_id, 1, false);
  acquire->instance_data = item.to_record().as_dict();
  acquire->reason = Id("copy");
  GameEngine::assign_origin({acquire}, effect->source_uid, effect->actor_id, effect->ancestry);
  // Pushed before the acquisition so that it lies beneath it on the stack: the copy has been
  // acquired, with all that causes, by the time rewards are received.
  engine.push_task([&engine] { RewardController::receive_available(engine); });
  engine.enqueue({acquire});
}

void consume(GameEngine& engine, const EffectRef& effect, const InstanceRef& item) {
  // A missing parameter, or one that is not a bool, counts as false.
  const Value* all = effect->parameters.find("all_attributes");
  // The terms must be taken before the piece is detached: they are looked up in the owner's build,
  // and after the rebuild the piece is no longer there to be found.
  EffectList growth;
  for (const ValueModifier& term : EquipmentOps::consumption_terms(engine, *item, effect->amount,
                                                                   all && all->is_bool() && all->as_bool()))
    growth.push_back(RuleEffect::grow_modifier(term));
  ContentExecutor::detach(engine, *item);
  engine.rebuild();
  engine.publish(std::make_shared<GameFact>(GameFact::REMOVED, Dict{{"actor_id", effect->actor_id},
                                                                    {"id", item->definition_id},
                                                                    {"uid", item->uid},
                                                                    {"reason", "consume_equipment"}}),
                 effect, effect->execution);
  GameEngine::assign_origin(growth, effect->source_uid, effect->actor_id, effect->ancestry);
  ItemUse::attach(effect->item_use, growth);
  // Queued after the fact, so the growths are applied before the removal is delivered to its
  // listeners.
  engine.enqueue(growth);
}

}  // namespace

void EquipmentOps::equip(GameEngine& engine, const EffectRef& effect) {
  // The command checks all of this first: what content asks for out of turn comes to nothing.
  if (engine.state.battle.is_active()) return engine.pass_over("An equipment change during a battle");
  InstanceRef item = engine.state.find_instance(effect->target_uid);
  if (!item) return engine.pass_over("An equipment change of an item no longer there: " + effect->target_uid);
  // An item that has gone is only passed over, but a target that is not equipment fails the check
  // and with it the whole command.
  WF_CHECK(equipment_of(engine, item) != nullptr, "Not equipment: %s", effect->target_uid);
  const bool wear = effect->equipped;
  bool consumed = false;
  // Taking a piece off asks neither question: it cannot be refused here and never consumes the
  // piece.
  if (wear) {
    if (!InventoryRules::can_equip(engine, *item))
      return engine.pass_over("Equipment that cannot be worn now: " + item->uid);
    consumed = consumed_on_equip(engine, *item);
  }
  if (consumed) {
    EffectList devour{RuleEffect::consume_equipment(item->uid, 1.0, true)};
    // The owner is named as the actor because the consume effect is checked against the owner when
    // it is applied.
    GameEngine::assign_origin(devour, effect->source_uid, item->owner_id, effect->ancestry);
    engine.enqueue(devour);
  } else {
    item->equipped = wear;
    engine.state.note_revalued(item);
    engine.rebuild();
  }
  // Published last, so it is delivered first: listeners hear of a consumed piece while it is still
  // in the run, and the queued consumption follows.
  engine.publish(std::make_shared<GameFact>(GameFact::EQUIPMENT_CHANGED, Dict{{"actor_id", item->owner_id},
                                                                              {"id", item->definition_id},
                                                                              {"uid", item->uid},
                                                                              {"equipped", wear},
                                                                              {"consumed", consumed}}),
                 effect, effect->execution);
}

void EquipmentOps::apply(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(effect->kind == Kind::COPY_ITEM || effect->kind == Kind::CONSUME_EQUIPMENT,
           "Not an equipment operation");
  InstanceRef item = engine.state.find_instance(effect->target_uid);
  if (!item) return;
  WF_CHECK(item->owner_id == effect->actor_id && equipment_of(engine, item) != nullptr,
           "Not equipment of %s: %s", effect->actor_id.str(), item->uid);
  if (effect->kind == Kind::COPY_ITEM)
    copy(engine, effect, *item);
  else
    consume(engine, effect, item);
}

std::vector<ValueModifier> EquipmentOps::attributes(const GameEngine& engine, const ContentInstance& item) {
  std::shared_ptr<const BuildSnapshot> build = engine.build(item.owner_id);
  // A build that is missing and a build without this piece end alike, in the failed check below.
  if (build)
    for (const auto& [uid, terms] : build->item_attribute_terms)
      if (uid.str() == item.uid) return *terms;
  WF_CHECK(false, "Equipment outside its owner's build: %s", item.uid);
  return {};
}

std::vector<ValueModifier> EquipmentOps::consumption_terms(const GameEngine& engine,
                                                           const ContentInstance& item, double ratio,
                                                           bool all_attributes) {
  std::vector<ValueModifier> kept;
  // The terms are copies, so scaling them leaves the build as it was.
  for (ValueModifier& term : attributes(engine, item)) {
    if (!all_attributes && term.operation != Operation::ADD) continue;
    // With a ratio of 0.5 a factor of 1.2 becomes 1.1, and a flat 30 becomes 15. Scaling the
    // factor itself would give 0.6 and turn a bonus into a loss.
    if (term.operation == Operation::FACTOR)
      term.amount = 1 + Numeric::product(term.amount - 1, ratio);
    else
      term.amount = Numeric::product(term.amount, ratio);
    kept.push_back(std::move(term));
  }
  return kept;
}

}  // namespace wf
