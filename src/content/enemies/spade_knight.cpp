// The spade knight, the last boss of one character's run: five ranks from 8
// to A, each death but the last a promotion with a hundredfold scale; every
// round end multiplies its action factor and its attributes by its rank's
// factor, and lowered or stolen attributes are raised again to ten times the
// opponent's.
#include <algorithm>
#include <array>

#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"
#include "content/kit/hook_helpers.h"
#include "model/values/calculation_rules.h"
#include "platform/contains.h"

namespace wf::content::enemies_spade {

namespace {

using Rank = EnemyRow::Rank;

// PHASE is the rank index, which only promote advances. LIVES_LEFT is set when the row is
// acquired, lowered by promote and zeroed by react. ACTION_FACTOR grows at round ends, and promote
// does not write it.
constexpr Name PHASE = "phase", LIVES_LEFT = "lives_left", ACTION_FACTOR = "action_factor";
const Id AUXILIARY("auxiliary");

// By rank (8, J, Q, K, A): how many of the grants it holds, and the factor of each round's end.
constexpr std::array<int64_t, 5> GRANT_COUNTS = {0, 1, 1, 3, 4};
// Indexed by rank like GRANT_COUNTS, whose size sets RANKS, so a new rank needs an entry in both
// tables.
constexpr std::array<double, 5> ROUND_FACTORS = {2, 4, 10, 100, 1000};
constexpr int64_t RANKS = static_cast<int64_t>(GRANT_COUNTS.size());

// The clamp keeps the result between 0 and 4, so callers can index both rank tables with it
// unchecked.
int64_t rank_of(const ContentContext& c) {
  return std::clamp<int64_t>(progress_count(c, PHASE), 0, RANKS - 1);
}

// Until a round end has stored a number the factor reads 1.0, which leaves action power unchanged
// and gives the first product something to start from.
double action_factor(const ContentContext& c) {
  const Value* held = c.progress().find(ACTION_FACTOR.id());
  return held && held->is_number() ? held->as_real() : 1.0;
}

// The five own actions, then the copies its desecration appended, in creation order.
Id choose_in_turn(const EnemyRow& row, const RuleContext& c) {
  std::vector<Id> order;
  for (const ActionId& action : row.actions) order.push_back(action.id());
  // The copies are found by scanning the actions at hand. Entries without a string id and
  // auxiliary ones are skipped, while an entry with no category still counts.
  for (const Value& entry : *c.actions) {
    if (!entry.is_dict()) continue;
    const Value* id = entry.as_dict().find("id");
    const Value* category = entry.as_dict().find("category");
    if (!id || !id->is_string() || (category && category->is_string() && category->as_id() == AUXILIARY))
      continue;
    // The row's own actions are already in the list, so meeting them again here neither repeats
    // nor moves them.
    if (!contains(order, id->as_id())) order.push_back(id->as_id());
  }
  return EnemyDefinition::in_turn(order, EnemyDefinition::actions_used(c.progress()));
}

// Each numerical stat below ten times the opponent's is raised to it.
EffectList answer_lowering(const EnemyRow& row, const RuleContext& c) {
  Dict bonus;
  for (Id stat : AttributeGroup::numerical()) {
    // With the opponent at 500 and the knight at 3000, wanted is 5000 and the bonus 2000. A stat
    // either side lacks reads as 0.
    const double wanted = Numeric::product(row.n.a.value(), c.opponent_stats->get(stat, 0.0));
    const double gain = Numeric::difference(wanted, c.stats->get(stat, 0.0));
    if (gain > 0) bonus.set(stat, gain);
  }
  if (bonus.empty()) return {};
  // The factor of 1.0 multiplies nothing; the raise is carried by the bonus alone.
  return {RuleEffect::scale_numerical_attributes(1.0, false, bonus)};
}

bool lowers_own_numerical(const GameFact& fact, const RuleContext& c) {
  // A transfer is matched on its target, the other two kinds on their actor.
  if (fact.kind == GameFact::ATTRIBUTES_TRANSFERRED) return fact.subject.target_id() == c.actor_id;
  if (fact.kind == GameFact::ATTRIBUTES_REDUCED) return fact.subject.actor_id() == c.actor_id;
  if (fact.kind != GameFact::STAT_GAINED || fact.subject.actor_id() != c.actor_id) return false;
  const Value* stat = fact.data.find(Id("stat"));
  const Value* amount = fact.data.find(Id("amount"));
  // Only a negative gain counts as a lowering, so a positive one does not set off another raise.
  return stat && stat->is_string() && contains(AttributeGroup::numerical(), stat->as_id()) && amount &&
         amount->is_number() && amount->as_real() < 0;
}

EffectList react(const EnemyRow& row, const GameFact& fact, const RuleContext& c) {
  if (fact.kind == GameFact::DIED) {
    // This must come before the living-owner check below, which would drop the final death. If a
    // promotion has revived the knight, the count promote wrote stays.
    if (fact.subject.actor_id() != c.actor_id || alive_in(c, c.actor_id)) return {};
    return {RuleEffect::progress(c.source_uid, LIVES_LEFT.id(), int64_t{0})};
  }
  if (!c.battle_active || !owner_alive(c)) return {};
  if (fact.kind == GameFact::BATTLE_ROUND_ENDED) {
    // The rank held at the round's end decides: at J, a stored factor of 8 becomes 32, and the
    // attributes are scaled by the same 4.
    const double factor = ROUND_FACTORS[static_cast<size_t>(rank_of(c))];
    return {RuleEffect::progress(c.source_uid, ACTION_FACTOR.id(), Numeric::product(action_factor(c), factor)),
            RuleEffect::scale_numerical_attributes(factor, true)};
  }
  return lowers_own_numerical(fact, c) ? answer_lowering(row, c) : EffectList();
}

// Every death but the one at the last rank is a promotion.
void promote(const EnemyRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (!aimed_at_owner(c)) return;
  const int64_t rank = rank_of(c);
  // At rank index 4 nothing is added, so the last death stands.
  if (rank + 1 >= RANKS) return;
  RuleAdjustment revival = RuleAdjustment::resurrect(false, 1.0, 1.0, true);
  // Dying at J, index 1, stores phase 2 and 5 - 1 - 1 = 3 lives, so Q, K and A remain.
  revival.with_scale(100.0).with_progress(PHASE.id(), rank + 1).with_progress(LIVES_LEFT.id(), RANKS - 1 - rank);
  out.push_back(std::move(revival));
}

// The order of references matters, because grants takes them from the front. The number a is the
// tenfold that answer_lowering aims for.
constexpr EnemyRow ROWS[] = {
    // enemy.spade_knight
    {.id = "enemy.spade_knight",
     .rank = Rank::BOSS,
     .level = 100,
     .stats = {{stat::HP_MAX, 1e30},
               {stat::MP_MAX, 1},
               {stat::ATK, 5e9},
               {stat::STRENGTH, 1e9},
               {stat::AGILITY, 80000},
               {stat::INTELLIGENCE, 0},
               {stat::ARMOR, 88000},
               {stat::CRIT_MULTIPLIER, 2.8}},
     .actions = {"enemy_action.spade_cleave", "enemy_action.spade_thrust", "enemy_action.spade_execution",
                 "enemy_action.spade_suppression", "enemy_action.spade_swordfall"},
     .passives = {"enemy_action.spade_rank", "enemy_action.spade_bulwark", "enemy_action.spade_iron_will"},
     .experience = 0,
     .n = {.a = num(10)},
     .facts = {fact::DIED, fact::BATTLE_ROUND_ENDED, fact::ATTRIBUTES_TRANSFERRED, fact::ATTRIBUTES_REDUCED,
               fact::STAT_GAINED},
     .phases = {phase::DEATH},
     .references = {ActionId("enemy_action.spade_double_strike"), ActionId("enemy_action.spade_execution_instinct"),
                    ActionId("enemy_action.spade_madness"), ActionId("enemy_action.spade_desecration")},
     .choose = choose_in_turn,
     .react = react,
     .before = promote,
     .modifiers = [](const EnemyRow&, const ModifierContext& c) -> std::vector<ValueModifier> {
       return {ValueModifier::multiply(stat::ACTION_POWER.id(), action_factor(c), Id("spade_iron_will"))};
     },
     .acquired = [](const EnemyRow&, const RuleContext& c) -> EffectList {
       // Five lives count the current rank too; the first promotion brings them to 4.
       return {RuleEffect::progress(c.source_uid, LIVES_LEFT.id(), RANKS)};
     },
     .grants = [](const EnemyRow& row, const ContentContext& c) -> std::vector<Id> {
       std::vector<Id> granted;
       // Each rank keeps the grants of the ranks below it: none at 8, the first at J and Q, three
       // at K, all four at A. No count may exceed the length of references.
       const int64_t count = GRANT_COUNTS[static_cast<size_t>(rank_of(c))];
       for (int64_t i = 0; i < count; ++i) granted.push_back(row.references[static_cast<size_t>(i)].id());
       return granted;
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_spade
