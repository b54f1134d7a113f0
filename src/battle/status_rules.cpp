#include "battle/status_rules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/action_execution.h"
#include "battle/action_metrics.h"
#include "battle/damage_debt.h"
#include "battle/status_sync_key.h"
#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/same_effects.h"
#include "model/contexts/content_context.h"
#include "model/contexts/frozen.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/ancestry.h"
#include "model/records/game_fact.h"
#include "model/values/numeric.h"
#include "model/values/stat_map.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "platform/printf_format.h"
#include "platform/record.h"
#include "platform/rng.h"
#include "run/item_use.h"
#include "stats/attribute_transfer.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Unit = GameClock::Unit;
using Phase = RuleAdjustment::Phase;
using AdjustmentKind = RuleAdjustment::Kind;

// Keys of the queries and facts made for every application, interned once.
const Id STATUS_ID("status_id"), CLOCK_UNIT("clock_unit"), CONSUME("consume"),
    STATUS_CATEGORIES("status_categories"), COPIED("copied"), SELECT_LARGEST_ACTION("select_largest_action");
using names::ACTOR_ID, names::TARGET_ID, names::UID, names::ACTION_ID;
using names::ENEMY;

const StatusDefinition& status_definition(const GameEngine& engine, Id id) {
  const auto* definition = engine.registry.find_as<StatusDefinition>(id);
  WF_CHECK(definition != nullptr, "Unknown status: %s", id.str());
  return *definition;
}

// An id of nothing is passed over; one of other content is a mistake of the code.
bool known_status(GameEngine& engine, const RuleEffect& effect) {
  if (engine.registry.find(effect.definition_id)) return true;
  engine.pass_over(std::string(RuleEffect::kind_name(effect.kind)) +
                   " of an unknown status: " + effect.definition_id.str());
  return false;
}

bool has_category(const StatusDefinition* definition, Id category) {
  return definition && !category.empty() && contains(definition->categories, category);
}

// The whole number of ticks a duration lasts, with room left to add it to any tick.
int64_t whole_ticks(double duration) {
  return std::clamp<int64_t>(Numeric::whole(std::ceil(duration)), 0, INT64_MAX / 2);
}

Query status_query(const StatusDefinition& definition, Id caster, Id target, const RuleEffect& request) {
  const Query* execution = request.execution ? &request.execution->query() : nullptr;
  Query query;
  query.reserve(6 + (execution ? execution->size() : 0));
  query.append(ACTOR_ID, caster);
  query.append(TARGET_ID, target);
  query.append(STATUS_ID, definition.id);
  query.append(CLOCK_UNIT, static_cast<int64_t>(definition.clock));
  query.append(CONSUME, static_cast<int64_t>(definition.consume));
  query.append(STATUS_CATEGORIES, id_array(definition.categories));
  // Of the keys above the execution's query holds only the actor and the target.
  if (execution) query.append_unless(*execution, [](Id key) { return key == ACTOR_ID || key == TARGET_ID; });
  return query;
}

// The slotted actions of the actor's build, as definitions, leaving out the
// auxiliary ones.
std::vector<const ActionDefinition*> slotted_actions(const GameEngine& engine, Id actor_id) {
  std::vector<const ActionDefinition*> actions;
  std::shared_ptr<const BuildSnapshot> build = engine.build(actor_id);
  if (!build) return actions;
  for (const BuildSnapshot::LoadoutEntry& entry : build->loadout) {
    const auto* action = engine.registry.find_as<ActionDefinition>(entry.id);
    if (action && action->category != ActionDefinition::Category::AUXILIARY) actions.push_back(action);
  }
  return actions;
}

Id draw_one(GameEngine& engine, const std::vector<Id>& candidates) {
  if (candidates.empty()) return Id();
  return candidates[engine.rng.random_index(candidates.size())];
}

Id pick_largest_action(GameEngine& engine, Id actor_id) {
  const StatSheet& stats = engine.state.actor(actor_id).stats;
  std::vector<Id> largest;
  int64_t best = 0;
  for (const ActionDefinition* action : slotted_actions(engine, actor_id)) {
    const int64_t capacity = ActionMetrics::stat_capacity(stats, *action);
    if (capacity > best) {
      best = capacity;
      largest.clear();
    }
    if (capacity == best) largest.push_back(action->id);
  }
  return draw_one(engine, largest);
}

// Scales the budgets that one application brings, before they join any
// instance: a layer added to an accumulating shield is scaled once, and the
// layers already held are not scaled again. A layer without a budget brings
// nothing to scale.
void scale_shield_budgets(GameEngine& engine, EffectInstance& layer, const StatusDefinition& definition) {
  static const Id FACTOR("shield_generation_factor");
  const double factor = engine.state.actor(layer.owner_id).stats.value(FACTOR);
  if (factor == 1.0) return;
  const ContentContext context(layer, engine.build(layer.owner_id));
  for (const RuleAdjustment& budget : definition.shield_budgets(context)) {
    Value* held = layer.edit_progress().find(budget.budget_key);
    if (held == nullptr || !held->is_number()) continue;
    double scaled = Numeric::product(held->as_real(), factor);
    if (budget.kind == AdjustmentKind::HIT_BARRIER) scaled = std::floor(scaled);
    *held = scaled;
  }
}

