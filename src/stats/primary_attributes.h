// The fixed yields of the three primary attributes: every point of strength,
// agility or intelligence gives derived stats through conversions, the actor's
// own primary attribute with a higher attack yield, and agility also a critical
// multiplier along a logarithmic curve. The assembly, the planners and the
// interface all read the same yields.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/values/attribute_conversion.h"
#include "model/values/stat_map.h"
#include "platform/id.h"

namespace wf {

class StatReader;

class PrimaryAttributes {
 public:
  // Source uid and family under which the assembly adds the conversions.
  static inline const std::string SOURCE = "primary_attributes";
  static inline const Id FAMILY{"derived"};
  static constexpr double PRIMARY_ATTACK_YIELD = 2.0;

  // Per primary attribute, in primary order, the derived stats a point gives.
  static const std::vector<std::pair<Id, StatMap>>& yields();

  // The attribute's row, its atk yield raised for the actor's primary attribute
  // and replaced by the actor's own attack yield for it when there is one. An
  // attribute that is not primary is a programming error.
  static StatMap yields_for(Id attribute, Id primary_attribute, const StatMap& attack_yields = {});
  // One ADD conversion per attribute and derived stat (key: the attribute),
  // then agility's critical multiplier; no scope, no condition.
  static std::vector<AttributeConversion> conversions(Id primary_attribute,
                                                      const StatMap& attack_yields = {});
  // The same conversions stamped with SOURCE and FAMILY, for the assembly to
  // hand to the sheet as they are. Without own attack yields they depend only
  // on which attribute is primary, so those four lists are made once.
  using Shared = std::vector<std::shared_ptr<const AttributeConversion>>;
  static std::shared_ptr<const Shared> shared_conversions(Id primary_attribute, const StatMap& attack_yields);
  // The critical multiplier that agility adds: sign(agility) x 0.5 x ln(1 + |agility| / 1000).
  static double agility_curve(double agility);
  static double amount_for(const StatReader& reader, Id attribute, double yield);
};

}  // namespace wf
