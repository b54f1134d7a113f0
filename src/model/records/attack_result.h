// The outcome of one resolved attack, filled step by step by the resolution. Its
// record is the attack data of the attack facts and an entry of an action's
// summary; the adjustments, local terms, callback, defence snapshot and the
// before-critical figures stay out of the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/shareable_dict.h"
#include "platform/value.h"

namespace wf {

class ActionContext;
class DefenseSnapshot;
class RuleEffect;

class AttackResult {
 public:
  // Runs once the attack is resolved; returns the effects to queue.
  using After = std::function<std::vector<std::shared_ptr<RuleEffect>>(ActionContext&, const AttackResult&)>;

  // The hit's damage after criticals and the absolute bonus. Each successful
  // critical roll multiplies once more; an overflowing product ends at
  // MAX_AMOUNT. A critical result notes its multiplier and count in
  // calculation_record.
  double critical_amount(double bonus = 0.0);
  int64_t critical_count() const { return static_cast<int64_t>(critical_probabilities.size()); }

  // The final record once it is kept, else the record made now.
  Value to_record() const;
  // The record's dictionary with room for spare more entries.
  Dict record_dict(size_t spare) const;
  // The same, taking the calculation and defense records in instead of
  // copying them: for the result's last writer, which keeps what it answers
  // as final_record, where alone the result holds those two from then on.
  Dict take_record_dict();
  // Whether the record carries this key.
  static bool is_record_key(Id key);
  static Err from_record(const Value& record, AttackResult& out);

  int64_t index = 0;
  bool hit = false;
  bool evaded = false;
  bool cancelled = false;
  bool critical = false;
  std::vector<double> critical_probabilities;  // one per successful critical roll
  double base = 0;
  double after_defense = 0;
  double blocked = 0;
  double blocked_flat = 0;
  double blocked_ratio = 0;
  double hp_loss = 0;
  double effective_hp_loss = 0;
  Id target_id;
  double armor_reduction = 0;
  bool immune = false;
  // Each record holds them shared: written until the record is made, copied after.
  ShareableDict calculation_record;                // record key "calculation"
  ShareableDict defense_record;                    // record key "defense"
  std::vector<RuleAdjustment> damage_adjustments;  // until the commit, whose pending damage takes them
  double prevented = 0;
  std::vector<Dict> protections;
  std::vector<ValueModifier> local_modifiers;
  std::vector<Dict> components;  // parts of a merged attack
  After after;
  std::shared_ptr<DefenseSnapshot> defense;
  double pre_critical = 0;
  double defense_loss_before_critical = 0;
  double after_ratio_before_critical = 0;
  double critical_multiplier = 1;
  double absolute_multiplier = 1;
  // The record its attack's facts carry, kept by the finalizing of its damage
  // (the result's last writer) for its execution's summaries; null before.
  Value final_record;

 private:
  // The record's entries before its calculation and defense records, with room for these and spare more.
  Dict leading_record(size_t spare) const;
};

}  // namespace wf
