#include "stats/stat_sheet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <numeric>
#include <type_traits>

#include "content/kit/names.h"
#include "engine/game_state.h"
#include "model/contexts/stat_reader.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "stats/stat_calculator.h"

namespace wf {

using Operation = ValueModifier::Operation;

namespace {

const Id PERMANENT("permanent");
using names::DAMAGE_TYPE;
using names::DAMAGE_TYPES;
const Id SOURCE_FAMILIES[] = {"talent", "equipment", "status", "character"};

// The sheet's read_key() written over a kept key: its maps keep their
// storage, so a key renewed at every snapshot allocates nothing.
void renew_key(StatSheet::ReadKey& key, const StatSheet& sheet) {
  key.generation = sheet.generation();
  key.base = sheet.base;
  key.permanent = sheet.permanent;
  key.numerical_scale = sheet.numerical_scale;
  key.source_scale = sheet.source_scale;
  key.scale_exempt_stats = sheet.scale_exempt_stats;
  key.since.clear();
}

// Visits the positions whose flag is set, in order, found a block at a time
// (few are set in most sheets); stops where visit answers false.
template <class Visit>
void visit_set(const std::vector<uint8_t>& flags, Visit&& visit) {
  const uint8_t* begin = flags.data();
  const size_t count = flags.size();
  for (const void* at = std::memchr(begin, 1, count); at != nullptr;) {
    const auto position = static_cast<uint32_t>(static_cast<const uint8_t*>(at) - begin);
    if (!visit(position)) return;
    at = std::memchr(begin + position + 1, 1, count - position - 1);
  }
}

// Membership of the numerical group, by target position of the standard rules.
const std::vector<uint8_t>& numerical_flags(const CalculationRules& rules) {
  static const std::vector<uint8_t> flags = [&] {
    std::vector<uint8_t> out(rules.targets().size(), 0);
    for (Id stat : AttributeGroup::numerical()) out[static_cast<size_t>(rules.index_of(stat))] = 1;
    return out;
  }();
  return flags;
}

// Where each rate target lies among the targets, made once.
const std::vector<uint32_t>& rate_positions(const CalculationRules& rules) {
  static const std::vector<uint32_t> positions = [&] {
    std::vector<uint32_t> out;
    for (Id stat : CalculationRules::rate_targets()) out.push_back(static_cast<uint32_t>(rules.index_of(stat)));
    // base_rates() appends each target without a search.
    std::vector<uint32_t> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    WF_CHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(), "A rate target listed twice");
    return out;
  }();
  return positions;
}

std::string chain_text(const std::vector<uint32_t>& stack, const CalculationRules& rules) {
  std::string text;
  for (uint32_t target : stack) {
    if (!text.empty()) text += " -> ";
    text += rules.targets()[target].str();
  }
  return text;
}

size_t mix(size_t h, size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

uint64_t next_generation() {
  static std::atomic<uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

// Pops the evaluation stack also when a check fails inside a conversion.
// Only a calculation with conversions reads other stats, so only such a one
// can be part of a cycle and takes a frame.
struct StackFrame {
  std::vector<uint32_t>& stack;
  std::vector<uint8_t>& on_stack;
  bool pushed = false;
  void push(uint32_t target) {
    stack.push_back(target);
    on_stack[target] = 1;
    pushed = true;
  }
  ~StackFrame() {
    if (!pushed) return;
    on_stack[stack.back()] = 0;
    stack.pop_back();
  }
};

// The report of a calculation, each made in a function with one named
// report, so that it is built where the reader receives it instead of moved.
CalculationReport scaled_report(CalculationAccumulator& accumulator, double scale) {
  CalculationReport report = accumulator.finish();
  report.scaled(scale);
  return report;
}
CalculationReport fixed_report(CalculationAccumulator& accumulator) {
  CalculationReport report = accumulator.finish();
  report.rebasable = false;
  return report;
}

// A kept report is copied for each reader: with its entries shared, copying
// one is a count instead of a dictionary.
std::shared_ptr<const CalculationReport> kept_form(CalculationReport report) {
  for (Value& entry : report.pools) entry.share();
  for (Value& entry : report.factors) entry.share();
  return std::make_shared<CalculationReport>(std::move(report));
}

// The keys a scoped term reads of a query, added to its target's.
void note_scope_keys(const ValueModifier& term, std::vector<Id>& keys) {
  auto note = [&](Id key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  for (const auto& [key, required] : term.scope) {
    note(key);
    if (key == DAMAGE_TYPE) note(DAMAGE_TYPES);
  }
}

bool same_scope(const Query& a, const Query& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.first == y.first && identical(x.second, y.second);
  });
}

// Equal in everything a read or a record of the term can see but its source
// uid, amounts by their bits.
bool same_term_but_uid(const ValueModifier& a, const ValueModifier& b) {
  return a.target == b.target && a.operation == b.operation && same_bits(a.amount, b.amount) &&
         a.pool == b.pool && a.key == b.key && a.source_family == b.source_family &&
         ((a.scope.empty() && b.scope.empty()) || same_scope(a.scope, b.scope));
}

bool same_term(const ValueModifier& a, const ValueModifier& b) {
  return a.source_uid == b.source_uid && same_term_but_uid(a, b);
}

// Whether two lists name the same targets in the same order.
bool same_targets(const std::vector<ValueModifier>& a, const std::vector<ValueModifier>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ValueModifier& x, const ValueModifier& y) { return x.target == y.target; });
}

// Every touched target, in target order. Flags are 0 or 1, and few are set:
// the search skips the untouched runs.
std::vector<uint32_t> touched_targets(const std::vector<uint8_t>& touched) {
  std::vector<uint32_t> out;
  const uint8_t* begin = touched.data();
  const uint8_t* end = begin + touched.size();
  for (const uint8_t* at = begin; at < end; ++at) {
    at = static_cast<const uint8_t*>(std::memchr(at, 1, static_cast<size_t>(end - at)));
    if (at == nullptr) break;
    out.push_back(static_cast<uint32_t>(at - begin));
  }
  return out;
}

// Whether the conversions have the targets and inputs, in order, that were
// kept of others: who reads what through them is the same then.
bool reads_alike(const std::vector<std::shared_ptr<const AttributeConversion>>& conversions,
                 const std::vector<Id>& kept, const std::vector<uint32_t>& kept_inputs) {
  if (conversions.size() != kept_inputs.size()) return false;
  size_t at = 0;
  for (size_t i = 0; i < conversions.size(); ++i) {
    const AttributeConversion& conversion = *conversions[i];
    const std::vector<Id>& inputs = conversion.inputs;
    if (inputs.size() != kept_inputs[i] || kept[at] != conversion.modifier.target ||
        !std::equal(inputs.begin(), inputs.end(), kept.begin() + static_cast<std::ptrdiff_t>(at + 1)))
      return false;
    at += 1 + inputs.size();
  }
  return true;
}

}  // namespace

const Query StatSheet::EMPTY_QUERY;
const TermRange StatSheet::NO_TERMS;

StatSheet::StatSheet()
    : rules_(&CalculationRules::standard()),
      count_(rules_->targets().size()),
      lists_(1),
      conversion_revision_(next_generation()),
      index_(count_),
      conversions_by_target_(count_),
      exchanged_(count_, 0),
      exchanged_values_(count_, 0.0),
      scoped_(count_, 0),
      scope_keys_(count_),
      generation_(next_generation()),
      slots_(count_),
      rate_generations_(CalculationRules::rate_targets().size(), 0),
      rates_(CalculationRules::rate_targets().size(), 0.0),
      family_sums_(count_),
      index_era_(next_generation()),
      index_epochs_(count_, 0),
      on_stack_(count_, 0) {
  evaluation_stack_.reserve(16);
}

double StatSheet::original_at(uint32_t target) const {
  Id stat = rules_->targets()[target];
  const CalculationProfile& profile = rules_->profile_at(target);
  const double* own = base.find(stat);
  return profile.stack(own != nullptr ? *own : profile.default_value, permanent.get(stat, 0.0));
}

double StatSheet::scaled_at(uint32_t target) const {
  if (!numerical_flags(*rules_)[target]) return 1.0;
  Id stat = rules_->targets()[target];
  if (std::find(scale_exempt_stats.begin(), scale_exempt_stats.end(), stat) != scale_exempt_stats.end())
    return 1.0;
  return Numeric::product(numerical_scale, source_scale);
}

double StatSheet::scale_of(Id stat) const {
  return scale_at(index_of(stat));
}
bool StatSheet::reads_only_itself(Id stat) const {
  const uint32_t at = index_of(stat);
  return !exchanged_[at] && conversions_by_target_[at].empty() &&
         std::none_of(
             conditional_.begin(), conditional_.end(),
             [stat](const AttributeConversion& conversion) { return conversion.modifier.target == stat; });
}

double StatSheet::original(Id stat) const {
  return original_at(index_of(stat));
}

template <class Out>
Out StatSheet::calculate(uint32_t target, double base_value, const Query& query, const TermRange& extra,
                         bool details) const {
  constexpr bool REPORT = std::is_same_v<Out, CalculationReport>;
  const CalculationProfile& profile = rules_->profile_at(target);
  Id stat = rules_->targets()[target];
  WF_CHECK(!(REPORT && details && extra.unstamped()), "Terms without their source in a report of %s",
           stat.str());
  // Runs aimed at the stat give no other term: most extra terms come so.
  if (!extra.aimed_at(stat))
    extra.for_each([stat](const ValueModifier& term) {
      WF_CHECK(term.target == stat, "Extra term for %s in a calculation of %s", term.target.str(),
               stat.str());
    });
  if (exchanged_[target]) {
    // An exchanged value is already final: no own terms, conversions or scaling.
    CalculationAccumulator accumulator(exchanged_values_[target], profile, details);
    if (details) accumulator.reserve(extra.bound());
    extra.for_each([&accumulator](const ValueModifier& term) { accumulator.add(term); });
    if constexpr (REPORT) {
      return fixed_report(accumulator);
    } else {
      return accumulator.value();
    }
  }
  StackFrame frame{evaluation_stack_, on_stack_};
  if (!conversions_by_target_[target].empty()) {
    WF_CHECK(!on_stack_[target], "Attribute dependency cycle: %s -> %s",
             chain_text(evaluation_stack_, *rules_), stat.str());
    frame.push(target);
  }

  CalculationAccumulator accumulator(base_value, profile, details);
  // Room for every term that may come, counted without filtering the extra runs.
  if (details)
    accumulator.reserve(index_[target].size() + extra.bound() + conversions_by_target_[target].size());
  if (!REPORT && !details && query.empty() && index_[target].size() >= RESUME_TERMS)
    add_resumed_terms(target, base_value, accumulator);
  else
    add_index_terms(target, query, accumulator);
  extra.for_each([&](const ValueModifier& term) {
    if (term.scope.empty() || term.matches(query)) accumulator.add(term);
  });
  double scale = scale_at(target);
  for (uint32_t position : conversions_by_target_[target]) {
    const AttributeConversion& conversion = *conversions_[position];
    if (!conversion.modifier.scope.empty() && !conversion.modifier.matches(query)) continue;
    StatReader reader(*this, conversion.inputs, scale != 1.0);
    accumulator.add(conversion.modifier, conversion.formula(reader));
  }
  if constexpr (REPORT) {
    return scaled_report(accumulator, scale);
  } else {
    return Numeric::product(accumulator.value(), scale);
  }
}

void StatSheet::add_resumed_terms(uint32_t target, double base_value, CalculationAccumulator& accumulator) const {
  const uint64_t bits = std::bit_cast<uint64_t>(base_value);
  const size_t terms = index_[target].size();
  auto kept = std::find_if(resumes_.begin(), resumes_.end(), [&](const Resume& resume) {
    return resume.target == target && resume.base_bits == bits;
  });
  const bool resumed = kept != resumes_.end() && kept->era == index_era_ && kept->epoch == index_epochs_[target] &&
                       kept->terms <= terms;
  if (resumed) accumulator = kept->accumulator;
  add_index_terms(target, EMPTY_QUERY, accumulator, resumed ? kept->terms : 0);
  if (resumed && GameState::verify_holdings) {
    CalculationAccumulator full(base_value, rules_->profile_at(target), false);
    add_index_terms(target, EMPTY_QUERY, full);
    WF_CHECK(full.same_state(accumulator), "A resumed calculation of %s differs from the full one",
             rules_->targets()[target].str());
  }
  Resume made{target, bits, index_era_, index_epochs_[target], terms, accumulator};
  if (kept != resumes_.end()) {
    *kept = std::move(made);
  } else if (resumes_.size() < RESUMES) {
    resumes_.push_back(std::move(made));
  } else {
    resumes_[next_resume_] = std::move(made);
    next_resume_ = (next_resume_ + 1) % RESUMES;
  }
}

void StatSheet::renew_epoch(uint32_t target) {
  index_epochs_[target] = next_generation();
}

size_t StatSheet::scoped_hash(uint32_t target, const Query& query) const {
  size_t h = mix(0, target);
  for (Id key : scope_keys_[target]) {
    const Value* have = query.find(key);
    h = mix(h, have == nullptr ? 0 : 1 + hash_value(*have));
  }
  return h;
}

