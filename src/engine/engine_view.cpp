/*
 * Turns the live run into one nested dictionary for display. The entry point reads the state and
 * the player's build, asks the battle, journey, merchant and other rules for their own parts, and
 * leaves owned content, actors and the wheel to local helpers. A failed check on the way reaches
 * the engine's wrapper at the end, which answers with a record made from the failure instead of a
 * partly filled view.
 */
#include "engine/engine_view.h"

#include <functional>

#include "battle/battle_controller.h"
#include "battle/damage_debt.h"
#include "battle/escape_rules.h"
#include "battle/pending_damage.h"
#include "battle/possession_controller.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/experience_rules.h"
#include "engine/game_engine.h"
#include "engine/unavailable_answer.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/item_definition.h"
#include "model/records/action_counter.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"
#include "rival/rival_rules.h"
#include "rival/rival_simulator.h"
#include "run/courtyard_controller.h"
#include "run/draw_controller.h"
#include "run/event_offers.h"
#include "run/inventory_rules.h"
#include "run/item_use_controller.h"
#include "run/journey_controller.h"
#include "run/merchant_controller.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using Location = ContentInstance::Location;

using names::PLAYER;

Array real_list(const std::vector<double>& values) {
  return Array(values.begin(), values.end());
}

// The first sixteen keys are in every entry and the rest depend on the definition: a talent adds
// one, an item adds its price and whether it can be sold, equipment and consumables add one each.
// A reader must ask whether such a key is there before using it.
Dict owned_entry(GameEngine& engine, const ContentInstance& instance, const ContentDefinition& definition) {
  const auto* item = dynamic_cast<const ItemDefinition*>(&definition);
  const bool dormant = instance.location == Location::DORMANT;
  Dict entry;
  // Room for the sixteen shared keys and all five optional ones, so a new key should raise this
  // number too.
  entry.reserve(21);
  entry.append("uid", instance.uid);
  entry.append("id", definition.id);
  entry.append("name", definition.display_name);
  entry.append("kind", static_cast<int64_t>(definition.kind));
  entry.append("quality", static_cast<int64_t>(definition.quality));
  entry.append("replaceable", definition.removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED);
  // Content that is not an item has no such quality; -1 stands for that, so the key can stay in
  // every entry.
  entry.append("item_quality", item ? static_cast<int64_t>(item->item_quality) : int64_t{-1});
  entry.append("tags", id_array(definition.tags));
  entry.append("quantity", instance.quantity);
  entry.append("equipped", instance.equipped);
  entry.append("permanent_action", instance.permanent_action);
  entry.append("action_sources", Array(instance.action_sources.begin(), instance.action_sources.end()));
  entry.append("enhancement", instance.enhancement);
  entry.append("item_growth", instance.item_growth);
  entry.append("progress", instance.progress);
  entry.append("dormant", dormant);
  if (definition.kind == ContentDefinition::Kind::TALENT)
    entry.append("occupies_talent_slot", definition.occupies_talent_slot);
  if (item) {
    // Without a price the key holds null rather than 0, which tells it apart from a price of 0.
    const std::optional<int64_t> price = MerchantController::sale_price(engine, instance.uid);
    entry.append("sale_price", price ? Value(*price) : Value());
    entry.append("can_sell", MerchantController::sell_availability(engine, instance.uid) == Err::OK);
  }
  if (dynamic_cast<const EquipmentDefinition*>(&definition)) {
    // A dormant piece answers false at once, without the inventory rules being asked.
    entry.append("can_equip", !dormant && InventoryRules::can_equip(engine, instance));
  }
  if (dynamic_cast<const ConsumableDefinition*>(&definition))
    entry.append("use_available", ItemUseController::availability(engine, instance.uid) == Err::OK);
  return entry;
}

Array owned_entries(GameEngine& engine) {
  Array owned;
  // The entries follow the order of the run's instances, and dormant ones stay among them, told
  // apart by their own key.
  for (const InstanceRef& instance : engine.state.instances) {
    if (instance->owner_id != PLAYER) continue;
    if (instance->location != Location::OWNED && instance->location != Location::DORMANT) continue;
    // A save's references are checked when it loads, so a missing definition
    // is not shown rather than stopping the interface.
    const ContentDefinition* definition = engine.registry.find(instance->definition_id);
    if (definition) owned.push_back(owned_entry(engine, *instance, *definition));
  }
  return owned;
}

