#include "model/records/query.h"

namespace wf {

const Value& Query::get(Id key) const {
  static const Value null;
  const Value* v = find(key);
  return v == nullptr ? null : *v;
}

void Query::merge_missing(const Query& other) {
  entries_.reserve(entries_.size() + other.entries_.size());  // grown once, not entry by entry
  for (const Entry& entry : other.entries_)
    if (!contains(entry.first)) entries_.push_back(entry);
}

void Query::merge_missing(Query&& other) {
  entries_.reserve(entries_.size() + other.entries_.size());
  for (Entry& entry : other.entries_)
    if (!contains(entry.first)) entries_.push_back(std::move(entry));
}

Value Query::to_record() const {
  Dict dict;
  dict.reserve(entries_.size());
  // Keys are distinct ids, so their texts are distinct: no lookups.
  for (const Entry& entry : entries_) dict.append(entry.first, entry.second);
  return dict;
}

Err Query::from_record(const Value& record, Query& out) {
  if (!record.is_dict()) return Err::INVALID_DATA;
  Query result;
  for (const auto& [key, value] : record.as_dict()) {
    if (!key.is_string()) return Err::INVALID_DATA;
    result.entries_.emplace_back(Id(key.as_string()), value);
  }
  out = std::move(result);
  return Err::OK;
}

size_t Query::hash() const {
  size_t h = entries_.size();
  for (const Entry& entry : entries_) h += entry.first.hash() * 31 + hash_value(entry.second);
  return h;
}

bool operator==(const Query& a, const Query& b) {
  if (a.size() != b.size()) return false;
  for (const Query::Entry& entry : a) {
    const Value* other = b.find(entry.first);
    if (other == nullptr || !(*other == entry.second)) return false;
  }
  return true;
}

}  // namespace wf
