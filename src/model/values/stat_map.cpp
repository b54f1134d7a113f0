#include "model/values/stat_map.h"

#include <algorithm>

#include "model/values/numeric.h"

namespace wf {

Value StatMap::to_record() const {
  // Built directly: context snapshots turn every whole-sheet read into a record,
  // and the keys come from the ids without passing through text views.
  Dict out;
  out.reserve(size());
  for (const auto& [stat, value] : *this) out.append(stat, value);
  return out;
}

bool same_bits(const StatMap& a, const StatMap& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.first == y.first && same_bits(x.second, y.second);
  });
}

Err StatMap::from_record(const Value& record, StatMap& out) {
  if (!record.is_dict()) return Err::INVALID_DATA;
  StatMap result;
  for (const auto& [key, value] : record.as_dict()) {
    if (!key.is_string() || !value.is_number()) return Err::INVALID_DATA;
    result.set(Id(key.as_string()), Numeric::normalized(value.as_real()));
  }
  out = std::move(result);
  return Err::OK;
}

}  // namespace wf
