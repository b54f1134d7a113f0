#include "model/contexts/content_context.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {
namespace {

// Empty dictionaries are the common case and need no allocation.
Frozen<Dict> frozen_copy(const Dict& values) {
  return values.empty() ? Frozen<Dict>() : Frozen<Dict>(values);
}

const std::shared_ptr<const BuildSnapshot>& empty_build() {
  static const std::shared_ptr<const BuildSnapshot> build = std::make_shared<const BuildSnapshot>();
  return build;
}

constexpr double INF = std::numeric_limits<double>::infinity();

// A band is the closed range [low, high] of the values that stay in it.
Value band_of(double low, double high) {
  return Value(Array{Value(low), Value(high)});
}

// The key's read made to cover a band too: a key read whole covers any, and
// two bands meet in the values both hold (the value read lies in both).
void add_band_read(Value& held, const Value& band) {
  if (!held.is_array() || !band.is_array()) {
    if (held.is_null()) held = band;
    return;
  }
  const Array& a = held.as_array();
  const Array& b = band.as_array();
  held = band_of(std::max(a[0].as_real(), b[0].as_real()), std::min(a[1].as_real(), b[1].as_real()));
}

}  // namespace

void merge_progress_read(Dict& reads, const Key& uid, const Value& read) {
  Value* held = reads.find(uid);
  if (held == nullptr) {
    reads.append(uid, read);  // known absent: no second search
  } else if (read.is_bool()) {
    *held = read;
  } else if (held->is_dict() && read.is_dict()) {
    Dict& keys = held->as_dict();
    for (const auto& [key, value] : read.as_dict()) {
      Value* known = keys.find(key);
      if (known == nullptr)
        keys.append(key, value);
      else if (value.is_array())
        add_band_read(*known, value);
      else
        *known = value;
    }
  }
}

double progress_number(const Value* value) {
  return value != nullptr && value->is_number() ? Numeric::normalized(value->as_real()) : 0.0;
}

bool in_progress_band(const Value* value, const Value& band) {
  if (!band.is_array() || band.as_array().size() != 2) return false;
  const double number = progress_number(value);
  return band.as_array()[0].as_real() <= number && number <= band.as_array()[1].as_real();
}

ContentContext::ContentContext(const ContentInstance& instance, std::shared_ptr<const BuildSnapshot> snapshot,
                               Dict* progress_reads)
    : source_uid(instance.uid),
      actor_id(instance.owner_id),
      definition_id(instance.definition_id),
      item_growth(frozen_copy(instance.item_growth)),
      build(snapshot ? std::move(snapshot) : empty_build()),
      progress_(instance.frozen_progress()),
      progress_reads_(progress_reads) {
  // Aliases the build's own counts: held alive by the build, copied never.
  tag_counts = &build->context_tag_counts();
}

void ContentContext::rebound_to_other_owner(const ContentInstance& instance) const {
  check_failed(printf_format("Context rebound to another owner: %s", instance.uid), __FILE__, __LINE__);
}

void ContentContext::rebind_growth(const ContentInstance& instance) {
  item_growth = frozen_copy(instance.item_growth);
}

const Dict& ContentContext::progress() const {
  if (progress_reads_) progress_reads_->set(source_uid, true);
  return progress_.get();
}

const Value* ContentContext::progress_at(Id key) const {
  if (progress_reads_) {
    Value& read = (*progress_reads_)[source_uid];
    // A whole read already covers every key.
    if (read.is_null()) read = Dict();
    if (read.is_dict()) read.as_dict().set(key, true);
  }
  return progress_.get().find(key);
}

size_t ContentContext::progress_band(Id key, std::span<const double> bounds, bool inclusive) const {
  const double number = progress_number(progress_.get().find(key));
  auto passes = [number, inclusive](double bound) { return inclusive ? number >= bound : number > bound; };
  const size_t band = static_cast<size_t>(std::count_if(bounds.begin(), bounds.end(), passes));
  if (progress_reads_ == nullptr) return band;
  // Out of order (or NaN), the bounds cut out no one range: the key is read whole.
  bool ascending = std::all_of(bounds.begin(), bounds.end(), [](double bound) { return bound == bound; });
  for (size_t i = 1; ascending && i < bounds.size(); ++i) ascending = bounds[i - 1] <= bounds[i];
  if (!ascending) {
    progress_at(key);
    return band;
  }
  // The band's ends as closed bounds: a strict edge is the next value past it.
  double low = -INF, high = INF;
  if (band > 0) low = inclusive ? bounds[band - 1] : std::nextafter(bounds[band - 1], INF);
  if (band < bounds.size()) high = inclusive ? std::nextafter(bounds[band], -INF) : bounds[band];
  Value& read = (*progress_reads_)[source_uid];
  if (read.is_null()) read = Dict();
  if (!read.is_dict()) return band;  // a whole read covers every band
  Dict& keys = read.as_dict();
  if (Value* known = keys.find(key))
    add_band_read(*known, band_of(low, high));
  else
    keys.append(key, band_of(low, high));
  return band;
}

bool ContentContext::is_own_effect(const GameFact& fact, Id effect_key) const {
  if (fact.source_uid != source_uid) return false;
  const Value* key = fact.data.find("effect_key");
  return key && key->is_string() && key->as_string() == effect_key.str();
}

}  // namespace wf
