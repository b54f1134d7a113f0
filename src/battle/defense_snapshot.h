// The target's defense against one attack, captured once after the attack's
// damage is known and applied to an amount of damage: the damage-taken
// calculation, the absolute reduction, then for damage that is not true damage
// armour (after penetration) and the ratio and flat blocks (net of the
// attacker's penetration), and last the reduction power, which scales all that
// the reductions took off. It keeps the stats as they were at capture, so a
// merged attack applies the same defense to each of its parts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "platform/id.h"
#include "platform/value.h"
#include "stats/calculation_report.h"

namespace wf {

class AttackRequest;
class AttackResult;
class CalculationProfile;
class GameEngine;

class DefenseSnapshot {
 public:
  // `local` are the attack's own terms; `proposals` the target's DAMAGE-phase
  // adjustments with the flat block terms of paid blocks.
  // Takes the engine's kept snapshot when it holds. `attack_ahead`: another
  // attack follows at once, for which one captured is kept.
  static std::shared_ptr<DefenseSnapshot> capture_kept(const GameEngine& engine, const AttackRequest& request,
                                                       Id actor_id, Id target_id, const Query& query,
                                                       const std::vector<ValueModifier>& local,
                                                       const RuleAdjustments& proposals,
                                                       bool attack_ahead = false);
  static std::shared_ptr<DefenseSnapshot> capture(const GameEngine& engine, const AttackRequest& request,
                                                  Id actor_id, Id target_id, const Query& query,
                                                  const std::vector<ValueModifier>& local,
                                                  const RuleAdjustments& proposals);
  // Writes the result's defense fields for the amount after criticals; may be
  // called again with another amount. `merged` leaves the flat block to the group.
  void apply(double amount, AttackResult& result, bool merged = false) const;

  CalculationReport taken_report;  // on the base 0, re-computed on each amount
  const CalculationProfile* profile = nullptr;
  double reduction = 0;  // the absolute reduction's result
  // Its record, made once: every apply shares its body.
  Value reduction_record;
  double armor_factor = 1.0;
  double block_ratio = 0.0;
  double block_flat = 0.0;
  bool mitigable = false;
  double reduction_power = 1.0;

  // Whether other was captured alike, bit for bit.
  bool same_as(const DefenseSnapshot& other) const;

 private:
  // The damage-taken report on an amount: its result and its record (shared).
  struct Taken {
    uint64_t amount_bits = 0;
    double result = 0;
    Value record;
  };
  Taken taken_on(double amount) const;
  // The last one made: a kept snapshot serves the next attack, mostly of the same amount.
  mutable std::optional<Taken> last_taken_;
};

// The snapshot of the last capture, for the next attack to take while what it
// was captured of reads as it did: both sheets (StatSheet::same_reads), the
// attack's own block and penetration terms, its armour penetration and fixed
// block flag, and the query's answer to every key the stats read are scoped
// by. Only captures whose proposals carry no term are kept. A cache only: in
// the verified mode every snapshot taken is captured again and compared.
class KeptDefense {
 public:
  std::shared_ptr<DefenseSnapshot> find(const GameEngine& engine, const AttackRequest& request, Id actor_id,
                                        Id target_id, const Query& query,
                                        const std::vector<ValueModifier>& local) const;
  void keep(const GameEngine& engine, const AttackRequest& request, Id actor_id, Id target_id,
            const Query& query, const std::vector<ValueModifier>& local,
            std::shared_ptr<DefenseSnapshot> snapshot);
  // Whether a snapshot just captured is worth keeping: only the second in a
  // row captured with both sheets in the same term states is, so that attacks
  // whose defenses never repeat pay for no keeping.
  bool worth_keeping(const GameEngine& engine, Id actor_id, Id target_id);
  // How many snapshots find() handed out.
  uint64_t taken() const { return taken_; }

 private:
  struct Key;
  std::shared_ptr<const Key> key_;
  std::shared_ptr<DefenseSnapshot> snapshot_;
  mutable uint64_t taken_ = 0;
  // The generations of the sheets the last snapshot was captured with: the target's, the attacker's.
  std::pair<uint64_t, uint64_t> last_captured_{0, 0};
};

}  // namespace wf