Dict actor_entries(GameEngine& engine) {
  const GameState& state = engine.state;
  // Gathered once, whoever the owner is, because the counters of each actor below take the same
  // list together with the actor's id. The pointers are plain ones that the run's own references
  // keep good, so the list must not outlive this call.
  std::vector<const ContentInstance*> owned;
  for (const InstanceRef& instance : state.instances)
    if (instance->location == Location::OWNED) owned.push_back(instance.get());
  Dict actors;
  for (const std::unique_ptr<ActorState>& held : state.actors) {
    const ActorState& actor = *held;
    // The player's wheel is the run's loadout. Another actor's is its own actions with its passive
    // ones after them: actions A and B with passive P give A, B, P.
    std::vector<Id> wheel = actor.id == PLAYER ? state.loadout : actor.actions;
    if (actor.id != PLAYER)
      wheel.insert(wheel.end(), actor.passive_actions.begin(), actor.passive_actions.end());
    Array effects;
    effects.reserve(actor.effects.size());
    for (const StatusRef& status : actor.effects) effects.push_back(status->to_record());
    Dict entry;
    entry.reserve(9);
    entry.append("definition_id", actor.definition_id);
    entry.append("hp", actor.hp);
    entry.append("mp", actor.mp);
    entry.append("alive", actor.alive);
    entry.append("action_counters", ActionCounter::action_counters(engine.registry, owned, actor.id, wheel));
    entry.append("shield", DamageProtection::shield_values(engine, actor.id));
    entry.append("pending_damage", DamageDebt::pending(state, actor.id));
    entry.append("stats", actor.stats.snapshot().to_record());
    entry.append("effects", std::move(effects));
    actors.append(actor.id, std::move(entry));
  }
  return actors;
}

Dict roulette(GameEngine& engine) {
  Array overlays;
  for (const Dict& overlay : engine.state.battle.wheel_overlays) overlays.push_back(overlay);
  // Both conditions are needed before the rival's weights are asked for. At any other time the
  // list under their key is empty, but the key is still there.
  const bool duel = engine.state.battle.is_active() && engine.state.battle.encounter.rival_duel;
  const std::vector<double> rival = duel ? RivalRules::weights(engine) : std::vector<double>();
  return Dict{{"weights", real_list(BattleController::wheel_weights(engine))},
              {"overlays", std::move(overlays)},
              {"rival_weights", real_list(rival)}};
}

}  // namespace

Value EngineView::of(GameEngine& engine) {
  const GameState& state = engine.state;
  const ActorState& player = state.player();
  // The player may have no build, and then the three uses below fall back to 0, an empty list and
  // an empty id. Holding the shared pointer keeps all three on the same build.
  const std::shared_ptr<const BuildSnapshot> build = engine.build(PLAYER);
  Value battle = state.battle.to_record();
  // This record is the view's own, so the two answers set on it are not written back to the run's
  // journey.
  Dict journey = state.journey.current_record();
  journey.set("can_advance", JourneyController::can_advance(engine));
  journey.set("can_challenge_boss", JourneyController::can_challenge_boss(engine));
  const int64_t free_slots = InventoryRules::free_slots(engine);

  Dict view;
  // One place for each of the 28 top-level keys appended below.
  view.reserve(28);
  view.append("character_id", state.character_id);
  view.append("stats", player.stats.snapshot().to_record());
  view.append("completed_steps", state.completed_steps);
  view.append("owned", owned_entries(engine));
  view.append("busy", engine.is_busy());
  view.append("actors", actor_entries(engine));
  // The equipment count is read from the build, not from the instances, so it says what the last
  // rebuild saw.
  view.append("inventory",
              Dict{{"used", InventoryRules::used_space(engine)},
                   {"free", free_slots},
                   {"equipment_used", build ? static_cast<int64_t>(build->equipment.size()) : int64_t{0}}});
  view.append("gold", state.gold());
  view.append("loadout", id_array(state.loadout));
  // This is the record the engine already holds; the view plans no loadout of its own.
  view.append("loadout_state", engine.loadout_check);
  view.append("body_actions", id_array(build ? build->body_actions : std::vector<Id>()));
  view.append("unbodied_action", build ? build->unbodied_action : Id());
  view.append("pending_battle", state.pending_battle);
  Dict wheel = roulette(engine);
  view.append("battle", std::move(battle));
  view.append("pending_battle_confirmed", state.pending_battle_confirmed);
  view.append("roulette", std::move(wheel));
  view.append("rival_available", RivalSimulator::is_revealed(engine));
  view.append("escape", EscapeRules::describe(engine));
  view.append("draw", DrawController::view(engine));
  view.append("journey", std::move(journey));
  view.append("courtyard", CourtyardController::view(engine));
  view.append("events", EventOffers::view(engine));
  view.append("merchant", MerchantController::view(engine));
  view.append("rewards", RewardController::view(engine));
  view.append("body_offer", PossessionController::view(engine));
  view.append("level", state.level);
  view.append("experience", state.experience);
  view.append("next_level", ExperienceRules::next_level_requirement(engine));
  return view;
}

// The view only reads the run: a content hook that raises inside it leaves
// the run as it was, and the view answers unavailable.
Value GameEngine::view() {
  // Only a failed check becomes an answer; an exception of another type goes on to the caller. The
  // engine is not marked as failed here, so a view that could not be made does not end the run.
  try {
    return EngineView::of(*this);
  } catch (const CheckFailure& failure) {
    return unavailable_answer(failure);
  }
}

}  // namespace wf
