#include "model/records/query.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace wf {

namespace {

// Unrolled by four: the rules ask attack queries of a few dozen entries for
// many keys, most of them late or absent, so the loop overhead is the cost.
template <class Entry>
Entry* scan(Entry* entry, Entry* const end, Id key) {
  for (; end - entry >= 4; entry += 4) {
    if (entry[0].first == key) return entry;
    if (entry[1].first == key) return entry + 1;
    if (entry[2].first == key) return entry + 2;
    if (entry[3].first == key) return entry + 3;
  }
  for (; entry != end; ++entry)
    if (entry->first == key) return entry;
  return nullptr;
}

}  // namespace

const Value& Query::get(Id key) const {
  static const Value null;
  const Entry* found = scan(entries_.data(), entries_.data() + entries_.size(), key);
  return found == nullptr ? null : found->second;
}

Query& Query::set(Id key, Value value) {
  if (Entry* found = scan(entries_.data(), entries_.data() + entries_.size(), key))
    found->second = std::move(value);
  else
    entries_.emplace_back(key, std::move(value));
  return *this;
}

namespace {

// One bit of a 64-bit sketch of a set of ids: a clear bit proves the id absent.
uint64_t sketch_bit(Id key) {
  const size_t h = key.hash();  // an interned address: its low bits are alignment
  return uint64_t{1} << ((h >> 4 ^ h >> 10) & 63);
}

// Appends the entries of other whose keys the entries lack. Only the entries
// there before need searching: other's keys are distinct from one another.
template <class Entries>
void merge_absent(std::vector<Query::Entry>& entries, Entries&& other) {
  const size_t own = entries.size();
  uint64_t present = 0;
  for (size_t i = 0; i < own; ++i) present |= sketch_bit(entries[i].first);
  auto absent = [&](Id key) {
    if (!(present & sketch_bit(key))) return true;
    for (size_t i = 0; i < own; ++i)
      if (entries[i].first == key) return false;
    return true;
  };
  entries.reserve(own + other.size());  // grown once, not entry by entry
  for (auto& entry : other) {
    if (!absent(entry.first)) continue;
    if constexpr (std::is_const_v<std::remove_reference_t<Entries>>)
      entries.push_back(entry);
    else
      entries.push_back(std::move(entry));
  }
}

}  // namespace

void Query::merge_missing(const Query& other) {
  merge_absent(entries_, other.entries_);
}

void Query::merge_missing(Query&& other) {
  merge_absent(entries_, std::move(other.entries_));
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
