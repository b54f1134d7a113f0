/*
 * Carries one amount of damage through an ordered chain of protections and passes the rest to
 * AttackResolver::finalize. Ordinary damage goes through reductions, stores and limits before
 * immunity, shields and guards, while damage from a debt starts at the guards after its incoming
 * limits. The steps share amount, proposals and cursor in one PendingDamage; a step that takes a
 * payment queues itself, publishes the payment and returns, then resumes at the cursor.
 * after_guards may send the damage round once more with lethal proposals before it ends.
 * DamageProtection holds the arithmetic of caps and shields, writes the records, and also reads
 * and rescales shield balances outside a hit.
 */
#include "battle/pending_damage.h"

#include <algorithm>
#include <cmath>

#include "battle/attack_resolver.h"
#include "battle/damage_debt.h"
#include "battle/report_records.h"
#include "content/kit/names.h"
#include "engine/engine_resource_host.h"
#include "engine/game_engine.h"
#include "model/contexts/content_context.h"
#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"
#include "model/records/resource_request.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/resource_resolver.h"

namespace wf {
namespace {

using Kind = RuleAdjustment::Kind;
using Phase = RuleAdjustment::Phase;
using Ref = PendingDamage::Ref;

using names::GOLD;
using names::HP;
using names::HP_MAX;
using names::IGNORES_IMMUNITY;
using names::MP;
const Id SHIELD_DAMAGE("shield_damage");
const Id SHIELD_DISABLED("shield_disabled");
const Id KIND_IMMUNITY("immunity");
const Id KIND_PAID_IMMUNITY("paid_immunity");
const Id KIND_RESOURCE_GUARD("resource_guard");
const Id KIND_HIT_BARRIER("hit_barrier");
const Id KIND_SHIELD("shield");
const Id INCOMING_CAP("incoming_cap");
const Id OUTGOING_CAP("outgoing_cap");

// Only a boolean true counts; a missing flag or a number such as 1 leaves immunity in force.
bool ignores_immunity(const PendingDamage& pending) {
  const Value& flag = pending.query.get(IGNORES_IMMUNITY);
  return flag.is_bool() && flag.as_bool();
}

// The proposal's source, or null once it is gone. Proposals are gathered
// before the damage lands, and an earlier hit of the same action (another
// part of a merged attack, a step a status added) may break the shield in
// between; a broken shield is removed, so it simply protects nothing more.
ContentInstance* source_of(const GameEngine& engine, const RuleAdjustment& proposal) {
  return engine.state.find_instance(proposal.source_uid.str()).get();
}

// A stored or guard value: absent or not a number reads as 0.
double stored_value(const ContentInstance& source, Id key) {
  const Value* held = source.progress.find(key);
  return held && held->is_number() ? held->as_real() : 0.0;
}

// A shield or barrier budget reads like a stored value, so one whose content has
// not set (or has cleared) it protects nothing instead of stopping the run, and
// the view can always show it.
double budget_balance(const ContentInstance& source, Id key) {
  return Numeric::normalized(stored_value(source, key));
}

// Pays a plan of one resource for the target and answers the record; the caller publishes.
std::shared_ptr<PaymentRecord> pay_one(GameEngine& engine, Id payer, Id resource, double amount, Id reason,
                                       Id source_uid) {
  EngineResourceHost host(engine);
  CostPlan plan;
  plan.add(resource, amount);
  return std::make_shared<PaymentRecord>(ResourceResolver::pay(
      host, payer, std::move(plan), Dict{{"reason", reason}, {"protection_source", source_uid}}));
}

// Reads what the payment record holds rather than what was asked for, so a guard stops only as
// much as was really paid.
double paid_amount(const PaymentRecord& record, Id resource) {
  const Value* paid = record.amounts.find(resource);
  return paid && paid->is_number() ? paid->as_real() : 0.0;
}

}  // namespace

void PendingDamage::start(const Ref& pending) {
  PendingDamage& p = *pending;
  p.ignores_immunity_ = ignores_immunity(p);
  p.amount = AttackRequest::clamp_amount(p.result->after_defense);
  if (p.from_debt) {
    // Passes the field's own list through take_proposals to build kinds_; without that, guard_step
    // would see no guard among the proposals.
    p.take_proposals(std::move(p.proposals));
    // Marks deferral as done, so damage that comes from a debt is not moved into a new debt.
    p.deferred = true;
    p.apply_limits(p.engine.before(p.target_id, Phase::DAMAGE_LIMIT, p.query, p.amount), INCOMING_CAP);
    p.cursor = 0;
    // Immunity and shields are passed over here, yet they still get their turn if the amount
    // proves lethal and after_guards starts the second pass.
    guard_step(pending);
    return;
  }
  // Nothing reads the result's proposals after the commit: the pending damage takes them.
  p.take_proposals(std::move(p.result->damage_adjustments));
  DamageProtection::reduce_and_cap(p);
  // An attack limited to shields neither fills nor empties a store, and turns nothing into
  // healing.
  if (!p.request.shield_only && (p.kinds_.has(Kind::RELEASE_DAMAGE) || p.kinds_.has(Kind::STORE_DAMAGE) ||
                                 p.kinds_.has(Kind::DAMAGE_TO_RECOVERY)))
    p.apply_damage_stores();
  p.apply_limits(p.engine.before(p.actor_id, Phase::DAMAGE_LIMIT, p.query, p.amount, p.execution),
                 OUTGOING_CAP);
  // An actor hitting itself is asked for its limits once, as the attacker, so the same proposals
  // are not gathered twice.
  if (p.target_id != p.actor_id)
    p.apply_limits(p.engine.before(p.target_id, Phase::DAMAGE_LIMIT, p.query, p.amount), INCOMING_CAP);
  enter_protection(pending);
}

// The lowest limit decides: 100 against limits of 60 and 80 becomes 60, with 40 recorded for the
// first and nothing for the second.
void PendingDamage::apply_limits(const RuleAdjustments& limits, Id kind) {
  for (const RuleAdjustment& proposal : limits) {
    if (proposal.kind != Kind::DAMAGE_LIMIT) continue;
    const double limited = std::min(amount, Numeric::normalized(proposal.efficiency));
    if (limited < amount) DamageProtection::record(*this, proposal, amount - limited, kind);
    amount = std::max(0.0, limited);
  }
}

// Works in list order, each step on the amount the one before left. With 50 incoming and 30
// stored, a release makes 80; a store after it takes all 80 and leaves 0.
void PendingDamage::apply_damage_stores() {
  for (const RuleAdjustment& proposal : proposals) {
    if (proposal.kind == Kind::RELEASE_DAMAGE) {
      ContentInstance* source = source_of(engine, proposal);
      if (!source) continue;
      amount = AttackRequest::clamp_amount(amount + stored_value(*source, proposal.budget_key));
      // Emptied as soon as it is added, so the same stored damage is not released again by a later
      // proposal or hit.
      source->edit_progress().set(proposal.budget_key, 0.0);
    } else if (proposal.kind == Kind::STORE_DAMAGE) {
      ContentInstance* source = source_of(engine, proposal);
      if (!source) continue;
      source->edit_progress().set(
          proposal.budget_key,
          AttackRequest::clamp_amount(stored_value(*source, proposal.budget_key) + amount));
      amount = 0;
    } else if (proposal.kind == Kind::DAMAGE_TO_RECOVERY) {
      // The whole remaining amount becomes healing for the target. It is only queued here, so the
      // target's hit points do not change within this loop.
      ResourceRequest healing(amount, HP, target_id);
      healing.by(target_id);
      healing.reason = Id("converted_damage");
      healing.skip_adjustments = true;
      EffectList effects{RuleEffect::resource_change(healing)};
      GameEngine::assign_origin(effects, proposal.source_uid.str(), target_id,
                                cause ? cause->ancestry : std::vector<std::string>{});
      engine.enqueue(effects);
      amount = 0;
    }
  }
}

// Runs for the first pass and again for the lethal one. When the engine takes the continuation,
// this call returns and the function later starts again from its top, so nothing may change the
// damage before that point.
void PendingDamage::enter_protection(const Ref& pending) {
  PendingDamage& p = *pending;
  // The continuation is made only when luck facts wait ahead of it.
  if (p.engine.pending_luck_count() > 0 &&
      p.engine.resume_after_checks([pending] { enter_protection(pending); }))
    return;
  if (!p.ignores_immunity_ && p.kinds_.has(Kind::IMMUNITY)) {
    for (const RuleAdjustment& proposal : p.proposals) {
      if (!(p.amount > 0)) break;
      if (proposal.kind != Kind::IMMUNITY) continue;
      // The first success sets the amount to 0 and ends the loop, so later immunities are not
      // rolled. A chance of 1.3 is rolled as 1.
      if (p.engine.roll(std::clamp(proposal.chance, 0.0, 1.0))) {
        p.result->immune = true;
        // Recorded before the amount is cleared, because add_protection drops a stopped amount of
        // 0.
        DamageProtection::record(p, proposal, p.amount, KIND_IMMUNITY);
        p.amount = 0;
      }
    }
  }
  // The paid immunities and the guards share one cursor, so each walk has to start from 0.
  p.cursor = 0;
  paid_immunity_step(pending);
}

void PendingDamage::paid_immunity_step(const Ref& pending) {
  PendingDamage& p = *pending;
  if (!p.ignores_immunity_ && p.kinds_.has(Kind::PAID_IMMUNITY)) {
    while (p.amount > 0 && p.cursor < p.proposals.size()) {
      // The cursor moves on before the kind is checked, so a resumed step goes on with the next
      // proposal and does not charge this one twice.
      if (p.proposals[p.cursor++].kind != Kind::PAID_IMMUNITY) continue;
      // Copied out of the list, so it stays valid whatever happens to the proposals during the
      // calls below.
      const RuleAdjustment proposal = p.proposals[p.cursor - 1];
      CostPlan plan;
      plan.add(proposal.resource, proposal.details().immunity_cost);
      // An offer the target cannot afford costs nothing and the next one is tried.
      if (!ResourceResolver::can_pay(EngineResourceHost(p.engine), p.target_id, plan)) continue;
      auto payment = pay_one(p.engine, p.target_id, proposal.resource, proposal.details().immunity_cost,
                             Id("damage_immunity"), proposal.source_uid);
      DamageProtection::record(p, proposal, p.amount, KIND_PAID_IMMUNITY);
      p.result->immune = true;
      p.amount = 0;
      // The continuation is queued before the payment is published, so that reactions to the
      // payment can come first. On resuming, the amount is 0 and the step falls through to the
      // shields and guards, which then have nothing to stop.
      p.engine.push_task([pending] { paid_immunity_step(pending); });
      p.engine.publish(payment->fact(), p.cause);
      return;
    }
  }
  DamageProtection::absorb_with_shields(p);
  p.cursor = 0;
  guard_step(pending);
}

void PendingDamage::guard_step(const Ref& pending) {
  PendingDamage& p = *pending;
  // Damage left over by the shields is dropped here, so no guard pays for it and none goes on to
  // the hit points.
  if (p.request.shield_only) p.amount = 0;
  while (p.amount > 0 && p.kinds_.has(Kind::RESOURCE_GUARD) && p.cursor < p.proposals.size()) {
    if (p.proposals[p.cursor++].kind != Kind::RESOURCE_GUARD) continue;
    const RuleAdjustment proposal = p.proposals[p.cursor - 1];
    proposal.check_guard();
    const ActorState& target = p.engine.state.actor(p.target_id);
    double guardable = p.amount;
    // Only damage above a share of maximum hit points can be guarded: with a maximum of 200, a
    // threshold of 0.25 and 80 damage, 50 passes and 30 is guardable.
    if (proposal.details().guard_threshold > 0)
      guardable = Numeric::difference(
          guardable, Numeric::product(target.stats.value(HP_MAX), proposal.details().guard_threshold));
    if (!(guardable > 0)) continue;
    const double balance =
        ResourceResolver::balance(EngineResourceHost(p.engine), p.target_id, proposal.resource);
    // Efficiency is damage stopped per unit paid. At 2, guarding 30 needs 15; a balance of 10 pays
    // 10 and stops 20.
    double paid = std::min(balance, guardable / proposal.efficiency);
    // A guard with a budget key is also held to what its source has stored, and is skipped once
    // the source is gone; a guard without one is held only by the resource balance.
    if (!proposal.budget_key.empty()) {
      ContentInstance* source = source_of(p.engine, proposal);
      if (!source) continue;
      paid = std::min(paid, stored_value(*source, proposal.budget_key));
      source->edit_progress().set(proposal.budget_key,
                                  Numeric::difference(stored_value(*source, proposal.budget_key), paid));
    }
    if (!(paid > 0)) continue;
    auto payment =
        pay_one(p.engine, p.target_id, proposal.resource, paid, Id("damage_guard"), proposal.source_uid);
    // Capped by the remaining amount, so rounding in the division and multiplication cannot stop
    // more damage than there is.
    const double stopped =
        std::min(p.amount, Numeric::product(paid_amount(*payment, proposal.resource), proposal.efficiency));
    DamageProtection::record(p, proposal, stopped, KIND_RESOURCE_GUARD);
    p.amount = std::max(0.0, p.amount - stopped);
    // Resumes behind this guard, so several guards can pay in turn, each measured against the
    // amount the earlier ones left.
    p.engine.push_task([pending] { guard_step(pending); });
    p.engine.publish(payment->fact(), p.cause);
    return;
  }
  after_guards(pending);
}

void PendingDamage::after_guards(const Ref& pending) {
  PendingDamage& p = *pending;
  // Set even when nothing is deferred, so the pass after the lethal check cannot defer damage.
  if (!p.deferred) {
    p.deferred = true;
    if (p.kinds_.has(Kind::DEFER_DAMAGE))
      for (const RuleAdjustment& proposal : p.proposals) {
        if (!(p.amount > 0)) break;
        if (proposal.kind != Kind::DEFER_DAMAGE) continue;
        // Each deferral takes its share of what is left: two of 0.5 turn 100 into 50 and then 25,
        // with 75 moved to debts.
        const double moved = AttackRequest::clamp_amount(Numeric::product(p.amount, proposal.efficiency));
        DamageDebt::add(p.engine, moved, p.actor_id, p.target_id, p.query, proposal, p.cause);
        p.amount = std::max(0.0, p.amount - moved);
      }
  }
  // Damage equal to the current hit points already counts as lethal: 30 against 30 starts the
  // second pass, 29 does not.
  if (!p.lethal_done && p.result->hit && p.amount > 0 && p.amount >= p.engine.state.actor(p.target_id).hp) {
    // Set before going round again; without it, an amount that stays lethal would loop here
    // without end.
    p.lethal_done = true;
    // Replaces the earlier proposals, so the second pass tries only those gathered for the lethal
    // phase.
    p.take_proposals(p.engine.before(p.target_id, Phase::LETHAL, p.query, p.amount));
    enter_protection(pending);
    return;
  }
  AttackResolver::finalize(p);
}

// Protections.

void DamageProtection::reduce_and_cap(PendingDamage& pending) {
  static const Id STATS[] = {Id("final_damage_reduction"), Id("damage_cap_ratio"), Id("damage_cap_flat")};
  const ActorState& target = pending.engine.state.actor(pending.target_id);
  // Most damage lists carry no term for these stats: one look spares three searches.
  const bool terms = RuleAdjustment::aims_at_any(pending.proposals, {STATS[0], STATS[1], STATS[2]});
  Dict& record = pending.result->defense_record.edit();
  for (size_t i = 0; i < 3; ++i) {
    const Id stat = STATS[i];
    const std::vector<ValueModifier> extra =
        terms ? RuleAdjustment::terms_for(pending.proposals, stat) : std::vector<ValueModifier>();
    // Evaluated ahead of the check below, so the defense record gets its explanation even when the
    // stat changes nothing.
    const double value = std::max(
        0.0, Numeric::normalized(pending.engine.report_records.explain_into(record, stat, target.stats, stat,
                                                                            pending.query, extra)));
    // A value of 0 means there is no cap, not a cap at 0.
    if (value == 0 || !(pending.amount > 0)) continue;
    double next = pending.amount;
    if (i == 0) next = std::max(0.0, pending.amount - value);
    if (i == 1) next = std::min(pending.amount, Numeric::product(target.stats.value(HP_MAX), value));
    if (i == 2) next = std::min(pending.amount, value);
    // Both caps are recorded under the same kind, so the stat passed as attribute is what tells
    // them apart.
    add_protection(pending, pending.amount - next, Id(i == 0 ? "final_reduction" : "damage_cap"), "", Id(),
                   stat);
    pending.amount = next;
  }
}

void DamageProtection::absorb_with_shields(PendingDamage& pending) {
  GameEngine& engine = pending.engine;
  const ProposalKinds& kinds = pending.proposal_kinds();
  if (!kinds.has(Kind::HIT_BARRIER) && !kinds.has(Kind::SHIELD)) return;
  if (pending.request.ignore_shields ||
      engine.state.actor(pending.target_id).stats.value(SHIELD_DISABLED) > 0)
    return;
  bool written = false;
  // All barriers come before any shield, whatever the list order, so a hit stopped by a barrier
  // leaves the shields whole.
  for (const Kind kind : {Kind::HIT_BARRIER, Kind::SHIELD}) {
    for (const RuleAdjustment& proposal : pending.proposals) {
      if (!(pending.amount > 0)) break;
      if (proposal.kind != kind) continue;
      ContentInstance* source = source_of(engine, proposal);
      if (!source) continue;
      const double balance = budget_balance(*source, proposal.budget_key);
      if (!(balance > 0)) continue;
      // The factor comes from the attacker's stats: above 1, each point of damage uses up more of
      // the shield; below 1, less.
      const double factor =
          std::max(0.0, Numeric::normalized(engine.state.actor(pending.actor_id)
                                                .stats.evaluate(SHIELD_DAMAGE, 1.0, pending.query, {}, false)
                                                .result));
      const bool barrier = kind == Kind::HIT_BARRIER;
      // A barrier stops the whole remaining amount for one charge. A shield also stops all of it
      // when the factor is 0, where a division would fail, or when its balance is infinite.
      double stopped = pending.amount;
      if (!barrier && factor > 0 && std::isfinite(balance))
        stopped = std::min(balance / factor, pending.amount);
      double spent = 1.0;
      // A balance of 30 and a factor of 2 against 40 damage stops 15, spends 30 and lets 25
      // through. An infinite factor stops nothing but still spends the whole finite balance.
      if (!barrier)
        spent = std::isinf(factor) && std::isfinite(balance) ? balance : Numeric::product(stopped, factor);
      const double after = Numeric::difference(balance, spent);
      source->edit_progress().set(proposal.budget_key, after);
      written = true;
      // Called before the amount is lowered, and adds no record when the shield broke without
      // stopping anything.
      record(pending, proposal, stopped, barrier ? KIND_HIT_BARRIER : KIND_SHIELD, after);
      pending.amount = std::max(0.0, pending.amount - stopped);
      // The fact joins the pending list behind the record of the damage this shield stopped, and
      // is not published while the proposals are still being walked.
      if (after <= 0)
        pending.facts.push_back(std::make_shared<GameFact>(
            GameFact::SHIELD_BROKEN, Dict{{"actor_id", pending.actor_id},
                                          {"target_id", pending.target_id},
                                          {"shield_uid", proposal.source_uid},
                                          {"shield_id", proposal.source_definition_id},
                                          {"shield_kind", static_cast<int64_t>(kind)}}));
    }
  }
  // One rebuild after the loops covers all changed balances; it is skipped when no shield or
  // barrier was spent.
  if (written) engine.rebuild();
}

void DamageProtection::record(PendingDamage& pending, const RuleAdjustment& proposal, double stopped, Id kind,
                              std::optional<double> balance) {
  add_protection(pending, stopped, kind, proposal.source_uid.str(), proposal.source_definition_id, Id(),
                 balance);
}

void DamageProtection::add_protection(PendingDamage& pending, double stopped, Id kind,
                                      const std::string& source_uid, Id definition_id, Id attribute,
                                      std::optional<double> balance) {
  // Written as a negation so that NaN is turned away along with 0 and negative amounts.
  if (!(stopped > 0)) return;
  // Sized for every optional key, so that none regrows the record or the fact's data.
  Dict entry;
  entry.reserve(6);
  entry.append("source_uid", source_uid);
  entry.append("definition_id", definition_id.str());
  if (!attribute.empty()) entry.append("attribute", attribute.str());
  entry.append("kind", kind);
  entry.append("prevented", stopped);
  if (balance) entry.append("balance_after", *balance);
  pending.result->protections.push_back(std::move(entry));

  // The fact carries the same values as the entry, with the two actors added. A new key belongs in
  // both, and in the reserved counts of 6 and 8.
  Dict data;
  data.reserve(8);
  data.append("actor_id", pending.actor_id);
  data.append("target_id", pending.target_id);
  data.append("prevented", stopped);
  data.append("protection_source", source_uid);
  data.append("protection_definition_id", definition_id.str());
  data.append("protection_kind", kind);
  if (!attribute.empty()) data.append("protection_attribute", attribute.str());
  if (balance) data.append("balance_after", *balance);
  pending.facts.push_back(std::make_shared<GameFact>(GameFact::DAMAGE_PREVENTED, std::move(data)));
}

// Shield balances of an actor's standing sources.

namespace {

// Finds an actor's shields without a hit, by selecting its damage-phase sources with the actor as
// both attacker and target. Sources without a definition and budgets of other kinds are passed
// over.
template <typename Visit>
void visit_budgets(GameEngine& engine, Id actor_id, Visit&& visit) {
  const PhaseSources sources = engine.rule_index.select_phase_sources(
      engine.registry, actor_id, Phase::DAMAGE, Query{{"actor_id", actor_id}, {"target_id", actor_id}},
      nullptr, {});
  for (const PhaseSource& source : sources) {
    if (!source.definition) continue;
    const ContentContext context(*source.instance, engine.build(actor_id));
    for (const RuleAdjustment& budget : source.definition->shield_budgets(context)) {
      if (budget.kind != Kind::SHIELD && budget.kind != Kind::HIT_BARRIER) continue;
      visit(*source.instance, budget);
    }
  }
}

}  // namespace

Dict DamageProtection::shield_values(GameEngine& engine, Id actor_id) {
  double amount = 0;
  int64_t hits = 0;
  // Uses the same test as absorb_with_shields, so disabled shields show as 0 although their stored
  // balances are kept.
  if (engine.state.actor(actor_id).stats.value(SHIELD_DISABLED) <= 0) {
    visit_budgets(engine, actor_id, [&](ContentInstance& source, const RuleAdjustment& budget) {
      // Floored at 0, so a negative balance in one source does not reduce what the others show.
      const double balance = std::max(0.0, budget_balance(source, budget.budget_key));
      if (budget.kind == Kind::SHIELD)
        amount = Numeric::sum(amount, balance);
      else
        hits += Numeric::whole(balance);
    });
  }
  return Dict{{"amount", amount}, {"hits", hits}};
}

void DamageProtection::clear(GameEngine& engine, Id actor_id) {
  // Clearing is scaling by 0 with the barriers included.
  rescale_balances(engine, actor_id, 0.0, true);
}

void DamageProtection::scale(GameEngine& engine, Id actor_id, double factor) {
  rescale_balances(engine, actor_id, factor, false);
}

void DamageProtection::rescale_balances(GameEngine& engine, Id actor_id, double factor,
                                        bool include_hit_barriers) {
  bool changed = false;
  visit_budgets(engine, actor_id, [&](ContentInstance& source, const RuleAdjustment& budget) {
    // Scaling leaves barriers alone because their balance counts hits: halving a single charge
    // would leave 0.5 of a hit.
    if (budget.kind == Kind::HIT_BARRIER && !include_hit_barriers) return;
    const double balance = budget_balance(source, budget.budget_key);
    // Nothing is written for a balance of 0, so a source that has not set its budget does not gain
    // an entry.
    if (balance == 0) return;
    const double scaled = Numeric::product(balance, factor);
    // A shield of 80 scaled by 0.5 becomes 40 and calls for a rebuild; a factor of 1 changes
    // nothing and spares it.
    if (scaled != balance) changed = true;
    source.edit_progress().set(budget.budget_key, scaled);
  });
  if (changed) engine.rebuild();
}

}  // namespace wf
