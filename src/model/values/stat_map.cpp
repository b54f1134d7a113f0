#include "model/values/stat_map.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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
  // An entry is an interned id, which compares by its one pointer, and a real
  // with nothing between them: equal bytes are the same ids with the same bits.
  using Entry = StatMap::Entry;
  static_assert(std::has_unique_object_representations_v<Id>);
  static_assert(sizeof(Entry) == sizeof(Id) + sizeof(double));
  const std::vector<Entry>& x = a.entries();
  const std::vector<Entry>& y = b.entries();
  return x.size() == y.size() &&
         (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(Entry)) == 0);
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
