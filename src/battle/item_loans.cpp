/*
 * Moves equipment between owners and keeps in battle.item_loans, under the item's uid, the owner
 * and equipped flag to go back to. lend() writes that entry, and give_back() is the one place that
 * reads it, for a single return as for all of them. Each move is reported through note_moved(),
 * and the engine is rebuilt afterwards except in restore_all_in(), which has only a state.
 */
#include "battle/item_loans.h"

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/equipment_definition.h"
#include "platform/check.h"

namespace wf {
namespace {

// Gives the item back; a loan whose item was destroyed during the battle, or
// whose record is damaged, simply ends.
void give_back(GameState& state, const std::string& uid, const Value& loan) {
  InstanceRef item = state.find_instance(uid);
  if (item == nullptr || !loan.is_dict()) return;
  const Value* owner = loan.as_dict().find("owner");
  const Value* equipped = loan.as_dict().find("equipped");
  // Both entries are checked before the item is touched, so a damaged record changes nothing
  // instead of restoring one half.
  if (owner == nullptr || !owner->is_string() || equipped == nullptr || !equipped->is_bool()) return;
  // Taken before the owner changes, because note_moved() needs the place the item is leaving.
  const GameState::Place before = GameState::Place::of(*item);
  item->owner_id = Id(owner->as_string());
  item->equipped = equipped->as_bool();
  state.note_moved(item, before);
}

}  // namespace

void ItemLoans::lend(GameEngine& engine, const RuleEffect& request) {
  BattleState& battle = engine.state.battle;
  InstanceRef item = engine.state.find_instance(request.target_uid);
  if (!item) return engine.pass_over("Lending an item no longer there: " + request.target_uid);
  WF_CHECK(engine.registry.find_as<EquipmentDefinition>(item->definition_id) != nullptr,
           "Lending an item that is no equipment: %s", item->definition_id.str());
  // A second loan of the piece would lose where the first one came from.
  if (battle.item_loans.contains(request.target_uid))
    return engine.pass_over("Lending an item already lent: " + request.target_uid);
  // Must come before the item is changed: afterwards the entry would name the borrower as the
  // owner to return to.
  battle.item_loans.set(request.target_uid, Dict{{"owner", item->owner_id}, {"equipped", item->equipped}});
  const GameState::Place before = GameState::Place::of(*item);
  item->owner_id = request.target_actor_id;
  item->equipped = true;
  engine.state.note_moved(item, before);
  engine.rebuild();
}

void ItemLoans::restore(GameEngine& engine, const std::string& uid) {
  Dict& loans = engine.state.battle.item_loans;
  const Value* loan = loans.find(uid);
  if (loan == nullptr) return;
  // The entry is erased only after use, since loan points into the dictionary. It is erased even
  // if give_back() found nothing to restore.
  give_back(engine.state, uid, *loan);
  loans.erase(uid);
  engine.rebuild();
}

void ItemLoans::restore_all(GameEngine& engine) {
  if (engine.state.battle.item_loans.empty()) return;
  restore_all_in(engine.state);
  engine.rebuild();
}

void ItemLoans::restore_all_in(GameState& state) {
  // The loans are taken out first, so the loop runs over a local dictionary and the state's record
  // is already empty while items move.
  Dict loans = std::move(state.battle.item_loans);
  state.battle.item_loans.clear();
  for (const auto& [uid, loan] : loans)
    if (uid.is_string()) give_back(state, uid.as_string(), loan);
}

void register_item_loan_rules(EngineRules& rules) {
  using Kind = RuleEffect::Kind;
  rules.dispatch.set(Kind::BORROW_EQUIPMENT,
                     [](GameEngine& engine, const EffectRef& effect) { ItemLoans::lend(engine, *effect); });
  rules.dispatch.set(Kind::RETURN_EQUIPMENT, [](GameEngine& engine, const EffectRef& effect) {
    ItemLoans::restore(engine, effect->target_uid);
  });
}

}  // namespace wf