StatSheet::ScopedEntry* StatSheet::find_scoped(uint32_t target, const Query& query, size_t hash) const {
  auto bucket = scoped_cache_.find(hash);
  if (bucket == scoped_cache_.end()) return nullptr;
  const std::vector<Id>& keys = scope_keys_[target];
  for (ScopedEntry& entry : bucket->second) {
    if (entry.target != target) continue;
    bool same = true;
    for (size_t i = 0; same && i < keys.size(); ++i) {
      const Value* have = query.find(keys[i]);
      same = (have != nullptr) == entry.key[i].first && (have == nullptr || *have == entry.key[i].second);
    }
    if (same) return &entry;
  }
  return nullptr;
}

StatSheet::ScopedEntry& StatSheet::insert_scoped(uint32_t target, const Query& query, size_t hash) const {
  if (ScopedEntry* existing = find_scoped(target, query, hash)) return *existing;
  ScopedEntry entry;
  entry.target = target;
  for (Id key : scope_keys_[target]) {
    const Value* have = query.find(key);
    entry.key.emplace_back(have != nullptr, have != nullptr ? *have : Value());
  }
  std::vector<ScopedEntry>& bucket = scoped_cache_[hash];
  bucket.push_back(std::move(entry));
  return bucket.back();
}

inline double StatSheet::value_at(uint32_t target, const Query& query) const {
  if (!scoped_read(target, query)) {
    Slot& slot = slots_[target];
    if (slot.report_generation == generation_) return slot.report->result;
    if (slot.value_generation == generation_) return slot.value;
    if (const double* kept = carried_value(slot, target)) return *kept;
    double result = result_at(target, original_at(target), EMPTY_QUERY);
    slot.value = result;
    slot.value_generation = generation_;
    note_stamp(target);
    return result;
  }
  size_t hash = scoped_hash(target, query);
  if (const ScopedEntry* entry = find_scoped(target, query, hash); entry != nullptr && entry->has_value)
    return entry->value;
  double result = result_at(target, original_at(target), query);
  ScopedEntry& entry = insert_scoped(target, query, hash);
  entry.value = result;
  entry.has_value = true;
  return result;
}

double StatSheet::value(Id stat, const Query& query) const {
  return value_at(index_of(stat), query);
}

StatSheet::ReadKey StatSheet::read_key() const {
  ReadKey key;
  renew_key(key, *this);
  return key;
}

StatSheet::ReadKey StatSheet::read_key(const std::vector<Id>& stats) const {
  ReadKey key = read_key();
  take_target_reads(stats, key.since);
  return key;
}

void StatSheet::take_target_reads(const std::vector<Id>& stats, TargetReads& into) const {
  into.clear();
  into.reserve(stats.size());
  for (Id stat : stats) {
    const uint32_t target = index_of(stat);
    into.emplace_back(target, reads_since(target));
  }
}

bool StatSheet::same_target_reads(const TargetReads& reads) const {
  return !reads.empty() && std::all_of(reads.begin(), reads.end(), [&](const auto& read) {
    return reads_since(read.first) == read.second;
  });
}

bool StatSheet::same_reads(const ReadKey& key) const {
  // One generation is one term state; a key of some targets also holds in another.
  const bool same_generation = key.generation == generation_;
  return (same_generation || same_target_reads(key.since)) && same_persisted_reads(key, same_generation);
}

bool StatSheet::same_persisted_reads(const ReadKey& key, bool same_generation) const {
  // The persisted values are written directly, without a new generation; only
  // a growth writes the permanent ones, and it tells the reads it reached.
  return same_bits(key.numerical_scale, numerical_scale) && same_bits(key.source_scale, source_scale) &&
         key.scale_exempt_stats == scale_exempt_stats && same_bits(key.base, base) &&
         (!same_generation || same_bits(key.permanent, permanent));
}

bool StatSheet::evaluations_stand() const {
  const bool same_generation = evaluation_reads_.generation == generation_;
  const bool persisted = same_persisted_reads(evaluation_reads_, same_generation);
  if (same_generation && persisted) return true;
  renew_key(evaluation_reads_, *this);
  if (!persisted) {
    evaluations_.clear();
    return false;
  }
  // Those whose target's reads moved go here, at the first search of the term
  // state, so that a search needs no stamp of its own.
  std::erase_if(evaluations_, [this](const Evaluation& kept) { return kept.reads != evaluation_stamp(kept.target); });
  return true;
}

uint64_t StatSheet::evaluation_stamp(uint32_t target) const {
  return reads_since_.size() == count_ ? reads_since(target) : generation_;
}

bool StatSheet::checks_evaluations() {
  return GameState::verify_holdings;
}

void StatSheet::check_evaluation(uint32_t target, double base_value, const Query& query, double kept) const {
  WF_CHECK(same_bits(kept, result_at(target, base_value, query)),
           "The kept evaluation of %s on %g differs from one made anew", rules_->targets()[target].str(), base_value);
}

const double* StatSheet::find_evaluation(uint32_t target, double base_value, const Query* query) const {
  if (!evaluations_stand()) return nullptr;
  const uint64_t bits = std::bit_cast<uint64_t>(base_value);
  const std::vector<Id>& keys = scope_keys_[target];
  for (const Evaluation& kept : evaluations_) {
    if (kept.target != target || kept.base_bits != bits ||
        (query != nullptr && kept.scope.size() != keys.size()))
      continue;
    bool same = true;
    for (size_t i = 0; same && query != nullptr && i < keys.size(); ++i) {
      const ScopeAnswer& answer = kept.scope[i];
      const Value* have = query->find(keys[i]);
      same = answer.key == keys[i] && (have != nullptr) == answer.present && (have == nullptr || *have == answer.value);
    }
    if (same) return &kept.value;
  }
  return nullptr;
}

const std::vector<double>* StatSheet::kept_values(const void* reader) const {
  if (kept_values_.reader != reader || !same_reads(kept_values_.reads)) return nullptr;
  return &kept_values_.values;
}

void StatSheet::keep_values(const void* reader, const std::vector<Id>& stats,
                            std::span<const double> values) const {
  kept_values_.reader = reader;
  kept_values_.reads = read_key(stats);
  kept_values_.values.assign(values.begin(), values.end());
}

double StatSheet::store_evaluation(uint32_t target, double base_value, const Query& query) const {
  const double value = result_at(target, base_value, query);
  // Kept only under the reads find_evaluation has just checked.
  if (!same_reads(evaluation_reads_)) return value;
  if (evaluations_.size() == MAX_EVALUATIONS) evaluations_.clear();
  Evaluation kept{target, std::bit_cast<uint64_t>(base_value), evaluation_stamp(target), {}, value};
  if (scoped_[target])
    for (Id key : scope_keys_[target]) {
      const Value* have = query.find(key);
      kept.scope.push_back({key, have != nullptr, have != nullptr ? *have : Value()});
    }
  evaluations_.push_back(std::move(kept));
  return value;
}

bool StatSheet::map_entry_matches(const MapEntry& entry, const Query& query) const {
  // The cheap tests first. One generation means one set of scope keys, which
  // the entry lists with its answers.
  if (entry.reads.generation != generation_ || (entry.scoped && entry.empty_query != query.empty()))
    return false;
  for (const ScopeAnswer& answer : entry.scope) {
    const Value* have = query.find(answer.key);
    if ((have != nullptr) != answer.present || (have != nullptr && !(*have == answer.value))) return false;
  }
  return same_reads(entry.reads);
}

StatSheet::MapEntry& StatSheet::map_entry(const Query& query) const {
  for (MapEntry& entry : maps_)
    if (map_entry_matches(entry, query)) return entry;
  // Made over a spare or the entry replaced, in the room they hold.
  MapEntry* made;
  if (maps_.size() < MAP_ENTRIES) {
    std::vector<MapEntry>& spares = spare_maps_.entries;
    if (spares.empty()) {
      made = &maps_.emplace_back();
    } else {
      made = &maps_.emplace_back(std::move(spares.back()));
      spares.pop_back();
    }
  } else {
    made = &maps_[next_map_];
    next_map_ = (next_map_ + 1) % MAP_ENTRIES;
    made->values.reset();
    made->increases.reset();
  }
  MapEntry& entry = *made;
  renew_key(entry.reads, *this);
  entry.empty_query = query.empty();
  entry.scoped = false;
  entry.scope.clear();
  visit_set(scoped_, [&](uint32_t target) {
    entry.scoped = true;
    if (query.empty()) return false;
    for (Id key : scope_keys_[target]) {
      const Value* have = query.find(key);
      entry.scope.push_back({key, have != nullptr, have != nullptr ? *have : Value()});
    }
    return true;
  });
  return entry;
}

void StatSheet::spare_map_entries() const {
  for (MapEntry& entry : maps_) {
    if (spare_maps_.entries.size() == MAP_ENTRIES) break;
    entry.values.reset();
    entry.increases.reset();
    spare_maps_.entries.push_back(std::move(entry));
  }
  maps_.clear();
}

const std::shared_ptr<const CalculationReport>& StatSheet::explained(uint32_t target,
                                                                     const Query& query) const {
  if (!scoped_read(target, query)) {
    Slot& slot = slots_[target];
    if (slot.report_generation != generation_) {
      if (!still_holds(slot.report_generation, target))
        slot.report = kept_form(evaluate_at(target, original_at(target), EMPTY_QUERY, NO_TERMS, true));
      slot.report_generation = generation_;
      note_stamp(target);
    }
    return slot.report;
  }
  size_t hash = scoped_hash(target, query);
  ScopedEntry* entry = find_scoped(target, query, hash);
  if (entry == nullptr || entry->report == nullptr) {
    // Made before the entry is found again: reading the conversions' inputs may add entries.
    auto report = kept_form(evaluate_at(target, original_at(target), query, NO_TERMS, true));
    entry = &insert_scoped(target, query, hash);
    entry->report = std::move(report);
    entry->value = entry->report->result;
    entry->has_value = true;
  }
  return entry->report;
}

std::shared_ptr<const CalculationReport> StatSheet::explain(Id stat, const Query& query) const {
  return explained(index_of(stat), query);
}

double StatSheet::value_with(Id stat, const Query& query, const TermRange& extra) const {
  if (extra.empty()) return value(stat, query);
  uint32_t target = index_of(stat);
  return result_at(target, original_at(target), query, extra);
}

CalculationReport StatSheet::explain_with(Id stat, const Query& query, const TermRange& extra) const {
  // Without extra terms it is the stat's kept report, as value_with is its kept value.
  if (extra.empty()) return *explained(index_of(stat), query);
  uint32_t target = index_of(stat);
  return evaluate_at(target, original_at(target), query, extra, true);
}

CalculationReport StatSheet::evaluate(Id target, double base_value, const Query& query,
                                      const TermRange& extra, bool details) const {
  return evaluate_at(index_of(target), base_value, query, extra, details);
}

StatMap StatSheet::snapshot(const Query& query) const {
  return *shared_snapshot(query);
}

StatMap StatSheet::snapshot_values(const Query& query) const {
  StatMap out;
  out.reserve(count_);
  for (uint32_t target = 0; target < count_; ++target)
    out.append(rules_->targets()[target], value_at(target, query));
  return out;
}

bool StatSheet::advances_snapshot(const LastSnapshot& last) const {
  // As advance_reads reads again what moved: from a finished build to one,
  // on the same directly written values (a growth tells what it moved).
  const ReadKey& reads = last.reads;
  return last.values != nullptr && at_finished_build() && reads.generation <= generation_ &&
         reads_since_.size() == count_ && last.values->size() == count_ &&
         same_bits(reads.numerical_scale, numerical_scale) && same_bits(reads.source_scale, source_scale) &&
         reads.scale_exempt_stats == scale_exempt_stats && same_bits(reads.base, base) &&
         (reads.generation != generation_ || same_bits(reads.permanent, permanent));
}

std::shared_ptr<const StatMap> StatSheet::advanced_snapshot(const LastSnapshot& last) const {
  // Held in locals: last may be the very entry the caller renews after.
  const std::shared_ptr<const StatMap> kept = last.values;
  const uint64_t since = last.reads.generation;
  const uint64_t* reads = reads_since_.data();
  const StatMap::Entry* values = kept->entries().data();
  // Made in this very term state (a snapshot under a query makes the plain one
  // first), every read holds: none is looked at.
  const auto count = since == generation_ ? 0 : static_cast<uint32_t>(count_);
  std::shared_ptr<StatMap> moved;
  for (uint32_t target = 0; target < count; ++target) {
    if (reads[target] <= since) continue;
    const double value = value_at(target, EMPTY_QUERY);
    if (same_bits(values[target].second, value)) continue;
    if (!moved) moved = std::make_shared<StatMap>(*kept);
    moved->value_at(target) = value;
  }
  WF_CHECK(!GameState::verify_holdings || same_bits(moved ? *moved : *kept, snapshot_values(EMPTY_QUERY)),
           "A snapshot advanced from generation %llu differs from a full one",
           static_cast<unsigned long long>(since));
  if (!moved) return kept;
  return moved;
}

