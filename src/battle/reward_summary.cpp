/*
 * Keeps the reward record held in the battle state, building it through one shared accumulator,
 * Summary. While grants wait, each capture projects them afresh and overwrites the record with
 * pending set. Once no grant waits, the next capture that finds pending still true replaces the
 * estimate with totals from the facts it is handed, and clears the flag. Reading a stored record
 * back goes through the same accumulator, so its entries take the same shape as captured ones.
 */
#include "battle/reward_summary.h"

#include "battle/battle_controller.h"
#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/experience_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/value_modifier.h"
#include "platform/record.h"
#include "run/reward_grant.h"
#include "stats/resource_rules.h"

namespace wf {
namespace {

using names::PLAYER;

struct Summary {
  Summary(Id enemy, bool projected) : enemy_id(enemy), pending(projected) {}

  Id enemy_id;
  bool pending = false;
  double gold = 0.0;
  double experience = 0.0;
  Array received;
  Array growth;

  // Keeps one entry per id, in the order ids first came: 2 and then 3 of the same id leave a
  // single entry of 5.
  void receive(const std::string& id, int64_t quantity) {
    for (Value& entry : received) {
      Dict& item = entry.as_dict();
      if (item.at("id").as_string() != id) continue;
      item.set("quantity", item.at("quantity").as_int() + quantity);
      return;
    }
    received.push_back(Dict{{"id", id}, {"quantity", quantity}});
  }
  // Entries are appended and not merged, so two gains of one stat stay two rows. Without a
  // modifier the key is left out altogether, which is what from_record tests for.
  void grow(Id stat, double amount, const ValueModifier* modifier = nullptr) {
    Dict entry{{"stat", stat}, {"amount", amount}};
    if (modifier != nullptr) entry.set("modifier", modifier->to_record());
    growth.push_back(std::move(entry));
  }
  Dict to_record() const {
    return Dict{{"enemy_id", enemy_id},     {"pending", pending},   {"gold", gold},
                {"experience", experience}, {"received", received}, {"growth", growth}};
  }
};

// What the waiting grants would give now, estimated without drawing.
Summary project(GameEngine& engine, Id enemy_id) {
  Summary summary(enemy_id, true);
  for (const Dict& record : engine.state.battle.pending_rewards) {
    EffectRef grant;
    // A record that does not unpack is left out of the estimate; the other grants still count.
    if (RewardGrant::unpack(record, grant) != Err::OK) continue;
    switch (grant->kind) {
      case RuleEffect::Kind::GOLD_GAIN:
        summary.gold += ResourceRules::gold_income(engine, grant->amount, *grant);
        break;
      case RuleEffect::Kind::EXPERIENCE:
        summary.experience += ExperienceRules::experience_amount(engine, *grant, true);
        break;
      case RuleEffect::Kind::GROW_STAT:
        for (const auto& [stat, gain] : ContentExecutor::primary_gains(engine, *grant, true))
          summary.grow(stat, gain);
        break;
      case RuleEffect::Kind::GROW_MODIFIER:
        if (grant->modifier) {
          // The computed amount goes into a copy, leaving the grant's own modifier as it was. The
          // entry's amount and its modifier's amount are then the same figure.
          ValueModifier term = *grant->modifier;
          term.amount =
              ContentExecutor::growth_amount(engine, *grant, term.target, term.pool, term.amount, true);
          summary.grow(term.target, term.amount, &term);
        }
        break;
      case RuleEffect::Kind::ACQUIRE:
        summary.receive(grant->definition_id.str(), grant->count);
        break;
      default:
        break;
    }
  }
  return summary;
}

// A missing or non-numeric value counts as 0, so an incomplete fact adds nothing to a total.
double number(const Dict& data, const char* key) {
  const Value* value = data.find(key);
  return value != nullptr && value->is_number() ? value->as_real() : 0.0;
}

// What the claim's facts report, for the summary's enemy or the courtyard.
Summary received(GameEngine& engine, Id enemy_id, const std::vector<FactRef>& facts) {
  Summary summary(enemy_id, false);
  const Id courtyard = engine.state.courtyard.definition_id;
  for (const FactRef& fact : facts) {
    const Dict& data = fact->data;
    const Value* actor = data.find("actor_id");
    const Value* origin = data.find("reward_origin");
    if (actor == nullptr || !actor->is_string() || actor->as_string() != PLAYER.str()) continue;
    if (origin == nullptr || !origin->is_string() || origin->as_string().empty()) continue;
    const Id from(origin->as_string());
    // Empty origins are already ruled out above, so a summary with no enemy id collects courtyard
    // rewards alone.
    if (from != enemy_id && (courtyard.empty() || from != courtyard)) continue;
    if (fact->kind == GameFact::GOLD_GAINED) {
      summary.gold += number(data, "amount");
    } else if (fact->kind == GameFact::EXPERIENCE_GAINED) {
      summary.experience += number(data, "amount");
    } else if (fact->kind == GameFact::STAT_GAINED) {
      const Value* stat = data.find("stat");
      const Value* modifier = data.find("modifier");
      ValueModifier term;
      // A modifier that does not read back is dropped, but the growth row keeps its stat and
      // amount.
      const bool has_term = modifier != nullptr && ValueModifier::from_record(*modifier, term) == Err::OK;
      summary.grow(Id(stat != nullptr && stat->is_string() ? stat->as_string() : ""), number(data, "amount"),
                   has_term ? &term : nullptr);
    } else if (fact->kind == GameFact::REWARD_OFFERED || fact->kind == GameFact::ACQUIRED) {
      // A fact without an integer quantity counts as one item; one without a string id is skipped.
      const Value* id = data.find("id");
      const Value* quantity = data.find("quantity");
      if (id != nullptr && id->is_string())
        summary.receive(id->as_string(), quantity != nullptr && quantity->is_int() ? quantity->as_int() : 1);
    }
  }
  return summary;
}

}  // namespace

void RewardSummary::capture(GameEngine& engine, const std::vector<FactRef>& facts) {
  BattleState& battle = engine.state.battle;
  if (!battle.pending_rewards.empty()) {
    const EnemyDefinition* encounter = BattleController::encounter_definition(engine);
    battle.reward_summary = project(engine, encounter ? encounter->id : Id()).to_record();
    return;
  }
  const Value* pending = battle.reward_summary.find("pending");
  // This lets the claim be recorded once: the record written below has pending false, so later
  // captures return here and keep the totals. An empty record has no such key and returns too.
  if (pending == nullptr || !pending->is_bool() || !pending->as_bool()) return;
  // The enemy comes from the projected record, so the claim is matched to the enemy the estimate
  // was made for.
  const Id enemy_id(battle.reward_summary.at("enemy_id").as_string());
  battle.reward_summary = received(engine, enemy_id, facts).to_record();
}

// out is written only on success; a failed read leaves the caller's value untouched.
Err RewardSummary::from_record(const Value& record, Dict& out) {
  if (record.is_dict() && record.as_dict().empty()) {
    out = Dict();
    return Err::OK;
  }
  RecordReader r(record);
  const Id enemy_id = r.id("enemy_id");
  Summary summary(enemy_id, r.boolean("pending"));
  summary.gold = r.real("gold");
  summary.experience = r.real("experience");
  const Array& items = r.array("received");
  const Array& growth = r.array("growth");
  if (!r.ok()) return Err::INVALID_DATA;
  for (const Value& entry : items) {
    RecordReader item(entry);
    const std::string& id = item.string("id");
    const int64_t quantity = item.integer("quantity");
    if (!item.ok()) return Err::INVALID_DATA;
    summary.receive(id, quantity);
  }
  for (const Value& entry : growth) {
    RecordReader g(entry);
    const Id stat = g.id("stat");
    const double amount = g.real("amount");
    if (!g.ok()) return Err::INVALID_DATA;
    ValueModifier term;
    const bool has_term = g.has("modifier");
    // Stricter than the reading of facts: here a malformed modifier rejects the whole record.
    if (has_term && ValueModifier::from_record(g.value("modifier"), term) != Err::OK)
      return Err::INVALID_DATA;
    summary.grow(stat, amount, has_term ? &term : nullptr);
  }
  out = summary.to_record();
  return Err::OK;
}

}  // namespace wf
