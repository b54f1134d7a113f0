// What a run's uids asked for lately named: effects and facts name their
// sources by uid, a few sources over and over, and each answer kept saves a
// walk of the lists. The answers stand for the instance list under one
// holdings number and length, brought up to the list's changes by its owner;
// an applied status's besides while the status lists of its actor and of the
// actors before it read as they did, or, where those moved on, while the few
// statuses they hold say the same. The owner looks up afresh what no longer
// stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
  // Where a found instance stands: LISTED for the instance list, else the
  // place of its actor and its place among the actor's statuses.
  static constexpr size_t LISTED = SIZE_MAX;

  NamedInstances() = default;
  // A copied or moved-to owner starts with none: its numbers are fresh.
  NamedInstances(const NamedInstances&) {}
  NamedInstances(NamedInstances&&) noexcept {}
  NamedInstances& operator=(const NamedInstances&) { return forget(); }
  NamedInstances& operator=(NamedInstances&&) noexcept { return forget(); }

  bool empty() const { return !entries_; }
  // Whether the answers are those of the list under the number and length.
  bool current(uint64_t holdings, size_t listed) const { return holdings == holdings_ && listed == listed_; }
  uint64_t holdings() const { return holdings_; }
  size_t listed() const { return listed_; }
  // The answers followed to the list under the number and length.
  void renumber(uint64_t holdings, size_t listed) {
    holdings_ = holdings;
    listed_ = listed;
  }
  // Drops what the uid's place keeps: a listed instance of the uid came or went.
  void forget(const std::string& uid) {
    if (entries_) (*entries_)[slot(uid)].instance = nullptr;
  }
  NamedInstances& forget() {
    entries_.reset();
    return *this;
  }

  // The answer kept for the uid while it stands, else null; listed says
  // whether it came from the instance list. Asked only while current.
  // Inline: every effect and fact asks.
  const InstanceRef* kept(const std::string& uid, const Actors& actors, bool& listed) {
    if (!entries_) return nullptr;
    Entry& entry = (*entries_)[slot(uid)];
    // The found instance's own uid, not the one asked then: one renamed by hand is found afresh.
    if (!entry.instance || !same_uid(entry.instance->uid, uid)) return nullptr;
    listed = entry.actor == LISTED;
    if (!listed && !(marked(entry, actors) || stands(entry, actors))) return nullptr;
    return &entry.instance;
  }
  // What a walk of the current lists found for the uid, and where; kept in
  // place of what the uid's slot held.
  void keep(const InstanceRef& found, const Actors& actors, size_t actor, size_t place);

 private:
  // Statuses of later actors (none in a run's two) are walked for each time.
  static constexpr size_t MARKED_ACTORS = 2;
  static constexpr size_t SLOT_BITS = 7;
  struct Entry {
    InstanceRef instance;  // null: none kept
    size_t actor = LISTED;
    size_t place = 0;
    std::array<StatusList::Mark, MARKED_ACTORS> marks{};  // of its actor and those before it
  };
  static size_t slot(const std::string& uid) {
    // A run numbers its uids in order ("i00000123"), those of one battle's
    // sources mostly near each other: their last three digits keep a run of
    // them in places of their own. Any other text lands somewhere all the same.
    const size_t size = uid.size();
    if (size < 3) return size;
    auto digit = [&](size_t back) {
      return static_cast<size_t>(static_cast<unsigned char>(uid[size - back]) - '0');
    };
    return (digit(1) + 10 * digit(2) + 100 * digit(3)) & ((size_t{1} << SLOT_BITS) - 1);
  }
  static bool same_mark(const StatusList::Mark& a, const StatusList::Mark& b) {
    return a.changes == b.changes && a.size == b.size;
  }
  // A status's lists as they read when it was found, but for appends to its own.
  static bool marked(const Entry& entry, const Actors& actors) {
    if (entry.actor >= actors.size()) return false;
    for (size_t i = 0; i < entry.actor; ++i) {
      if (!same_mark(actors[i]->effects.mark(), entry.marks[i])) return false;
    }
    const StatusList::Mark own = actors[entry.actor]->effects.mark();
    return own.changes == entry.marks[entry.actor].changes && own.size > entry.place;
  }
  // The same, else each list searched where it moved on.
  static bool stands(Entry& entry, const Actors& actors);
  uint64_t holdings_ = 0;
  size_t listed_ = 0;
  std::unique_ptr<std::array<Entry, size_t{1} << SLOT_BITS>> entries_;
};

}  // namespace wf
