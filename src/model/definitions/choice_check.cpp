/*
 * Builds checks through factories that set just the fields their kind uses and leave the others at
 * their defaults.
 */
#include "model/definitions/choice_check.h"

namespace wf {

ChoiceCheckRef ChoiceCheck::random(double chance) {
  ChoiceCheckRef check = std::make_shared<ChoiceCheck>();
  check->probability = chance;
  return check;
}

ChoiceCheckRef ChoiceCheck::luck_check(double chance) {
  ChoiceCheckRef check = random(chance);
  check->kind = Kind::LUCK;
  return check;
}

ChoiceCheckRef ChoiceCheck::attribute(Id stat, double required) {
  ChoiceCheckRef check = std::make_shared<ChoiceCheck>();
  check->kind = Kind::ATTRIBUTE;
  check->stat = stat;
  check->threshold = required;
  return check;
}

// Needs an object already owned by a shared_ptr, as the factories return; shared_from_this throws
// otherwise.
ChoiceCheckRef ChoiceCheck::hidden() {
  concealed = true;
  return shared_from_this();
}

}  // namespace wf
