// The context of hooks that need only their instance and its owner's build.
// Values are frozen at construction and the build is shared, so a context never
// changes and nothing a hook does to it reaches the run. Reads of progress are
// recorded into the caller's set when one is given: a rebuild then compares only
// the progress that some hook actually looked at.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "model/contexts/frozen.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "model/values/count_map.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameFact;

// Adds a read of a uid's progress (true for every key, or the keys read) to
// reads, never narrowing what was read before; two bands of one key read
// meet in the values both hold.
void merge_progress_read(Dict& reads, const Key& uid, const Value& read);

// A progress value as a number: 0 when absent or not a number, NaN as +inf.
double progress_number(const Value* value);
// Whether a value lies in the band a key was read as (see progress_band).
bool in_progress_band(const Value* value, const Value& band);

class ContentContext {
 public:
  // progress_reads stays the caller's; null tracks nothing. It maps a uid to
  // true when its whole progress was read, or to the keys read (key -> true,
  // or key -> the band [low, high] it was read as).
  // A null snapshot stands for an empty build.
  ContentContext(const ContentInstance& instance, std::shared_ptr<const BuildSnapshot> snapshot,
                 Dict* progress_reads = nullptr);

  // The instance's progress as it was at construction; every read is recorded,
  // as a read of every key.
  const Dict& progress() const;
  // One value of it (null when absent), recorded as a read of that key alone.
  const Value* progress_at(Id key) const;
  // How many of the ascending bounds the key's value (as progress_number)
  // passes: lies above, or with inclusive at or above. Recorded as a read of
  // the band between the bounds around it, so a write that keeps the value
  // there keeps what the hooks gave; bounds out of order read the key whole.
  size_t progress_band(Id key, std::span<const double> bounds, bool inclusive = false) const;
  Dict* progress_reads() const { return progress_reads_; }
  // The progress not recorded as read: what a question about this context
  // shows, which only decides whether a hook is asked at all.
  const Dict& unrecorded_progress() const { return progress_.get(); }

  // The fact comes from this source's own effect with that key; false when the
  // fact carries no "effect_key".
  bool is_own_effect(const GameFact& fact, Id effect_key) const;

  // Points the context at another instance of the same owner, keeping the
  // owner's build: what a fresh context for that instance would hold. Inline:
  // a run of one owner's sources rebinds once per source.
  void rebind(const ContentInstance& instance) {
    if (instance.owner_id != actor_id) [[unlikely]]
      rebound_to_other_owner(instance);
    // Uids mostly share one length: the text is then overwritten where it is.
    if (source_uid.size() == instance.uid.size())
      std::char_traits<char>::copy(source_uid.data(), instance.uid.data(), instance.uid.size());
    else
      source_uid = instance.uid;
    definition_id = instance.definition_id;
    // Empty growth and progress, the common case, are already empty here after an empty one.
    if (item_growth.has_value() || !instance.item_growth.empty()) rebind_growth(instance);
    const Frozen<Dict>& progress = instance.frozen_progress();
    if (!progress_.same(progress)) progress_ = progress;
  }

  std::string source_uid;
  Id actor_id;
  Id definition_id;
  Frozen<Dict> item_growth;
  const CountMap* tag_counts = nullptr;        // the build's own counts, held alive by build
  std::shared_ptr<const BuildSnapshot> build;  // never null

 private:
  [[noreturn]] void rebound_to_other_owner(const ContentInstance& instance) const;
  void rebind_growth(const ContentInstance& instance);

  Frozen<Dict> progress_;
  Dict* progress_reads_;
};

}  // namespace wf
