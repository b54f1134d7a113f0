// A battle reward effect packed into a record while it waits for the player,
// and unpacked again when the rewards are taken. Only gold, experience,
// growth and acquisitions are ever packed.
#pragma once

#include <array>

#include "model/records/rule_effect.h"
#include "platform/value.h"

namespace wf {

struct RewardGrant {
  static constexpr std::array<RuleEffect::Kind, 5> GRANT_KINDS = {
      RuleEffect::Kind::GOLD_GAIN, RuleEffect::Kind::EXPERIENCE, RuleEffect::Kind::GROW_STAT,
      RuleEffect::Kind::GROW_MODIFIER, RuleEffect::Kind::ACQUIRE};

  // Stops on a kind outside GRANT_KINDS and on an unrolled random range.
  static Dict pack(const RuleEffect& effect);
  // INVALID_DATA for a record that is no packed grant: one that pack would
  // refuse, or an acquisition of less than one unit.
  static Err unpack(const Dict& record, EffectRef& out);
};

}  // namespace wf
