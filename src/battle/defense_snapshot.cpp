/*
 * Works out how much of an attack's damage a target lets through, in two stages: a capture reads
 * both stat sheets into fixed factors, and apply() runs an amount through them and fills in the
 * attack result. capture_kept() tries the engine's one kept snapshot first and captures afresh
 * when its key no longer matches. A snapshot also remembers its last damage-taken calculation, so
 * equal amounts in a row reuse it. Since reuse skips the reading of stats, whatever a capture
 * reads has to be covered by the key.
 */
#include "battle/defense_snapshot.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "battle/kept_damage.h"
#include "battle/report_records.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "stats/term_range.h"

namespace wf {
namespace {

const Id DAMAGE_TAKEN("damage_taken");
const Id REDUCTION("absolute_damage_reduction");
const Id ARMOR("armor");
const Id DAMAGE_REDUCTION_POWER("damage_reduction_power");
using names::DAMAGE_TYPE;
using names::REDUCTION_IGNORED;
const Id ARMOR_FACTOR("armor_factor");
const Id BLOCK_RATIO("block_ratio");
using names::BLOCK_FLAT;
// The defense record's keys: the two reports and three figures written here,
// and the three reports of the final reduction and caps.
constexpr size_t DEFENSE_KEYS = 8;

// The block and penetration stats of one damage type.
struct Blocks {
  Id block_ratio, penetration_ratio, block_flat, penetration_flat;
};
const Blocks PHYSICAL{Id("physical_block_ratio"), Id("physical_penetration_ratio"), Id("physical_block_flat"),
                      Id("physical_penetration_flat")};
const Blocks MAGICAL{Id("magical_block_ratio"), Id("magical_penetration_ratio"), Id("magical_block_flat"),
                     Id("magical_penetration_flat")};

// Keeps 1 minus the share within 0 to 1 as well: 1.3 becomes 1, -0.2 becomes 0.
double clamped_ratio(double value) {
  return std::clamp(Numeric::normalized(value), 0.0, 1.0);
}


// What a capture reads of the target's sheet, then of the attacker's.
const Id TARGET_STATS[] = {
    DAMAGE_REDUCTION_POWER, DAMAGE_TAKEN,        REDUCTION,           ARMOR,
    PHYSICAL.block_ratio,   PHYSICAL.block_flat, MAGICAL.block_ratio, MAGICAL.block_flat};
// keep() notes the scopes of the stats in these two lists, and read_by_capture() filters by them.
// A stat newly read in capture() must be added to one of them, or find() could hand out a snapshot
// whose scoped terms would now answer differently.
const Id ATTACKER_STATS[] = {PHYSICAL.penetration_ratio, PHYSICAL.penetration_flat, MAGICAL.penetration_ratio,
                             MAGICAL.penetration_flat};

// The attack's own terms a capture reads: those aimed at the blocks and penetrations.
bool read_by_capture(const ValueModifier& term) {
  return contains(TARGET_STATS, term.target) || contains(ATTACKER_STATS, term.target);
}
std::vector<const ValueModifier*> read_terms(const std::vector<ValueModifier>& local) {
  std::vector<const ValueModifier*> read;
  for (const ValueModifier& term : local)
    if (read_by_capture(term)) read.push_back(&term);
  return read;
}

}  // namespace

// What must read the same for the kept snapshot to stand in for a new capture. The terms are
// copies, so the key does not depend on the attack that supplied them.
struct KeptDefense::Key {
  Id actor_id, target_id;
  StatSheet::ReadKey target_reads, attacker_reads;
  uint64_t armor_penetration_bits = 0;
  bool ignore_fixed_block = false;
  std::vector<ValueModifier> local;
  ScopeAnswers answers;  // of every key the stats and terms read are scoped by

