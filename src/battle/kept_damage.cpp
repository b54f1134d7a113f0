/*
 * Holds a few damage reports and hands one out again when all the inputs it was made from match.
 * find() compares, keep() fills the slots in turn, and close() and closed() attach a finished
 * record to a slot recognised by the address of its report. A report reference therefore stands
 * for its inputs only until keep() reuses the slot. ScopeAnswers covers the query: keys are noted
 * first, then take() stores the answers, and same() tests later queries.
 */
#include "battle/kept_damage.h"

#include <algorithm>
#include <bit>

#include "content/kit/names.h"
#include "engine/game_state.h"
#include "platform/check.h"

namespace wf {

using names::DAMAGE;
using names::DAMAGE_TYPE;
using names::DAMAGE_TYPES;

void ScopeAnswers::note(Id key) {
  if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) keys_.push_back(key);
  if (key == DAMAGE_TYPE) note(DAMAGE_TYPES);
}

void ScopeAnswers::note_scope(const ValueModifier& term) {
  for (const auto& [key, required] : term.scope) note(key);
}

void ScopeAnswers::take(const Query& query) {
  answers_.clear();
  places_.clear();
  for (Id key : keys_) {
    // A key the query lacks gets no answer, and its place is the query's size.
    const auto held = std::find_if(query.begin(), query.end(), [key](const auto& entry) { return entry.first == key; });
    answers_.push_back(held != query.end() ? std::optional<Value>(held->second) : std::nullopt);
    places_.push_back(static_cast<size_t>(held - query.begin()));
  }
}

const Value* ScopeAnswers::answer(const Query& query, size_t key) const {
  const size_t place = places_[key];
  // The stored place is only a hint: the key found there must match, otherwise the query is
  // searched. A query with the same keys in another order is still answered rightly, only more
  // slowly.
  const Value* found = place < query.size() && query.begin()[static_cast<ptrdiff_t>(place)].first == keys_[key]
                           ? &query.begin()[static_cast<ptrdiff_t>(place)].second
                           : query.find(keys_[key]);
  WF_CHECK(!GameState::verify_holdings || found == query.find(keys_[key]),
           "The answer to %s found where the query held it differs from the one a search finds",
           keys_[key].str());
  return found;
}

bool ScopeAnswers::same(const Query& query) const {
  for (size_t i = 0; i < keys_.size(); ++i) {
    const Value* held = answer(query, i);
    // A key that had no answer must still have none: a query that newly holds it differs.
    if (answers_[i] ? !held || !(*held == *answers_[i]) : held != nullptr) return false;
  }
  return true;
}

bool same_term(const ValueModifier& a, const ValueModifier& b) {
  return a == b && same_bits(a.amount, b.amount);
}

const KeptDamage::Report* KeptDamage::find(const StatSheet& stats, double base, const Query& query,
                                           const TermRange& terms) {
  const uint64_t bits = std::bit_cast<uint64_t>(base);
  for (const Kept& kept : kept_) {
    // A slot never filled has no reads and is skipped before they are dereferenced.
    if (kept.reads && kept.base_bits == bits && kept.same_terms(terms) && kept.answers.same(query) &&
        stats.same_reads(*kept.reads)) {
      ++taken_;
      return &kept.report;
    }
  }
  return nullptr;
}

// Each call updates the memory, so call it once per report made: generations 7, 7, 8 answer false,
// true, false after any other generation.
bool KeptDamage::worth_keeping(const StatSheet& stats) {
  const bool again = last_made_ == stats.generation();
  last_made_ = stats.generation();
  return again;
}

const KeptDamage::Report& KeptDamage::keep(const StatSheet& stats, double base, const Query& query,
                                           const TermRange& terms, Report report) {
  Kept& kept = kept_[next_];
  next_ = (next_ + 1) % KEPT;
  kept.reads = stats.read_key();
  kept.base_bits = std::bit_cast<uint64_t>(base);
  kept.terms.clear();
  kept.answers = ScopeAnswers();
  // All keys, the sheet's and then those of the attack's terms, must be noted before take(), which
  // stores answers only for keys it knows.
  for (Id key : stats.scope_keys(DAMAGE)) kept.answers.note(key);
  terms.for_each([&kept](const ValueModifier& term) {
    kept.terms.push_back(term);
    kept.answers.note_scope(term);
  });
  kept.answers.take(query);
  kept.report = std::move(report);
  // The closed record belonged to the report just replaced; left in place, closed() could hand it
  // out for this one.
  kept.closed.reset();
  return kept.report;
}

// Matches by address, not by content, so a copy of a kept report is not found.
KeptDamage::Kept* KeptDamage::holding(const Report& report) {
  for (Kept& kept : kept_)
    if (&kept.report == &report) return &kept;
  return nullptr;
}

const KeptDamage::Closed* KeptDamage::closed(const Report& report, const Query& query) {
  const Kept* kept = holding(report);
  if (!kept || !kept->closed || !kept->closed_answers.same(query)) return nullptr;
  ++closed_taken_;
  return &*kept->closed;
}

void KeptDamage::close(const Report& report, const StatSheet& stats, Id bonus, const Query& query,
                       double value, const ShareableDict& record) {
  Kept* kept = holding(report);
  WF_CHECK(kept != nullptr, "A damage report closed that is not kept");
  kept->closed_answers = ScopeAnswers();
  for (Id key : stats.scope_keys(bonus)) kept->closed_answers.note(key);
  kept->closed_answers.take(query);
  // Shared where it stands, so that the result and the next hits hold one body.
  (void)record.shared();
  kept->closed = Closed{value, record};
}

bool KeptDamage::Kept::same_terms(const TermRange& range) const {
  size_t at = 0;
  bool same = true;
  range.for_each([&](const ValueModifier& term) {
    same = same && at < terms.size() && same_term(term, terms[at]);
    ++at;
  });
  // The count catches a shorter range: two matching terms against three kept ones are not the
  // same.
  return same && at == terms.size();
}

}  // namespace wf
