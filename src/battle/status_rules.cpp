#include "battle/status_rules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "battle/action_execution.h"
#include "battle/action_metrics.h"
#include "engine/active_source.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/action_definition.h"
#include "model/character_definition.h"
#include "model/content_context.h"
#include "model/game_fact.h"
#include "model/numeric.h"
#include "model/status_definition.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "stats/attribute_transfer.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Unit = GameClock::Unit;
using Phase = RuleAdjustment::Phase;
using AdjustmentKind = RuleAdjustment::Kind;

const StatusDefinition& status_definition(const GameEngine& engine, Id id) {
  const auto* definition = engine.registry.find_as<StatusDefinition>(id);
  WF_CHECK(definition != nullptr, "Unknown status: %s", id.str());
  return *definition;
}

Value id_list(const std::vector<Id>& ids) {
  Array list;
  list.reserve(ids.size());
  for (Id id : ids) list.emplace_back(id);
  return list;
}

bool flag(const Dict& parameters, const char* key) {
  const Value* value = parameters.find(key);
  return value && value->is_bool() && value->as_bool();
}

Dict stat_values(const ActorState& actor) {
  Value record = actor.stats.snapshot().to_record();
  return std::move(record.as_dict());
}

bool has_category(const StatusDefinition* definition, Id category) {
  return definition && !category.empty() && contains(definition->categories, category);
}

// The whole number of ticks a duration lasts, saturating instead of overflowing.
int64_t whole_ticks(double duration) {
  const double ticks = std::ceil(Numeric::normalized(duration));
  if (ticks >= 9.2e18) return INT64_MAX / 2;
  return ticks <= 0 ? 0 : static_cast<int64_t>(ticks);
}

