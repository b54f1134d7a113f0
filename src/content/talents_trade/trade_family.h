// What the trade talents' hooks share: reading the facts of payments and
// trades, and returning a threshold's crossings with what they produce.
#pragma once

#include <utility>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "model/records/game_fact.h"

namespace wf::content::talents_trade {

inline Id id_in(const Dict& data, Name key) {
  const Value* value = data.find(key.id());
  return value && value->is_string() ? value->as_id() : Id();
}

// The gold a "cost_paid" took, whoever paid it.
inline double paid_gold(const GameFact& fact) {
  const Value* paid = fact.data.find(Id("paid"));
  return paid && paid->is_dict() ? real_in(paid->as_dict(), "gold") : 0.0;
}

// The crossings' progress write first, then what the hook adds for them.
inline EffectList after(Crossings crossings, EffectList more) {
  for (EffectRef& effect : more) crossings.effects.push_back(std::move(effect));
  return std::move(crossings.effects);
}

inline double times(const Crossings& crossings) {
  return static_cast<double>(crossings.count);
}

}  // namespace wf::content::talents_trade
