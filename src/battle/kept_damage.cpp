#include "battle/kept_damage.h"

#include <algorithm>
#include <bit>

#include "content/kit/names.h"

namespace wf {
namespace {

using names::DAMAGE;
using names::DAMAGE_TYPE;
using names::DAMAGE_TYPES;

// Equal terms with amounts equal bit for bit: 0 and -0 record apart.
bool same_term(const ValueModifier& a, const ValueModifier& b) {
  return a == b && std::bit_cast<uint64_t>(a.amount) == std::bit_cast<uint64_t>(b.amount);
}

void note(std::vector<Id>& keys, Id key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

}  // namespace

const KeptDamage::Report* KeptDamage::find(const StatSheet& stats, double base, const Query& query,
                                           const TermRange& terms) {
  const uint64_t bits = std::bit_cast<uint64_t>(base);
  for (const Kept& kept : kept_)
    if (kept.reads && kept.base_bits == bits && kept.same_terms(terms) && kept.same_answers(query) &&
        stats.same_reads(*kept.reads)) {
      ++taken_;
      return &kept.report;
    }
  return nullptr;
}

void KeptDamage::keep(const StatSheet& stats, double base, const Query& query, const TermRange& terms,
                      Report report) {
  Kept& kept = kept_[next_];
  next_ = (next_ + 1) % KEPT;
  kept.reads = stats.read_key();
  kept.base_bits = std::bit_cast<uint64_t>(base);
  kept.terms.clear();
  std::vector<Id> keys = stats.scope_keys(DAMAGE);
  terms.for_each([&](const ValueModifier& term) {
    kept.terms.push_back(term);
    for (const auto& [key, required] : term.scope) {
      note(keys, key);
      if (key == DAMAGE_TYPE) note(keys, DAMAGE_TYPES);
    }
  });
  kept.answers.clear();
  for (Id key : keys) {
    const Value* answer = query.find(key);
    kept.answers.emplace_back(key, answer ? std::optional<Value>(*answer) : std::nullopt);
  }
  kept.report = std::move(report);
}

bool KeptDamage::Kept::same_terms(const TermRange& range) const {
  size_t at = 0;
  bool same = true;
  range.for_each([&](const ValueModifier& term) {
    same = same && at < terms.size() && same_term(term, terms[at]);
    ++at;
  });
  return same && at == terms.size();
}

bool KeptDamage::Kept::same_answers(const Query& query) const {
  return std::all_of(answers.begin(), answers.end(), [&query](const auto& kept) {
    const Value* answer = query.find(kept.first);
    return kept.second ? answer && *answer == *kept.second : answer == nullptr;
  });
}

}  // namespace wf
