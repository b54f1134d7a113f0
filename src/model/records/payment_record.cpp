#include "model/records/payment_record.h"

#include <array>
#include <string_view>

#include "model/records/game_fact.h"

namespace wf {

namespace {

Array dict_list(const std::vector<Dict>& dicts) {
  return Array(dicts.begin(), dicts.end());
}

// The payment's own keys, in the order a new fact gets them.
enum OwnKey : size_t { ACTOR, TARGET, PAID, BALANCES, MAXIMA, PROGRESS, CONVERSIONS, REASON, OWN_KEY_COUNT };
constexpr std::array<std::string_view, OWN_KEY_COUNT> OWN_KEY_NAMES = {
    "actor_id",      "target_id",        "paid",  "balances_after", "resource_maxima",
    "progress_paid", "cost_conversions", "reason"};

// The own key that a details key is, or OWN_KEY_COUNT. The names differ in
// length, so the length picks the one name to compare.
size_t own_key_of(const Key& key) {
  if (!key.is_string()) return OWN_KEY_COUNT;
  const std::string& text = key.as_string();
  for (size_t own = 0; own < OWN_KEY_COUNT; ++own)
    if (text.size() == OWN_KEY_NAMES[own].size()) return text == OWN_KEY_NAMES[own] ? own : OWN_KEY_COUNT;
  return OWN_KEY_COUNT;
}

constexpr bool own_key_lengths_differ() {
  for (size_t a = 0; a < OWN_KEY_COUNT; ++a)
    for (size_t b = 0; b < a; ++b)
      if (OWN_KEY_NAMES[a].size() == OWN_KEY_NAMES[b].size()) return false;
  return true;
}
static_assert(own_key_lengths_differ());

// The details keep their keys and order: an own key they hold is overwritten
// in place, any other is appended. One scan finds them, as a lookup per key
// would index a dictionary this large.
FactRef cost_paid(Dict data, const PaymentRecord& payment) {
  std::array<ptrdiff_t, OWN_KEY_COUNT> at;
  at.fill(-1);
  const std::vector<Dict::Entry>& entries = data.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t own = own_key_of(entries[i].first);
    if (own < OWN_KEY_COUNT && at[own] < 0) at[own] = static_cast<ptrdiff_t>(i);
  }
  auto put = [&](OwnKey own, Value value) {
    if (at[own] >= 0)
      (data.begin() + at[own])->second = std::move(value);
    else
      data.append(Key(OWN_KEY_NAMES[own]), std::move(value));
  };
  put(ACTOR, payment.actor_id);
  put(TARGET, payment.actor_id);
  put(PAID, payment.amounts);
  put(BALANCES, payment.balances_after);
  put(MAXIMA, payment.resource_maxima);
  put(PROGRESS, dict_list(payment.progress_paid));
  put(CONVERSIONS, dict_list(payment.conversions));
  if (at[REASON] < 0) data.append("reason", "payment");  // a given reason stays as it is
  return std::make_shared<GameFact>(GameFact::COST_PAID, std::move(data));
}

}  // namespace

FactRef PaymentRecord::fact() const& {
  return cost_paid(details, *this);
}

FactRef PaymentRecord::fact() && {
  return cost_paid(std::move(details), *this);
}

}  // namespace wf
