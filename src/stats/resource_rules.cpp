/*
 * Carries out changes to hit points, mana and gold: losses, recoveries, drains, gold gains,
 * rebalancing, mana exchanges and paid effects. A request is first computed into a result, with
 * adjustments, critical rolls and redirections, and then committed to the state; resolve does both
 * and waits in between while luck checks are pending. After the commit the fact is built,
 * follow-up recoveries are queued, a continuation may be pushed as a task, and the fact is
 * published. The target's reads and the query travel along these steps, and hold only as long as
 * nothing else runs between them. Projection computes and commits on a preview execution and stops
 * before the fact.
 */
#include "stats/resource_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "battle/action_execution.h"
#include "battle/critical_roll.h"
#include "battle/life_rules.h"
#include "content/kit/names.h"
#include "engine/engine_resource_host.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/outcome_scaling.h"
#include "model/contexts/action_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "run/event_reward_context.h"
#include "run/item_use.h"
#include "stats/resource_resolver.h"

namespace wf {
namespace {

using Operation = ResourceRequest::Operation;
using Kind = RuleAdjustment::Kind;
using Phase = RuleAdjustment::Phase;

using names::CRIT_CHANCE;
using names::CRIT_MULTIPLIER;
using names::ENEMY;
using names::GOLD;
using names::HP;
using names::MP;
// Compared with a gold effect's reason: only a gain for this reason can be redrawn in roll_gold.
const Id EVENT("event");
// Keys of the queries, facts and reads made here, interned once.
const Id NONCOMBAT("noncombat"), RANDOM_RANGE("random_range"), APPLY_INCOME("apply_income"),
    RESOURCES("resources");
using names::REASON, names::ACTOR_ID, names::AMOUNT, names::BASE, names::BALANCE_AFTER, names::RESOURCE_MAX;

const Id EVENT_GOLD_CHOICES("event_gold_choices");
const Id EXCHANGE("exchange");
const Id GOLD_INCOME("gold_income");
const Id HEALING("healing");
using names::HEALING_DISABLED;
using names::HP_MAX;
const Id MANA_RECOVERY("mana_recovery");
using names::MP_MAX;
using names::PLAYER;
// The reason written on the share of a recovery that passes to another actor.
const Id REDIRECTED_RECOVERY("redirected_recovery");
const Id REDISTRIBUTION("redistribution");
const Id RESOURCE_LOSS("resource_loss");

// Gold fails the check, so callers test for it or rely on gold being refused earlier. A gold loss
// sized by a fraction of the maximum would stop here.
double maximum_of(const GameEngine& engine, Id actor, Id resource) {
  WF_CHECK(resource == HP || resource == MP, "Resource has no maximum: %s", resource.str());
  return engine.state.actor(actor).stats.value(resource == HP ? HP_MAX : MP_MAX);
}

// What a change read of its target before it moved. From the computation to
// the commit nothing runs when the change is applied at once, and a maximum
// stands until a rebuild: what the computation read serves the commit and the
// fact as well. The verified mode reads again and compares.
struct TargetReads {
  // Positive infinity when the target's mana is unlimited, so code that subtracts from it has to
  // test unlimited first.
  double available = 0.0;
  bool unlimited = false;
  // Empty until something asks for the maximum, and emptied again by commit_change after a
  // rebuild, so that the next reader gets the new one.
  std::optional<double> maximum;
};

// Reads the maximum on the first call and answers the same number afterwards. Whoever calls it
// across a rebuild must reset reads.maximum first, or the verified mode fails where the maximum
// moved.
double kept_maximum(const GameEngine& engine, const ResourceRequest& request, TargetReads& reads) {
  if (!reads.maximum) {
    reads.maximum = maximum_of(engine, request.target_id, request.resource);
  } else if (GameState::verify_holdings) {
    WF_CHECK(same_bits(*reads.maximum, maximum_of(engine, request.target_id, request.resource)),
             "A kept maximum of %s moved before the change was told", request.resource.str());
  }
  return *reads.maximum;
}

double balance_of(GameEngine& engine, Id actor, Id resource) {
  return ResourceResolver::balance(EngineResourceHost(engine), actor, resource);
}

bool unlimited(GameEngine& engine, Id actor, Id resource) {
  return ResourceResolver::is_unlimited(EngineResourceHost(engine), actor, resource);
}

// The room under the maximum; none for unlimited mana.
double room(const GameEngine& engine, const ResourceRequest& request, TargetReads& reads) {
  // A balance above its maximum gives a negative difference, which counts as no room: 120 of 100
  // gives -20, taken as 0. Without the clamp a recovery would lower such a balance.
  return std::max(0.0, Numeric::difference(kept_maximum(engine, request, reads), reads.available));
}

// A running execution's own id wins over the one written in the request, which serves only when no
// execution was handed in.
int64_t execution_id(const GameEngine& engine, const ResourceRequest& request,
                     const ResourceRules::ExecutionRef& execution) {
  return execution ? engine.read_execution(execution).id : request.execution_id;
}

// With unbudgeted_only, an adjustment that carries a budget key does not count.
bool any_of_kind(const RuleAdjustments& adjustments, Kind kind, bool unbudgeted_only = false) {
  return std::any_of(adjustments.begin(), adjustments.end(), [&](const RuleAdjustment& adjustment) {
    return adjustment.kind == kind && (!unbudgeted_only || adjustment.budget_key.empty());
  });
}

// Falls back to the target's sheet when the request names no actor or the named one is not found,
// so a critical recovery has a sheet to read in either case.
const StatSheet& caster_stats(const GameEngine& engine, const ResourceRequest& request) {
  const ActorState* caster = request.actor_id.empty() ? nullptr : engine.state.find_actor(request.actor_id);
  return (caster != nullptr ? *caster : engine.state.actor(request.target_id)).stats;
}

// A change's query, made on first use: a recovery nobody is asked about,
// whose calculation reads its base alone, tells its fact without one.
class ChangeQuery {
 public:
  // Holds references only: the engine, the request, the execution and the caller's optional must
  // outlive it.
  ChangeQuery(const GameEngine& engine, const ResourceRequest& request,
              const ResourceRules::ExecutionRef& execution, std::optional<Query>& made)
      : engine_(engine), request_(request), execution_(execution), made_(made) {}
  // The first call builds the query in the caller's optional, and later calls answer that same
  // object. A const call can do this because the optional is held by reference.
  const Query& operator()() const {
    if (!made_) made_.emplace(request_.query(execution_id(engine_, request_, execution_)));
    return *made_;
  }