// The caster's values for a status. A caster puts on many statuses from one
// map of its stats (a battle's opening ones, say): values made from that very
// map are shared, not made again. The values made last are kept for that, and
// the target's newest status is asked, so no status list is walked: a map made
// anew (after a change that moved one of the caster's values) is seen by no
// status yet. A restacked status offers its own values too.
CasterValues caster_values_of(const ActorState& target, const std::shared_ptr<const StatMap>& stats,
                              const CasterValues* held = nullptr) {
  thread_local CasterValues last;
  std::optional<CasterValues> shared = last.shared_from(stats);
  if (!shared && held != nullptr) shared = held->shared_from(stats);
  if (!shared && !target.effects.empty()) shared = target.effects.back()->caster_values.shared_from(stats);
  if (!shared) {
    last = CasterValues(stats);
    shared = last;
  }
  WF_CHECK(!GameState::verify_holdings || shared->holds(*stats), "Caster values shared from another map");
  return std::move(*shared);
}

// The held statuses an application may stack onto. An independent one stacks
// onto none, so its holder's list is not walked for it; checked, it is walked
// all the same and must find nothing.
const std::vector<StatusRef>& stacking_candidates(const ActorState& target, const StatusDefinition& definition,
                                                  const RuleEffect& request) {
  static const std::vector<StatusRef> NONE;
  if (definition.stacking != StatusDefinition::Stacking::INDEPENDENT) return target.effects;
  if (GameState::verify_holdings)
    for (const StatusRef& held : target.effects)
      WF_CHECK(!definition.stacks_onto(*held, request.source_uid, request.entry_key),
               "An independent status stacks onto %s", held->uid);
  return NONE;
}

const std::vector<Id>& categories_of(const StatusDefinition* definition) {
  static const std::vector<Id> NONE;
  return definition ? definition->categories : NONE;
}

// "status_applied", for a status whose definition (or null) the caller has at hand.
void announce_applied(GameEngine& engine, const EffectInstance& status, const StatusDefinition* definition,
                      const EffectRef& cause) {
  Dict data;
  data.reserve(5);
  data.append(ACTOR_ID, status.owner_id);
  data.append(UID, status.uid);
  data.append(STATUS_ID, status.definition_id);
  data.append(STATUS_CATEGORIES, id_array(categories_of(definition)));
  data.append(COPIED, !status.copy_lineage.empty());
  engine.publish(std::make_shared<GameFact>(GameFact::STATUS_APPLIED, std::move(data)), cause,
                 cause ? cause->execution : nullptr);
}

// Stacked onto a status, an application whose terms differ from the held
// ones changes what every build that sees the status reads of it: it rebuilds
// in full.
void complete_application(GameEngine& engine, EffectInstance& status, const StatusDefinition& definition,
                          const EffectRef& request, bool appended, bool terms_moved = false) {
  const StatMap before = AttributeTransfer::drop_baseline(engine, engine.state.actor(status.owner_id));
  bool rebuilt = true;
  if (terms_moved)
    engine.rebuild();
  else
    rebuilt = engine.rebuild_after_status(*request, status, appended);
  announce_applied(engine, status, &definition, request);
  AttributeTransfer::announce_drop(engine, status.owner_id, before, request);
  // Only facts follow the rebuild: as its own task, the application may leave the run at rest.
  engine.rest_after_change(*request, rebuilt);
}

// A copy that shares nothing with the live status, made through its record.
// A copy of the status as its record reads back. With the holdings verified,
// it is held against the copy made through the record.
std::shared_ptr<EffectInstance> detached(const EffectInstance& status) {
  auto copy = std::make_shared<EffectInstance>();
  WF_CHECK(status.read_back(*copy) == Err::OK, "Status record does not read back: %s", status.uid);
  if (GameState::verify_holdings) {
    EffectInstance through_record;
    WF_CHECK(EffectInstance::from_record(status.to_record(), through_record) == Err::OK &&
                 identical(through_record.to_record(), copy->to_record()),
             "A status copied without its record differs from its record: %s", status.uid);
  }
  return copy;
}

// One charge from the status; it leaves its holder's list at exactly 0.
void take_charge(GameEngine& engine, EffectInstance& status) {
  status.charges -= 1;
  if (status.charges != 0) return;
  if (ActorState* holder = engine.state.find_actor(status.owner_id))
    holder->effects.erase_if([&](const StatusRef& held) { return held.get() == &status; });
}