bool StatSheet::answers_alike(const LastScoped& last, const Query& query) const {
  if (!advances_snapshot(last.made)) return false;
  const uint64_t since = last.made.reads.generation;
  const ScopeAnswer* answer = last.answers.data();
  for (const auto& [target, keys] : last.targets) {
    // One whose reads moved is read again whatever the query answers.
    if (reads_since_[target] <= since)
      for (uint32_t i = 0; i < keys; ++i) {
        const Value* have = query.find(answer[i].key);
        if ((have != nullptr) != answer[i].present || (have != nullptr && !(*have == answer[i].value)))
          return false;
      }
    answer += keys;
  }
  return true;
}

void StatSheet::keep_scoped(LastScoped& into, std::shared_ptr<const StatMap> made, const Query& query,
                            bool answers_held) const {
  into.made.values = std::move(made);
  renew_key(into.made.reads, *this);
  // The same targets with the same keys, answered alike: the answers stand.
  if (answers_held) return;
  into.targets.clear();
  into.answers.clear();
  visit_set(scoped_, [&](uint32_t target) {
    const std::vector<Id>& keys = scope_keys_[target];
    into.targets.emplace_back(target, static_cast<uint32_t>(keys.size()));
    for (Id key : keys) {
      const Value* have = query.find(key);
      into.answers.push_back({key, have != nullptr, have != nullptr ? *have : Value()});
    }
    return true;
  });
}

std::shared_ptr<const StatMap> StatSheet::scoped_snapshot(const Query& query) const {
  const bool keeps = keeps_snapshots();
  LastScoped* last = nullptr;
  // Newest first, the one most likely asked again: the slot filled last, and
  // those before it in turn.
  const size_t lasts = keeps ? last_scoped_.size() : 0;
  const size_t newest = lasts < LAST_SCOPED ? lasts - 1 : (next_scoped_ + LAST_SCOPED - 1) % LAST_SCOPED;
  for (size_t i = 0; i < lasts && last == nullptr; ++i) {
    LastScoped& kept = last_scoped_[(newest + lasts - i) % lasts];
    if (answers_alike(kept, query)) last = &kept;
  }
  // A kept plain one serves as it is; the entries stay as they are, for the
  // caller holds one of them.
  std::shared_ptr<const StatMap> plain;
  for (const MapEntry& entry : maps_)
    if (entry.values && entry.empty_query && map_entry_matches(entry, EMPTY_QUERY)) {
      plain = entry.values;
      break;
    }
  if (!plain) plain = made_snapshot(EMPTY_QUERY);
  // The scoped targets whose reads held since last read as they did then;
  // the others are read anew, not kept: another read of one target under one
  // query in one term state is rare, and keeping the read costs more than it.
  const uint64_t since = last != nullptr ? last->made.reads.generation : 0;
  const StatMap::Entry* then = last != nullptr ? last->made.values->entries().data() : nullptr;
  const StatMap::Entry* plainly = plain->entries().data();
  std::shared_ptr<StatMap> moved;
  size_t scoped = 0, held = 0;
  visit_set(scoped_, [&](uint32_t target) {
    ++scoped;
    const bool holds = then != nullptr && reads_since_[target] <= since;
    held += holds;
    const double value = holds ? then[target].second : result_at(target, original_at(target), query);
    if (!same_bits(value, plainly[target].second)) {
      if (!moved) moved = std::make_shared<StatMap>(*plain);
      moved->value_at(target) = value;
    }
    return true;
  });
  // The one made last under the query, while nothing in it moved.
  std::shared_ptr<const StatMap> made;
  if (!moved)
    made = std::move(plain);
  else if (then != nullptr && same_bits(*moved, *last->made.values))
    made = last->made.values;
  else
    made = std::move(moved);
  WF_CHECK(!GameState::verify_holdings || same_bits(*made, snapshot_values(query)),
           "A snapshot under a query differs from one read in full");
  if (!keeps) return made;
  // Every target scoped then, and no other, still read as then: the answers stand.
  const bool answers_held = last != nullptr && held == scoped && scoped == last->targets.size();
  if (last == nullptr) {
    if (last_scoped_.size() < LAST_SCOPED) {
      last = &last_scoped_.emplace_back();
    } else {
      last = &last_scoped_[next_scoped_];
      next_scoped_ = (next_scoped_ + 1) % LAST_SCOPED;
    }
  }
  keep_scoped(*last, made, query, answers_held);
  return made;
}

std::shared_ptr<const StatMap> StatSheet::made_snapshot(const Query& query) const {
  if (!query.empty()) return scoped_snapshot(query);
  const bool advances = advances_snapshot(last_snapshot_);
  std::shared_ptr<const StatMap> made =
      advances ? advanced_snapshot(last_snapshot_) : std::make_shared<const StatMap>(snapshot_values(query));
  // Advanced within its own term state, the last one stands as it is, key and all.
  if (keeps_snapshots() && !(advances && last_snapshot_.reads.generation == generation_)) {
    last_snapshot_.values = made;
    renew_key(last_snapshot_.reads, *this);
  }
  return made;
}

// Reading the values fills only the per-target caches, never the kept
// entries, so the entry found before stays where it is.
std::shared_ptr<const StatMap> StatSheet::shared_snapshot(const Query& query) const {
  MapEntry& entry = map_entry(query);
  if (!entry.values) entry.values = made_snapshot(query);
  return entry.values;
}

StatSheet::SharedReads StatSheet::shared_reads(const Query& query) const {
  MapEntry& entry = map_entry(query);
  if (!entry.values) entry.values = made_snapshot(query);
  if (!entry.increases) entry.increases = std::make_shared<const StatMap>(increase_values(query));
  return {entry.values, entry.increases};
}

CalculationReport StatSheet::direct(Id stat, bool details) const {
  uint32_t target = index_of(stat);
  CalculationAccumulator accumulator(original_at(target), rules_->profile_at(target), details);
  for (TermRef ref : index_[target])
    if (term_at(ref).scope.empty()) accumulator.add(term_at(ref));
  CalculationReport report = accumulator.finish();
  report.scaled(scale_at(target));
  return report;
}

StatMap StatSheet::direct_values() const {
  StatMap out;
  out.reserve(count_);
  for (Id stat : rules_->targets()) out.set(stat, direct(stat, false).result);
  return out;
}

StatMap StatSheet::originals() const {
  const auto& defaults = rules_->default_values();
  StatMap out;
  out.reserve(base.size() + defaults.size() + permanent.size());
  for (const auto& [stat, value] : base) out.append(stat, value);
  // Distinct targets that the base lacks: appended without a search.
  for (const auto& [stat, value] : defaults)
    if (!base.contains(stat)) out.append(stat, original(stat));
  for (const auto& [stat, growth] : permanent)
    if (rules_->has(stat)) out.set(stat, original(stat));
  return out;
}

Frozen<StatMap> StatSheet::grown_originals(const Frozen<StatMap>& kept, const StatMap& was) const {
  const auto& before = was.entries();
  const auto& now = permanent.entries();
  if (now.size() < before.size() || !std::equal(before.begin(), before.end(), now.begin(),
                                                [](const auto& x, const auto& y) { return x.first == y.first; }))
    return Frozen<StatMap>(originals());
  StatMap out = kept.get();
  for (size_t i = 0; i < now.size(); ++i) {
    const Id stat = now[i].first;
    if (i < before.size() && same_bits(before[i].second, now[i].second)) continue;
    if (rules_->has(stat)) out.set(stat, original(stat));
  }
  return Frozen<StatMap>(std::move(out));
}

const Frozen<StatMap>& StatSheet::shared_originals() const {
  OriginalsKept& kept = originals_kept_;
  if (!kept.made.has_value() || kept.rules != rules_ || !same_bits(kept.base, base)) {
    kept.made = Frozen<StatMap>(originals());
    kept.rules = rules_;
    kept.base = base;
    kept.permanent = permanent;
  } else if (!same_bits(kept.permanent, permanent)) {
    kept.made = grown_originals(kept.made, kept.permanent);
    kept.permanent = permanent;
  }
  WF_CHECK(!GameState::verify_holdings || same_bits(kept.made.get(), originals()),
           "The originals made from the last ones differ from those made anew");
  return kept.made;
}

double StatSheet::rate_at(size_t position) const {
  if (rate_generations_[position] != generation_) {
    const uint32_t target = rate_positions(*rules_)[position];
    if (!still_holds(rate_generations_[position], target)) rates_[position] = result_at(target, 1.0, EMPTY_QUERY);
    rate_generations_[position] = generation_;
  }
  return rates_[position];
}

StatMap StatSheet::base_rates(const Query& query) const {
  const std::vector<uint32_t>& positions = rate_positions(*rules_);
  StatMap out;
  out.reserve(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    uint32_t target = positions[i];
    const double rate = scoped_read(target, query) ? result_at(target, 1.0, query) : rate_at(i);
    out.append(rules_->targets()[target], rate);
  }
  return out;
}

bool StatSheet::advance_reads(uint64_t generation, const StatMap& stats, const StatMap& rates,
                              ReadMoves& moves) const {
  const std::vector<uint32_t>& positions = rate_positions(*rules_);
  if (!at_finished_build() || generation > generation_ || reads_since_.size() != count_ ||
      stats.size() != count_ || rates.size() != positions.size())
    return false;
  moves.stats.clear();
  moves.rates.clear();
  // Reads of a target hold from reads_since_ on; read again in target order,
  // as snapshot() reads them.
  // Held in locals: the reads in between could otherwise change them.
  const uint64_t* since = reads_since_.data();
  const uint32_t count = static_cast<uint32_t>(count_);
  const StatMap::Entry* kept_stats = stats.entries().data();
  for (uint32_t target = 0; target < count; ++target) {
    if (since[target] <= generation) continue;
    const double value = value_at(target, EMPTY_QUERY);
    if (!same_bits(kept_stats[target].second, value)) moves.stats.emplace_back(target, value);
  }
  const StatMap::Entry* kept_rates = rates.entries().data();
  const auto rate_count = static_cast<uint32_t>(positions.size());
  for (uint32_t i = 0; i < rate_count; ++i) {
    if (since[positions[i]] <= generation) continue;
    const double rate = rate_at(i);
    if (!same_bits(kept_rates[i].second, rate)) moves.rates.emplace_back(i, rate);
  }
  return true;
}

StatMap StatSheet::increases(const Query& query) const {
  return *shared_increases(query);
}

std::shared_ptr<const StatMap> StatSheet::shared_increases(const Query& query) const {
  MapEntry& entry = map_entry(query);
  if (!entry.increases) entry.increases = std::make_shared<const StatMap>(increase_values(query));
  return entry.increases;
}

StatMap StatSheet::increase_values(const Query& query) const {
  StatMap out;
  out.reserve(count_);
  for (uint32_t target = 0; target < count_; ++target) {
    bool has_increase = false;
    for (TermRef ref : index_[target])
      has_increase = has_increase || term_at(ref).operation == Operation::INCREASE;
    for (uint32_t position : conversions_by_target_[target])
      has_increase = has_increase || conversions_[position]->modifier.operation == Operation::INCREASE;
    double sum = 0.0;
    if (has_increase) {
      std::shared_ptr<const CalculationReport> report = explain(rules_->targets()[target], query);
      for (const Value& pool : report->pools)
        sum = Numeric::sum(sum, pool.as_dict().at("increase").as_real());
    }
    out.append(rules_->targets()[target], sum);
  }
  return out;
}

double StatSheet::family_value(Id stat, Id family, const Query& query) const {
  uint32_t target = index_of(stat);
  double sum = 0.0;
  for (TermRef ref : index_[target]) {
    const ValueModifier& term = term_at(ref);
    if (term.operation == Operation::ADD && term.source_family == family && term.matches(query))
      sum = Numeric::sum(sum, term.amount);
  }
  return add_family_conversions(sum, target, family, query);
}

double StatSheet::add_family_conversions(double sum, uint32_t target, Id family, const Query& query) const {
  for (uint32_t position : conversions_by_target_[target]) {
    const AttributeConversion& conversion = *conversions_[position];
    const ValueModifier& term = conversion.modifier;
    if (term.operation != Operation::ADD || term.source_family != family || !term.matches(query)) continue;
    StatReader reader(*this, conversion.inputs);
    sum = Numeric::sum(sum, conversion.formula(reader));
  }
  return sum;
}

template <class Visit>
void StatSheet::visit_family_targets(Visit&& visit) const {
  for (uint32_t target : index_order_) visit(target);
  for (uint32_t target : conversion_order_)
    if (index_[target].empty()) visit(target);
}

