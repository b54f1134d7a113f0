// The test an event choice may carry: a random roll, a luck check or an
// attribute threshold. It decides between the choice's next and failure pages.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/id.h"

namespace wf {

class ChoiceCheck;
using ChoiceCheckRef = std::shared_ptr<ChoiceCheck>;

class ChoiceCheck : public std::enable_shared_from_this<ChoiceCheck> {
 public:
  // Stored as ordinals: never reorder.
  enum class Kind : uint8_t { RANDOM, LUCK, ATTRIBUTE };

  static ChoiceCheckRef random(double chance);
  static ChoiceCheckRef luck_check(double chance);
  static ChoiceCheckRef attribute(Id stat, double required);

  // Keeps the check from the player's sight; returns the same check.
  ChoiceCheckRef hidden();

  Kind kind = Kind::RANDOM;
  double probability = 1.0;  // RANDOM and LUCK
  Id stat;                   // ATTRIBUTE
  double threshold = 0.0;    // ATTRIBUTE
  bool concealed = false;
};

}  // namespace wf
