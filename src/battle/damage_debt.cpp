/*
 * Turns a postponed hit into a plain dictionary in the run state, and back into damage once its
 * clock count is reached. One shared test decides which entries are due; settle() takes those out
 * and commit() rebuilds request, result, cause and query from the stored fields to start a
 * PendingDamage. Missing or mistyped fields fall back to zero, an empty id or an empty query.
 * Scaling and totals work on the same array without consulting the clock.
 */
#include "battle/damage_debt.h"

#include <algorithm>
#include <vector>

#include "battle/attack_resolver.h"
#include "battle/pending_damage.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/values/numeric.h"

namespace wf {
namespace {

using Unit = GameClock::Unit;

using names::AMOUNT;
using names::TARGET_ID;
using names::UNIT;
const Id DUE("due");

// Debts come back from saves: read every field defensively.
double real_of(const Dict& debt, Id key) {
  const Value* value = debt.find(key);
  return value && value->is_number() ? Numeric::normalized(value->as_real()) : 0.0;
}

int64_t int_of(const Dict& debt, Id key) {
  const Value* value = debt.find(key);
  if (!value || !value->is_number()) return 0;
  return value->is_int() ? value->as_int() : Numeric::whole(value->as_real());
}

Id id_of(const Dict& debt, Id key) {
  const Value* value = debt.find(key);
  return value && value->is_string() ? value->as_id() : Id();
}

// Compares with <=, so a debt whose exact count was passed over still falls due. With the clock at
// 3 and a duration of 2, add() stores 5: at 4 the debt waits, at 5 or later it is due. An entry
// that is not a dictionary is not due even for BATTLE.
bool due(const GameEngine& engine, const Value& entry, Unit unit) {
  if (!entry.is_dict()) return false;
  if (unit == Unit::BATTLE) return true;
  const Dict& debt = entry.as_dict();
  return int_of(debt, UNIT) == static_cast<int64_t>(unit) &&
         int_of(debt, DUE) <= engine.state.clock.current(unit);
}

}  // namespace

// The due count is absolute and belongs to the proposal's own clock unit, so the unit has to be
// stored beside it. Query, source and ancestry are written as a record and text.
void DamageDebt::add(GameEngine& engine, double amount, Id actor_id, Id target_id, const Query& query,
                     const RuleAdjustment& proposal, const EffectRef& cause) {
  Array ancestry;
  if (cause)
    for (const std::string& uid : cause->ancestry) ancestry.push_back(uid);
  engine.state.scheduled_damage.push_back(
      Dict{{"amount", amount},
           {"actor_id", actor_id},
           {"target_id", target_id},
           {"unit", static_cast<int64_t>(proposal.details().clock_unit)},
           {"due", engine.state.clock.current(proposal.details().clock_unit) + proposal.details().duration},
           {"query", query.to_record()},
           {"source_uid", proposal.source_uid.str()},
           {"ancestry", std::move(ancestry)}});
}

bool DamageDebt::has_due(const GameEngine& engine, Unit unit) {
  for (const Value& entry : engine.state.scheduled_damage)
    if (due(engine, entry, unit)) return true;
  return false;
}

void DamageDebt::settle(GameEngine& engine, Unit unit) {
  // The due debts leave the state before their commits are pushed, so none is settled twice and a
  // debt added by a commit is not overwritten. With A and B due and C not, the state keeps C, and
  // B lands before A.
  const Array snapshot = engine.state.scheduled_damage;
  Array kept;
  std::vector<Dict> settled;
  for (const Value& entry : snapshot) {
    if (due(engine, entry, unit))
      settled.push_back(entry.as_dict());
    else
      kept.push_back(entry);
  }
  engine.state.scheduled_damage = std::move(kept);
  for (Dict& debt : settled) engine.push_task([&engine, debt = std::move(debt)] { commit(engine, debt); });
}

void DamageDebt::commit(GameEngine& engine, const Dict& debt) {
  const Id target_id = id_of(debt, TARGET_ID);
  const ActorState* target = engine.state.find_actor(target_id);
  // settle() has already removed the debt, so it lapses if the target is gone or dead.
  if (!target || !target->alive) return;
  AttackRequest request(real_of(debt, AMOUNT));
  request.amount = AttackRequest::clamp_amount(request.amount);
  request.as_additional(Id("delayed_damage"));
  request.delivery = Id("deferred");
  request.can_lifesteal = false;

  auto result = std::make_shared<AttackResult>();
  result->hit = true;
  result->after_defense = request.amount;
  result->target_id = target_id;

  auto cause = std::make_shared<RuleEffect>();
  const Value* source = debt.find("source_uid");
  if (source && source->is_string()) cause->source_uid = source->as_string();
  if (const Value* ancestry = debt.find("ancestry"); ancestry && ancestry->is_array())
    for (const Value& uid : ancestry->as_array())
      if (uid.is_string()) cause->ancestry.push_back(uid.as_string());

  // A record that fails to read leaves this query empty, and the damage is started all the same.
  Query query;
  if (const Value* stored = debt.find("query"); stored) {
    Query read;
    if (Query::from_record(*stored, read) == Err::OK) query = std::move(read);
  }
  // The stored query still describes the original attack. These overrides must follow the read,
  // which would otherwise bring the old answers back.
  query.erase(Id("merged_attack"));
  query.set("delivery", request.delivery)
      .set("is_attack", false)
      .set("normal_attack", false)
      .set("normal_attack_effects", false);

  auto pending = std::make_shared<PendingDamage>(engine, request, result, id_of(debt, Id("actor_id")),
                                                 target_id, std::move(query), cause, nullptr);
  pending->from_debt = true;
  PendingDamage::start(pending);
}

void DamageDebt::scale_debts(GameState& state, Id actor_id, double factor) {
  Array& debts = state.scheduled_damage;
  // Walks from the end because an erase shifts only entries already visited. A debt of 40 becomes
  // 20 under a factor of 0.5.
  for (size_t i = debts.size(); i-- > 0;) {
    if (!debts[i].is_dict() || id_of(debts[i].as_dict(), TARGET_ID) != actor_id) continue;
    if (factor == 0) {
      debts.erase(debts.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    debts[i].as_dict().set(AMOUNT, Numeric::product(real_of(debts[i].as_dict(), AMOUNT), factor));
  }
}

double DamageDebt::pending(const GameState& state, Id actor_id) {
  // Read by every context snapshot: compares the text rather than interning it.
  double total = 0;
  for (const Value& entry : state.scheduled_damage) {
    if (!entry.is_dict()) continue;
    const Value* target = entry.as_dict().find(TARGET_ID);
    if (target && target->is_string() && target->as_string() == actor_id.str())
      total = Numeric::sum(total, real_of(entry.as_dict(), AMOUNT));
  }
  return total;
}

void DamageDebt::pending_by_actor(const GameState& state, std::span<double> totals) {
  std::fill(totals.begin(), totals.end(), 0.0);
  // Tolerates a span of another length: surplus totals stay 0, and actors beyond the span are left
  // out.
  const size_t count = std::min(totals.size(), state.actors.size());
  for (const Value& entry : state.scheduled_damage) {
    if (!entry.is_dict()) continue;
    const Dict& debt = entry.as_dict();
    const Value* target = debt.find(TARGET_ID);
    if (!target || !target->is_string()) continue;
    const std::string& text = target->as_string();
    for (size_t i = 0; i < count; ++i) {
      const std::string& actor = state.actors[i]->id.str();
      // A target kept as an id reads as that id's interned text itself.
      if (&text == &actor || text == actor) totals[i] = Numeric::sum(totals[i], real_of(debt, AMOUNT));
    }
  }
}

}  // namespace wf