// The live status behind an unspent copy of the kind whose full scope meets
// the query (always without one), if any.
const StatusRef* chargeable(const GameEngine& engine, const ActionExecution& execution,
                            StatusDefinition::Consume kind, const Query* query, const EffectInstance& copy) {
  const auto* definition = engine.registry.find_as<StatusDefinition>(copy.definition_id);
  if (!definition || definition->consume != kind || execution.used_prepared.contains(copy.uid))
    return nullptr;
  if (query && !definition->applies(*query)) return nullptr;
  auto live = execution.prepared_sources.find(copy.uid);
  return live == execution.prepared_sources.end() ? nullptr : &live->second;
}

// Takes a charge from each status chargeable from the copy at on, first
// the one found behind it, then rebuilds: settled, only where one was taken
// off that a rebuild reads.
void spend_from(GameEngine& engine, ActionExecution& execution, StatusDefinition::Consume kind,
                const Query* query, size_t at, const StatusRef& first, bool settled) {
  // Those whose last charge went; one left with charges was written in place.
  std::vector<StatusRef> spent;
  bool kept = false;
  for (const size_t from = at; at < execution.prepared.size(); ++at) {
    const EffectInstance& copy = *execution.prepared[at];
    const StatusRef* live = at == from ? &first : chargeable(engine, execution, kind, query, copy);
    if (!live) continue;
    const StatusRef status = *live;
    take_charge(engine, *status);
    if (status->charges == 0)
      spent.push_back(status);
    else
      kept = true;
    execution.used_prepared.set(copy.uid, true);
  }
  if (settled && !kept)
    engine.rebuild_after_consumed(spent);
  else
    engine.rebuild();
}

bool in_list(const ActorState& holder, const EffectInstance& status) {
  return std::any_of(holder.effects.begin(), holder.effects.end(),
                     [&](const StatusRef& held) { return held.get() == &status; });
}

// A context of the status alone, as a full one would hold it: its caster
// while it sits on its owner (else the owner), the owner's HP and MP.
RuleContext status_alone(GameEngine& engine, const EffectInstance& status, Rng& generator) {
  RuleContext context(status, engine.build(status.owner_id), Frozen<StatMap>(), generator);
  if (const ActorState* owner = engine.state.find_actor(status.owner_id)) {
    context.hp = owner->hp;
    context.mp = owner->mp;
    if (in_list(*owner, status)) context.caster_id = status.caster_id;
  }
  return context;
}

// A tick that reads only its status takes no snapshot. Checked, it ticks with
// a full context and is held to what the status alone gives, drawing the same.
EffectList tick_effects(GameEngine& engine, const EffectInstance& status, const StatusDefinition& definition) {
  if (!definition.tick_reads_status) return definition.on_tick(engine.context(status));
  if (!GameState::verify_holdings) return definition.on_tick(status_alone(engine, status, engine.rng));
  Rng drawn = engine.rng;
  const EffectList alone = definition.on_tick(status_alone(engine, status, drawn));
  EffectList full = definition.on_tick(engine.context(status));
  WF_CHECK(same_effects(alone, full) && drawn == engine.rng, "%s: its tick reads more than its status",
           definition.id.str());
  return full;
}

// The effects of one periodic run of the status, stamped with it as source.
EffectList periodic_effects(GameEngine& engine, const EffectInstance& status,
                            const StatusDefinition& definition, Id actor_id, const Ancestry& ancestry) {
  // Most statuses never act on a tick: their context would be made for nothing.
  if (!definition.periodic) return {};
  EffectList effects = tick_effects(engine, status, definition);
  GameEngine::assign_origin(effects, status.uid, actor_id, ancestry);
  return effects;
}

const Ancestry& ancestry_of(const EffectRef& cause) {
  static const Ancestry NONE;
  return cause ? cause->ancestry : NONE;
}

void exhaust_step(GameEngine& engine, const StatusRef& status, int64_t remaining, const EffectRef& cause) {
  ActorState* holder = engine.state.find_actor(status->owner_id);
  if (!holder || !in_list(*holder, *status)) return;
  if (remaining <= 0 || !holder->alive) {
    holder->effects.erase_if([&](const StatusRef& held) { return held == status; });
    engine.rebuild();
    return;
  }
  EffectList effects = periodic_effects(engine, *status, status_definition(engine, status->definition_id),
                                        holder->id, ancestry_of(cause));
  if (cause) ItemUse::attach(cause->item_use, effects);
  engine.push_task(
      [&engine, status, remaining, cause] { exhaust_step(engine, status, remaining - 1, cause); });
  engine.enqueue(effects);
}

