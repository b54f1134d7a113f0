#include "model/records/payment_record.h"

#include <array>
#include <cstdint>

#include "model/records/game_fact.h"

namespace wf {

namespace {

Array dict_list(const std::vector<Dict>& dicts) {
  return Array(dicts.begin(), dicts.end());
}

Array dict_list(std::vector<Dict>&& dicts) {
  return Array(std::make_move_iterator(dicts.begin()), std::make_move_iterator(dicts.end()));
}

// The payment's own keys, in the order a new fact gets them; interned once,
// so finding them among the details compares ids, not text.
enum OwnKey : size_t { ACTOR, TARGET, PAID, BALANCES, MAXIMA, PROGRESS, CONVERSIONS, REASON, OWN_KEY_COUNT };
const std::array<Key, OWN_KEY_COUNT> OWN_KEYS = {
    Key("actor_id"),         Key("target_id"),       Key("paid"),
    Key("balances_after"),   Key("resource_maxima"), Key("progress_paid"),
    Key("cost_conversions"), Key("reason")};

// One of 64 bits per string key, by its interned address. The own keys' bits
// together tell most other keys apart with one test, before any comparison.
uint64_t key_bit(const Key& key) {
  return key.is_string() ? uint64_t{1} << ((key.as_id().hash() * 0x9e3779b97f4a7c15ULL) >> 58) : 0;
}
const uint64_t OWN_KEY_BITS = [] {
  uint64_t bits = 0;
  for (const Key& own : OWN_KEYS) bits |= key_bit(own);
  return bits;
}();

// The own key that a details key is, or OWN_KEY_COUNT.
size_t own_key_of(const Key& key) {
  if ((key_bit(key) & OWN_KEY_BITS) == 0) return OWN_KEY_COUNT;
  for (size_t own = 0; own < OWN_KEY_COUNT; ++own)
    if (key == OWN_KEYS[own]) return own;
  return OWN_KEY_COUNT;
}

// The details keep their keys and order: an own key they hold is overwritten
// in place, any other is appended. One scan finds them, as a lookup per key
// would index a dictionary this large. Record is const PaymentRecord& or
// PaymentRecord: a record about to be dropped gives up its parts instead of
// copying them.
template <class Record>
FactRef cost_paid(Dict data, Record&& payment) {
  std::array<ptrdiff_t, OWN_KEY_COUNT> at;
  at.fill(-1);
  const std::vector<Dict::Entry>& entries = data.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t own = own_key_of(entries[i].first);
    if (own < OWN_KEY_COUNT && at[own] < 0) at[own] = static_cast<ptrdiff_t>(i);
  }
  // The value is made where it goes, so that an appended one moves once.
  auto put = [&](OwnKey own, auto&& part) {
    if (at[own] >= 0)
      (data.begin() + at[own])->second = Value(std::forward<decltype(part)>(part));
    else
      data.append(OWN_KEYS[own], Value(std::forward<decltype(part)>(part)));
  };
  // Each forward hands over a different member, so none is read after it moved.
  put(ACTOR, payment.actor_id);
  put(TARGET, payment.actor_id);
  put(PAID, std::forward<Record>(payment).amounts);
  put(BALANCES, std::forward<Record>(payment).balances_after);
  put(MAXIMA, std::forward<Record>(payment).resource_maxima);
  put(PROGRESS, dict_list(std::forward<Record>(payment).progress_paid));
  put(CONVERSIONS, dict_list(std::forward<Record>(payment).conversions));
  if (at[REASON] < 0) data.append(OWN_KEYS[REASON], "payment");  // a given reason stays as it is
  return std::make_shared<GameFact>(GameFact::COST_PAID, std::move(data));
}

}  // namespace

FactRef PaymentRecord::fact() const& {
  return cost_paid(details, *this);
}

FactRef PaymentRecord::fact() && {
  return cost_paid(std::move(details), std::move(*this));
}

}  // namespace wf
