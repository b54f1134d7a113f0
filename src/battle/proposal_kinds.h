// The kinds a list of proposals holds, one bit each. The attack's stages ask
// many "is there one of this kind" questions of lists that mostly hold terms
// alone: one pass over the list answers them all.
#pragma once

#include <cstdint>

#include "model/records/rule_adjustment.h"

namespace wf {

class ProposalKinds {
 public:
  using Kind = RuleAdjustment::Kind;
  static_assert(RuleAdjustment::KIND_COUNT <= 64, "one bit per kind");

  ProposalKinds() = default;
  explicit ProposalKinds(const RuleAdjustments& adjustments) {
    for (const RuleAdjustment& adjustment : adjustments) bits_ |= bit(adjustment.kind);
  }
  bool has(Kind kind) const { return (bits_ & bit(kind)) != 0; }
  ProposalKinds operator|(const ProposalKinds& other) const { return ProposalKinds(bits_ | other.bits_); }

 private:
  explicit ProposalKinds(uint64_t bits) : bits_(bits) {}
  static uint64_t bit(Kind kind) { return uint64_t{1} << static_cast<unsigned>(kind); }
  uint64_t bits_ = 0;
};

}  // namespace wf
