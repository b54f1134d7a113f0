// What a run's uids asked for lately named: effects and facts name their
// sources by uid, a few sources over and over, and each answer kept saves a
// walk of the lists. An answer stands while what it was found in reads as it
// was then: the instance list by the holdings number and its length; for an
// applied status besides, the status lists of its actor and of the actors
// before it, by their marks or, where those moved on, by the few statuses
// they hold. The owner looks up afresh what no longer stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/actor_state.h"
#include "engine/same_uid.h"
#include "engine/status_list.h"
#include "model/records/content_instance.h"

namespace wf {

class NamedInstances {
 public:
  using InstanceRef = std::shared_ptr<ContentInstance>;
  using Actors = std::vector<std::unique_ptr<ActorState>>;
  // The lists an answer is found in, as they stand.
  struct Lists {
    uint64_t holdings;
    const std::vector<InstanceRef>& instances;
    const Actors& actors;
  };
  // Where a found instance stands: LISTED for the instance list, else the
  // place of its actor and its place among the actor's statuses.
  static constexpr size_t LISTED = SIZE_MAX;

  NamedInstances() = default;
  // A copied or moved-to owner starts with none: its numbers are fresh.
  NamedInstances(const NamedInstances&) {}
  NamedInstances(NamedInstances&&) noexcept {}
  NamedInstances& operator=(const NamedInstances&) { return forget(); }
  NamedInstances& operator=(NamedInstances&&) noexcept { return forget(); }

  // The answer kept for the uid while it stands, else null; listed says
  // whether it came from the instance list. Inline: every effect and fact asks.
  const InstanceRef* kept(const std::string& uid, const Lists& lists, bool& listed) {
    if (!entries_) return nullptr;
    Entry& entry = (*entries_)[slot(uid)];
    // The found instance's own uid, not the one asked then: one renamed by hand is found afresh.
    if (!entry.instance || entry.holdings != lists.holdings || entry.listed != lists.instances.size() ||
        !same_uid(entry.instance->uid, uid))
      return nullptr;
    listed = entry.actor == LISTED;
    if (!listed && !(marked(entry, lists) || stands(entry, lists))) return nullptr;
    return &entry.instance;
  }
  // What a walk found for the uid, and where; kept in place of what the uid's
  // slot held.
  void keep(const InstanceRef& found, const Lists& lists, size_t actor, size_t place);
  NamedInstances& forget() {
    entries_.reset();
    return *this;
  }

 private:
  // Statuses of later actors (none in a run's two) are walked for each time.
  static constexpr size_t MARKED_ACTORS = 2;
  static constexpr size_t SLOT_BITS = 6;
  struct Entry {
    InstanceRef instance;  // null: none kept
    uint64_t holdings = 0;
    size_t listed = 0;  // the instance list's length
    size_t actor = LISTED;
    size_t place = 0;
    std::array<StatusList::Mark, MARKED_ACTORS> marks{};  // of its actor and those before it
  };
  static size_t slot(const std::string& uid) {
    // The uids of a run differ in their last digits.
    uint64_t tail = 0;
    if (uid.size() >= sizeof tail)
      std::memcpy(&tail, uid.data() + uid.size() - sizeof tail, sizeof tail);
    else
      std::memcpy(&tail, uid.data(), uid.size());
    return static_cast<size_t>((tail * 0x9E3779B97F4A7C15ULL) >> (64 - SLOT_BITS));
  }
  // A status's lists as they read when it was found, but for appends to its own.
  static bool marked(const Entry& entry, const Lists& lists) {
    if (entry.actor >= lists.actors.size()) return false;
    for (size_t i = 0; i < entry.actor; ++i) {
      const StatusList::Mark now = lists.actors[i]->effects.mark();
      if (now.changes != entry.marks[i].changes || now.size != entry.marks[i].size) return false;
    }
    const StatusList::Mark own = lists.actors[entry.actor]->effects.mark();
    return own.changes == entry.marks[entry.actor].changes && own.size > entry.place;
  }
  // The same, else each list searched where it moved on.
  static bool stands(Entry& entry, const Lists& lists);
  std::unique_ptr<std::array<Entry, size_t{1} << SLOT_BITS>> entries_;
};

}  // namespace wf