void StatSheet::read_family_sums() const {
  constexpr size_t FAMILIES = std::size(SOURCE_FAMILIES);
  static_assert(FAMILIES == std::tuple_size_v<decltype(FamilySums::sums)>);
  // The plain terms of every family in one walk per stat, each family's sum
  // in term order as family_value takes it; only for the stats whose sums
  // were not read in this generation.
  // Of those, the ones with conversions of a listed family, in order.
  std::vector<uint32_t>& converted = sums_scratch_.converted;
  std::vector<std::array<double, FAMILIES>>& before = sums_scratch_.before;  // and their sums before
  converted.clear();
  before.clear();
  // still_holds() with its per-sheet tests made once: the stamps written in
  // the walk could otherwise be the generation, read again at every target.
  const uint64_t now = generation_;
  const uint64_t* since = since_generation_ == now && reads_since_.size() == count_ ? reads_since_.data() : nullptr;
  visit_family_targets([&](uint32_t target) {
    FamilySums& kept = family_sums_[target];
    const uint64_t stamp = kept.generation;
    if (stamp == now) return;
    const bool held = since && stamp != 0 && stamp < now && stamp >= since[target];
    kept.generation = now;
    note_stamp(target);
    if (!held) sum_family_terms(target);
  });
  // The conversions after them, family by family, so their formulas read
  // the sheet in the same order whichever stats were read before.
  for (size_t f = 0; f < FAMILIES; ++f)
    for (uint32_t target : converted) {
      double& sum = family_sums_[target].sums[f];
      sum = add_family_conversions(sum, target, SOURCE_FAMILIES[f], EMPTY_QUERY);
    }
  for (size_t i = 0; i < converted.size(); ++i) note_sums(before[i], family_sums_[converted[i]].sums);
}

void StatSheet::sum_family_terms(uint32_t target) const {
  constexpr size_t FAMILIES = std::size(SOURCE_FAMILIES);
  FamilySums& kept = family_sums_[target];
  const std::array<double, FAMILIES> was = kept.sums;
  kept.sums.fill(0.0);
  // A term is of one family at most, and matches the empty query exactly when it is unscoped.
  for (TermRef ref : index_[target]) {
    const ValueModifier& term = term_at(ref);
    if (term.operation != Operation::ADD || !term.scope.empty()) continue;
    for (size_t f = 0; f < FAMILIES; ++f)
      if (term.source_family == SOURCE_FAMILIES[f]) {
        kept.sums[f] = Numeric::sum(kept.sums[f], term.amount);
        break;
      }
  }
  // Conversions of no listed family add nothing to any sum.
  const std::vector<uint32_t>& conversions = conversions_by_target_[target];
  const bool listed = std::any_of(conversions.begin(), conversions.end(), [&](uint32_t position) {
    const ValueModifier& term = conversions_[position]->modifier;
    return term.operation == Operation::ADD &&
           std::find(std::begin(SOURCE_FAMILIES), std::end(SOURCE_FAMILIES), term.source_family) !=
               std::end(SOURCE_FAMILIES);
  });
  if (!listed) {
    note_sums(was, kept.sums);
    return;
  }
  sums_scratch_.converted.push_back(target);
  sums_scratch_.before.push_back(was);
}

void StatSheet::note_sums(const std::array<double, 4>& before, const std::array<double, 4>& now) const {
  if (!given_families_ || std::memcmp(before.data(), now.data(), sizeof(now)) == 0) return;
  for (size_t f = 0; f < now.size(); ++f)
    if (!same_bits(before[f], now[f])) given_families_ &= ~(1u << f);
}

void StatSheet::keep_given(const Frozen<Dict>& values) const {
  if (!given_values_.same(values)) given_values_ = values;
  given_families_ = ALL_FAMILIES;
  given_index_order_ = index_order_;
  given_conversion_order_ = conversion_order_;
}

bool StatSheet::gives_source_values(const Dict& values) const {
  read_family_sums();
  return sums_give(values) == ALL_FAMILIES;
}

const Frozen<Dict>* StatSheet::source_values_unless(const Dict& values) const {
  return given_unless(values, nullptr);
}

const Frozen<Dict>* StatSheet::source_values_unless(const Frozen<Dict>& values) const {
  return given_unless(values.get(), &values);
}

const Frozen<Dict>* StatSheet::given_unless(const Dict& values, const Frozen<Dict>* kept) const {
  read_family_sums();
  // The given values' families whose sums did not move give them still, the
  // targets listed as they were (those with terms in index order, then the
  // converted ones without).
  const bool listed_alike = given_values_.has_value() && &given_values_.get() == &values &&
                            index_order_ == given_index_order_ && conversion_order_ == given_conversion_order_;
  uint32_t given = listed_alike ? given_families_ : 0;
  WF_CHECK(!GameState::verify_holdings || sums_give(values, given) == given,
           "Family sums that did not move give other source values");
  if (given != ALL_FAMILIES) given |= sums_give(values, ALL_FAMILIES & ~given);
  if (given == ALL_FAMILIES) {
    if (kept) keep_given(*kept);
    return nullptr;
  }
  if (!source_cache_.has_value()) make_source_values(&values, given);
  keep_given(source_cache_);
  return &source_cache_;
}

uint32_t StatSheet::sums_give(const Dict& values, uint32_t asked) const {
  constexpr size_t FAMILIES = std::size(SOURCE_FAMILIES);
  if (!asked || values.size() != FAMILIES) return 0;
  using Entries = decltype(values.begin());
  std::array<Entries, FAMILIES> next, ends;
  auto family = values.begin();
  for (size_t f = 0; f < FAMILIES; ++f, ++family) {
    if (!(family->first == Key(SOURCE_FAMILIES[f])) || !family->second.is_dict()) return 0;
    next[f] = family->second.as_dict().begin();
    ends[f] = family->second.as_dict().end();
  }
  // As source_values() would append them: each family's nonzero sums in the
  // targets' order, all families followed in one walk.
  uint32_t same = asked;
  visit_family_targets([&](uint32_t target) {
    const std::array<double, FAMILIES>& sums = family_sums_[target].sums;
    for (size_t f = 0; same && f < FAMILIES; ++f) {
      const uint32_t bit = 1u << f;
      if (sums[f] == 0 || !(same & bit)) continue;
      Entries& entry = next[f];
      // Never past the end: a list that ran out differs already.
      if (entry != ends[f] && entry->first == Key(rules_->targets()[target]) && entry->second.is_real() &&
          entry->second.as_real() == normalize_real(sums[f]))
        ++entry;
      else
        same &= ~bit;
    }
  });
  for (size_t f = 0; f < FAMILIES; ++f)
    if (next[f] != ends[f]) same &= ~(1u << f);
  return same;
}

void StatSheet::make_source_values(const Dict* kept, uint32_t given) const {
  constexpr size_t FAMILIES = std::size(SOURCE_FAMILIES);
  static_assert(ALL_FAMILIES == (1u << FAMILIES) - 1);
  // Every family's amounts in one walk of the targets, each in the targets'
  // order: the index order, then conversion targets without terms (distinct
  // stats). A family that kept lists already is shared from there: a
  // status mostly moves its own family alone.
  std::array<Dict, FAMILIES> amounts;
  std::array<uint8_t, FAMILIES> made{};
  size_t making = 0;
  for (size_t f = 0; f < FAMILIES; ++f)
    if (!(given & (1u << f))) made[making++] = static_cast<uint8_t>(f);
  if (making)
    visit_family_targets([&](uint32_t target) {
      const std::array<double, FAMILIES>& sums = family_sums_[target].sums;
      for (size_t i = 0; i < making; ++i)
        if (const size_t f = made[i]; sums[f] != 0) amounts[f].append(rules_->targets()[target], sums[f]);
    });
  Dict out;
  out.reserve(FAMILIES);
  for (size_t f = 0; f < FAMILIES; ++f) {
    if (given & (1u << f)) {
      out.append(SOURCE_FAMILIES[f], (kept->begin() + static_cast<ptrdiff_t>(f))->second);
      continue;
    }
    Value list(std::move(amounts[f]));
    list.share();
    out.append(SOURCE_FAMILIES[f], std::move(list));
  }
  source_cache_ = Frozen<Dict>(std::move(out));
}

const Frozen<Dict>& StatSheet::shared_source_values() const {
  if (!source_cache_.has_value()) {
    read_family_sums();
    make_source_values(nullptr, 0);
    keep_given(source_cache_);
  }
  return source_cache_;
}

StatSheet::Terms StatSheet::source_terms(const std::string& uid) const {
  auto found = sources_.find(std::string_view(uid));
  if (found == sources_.end()) return Terms();
  for (const SetInPlace& placed : set_in_place_)
    if (placed.list == found->second) return placed.terms;
  return lists_[found->second];
}

double StatSheet::target_value(uint32_t position) const {
  WF_CHECK(position < count_, "No calculation target at %u", position);
  // A kept value straight from its slot; anything else as value() reads it.
  Slot& slot = slots_[position];
  if (slot.report_generation == generation_) return slot.report->result;
  if (slot.value_generation == generation_) return slot.value;
  if (const double* kept = carried_value(slot, position)) return *kept;
  return value(rules_->targets()[position]);
}

void StatSheet::grow(Id stat, double amount) {
  const int at = rules_->index_of(stat);
  double* held = permanent_entry(stat);
  grow_to(stat, at, held, profile_of(stat, at).stack(held ? *held : 0.0, amount));
}

bool StatSheet::grow_unless_held(Id stat, double amount) {
  const int at = rules_->index_of(stat);
  double* held = permanent_entry(stat);
  const double grown_value = profile_of(stat, at).stack(held ? *held : 0.0, amount);
  if (held && same_bits(grown_value, *held)) return false;
  grow_to(stat, at, held, grown_value);
  return true;
}

double* StatSheet::permanent_entry(Id stat) {
  const auto& entries = permanent.entries();
  size_t at = grown_entry_ + 1;
  if (at >= entries.size() || entries[at].first != stat) {
    at = 0;
    while (at < entries.size() && entries[at].first != stat) ++at;
    if (at == entries.size()) return nullptr;
  }
  grown_entry_ = at;
  return &permanent.value_at(at);
}

const CalculationProfile& StatSheet::profile_of(Id stat, int at) const {
  return at >= 0 ? rules_->profile_at(static_cast<size_t>(at)) : rules_->profile(stat);
}

void StatSheet::grow_to(Id stat, int at, double* held, double grown_value) {
  const bool holds = at >= 0 && reads_hold_through_growth();
  // The finished build follows the growth, so that the next build carries
  // the reads it left standing. It takes the grown value alone: a value
  // written directly since stays a difference finish_build finds.
  Finished* finished = finished_.held.get();
  const bool follows = holds && finished->generation == generation_;
  if (held) {
    *held = grown_value;
  } else {
    permanent.append(stat, grown_value);
    grown_entry_ = permanent.size() - 1;
  }
  if (!holds) {
    clear_caches();
    return;
  }
  stamp_growth(static_cast<uint32_t>(at));
  if (follows) {
    finished->generation = generation_;
    finished->permanent.set(stat, grown_value);
    finished->grown = true;
  }
}

void StatSheet::stamp_growth(uint32_t grown) {
  // Only what the growth reaches is stamped: every other kept read still
  // holds by reads_since_ (still_holds).
  const std::vector<uint32_t>& reach = growth_reach(grown);
  if (GameState::verify_holdings) {
    carry_.touched.assign(count_, 0);
    carry_.touched[grown] = 1;
    WF_CHECK(spread_touches({grown}) == reach, "The kept reach of a growth of %s is not what it reaches",
             rules_->targets()[grown].str());
  }
  clear_caches();
  reads_since_[grown] = generation_;
  for (uint32_t target : reach) reads_since_[target] = generation_;
  since_generation_ = generation_;
  growth_held_generation_ = generation_;
}

bool StatSheet::rises_with_original(Id stat) const {
  const int at = rules_->index_of(stat);
  if (at < 0) return false;
  const auto target = static_cast<uint32_t>(at);
  // Every later step (pools of at least 0, factors, final adds, the minimum,
  // an override) keeps the order of what it is given.
  if (rules_->profile_at(target).flat_stacking != FlatStacking::SUM || exchanged_[target] ||
      !(scale_at(target) >= 0))
    return false;
  for (TermRef ref : index_[target]) {
    const ValueModifier& term = term_at(ref);
    if (term.operation == ValueModifier::Operation::FACTOR && !(term.amount >= 0)) return false;
  }
  return std::none_of(conversions_by_target_[target].begin(), conversions_by_target_[target].end(),
                      [&](uint32_t position) {
                        return conversions_[position]->modifier.operation == ValueModifier::Operation::FACTOR;
                      });
}

bool StatSheet::rises_with_growth(Id stat, Id grown) const {
  if (!rises_with_original(stat)) return false;
  if (stat == grown) return true;
  const int at = rules_->index_of(grown);
  if (at < 0 || !rises_with_original(grown)) return false;
  const std::vector<uint32_t>& reach = growth_reach(static_cast<uint32_t>(at));
  auto reached = [&](Id input) {
    const int read = rules_->index_of(input);
    return read < 0 || std::find(reach.begin(), reach.end(), static_cast<uint32_t>(read)) != reach.end();
  };
  using Operation = ValueModifier::Operation;
  for (uint32_t position : conversions_by_target_[static_cast<uint32_t>(rules_->index_of(stat))]) {
    const AttributeConversion& conversion = *conversions_[position];
    bool reads_grown = false;
    for (Id input : conversion.inputs) {
      if (input == grown)
        reads_grown = true;
      else if (reached(input))
        return false;
    }
    // Each of these keeps the order of its amount in the calculation.
    const Operation operation = conversion.modifier.operation;
    if (reads_grown && !(conversion.rises && (operation == Operation::ADD || operation == Operation::FINAL_ADD ||
                                              operation == Operation::MINIMUM)))
      return false;
  }
  return true;
}

