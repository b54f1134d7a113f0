/*
 * Translates the facts of a settled command into presentation events, one fact at a time and
 * without keeping state. from_fact picks a branch by the fact's kind, reads its data through the
 * tolerant fact_data helpers and builds the event with event_record::make; kinds it does not
 * handle give an empty array. from_facts joins those results in the order of the facts.
 * attribute_gains works apart from facts, by comparing two dictionaries of attributes.
 */
#include "presentation/feedback_events.h"

#include <cmath>

#include "model/values/battle_outcome.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "presentation/event_record.h"
#include "presentation/number_format.h"

namespace wf {

namespace fact_data {

// The pointer leads into data and must not outlive it. Keys that are not strings are passed over.
const Value* find(const Dict& data, std::string_view key) {
  for (const auto& [name, value] : data.entries())
    if (name.is_string() && name.as_string() == key) return &value;
  return nullptr;
}

double real(const Dict& data, std::string_view key, double fallback) {
  const Value* value = find(data, key);
  return value && value->is_number() ? value->as_real() : fallback;
}

bool flag(const Dict& data, std::string_view key) {
  const Value* value = find(data, key);
  return value && value->is_bool() && value->as_bool();
}

Id id(const Dict& data, std::string_view key) {
  const Value* value = find(data, key);
  return value && value->is_string() ? value->as_id() : Id();
}

Value text(const Dict& data, std::string_view key) {
  const Value* value = find(data, key);
  return value && value->is_string() ? *value : Value("");
}

bool text_is(const Dict& data, std::string_view key, std::string_view expected) {
  const Value* value = find(data, key);
  return value && value->is_string() && value->as_string() == expected;
}

}  // namespace fact_data

namespace {

using event_record::make;
using fact_data::flag;
using fact_data::real;
using fact_data::text;
using fact_data::text_is;

// An initializer list would copy the event; this moves it.
Array one(Value event) {
  Array events;
  events.push_back(std::move(event));
  return events;
}

Value life(Value target, const char* words) {
  return make("kind", "life", "target_id", std::move(target), "text", words, "critical", false);
}

// A floating "+0" or "−0" tells of no change: the bar still arrives with the snapshot.
bool floats_above_zero(double amount) {
  return NumberFormat::whole(amount) > 0;
}

Value bar_event(const char* kind, Value target, double amount, bool critical, Value resource, double after,
                double maximum) {
  return make("kind", kind, "target_id", std::move(target), "amount", amount, "critical", critical,
              "resource", std::move(resource), "balance_after", after, "resource_max", maximum);
}

// The hp entry of a resource dictionary such as "paid" or "balances_after".
double hp_entry(const Dict& data, const char* key) {
  const Value* entries = fact_data::find(data, key);
  return entries && entries->is_dict() ? real(entries->as_dict(), "hp") : 0.0;
}

bool enemy_escaped(const Dict& data) {
  const Value* outcome = fact_data::find(data, "outcome");
  if (!outcome) return false;
  // The outcome may arrive as the enum's number or as its name, so both forms are accepted; any
  // other type counts as no escape.
  if (outcome->is_int()) return outcome->as_int() == static_cast<int64_t>(BattleOutcome::ENEMY_ESCAPED);
  return outcome->is_string() && outcome->as_string() == "enemy_escaped";
}

}  // namespace

Array FeedbackEvents::from_fact(const GameFact& fact) {
  const Dict& data = fact.data;
  const Id kind = fact.kind;
  if (kind == GameFact::ACTION_WINDUP_STARTED) return one(life(text(data, "actor_id"), "蓄力"));
  if (kind == GameFact::ACTION_WINDUP_INTERRUPTED) return one(life(text(data, "actor_id"), "打断"));
  if (kind == GameFact::BATTLE_ENDED) {
    if (enemy_escaped(data)) return one(life("enemy", "逃离"));
    return {};
  }
  if (kind == GameFact::DEATH_DEFERRED) return one(life(text(data, "actor_id"), "濒死"));
  if (kind == GameFact::REVIVED) {
    const Value actor = text(data, "actor_id");
    Array events = one(life(actor, "复活"));
    // Only a revival at depth 0 shows its recoveries; a nested one shows the word alone.
    // RESOURCE_RECOVERED below draws the same line.
    if (fact.depth != 0) return events;
    for (const char* resource : {"hp", "mp"}) {
      std::string name(resource);
      double after = real(data, resource);
      // The gain is worked out from two entries, "hp" and "hp_before", and the bar's maximum comes
      // from "hp_max". With hp 40 and hp_before 0 the event carries amount 40 and balance_after
      // 40; with mp 12 and mp_before 12 the gain is 0 and no mp event is made.
      double gained = after - real(data, (name + "_before").c_str());
      if (floats_above_zero(gained))
        events.push_back(
            bar_event("recovery", actor, gained, false, name, after, real(data, (name + "_max").c_str())));
    }
    return events;
  }
  if (kind == GameFact::SEARCH_SUCCEEDED)
    return one(make("kind", "search", "target_id", "player", "tag", text(data, "tag"), "critical", false));
  if (kind == GameFact::DAMAGE_RESOLVED) {
    // Only the miss is told from this fact. Lost hp is told by DAMAGE_DEALT, so an event here for
    // a hit would show it twice.
    if (flag(data, "evaded"))
      return one(make("kind", "miss", "target_id", text(data, "target_id"), "critical", false));
    return {};
  }
  if (kind == GameFact::DAMAGE_DEALT) {
    double loss = real(data, "hp_loss");
    // Written as a negation so that NaN is dropped too. Any positive loss makes an event, without
    // the whole-number test that the losses and recoveries below go through.
    if (!(loss > 0)) return {};
    return one(bar_event("damage", text(data, "target_id"), loss, flag(data, "critical"), "hp",
                         real(data, "target_hp_after"), real(data, "target_hp_max")));
  }
  if (kind == GameFact::RESOURCE_LOST) {
    double actual = real(data, "actual");
    // Losses of other resources make no floating text.
    if (!text_is(data, "resource", "hp") || !floats_above_zero(actual)) return {};
    return one(bar_event("loss", text(data, "target_id"), actual, false, "hp", real(data, "balance_after"),
                         real(data, "resource_max")));
  }
  if (kind == GameFact::COST_PAID) {
    // Here the amounts sit one level deeper, each in a dictionary by resource. A cost without hp
    // reads as 0 and ends at the next line. The payer is the actor, so "actor_id" takes the place
    // of "target_id".
    double paid = hp_entry(data, "paid");
    if (!floats_above_zero(paid)) return {};
    return one(bar_event("loss", text(data, "actor_id"), paid, false, "hp", hp_entry(data, "balances_after"),
                         hp_entry(data, "resource_maxima")));
  }
  if (kind == GameFact::RESOURCE_RECOVERED) {
    double actual = real(data, "actual");
    if (fact.depth != 0 || !floats_above_zero(actual)) return {};
    return one(bar_event("recovery", text(data, "target_id"), actual, flag(data, "critical"),
                         text(data, "resource"), real(data, "balance_after"), real(data, "resource_max")));
  }
  return {};
}

Array FeedbackEvents::from_facts(const std::vector<FactRef>& facts) {
  Array events;
  // Each reference must point at a fact, as it is followed without a check.
  for (const FactRef& fact : facts) {
    Array made = from_fact(*fact);
    for (Value& event : made) events.push_back(std::move(event));
  }
  return events;
}

Array FeedbackEvents::attribute_gains(const Dict& before, const Dict& after) {
  const CalculationRules& rules = CalculationRules::standard();
  Array events;
  for (const auto& [key, value] : after) {
    if (!key.is_string() || !value.is_number()) continue;
    const Value* earlier = before.find(key);
    double reference = earlier && earlier->is_number() ? earlier->as_real() : 0.0;
    double amount = Numeric::difference(value.as_real(), reference);
    // Drops and changes too small to matter are skipped. A value going from 10 to 12.5 gives an
    // amount of 2.5; one that is missing in before and is 3 afterwards gives 3.
    if (amount <= 0 || std::fabs(amount) < 0.00001) continue;
    const CalculationProfile* profile = rules.find(Id(key.as_string()));
    // A key without a calculation profile is skipped, since the stat, label and unit of the event
    // all come from the profile.
    if (!profile) continue;
    events.push_back(make("kind", "attribute", "target_id", "player", "amount", amount, "stat",
                          profile->target, "label", profile->label, "unit", profile->unit, "critical",
                          false));
  }
  return events;
}

}  // namespace wf