// REMOVE_STATUS as its own task: on a run at rest, the removal may leave it so.
void remove_requested(GameEngine& engine, const EffectRef& request) {
  for (const auto& actor : engine.state.actors) {
    auto& effects = actor->effects;
    auto found = std::find_if(effects.begin(), effects.end(),
                              [&](const StatusRef& s) { return s->uid == request->target_uid; });
    if (found == effects.end()) continue;
    const StatusRef removed = *found;
    effects.erase(found);
    engine.rest_after_change(*request, engine.rebuild_after_removal(*request, *removed));
    return;
  }
  // Removing nothing writes nothing.
  engine.rest_after_change(*request, false);
}

}  // namespace

void StatusRules::apply(GameEngine& engine, const EffectRef& request) {
  const StatusDefinition& definition = status_definition(engine, request->definition_id);
  WF_CHECK(definition.duration > 0, "Status duration must be positive: %s", definition.id.str());
  const Id target_id = request->actor_id;
  const Id caster_id = request->caster_id;
  ActorState& target = engine.state.actor(target_id);
  const ActorState* caster = engine.state.find_actor(caster_id);
  WF_CHECK(caster != nullptr, "Status caster is not an actor: %s / %s", definition.id.str(), caster_id.str());

  if (flag_set(request->parameters, SELECT_LARGEST_ACTION)) {
    const Id action = pick_largest_action(engine, target_id);
    if (action.empty()) return;
    request->entry_key = action;
    request->parameters = Dict{{ACTION_ID, action}};
  }

  const BattleState& battle = engine.state.battle;
  Unit clock = definition.clock;
  if (caster_id == ENEMY && battle.rival_history) {
    if (clock == Unit::SPIN)
      clock = Unit::ENEMY_ACTION;
    else if (clock == Unit::ENEMY_ACTION)
      clock = Unit::SPIN;
  }

  const std::shared_ptr<const StatMap> caster_stats = caster->stats.shared_snapshot();  // held, not copied
  double duration = Numeric::product(static_cast<double>(definition.duration), request->duration_scale);
  // Made only when one of the three phases below has someone to ask: none of
  // them changes who is asked, and nobody else reads the query.
  // A phase with nobody to ask is not asked: it would answer nothing.
  const bool receive_asked = engine.has_askers(target_id, Phase::STATUS_RECEIVE, request->execution);
  const bool duration_asked = engine.has_askers(target_id, Phase::STATUS_DURATION);
  const bool apply_asked = engine.has_askers(caster_id, Phase::STATUS_APPLY, request->execution);
  const bool asked = receive_asked || duration_asked || apply_asked;
  const Query query = asked ? status_query(definition, caster_id, target_id, *request) : Query();

  if (receive_asked)
    for (const RuleAdjustment& proposal :
         engine.before(target_id, Phase::STATUS_RECEIVE, query, 0, request->execution)) {
      if (proposal.kind != AdjustmentKind::ABSORB_STATUS) continue;
      engine.publish(std::make_shared<GameFact>(GameFact::STATUS_ABSORBED, query.to_record().as_dict()),
                     request, request->execution);
      return;
    }
  if (duration_asked)
    for (const RuleAdjustment& proposal : engine.before(target_id, Phase::STATUS_DURATION, query, duration))
      if (proposal.kind == AdjustmentKind::DURATION_FACTOR)
        duration = Numeric::product(duration, proposal.efficiency);
  std::vector<ValueModifier> caster_terms;
  if (apply_asked)
    for (const RuleAdjustment& proposal :
         engine.before(caster_id, Phase::STATUS_APPLY, query, 0, request->execution))
      if (proposal.has_term()) caster_terms.push_back(proposal.term());

  const int64_t now = engine.state.clock.current(clock);
  int64_t expires_at = now + whole_ticks(duration);
  if ((clock == Unit::BATTLE && battle.is_active()) ||
      (definition.counts_current_tick && current_tick_counts(battle, clock, definition.clock)))
    expires_at -= 1;

  // What a new application holds; a matching instance takes its parts by the stacking rule.
  EffectInstance fresh;
  fresh.caster_id = caster_id;
  fresh.snapshot_caster = definition.snapshot_caster;
  fresh.clock = clock;
  fresh.expires_at = expires_at;
  fresh.applied_tick = now;
  fresh.charges = request->count;
  fresh.progress = request->parameters;
  for (const ValueModifier& term : caster_terms) fresh.accumulate(term);
  fresh.owner_id = target_id;
  fresh.definition_id = definition.id;
  scale_shield_budgets(engine, fresh, definition);

  for (const StatusRef& existing : stacking_candidates(target, definition, *request)) {
    if (!definition.stacks_onto(*existing, request->source_uid, request->entry_key)) continue;
    // Made anew unless made from this very map: equal values of another map
    // give the same record, and comparing them costs more than it saves.
    fresh.caster_values = caster_values_of(target, caster_stats, &existing->caster_values);
    const bool terms_moved = !StatSheet::same_terms(existing->accumulated, fresh.accumulated);
    definition.restack(*existing, std::move(fresh));
    complete_application(engine, *existing, definition, request, false, terms_moved);
    return;
  }

  fresh.caster_values = caster_values_of(target, caster_stats);
  fresh.bound_source_uid = request->source_uid;
  fresh.effect_key = request->entry_key;
  StatusRef status = engine.state.make_numbered(definition.id, target_id, std::move(fresh));
  target.effects.push_back(status);
  complete_application(engine, *status, definition, request, true);
}

