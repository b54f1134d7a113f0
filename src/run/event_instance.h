// One offered, waiting or active event of the run: where it stands in its
// pages, what its choices have started and paid, and the factors its rewards
// carry. Its record is part of every checkpoint and save.
#pragma once

#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class EventInstance {
 public:
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  // Every key is required.
  static Err from_record(const Value& record, EventInstance& out);

  std::string uid;
  std::string source_uid;  // the journey-entry source of a fixed encounter
  Id definition_id;
  Id node;
  bool combat = false;
  bool traded = false;
  bool entered = false;
  bool waiting_battle = false;
  bool waiting_draw = false;
  Id pending_choice;
  Dict progress;
  std::vector<Id> choice_history;
  Dict last_payment;                 // resource -> amount
  Array last_progress_payment;       // {"source_uid", "key", "amount", "balance_after"}
  bool reward_luck_success = false;  // the latest choice check was a luck check that succeeded
  double reward_multiplier = 1.0;    // 1.0 until a prepared reward factor is spent on the event
  double outcome_multiplier = 1.0;   // of the latest luck check
};

}  // namespace wf
