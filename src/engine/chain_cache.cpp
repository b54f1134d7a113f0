#include "engine/chain_cache.h"

#include <cstdint>
#include <cstring>

#include "engine/game_state.h"
#include "platform/check.h"

namespace wf {

size_t ChainCache::slot_of(const Ancestry& base, const std::string& uid) {
  // A base is known by its list: equal lists of their own are other bases.
  // Uids differ most in their last characters, the serial's digits.
  const auto list = reinterpret_cast<uintptr_t>(&base.uids());
  uint64_t tail = 0;
  if (uid.size() >= sizeof(tail))
    std::memcpy(&tail, uid.data() + uid.size() - sizeof(tail), sizeof(tail));
  else
    std::memcpy(&tail, uid.data(), uid.size());
  return static_cast<size_t>(((tail ^ (list >> 4)) * 0x9E3779B97F4A7C15ull) >> 56) % SLOTS;
}

Ancestry ChainCache::extended(const Ancestry& base, const std::string& uid) {
  Entry& entry = entries_[slot_of(base, uid)];
  if (entry.chain.empty() || &entry.base.uids() != &base.uids() || entry.uid != uid) {
    entry.base = base;
    entry.uid = uid;
    entry.chain = base.extended(uid);
    return entry.chain;
  }
  WF_CHECK(!GameState::verify_holdings || entry.chain == base.extended(uid),
           "The chain kept for %s differs from the one made again", uid);
  return entry.chain;
}

Ancestry kept_chain(const Ancestry& base, const std::string& uid) {
  thread_local ChainCache chains;
  return chains.extended(base, uid);
}

}  // namespace wf
