/*
 * Keeps a status's caster stats either as a map or as a record dictionary, and copies, writes and
 * reads back the status that carries them. Values taken from a sheet start as a map; get() makes
 * the record on first demand and leaves the map beside it. A change through set() or assignment
 * makes the record the only form and drops the map and its source. EffectInstance writes whichever
 * form is held, and read_back() skips the record unless accumulated terms or an out-of-range clock
 * send it through to_record() and from_record().
 */
#include "model/records/effect_instance.h"

#include <algorithm>

#include "engine/game_state.h"
#include "platform/check.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {

namespace {

// A NaN is the only real the record changes.
bool recorded_as_is(const StatMap& stats) {
  // A NaN is the one real unequal to itself, so this is true when no entry holds one, and for an
  // empty map.
  return std::none_of(stats.begin(), stats.end(),
                      [](const auto& entry) { return entry.second != entry.second; });
}

// Each real as the record would store it, so the map is the one the record gives.
StatMap as_recorded(const StatMap& stats) {
  StatMap held = stats;
  const auto& entries = held.entries();
  // Only values are replaced, in place, so index i keeps naming the same entry while the loop
  // runs.
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].second != entries[i].second) held.value_at(i) = normalize_real(entries[i].second);
  return held;
}

}  // namespace

// No source is kept, so shared_from() gives nothing for these values, while holds() can still
// match them by comparing.
CasterValues::CasterValues(const StatMap& stats) : has_record_(false), stats_(as_recorded(stats)) {}

CasterValues::CasterValues(std::shared_ptr<const StatMap> stats)
    : has_record_(false), source_(std::move(stats)) {
  // A copy is made only when a NaN has to change. Otherwise stats_ stays null and held_map() falls
  // through to the source.
  if (!recorded_as_is(*source_)) stats_ = as_recorded(*source_);
  WF_CHECK(!GameState::verify_holdings || same_bits(held_map(), as_recorded(*source_)),
           "Caster values hold a map their record does not give");
}

const Frozen<StatMap>* CasterValues::kept_stats() const {
  // Unchanged values of a source held as it is: the copy is made once, for the contexts that read it.
  if (!stats_.has_value() && source_ != nullptr) stats_ = *source_;
  return stats_.has_value() ? &stats_ : nullptr;
}

std::optional<CasterValues> CasterValues::shared_from(const std::shared_ptr<const StatMap>& stats) const {
  // set() drops the source, and the record get() makes is the record of the map.
  if (!source_ || source_ != stats) return std::nullopt;
  CasterValues shared;
  shared.has_record_ = false;
  shared.stats_ = stats_;
  shared.source_ = source_;
  return shared;
}

CasterValues& CasterValues::operator=(Dict values) {
  record_ = std::move(values);
  // The record now stands alone. A map left behind would make kept_stats() return the stats of the
  // old values.
  has_record_ = true;
  stats_ = {};
  source_ = nullptr;
  return *this;
}

const Dict& CasterValues::get() const {
  // Once the record exists it takes precedence: written_map() gives null, write() puts the record
  // and share_map() refuses, even though the map is still held.
  if (!has_record_) {
    record_ = std::move(held_map().to_record().as_dict());
    has_record_ = true;
  }
  return record_;
}

// get() must run before the edit. Without it the key would land in a record lacking the other
// stats, and dropping stats_ and source_ would leave held_map() with nothing to point at.
void CasterValues::set(const Key& key, Value value) {
  get();
  record_.set(key, std::move(value));
  stats_ = {};
  source_ = nullptr;
}

bool CasterValues::share_map(CasterValues& out) const {
  // On false, out is left untouched and the caller has to take the values from get().
  if (has_record_) return false;
  out = CasterValues();
  out.has_record_ = false;
  out.stats_ = stats_;
  if (!stats_.has_value()) out.source_ = source_;  // held as it is
  return true;
}

bool CasterValues::holds(const StatMap& stats) const {
  // Equal sizes are needed before the walks below, which step two sequences together and test only
  // one of them for its end.
  if (size() != stats.size()) return false;
  if (!has_record_) {
    auto kept = held_map().begin();
    for (const auto& [stat, value] : stats) {
      // The held side is already in recorded form, so only the given value is normalized. The
      // compare is by bits: 0.0 and -0.0 do not match, while two normalized NaNs can.
      if (kept->first != stat || !same_bits(kept->second, normalize_real(value))) return false;
      ++kept;
    }
    return true;
  }
  // Keys are interned, so equal text is the same id: no text is compared.
  auto entry = record_.begin();
  for (const auto& [stat, value] : stats) {
    const auto& [key, slot] = *entry++;
    // An entry must be a real under a string key, so an integer 2 in the record does not match a
    // stat of 2.0.
    if (!key.is_string() || key.as_id() != stat || !slot.is_real() ||
        !same_bits(slot.as_real(), normalize_real(value)))
      return false;
  }
  return true;
}