void StatusRules::suppress_build(GameEngine& engine, const EffectRef& request) {
  const Id target_id = request->target_actor_id;
  const ActorState& target = engine.state.actor(target_id);
  if (!target.alive) return;

  std::vector<Id> suppressed;
  for (const StatusRef& status : target.effects) {
    if (status->definition_id != request->definition_id) continue;
    const Value* action = status->progress.find("action_id");
    if (action && action->is_string()) suppressed.emplace_back(action->as_string());
  }

  std::string talent_uid;
  if (flag_set(request->parameters, "talent")) {
    const ContentDefinition* best = nullptr;
    for (const ActiveSource& source : ActiveSource::collect(engine.state, engine.registry, target_id)) {
      if (source.applied_status || source.definition->kind != ContentDefinition::Kind::TALENT) continue;
      if (!best || source.definition->quality > best->quality) {
        best = source.definition;
        talent_uid = source.instance->uid;
      }
    }
  }

  std::vector<Id> starting;
  if (const auto* character = engine.registry.find_as<CharacterDefinition>(target.definition_id))
    starting = character->starting_actions;
  std::vector<const ActionDefinition*> candidates;
  for (const ActionDefinition* action : slotted_actions(engine, target_id))
    if (!action->normal_attack && !contains(starting, action->id) && !contains(suppressed, action->id))
      candidates.push_back(action);
  if (flag_set(request->parameters, "heaviest")) {
    std::vector<double> weights;
    for (const ActionDefinition* action : candidates)
      weights.push_back(ActionMetrics::stat_weight(target.stats, *action, target_id));
    const double heaviest = weights.empty() ? 0.0 : *std::max_element(weights.begin(), weights.end());
    std::vector<const ActionDefinition*> kept;
    for (size_t i = 0; i < candidates.size(); ++i)
      if (weights[i] == heaviest) kept.push_back(candidates[i]);
    candidates = std::move(kept);
  }
  std::vector<Id> ids;
  for (const ActionDefinition* action : candidates) ids.push_back(action->id);
  const Id action_id = draw_one(engine, ids);

  if (talent_uid.empty() && action_id.empty()) return;
  Dict progress;
  if (!talent_uid.empty()) progress.set("talent_uid", talent_uid);
  if (!action_id.empty()) progress.set("action_id", action_id);
  EffectRef status = RuleEffect::status(request->definition_id, target_id, "build_suppression", progress);
  status->caster_id = request->caster_id;
  status->source_uid = request->source_uid;
  status->ancestry = request->ancestry;
  engine.enqueue({status});
}

void StatusRules::cleanse(GameEngine& engine, const EffectRef& request) {
  ActorState& actor = engine.state.actor(request->actor_id);
  const Value* alternate = request->parameters.find("alternate_category");
  const Id alternate_category = alternate && alternate->is_string() ? Id(alternate->as_string()) : Id();
  std::vector<std::string> candidates;
  for (const StatusRef& status : actor.effects) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (has_category(definition, request->definition_id) || has_category(definition, alternate_category))
      candidates.push_back(status->uid);
  }
  std::vector<std::string> chosen;
  if (request->count == -1) {
    chosen = std::move(candidates);
  } else {
    const int64_t count = std::min<int64_t>(request->count, static_cast<int64_t>(candidates.size()));
    for (int64_t i = 0; i < count; ++i) {
      const size_t at = engine.rng.random_index(candidates.size());
      chosen.push_back(candidates[at]);
      candidates.erase(candidates.begin() + static_cast<ptrdiff_t>(at));
    }
  }
  // Nothing chosen, it wrote nothing; else its one write was the removal, which the rebuild follows.
  if (!chosen.empty()) {
    actor.effects.erase_if([&](const StatusRef& status) { return contains(chosen, status->uid); });
    engine.rebuild();
  }
  engine.rest_after_change(*request, !chosen.empty());
}

void StatusRules::transfer(GameEngine& engine, const EffectRef& request) {
  ActorState& giver = engine.state.actor(request->actor_id);
  ActorState& receiver = engine.state.actor(request->target_actor_id);
  std::vector<StatusRef> moved;
  giver.effects.erase_if([&](const StatusRef& status) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (!has_category(definition, request->definition_id)) return false;
    moved.push_back(status);
    return true;
  });
  for (const StatusRef& status : moved) {
    status->owner_id = receiver.id;
    status->revision.renew();  // the owner is among what a build reads of it
    receiver.effects.push_back(status);
  }
  engine.rebuild();
  for (const StatusRef& status : moved) announce(engine, *status, request);
}

