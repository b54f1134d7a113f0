// The chains the engine stamps origins with, kept by what they were made of:
// the hooks of a run answer from the same few chains battle after battle, and
// a chain found again is shared instead of copied. A kept chain has more than
// one holder, so nobody writes it in place, and its entry holds the chain it
// extends, so the address it is found by stays that chain's.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "model/records/ancestry.h"

namespace wf {

class ChainCache {
 public:
  // base and then uid, as base.extended(uid) makes it.
  Ancestry extended(const Ancestry& base, const std::string& uid);

 private:
  struct Entry {
    Ancestry base;
    std::string uid;
    Ancestry chain;  // empty while the entry holds nothing
  };
  static constexpr size_t SLOTS = 256;  // a battle's chains, with room for their collisions
  static size_t slot_of(const Ancestry& base, const std::string& uid);
  std::array<Entry, SLOTS> entries_;
};

// The same through the calling thread's cache: the engine's origins ask it
// from static helpers, and no engine is at hand there.
Ancestry kept_chain(const Ancestry& base, const std::string& uid);

}  // namespace wf
