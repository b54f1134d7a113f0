// One owned copy of a content definition: where it stands, who owns it, how many
// units, whether it is worn, the progress its hooks keep, item growth and the
// stat terms accumulated on it. Instances are plain values; a copy shares no
// container with its original. The uid ("i%08d") and order come from the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/records/value_modifier.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/object_serial.h"
#include "platform/value.h"

namespace wf {

// An instance's revision, which may tell one other serial (the change number
// of the status list that holds it) of each renewal, so a reader of the list
// learns of it without looking at every status. The watcher is the list's
// alone: a copy of the instance is in no list.
class Revision {
 public:
  Revision() = default;
  Revision(const Revision&) {}
  Revision& operator=(const Revision&) {
    renew();
    return *this;
  }
  uint64_t value() const { return serial_.value(); }
  void renew() {
    serial_.renew();
    if (watcher_) watcher_->renew();
  }
  void watch(ObjectSerial* watcher) { watcher_ = watcher; }
  const ObjectSerial* watcher() const { return watcher_; }

 private:
  ObjectSerial serial_;
  ObjectSerial* watcher_ = nullptr;
};

class ValueBuilder;
class ValueWriter;

class ContentInstance {
 public:
  // Stored as ordinals: never reorder.
  enum class Location : uint8_t { OWNED, CLAIMED, CONSUMING, DORMANT };
  static constexpr int LOCATION_COUNT = 4;

  // Merges the term into the first accumulated term of the same target,
  // operation, pool, key and scope under the target's standard profile, or
  // appends a copy when none matches.
  void accumulate(const ValueModifier& term);

  ContentInstance copy() const;
  // Writes the base fields into result (a fresh instance: accumulated terms are
  // appended).
  void copy_into(ContentInstance& result) const;

  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, ContentInstance& out);

  // The progress as one shared immutable value for the contexts of its hooks:
  // compared again only once the revision moved, and made again only when the
  // progress then differs from what it was last time, so the many contexts of
  // one rebuild or delivery do not each copy it.
  const Frozen<Dict>& frozen_progress() const {
    // Empty progress, the common case, is an empty frozen value: no allocation, no comparison.
    if (progress.entries().empty() && !progress_cache_.value.has_value()) return progress_cache_.value;
    return refrozen_progress();
  }

  // The same with the revision's check inline, for a status's hot readers.
  const Frozen<Dict>& vouched_frozen_progress() const {
    if (progress_cache_.value.has_value() && progress_cache_.revision == revision.value())
      return progress_cache_.value;
    return frozen_progress();
  }

  Location location = Location::OWNED;
  std::string uid;
  Id definition_id;
  int64_t order = 0;  // the number in the uid; sources sort by it
  Id owner_id = Id("player");
  Dict progress;
  bool equipped = false;
  int64_t quantity = 1;  // 0 while consuming
  bool permanent_action = true;
  std::vector<std::string> action_sources;
  Dict item_growth;  // stat id to real
  double enhancement = 0.0;
  std::vector<ValueModifier> accumulated;
  // Identity for the engine's change keys; never part of the record.
  ObjectSerial serial;
  // Renewed by every write of the progress (of any instance, placed or not)
  // and, once a status is placed, of what a build reads of it: its
  // accumulated terms and the fields its build words hold; an unchanged number
  // vouches for all of them. Progress is written through edit_progress(),
  // terms through accumulate(); a rarer writer renews it beside its write.
  // An owned instance's other fields (wear, growth, enhancement) are vouched
  // for by the run's holdings number instead (note_revalued): their writers
  // leave this one.
  Revision revision;
  Dict& edit_progress() {
    revision.renew();
    return progress;
  }
  // The uid interned, kept while the uid reads as it did: the assembly and
  // the build inputs key their reads by it for every source of every rebuild.
  Id uid_key() const {
    if (uid_key_.str() != uid) uid_key_ = Id(uid);
    return uid_key_;
  }
  // Held by owner and counted among its holdings (not dormant, lent or claimed).
  bool owned_by(Id owner) const { return location == Location::OWNED && owner_id == owner; }

 protected:
  static constexpr size_t FIELDS = 13;
  // The record's entries without its head, for EffectInstance to extend.
  template <class Out>
  void write_fields(Out& out) const;
  // Readers shared with EffectInstance: false on a malformed entry.
  static bool read_real_dict(const Dict& in, Dict& out);
  static bool read_terms(const Array& in, std::vector<ValueModifier>& out);

 private:
  // Never carried by a copy: a copy may go to another thread, and a frozen
  // value's count is a plain integer.
  struct ProgressCache {
    ProgressCache() = default;
    ProgressCache(const ProgressCache&) {}
    ProgressCache& operator=(const ProgressCache&) {
      value = Frozen<Dict>();
      revision = 0;
      return *this;
    }
    Frozen<Dict> value;
    uint64_t revision = 0;  // the instance's revision when value was last made or found the same
  };
  mutable ProgressCache progress_cache_;
  mutable Id uid_key_;
  const Frozen<Dict>& refrozen_progress() const;
};

}  // namespace wf