void StatusRules::copy_status(GameEngine& engine, const EffectRef& request) {
  StatusRef original;
  for (const auto& actor : engine.state.actors)
    for (const StatusRef& status : actor->effects)
      if (status->uid == request->target_uid) original = status;
  const Id receiver_id = request->actor_id;
  if (!original || original->owner_id == receiver_id || contains(original->copy_lineage, receiver_id)) return;
  ActorState& receiver = engine.state.actor(receiver_id);

  StatusRef copy = engine.state.make_numbered(original->definition_id, receiver_id, original->copy());
  if (!copy->snapshot_caster) {
    if (const ActorState* caster = engine.state.find_actor(copy->caster_id))
      copy->caster_values = CasterValues(caster->stats.snapshot());
    copy->snapshot_caster = true;
  }
  copy->copy_lineage.push_back(original->owner_id);
  copy->bound_source_uid = request->source_uid;
  receiver.effects.push_back(copy);
  engine.rebuild();
  announce(engine, *copy, request);
}

namespace {

using FirstLook = StatusSyncKey::FirstLook;

// Which statuses of the run, in order, a sync drops: used-up depleting ones
// and bound ones whose source is no longer active. Empty when none is; a
// bound status's source is looked for only when it is judged.
// Every status is judged by the run as it stands before any is dropped.
std::vector<uint8_t> statuses_to_drop(GameEngine& engine) {
  const GameState& state = engine.state;
  const ContentRegistry& registry = engine.registry;
  // A status without a definition has neither a depletion key nor a binding.
  auto dropped = [&](const EffectInstance& status, const StatusDefinition& definition,
                     const FirstLook& look) {
    if (!definition.depletion_key.empty()) {
      const Value* left = status.progress.find(definition.depletion_key);
      if (left == nullptr || !left->is_number()) {
        engine.pass_over(wf::printf_format("A status applied without its %s: %s",
                                           definition.depletion_key.str(), definition.id.str()));
        return true;
      }
      if (left->as_real() <= 0) return true;
    }
    return look.bound && !StatusSyncKey::source_active(state, registry, status.bound_source_uid);
  };
  // Nothing is kept until the first status that could be dropped, for nearly
  // always there is none; those before it stay.
  std::vector<uint8_t> drops;
  size_t passed = 0;
  bool judging = false;
  for (const auto& actor : state.actors)
    for (const StatusRef& status : actor->effects) {
      const auto* definition = registry.find_as<StatusDefinition>(status->definition_id);
      const FirstLook look = definition ? StatusSyncKey::first_look(*definition, *status) : FirstLook{};
      if (!judging && !look.bound && !look.spent) {
        ++passed;
        continue;
      }
      if (!judging) drops.assign(passed, 0);
      judging = true;
      drops.push_back(definition && dropped(*status, *definition, look) ? 1 : 0);
    }
  if (std::find(drops.begin(), drops.end(), 1) == drops.end()) return {};
  return drops;
}

// Whether the run reads as the last sync that dropped nothing left it but
// for statuses that came since and that stay: the others stay with them.
bool only_staying_statuses_came(GameEngine& engine) {
  std::vector<const EffectInstance*> added;
  if (!engine.status_sync.gained(engine.state, engine.registry, added)) return false;
  // A spent one is left to the whole sync, which also tells of a missing budget.
  return std::all_of(added.begin(), added.end(), [&](const EffectInstance* status) {
    return StatusSyncKey::stays_appended(engine.state, engine.registry, *status);
  });
}

}  // namespace

bool StatusRules::sync(GameEngine& engine) {
  // Every rebuild asks this. While the run reads as it did when the last
  // sync dropped nothing, this one would drop nothing either; with the
  // holdings verified it is judged all the same, and must agree.
  if (engine.status_sync.holds(engine.state)) {
    WF_CHECK(!GameState::verify_holdings || statuses_to_drop(engine).empty(),
             "A status would be dropped from a run that reads as the last sync left it");
    return false;
  }
  if (only_staying_statuses_came(engine)) {
    WF_CHECK(!GameState::verify_holdings || statuses_to_drop(engine).empty(),
             "A status would be dropped from a run that only gained statuses that stay");
    engine.status_sync.take_gained(engine.state, engine.registry);
    if (GameState::verify_holdings) {
      StatusSyncKey taken;
      taken.take(engine.state, engine.registry);
      WF_CHECK(taken == engine.status_sync, "The status sync key did not follow the statuses that came");
    }
    return false;
  }
  bool removed_any = false;
  for (;;) {
    const std::vector<uint8_t> drops = statuses_to_drop(engine);
    if (drops.empty()) break;
    size_t at = 0;
    for (const auto& actor : engine.state.actors)
      actor->effects.erase_if([&](const StatusRef&) { return drops[at++] != 0; });
    removed_any = true;
  }
  engine.status_sync.take(engine.state, engine.registry);
  return removed_any;
}

