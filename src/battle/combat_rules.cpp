/*
 * Computes the damage factor of armour and stores the combat constants as a small record, checking
 * the scale on the way back in.
 */
#include "battle/combat_rules.h"

#include <cmath>

#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {

// Negative armour mirrors positive armour around 1, and s - armor stays above 0 there, so neither
// branch divides by zero. With a scale of 100, armour 100 gives 100 / 200 = 0.5 and armour -100
// gives 2 - 100 / 200 = 1.5.
double CombatRules::armor_factor(double armor) const {
  const double s = armor_scale;
  WF_CHECK(s > 0, "Armor scale must be above 0: %g", s);
  armor = Numeric::normalized(armor);
  if (armor >= 0) return s / (s + armor);
  return 2.0 - s / (s - armor);
}

Value CombatRules::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void CombatRules::write(Out& out) const {
  out.dict(4);
  out.field("armor_scale", armor_scale);
  out.field("continuation_chance", continuation_chance);
  out.field("escape_base_percent", escape_base_percent);
  out.field("escape_percent_per_level", escape_percent_per_level);
  out.end();
}

template void CombatRules::write(ValueWriter&) const;
template void CombatRules::write(ValueBuilder&) const;

Err CombatRules::from_record(const Value& record, CombatRules& out) {
  RecordReader r(record);
  CombatRules rules;
  rules.armor_scale = r.real("armor_scale");
  rules.continuation_chance = r.real("continuation_chance");
  rules.escape_base_percent = r.real("escape_base_percent");
  rules.escape_percent_per_level = r.real("escape_percent_per_level");
  // A save may be edited: a scale the formula cannot use is refused here
  // rather than failing the run at its first attack.
  if (!std::isfinite(rules.armor_scale) || rules.armor_scale <= 0) r.fail("bad armor scale");
  if (!r.ok()) return Err::INVALID_DATA;
  // Reached only when the checks have passed, so a refused record leaves out as it was.
  out = rules;
  return Err::OK;
}

}  // namespace wf