 private:
  const GameEngine& engine_;
  const ResourceRequest& request_;
  const ResourceRules::ExecutionRef& execution_;
  // Owned by the caller, which can tell from it whether a query was ever needed and hand it on to
  // the commit and the fact.
  std::optional<Query>& made_;
};

// The actor's adjustments of a recovery; none, with the query left unmade,
// where nobody is there to ask. Checked, they are asked all the same.
[[gnu::noinline, gnu::cold]] void check_unasked(GameEngine& engine, Id actor, const ChangeQuery& query,
                                                double amount, const ResourceRules::ExecutionRef& execution,
                                                bool estimated, bool observing) {
  // Asking makes the query, so in the verified mode the caller's optional is filled even where it
  // would otherwise stay empty.
  WF_CHECK(
      engine.before(actor, Phase::RECOVERY, query(), amount, execution, {}, estimated, observing).empty(),
      "A recovery of %s found adjustments where nobody was to be asked", actor.str());
}

RuleAdjustments recovery_adjustments(GameEngine& engine, Id actor, const ChangeQuery& query, double amount,
                                     const ResourceRules::ExecutionRef& execution, bool estimated,
                                     bool observing = false) {
  // Whether anybody is there to ask is settled first, because calling query() is what builds it.
  if (engine.has_askers(actor, Phase::RECOVERY, execution))
    return engine.before(actor, Phase::RECOVERY, query(), amount, execution, {}, estimated, observing);
  if (GameState::verify_holdings)
    check_unasked(engine, actor, query, amount, execution, estimated, observing);
  return {};
}

// Rolls a permitted critical recovery and scales the resolved amount by it.
void critical_recovery(GameEngine& engine, const ResourceRequest& request, ResourceResult& result,
                       const ChangeQuery& query, const RuleAdjustments& adjustments, bool guaranteed) {
  const StatSheet& caster = caster_stats(engine, request);
  // Chance and multiplier come from the caster's sheet, not the target's, each joined by the terms
  // the target's adjustments propose for it.
  const double chance =
      caster.value_with(CRIT_CHANCE, query(), RuleAdjustment::terms_for(adjustments, CRIT_CHANCE));
  // The roll answers one probability for each critical that succeeded, so an empty list means none
  // did and the amount stays as it was.
  result.critical_probabilities =
      CriticalRoll::roll(engine, chance, true, guaranteed, adjustments, result.estimated);
  if (result.critical_probabilities.empty()) return;
  result.critical = true;
  // Kept at 0 or above, since a negative multiplier would turn the recovery into a loss, or flip
  // its sign back and forth with the number of criticals.
  const double multiplier =
      std::max(0.0, Numeric::normalized(caster.value_with(
                        CRIT_MULTIPLIER, query(), RuleAdjustment::terms_for(adjustments, CRIT_MULTIPLIER))));
  // Several criticals compound: a multiplier of 1.5 with two entries gives 2.25, so 40 becomes 90.
  const double factor = std::pow(multiplier, static_cast<double>(result.critical_probabilities.size()));
  result.resolved = Numeric::product(result.resolved, factor);
}

// Fills resolved, critical and redirected of a recovery of "hp" or "mp".
void recovery_value(GameEngine& engine, const ResourceRequest& request, ResourceResult& result,
                    const ChangeQuery& query, const ResourceRules::ExecutionRef& execution) {
  const StatSheet& target = engine.state.actor(request.target_id).stats;
  // Blocked healing leaves before anyone is asked, so it rolls no critical and redirects nothing.
  // The requested amount stays in the result; mana is not affected by this stat.
  if (request.resource == HP && target.value(HEALING_DISABLED) > 0) {
    result.resolved = 0;
    return;
  }
  const Id calculation = request.resource == HP ? HEALING : MANA_RECOVERY;
  RuleAdjustments adjustments =
      recovery_adjustments(engine, request.target_id, query, result.requested, execution, result.estimated);
  // The amount stands exactly as requested: no calculation, no critical and no redirection. Shares
  // of a redirected recovery come this way, having been adjusted once already.
  if (request.skip_adjustments) {
    result.resolved = result.requested;
    return;
  }
  // A guarantee counts here only without a budget key, while a permission counts with or without
  // one. A guarantee also permits the critical when the request itself does not.
  const bool guaranteed = any_of_kind(adjustments, Kind::GUARANTEE_CRIT, true);
  const bool permitted = request.can_crit || guaranteed || any_of_kind(adjustments, Kind::ALLOW_CRIT);
  const std::vector<ValueModifier> terms = RuleAdjustment::terms_for(adjustments, calculation);
  // The query goes in as a function, so a calculation that does not need it leaves it unmade.
  const double calculated = target.evaluate_result(
      calculation, result.requested, [&query]() -> const Query& { return query(); }, terms);
  // In the verified mode the full evaluation runs too, and both results must agree bit for bit
  // once normalized. Otherwise the first half of the condition spares the second evaluation.
  WF_CHECK(!GameState::verify_holdings ||
               same_bits(Numeric::normalized(calculated),
                         Numeric::normalized(
                             target.evaluate(calculation, result.requested, query(), terms, false).result)),
           "A recovery's calculation without a report differs from the report's: %s", calculation.str());
  // A calculation that ends below 0 recovers nothing instead of taking something away.
  result.resolved = std::max(0.0, Numeric::normalized(calculated));

  // Unpermitted, a critical recovery is not rolled: the roll would read no
  // chance and draw nothing.
  if (permitted) critical_recovery(engine, request, result, query, adjustments, guaranteed);

  // A share that was redirected once is not redirected again. Without this, two actors who
  // redirect to each other would pass it on without end.
  if (request.redirected_recovery) return;
  // The target's own adjustments come first, then those of the other actors in state order. The
  // order matters because an earlier redirection can use up what a later one asks for.
  RuleAdjustments candidates = adjustments;
  // Other actors are asked as observers, in an active battle only, and they see the amount after
  // the calculation and any critical.
  if (engine.state.battle.is_active()) {
    for (const auto& actor : engine.state.actors) {
      if (actor->id == request.target_id) continue;
      RuleAdjustments observed =
          recovery_adjustments(engine, actor->id, query, result.resolved, execution, result.estimated, true);
      candidates.insert(candidates.end(), observed.begin(), observed.end());
    }
  }
  // Shares are measured on the amount before any redirection and capped by what is left. From 100,
  // two efficiencies of 0.6 take 60 and then 40, not 60 and 24.
  const double start = result.resolved;
  double retained = 1.0;
  for (const RuleAdjustment& candidate : candidates) {
    if (candidate.kind != Kind::REDIRECT_RECOVERY) continue;
    const double share = std::min(result.resolved, Numeric::product(start, candidate.efficiency));
    // Infinity less infinity is no number, so an infinite recovery is tracked by the fraction
    // retained and multiplied anew each time.
    if (start == Numeric::INF) {
      retained = std::max(0.0, retained - candidate.efficiency);
      result.resolved = Numeric::product(start, retained);
    } else {
      result.resolved = Numeric::difference(result.resolved, share);
    }
    // Shares for the same receiver are added up under one key, so apply_with queues a single
    // recovery for that actor.
    const Value* held = result.redirected.find(candidate.details().actor_id);
    const double before = held != nullptr ? held->as_real() : 0.0;
    result.redirected.set(candidate.details().actor_id, Numeric::sum(before, share));
  }
}

// The extra's keys are distinct, so one missing here is appended without a second search.
void merge_missing(Dict& data, const Query& extra) {
  // A key already in data keeps its value; the extra entries only fill gaps.
  for (const auto& [key, value] : extra)
    if (!data.contains(key)) data.append(key, value);
}

// The data of a change's fact: the result, the query's entries it lacks, the
// balance after and the maximum. Without details the query's keys are its own
// fixed ones, none of which the result or the last two share, so every entry
// is appended without a lookup, and without a query made for them.
Dict change_data(const GameEngine& engine, const ResourceRequest& request, const ResourceResult& result,
                 const ResourceRules::ExecutionRef& execution, const Query* shared, TargetReads& reads) {
  // Details can bring keys of their own that coincide with the result's or the last two, so this
  // branch looks each key up instead of appending blindly.
  if (!request.details.empty()) {
    std::optional<Query> made;
    const Query& query =
        shared ? *shared : made.emplace(request.query(execution_id(engine, request, execution)));
    Dict data = result.to_record(query.size() + 2);
    merge_missing(data, query);
    // Set after the merge, so the true balance replaces a detail that happens to use the same key.
    data.set(BALANCE_AFTER, result.balance_after);
    if (request.resource != GOLD) data.set(RESOURCE_MAX, kept_maximum(engine, request, reads));
    return data;
  }
  Dict data = result.to_record(ResourceRequest::OWN_QUERY_KEYS + 2);
  // A query already made is copied as it is; without one, the request writes the same entries
  // straight into the data.
  if (shared && !GameState::verify_holdings) {
    for (const auto& [key, value] : *shared) data.append(key, value);
  } else {
    request.append_query(data, execution_id(engine, request, execution));
    if (shared) {
      // The verified mode builds the fact's entries both ways and compares them, order of
      // insertion alike.
      Dict told = result.to_record(shared->size());
      for (const auto& [key, value] : *shared) told.append(key, value);
      WF_CHECK(same_bits(told, data), "A change's fact told its query otherwise than the query it read");
    }
  }
  data.append(BALANCE_AFTER, result.balance_after);
  // After a rebuild the kept maximum is empty, so this reads the one that holds now, not the one
  // the room was measured against.
  if (request.resource != GOLD) data.append(RESOURCE_MAX, kept_maximum(engine, request, reads));
  return data;
}

// What a continuation's effects take from their cause.
void inherit(const EffectList& effects, const RuleEffect& cause) {
  // Execution and causal are overwritten with the cause's, whatever the continuation had put
  // there. An empty effect is caught here, before the later steps use the list.
  for (const EffectRef& effect : effects) {
    WF_CHECK(effect != nullptr, "A continuation answered an empty effect");
    effect->execution = cause.execution;
    effect->causal = cause.causal;
  }
  if (cause.event_context) EventRewardContext::attach(effects, cause.event_context);
  OutcomeScaling::attach(effects, cause.outcome_multiplier, cause.outcome_success);
}

// Calls a continuation with the context of its source: the live instance when
// it still exists, else the copy taken when the effect started.
EffectList run_continuation(GameEngine& engine, const RuleEffect& cause,
                            const ResourceRules::InstanceCopy& copy, const ContinuationResult& result) {
  // The copy is dereferenced when no live instance is found, so callers must hand in one made by
  // source_copy, which does not answer null.
  InstanceRef live = cause.source_uid.empty() ? nullptr : engine.state.find_instance(cause.source_uid);
  const ContentInstance& instance = live ? *live : *copy;
  RuleContext context = engine.context(instance);
  return cause.completed(context, result);
}

// Runs as a task after the change. The continuation gets the result and a null payment; its
// effects take the cause's traits and origin before they are queued.
void after_resource_change(GameEngine& engine, const EffectRef& cause,
                           const ResourceRules::InstanceCopy& copy, const ResourceResult& result) {
  EffectList effects = run_continuation(engine, *cause, copy, ContinuationResult{nullptr, &result});
  inherit(effects, *cause);
  GameEngine::assign_origin(effects, cause->source_uid, cause->actor_id, cause->ancestry);
  engine.enqueue(effects);
}

// The counterpart for payments: the continuation gets the record and a null result. Its effects
// also carry on the cause's reward origin, where it has one, and its item use.
void after_payment(GameEngine& engine, const EffectRef& cause, const PaymentRecord& record,
                   const ResourceRules::InstanceCopy& copy) {
  EffectList effects = run_continuation(engine, *cause, copy, ContinuationResult{&record, nullptr});
  inherit(effects, *cause);
  if (!cause->reward_origin.empty())
    for (const EffectRef& effect : effects) effect->mark_reward(cause->reward_origin);
  ItemUse::attach(cause->item_use, effects);
  GameEngine::assign_origin(effects, cause->source_uid, cause->actor_id, cause->ancestry);
  engine.enqueue(effects);
}

// A RESOURCE effect that takes its cause's source and ancestry as they are.
EffectRef follow_up(ResourceRequest request, const EffectRef& cause,
                    const ResourceRules::ExecutionRef& execution, Id actor) {
  EffectRef effect = RuleEffect::resource_change(std::move(request));
  effect->execution = execution;
  effect->actor_id = actor;
  effect->caster_id = actor;
  // Without a cause the effect keeps its own default source and ancestry.
  if (cause) {
    effect->source_uid = cause->source_uid;
    effect->ancestry = cause->ancestry;
  }
  return effect;
}

// An exchange is not adjusted, so the requested, resolved and actual amounts are the same number.
Dict result_data(double amount) {
  ResourceResult result;
  result.requested = result.resolved = result.actual = amount;
  return result.to_record();
}

}  // namespace

// One change's query, made once: its computation, its hit-point loss and its
// fact read the same one unless an execution could give them different ids.
namespace {

// Works out what a request would do without writing the balance itself. On the way it fills made
// and reads, which the caller may pass to the commit only if nothing runs in between.
ResourceResult compute_change(GameEngine& engine, const ResourceRequest& request,
                              const ResourceRules::ExecutionRef& execution, bool estimated,
                              std::optional<Query>& made, TargetReads& reads) {
  ResourceResult result;
  result.estimated = estimated;
  // A negative amount counts as 0; the direction comes from the operation, not from the sign.
  result.requested = result.resolved = std::max(0.0, Numeric::normalized(request.amount));
  const Id target = request.target_id;
  const Id resource = request.resource;
  // This refuses drains of gold as well as recoveries.
  WF_CHECK(request.operation == Operation::LOSE || resource != GOLD,
           "Gold can only be lost through a resource request (gains are GOLD_GAIN)");
  reads.available = ResourceResolver::balance(EngineResourceHost(engine), target, resource, reads.unlimited);
  const double available = reads.available;

  // Adds a part of another balance to the amount: 50 held at a ratio of 0.2 adds 10. The source is
  // only read, not charged. For a recovery from an unlimited source the feed is the target's room,
  // so the request stays as large as can be used rather than becoming infinite.
  if (!request.source_actor_id.empty() && request.source_ratio > 0) {
    const Id source = request.source_actor_id;
    double feed;
    if (request.operation == Operation::RECOVER && unlimited(engine, source, request.source_resource))
      feed = room(engine, request, reads);
    else
      feed = Numeric::product(std::max(0.0, balance_of(engine, source, request.source_resource)),
                              request.source_ratio);
    result.requested = result.resolved = Numeric::sum(result.requested, feed);
  }
  // With a maximum of 200, a balance of 50, a max_fraction of 0.1 and a missing_fraction of 0.2,
  // this adds 20 plus 30. With both at 0 the maximum is not read, which gold depends on.
  if (request.max_fraction != 0 || request.missing_fraction != 0) {
    const double maximum = kept_maximum(engine, request, reads);
    const double missing = std::max(0.0, Numeric::difference(maximum, available));
    const double added = Numeric::sum(Numeric::product(maximum, request.max_fraction),
                                      Numeric::product(missing, request.missing_fraction));
    result.requested = result.resolved = Numeric::sum(result.requested, added);
  }

  const ChangeQuery query(engine, request, execution, made);
  if (request.operation == Operation::RECOVER) {
    // A dead target is not asked for adjustments and gets no recovery worked out.
    if (!engine.state.actor(target).alive) return result;
    recovery_value(engine, request, result, query, execution);
    // Resolved keeps the full amount and overflow what found no room: 30 into a room of 20 gives
    // 20 and 10.
    result.actual = std::min(result.resolved, room(engine, request, reads));
    result.overflow = Numeric::difference(result.resolved, result.actual);
    return result;
  }
  // Drains take this path too. An unadjusted loss keeps resolved equal to requested and leaves the
  // query unmade.
  if (!request.unadjusted_loss) {
    const Query& asked = query();
    RuleAdjustments adjustments =
        engine.before(target, Phase::RESOURCE_LOSS, asked, result.requested, execution, {}, estimated);
    const std::vector<ValueModifier> extra = RuleAdjustment::terms_for(adjustments, RESOURCE_LOSS);
    const StatSheet& stats = engine.state.actor(target).stats;
    // Without proposed terms the sheet's kept evaluation serves.
    const double calculated =
        extra.empty() ? stats.evaluate_value(RESOURCE_LOSS, result.requested, [&asked] { return asked; })
                      : stats.evaluate(RESOURCE_LOSS, result.requested, asked, extra, false).result;
    result.resolved = std::max(0.0, Numeric::normalized(calculated));
  }
  // A balance below 0 has nothing to give, hence the inner clamp. For hit points this is an
  // expectation only: the commit replaces it with what the life rules report.
  result.actual = std::min(result.resolved, std::max(0.0, available));
  return result;
}

// Whether it rebuilt goes to rebuilt: a move of hit points or mana by the
// task's own change may find nothing for a rebuild to read. The reads are the
// computation's when kept is set, else taken here; a rebuild drops the maximum.
std::vector<FactRef> commit_change(GameEngine& engine, const ResourceRequest& request, ResourceResult& result,
                                   const Query* loss_query, TargetReads& reads, bool kept,
                                   const RuleEffect* change = nullptr, bool* rebuilt = nullptr) {
  EngineResourceHost host(engine);
  const Id target = request.target_id;
  const Id resource = request.resource;
  // Other effects may have run since the computation, so without kept reads the balance is taken
  // afresh and the maximum forgotten.
  if (!kept) {
    reads = TargetReads{};
    reads.available = ResourceResolver::balance(host, target, resource, reads.unlimited);
  } else if (GameState::verify_holdings) {
    bool unlimited = false;
    WF_CHECK(same_bits(reads.available, ResourceResolver::balance(host, target, resource, unlimited)) &&
                 unlimited == reads.unlimited,
             "A kept balance of %s moved before the change was committed", resource.str());
  }
  const double available = reads.available;
  std::vector<FactRef> facts;
  const bool recovery = request.operation == Operation::RECOVER;
  if (recovery) {
    // Measured again rather than taken from the computation, because after a wait the room may
    // have changed.
    result.actual = std::min(result.resolved, room(engine, request, reads));
    result.overflow = Numeric::difference(result.resolved, result.actual);
    const double after = ResourceResolver::adjust_read_balance(host, target, resource, result.actual,
                                                               available, reads.unlimited);
    // A crumb too small to move a vast balance gave nothing. Told as a gain,
    // two sources that answer each other's recoveries would pass it on
    // thousands of times before it fades.
    if (std::isfinite(available) && after == available) result.actual = 0;
  } else if (resource == HP) {
    // Hit points go through the life rules with the resolved amount, not the capped one. They
    // decide the true loss and answer the facts that follow from it.
    LifeChange change = LifeRules::lose_hp(
        engine, target, result.resolved, loss_query ? *loss_query : request.query(), false, result.estimated);
    result.actual = change.hp_loss;
    facts = std::move(change.facts);
  } else {
    // The cap must come before the write, because adjust_read_balance does not clamp.
    result.actual = std::min(result.resolved, std::max(0.0, available));
    ResourceResolver::adjust_read_balance(host, target, resource, -result.actual, available, reads.unlimited);
  }
  if (reads.unlimited)
    result.balance_after = Numeric::INF;
  else
    result.balance_after =
        recovery ? Numeric::sum(available, result.actual)
                 : std::max(-Numeric::MAX_FINITE, Numeric::difference(available, result.actual));

  BattleState& battle = engine.state.battle;
  // This stands before the early return below, because a recovery into full mana moves nothing and
  // still overflows. The player's overflow counts only while spinning, the enemy's only while
  // acting with a rival history.
  if (recovery && resource == MP && result.overflow > 0) {
    if (target == PLAYER && battle.player_spinning)
      battle.overflow_mp = Numeric::sum(battle.overflow_mp, result.overflow);
    else if (target == ENEMY && battle.enemy_acting && battle.rival_history)
      battle.rival_overflow_mp = Numeric::sum(battle.rival_overflow_mp, result.overflow);
  }
  // Nothing moved, so there is nothing to rebuild and the kept maximum still holds.
  if (result.actual <= 0) return facts;
  // A loss of hit points may end a life, which more than the resources reads.
  const bool rests = resource == MP || (resource == HP && recovery);
  // The narrower rebuild answers whether it did anything; the full one, for gold and for lost hit
  // points, counts as made.
  const bool made =
      rests ? engine.rebuild_after_resource(change, engine.state.actor(target)) : (engine.rebuild(), true);
  // A rebuild can change the maximum. The balance is not read again, since balance_after was
  // worked out from the amount moved.
  if (made) reads.maximum.reset();
  if (rebuilt) *rebuilt = made;
  return facts;
}

// Declared ahead because resolve and apply_change call it before its definition. Null for query
// and kept means that the state may have moved since the computation.
void apply_with(GameEngine& engine, const ResourceRequest& request, ResourceResult result,
                const EffectRef& cause, const ResourceRules::ExecutionRef& execution,
                const ResourceRules::InstanceCopy& source_copy_, const Query* query, TargetReads* kept);

}  // namespace

// The query and the reads end with this call, so a later commit takes its own.
ResourceResult ResourceRules::compute(GameEngine& engine, const ResourceRequest& request,
                                      const ExecutionRef& execution, bool estimated) {
  std::optional<Query> query;
  TargetReads reads;
  return compute_change(engine, request, execution, estimated, query, reads);
}

std::vector<FactRef> ResourceRules::commit(GameEngine& engine, const ResourceRequest& request,
                                           ResourceResult& result) {
  TargetReads reads;
  return commit_change(engine, request, result, nullptr, reads, false);
}

void ResourceRules::resolve(GameEngine& engine, const ResourceRequest& request, const EffectRef& cause,
                            const ExecutionRef& execution) {
  // Taken before anything is computed, so the continuation still has its source if the instance is
  // gone by then. Without a continuation no copy is made.
  InstanceCopy copy = cause && cause->completed ? source_copy(engine, *cause) : nullptr;
  std::optional<Query> query;
  TargetReads reads;
  ResourceResult result = compute_change(engine, request, execution, false, query, reads);
  // The continuation, with its copies of the request and the result, is made
  // only when luck checks are pending and it has to wait for them.
  if (engine.pending_luck_count() > 0) {
    // Only the engine is held by reference; the rest is copied because the wait outlasts this
    // call. The reads and the query stay behind on purpose: apply_change takes fresh ones when it
    // resumes.
    engine.resume_after_checks([&engine, request, result, cause, execution, copy] {
      apply_change(engine, request, result, cause, execution, copy);
    });
    return;
  }
  // Applied at once, nothing has run since the computation: its query and its reads hold.
  apply_with(engine, request, std::move(result), cause, execution, copy, query ? &*query : nullptr, &reads);
}

// Commits a result computed earlier or, as in redistribute, written by hand. Everything about the
// target is read again.
void ResourceRules::apply_change(GameEngine& engine, const ResourceRequest& request, ResourceResult result,
                                 const EffectRef& cause, const ExecutionRef& execution,
                                 const InstanceCopy& source_copy_) {
  apply_with(engine, request, std::move(result), cause, execution, source_copy_, nullptr, nullptr);
}

namespace {

void apply_with(GameEngine& engine, const ResourceRequest& request, ResourceResult result,
                const EffectRef& cause, const ResourceRules::ExecutionRef& execution,
                const ResourceRules::InstanceCopy& source_copy_, const Query* query, TargetReads* kept) {
  const bool recovery = request.operation == Operation::RECOVER;
  // The target may have died while the change waited. The recovery then ends here, with no fact
  // and no continuation.
  if (recovery && !engine.state.actor(request.target_id).alive) return;
  bool rebuilt = false;
  TargetReads own;
  TargetReads& reads = kept ? *kept : own;
  // Under an execution the loss of hit points gets no shared query, and commit_change builds one
  // from the request alone.
  std::vector<FactRef> life_facts = commit_change(engine, request, result, execution ? nullptr : query, reads,
                                                  kept != nullptr, cause.get(), &rebuilt);
  // Moved, the change's rebuild was its last write of the run, or it found
  // nothing to rebuild; unmoved, it wrote nothing, but a loss of hit points
  // may have all the same.
  const bool moved = result.actual > 0;
  const bool untouched = !moved && (recovery || request.resource != HP);
  // Recorded after the commit, so the item use sees what really moved.
  if (cause && cause->item_use) cause->item_use->record(request, result);

  // Built after the commit, which sets balance_after and drops a maximum that a rebuild made
  // stale.
  Dict data = change_data(engine, request, result, execution, query, reads);
  if (execution && !request.effect_key.empty() && execution->input)
    execution->input->results->record(request.effect_key, result);

  // The drain's other half becomes a recovery of its own, sized by what was really taken: a drain
  // of 30 from a balance of 20 hands on 20. It is queued even when nothing was taken.
  if (request.operation == Operation::DRAIN) {
    ResourceRequest recovery_request = request.drain_recovery(result.actual);
    engine.enqueue({follow_up(std::move(recovery_request), cause, execution, request.actor_id)});
  }
  FactRef fact = std::make_shared<GameFact>(recovery ? GameFact::RESOURCE_RECOVERED : GameFact::RESOURCE_LOST,
                                            std::move(data));

  // Each receiver gets its share as a separate recovery with itself as the actor. It skips
  // adjustments and is marked as redirected, so it is neither raised twice nor passed on; its own
  // room still caps it.
  for (const auto& [receiver_key, share] : result.redirected) {
    const Id receiver(receiver_key.text());
    ResourceRequest share_request(share.as_real(), request.resource, receiver);
    share_request.actor_id = receiver;
    share_request.reason = REDIRECTED_RECOVERY;
    share_request.skip_adjustments = true;
    share_request.redirected_recovery = true;
    engine.enqueue({follow_up(std::move(share_request), cause, execution, receiver)});
  }
  // Only RESOURCE_THEN runs its continuation here. The task holds the final result by value, and a
  // source copy is made now if the caller brought none.
  if (cause && cause->completed && cause->kind == RuleEffect::Kind::RESOURCE_THEN) {
    ResourceRules::InstanceCopy copy =
        source_copy_ ? source_copy_ : ResourceRules::source_copy(engine, *cause);
    engine.push_task([&engine, cause, copy, result] { after_resource_change(engine, cause, copy, result); });
  }
  // The change's fact comes before those of the loss; alone, it needs no list.
  if (life_facts.empty()) {
    engine.publish(std::move(fact), cause, execution);
  } else {
    life_facts.insert(life_facts.begin(), std::move(fact));
    engine.publish_all(life_facts, cause, execution);
  }
  if (cause && (moved || untouched)) engine.rest_after_change(*cause, rebuilt);
}

}  // namespace

ResourceResult ResourceRules::project(GameEngine& engine, const ResourceRequest& request,
                                      const ExecutionRef& preview) {
  // The commit below really writes balances, so anything but a preview execution is refused.
  WF_CHECK(preview && engine.read_execution(preview).preview, "A projection needs a preview execution");
  ResourceResult result = compute(engine, request, preview, true);
  commit(engine, request, result);
  // The drain's recovery is applied on the spot instead of being queued. The answer still
  // describes the loss alone.
  if (request.operation == Operation::DRAIN) {
    ResourceRequest recovery = request.drain_recovery(result.actual);
    ResourceResult recovered = compute(engine, recovery, preview, true);
    commit(engine, recovery, recovered);
  }
  return result;
}

// Answers an independent copy of the live source. Without one it makes a blank instance with the
// effect's source uid, owned by the effect's actor or, failing that, by the player.
ResourceRules::InstanceCopy ResourceRules::source_copy(const GameEngine& engine, const RuleEffect& effect) {
  InstanceRef live = effect.source_uid.empty() ? nullptr : engine.state.find_instance(effect.source_uid);
  if (live) return std::make_shared<const ContentInstance>(live->copy());
  auto blank = std::make_shared<ContentInstance>();
  blank->uid = effect.source_uid;
  blank->owner_id = effect.actor_id.empty() ? PLAYER : effect.actor_id;
  return blank;
}

// Gold.

double ResourceRules::roll_gold(GameEngine& engine, const RuleEffect& effect) {
  const Value* range = effect.parameters.find(RANDOM_RANGE);
  // Without a range the effect's amount is the base; gain_gold has already cleaned it.
  if (range == nullptr) return effect.amount;
  WF_CHECK(range->is_array() && range->as_array().size() == 2, "A gold range needs a minimum and a maximum");
  const int64_t low = range->as_array()[0].as_int();
  const int64_t high = range->as_array()[1].as_int();
  // Equal bounds are allowed and give a fixed amount; a negative minimum is refused.
  WF_CHECK(low >= 0 && high >= low, "Invalid gold range: %d to %d", low, high);
  int64_t best = engine.rng.random_int(low, high);
  const Value* noncombat = effect.parameters.find(NONCOMBAT);
  if (effect.reason == EVENT && noncombat != nullptr && noncombat->is_bool() && noncombat->as_bool()) {
    const double choices = Numeric::normalized(engine.state.player().stats.value(EVENT_GOLD_CHOICES));
    // A stat of 2.7 gives two redraws, so the best of three draws counts. The cap comes before the
    // cast, because a huge or infinite stat would not fit the integer.
    const int64_t redraws =
        choices >= 1 ? static_cast<int64_t>(std::min<double>(std::floor(choices), MAX_GOLD_REDRAWS)) : 0;
    // Every redraw is made even when the best is already the maximum, so the number of draws
    // depends on the stat alone and not on the luck of earlier ones.
    for (int64_t i = 0; i < redraws; ++i) best = std::max(best, engine.rng.random_int(low, high));
  }
  return static_cast<double>(best);
}

double ResourceRules::gold_income(GameEngine& engine, double amount, const RuleEffect& effect) {
  // Income modifiers apply only when the effect asks for them with a true boolean; otherwise the
  // amount is just normalized and kept at 0 or above.
  const Value* apply = effect.parameters.find(APPLY_INCOME);
  if (apply != nullptr && apply->is_bool() && apply->as_bool()) {
    const Value* noncombat = effect.parameters.find(NONCOMBAT);
    Query query{{REASON, effect.reason}, {NONCOMBAT, noncombat != nullptr ? *noncombat : Value(false)}};
    amount = engine.state.actor(effect.actor_id).stats.evaluate(GOLD_INCOME, amount, query, {}, false).result;
  }
  return std::max(0.0, Numeric::normalized(amount));
}

void ResourceRules::gain_gold(GameEngine& engine, const EffectRef& effect) {
  // Cleaned on the effect itself, because roll_gold answers this field when there is no range.
  effect->amount = std::max(0.0, Numeric::normalized(effect->amount));
  const double base = roll_gold(engine, *effect);
  const double amount = gold_income(engine, base, *effect);
  ActorState& actor = engine.state.actor(effect->actor_id);
  actor.gold = Numeric::sum(actor.gold, amount);
  if (amount > 0) engine.rebuild();
  engine.rest_after_change(*effect, amount > 0);
  // Published even for a gain of 0. The base is the amount rolled, the amount what income
  // modifiers made of it.
  engine.publish(
      std::make_shared<GameFact>(
          GameFact::GOLD_GAINED,
          Dict{{ACTOR_ID, effect->actor_id}, {AMOUNT, amount}, {BASE, base}, {REASON, effect->reason}}),
      effect);
}

// Rebalancing, exchange and paid effects.

void ResourceRules::redistribute(GameEngine& engine, const EffectRef& effect) {
  const Id target = effect->target_actor_id;
  std::vector<Id> resources;
  const Value* listed = effect->parameters.find(RESOURCES);
  WF_CHECK(listed != nullptr && listed->is_array(), "A rebalancing needs its list of resources");
  for (const Value& entry : listed->as_array()) {
    const Id resource = entry.as_id();
    WF_CHECK(resource == HP || resource == MP, "Only hp and mp can be rebalanced: %s", resource.str());
    // A resource listed twice would count twice in both sums and spoil the shared fraction.
    WF_CHECK(std::find(resources.begin(), resources.end(), resource) == resources.end(),
             "A resource rebalanced twice: %s", resource.str());
    resources.push_back(resource);
  }

  // Balances and maxima are read before anything changes, so every share is worked out from the
  // same starting point.
  std::vector<double> balances, maxima;
  bool any_unlimited = false;
  for (Id resource : resources) {
    balances.push_back(balance_of(engine, target, resource));
    maxima.push_back(maximum_of(engine, target, resource));
    any_unlimited = any_unlimited || balances.back() == Numeric::INF;
  }
  // An infinite balance gives no usable fraction, so the other resources are simply filled. These
  // fills go through resolve and are adjusted like other recoveries.
  if (any_unlimited) {
    for (size_t i = 0; i < resources.size(); ++i) {
      if (balances[i] == Numeric::INF) continue;
      ResourceRequest fill = ResourceRequest::fill(resources[i], target);
      fill.actor_id = effect->actor_id;
      resolve(engine, fill, effect, effect->execution);
    }
    return;
  }

  // Both sums are divided by the same scale before adding, which leaves their ratio as it is.
  auto sums = [&](double scale, double& total, double& capacity) {
    total = capacity = 0;
    for (size_t i = 0; i < resources.size(); ++i) {
      total = Numeric::sum(total, balances[i] / scale);
      capacity = Numeric::sum(capacity, maxima[i] / scale);
    }
  };
  double total = 0, capacity = 0;
  sums(1.0, total, capacity);
  double largest = 0;
  int infinite_maxima = 0;
  for (double maximum : maxima) {
    largest = std::max(largest, maximum);
    if (maximum == Numeric::INF) ++infinite_maxima;
  }
  // Maxima of 0 or less leave no fraction to share: nothing changes.
  if (!(capacity > 0)) return;
  // Finite maxima can add up to infinity. Divided by the largest, each maximum is at most 1 and
  // the sums stay finite. The largest is above 0 here, since the capacity is.
  if (infinite_maxima == 0 && (std::isinf(total) || std::isinf(capacity))) sums(largest, total, capacity);
  // With 30 of 100 hit points and 50 of 60 mana, 80 of 160 gives 0.5: hit points rise to 50 and
  // mana falls to 30. The clamp covers balances below 0 or above their maxima.
  const double fraction = std::clamp(Numeric::ratio(total, capacity), 0.0, 1.0);

  for (size_t i = 0; i < resources.size(); ++i) {
    // A fraction of an infinite maximum means nothing. The total is then split evenly among the
    // infinite ones and the finite ones drop to 0: a total of 90 with one infinite maximum goes
    // there whole.
    double wanted;
    if (infinite_maxima == 0)
      wanted = Numeric::product(fraction, maxima[i]);
    else
      wanted = maxima[i] == Numeric::INF ? std::max(0.0, total) / infinite_maxima : 0.0;
    const double change = Numeric::difference(wanted, balances[i]);
    // Rounding differences are passed over, so a resource already level causes no change and no
    // fact.
    if (Numeric::approximately_equal(wanted, balances[i])) continue;
    ResourceRequest request(std::abs(change), resources[i], target);
    request.actor_id = effect->actor_id;
    request.reason = REDISTRIBUTION;
    request.operation = change > 0 ? Operation::RECOVER : Operation::LOSE;
    // The result is written by hand instead of computed, so the shares are not altered by
    // adjustments, criticals or redirections.
    ResourceResult result;
    result.requested = result.resolved = std::abs(change);
    apply_change(engine, request, result, effect, nullptr);
  }
}

void ResourceRules::exchange(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(effect->stat == MP, "HP exchanges require a life transition, not a mana balance assignment");
  const std::array<Id, 2> actors = {effect->actor_id, effect->target_actor_id};
  // The stored field and the balance differ for unlimited mana, where the balance reads as
  // infinity. Both are read for both actors before either is written.
  std::array<double, 2> stored{}, balances{};
  for (size_t i = 0; i < 2; ++i) {
    stored[i] = engine.state.actor(actors[i]).mp;
    balances[i] = balance_of(engine, actors[i], MP);
  }
  // Each actor takes the other's balance within its own maximum: 30 of 50 against 80 of 100 become
  // 50 and 30. An unlimited actor keeps its stored field, and its partner is filled to the
  // maximum.
  for (size_t i = 0; i < 2; ++i) {
    if (unlimited(engine, actors[i], MP)) continue;
    const double maximum = std::max(0.0, maximum_of(engine, actors[i], MP));
    engine.state.actor(actors[i]).mp = std::clamp(balances[1 - i], 0.0, maximum);
  }
  // One rebuild after both writes, so it does not see a half-done exchange.
  engine.rebuild();
  std::vector<FactRef> facts;
  for (size_t i = 0; i < 2; ++i) {
    const double now = engine.state.actor(actors[i]).mp;
    // An actor whose stored mana ended where it began gets no fact.
    if (now == stored[i]) continue;
    const bool gain = now > stored[i];
    // Made only for the entries its query adds to the fact; it is not resolved.
    ResourceRequest request(0.0, MP, actors[i]);
    request.actor_id = effect->actor_id;
    request.reason = EXCHANGE;
    request.operation = gain ? Operation::RECOVER : Operation::LOSE;
    Dict data = result_data(std::abs(Numeric::difference(now, stored[i])));
    merge_missing(data, request.query());
    data.set(BALANCE_AFTER, now);
    data.set(RESOURCE_MAX, maximum_of(engine, actors[i], MP));
    facts.push_back(std::make_shared<GameFact>(gain ? GameFact::RESOURCE_RECOVERED : GameFact::RESOURCE_LOST,
                                               std::move(data)));
  }
  engine.publish_all(facts, effect);
}

void ResourceRules::pay_then(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(effect->cost_plan != nullptr, "A paid effect without a cost plan");
  // A copy, because it may be replaced below and is then moved into the payment, while the effect
  // keeps its own plan.
  CostPlan plan = *effect->cost_plan;
  // A free invocation keeps the plan's resource keys at a cost of 0, so the payment still lists
  // them. Only the amounts are carried over into the new plan.
  if (effect->execution && effect->execution->invocation.free) {
    CostPlan free;
    for (const auto& entry : plan.amounts) free.add(Id(entry.first.text()), 0.0);
    plan = std::move(free);
  }
  const Id payer = effect->actor_id;
  EngineResourceHost host(engine);
  // A dead payer or one who cannot pay ends the effect quietly: no payment, no fact and no
  // continuation. The test must come before pay, which accepts payable plans only.
  if (!engine.state.actor(payer).alive || !ResourceResolver::can_pay(host, payer, plan)) return;
  // Taken before paying, so a source that goes away later can still give the continuation its
  // context.
  InstanceCopy copy = source_copy(engine, *effect);
  auto record = std::make_shared<PaymentRecord>(
      ResourceResolver::pay(host, payer, std::move(plan), Dict{{REASON, effect->reason}}));
  // The task shares the record and the copy, because both must last beyond this call.
  if (effect->completed)
    engine.push_task([&engine, effect, record, copy] { after_payment(engine, effect, *record, copy); });
  engine.publish(record->fact(), effect, effect->execution);
}

void register_resource_rules(EngineRules& rules) {
  using EffectKind = RuleEffect::Kind;
  // One handler serves both resource kinds; the difference shows in apply_with, which runs the
  // continuation for RESOURCE_THEN alone.
  auto resource = [](GameEngine& engine, const EffectRef& effect) {
    WF_CHECK(effect->resource_request != nullptr, "A resource effect without a request");
    ResourceRules::resolve(engine, *effect->resource_request, effect, effect->execution);
  };
  rules.dispatch.set(EffectKind::RESOURCE, resource);
  rules.dispatch.set(EffectKind::RESOURCE_THEN, resource);
  rules.dispatch.set(EffectKind::GOLD_GAIN, ResourceRules::gain_gold);
  rules.dispatch.set(EffectKind::PAY_THEN, ResourceRules::pay_then);
  rules.dispatch.set(EffectKind::BALANCE_RESOURCES, ResourceRules::redistribute);
  rules.dispatch.set(EffectKind::EXCHANGE_RESOURCE, ResourceRules::exchange);
  // The last two kinds are registered here but carried out by the life rules.
  rules.dispatch.set(EffectKind::EXECUTE_LIFE, LifeRules::execute);
  rules.dispatch.set(EffectKind::RESTORE_HP, LifeRules::restore_hp);
}

}  // namespace wf
