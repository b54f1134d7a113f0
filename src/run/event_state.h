// The persisted state of events: the five entry slots of the current step
// (slot 4 may hold the boss entry), the offered, waiting and active
// instances, and the run-wide flags, chains, counters and choice history.
// Its record is part of every checkpoint and save.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/shared_list.h"
#include "platform/value.h"
#include "run/event_instance.h"

namespace wf {

class EventState {
 public:
  static constexpr int SLOT_COUNT = 5;
  static constexpr const char* BOSS_ENTRY = "@boss";

  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  // Every key is required; instances are keyed by their own uid.
  static Err from_record(const Value& record, EventState& out);
  // The instance with the uid; null when none.
  std::shared_ptr<EventInstance> find(const std::string& uid) const;

  std::array<std::string, SLOT_COUNT> slots{};  // uid, "" for a free slot, or BOSS_ENTRY (slot 4 only)
  std::vector<std::shared_ptr<EventInstance>> instances;  // in insertion order
  std::string active_uid;
  bool entry_selected = false;
  std::vector<std::string> waiting;  // offered entry events without a slot, in queue order
  Dict flags;
  Dict chains;
  Dict completed;    // event id -> completions
  Dict experienced;  // event id -> first activations
  Dict offered;      // event id -> instances created
  Array choices;     // {"event_id", "node", "choice"}, each shared: see add_choice()

  // Appends a choice as a shared record, so the written list can share the
  // ones before it.
  void add_choice(Dict choice);

 private:
  SharedList written_choices_;
  SharedCopy written_completed_, written_experienced_, written_offered_;
};

}  // namespace wf