bool StatSheet::reads_hold_through_growth() const {
  // A growth moves one original value: in a finished build, the reads of every
  // target that reads it through no conversion hold on. Exchanges and
  // conditions read final values of anything, and values written directly
  // since the build have their reads held wrongly: nothing holds then.
  const Finished* finished = finished_.held.get();
  // The persisted values are written directly, without a new generation.
  if (!at_finished_build() || finished == nullptr || !same_bits(finished->base, base) ||
      !same_bits(finished->numerical_scale, numerical_scale) ||
      !same_bits(finished->source_scale, source_scale) || finished->scale_exempt_stats != scale_exempt_stats)
    return false;
  // The rest moves only with a new generation: a growth in this one found it held.
  auto rest_holds = [&] {
    return reads_since_.size() == count_ && conditional_.empty() &&
           std::memchr(exchanged_.data(), 1, exchanged_.size()) == nullptr && !finished->set_aside;
  };
  if (growth_held_generation_ != generation_) return rest_holds();
  WF_CHECK(!GameState::verify_holdings || rest_holds(),
           "The reads of a sheet no longer hold through growth in the generation a growth left them held");
  return true;
}

int StatSheet::find_permanent_like(const ValueModifier& term) const {
  const Terms& terms = lists_[0];
  for (size_t i = 0; i < terms.size(); ++i) {
    const ValueModifier& p = terms[i];
    if (p.target == term.target && p.operation == term.operation && p.pool == term.pool &&
        p.scope == term.scope)
      return static_cast<int>(i);
  }
  return -1;
}

void StatSheet::grow_modifier(const ValueModifier& term) {
  // Like a growth of an original value, a permanent term moves only what
  // reads its target: the other kept reads hold, and the finished build
  // follows, for the next build to carry them.
  const int at = rules_->index_of(term.target);
  const bool holds = at >= 0 && reads_hold_through_growth();
  Finished* finished = finished_.held.get();
  const bool follows = holds && finished->generation == generation_;
  // A merged term changes where the index reads it, first among the target's.
  if (at >= 0) renew_epoch(static_cast<uint32_t>(at));
  int like = find_permanent_like(term);
  if (like >= 0) {
    // Merged in place: the index holds this very term.
    lists_[0][static_cast<size_t>(like)].accumulate(term.amount, rules_->profile(term.target));
  } else {
    ValueModifier copy = term;
    copy.source_uid = PERMANENT;
    copy.source_family = PERMANENT;
    lists_[0].push_back(std::move(copy));
  }
  if (!holds) {
    clear_caches();
    return;
  }
  // Held reads are read from the index: an appended term is filed at once.
  if (like < 0) rebuild_index();
  stamp_growth(static_cast<uint32_t>(at));
  if (follows) {
    finished->generation = generation_;
    finished->grown = true;
  }
}

void StatSheet::absorb_gains(const StatMap& gains) {
  std::vector<std::pair<uint32_t, double>> goals;
  for (const auto& [stat, gain] : gains) goals.emplace_back(index_of(stat), Numeric::sum(value(stat), gain));
  std::vector<uint8_t> visited(count_, 0);
  std::function<void(uint32_t)> absorb = [&](uint32_t target) {
    if (visited[target]) return;
    visited[target] = 1;
    std::vector<Id> inputs;  // copied: absorbing changes the index under the loop
    for (uint32_t position : conversions_by_target_[target])
      for (Id input : conversions_[position]->inputs) inputs.push_back(input);
    for (Id input : inputs) absorb(index_of(input));
    auto goal = std::find_if(goals.begin(), goals.end(), [&](const auto& g) { return g.first == target; });
    if (goal == goals.end()) return;
    Id stat = rules_->targets()[target];
    double shortfall = Numeric::difference(goal->second, value(stat));
    if (shortfall == 0) return;
    double amount = Numeric::normalized(shortfall / scale_at(target));
    if (amount == 0) return;
    grow_modifier(ValueModifier::final_add(stat, amount));
    rebuild_index();
  };
  for (const auto& goal : goals) absorb(goal.first);
}

void StatSheet::exchange_attributes(const AttributeExchange& exchange) {
  uint32_t left = index_of(exchange.left);
  uint32_t right = index_of(exchange.right);
  double left_value = value(exchange.left);
  double right_value = value(exchange.right);
  exchanged_[left] = 1;
  exchanged_values_[left] = right_value;
  exchanged_[right] = 1;
  exchanged_values_[right] = left_value;
  clear_caches();
  carry_.possible = false;
}

void StatSheet::clear_scope_registry() {
  // Only a scoped target has keys; most sheets have few or none.
  visit_set(scoped_, [&](uint32_t target) {
    scoped_[target] = 0;
    scope_keys_[target].clear();
    return true;
  });
}

void StatSheet::clear_held_registry() {
  // A target scoped by its terms alone, as filed, keeps its keys: a patch
  // that touches neither its terms nor its conversions leaves them so. The
  // others' a patch registers again.
  visit_set(scoped_, [&](uint32_t target) {
    if (registry_filed_ && conversions_by_target_[target].empty()) {
      held_term_scoped_.push_back(target);
    } else {
      scoped_[target] = 0;
      scope_keys_[target].clear();
      held_scoped_.push_back(target);
    }
    return true;
  });
}

void StatSheet::note_scope(const ValueModifier& term) {
  if (term.scope.empty()) return;
  uint32_t target = index_of(term.target);
  scoped_[target] = 1;
  note_scope_keys(term, scope_keys_[target]);
}

void StatSheet::reset_sources() {
  ++list_writes_;
  set_in_place_.clear();
  reopened_ = false;
  conversions_kept_ = false;
  carry_.possible = false;
  if (Finished* finished = finished_.held.get()) {
    // Nothing has changed since the last build finished: set it aside with its
    // caches, to take them back if this build comes out the same.
    finished->set_aside = finished->generation == generation_;
    if (finished->set_aside) {
      trade_with(*finished);
      size_buffers();
      lists_.resize(1);
      lists_[0] = finished->lists[0];
    }
  }
  std::fill(exchanged_.begin(), exchanged_.end(), 0);
  clear_caches();
  clear_scope_registry();
  lists_.resize(1);
  sources_.clear();
  clear_index();
  index_standing_ = false;  // not even the permanent terms are filed
  clear_conversions();
}

void StatSheet::reopen_sources(bool keep_conversions) {
  ++list_writes_;
  unplace_set_lists();
  reopened_ = true;
  index_patchable_ = index_standing_ && lists_.size() == indexed_lists_;
  kept_lists_.assign(lists_.size(), 0);
  next_kept_ = sources_.begin();
  // Exchanges and conditions read final values of anything: no carry past
  // them, nor past a change since the build finished that it did not follow
  // (as a growth), which finish_build would find.
  const Finished* finished = finished_.held.get();
  carry_.possible = finished != nullptr && finished->generation == generation_ && conditional_.empty() &&
                    std::memchr(exchanged_.data(), 1, exchanged_.size()) == nullptr;
  carry_.from = generation_;
  carry_.stamped.clear();
  carry_.touched.assign(count_, 0);
  carry_.dropped.clear();
  // As reset_sources leaves them; the index is cleared by rebuild_index.
  std::fill(exchanged_.begin(), exchanged_.end(), 0);
  clear_caches();
  held_scoped_.clear();
  held_term_scoped_.clear();
  if (index_patchable_)
    clear_held_registry();
  else
    clear_scope_registry();
  if (keep_conversions) {
    carry_.conversions.clear();
  } else {
    // Swapped, not copied: the old carry's go with the clearing, both keep their room.
    carry_.conversions.swap(conversions_);
    clear_conversions();
  }
  conversions_kept_ = keep_conversions;
}

void StatSheet::clear_index() {
  // The order lists every target that has terms.
  for (uint32_t target : index_order_) index_[target].clear();
  index_order_.clear();
  index_era_ = next_generation();
}

void StatSheet::touch_targets(const Terms& terms) {
  if (!carry_.possible) return;
  for (const ValueModifier& term : terms) {
    const int at = rules_->index_of(term.target);
    if (at >= 0) carry_.touched[static_cast<size_t>(at)] = 1;
  }
}

void StatSheet::touch_changed_targets(const Terms& was, const Terms& now) {
  // Most often a source asked again gives the same targets in the same
  // order: each target's terms then pair off place by place.
  if (same_targets(was, now)) {
    for (size_t i = 0; i < was.size(); ++i) {
      if (same_term(was[i], now[i])) continue;
      const int at = rules_->index_of(was[i].target);
      if (at >= 0) carry_.touched[static_cast<size_t>(at)] = 1;
    }
    return;
  }
  // A target's terms are its terms of each list in turn: one whose terms
  // in this list stand as they were reads as it did.
  auto differs = [&](Id stat) {
    auto next = [stat](const Terms& terms, size_t& at) {
      while (at < terms.size() && terms[at].target != stat) ++at;
      return at < terms.size() ? &terms[at++] : nullptr;
    };
    size_t in_was = 0, in_now = 0;
    for (;;) {
      const ValueModifier* a = next(was, in_was);
      const ValueModifier* b = next(now, in_now);
      if (a == nullptr || b == nullptr) return a != b;
      if (!same_term(*a, *b)) return true;
    }
  };
  for (const Terms* terms : {&was, &now})
    for (const ValueModifier& term : *terms) {
      const int at = rules_->index_of(term.target);
      if (at >= 0 && !carry_.touched[static_cast<size_t>(at)] && differs(term.target))
        carry_.touched[static_cast<size_t>(at)] = 1;
    }
}

void StatSheet::set_source(Id uid, const Terms& terms) {
  ++list_writes_;
  clear_caches();
  Terms copies = terms;
  for (ValueModifier& term : copies) {
    index_of(term.target);
    term.source_uid = uid;
    note_scope(term);
  }
  // Sources come mostly in uid order: a new one that sorts last is placed
  // with one comparison.
  const size_t had = sources_.size();
  const auto entry = sources_.try_emplace(sources_.end(), uid, 0);
  const bool replaces = sources_.size() == had;
  // A held list dropped since the reopening takes its own place again.
  const bool in_place = replaces && reopened_ && entry->second < kept_lists_.size() &&
                        kept_lists_[entry->second] != 1;
  SetInPlace* placed = in_place ? set_in_place(entry->second) : nullptr;
  if (carry_.possible) {
    // A list set again as it was, in place or after it was dropped, files
    // the same terms where they were.
    const Terms* was = placed != nullptr ? &placed->terms : replaces ? &lists_[entry->second] : nullptr;
    auto dropped = std::find_if(carry_.dropped.begin(), carry_.dropped.end(),
                                [&](const auto& entry) { return entry.first == uid; });
    Terms returned;
    if (was == nullptr && dropped != carry_.dropped.end()) {
      returned = std::move(dropped->second);
      carry_.dropped.erase(dropped);
      was = &returned;
    }
    if (was == nullptr)
      touch_targets(copies);
    else if (!same_terms(*was, copies))
      touch_changed_targets(*was, copies);
  }
  // A new list: the index keeps reading the replaced one until the next rebuild_index.
  if (placed != nullptr) {
    placed->terms = std::move(copies);
  } else if (in_place) {
    kept_lists_[entry->second] = SET_IN_PLACE;
    set_in_place_.push_back({entry->second, uid, std::move(copies)});
  } else {
    entry->second = static_cast<uint32_t>(lists_.size());
    lists_.push_back(std::move(copies));
  }
}

StatSheet::SetInPlace* StatSheet::set_in_place(uint32_t list) {
  if (kept_lists_[list] != SET_IN_PLACE) return nullptr;
  for (SetInPlace& placed : set_in_place_)
    if (placed.list == list) return &placed;
  return nullptr;
}

bool StatSheet::place_set_lists(bool patchable) {
  patch_.placed.clear();
  if (set_in_place_.empty()) return true;
  if (patchable) patch_.marks.resize(count_, 0);
  bool targets_stand = true;
  for (SetInPlace& placed : set_in_place_) {
    Terms& held = lists_[placed.list];
    if (patchable) {
      for (const ValueModifier& term : held) touch_target(index_of(term.target));
      targets_stand = targets_stand && same_targets(held, placed.terms);
    }
    held = std::move(placed.terms);
    kept_lists_[placed.list] = 1;
    patch_.placed.push_back(placed.list);
  }
  set_in_place_.clear();
  return targets_stand;
}

void StatSheet::unplace_set_lists() {
  for (SetInPlace& placed : set_in_place_) {
    kept_lists_[placed.list] = 0;
    sources_[placed.uid] = static_cast<uint32_t>(lists_.size());
    lists_.push_back(std::move(placed.terms));
  }
  set_in_place_.clear();
}

StatSheet::SourceLists::iterator StatSheet::held_source(Id uid) {
  auto found = next_kept_ != sources_.end() && next_kept_->first == uid ? next_kept_ : sources_.find(uid);
  if (found != sources_.end()) next_kept_ = std::next(found);
  return found;
}

