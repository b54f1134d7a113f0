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
#include <vector>

#include "model/records/query.h"
#include "model/records/value_modifier.h"
#include "platform/id.h"
#include "platform/shareable_dict.h"
#include "platform/value.h"
#include "stats/stat_sheet.h"
#include "stats/term_range.h"

namespace wf {

// A query's answers to the scope keys some reads depend on: a later query
// that answers each alike is read alike, as scope matching compares them.
class ScopeAnswers {
 public:
  // Adds the key, with "damage_types" beside "damage_type" as a sheet notes it.
  void note(Id key);
  void note_scope(const ValueModifier& term);
  // The query's answers to the keys noted.
  void take(const Query& query);
  bool same(const Query& query) const;

 private:
  // The query's answer to the key, looked for first where the query taken
  // held it: the queries of one battle's hits mostly hold their keys in the
  // same places. Checked, the answer is held to the one a search finds.
  const Value* answer(const Query& query, size_t key) const;
  std::vector<Id> keys_;
  std::vector<std::optional<Value>> answers_;  // none where the query had none
  std::vector<size_t> places_;                 // where the query taken held each key
};

// Equal terms with amounts equal bit for bit: 0 and -0 record apart.
bool same_term(const ValueModifier& a, const ValueModifier& b);

class KeptDamage {
 public:
  struct Report {
    double result = 0;
    Dict record;  // its lists and dictionaries shared
  };
  // A kept report's record closed by a bonus stat explained after it, as a hit
  // with no term of that stat of its own writes it, and the bonus: the next hit
  // takes it whole, shared, while its query answers the bonus's scope keys as
  // they were (the sheet's reads hold with the report's).
  struct Closed {
    double bonus = 0;
    ShareableDict record;  // shared
  };
  // The report kept for these inputs, or null.
  const Report* find(const StatSheet& stats, double base, const Query& query, const TermRange& terms);
  // The closed record of a report find() or keep() answered, while it holds for the query; or null.
  const Closed* closed(const Report& report, const Query& query);
  // Closes the report with the record as it stands, which it shares from here on.
  void close(const Report& report, const StatSheet& stats, Id bonus, const Query& query, double value,
             const ShareableDict& record);
  // Whether a report just made on the sheet is worth keeping: only the second
  // in a row made in one term state is, so that attacks whose reports never
  // repeat pay for no keeping.
  bool worth_keeping(const StatSheet& stats);
  // Takes the place of the report kept longest; answers it as kept.
  const Report& keep(const StatSheet& stats, double base, const Query& query, const TermRange& terms,
                     Report report);
  // How many reports find() handed out, and how many closed records closed() did.
  uint64_t taken() const { return taken_; }
  uint64_t closed_taken() const { return closed_taken_; }

 private:
  struct Kept {
    std::optional<StatSheet::ReadKey> reads;
    uint64_t base_bits = 0;
    std::vector<ValueModifier> terms;
    ScopeAnswers answers;
    Report report;
    std::optional<Closed> closed;
    ScopeAnswers closed_answers;  // of the bonus's scope keys
    bool same_terms(const TermRange& range) const;
  };
  Kept* holding(const Report& report);
  // A battle has two attackers.
  static constexpr size_t KEPT = 2;
  std::array<Kept, KEPT> kept_;
  size_t next_ = 0;
  uint64_t taken_ = 0;
  uint64_t closed_taken_ = 0;
  uint64_t last_made_ = 0;  // the generation of the sheet the last report was made on
};

}  // namespace wf
