// Uid comparison for the lookups that run for every effect and fact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace wf {

// The uids of a run share their length and their leading text, so most differ
// in their last digits: one compare of the last eight bytes settles nearly
// every other instance, and only a match reads the rest: for a uid of up to
// sixteen bytes (every uid the run makes), its leading eight, which may overlap.
inline bool same_uid(const std::string& uid, const std::string& wanted) {
  const size_t size = uid.size();
  if (size != wanted.size()) return false;
  if (size < sizeof(uint64_t)) return uid == wanted;
  const size_t head = size - sizeof(uint64_t);
  uint64_t tail = 0, wanted_tail = 0;
  std::memcpy(&tail, uid.data() + head, sizeof tail);
  std::memcpy(&wanted_tail, wanted.data() + head, sizeof wanted_tail);
  if (tail != wanted_tail) return false;
  if (head > sizeof(uint64_t)) return std::memcmp(uid.data(), wanted.data(), head) == 0;
  uint64_t lead = 0, wanted_lead = 0;
  std::memcpy(&lead, uid.data(), sizeof lead);
  std::memcpy(&wanted_lead, wanted.data(), sizeof wanted_lead);
  return lead == wanted_lead;
}

}  // namespace wf