// Consumption.

void StatusRules::reserve(GameEngine& engine, ActionExecution& execution) {
  using Consume = StatusDefinition::Consume;
  // Asked for only when a status waits for an execution, and read in place:
  // nothing below changes the execution's frame.
  const Query* query = nullptr;
  for (const StatusRef& status : engine.state.actor(execution.actor_id).effects) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (!definition) continue;
    const Consume kind = definition->consume;
    if (kind != Consume::EXECUTION && kind != Consume::FIRST_ATTACK && kind != Consume::FIRST_HIT &&
        kind != Consume::FIRST_CRITICAL_ACTION)
      continue;
    if (!query) query = &execution.query();
    if (!definition->applies_to_execution(*query)) continue;
    execution.prepared.push_back(detached(*status));
    execution.prepared_sources[status->uid] = status;
  }
}

bool StatusRules::consume(GameEngine& engine, ActionExecution& execution, StatusDefinition::Consume kind,
                          const Query* query, bool settled) {
  // Nearly always none is spent: what the spending keeps is made only once one is.
  for (size_t at = 0; at < execution.prepared.size(); ++at)
    if (const StatusRef* live = chargeable(engine, execution, kind, query, *execution.prepared[at])) {
      spend_from(engine, execution, kind, query, at, *live, settled);
      return true;
    }
  return false;
}

std::vector<StatusRef> StatusRules::incoming(const GameEngine& engine, Id actor_id, const Query& query) {
  using Consume = StatusDefinition::Consume;
  std::vector<StatusRef> copies;
  for (const StatusRef& status : engine.state.actor(actor_id).effects) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (!definition) continue;
    if (definition->consume != Consume::NEXT_DIRECT_DAMAGE &&
        definition->consume != Consume::NEXT_DIRECT_ATTEMPT)
      continue;
    if (definition->applies(query)) copies.push_back(detached(*status));
  }
  return copies;
}

void StatusRules::spend_incoming(GameEngine& engine, Id actor_id, const std::vector<StatusRef>& prepared,
                                 bool hit) {
  ActorState& actor = engine.state.actor(actor_id);
  bool charged = false;
  for (const StatusRef& copy : prepared) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(copy->definition_id);
    if (!hit && definition && definition->consume == StatusDefinition::Consume::NEXT_DIRECT_DAMAGE) continue;
    auto live = std::find_if(actor.effects.begin(), actor.effects.end(),
                             [&](const StatusRef& status) { return status->uid == copy->uid; });
    if (live == actor.effects.end()) continue;
    const StatusRef held = *live;
    take_charge(engine, *held);
    charged = true;
  }
  if (charged) engine.rebuild();
}

// Clock units.

void StatusRules::tick(GameEngine& engine, Unit unit, const EffectRef& cause) {
  const int64_t now = engine.state.clock.current(unit);
  EffectList collected;
  for (const auto& actor : engine.state.actors) {
    // Read in place: a periodic hook sees only its context, so no list changes here.
    for (const StatusRef& status : actor->effects) {
      if (status->suspended_remaining >= 0 || status->clock != unit) continue;
      if (status->applied_tick >= now && unit != Unit::BATTLE) continue;
      const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
      if (!definition) continue;
      EffectList effects = periodic_effects(engine, *status, *definition, actor->id, ancestry_of(cause));
      collected.insert(collected.end(), std::make_move_iterator(effects.begin()),
                       std::make_move_iterator(effects.end()));
    }
  }
  engine.push_task([&engine, unit] { engine.rebuild_after_expiry(take_expired(engine, unit)); });
  engine.enqueue(collected);
  DamageDebt::settle(engine, unit);
}

void StatusRules::expire(GameEngine& engine, Unit unit) {
  if (!take_expired(engine, unit).empty()) engine.rebuild();
}

std::vector<StatusRef> StatusRules::take_expired(GameEngine& engine, Unit unit) {
  const int64_t now = engine.state.clock.current(unit);
  std::vector<StatusRef> expired;
  for (const auto& actor : engine.state.actors)
    actor->effects.erase_if([&](const StatusRef& status) {
      const bool out = status->suspended_remaining < 0 && status->clock == unit && status->expires_at <= now;
      if (out) expired.push_back(status);
      return out;
    });
  return expired;
}

void StatusRules::trigger_category(GameEngine& engine, const EffectRef& request) {
  const std::vector<StatusRef> statuses = engine.state.actor(request->actor_id).effects;
  EffectList collected;
  for (const StatusRef& status : statuses) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (!has_category(definition, request->definition_id)) continue;
    EffectList effects = periodic_effects(engine, *status, *definition, request->actor_id, request->ancestry);
    collected.insert(collected.end(), std::make_move_iterator(effects.begin()),
                     std::make_move_iterator(effects.end()));
  }
  engine.enqueue(collected);
}

