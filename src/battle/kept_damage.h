// The damage reports of the attackers' last hits, for their next hits to take
// instead of making them again: the bolts of one spell and its repeats mostly
// deal the same damage. A report holds while the attacker's sheet
// reads as it did, the base is the same bit for bit, the attack's own damage
// terms are the same and the query answers every key those terms and the
// sheet's damage terms are scoped by as it did; the report then comes out the
// same. A cache only: it never changes what a hit deals or records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/records/query.h"
#include "model/records/value_modifier.h"
#include "platform/id.h"
#include "platform/value.h"
#include "stats/stat_sheet.h"
#include "stats/term_range.h"

namespace wf {

class KeptDamage {
 public:
  struct Report {
    double result = 0;
    Dict record;  // its lists and dictionaries shared
  };
  // The report kept for these inputs, or null.
  const Report* find(const StatSheet& stats, double base, const Query& query, const TermRange& terms);
  // Takes the place of the report kept longest.
  void keep(const StatSheet& stats, double base, const Query& query, const TermRange& terms, Report report);
  // How many reports find() handed out.
  uint64_t taken() const { return taken_; }

 private:
  struct Kept {
    std::optional<StatSheet::ReadKey> reads;
    uint64_t base_bits = 0;
    std::vector<ValueModifier> terms;
    // The keys and how the query answered each (none when it had none).
    std::vector<std::pair<Id, std::optional<Value>>> answers;
    Report report;
    bool same_terms(const TermRange& range) const;
    bool same_answers(const Query& query) const;
  };
  // A battle has two attackers.
  static constexpr size_t KEPT = 2;
  std::array<Kept, KEPT> kept_;
  size_t next_ = 0;
  uint64_t taken_ = 0;
};

}  // namespace wf
