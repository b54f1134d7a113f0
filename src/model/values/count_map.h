// Counts by id, kept in order of first appearance: a build's owned ids and its
// tag counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/id_map.h"

namespace wf {

class CountMap : public IdMap<int64_t> {
 public:
  using IdMap::IdMap;

  // 0 when absent.
  int64_t get(Id key) const {
    const int64_t* count = find(key);
    return count ? *count : 0;
  }
  // The same ids with the same counts, in any order, as their records compare.
  bool same_counts(const CountMap& other) const {
    if (size() != other.size()) return false;
    // Counted the same way, two maps mostly list their ids in one order:
    // compared in place while they do, each id after that is looked up.
    const auto& theirs = other.entries_;
    size_t i = 0;
    for (; i < entries_.size() && entries_[i].first == theirs[i].first; ++i)
      if (entries_[i].second != theirs[i].second) return false;
    for (; i < entries_.size(); ++i) {
      const int64_t* count = other.find(entries_[i].first);
      if (!count || *count != entries_[i].second) return false;
    }
    return true;
  }
  // Adds to the count, creating it at 0 first.
  void add(Id key, int64_t amount) {
    if (int64_t* count = find(key)) {
      *count += amount;
    } else {
      entries_.emplace_back(key, amount);
    }
  }
};

}  // namespace wf