bool StatSheet::keep_held_source(Id uid) {
  WF_CHECK(reopened_, "A source kept outside a reopened build: %s", uid.str());
  auto found = held_source(uid);
  // One set again since holds the new list, as one set anew would.
  if (found == sources_.end() || found->second >= kept_lists_.size() ||
      kept_lists_[found->second] == SET_IN_PLACE)
    return false;
  kept_lists_[found->second] = 1;
  return true;
}

void StatSheet::keep_held_sources() {
  WF_CHECK(reopened_, "Sources kept outside a reopened build");
  std::fill(kept_lists_.begin(), kept_lists_.end(), 1);
}

void StatSheet::drop_held_source(Id uid) {
  WF_CHECK(reopened_, "A source dropped outside a reopened build: %s", uid.str());
  auto found = held_source(uid);
  if (found != sources_.end() && found->second < kept_lists_.size() &&
      kept_lists_[found->second] != SET_IN_PLACE)
    kept_lists_[found->second] = 0;
}

void StatSheet::rebuild_index() {
  const bool reopened = reopened_;
  const bool patchable = reopened ? index_patchable_ : index_standing_ && lists_.size() >= indexed_lists_;
  index_patchable_ = false;
  if (patchable) {
    for (uint32_t target : patch_.touched) patch_.marks[target] = 0;
    patch_.touched.clear();
    patch_.added.clear();
    patch_.placed.clear();
    patch_.gone = 0;
  }
  if (reopened) {
    // Lists set since the reopening lie beyond the kept marks, or in the places of the held.
    reopened_ = false;
    const bool targets_stand = place_set_lists(patchable);
    // With every held list kept, none is dropped: the walk over the sources is spared.
    const bool all_kept =
        kept_lists_.size() <= 1 || std::memchr(kept_lists_.data() + 1, 0, kept_lists_.size() - 1) == nullptr;
    if (!all_kept) {
      if (patchable) touch_gone_lists();
      drop_gone_sources();
    }
    if (patchable && all_kept && targets_stand && refile_in_place()) return;
  }
  if (patchable && patch_index(reopened)) return;
  index_all();
}

void StatSheet::drop_gone_sources() {
  // Told at the end of the build: a list set again as it was touches nothing.
  // The list itself is read no more: the index is filed anew or patched.
  auto drop = [&](SourceLists::iterator entry) {
    if (carry_.possible) carry_.dropped.emplace_back(entry->first, std::move(lists_[entry->second]));
    return sources_.erase(entry);
  };
  auto gone = [&](uint32_t list) { return list < kept_lists_.size() && !kept_lists_[list]; };
  // A list's terms carry its uid: each gone one is found by it, unless empty.
  bool found_by_terms = true;
  for (uint32_t list = 1; found_by_terms && list < kept_lists_.size(); ++list)
    found_by_terms = !gone(list) || !lists_[list].empty();
  if (!found_by_terms) {
    for (auto entry = sources_.begin(); entry != sources_.end();)
      entry = gone(entry->second) ? drop(entry) : std::next(entry);
    return;
  }
  for (uint32_t list = 1; list < kept_lists_.size(); ++list) {
    if (!gone(list)) continue;
    // Set again, its uid names the new list, which stays.
    const auto entry = sources_.find(lists_[list].front().source_uid);
    if (entry != sources_.end() && entry->second == list) drop(entry);
  }
}

void StatSheet::touch_target(uint32_t target) {
  if (patch_.marks[target]) return;
  patch_.marks[target] = 1;
  patch_.touched.push_back(target);
}

void StatSheet::touch_gone_lists() {
  patch_.marks.resize(count_, 0);
  for (uint32_t list = 1; list < kept_lists_.size(); ++list) {
    if (kept_lists_[list]) continue;
    ++patch_.gone;
    for (const ValueModifier& term : lists_[list]) touch_target(index_of(term.target));
  }
}

bool StatSheet::patch_index(bool reopened) {
  patch_.marks.resize(count_, 0);
  if (lists_[0].size() < filed_permanent_ || !number_patched_lists()) return false;
  if (!reopened) {
    held_scoped_.clear();
    held_term_scoped_.clear();
  }
  clear_caches();
  const bool fronts_kept = refile_touched();
  if (!fronts_kept) order_patched();
  renumber_lists();  // spends the numbers
  register_patched_scopes();
  indexed_lists_ = lists_.size();
  filed_permanent_ = lists_[0].size();
  registry_filed_ = true;
  if (GameState::verify_holdings) check_patched_index();
  return true;
}

bool StatSheet::refile_in_place() {
  // No list gone, none new, no permanent term appended: each touched
  // target's refs name the same lists and places, its first term among them.
  if (lists_.size() != indexed_lists_ || lists_.size() != sources_.size() + 1 ||
      lists_[0].size() != filed_permanent_)
    return false;
  patch_.marks.resize(count_, 0);
  clear_caches();
  // As a refiling of their refs would, whatever their terms now read.
  for (uint32_t target : patch_.touched) renew_epoch(target);
  register_patched_scopes();
  registry_filed_ = true;
  if (GameState::verify_holdings) check_patched_index();
  return true;
}

bool StatSheet::new_lists_last(uint32_t held) const {
  // The held lists stand numbered in uid order: the lists are so numbered
  // as a whole when the new ones come last among the uids, in the order
  // they were set.
  auto entry = sources_.rbegin();
  for (auto list = static_cast<uint32_t>(lists_.size()); list-- > held; ++entry)
    if (entry == sources_.rend() || entry->second != list) return false;
  return true;
}

bool StatSheet::number_patched_lists() {
  // Every list but the gone is filed once: none held replaced while kept,
  // none new set twice.
  const auto held = static_cast<uint32_t>(indexed_lists_);
  const auto listed = static_cast<uint32_t>(lists_.size());
  if (listed != sources_.size() + patch_.gone + 1) return false;
  std::vector<uint32_t>& numbers = patch_.numbers;
  patch_.first_changed = held;
  if (patch_.gone == 0 && new_lists_last(held)) {
    // Numbered as they stand: the walk over every source is spared.
    numbers.resize(listed);
    std::iota(numbers.begin(), numbers.end(), 0u);
  } else {
    numbers.assign(listed, GONE);
    numbers[0] = 0;
    // Numbered in uid order, as a full filing numbers them. The held lists
    // kept keep their order among themselves: a target whose terms are all
    // on lists before the first that changes keeps its entry as it is.
    uint32_t next = 1;
    for (auto& [uid, list] : sources_) {
      const uint32_t number = next++;
      numbers[list] = number;
      if (number != list && list < held) patch_.first_changed = std::min(patch_.first_changed, list);
      list = number;
    }
    for (uint32_t list = 1; list < held && list < patch_.first_changed; ++list)
      if (numbers[list] == GONE) patch_.first_changed = list;
  }
  // What is filed anew: the lists set since, and the permanent terms appended.
  auto file = [&](uint32_t list, uint32_t from) {
    const Terms& terms = lists_[list];
    for (auto position = from; position < terms.size(); ++position) {
      const uint32_t target = index_of(terms[position].target);
      touch_target(target);
      patch_.added.emplace_back(target, TermRef{numbers[list], position});
      // Registered again below; a source's scoped terms were noted when set.
      if (list == 0 && !terms[position].scope.empty()) scoped_[target] = 1;
    }
  };
  file(0, static_cast<uint32_t>(filed_permanent_));
  for (uint32_t list : patch_.placed) file(list, 0);
  for (uint32_t list = held; list < listed; ++list) file(list, 0);
  // The touched drop the refs of the lists set in place, which keep their numbers.
  patch_.first_refiled = patch_.first_changed;
  for (uint32_t list : patch_.placed) patch_.first_refiled = std::min(patch_.first_refiled, list);
  // The touched are refiled whole; the others only renumbered.
  const uint32_t first = patch_.first_changed;
  if (first < held)
    for (uint32_t target : index_order_) {
      std::vector<TermRef>& refs = index_[target];
      if (patch_.marks[target] || refs.back().list < first) continue;
      for (TermRef& ref : refs) ref.list = numbers[ref.list];
    }
  return true;
}