Query status_query(const StatusDefinition& definition, Id caster, Id target, const RuleEffect& request) {
  Query query{{"actor_id", caster},
              {"target_id", target},
              {"status_id", definition.id},
              {"clock_unit", static_cast<int64_t>(definition.clock)},
              {"consume", static_cast<int64_t>(definition.consume)},
              {"status_categories", id_list(definition.categories)}};
  if (request.execution) query.merge_missing(request.execution->query());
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
  return candidates[static_cast<size_t>(
      engine.rng.random_int(0, static_cast<int64_t>(candidates.size()) - 1))];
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

void scale_shield_budgets(GameEngine& engine, EffectInstance& status, const StatusDefinition& definition) {
  static const Id FACTOR("shield_generation_factor");
  const double factor = engine.state.actor(status.owner_id).stats.value(FACTOR);
  if (factor == 1.0) return;
  const ContentContext context(status, engine.build(status.owner_id));
  for (const RuleAdjustmentPtr& budget : definition.shield_budgets(context)) {
    Value* held = status.progress.find(budget->budget_key);
    WF_CHECK(held != nullptr && held->is_number(), "Shield budget missing from progress: %s / %s",
             definition.id.str(), budget->budget_key.str());
    double scaled = Numeric::product(held->as_real(), factor);
    if (budget->kind == AdjustmentKind::HIT_BARRIER) scaled = std::floor(scaled);
    *held = scaled;
  }
}

void complete_application(GameEngine& engine, EffectInstance& status, const StatusDefinition& definition,
                          const EffectRef& request) {
  const StatMap before = AttributeTransfer::drop_baseline(engine, engine.state.actor(status.owner_id));
  scale_shield_budgets(engine, status, definition);
  engine.rebuild();
  StatusRules::announce(engine, status, request);
  AttributeTransfer::announce_drop(engine, status.owner_id, before, request);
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

  if (flag(request->parameters, "select_largest_action")) {
    const Id action = pick_largest_action(engine, target_id);
    if (action.empty()) return;
    request->entry_key = action;
    request->parameters = Dict{{"action_id", action}};
  }

  const BattleState& battle = engine.state.battle;
  Unit clock = definition.clock;
  if (caster_id == Id("enemy") && battle.rival_history) {
    if (clock == Unit::SPIN)
      clock = Unit::ENEMY_ACTION;
    else if (clock == Unit::ENEMY_ACTION)
      clock = Unit::SPIN;
  }

  Dict caster_values = stat_values(*caster);
  double duration = Numeric::product(static_cast<double>(definition.duration), request->duration_scale);
  const Query query = status_query(definition, caster_id, target_id, *request);

  for (const RuleAdjustmentPtr& proposal :
       engine.before(target_id, Phase::STATUS_RECEIVE, query, 0, request->execution)) {
    if (proposal->kind != AdjustmentKind::ABSORB_STATUS) continue;
    engine.publish(std::make_shared<GameFact>(GameFact::STATUS_ABSORBED, query.to_record().as_dict()),
                   request, request->execution);
    return;
  }
  for (const RuleAdjustmentPtr& proposal : engine.before(target_id, Phase::STATUS_DURATION, query, duration))
    if (proposal->kind == AdjustmentKind::DURATION_FACTOR)
      duration = Numeric::product(duration, proposal->efficiency);
  std::vector<ValueModifier> caster_terms;
  for (const RuleAdjustmentPtr& proposal :
       engine.before(caster_id, Phase::STATUS_APPLY, query, 0, request->execution))
    if (proposal->kind == AdjustmentKind::MODIFIER && proposal->modifier)
      caster_terms.push_back(*proposal->modifier);

  const int64_t now = engine.state.clock.current(clock);
  int64_t expires_at = now + whole_ticks(duration);
  if ((clock == Unit::BATTLE && battle.is_active()) ||
      (definition.counts_current_tick && current_tick_counts(battle, clock, definition.clock)))
    expires_at -= 1;

  // What a new application holds; a matching instance takes its parts by the stacking rule.
  EffectInstance fresh;
  fresh.caster_id = caster_id;
  fresh.caster_values = std::move(caster_values);
  fresh.snapshot_caster = definition.snapshot_caster;
  fresh.clock = clock;
  fresh.expires_at = expires_at;
  fresh.applied_tick = now;
  fresh.charges = request->count;
  fresh.progress = request->parameters;
  for (const ValueModifier& term : caster_terms) fresh.accumulate(term);

  for (const StatusRef& existing : target.effects) {
    if (!definition.stacks_onto(*existing, request->source_uid, request->entry_key)) continue;
    definition.restack(*existing, fresh);
    complete_application(engine, *existing, definition, request);
    return;
  }

  StatusRef status = engine.state.make_numbered<EffectInstance>(definition.id, target_id);
  status->caster_id = fresh.caster_id;
  status->caster_values = std::move(fresh.caster_values);
  status->snapshot_caster = fresh.snapshot_caster;
  status->bound_source_uid = request->source_uid;
  status->effect_key = request->entry_key;
  status->clock = fresh.clock;
  status->expires_at = fresh.expires_at;
  status->applied_tick = fresh.applied_tick;
  status->charges = fresh.charges;
  status->progress = std::move(fresh.progress);
  status->accumulated = std::move(fresh.accumulated);
  target.effects.push_back(status);
  complete_application(engine, *status, definition, request);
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
  if (flag(request->parameters, "talent")) {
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
  if (flag(request->parameters, "heaviest")) {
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

void StatusRules::remove(GameEngine& engine, const std::string& uid) {
  for (const auto& actor : engine.state.actors) {
    auto& effects = actor->effects;
    auto found =
        std::find_if(effects.begin(), effects.end(), [&](const StatusRef& s) { return s->uid == uid; });
    if (found == effects.end()) continue;
    effects.erase(found);
    engine.rebuild();
    return;
  }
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
      const auto at =
          static_cast<size_t>(engine.rng.random_int(0, static_cast<int64_t>(candidates.size()) - 1));
      chosen.push_back(candidates[at]);
      candidates.erase(candidates.begin() + static_cast<ptrdiff_t>(at));
    }
  }
  if (chosen.empty()) return;
  std::erase_if(actor.effects, [&](const StatusRef& status) { return contains(chosen, status->uid); });
  engine.rebuild();
}

void StatusRules::transfer(GameEngine& engine, const EffectRef& request) {
  ActorState& giver = engine.state.actor(request->actor_id);
  ActorState& receiver = engine.state.actor(request->target_actor_id);
  std::vector<StatusRef> moved;
  std::erase_if(giver.effects, [&](const StatusRef& status) {
    const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
    if (!has_category(definition, request->definition_id)) return false;
    moved.push_back(status);
    return true;
  });
  for (const StatusRef& status : moved) {
    status->owner_id = receiver.id;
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

  auto copy = std::make_shared<EffectInstance>(original->copy());
  if (!copy->snapshot_caster) {
    if (const ActorState* caster = engine.state.find_actor(copy->caster_id))
      copy->caster_values = stat_values(*caster);
    copy->snapshot_caster = true;
  }
  copy->order = engine.state.next_instance;
  copy->uid = engine.state.next_uid();
  copy->copy_lineage.push_back(original->owner_id);
  copy->owner_id = receiver_id;
  copy->bound_source_uid = request->source_uid;
  receiver.effects.push_back(copy);
  engine.rebuild();
  announce(engine, *copy, request);
}

bool StatusRules::sync(GameEngine& engine) {
  bool removed_any = false;
  for (;;) {
    std::vector<std::string> active;
    for (const auto& actor : engine.state.actors)
      for (const ActiveSource& source : ActiveSource::collect(engine.state, engine.registry, actor->id))
        active.push_back(source.instance->uid);
    bool removed = false;
    for (const auto& actor : engine.state.actors) {
      const size_t before = actor->effects.size();
      std::erase_if(actor->effects, [&](const StatusRef& status) {
        // A status without a definition has neither a depletion key nor a binding.
        const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
        if (!definition) return false;
        if (!definition->depletion_key.empty()) {
          const Value* left = status->progress.find(definition->depletion_key);
          WF_CHECK(left != nullptr && left->is_number(), "Depletion key missing from progress: %s / %s",
                   definition->id.str(), definition->depletion_key.str());
          if (left->as_real() <= 0) return true;
        }
        return status->copy_lineage.empty() &&
               definition->binding == StatusDefinition::Binding::WHILE_SOURCE_ACTIVE &&
               !contains(active, status->bound_source_uid);
      });
      removed = removed || actor->effects.size() != before;
    }
    if (!removed) return removed_any;
    removed_any = true;
  }
}

void StatusRules::announce(GameEngine& engine, const EffectInstance& status, const EffectRef& cause) {
  const auto* definition = engine.registry.find_as<StatusDefinition>(status.definition_id);
  Dict data{{"actor_id", status.owner_id},
            {"uid", status.uid},
            {"status_id", status.definition_id},
            {"status_categories", id_list(definition ? definition->categories : std::vector<Id>())},
            {"copied", !status.copy_lineage.empty()}};
  engine.publish(std::make_shared<GameFact>(GameFact::STATUS_APPLIED, std::move(data)), cause,
                 cause ? cause->execution : nullptr);
}

bool StatusRules::current_tick_counts(const BattleState& battle, Unit clock, Unit definition_clock) {
  if (definition_clock != Unit::ENEMY_ACTION) return false;
  return clock == Unit::SPIN ? battle.player_spinning : battle.enemy_acting;
}

void register_status_rules(EngineRules& rules) {
  rules.dispatch.set(Kind::APPLY_STATUS, StatusRules::apply);
  rules.dispatch.set(Kind::SUPPRESS_BUILD, StatusRules::suppress_build);
  rules.dispatch.set(Kind::REMOVE_STATUS, [](GameEngine& engine, const EffectRef& effect) {
    StatusRules::remove(engine, effect->target_uid);
  });
  rules.dispatch.set(Kind::CLEANSE, StatusRules::cleanse);
  rules.dispatch.set(Kind::TRANSFER_STATUSES, StatusRules::transfer);
  rules.dispatch.set(Kind::COPY_STATUS, StatusRules::copy_status);
  rules.seams.sync_statuses = StatusRules::sync;
}

}  // namespace wf
