/*
 * Carries stat values from one actor to another: as a share taken from the giver, as multiples of
 * a snapshot written into the receiver's base, or as a table of a defeated actor's values. Stats
 * written into a base are listed in the actor's baked_attributes, which the table consults when it
 * deducts derived amounts. The two effect handlers change the state and then rebuild the engine.
 * drop_baseline() and announce_drop() form a pair to be called before and after a change that may
 * lower stats.
 */
#include "stats/attribute_transfer.h"

#include <algorithm>
#include <memory>

#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/game_fact.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "stats/primary_attributes.h"

namespace wf {
namespace {

const Id AGILITY("agility");
using names::CRIT_MULTIPLIER;

bool baked(const ActorState& actor, Id stat) {
  return std::find(actor.baked_attributes.begin(), actor.baked_attributes.end(), stat) !=
         actor.baked_attributes.end();
}

// The base of each stat becomes value x factor, and the stat joins the baked ones.
void bake(ActorState& actor, const StatMap& values, Id stat, double factor) {
  // Replaces the base and does not add to it: a value of 40 with factor 0.5 gives a base of 20,
  // whatever stood there.
  actor.stats.base.set(stat, Numeric::product(values.get(stat), factor));
  if (!baked(actor, stat)) actor.baked_attributes.push_back(stat);
}

}  // namespace

// Returns what the receiver should gain, less what its own attributes will derive from the gained
// points; otherwise those amounts would count twice.
Dict AttributeTransfer::collect_defeated_attributes(const GameState& state, const ContentRegistry& registry,
                                                    Id from, Id to) {
  const StatSheet& sheet = state.actor(from).stats;
  // The kept snapshot is read in place: it holds every target of the sheet's
  // rules at that target's position, so most reads need no search.
  const std::shared_ptr<const StatMap> defeated = sheet.shared_snapshot();
  const auto defeated_value = [&sheet, &defeated](Id stat) {
    const int at = sheet.rules().index_of(stat);
    // The position is only a hint: the entry must also carry the wanted stat, or the lookup falls
    // back to a search.
    if (at >= 0 && static_cast<size_t>(at) < defeated->size()) {
      const auto& entry = defeated->entries()[static_cast<size_t>(at)];
      if (entry.first == stat) return entry.second;
    }
    return defeated->get(stat);
  };
  const ActorState& receiver = state.actor(to);
  const auto* own = registry.find_as<ActorDefinition>(receiver.definition_id);
  // Without an actor definition the primary attribute is empty and no attack yields apply.
  const Id primary = own ? own->primary_attribute : Id();
  static const StatMap NO_YIELDS;
  const StatMap& attack_yields = own ? own->attribute_attack_yields : NO_YIELDS;

  const std::vector<Id>& numerical = AttributeGroup::numerical();
  StatMap result;
  result.reserve(numerical.size() + 1);
  // The group lists each stat once.
  for (Id stat : numerical) result.append(stat, defeated_value(stat));
  for (const auto& entry : PrimaryAttributes::yields()) {
    const Id attribute = entry.first;
    const double points = defeated_value(attribute);
    for (const auto& [derived, yield] : PrimaryAttributes::yields_for(attribute, primary, attack_yields)) {
      if (baked(receiver, derived)) continue;
      // For 10 points with a yield of 2, a derived value of 50 becomes 30, because the points
      // bring the other 20. Several attributes may lower the same stat in turn.
      result.set(derived, Numeric::normalized(result.get(derived) - Numeric::product(points, yield)));
    }
  }
  if (!baked(receiver, CRIT_MULTIPLIER)) {
    // The curve is not taken as linear, so the deduction is the difference between its values with
    // and without the gained agility, starting from the receiver's agility with its scale divided
    // out.
    const double a = receiver.stats.value(AGILITY) / receiver.stats.scale_of(AGILITY);
    const double extra = Numeric::difference(PrimaryAttributes::agility_curve(a + defeated_value(AGILITY)),
                                             PrimaryAttributes::agility_curve(a));
    result.set(CRIT_MULTIPLIER, Numeric::normalized(result.get(CRIT_MULTIPLIER) - extra));
  }
  Dict out;
  out.reserve(result.size());
  for (const auto& [stat, value] : result)
    if (value != 0.0) out.append(stat, value);
  return out;
}

// Here actor_id is the source and target_actor_id the receiver, the reverse of transfer(). The
// snapshot is copied first, so baking one stat cannot alter the values used for the next, even if
// both are the same actor.
void AttributeTransfer::apply(GameEngine& engine, const RuleEffect& effect) {
  const StatMap values = engine.state.actor(effect.actor_id).stats.snapshot();
  ActorState& receiver = engine.state.actor(effect.target_actor_id);
  for (const auto& [key, factor] : effect.parameters)
    if (key.is_string() && factor.is_number()) bake(receiver, values, Id(key.as_string()), factor.as_real());
  engine.rebuild();
}

void AttributeTransfer::transfer(GameEngine& engine, const EffectRef& effect) {
  const Id giver_id = effect->target_actor_id;
  const Id receiver_id = effect->actor_id;
  // An amount of 1.4 takes everything and a negative one nothing.
  const double fraction = std::clamp(Numeric::normalized(effect->amount), 0.0, 1.0);
  if (giver_id == receiver_id || fraction <= 0) return;
  ActorState& giver = engine.state.actor(giver_id);
  ActorState& receiver = engine.state.actor(receiver_id);
  StatMap gains;
  // Must be read before the giver is scaled down: a quarter of 80 is 20, but afterwards it would
  // be a quarter of 60.
  for (Id stat : AttributeGroup::numerical()) gains.set(stat, giver.stats.value(stat) * fraction);
  // The scale is multiplied, so two transfers of a quarter leave 0.5625. The floor keeps a full
  // transfer from multiplying it by zero.
  giver.stats.numerical_scale *= std::max(1.0 - fraction, 1e-15);
  receiver.stats.absorb_gains(gains);
  // Rebuilt before the fact is published, so listeners meet the new values.
  engine.rebuild();
  engine.publish(std::make_shared<GameFact>(
                     GameFact::ATTRIBUTES_TRANSFERRED,
                     Dict{{"actor_id", receiver_id}, {"target_id", giver_id}, {"fraction", fraction}}),
                 effect);
}

// Leaves the rebuild to the caller, as it is given only the state and not the engine.
void AttributeTransfer::initialize(const GameState& state, const EnemyDefinition& definition,
                                   ActorState& actor) {
  if (definition.snapshot_from.empty()) return;
  const StatMap values = state.actor(definition.snapshot_from).stats.snapshot();
  for (const auto& [stat, factor] : definition.snapshot_factors) bake(actor, values, stat, factor);
}

StatMap AttributeTransfer::drop_baseline(const GameEngine& engine, const ActorState& actor) {
  // Without a listener the copy is spared, and the empty map makes announce_drop() return at once.
  if (!engine.rule_index.has_listener(GameFact::ATTRIBUTES_REDUCED, actor.id)) return {};
  return actor.stats.snapshot();
}

void AttributeTransfer::announce_drop(GameEngine& engine, Id actor_id, const StatMap& previous,
                                      const EffectRef& cause) {
  if (previous.empty()) return;
  const ActorState& actor = engine.state.actor(actor_id);
  // One lowered stat is enough, and the return keeps it to a single fact however many fell; a rise
  // elsewhere does not offset it.
  for (Id stat : AttributeGroup::numerical()) {
    if (actor.stats.value(stat) < previous.get(stat)) {
      engine.publish(std::make_shared<GameFact>(GameFact::ATTRIBUTES_REDUCED, Dict{{"actor_id", actor_id}}),
                     cause);
      return;
    }
  }
}

void register_attribute_transfer_rules(EngineRules& rules) {
  using Kind = RuleEffect::Kind;
  // Wrapped because apply() takes the effect itself, while the dispatch passes an EffectRef, which
  // transfer() accepts directly.
  rules.dispatch.set(Kind::SNAPSHOT_ACTOR, [](GameEngine& engine, const EffectRef& effect) {
    AttributeTransfer::apply(engine, *effect);
  });
  rules.dispatch.set(Kind::TRANSFER_ATTRIBUTES, AttributeTransfer::transfer);
}

}  // namespace wf