bool StatSheet::refile_touched() {
  std::sort(patch_.added.begin(), patch_.added.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  const std::vector<uint32_t>& numbers = patch_.numbers;
  const uint32_t first = patch_.first_refiled;
  const std::vector<uint32_t>& placed = patch_.placed;
  auto replaced = [&placed](uint32_t list) { return std::find(placed.begin(), placed.end(), list) != placed.end(); };
  // Whether every touched target still has terms and begins with the same
  // one: the order of the targets then stands as it was.
  bool fronts_kept = true;
  for (uint32_t target : patch_.touched) {
    std::vector<TermRef>& refs = index_[target];
    const size_t filed = refs.size();
    const TermRef front =
        filed == 0 ? TermRef{GONE, 0} : TermRef{numbers[refs.front().list], refs.front().position};
    // Out go the refs of the gone lists and of those set in place, the
    // others from the first changed list on are renumbered.
    auto kept = std::lower_bound(refs.begin(), refs.end(), first,
                                 [](TermRef ref, uint32_t list) { return ref.list < list; });
    if (placed.empty()) {
      for (auto ref = kept; ref != refs.end(); ++ref)
        if (const uint32_t list = numbers[ref->list]; list != GONE) *kept++ = {list, ref->position};
    } else {
      for (auto ref = kept; ref != refs.end(); ++ref)
        if (const uint32_t list = numbers[ref->list]; list != GONE && !replaced(ref->list))
          *kept++ = {list, ref->position};
    }
    refs.erase(kept, refs.end());
    bool renewed = refs.size() != filed;
    auto added = std::lower_bound(patch_.added.begin(), patch_.added.end(), target,
                                  [](const auto& entry, uint32_t of) { return entry.first < of; });
    // Terms only appended keep the target's epoch; anything before them renews it.
    for (; added != patch_.added.end() && added->first == target; ++added) {
      const auto at = std::upper_bound(refs.begin(), refs.end(), added->second);
      renewed = renewed || at != refs.end();
      refs.insert(at, added->second);
    }
    if (renewed) renew_epoch(target);
    fronts_kept = fronts_kept && front.list != GONE && !refs.empty() && refs.front() == front;
  }
  return fronts_kept;
}

void StatSheet::order_patched() {
  // The order lists the targets with terms by their first term, as filing
  // every list in turn would; the untouched keep theirs among themselves.
  auto before = [&](uint32_t a, uint32_t b) { return index_[a].front() < index_[b].front(); };
  std::erase_if(index_order_, [&](uint32_t target) { return patch_.marks[target] != 0; });
  const auto untouched = static_cast<std::ptrdiff_t>(index_order_.size());
  for (uint32_t target : patch_.touched)
    if (!index_[target].empty()) index_order_.push_back(target);
  std::sort(index_order_.begin() + untouched, index_order_.end(), before);
  std::inplace_merge(index_order_.begin(), index_order_.begin() + untouched, index_order_.end(), before);
}

void StatSheet::renumber_lists() {
  // Each list swapped straight into its place: the gone end up last.
  std::vector<uint32_t>& numbers = patch_.numbers;
  for (uint32_t list = 1; list < numbers.size(); ++list)
    for (uint32_t to = numbers[list]; to != GONE && to != list; to = numbers[list]) {
      std::swap(lists_[list], lists_[to]);
      std::swap(numbers[list], numbers[to]);
    }
  lists_.resize(sources_.size() + 1);
}

void StatSheet::register_patched_scopes() {
  // Registered again, per target as index_all notes its conversions and
  // terms: every target scoped before the reopening, or noted since (a new
  // list's scoped terms, a conversion's, a permanent term's above). Any
  // other has no scoped term or conversion.
  std::vector<uint32_t>& targets = held_scoped_;
  visit_set(scoped_, [&](uint32_t target) {
    targets.push_back(target);
    return true;
  });
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  for (uint32_t target : targets) {
    if (!patch_.marks[target] && conversions_by_target_[target].empty() &&
        std::binary_search(held_term_scoped_.begin(), held_term_scoped_.end(), target))
      continue;
    scoped_[target] = 0;
    scope_keys_[target].clear();
    auto note_conversions = [&] {
      for (uint32_t conversion : conversions_by_target_[target])
        note_scope(conversions_[conversion]->modifier);
    };
    if (!conversions_kept_) note_conversions();
    for (TermRef ref : index_[target])
      if (const ValueModifier& term = term_at(ref); !term.scope.empty()) note_scope(term);
    if (conversions_kept_) note_conversions();
  }
  targets.clear();
  held_term_scoped_.clear();
}

void StatSheet::check_patched_index() const {
  WF_CHECK(indexed_as_listed() && registered_as_listed(), "A patched index differs from a full filing");
}

void StatSheet::index_all() {
  clear_caches();
  clear_scope_registry();
  if (!conversions_kept_)
    for (const auto& conversion : conversions_) note_scope(conversion->modifier);
  // Numbered in uid order; most often the lists were set so and stay.
  uint32_t next = 1;
  bool numbered = lists_.size() == sources_.size() + 1;
  for (auto entry = sources_.begin(); numbered && entry != sources_.end(); ++entry)
    numbered = entry->second == next++;
  if (!numbered) {
    // Into the kept spare: its room stays for the lists set next.
    std::vector<Terms>& lists = patch_.lists;
    lists.clear();
    lists.push_back(std::move(lists_[0]));
    for (auto& [uid, list] : sources_) {
      lists.push_back(std::move(lists_[list]));
      list = static_cast<uint32_t>(lists.size() - 1);
    }
    std::swap(lists, lists_);
    lists.clear();
  }
  clear_index();
  // Every term of every list passes here: what the loop reads stays in
  // locals, not read again after each growth of an index entry.
  std::vector<TermRef>* const index = index_.data();
  const auto lists = static_cast<uint32_t>(lists_.size());
  for (uint32_t list = 0; list < lists; ++list) {
    const ValueModifier* const terms = lists_[list].data();
    const auto count = static_cast<uint32_t>(lists_[list].size());
    for (uint32_t position = 0; position < count; ++position) {
      const ValueModifier& term = terms[position];
      const uint32_t target = index_of(term.target);
      std::vector<TermRef>& refs = index[target];
      if (refs.empty()) index_order_.push_back(target);
      refs.push_back({list, position});
      if (!term.scope.empty()) note_scope(term);
    }
  }
  if (conversions_kept_)
    for (const auto& conversion : conversions_) note_scope(conversion->modifier);
  index_standing_ = true;
  indexed_lists_ = lists_.size();
  filed_permanent_ = lists_[0].size();
  registry_filed_ = true;
}

bool StatSheet::indexed_as_listed() const {
  if (lists_.size() != sources_.size() + 1) return false;
  uint32_t next = 1;
  for (const auto& [uid, list] : sources_)
    if (list != next++) return false;
  std::vector<std::vector<TermRef>> index(count_);
  std::vector<uint32_t> order;
  for (uint32_t list = 0; list < lists_.size(); ++list) {
    for (uint32_t position = 0; position < lists_[list].size(); ++position) {
      const uint32_t target = index_of(lists_[list][position].target);
      if (index[target].empty()) order.push_back(target);
      index[target].push_back({list, position});
    }
  }
  return order == index_order_ && index == index_;
}

bool StatSheet::registered_as_listed() const {
  std::vector<uint8_t> scoped(count_, 0);
  std::vector<std::vector<Id>> keys(count_);
  auto note = [&](const ValueModifier& term) {
    if (term.scope.empty()) return;
    const uint32_t target = index_of(term.target);
    scoped[target] = 1;
    note_scope_keys(term, keys[target]);
  };
  if (!conversions_kept_)
    for (const auto& conversion : conversions_) note(conversion->modifier);
  for (const Terms& list : lists_)
    for (const ValueModifier& term : list) note(term);
  if (conversions_kept_)
    for (const auto& conversion : conversions_) note(conversion->modifier);
  return scoped == scoped_ && keys == scope_keys_;
}

void StatSheet::index_conversion(std::shared_ptr<const AttributeConversion> conversion) {
  uint32_t target = index_of(conversion->modifier.target);
  note_scope(conversion->modifier);
  conversion_revision_ = next_generation();
  if (conversions_by_target_[target].empty()) conversion_order_.push_back(target);
  conversions_by_target_[target].push_back(static_cast<uint32_t>(conversions_.size()));
  conversions_.push_back(std::move(conversion));
}

void StatSheet::add_conversion(Id uid, Id family, AttributeConversion conversion) {
  ++list_writes_;
  clear_caches();
  // A reopened build that dropped its conversions tells the targets whose
  // conversions changed at its end; one that kept them holds no list to tell them by.
  if (conversions_kept_) carry_.possible = false;
  conversion.modifier.source_uid = uid;
  conversion.modifier.source_family = family;
  if (conversion.condition)
    conditional_.push_back(std::move(conversion));
  else
    index_conversion(std::make_shared<const AttributeConversion>(std::move(conversion)));
}

void StatSheet::add_conversions(const std::vector<std::shared_ptr<const AttributeConversion>>& conversions,
                                const std::vector<Id>& skipped_targets) {
  ++list_writes_;
  WF_CHECK(!conversions_kept_, "Conversions added again to a build that kept them");
  clear_caches();
  conversions_.reserve(conversions_.size() + conversions.size());
  for (const std::shared_ptr<const AttributeConversion>& conversion : conversions) {
    WF_CHECK(!conversion->condition, "A shared conversion with a condition for %s",
             conversion->modifier.target.str());
    if (std::find(skipped_targets.begin(), skipped_targets.end(), conversion->modifier.target) ==
        skipped_targets.end())
      index_conversion(conversion);
  }
}

std::vector<uint8_t> StatSheet::resolve_conditions() {
  std::vector<uint8_t> held;
  if (conditional_.empty()) return held;
  held.reserve(conditional_.size());
  for (const AttributeConversion& conversion : conditional_) {
    StatReader reader(*this, conversion.condition_inputs);
    held.push_back(conversion.condition(reader) ? 1 : 0);
  }
  std::vector<AttributeConversion> waiting = std::move(conditional_);
  conditional_.clear();
  for (size_t i = 0; i < waiting.size(); ++i)
    if (held[i]) index_conversion(std::make_shared<const AttributeConversion>(std::move(waiting[i])));
  clear_caches();
  return held;
}

StatSheet StatSheet::undecided() const {
  StatSheet copy = *this;
  std::vector<std::shared_ptr<const AttributeConversion>> kept;
  kept.reserve(conversions_.size());
  for (const std::shared_ptr<const AttributeConversion>& conversion : conversions_)
    if (!conversion->condition) kept.push_back(conversion);
  if (kept.size() == conversions_.size()) return copy;
  copy.clear_conversions();
  for (std::shared_ptr<const AttributeConversion>& conversion : kept) copy.index_conversion(std::move(conversion));
  return copy;
}

StatSheet::Terms StatSheet::conversion_terms(Id uid) const {
  Terms out;
  for (uint32_t target : conversion_order_) {
    bool unscaled = scale_at(target) != 1.0;
    for (uint32_t position : conversions_by_target_[target]) {
      const AttributeConversion& conversion = *conversions_[position];
      if (conversion.modifier.source_uid != uid) continue;
      StatReader reader(*this, conversion.inputs, unscaled);
      out.push_back(conversion.evaluate(reader));
    }
  }
  return out;
}

void StatSheet::clear_conversions() {
  ++list_writes_;
  clear_caches();
  conversions_kept_ = false;
  conversion_revision_ = next_generation();
  registry_filed_ = false;  // it may hold the keys of conversions gone
  conversions_.clear();
  // The order lists every target that has conversions.
  for (uint32_t target : conversion_order_) conversions_by_target_[target].clear();
  conversion_order_.clear();
  conditional_.clear();
}

void StatSheet::clear_caches() {
  generation_ = next_generation();
  // Clearing wipes every bucket, even of an empty table: a build clears it
  // once per list it sets.
  if (!scoped_cache_.empty()) scoped_cache_.clear();
  if (!maps_.empty()) spare_map_entries();
  next_map_ = 0;
  source_cache_ = Frozen<Dict>();
}

void StatSheet::trade_with(Finished& finished) {
  index_standing_ = false;  // the lists traded in are not the ones last filed
  index_era_ = next_generation();
  std::swap(lists_, finished.lists);
  std::swap(sources_, finished.sources);
  std::swap(index_, finished.index);
  std::swap(index_order_, finished.index_order);
  std::swap(conversions_, finished.conversions);
  conversion_revision_ = next_generation();
  std::swap(conversions_by_target_, finished.conversions_by_target);
  std::swap(conversion_order_, finished.conversion_order);
  std::swap(exchanged_, finished.exchanged);
  std::swap(exchanged_values_, finished.exchanged_values);
  std::swap(scoped_, finished.scoped);
  std::swap(scope_keys_, finished.scope_keys);
  std::swap(slots_, finished.slots);
  std::swap(scoped_cache_, finished.scoped_cache);
  std::swap(rate_generations_, finished.rate_generations);
  std::swap(rates_, finished.rates);
  std::swap(source_cache_, finished.source_cache);
  std::swap(maps_, finished.maps);
  std::swap(next_map_, finished.next_map);
  std::swap(evaluations_, finished.evaluations);
  std::swap(evaluation_reads_, finished.evaluation_reads);
  std::swap(reads_since_, finished.reads_since);
  std::swap(since_generation_, finished.since_generation);
}

// Buffers traded in from a fresh Finished are empty; the stale contents of
// used ones are cleared by the build or carry generations no read matches.
void StatSheet::size_buffers() {
  index_.resize(count_);
  conversions_by_target_.resize(count_);
  exchanged_.resize(count_, 0);
  exchanged_values_.resize(count_, 0.0);
  scoped_.resize(count_, 0);
  scope_keys_.resize(count_);
  slots_.resize(count_);
  rate_generations_.resize(CalculationRules::rate_targets().size(), 0);
  rates_.resize(CalculationRules::rate_targets().size(), 0.0);
}

bool StatSheet::same_build(const Finished& finished) const {
  // The likeliest differences first: conversions made anew (by identity only
  // the very same conversion is known to compute the same), then the values.
  if (finished.conversions != conversions_ || !conditional_.empty() ||
      !same_bits(finished.numerical_scale, numerical_scale) ||
      !same_bits(finished.source_scale, source_scale) || finished.scale_exempt_stats != scale_exempt_stats ||
      !same_bits(finished.base, base) || !same_bits(finished.permanent, permanent) ||
      finished.sources != sources_ || finished.lists.size() != lists_.size())
    return false;
  for (size_t list = 0; list < lists_.size(); ++list)
    if (!same_terms(lists_[list], finished.lists[list])) return false;
  // Per target, only the targets the order lists hold have entries: the
  // others are empty on both sides.
  if (finished.index_order != index_order_ || finished.conversion_order != conversion_order_ ||
      finished.exchanged != exchanged_ || finished.scoped != scoped_)
    return false;
  for (uint32_t target : index_order_)
    if (finished.index[target] != index_[target]) return false;
  for (uint32_t target : conversion_order_)
    if (finished.conversions_by_target[target] != conversions_by_target_[target]) return false;
  for (uint32_t target = 0; target < count_; ++target) {
    if (scoped_[target] && finished.scope_keys[target] != scope_keys_[target]) return false;
    if (exchanged_[target] && !same_bits(finished.exchanged_values[target], exchanged_values_[target]))
      return false;
  }
  return true;
}

bool StatSheet::same_terms(const Terms& a, const Terms& b) {
  // Lists are often shared, a held answer's compared with itself.
  if (&a == &b) return true;
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_term);
}

void StatSheet::finish_build(std::shared_ptr<BuildRecipe> recipe) {
  if (!finished_.held) finished_.held = std::make_unique<Finished>();
  Finished& finished = *finished_.held;
  finished.recipe = std::move(recipe);
  const bool carry = carry_.possible;
  carry_.possible = false;
  // Kept through the reopening, the conversions are the ones it held.
  const bool same_conversions = conversions_kept_ || conversions_ == carry_.conversions;
  conversions_kept_ = false;
  if (finished.set_aside && same_build(finished)) {
    // The build state on both sides is the same; the caches come back. The
    // family sums stay with the sheet: those read while this build was being
    // made are of no finished state.
    trade_with(finished);
    generation_ = finished.generation;
    for (FamilySums& sums : family_sums_)
      if (sums.generation > generation_) sums.generation = 0;
  } else {
    // A reopened build reads the persisted values, scales and conversions of
    // the one it was reopened from, if they are unchanged.
    // Carried, the persisted values are the very ones it holds.
    const bool carried =
        carry && carry_.from == finished.generation && conditional_.empty() && same_persisted(finished);
    if (carried) {
      if (!same_conversions) touch_changed_conversions();
      carry_reads();
    } else if (replaces_set_aside(finished))
      carry_set_aside_reads(finished);
    else
      reads_since_.assign(count_, generation_);
    since_generation_ = generation_;
    finished.generation = generation_;
    if (!carried) {
      finished.base = base;
      finished.permanent = permanent;
      finished.numerical_scale = numerical_scale;
      finished.source_scale = source_scale;
      finished.scale_exempt_stats = scale_exempt_stats;
    }
  }
  // Taken back after a growth too, the kept reads hold by reads_since_ alone.
  if (GameState::verify_holdings) check_carried_reads();
  finished.set_aside = false;
  finished.grown = false;
  finished.list_writes = list_writes_;
}

void StatSheet::touch_changed_conversions() {
  // Only the very same conversions, in the same order, are known to compute
  // the same: each target's held ones are matched in turn against its own now.
  std::vector<uint32_t> matched(count_, 0);
  for (const std::shared_ptr<const AttributeConversion>& conversion : carry_.conversions) {
    const uint32_t target = index_of(conversion->modifier.target);
    const std::vector<uint32_t>& now = conversions_by_target_[target];
    uint32_t& at = matched[target];
    if (at < now.size() && conversions_[now[at]] == conversion)
      ++at;
    else
      carry_.touched[target] = 1;
  }
  for (uint32_t target : conversion_order_)
    if (matched[target] != conversions_by_target_[target].size()) carry_.touched[target] = 1;
}

