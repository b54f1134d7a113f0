// Counts by id, kept in order of first appearance: a build's owned ids and its
// tag counts.
#pragma once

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
