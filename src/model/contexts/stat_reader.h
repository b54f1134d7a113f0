// The read-only view of a stat sheet that conversion formulas and conditions get.
// It answers only for the stats the conversion declared, so the sheet can follow
// dependencies; an unscaled reader undoes each input's numerical scale.
#pragma once

#include <vector>

#include "model/records/query.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class StatSheet;

class StatReader {
 public:
  // Keeps a reference to the inputs, which must outlive the reader.
  StatReader(const StatSheet& sheet, const std::vector<Id>& declared_inputs, bool unscaled = false)
      : sheet_(sheet), declared_inputs_(declared_inputs), unscaled_(unscaled) {}
  StatReader(const StatSheet&, std::vector<Id>&&, bool = false) = delete;

  double scale_divisor(Id stat) const;
  double value(Id stat, const Query& query = Query()) const;
  double before_override(Id stat, const Query& query = Query()) const;
  // A rate target as rules apply it: its terms on a base of 1 with no query,
  // so scoped terms do not count (the stat's own value starts from its default).
  double rate(Id stat) const;
  double direct(Id stat) const;
  double original(Id stat) const;
  double increase(Id stat, Id pool) const;
  double family_value(Id stat, Id family) const;
  // Roulette capacity left after the loadout entries that are not body actions.
  double free_capacity(const Array& loadout) const;

  const StatSheet& sheet() const { return sheet_; }
  const std::vector<Id>& declared_inputs() const { return declared_inputs_; }
  bool unscaled() const { return unscaled_; }

 private:
  void require(Id stat) const;

  const StatSheet& sheet_;
  const std::vector<Id>& declared_inputs_;
  bool unscaled_;
};

}  // namespace wf
