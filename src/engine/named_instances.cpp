#include "engine/named_instances.h"

namespace wf {
namespace {

bool holds_uid(const StatusList& list, size_t end, const std::string& uid) {
  for (size_t i = 0; i < end; ++i)
    if (same_uid(list[i]->uid, uid)) return true;
  return false;
}

}  // namespace

bool NamedInstances::stands(Entry& entry, const Actors& actors) {
  if (entry.actor >= actors.size()) return false;
  const std::string& uid = entry.instance->uid;
  // A list that reads as it was holds what it held; one that moved on is
  // searched, which is cheap for the few statuses an actor holds, and then
  // vouched for again as it now reads.
  bool searched = false;
  for (size_t i = 0; i < entry.actor; ++i) {
    const StatusList& earlier = actors[i]->effects;
    if (same_mark(earlier.mark(), entry.marks[i])) continue;
    if (holds_uid(earlier, earlier.size(), uid)) return false;
    searched = true;
  }
  const StatusList& own = actors[entry.actor]->effects;
  if (own.unchanged_since(entry.marks[entry.actor]) <= entry.place) {
    if (entry.place >= own.size() || own[entry.place].get() != entry.instance.get() ||
        holds_uid(own, entry.place, uid))
      return false;
    searched = true;
  }
  if (searched)
    for (size_t i = 0; i <= entry.actor; ++i) entry.marks[i] = actors[i]->effects.mark();
  return true;
}

void NamedInstances::keep(const InstanceRef& found, const Actors& actors, size_t actor, size_t place) {
  if (actor != LISTED && actor >= MARKED_ACTORS) return;
  if (!entries_) entries_ = std::make_unique<std::array<Entry, size_t{1} << SLOT_BITS>>();
  Entry& entry = (*entries_)[slot(found->uid)];
  entry.instance = found;
  entry.actor = actor;
  entry.place = place;
  if (actor != LISTED)
    for (size_t i = 0; i <= actor; ++i) entry.marks[i] = actors[i]->effects.mark();
}

}  // namespace wf