void StatSheet::check_carried_reads() const {
  for (uint32_t target = 0; target < count_; ++target) {
    const Slot& slot = slots_[target];
    const bool value = still_holds(slot.value_generation, target);
    const bool report = still_holds(slot.report_generation, target);
    if (!value && !report) continue;
    const double now = result_at(target, original_at(target), EMPTY_QUERY);
    WF_CHECK((!value || same_bits(slot.value, now)) && (!report || same_bits(slot.report->result, now)),
             "A read of %s carried into a build differs from what it reads now",
             rules_->targets()[target].str());
  }
}

bool StatSheet::same_persisted(const Finished& finished) const {
  return same_bits(finished.numerical_scale, numerical_scale) && same_bits(finished.source_scale, source_scale) &&
         finished.scale_exempt_stats == scale_exempt_stats && same_bits(finished.base, base) &&
         same_bits(finished.permanent, permanent);
}

bool StatSheet::replaces_set_aside(const Finished& finished) const {
  // Exchanges and conditions read final values of anything.
  auto exchanges = [](const std::vector<uint8_t>& flags) {
    return std::memchr(flags.data(), 1, flags.size()) != nullptr;
  };
  return finished.set_aside && conditional_.empty() && finished.index.size() == count_ &&
         finished.conversions_by_target.size() == count_ && finished.slots.size() == count_ &&
         finished.scoped.size() == count_ && finished.exchanged.size() == count_ &&
         finished.rate_generations.size() == rate_generations_.size() && !exchanges(exchanged_) &&
         !exchanges(finished.exchanged) && same_persisted(finished);
}

bool StatSheet::same_target_build(const Finished& finished, uint32_t target) const {
  const std::vector<TermRef>& now = index_[target];
  const std::vector<TermRef>& then = finished.index[target];
  if (now.size() != then.size() || scoped_[target] != finished.scoped[target] ||
      (scoped_[target] && scope_keys_[target] != finished.scope_keys[target]))
    return false;
  for (size_t i = 0; i < now.size(); ++i)
    if (!same_term(term_at(now[i]), finished.lists[then[i].list][then[i].position])) return false;
  // Only the very same conversion is known to compute the same.
  const std::vector<uint32_t>& converted = conversions_by_target_[target];
  const std::vector<uint32_t>& before = finished.conversions_by_target[target];
  if (converted.size() != before.size()) return false;
  for (size_t i = 0; i < converted.size(); ++i)
    if (conversions_[converted[i]] != finished.conversions[before[i]]) return false;
  return true;
}

void StatSheet::carry_set_aside_reads(Finished& finished) {
  carry_.touched.assign(count_, 0);
  for (uint32_t target = 0; target < count_; ++target)
    if (!same_target_build(finished, target)) carry_.touched[target] = 1;
  spread_touches(touched_targets(carry_.touched));
  // The set-aside build's kept reads come back; those of this build, made
  // while it was being filled, go with the spare buffers.
  std::swap(slots_, finished.slots);
  std::swap(rate_generations_, finished.rate_generations);
  std::swap(rates_, finished.rates);
  const uint64_t from = finished.generation, now = generation_;
  const bool since_known = finished.since_generation == from && finished.reads_since.size() == count_;
  reads_since_.resize(count_);
  for (uint32_t target = 0; target < count_; ++target) {
    if (carry_.touched[target]) {
      reads_since_[target] = now;
      continue;
    }
    reads_since_[target] = since_known ? finished.reads_since[target] : from;
    uint64_t& sums = family_sums_[target].generation;
    if (sums > from && sums != now) sums = 0;
  }
}

StatSheet::ConversionReads& StatSheet::conversion_reads() const {
  ConversionReads& reads = conversion_reads_;
  if (reads.revision == conversion_revision_) return reads;
  if (reads.begins.size() == count_ + 1 && reads.made_at_removals == Id::removed_count() &&
      reads_alike(conversions_, reads.made_of, reads.made_of_inputs)) {
    reads.revision = conversion_revision_;
    // The reaches follow from the readers; the growth's own check holds them.
    if (GameState::verify_holdings) {
      ConversionReads fresh;
      file_conversion_reads(fresh);
      WF_CHECK(fresh.begins == reads.begins && fresh.readers == reads.readers &&
                   fresh.unregistered == reads.unregistered,
               "The conversion reads held are not those of the conversions now");
    }
    return reads;
  }
  reads.made_of.clear();
  reads.made_of_inputs.clear();
  for (const std::shared_ptr<const AttributeConversion>& conversion : conversions_) {
    reads.made_of.push_back(conversion->modifier.target);
    reads.made_of.insert(reads.made_of.end(), conversion->inputs.begin(), conversion->inputs.end());
    reads.made_of_inputs.push_back(static_cast<uint32_t>(conversion->inputs.size()));
  }
  reads.made_at_removals = Id::removed_count();
  reads.reach.assign(count_, {});
  reads.reach_found.assign(count_, 0);
  file_conversion_reads(reads);
  reads.revision = conversion_revision_;
  return reads;
}

void StatSheet::file_conversion_reads(ConversionReads& reads) const {
  reads.begins.assign(count_ + 1, 0);
  reads.readers.clear();
  reads.unregistered.clear();
  // Each reader once per target it reads, counted first, then filed.
  std::vector<std::pair<uint32_t, uint32_t>> edges;  // (read, reader)
  for (uint32_t target : conversion_order_)
    for (uint32_t position : conversions_by_target_[target])
      for (Id input : conversions_[position]->inputs) {
        const int at = rules_->index_of(input);
        if (at < 0)
          reads.unregistered.push_back(target);
        else
          edges.emplace_back(static_cast<uint32_t>(at), target);
      }
  for (const auto& [read, reader] : edges) ++reads.begins[read + 1];
  for (size_t at = 0; at < count_; ++at) reads.begins[at + 1] += reads.begins[at];
  reads.readers.resize(edges.size());
  std::vector<size_t> next(reads.begins.begin(), reads.begins.end() - 1);
  for (const auto& [read, reader] : edges) reads.readers[next[read]++] = reader;
}

std::vector<uint32_t> StatSheet::spread_touches(std::vector<uint32_t> frontier) {
  return spread(conversion_reads(), carry_.touched, std::move(frontier));
}

const std::vector<uint32_t>& StatSheet::growth_reach(uint32_t grown) const {
  ConversionReads& reads = conversion_reads();
  if (!reads.reach_found[grown]) {
    std::vector<uint8_t> touched(count_, 0);
    touched[grown] = 1;
    reads.reach[grown] = spread(reads, touched, {grown});
    reads.reach_found[grown] = 1;
  }
  return reads.reach[grown];
}

std::vector<uint32_t> StatSheet::spread(const ConversionReads& reads, std::vector<uint8_t>& touched,
                                        std::vector<uint32_t> frontier) {
  std::vector<uint32_t> added;
  auto reach = [&](uint32_t target) {
    if (touched[target]) return;
    touched[target] = 1;
    added.push_back(target);
    frontier.push_back(target);
  };
  for (uint32_t target : reads.unregistered) reach(target);
  while (!frontier.empty()) {
    const uint32_t at = frontier.back();
    frontier.pop_back();
    for (size_t i = reads.begins[at]; i < reads.begins[at + 1]; ++i) reach(reads.readers[i]);
  }
  return added;
}

void StatSheet::carry_reads() {
  // The lists dropped and not set again.
  for (const auto& [uid, terms] : carry_.dropped)
    for (const ValueModifier& term : terms)
      if (const int at = rules_->index_of(term.target); at >= 0) carry_.touched[static_cast<size_t>(at)] = 1;
  carry_.dropped.clear();
  // The reads of an untouched target hold from wherever they held in the build
  // reopened; those taken while it was being made (after the reopening) are
  // of a sheet that was not yet this one, and only the stamped targets took any.
  // Read once: the generations written below could otherwise be these.
  const uint64_t from = carry_.from, now = generation_;
  const bool since_known = since_generation_ == from;
  reads_since_.resize(count_);
  uint64_t* since = reads_since_.data();
  if (!since_known) std::fill(reads_since_.begin(), reads_since_.end(), from);
  std::vector<uint32_t> touched = touched_targets(carry_.touched);
  std::vector<uint8_t> spread_in_full;
  if (GameState::verify_holdings) {
    spread_in_full = carry_.touched;
    spread(conversion_reads(), spread_in_full, touched);
  }
  // What the touched reach through conversions is what a growth of each
  // reaches, kept per target: the builds of a battle touch the same few.
  uint8_t* reached = carry_.touched.data();
  auto reach = [&](uint32_t target) {
    if (reached[target]) return;
    reached[target] = 1;
    since[target] = now;
  };
  for (uint32_t target : conversion_reads().unregistered) reach(target);
  for (uint32_t target : touched) {
    since[target] = now;
    for (uint32_t reader : growth_reach(target)) reach(reader);
  }
  WF_CHECK(!GameState::verify_holdings || spread_in_full == carry_.touched,
           "The targets a build touched reach others than their growths would");
  const uint8_t* flags = carry_.touched.data();
  Slot* slots = slots_.data();
  FamilySums* sums = family_sums_.data();
  auto midway = [from, now](uint64_t& stamp) {
    if (stamp > from && stamp != now) stamp = 0;
  };
  for (uint32_t target : carry_.stamped) {
    if (flags[target]) continue;
    midway(slots[target].value_generation);
    midway(slots[target].report_generation);
    midway(sums[target].generation);
  }
  carry_.stamped.clear();
  const std::vector<uint32_t>& positions = rate_positions(*rules_);
  for (size_t i = 0; i < positions.size(); ++i)
    if (!flags[positions[i]]) midway(rate_generations_[i]);
}

bool StatSheet::as_built() const {
  const Finished* finished = finished_.held.get();
  return finished != nullptr && !finished->grown && built_but_for_growths();
}

bool StatSheet::built_but_for_growths() const {
  // Every change of the build state takes a new generation; the persisted
  // values and the source scale are written directly. A growth the finished
  // build followed moved its generation and permanent values with the sheet's.
  const Finished* finished = finished_.held.get();
  return finished != nullptr && !finished->set_aside && finished->generation == generation_ &&
         same_bits(finished->numerical_scale, numerical_scale) &&
         same_bits(finished->source_scale, source_scale) &&
         finished->scale_exempt_stats == scale_exempt_stats && same_bits(finished->base, base) &&
         same_bits(finished->permanent, permanent);
}

const BuildRecipe* StatSheet::grown_recipe() const {
  const Finished* finished = finished_.held.get();
  return finished != nullptr && finished->grown && built_but_for_growths() ? finished->recipe.get() : nullptr;
}

const BuildRecipe* StatSheet::recipe() const {
  return as_built() ? finished_.held->recipe.get() : nullptr;
}

const BuildRecipe* StatSheet::last_recipe() const {
  return finished_.held ? finished_.held->recipe.get() : nullptr;
}

bool StatSheet::lists_as_finished() const {
  const Finished* finished = finished_.held.get();
  return finished != nullptr && !finished->set_aside && finished->list_writes == list_writes_;
}

std::shared_ptr<BuildRecipe> StatSheet::take_recipe() {
  return finished_.held ? std::move(finished_.held->recipe) : nullptr;
}

StatSheet StatSheet::clone() const {
  StatSheet copy;
  copy.numerical_scale = numerical_scale;
  copy.base = base;
  copy.permanent = permanent;
  for (const ValueModifier& term : lists_[0]) copy.grow_modifier(term);
  return copy;
}

Value StatSheet::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

Err StatSheet::from_record(const Value& record, StatSheet& out) {
  RecordReader r(record);
  StatSheet sheet;
  sheet.numerical_scale = Numeric::normalized(r.real("numerical_scale"));
  const Value& base_record = r.value("base");
  const Value& permanent_record = r.value("permanent");
  const Array& terms = r.array("permanent_modifiers");
  if (!r.ok() || StatMap::from_record(base_record, sheet.base) != Err::OK ||
      StatMap::from_record(permanent_record, sheet.permanent) != Err::OK)
    return Err::INVALID_DATA;
  for (const Value& term_record : terms) {
    ValueModifier term;
    if (ValueModifier::from_record(term_record, term) != Err::OK) return Err::INVALID_DATA;
    // A saved term that the rules would stop on later is refused here instead.
    const CalculationProfile* profile = sheet.rules_->find(term.target);
    if (profile == nullptr) return Err::INVALID_DATA;
    if (term.operation == Operation::INCREASE && !profile->has_pool(profile->pool_for(term.pool)))
      return Err::INVALID_DATA;
    int like = sheet.find_permanent_like(term);
    if (like >= 0 && term.operation == Operation::OVERRIDE &&
        !Numeric::approximately_equal(sheet.lists_[0][static_cast<size_t>(like)].amount, term.amount))
      return Err::INVALID_DATA;
    sheet.grow_modifier(term);
  }
  out = std::move(sheet);
  return Err::OK;
}

}  // namespace wf