void StatusRules::exhaust_periodic(GameEngine& engine, const EffectRef& request) {
  const bool own_only = flag_set(request->parameters, "own_only");
  const std::vector<StatusRef> statuses = engine.state.actor(request->target_actor_id).effects;
  for (const StatusRef& status : statuses) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (!has_category(definition, request->definition_id)) continue;
    if (own_only && status->caster_id != request->actor_id) continue;
    const int64_t remaining = remaining_ticks(engine, *status);
    engine.push_task(
        [&engine, status, remaining, request] { exhaust_step(engine, status, remaining, request); });
  }
}

int64_t StatusRules::remaining_ticks(const GameEngine& engine, const EffectInstance& status) {
  if (status.suspended_remaining >= 0) return status.suspended_remaining;
  int64_t remaining = status.expires_at - engine.state.clock.current(status.clock);
  const auto* definition = engine.registry.find_as<StatusDefinition>(status.definition_id);
  if (status.clock == Unit::BATTLE ||
      (definition && definition->counts_current_tick &&
       current_tick_counts(engine.state.battle, status.clock, definition->clock)))
    remaining += 1;
  return std::max<int64_t>(0, remaining);
}

void StatusRules::retain_statuses(GameEngine& engine) {
  for (const auto& actor : engine.state.actors) {
    const std::vector<StatusRef> statuses = actor->effects;
    for (const StatusRef& status : statuses) {
      const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
      const Query query{{ACTOR_ID, actor->id},
                        {STATUS_ID, status->definition_id},
                        {STATUS_CATEGORIES, id_array(categories_of(definition))},
                        {CLOCK_UNIT, static_cast<int64_t>(status->clock)}};
      const RuleAdjustments proposals = engine.before(actor->id, Phase::STATUS_RETENTION, query, 0);
      const bool retained = std::any_of(proposals.begin(), proposals.end(), [](const RuleAdjustment& p) {
        return p.kind == AdjustmentKind::RETAIN_STATUS;
      });
      if (!retained) continue;
      int64_t remaining = status->expires_at - engine.state.clock.current(status->clock);
      if (status->clock == Unit::BATTLE) remaining += 1;
      if (remaining > 0) status->suspended_remaining = remaining;
    }
  }
}

void StatusRules::resume_retained(GameEngine& engine) {
  for (const auto& actor : engine.state.actors) {
    for (const StatusRef& status : actor->effects) {
      if (status->suspended_remaining < 0) continue;
      const int64_t now = engine.state.clock.current(status->clock);
      status->expires_at = now + status->suspended_remaining - (status->clock == Unit::BATTLE ? 1 : 0);
      status->applied_tick = now;
      status->suspended_remaining = -1;
    }
  }
}

void StatusRules::announce(GameEngine& engine, const EffectInstance& status, const EffectRef& cause) {
  announce_applied(engine, status, engine.registry.find_as<StatusDefinition>(status.definition_id), cause);
}

bool StatusRules::current_tick_counts(const BattleState& battle, Unit clock, Unit definition_clock) {
  if (definition_clock != Unit::ENEMY_ACTION) return false;
  return clock == Unit::SPIN ? battle.player_spinning : battle.enemy_acting;
}

void register_status_rules(EngineRules& rules) {
  // A status the catalog lacks is passed over; the projections apply statuses directly.
  rules.dispatch.set(Kind::APPLY_STATUS, [](GameEngine& engine, const EffectRef& effect) {
    if (known_status(engine, *effect)) StatusRules::apply(engine, effect);
  });
  rules.dispatch.set(Kind::SUPPRESS_BUILD, [](GameEngine& engine, const EffectRef& effect) {
    if (known_status(engine, *effect)) StatusRules::suppress_build(engine, effect);
  });
  rules.dispatch.set(Kind::REMOVE_STATUS, remove_requested);
  rules.dispatch.set(Kind::CLEANSE, StatusRules::cleanse);
  rules.dispatch.set(Kind::TRANSFER_STATUSES, StatusRules::transfer);
  rules.dispatch.set(Kind::COPY_STATUS, StatusRules::copy_status);
  rules.dispatch.set(Kind::CLOCK_END, [](GameEngine& engine, const EffectRef& effect) {
    StatusRules::tick(engine, effect->clock_unit, effect);
    // A tick settles debts and pushes tasks: it writes nothing a rebuild reads.
    engine.rest_after_change(*effect, false);
  });
  rules.dispatch.set(Kind::TICK_STATUSES, StatusRules::trigger_category);
  rules.dispatch.set(Kind::EXHAUST_PERIODIC, StatusRules::exhaust_periodic);
}

}  // namespace wf
