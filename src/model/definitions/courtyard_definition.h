// The courtyard: a ladder of floor battles, floor n against the n-th enemy,
// each newly cleared floor paying its rewards.
#pragma once

#include <cstdint>
#include <vector>

#include "model/definitions/content_definition.h"

namespace wf {

struct WorldContext;

class CourtyardDefinition : public ContentDefinition {
 public:
  CourtyardDefinition();

  std::vector<Id> enemies;     // floor n (from 1) is the n-th; required
  bool consumes_entry = true;  // a challenge uses up the step's entry

  // Rewards of clearing one floor; asked once per newly cleared floor, in order.
  virtual EffectList cleared(int64_t floor, const WorldContext& context) const;
  std::vector<std::string> validate() const override;
  std::vector<TypedReference> declared_references() const override;
};

}  // namespace wf