EffectInstance EffectInstance::copy() const {
  EffectInstance result;
  // The base part is filled here; the eleven fields this class adds are listed by hand. A new
  // field must also go into read_back(), write() and from_record(), or it falls back to its
  // default there.
  copy_into(result);
  result.suspended_remaining = suspended_remaining;
  result.copy_lineage = copy_lineage;
  result.caster_id = caster_id;
  result.caster_values = caster_values;
  result.snapshot_caster = snapshot_caster;
  result.bound_source_uid = bound_source_uid;
  result.effect_key = effect_key;
  result.clock = clock;
  result.applied_tick = applied_tick;
  result.expires_at = expires_at;
  result.charges = charges;
  return result;
}

Err EffectInstance::read_back(EffectInstance& out) const {
  // Accumulated terms read back through their own records.
  if (!accumulated.empty() || static_cast<int>(clock) >= GameClock::UNIT_COUNT)
    return from_record(to_record(), out);
  EffectInstance instance;
  // The base fields a status keeps at their defaults are not read back.
  instance.uid = uid;
  instance.definition_id = definition_id;
  instance.owner_id = owner_id;
  instance.order = order;
  instance.progress = progress;
  instance.suspended_remaining = suspended_remaining;
  instance.copy_lineage = copy_lineage;
  instance.caster_id = caster_id;
  // Values held as a record may contain something set() put there that is not a real, so they pass
  // the same check as in from_record(). On failure out is unchanged, because instance is moved
  // into it only at the end.
  if (!caster_values.share_map(instance.caster_values)) {
    Dict reals;
    if (!read_real_dict(caster_values.get(), reals)) return Err::INVALID_DATA;
    instance.caster_values = std::move(reals);
  }
  instance.snapshot_caster = snapshot_caster;
  instance.bound_source_uid = bound_source_uid;
  instance.effect_key = effect_key;
  instance.clock = clock;
  instance.expires_at = expires_at;
  instance.applied_tick = applied_tick;
  instance.charges = charges;
  out = std::move(instance);
  return Err::OK;
}

Value EffectInstance::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void EffectInstance::write(Out& out, const Value* caster_record) const {
  // The entry count is given before the entries: FIELDS for write_fields() and 11 for the fields
  // below. Adding a field means raising the number.
  out.dict(FIELDS + 11);
  write_fields(out);
  out.field("suspended_remaining", suspended_remaining);
  out.list("copy_lineage", copy_lineage);
  out.field("caster_id", caster_id);
  if (caster_record != nullptr) {
    out.field("caster_values", *caster_record);
  } else {
    out.key("caster_values");
    caster_values.write(out);
  }
  out.field("snapshot_caster", snapshot_caster);
  out.field("bound_source_uid", bound_source_uid);
  out.field("effect_key", effect_key);
  out.field("clock", static_cast<int64_t>(clock));
  out.field("expires_at", expires_at);
  out.field("applied_tick", applied_tick);
  out.field("charges", charges);
  out.end();
}

// The template's body is visible only in this source file, so the two output types other files use
// are instantiated here.
template void EffectInstance::write(ValueWriter&, const Value*) const;
template void EffectInstance::write(ValueBuilder&, const Value*) const;

Err EffectInstance::from_record(const Value& record, EffectInstance& out) {
  RecordReader r(record);
  EffectInstance instance;
  instance.suspended_remaining = r.integer("suspended_remaining");
  bool ok = read_id_list(r.value("copy_lineage"), instance.copy_lineage);
  instance.uid = r.string("uid");
  instance.definition_id = r.id("definition_id");
  instance.owner_id = r.id("owner_id");
  instance.order = r.integer("order");
  instance.progress = r.dict("progress");
  instance.caster_id = r.id("caster_id");
  Dict caster_values;
  // The read stands left of "&& ok", so it runs whatever came before, and an earlier failure still
  // keeps ok false.
  ok = read_real_dict(r.dict("caster_values"), caster_values) && ok;
  instance.caster_values = std::move(caster_values);
  instance.snapshot_caster = r.boolean("snapshot_caster");
  instance.bound_source_uid = r.string("bound_source_uid");
  instance.effect_key = r.id("effect_key");
  instance.clock = r.enumeration<GameClock::Unit>("clock", GameClock::UNIT_COUNT);
  instance.expires_at = r.integer("expires_at");
  instance.applied_tick = r.integer("applied_tick");
  instance.charges = r.integer("charges");
  ok = read_terms(r.array("accumulated"), instance.accumulated) && ok;
  // Failures are gathered and tested once, before out is touched, so a bad record leaves the
  // caller's instance as it was.
  if (!r.ok() || !ok) return Err::INVALID_DATA;
  out = std::move(instance);
  return Err::OK;
}

}  // namespace wf
