// An applied status: a content instance with the caster, binding, clock and
// expiry of its application. It lives in its actor's list of effects; the base
// fields for location, wearing, quantity, grants and item growth keep their
// defaults and are written to the record but not read back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/records/content_instance.h"
#include "model/values/game_clock.h"
#include "model/values/stat_map.h"

namespace wf {

// A status's caster stats at application (stat id to real), with the stat map
// that contexts read made from them at most once per value: every change goes
// through this class and drops the kept map, so a kept map always belongs to
// the values held now. Values taken from a sheet's map are held as that map,
// and their record is made only when something reads it: a checkpoint writes
// the map, which encodes as the record does. Copies share the map. Values
// made from a sheet's shared map keep that map object while they are
// unchanged: the same object again holds without a compare, and a map
// without NaN, which its record gives back as it is, is held as that object
// alone, with no copy made unless a context asks for it (kept_stats).
class CasterValues {
 public:
  CasterValues() = default;
  explicit CasterValues(Dict values) : record_(std::move(values)) {}
  // The record of stats (StatMap::to_record), held as the map it gives.
  explicit CasterValues(const StatMap& stats);
  // The same from a sheet's shared map (not null), which is kept.
  explicit CasterValues(std::shared_ptr<const StatMap> stats);
  CasterValues& operator=(Dict values);
  CasterValues(const CasterValues&) = default;
  CasterValues& operator=(const CasterValues&) = default;
  // What is moved from is left empty, a record again.
  CasterValues(CasterValues&& other) noexcept
      : record_(std::move(other.record_)),
        has_record_(std::exchange(other.has_record_, true)),
        stats_(std::move(other.stats_)),
        source_(std::move(other.source_)) {}
  CasterValues& operator=(CasterValues&& other) noexcept {
    record_ = std::move(other.record_);
    has_record_ = std::exchange(other.has_record_, true);
    stats_ = std::move(other.stats_);
    source_ = std::move(other.source_);
    return *this;
  }
  ~CasterValues() = default;

  const Dict& get() const;
  operator const Dict&() const { return get(); }  // NOLINT: reads as the record
  size_t size() const { return has_record_ ? record_.size() : held_map().size(); }
  const Value& at(const Key& key) const { return get().at(key); }
  void set(const Key& key, Value value);
  // Whether the values are the record of stats, reals bit for bit.
  bool holds(const StatMap& stats) const;
  // The same for a shared map (not null): the map the values were made from holds at once.
  bool holds(const std::shared_ptr<const StatMap>& stats) const { return source_ == stats || holds(*stats); }
  // What CasterValues(stats) would hold, when these values were made from that
  // very map and not changed since: its recorded map is shared, not made again.
  std::optional<CasterValues> shared_from(const std::shared_ptr<const StatMap>& stats) const;

  // The record, as ValueWriter or ValueBuilder items.
  template <class Out>
  void write(Out& out) const {
    if (has_record_)
      out.put(record_);
    else
      held_map().write(out);
  }

  // Values of a map read back as they are (ids and reals): out shares the
  // map, and true; false for values held as a record.
  bool share_map(CasterValues& out) const;

  // The map write() writes, or null when it writes the record (get()).
  const StatMap* written_map() const { return has_record_ ? nullptr : &held_map(); }

  // The map made from the values now, or null when none was kept.
  const Frozen<StatMap>* kept_stats() const;
  // Keeps stats, which the caller made from (or found equal to) the values now.
  // A cache beside the record: the values and the record stay as they are.
  void keep_stats(const Frozen<StatMap>& stats) const { stats_ = stats; }

 private:
  // The map the values are the record of, without the record made: stats_,
  // or the source itself when no copy of it was needed.
  const StatMap& held_map() const { return stats_.has_value() ? stats_.get() : *source_; }

  mutable Dict record_;
  mutable bool has_record_ = true;  // else the values are the record of held_map()
  // Null while the source stands for the values as it is, until kept_stats().
  mutable Frozen<StatMap> stats_;
  std::shared_ptr<const StatMap> source_;  // the map the values were made from, or null
};

class EffectInstance : public ContentInstance {
 public:
  EffectInstance copy() const;
  // What from_record(to_record()) gives, made without the record where every
  // field reads back as it is; through the record otherwise.
  Err read_back(EffectInstance& out) const;

  Value to_record() const;
  // With caster_record, that record stands for caster_values' (which it must equal).
  template <class Out>
  void write(Out& out, const Value* caster_record = nullptr) const;
  static Err from_record(const Value& record, EffectInstance& out);

  int64_t suspended_remaining = -1;  // ticks left while held over a battle end
  std::vector<Id> copy_lineage;      // actors it was copied from, oldest first
  Id caster_id;
  CasterValues caster_values;
  bool snapshot_caster = true;
  std::string bound_source_uid;
  Id effect_key;
  GameClock::Unit clock = GameClock::Unit::ADVANCE;
  int64_t applied_tick = 0;
  int64_t expires_at = 0;
  int64_t charges = 1;
};

}  // namespace wf
