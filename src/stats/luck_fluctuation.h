// A luck-rolled stat term: the luck rules roll a value between min_amount and
// max_amount in steps when the content is acquired and at every fortune roll;
// the stat assembly adds a copy of the term with amount = stored value x scale.
// Entries of one definition that share a key share one rolled value.
#pragma once

#include "model/records/value_modifier.h"
#include "platform/check.h"
#include "platform/id.h"

namespace wf {

struct LuckFluctuation {
  LuckFluctuation(Id entry_key, double minimum, double maximum, double step_size, ValueModifier term)
      : key(entry_key), min_amount(minimum), max_amount(maximum), step(step_size), modifier(std::move(term)) {
    WF_CHECK(max_amount >= min_amount, "Luck fluctuation maximum below its minimum: %s", key.str());
    WF_CHECK(step > 0, "Luck fluctuation step must be above 0: %s", key.str());
  }
  LuckFluctuation scaled(double factor) const {
    LuckFluctuation copy = *this;
    copy.scale = factor;
    return copy;
  }

  Id key;
  double min_amount;
  double max_amount;
  double step;
  ValueModifier modifier;
  double scale = 1.0;
};

}  // namespace wf
