// A small insertion-ordered map keyed by interned ids. Lookups are linear over
// pointer compares, which beats hashing for the handful to few dozen entries
// that queries, stat maps and tag counts hold.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/id.h"

namespace wf {

template <class T>
class IdMap {
 public:
  using Entry = std::pair<Id, T>;

  IdMap() = default;
  IdMap(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const Entry& entry : entries) set(entry.first, entry.second);
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const T* find(Id key) const {
    for (const Entry& entry : entries_)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  T* find(Id key) {
    for (Entry& entry : entries_)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  bool contains(Id key) const { return find(key) != nullptr; }
  // Replaces in place (keeping the position) or appends.
  void set(Id key, T value) {
    if (T* found = find(key)) {
      *found = std::move(value);
    } else {
      entries_.emplace_back(key, std::move(value));
    }
  }
  // For a key known to be absent: appends without searching, and answers the
  // appended value.
  T& append(Id key, T value) { return entries_.emplace_back(key, std::move(value)).second; }
  bool erase(Id key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == key) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  void clear() { entries_.clear(); }
  void reserve(size_t count) { entries_.reserve(count); }

  const std::vector<Entry>& entries() const { return entries_; }
  // The value at a position of entries(), for a writer that knows the layout.
  T& value_at(size_t position) { return entries_[position].second; }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  // Same entries in the same order.
  friend bool operator==(const IdMap&, const IdMap&) = default;

 protected:
  std::vector<Entry> entries_;
};

}  // namespace wf