  // Walked in place: most attacks carry none of these terms, and a list of them would be made for nothing.
  bool same_local(const std::vector<ValueModifier>& terms) const {
    auto kept = local.begin();
    for (const ValueModifier& term : terms) {
      if (!read_by_capture(term)) continue;
      if (kept == local.end() || !same_term(term, *kept)) return false;
      ++kept;
    }
    // Terms left over here mean the new attack lacks one, which is a mismatch too. Order counts:
    // the same terms in another sequence do not match.
    return kept == local.end();
  }
};

// Returns null for an empty cache as well as for a changed key. The comparisons against the
// request and query come first, and the two sheets are consulted only when those pass. The
// penetration ratio is compared by its bits, not by numeric equality.
std::shared_ptr<DefenseSnapshot> KeptDefense::find(const GameEngine& engine, const AttackRequest& request,
                                                   Id actor_id, Id target_id, const Query& query,
                                                   const std::vector<ValueModifier>& local) const {
  if (!key_ || key_->actor_id != actor_id || key_->target_id != target_id ||
      key_->armor_penetration_bits != std::bit_cast<uint64_t>(request.armor_penetration_ratio) ||
      key_->ignore_fixed_block != request.ignore_fixed_block || !key_->same_local(local) ||
      !key_->answers.same(query))
    return nullptr;
  const bool held = engine.state.actor(target_id).stats.same_reads(key_->target_reads) &&
                    engine.state.actor(actor_id).stats.same_reads(key_->attacker_reads);
  if (!held) return nullptr;
  ++taken_;
  return snapshot_;
}

void KeptDefense::keep(const GameEngine& engine, const AttackRequest& request, Id actor_id, Id target_id,
                       const Query& query, const std::vector<ValueModifier>& local,
                       std::shared_ptr<DefenseSnapshot> snapshot) {
  const StatSheet& target = engine.state.actor(target_id).stats;
  const StatSheet& attacker = engine.state.actor(actor_id).stats;
  auto key = std::make_shared<Key>();
  key->actor_id = actor_id;
  key->target_id = target_id;
  key->target_reads = target.read_key();
  key->attacker_reads = attacker.read_key();
  key->armor_penetration_bits = std::bit_cast<uint64_t>(request.armor_penetration_ratio);
  key->ignore_fixed_block = request.ignore_fixed_block;
  // capture() asks the query for these two directly, not through a stat's scope, so the loops
  // below could miss them.
  key->answers.note(REDUCTION_IGNORED);
  key->answers.note(DAMAGE_TYPE);
  for (Id stat : TARGET_STATS)
    for (Id scope : target.scope_keys(stat)) key->answers.note(scope);
  for (Id stat : ATTACKER_STATS)
    for (Id scope : attacker.scope_keys(stat)) key->answers.note(scope);
  for (const ValueModifier* term : read_terms(local)) {
    key->local.push_back(*term);
    key->answers.note_scope(*term);
  }
  key->answers.take(query);
  key_ = std::move(key);
  snapshot_ = std::move(snapshot);
}

// Notes the pair of generations on every call, also when the answer is no. After a capture at
// other generations, two captures at (5, 7) answer no, then yes.
bool KeptDefense::worth_keeping(const GameEngine& engine, Id actor_id, Id target_id) {
  const std::pair<uint64_t, uint64_t> captured{engine.state.actor(target_id).stats.generation(),
                                               engine.state.actor(actor_id).stats.generation()};
  const bool again = captured == last_captured_;
  last_captured_ = captured;
  return again;
}

// The profile is compared by address, the rest by content. last_taken_ is left out, since it
// depends on the amounts applied and not on the capture.
bool DefenseSnapshot::same_as(const DefenseSnapshot& other) const {
  return profile == other.profile && identical(taken_report.to_record(), other.taken_report.to_record()) &&
         same_bits(reduction, other.reduction) && same_bits(reduction_record, other.reduction_record) &&
         same_bits(armor_factor, other.armor_factor) && same_bits(block_ratio, other.block_ratio) &&
         same_bits(block_flat, other.block_flat) && mitigable == other.mitigable &&
         same_bits(reduction_power, other.reduction_power);
}

std::shared_ptr<DefenseSnapshot> DefenseSnapshot::capture_kept(const GameEngine& engine,
                                                               const AttackRequest& request, Id actor_id,
                                                               Id target_id, const Query& query,
                                                               const std::vector<ValueModifier>& local,
                                                               const RuleAdjustments& proposals,
                                                               bool attack_ahead) {
  // A proposal's term would have to be compared too: such captures are not kept.
  const bool plain = std::none_of(proposals.begin(), proposals.end(),
                                  [](const RuleAdjustment& proposal) { return proposal.has_term(); });
  KeptDefense& kept = engine.report_records.defense;
  if (plain) {
    if (auto snapshot = kept.find(engine, request, actor_id, target_id, query, local)) {
      WF_CHECK(!GameState::verify_holdings ||
                   capture(engine, request, actor_id, target_id, query, local, proposals)->same_as(*snapshot),
               "The kept defense of %s differs from the one captured again", target_id.str());
      return snapshot;
    }
  }
  auto snapshot = capture(engine, request, actor_id, target_id, query, local, proposals);
  // Asked first, so that it notes the sheets of every capture.
  if (plain && (kept.worth_keeping(engine, actor_id, target_id) || attack_ahead))
    kept.keep(engine, request, actor_id, target_id, query, local, snapshot);
  return snapshot;
}

std::shared_ptr<DefenseSnapshot> DefenseSnapshot::capture(const GameEngine& engine,
                                                          const AttackRequest& request, Id actor_id,
                                                          Id target_id, const Query& query,
                                                          const std::vector<ValueModifier>& local,
                                                          const RuleAdjustments& proposals) {
  auto snapshot = std::make_shared<DefenseSnapshot>();
  const StatSheet& target = engine.state.actor(target_id).stats;
  const StatSheet& attacker = engine.state.actor(actor_id).stats;
  const Value& ignored = query.get(REDUCTION_IGNORED);
  const double ignored_share = ignored.is_number() ? clamped_ratio(ignored.as_real()) : 0.0;
  // An ignored share weakens the power itself: a stat of 1.2 with 0.25 ignored gives 0.9. A
  // missing or non-numeric answer ignores nothing.
  snapshot->reduction_power =
      Numeric::product(target.value(DAMAGE_REDUCTION_POWER, query), 1 - ignored_share);
  // A plain pointer into the target's rules, which must therefore outlive the snapshot.
  snapshot->profile = &target.rules().profile(DAMAGE_TAKEN);
  // Most damage lists carry no term for these two: one look spares both searches.
  const bool terms = RuleAdjustment::aims_at_any(proposals, {DAMAGE_TAKEN, REDUCTION});
  auto proposal_terms = [&](Id stat) {
    return terms ? RuleAdjustment::terms_for(proposals, stat) : std::vector<ValueModifier>();
  };
  const std::vector<ValueModifier> taken_terms = proposal_terms(DAMAGE_TAKEN);
  // Only the terms are recalculated on each amount, with details there: a
  // report that can list none is made without.
  const bool listed = !taken_terms.empty() || !target.bare(DAMAGE_TAKEN);
  snapshot->taken_report = target.evaluate(DAMAGE_TAKEN, 0.0, query, taken_terms, listed);
  ReportRecords::Explained reduction =
      engine.report_records.explain(target, REDUCTION, query, proposal_terms(REDUCTION));
  snapshot->reduction = reduction.result;
  snapshot->reduction_record = std::move(reduction.record);

  const Value& type = query.get(DAMAGE_TYPE);
  // Only the text "true" exempts damage. A missing or unknown type is mitigated, and takes the
  // magical stats below, as everything but "physical" does.
  snapshot->mitigable = !(type.is_string() && type.as_string() == "true");
  // The armour and block fields keep their neutral defaults of 1 and 0, and apply() skips them on
  // the same flag.
  if (!snapshot->mitigable) return snapshot;
  const Blocks& stats = type.is_string() && type.as_string() == "physical" ? PHYSICAL : MAGICAL;

  double armor = target.value(ARMOR, query);
  // Penetration removes a share of positive armour: 100 at a ratio of 0.3 becomes 70. Negative
  // armour is left alone, since scaling it toward zero would help the target.
  if (armor > 0) armor = Numeric::product(armor, 1 - clamped_ratio(request.armor_penetration_ratio));
  snapshot->armor_factor = engine.combat_rules.armor_factor(armor);

  // A block stat with the proposals' and the attack's terms, net of the attacker's penetration.
  auto net = [&](Id block, Id penetration) {
    // The proposals' terms aimed at the block stat, then the attack's own.
    const double held =
        target.value_with(block, query, TermRange::proposed(proposals, block).then(local, block));
    const double pierced = attacker.value_with(penetration, query, TermRange(local, penetration));
    return Numeric::difference(held, pierced);
  };
  // Penetration is subtracted before the clamp, so a block of 0.1 against 0.4 gives 0 and not a
  // negative block that would add damage.
  snapshot->block_ratio = clamped_ratio(net(stats.block_ratio, stats.penetration_ratio));
  snapshot->block_flat =
      request.ignore_fixed_block ? 0.0 : std::max(0.0, net(stats.block_flat, stats.penetration_flat));
  return snapshot;
}

DefenseSnapshot::Taken DefenseSnapshot::taken_on(double amount) const {
  CalculationReport taken = taken_report.recalculate(amount, *profile);
  // The braces evaluate left to right, so the result is read before the report is moved from.
  Taken made{std::bit_cast<uint64_t>(amount), taken.result, std::move(taken).to_record()};
  made.record.share();
  return made;
}

// Take an amount of 100 that the damage-taken step leaves at 100, a reduction of 0.2, an armour
// factor of 0.5, a ratio block of 0.25 and a flat block of 5. It goes to 80, then 40, and blocks
// of 10 and 5 leave 25. The 75 prevented are then scaled by the reduction power: at 1.2 they count
// as 90 and 10 gets through, at 0 they count for nothing and the full 100 does.
void DefenseSnapshot::apply(double amount, AttackResult& result, bool merged) const {
  if (last_taken_ && last_taken_->amount_bits == std::bit_cast<uint64_t>(amount)) {
    WF_CHECK(
        !GameState::verify_holdings ||
            [&] {
              const Taken made = taken_on(amount);
              return same_bits(made.result, last_taken_->result) &&
                     same_bits(made.record, last_taken_->record);
            }(),
        "The damage taken kept for %g differs from the one made again", amount);
  } else {
    last_taken_ = taken_on(amount);
  }
  const Taken& taken = *last_taken_;
  const double after_taken = AttackRequest::clamp_amount(taken.result);
  // A first apply writes into an empty record, whose keys need no looking up;
  // the report records come shared.
  Dict& record = result.defense_record.edit();
  // Read once before the writes, because the first of them ends the empty state. A later apply
  // must set, since appending would list a key twice.
  const bool fresh = record.empty();
  auto write = [&record, fresh](Id key, Value value) {
    if (fresh)
      record.append(key, std::move(value));
    else
      record.set(key, std::move(value));
  };
  record.reserve(DEFENSE_KEYS);
  write(DAMAGE_TAKEN, taken.record);
  write(REDUCTION, reduction_record);
  const double kept = 1 - clamped_ratio(reduction);
  amount = Numeric::product(after_taken, kept);

  if (mitigable) {
    write(ARMOR_FACTOR, armor_factor);
    write(BLOCK_RATIO, block_ratio);
    write(BLOCK_FLAT, block_flat);
    result.armor_reduction = std::max(0.0, Numeric::product(amount, 1 - armor_factor));
    amount = AttackRequest::clamp_amount(Numeric::product(amount, armor_factor));
    result.blocked_ratio = Numeric::product(amount, block_ratio);
    // The flat block cannot exceed what the ratio block left: of 40 with 10 blocked by ratio, at
    // most 30.
    result.blocked_flat =
        merged ? 0.0 : std::min(Numeric::difference(amount, result.blocked_ratio), block_flat);
    result.blocked = Numeric::sum(result.blocked_ratio, result.blocked_flat);
    amount = Numeric::difference(amount, result.blocked);

    // Runs the damage as it stood before the critical through the same factors, leaving amount
    // untouched. With 50 after damage taken and the factors of the method's example: 40 after the
    // reduction, 20 after armour, 15 after the ratio block, and a loss of 20 + 5 + 5 = 30. What
    // the absolute reduction and the reduction power change is not part of this loss.
    if (result.critical) {
      const double base =
          AttackRequest::clamp_amount(Numeric::product(result.pre_critical, result.absolute_multiplier));
      const double plain =
          AttackRequest::clamp_amount(taken_report.recalculate(base, *profile, false).result);
      const double reduced = Numeric::product(plain, kept);
      const double armored = AttackRequest::clamp_amount(Numeric::product(reduced, armor_factor));
      result.after_ratio_before_critical = Numeric::product(armored, 1 - block_ratio);
      double loss = AttackRequest::clamp_amount(Numeric::sum(
          std::max(0.0, Numeric::difference(reduced, armored)), Numeric::product(armored, block_ratio)));
      if (!merged)
        loss = AttackRequest::clamp_amount(
            Numeric::sum(loss, std::min(result.after_ratio_before_critical, block_flat)));
      result.defense_loss_before_critical = loss;
    }
  }
  // Should amount end above after_taken, the floor at 0 keeps the reduction power from scaling a
  // gain as if it had been prevented.
  const double prevented = std::max(0.0, Numeric::difference(after_taken, amount));
  result.after_defense = AttackRequest::clamp_amount(
      Numeric::difference(amount, Numeric::product(prevented, reduction_power - 1)));
}

}  // namespace wf
