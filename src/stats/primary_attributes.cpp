/*
 * Turns points of strength, agility and intelligence into derived stats. One table holds the
 * yields; the conversions built from it read the attribute through the reader when they are
 * evaluated, so they hold no actor's values. For the assembly they are stamped with their source
 * and shared as constant objects, from a list made once unless the actor has attack yields of its
 * own.
 */
#include "stats/primary_attributes.h"

#include <cmath>

#include "model/contexts/stat_reader.h"
#include "model/records/value_modifier.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

namespace {

const Id ATK{"atk"};
const Id AGILITY{"agility"};

}  // namespace

const std::vector<std::pair<Id, StatMap>>& PrimaryAttributes::yields() {
  static const std::vector<std::pair<Id, StatMap>> table = {
      {"strength", {{"atk", 0.5}, {"hp_max", 10.0}, {"hp_regeneration", 0.02}, {"physical_block_flat", 0.1}}},
      {"agility", {{"atk", 0.5}, {"armor", 0.1}, {"physical_penetration_flat", 0.02}}},
      {"intelligence",
       {{"atk", 0.5}, {"mp_max", 5.0}, {"mp_regeneration", 0.01}, {"magical_block_flat", 0.1}}},
  };
  return table;
}

StatMap PrimaryAttributes::yields_for(Id attribute, Id primary_attribute, const StatMap& attack_yields) {
  for (const auto& [primary, row] : yields()) {
    if (primary != attribute) continue;
    StatMap result = row;
    if (attribute == primary_attribute) result.set(ATK, PRIMARY_ATTACK_YIELD);
    // Comes after the primary yield so that the actor's own value wins, even a lower one: primary
    // strength goes from 0.5 to 2, and an own yield of 1.2 then makes it 1.2.
    if (const double* own = attack_yields.find(attribute)) result.set(ATK, *own);
    return result;
  }
  WF_CHECK(false, "Not a primary attribute: %s", attribute.str());
  return {};
}

std::vector<AttributeConversion> PrimaryAttributes::conversions(Id primary_attribute,
                                                                const StatMap& attack_yields) {
  std::vector<AttributeConversion> result;
  for (const auto& entry : yields()) {
    const Id attribute = entry.first;
    for (const auto& stat_yield : yields_for(attribute, primary_attribute, attack_yields)) {
      const double yield = stat_yield.second;
      // The flat term's 0 is only a placeholder, as the function supplies the amount. It captures
      // attribute and yield by value because the row is a temporary that ends with this loop.
      result.emplace_back(
          ValueModifier::flat(stat_yield.first, 0, attribute), std::vector<Id>{attribute},
          [attribute, yield](const StatReader& reader) { return amount_for(reader, attribute, yield); });
      // The table's yields are all positive, so only an actor's own negative attack yield makes
      // this false.
      result.back().rises = yield >= 0;
    }
  }
  result.emplace_back(ValueModifier::flat("crit_multiplier", 0, AGILITY), std::vector<Id>{AGILITY},
                      [](const StatReader& reader) { return agility_curve(reader.value(AGILITY)); });
  return result;
}

namespace {

PrimaryAttributes::Shared stamped(Id primary_attribute, const StatMap& attack_yields) {
  PrimaryAttributes::Shared out;
  // The list is this function's own, so each conversion can be stamped and moved before it becomes
  // constant.
  for (AttributeConversion& conversion : PrimaryAttributes::conversions(primary_attribute, attack_yields)) {
    conversion.modifier.source_uid = PrimaryAttributes::SOURCE;
    conversion.modifier.source_family = PrimaryAttributes::FAMILY;
    out.push_back(std::make_shared<const AttributeConversion>(std::move(conversion)));
  }
  return out;
}

}  // namespace

std::shared_ptr<const PrimaryAttributes::Shared> PrimaryAttributes::shared_conversions(
    Id primary_attribute, const StatMap& attack_yields) {
  // Own attack yields can differ between actors, so these lists are built for each call and not
  // kept.
  if (!attack_yields.empty())
    return std::make_shared<const Shared>(stamped(primary_attribute, attack_yields));
  // One list per primary attribute in table order, then the one for no primary
  // attribute (any id that is not one yields the same).
  static const std::vector<std::shared_ptr<const Shared>> standard = [] {
    std::vector<std::shared_ptr<const Shared>> lists;
    for (const auto& entry : yields())
      lists.push_back(std::make_shared<const Shared>(stamped(entry.first, {})));
    lists.push_back(std::make_shared<const Shared>(stamped(Id(), {})));
    return lists;
  }();
  // The table looked up once: every assembly asks.
  const auto& table = yields();
  // The position in the table is also the position in the list above. Agility stops at 1; an id
  // that is not in the table runs to 3, the list for no primary attribute.
  size_t at = 0;
  while (at < table.size() && table[at].first != primary_attribute) ++at;
  return standard[at];
}

double PrimaryAttributes::agility_curve(double agility) {
  if (agility == 0) return 0;
  // The logarithm takes the magnitude and the sign is put back after it: 1000 agility gives about
  // 0.347 and -1000 about -0.347.
  return std::copysign(0.5 * std::log1p(std::fabs(agility) / 1000.0), agility);
}

// Linear in the attribute: 40 strength at a yield of 0.5 gives 20 attack.
double PrimaryAttributes::amount_for(const StatReader& reader, Id attribute, double yield) {
  return Numeric::product(reader.value(attribute), yield);
}

}  // namespace wf
