// Blood talents of the lower qualities: the family's search entry, lifesteal
// that grows with the HP missing, HP recovered at the ends of spins and enemy
// actions, a pool of magical hits paid out as a blood debt, a pool of
// overflowing recoveries, and maximum HP and agility that grow for good.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_blood/talents_blood.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/contexts/stat_reader.h"
#include "model/records/attack_request.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/game_clock.h"
#include "model/values/numeric.h"
#include "platform/value.h"

namespace wf::content::talents_blood {

namespace common {
namespace {

using Quality = TalentRow::Quality;

constexpr Name HP = "hp";
constexpr Name MP = "mp";
constexpr Name MAGICAL = "magical";
constexpr Name LIFESTEAL = "lifesteal";
constexpr Name CONSUMABLE = "consumable";
constexpr Name WINNER = "winner";
constexpr Name BLOOD_SEARCH = "blood_search";
constexpr Name BLOOD_DEBT = "blood_debt";
constexpr Name POOL = "pool";
constexpr Name HIT_ACTION = "hit_action";
constexpr Threshold STEPS{"steps"};
constexpr OncePer IDLE_SPIN{"idle_spin", GameClock::Unit::SPIN};

constexpr TermRow lifesteal(Stat which, double amount) {
  return flat(which, amount).shown_as("lifesteal");
}

// The owner's maximum of a resource less what it holds, never below 0.
double missing(const RuleContext& c, Stat maximum, double held) {
  return std::fmax(0.0, Numeric::difference(stat_of(c, maximum), held));
}

// An execution id a fact carries, or absent when it carries none: the
// default keeps a fact without one from matching a stored id.
int64_t execution_in(const GameFact& f, int64_t absent) {
  const Value* id = f.data.find(names::EXECUTION_ID);
  return id && id->is_number() ? f.subject.execution_id() : absent;
}

// The owner's search for a blood talent, from its own trigger or invoked.
EffectList blood_search(const TalentRow& row, const RuleContext& c) {
  return {RuleEffect::search(tag::BLOOD.id(), row.n.a(c), BLOOD_SEARCH.id())};
}

// T29: lifesteal of each kind per whole step of HP missing; the step is
// counted by its inverse so that a tenth is 10 steps, never 9.999.
std::vector<AttributeConversion> lifesteal_of_wounds(const TalentRow& row, const ModifierContext& c) {
  const double hp = c.hp();
  const double per_share = 1.0 / row.n.b(c);
  const double per_step = row.n.c(c);
  std::vector<AttributeConversion> out;
  for (const Stat& which : {stat::PHYSICAL_LIFESTEAL, stat::MAGICAL_LIFESTEAL})
    out.emplace_back(ValueModifier::flat(which.id(), 0), std::vector<Id>{stat::HP_MAX.id()},
                     [hp, per_share, per_step](const StatReader& reader) {
                       const double share = missing_share(hp, reader.value(stat::HP_MAX.id()));
                       const double steps = static_cast<double>(count_of(std::floor(share * per_share), 0, 1000));
                       return steps * per_step;
                     });
  return out;
}

// T27: every direct magical hit of the owner's feeds the pool; now and then
// the pool is paid out at once as a physical blow that counts as a normal
// attack.
EffectList blood_debt(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() || f.subject.damage_type() != MAGICAL.id())
    return {};
  double pool = Numeric::sum(progress_real(c, POOL), Numeric::product(row.n.a(c), f.attack().hp_loss()));
  EffectList effects;
  if (c.roll(row.n.b(c))) {
    const double steal = Numeric::sum(stat_of(c, stat::PHYSICAL_LIFESTEAL), stat_of(c, stat::MAGICAL_LIFESTEAL));
    AttackRequest debt(Numeric::product(pool, steal), DamageType::PHYSICAL);
    debt.as_additional(BLOOD_DEBT.id());
    // Never evaded, never critical, and yet answered as a normal attack.
    debt.is_attack = true;
    debt.counts_as_normal_attack = true;
    debt.normal_attack_effects = true;
    effects.push_back(RuleEffect::damage(debt, c.actor_id, f.subject.target_id()));
    pool = 0.0;
  }
  effects.push_back(RuleEffect::progress(c.source_uid, POOL.id(), pool));
  return effects;
}

// T289: lifesteal and consumables that overflow fill the pool, which the end
// of an enemy action pays out as an ordinary recovery (whose own overflow
// fills nothing).
EffectList overflow_pool(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  const double pool = progress_real(c, POOL);
  if (f.kind == GameFact::ENEMY_ACTION_ENDED) {
    if (!(pool > 0)) return {};
    return {RuleEffect::progress(c.source_uid, POOL.id(), 0.0), recover(c, HP, pool)};
  }
  const ResourceFactView& recovery = f.resource_result();
  const Id reason = recovery.reason();
  if (!f.subject.is_to(c.actor_id) || recovery.resource() != HP.id() ||
      (reason != LIFESTEAL.id() && reason != CONSUMABLE.id()))
    return {};
  const double filled = Numeric::sum(pool, Numeric::product(row.n.a(c), recovery.overflow()));
  return {RuleEffect::progress(c.source_uid, POOL.id(), filled)};
}

constexpr TermRow T93_GATED[] = {increase(stat::DAMAGE, 0.5, pool::FINAL_DAMAGE)};
constexpr TermRow T90_GATED[] = {
    increase(stat::ACTION_WEIGHT, 0.25, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)};

constexpr TermRow T88_GROWS[] = {flat(stat::HP_MAX, tag::BLOOD * 10.0)};
constexpr TermRow T91_GROWS[] = {flat(stat::AGILITY, tag::TRAVEL * 5.0)};

constexpr TalentRow ROWS[] = {
    // T25: the family's search entry, after every battle its owner wins
    {.id = "T25",
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.01), lifesteal(stat::MAGICAL_LIFESTEAL, 0.01)},
     .n = {.a = pct(3) + tag::BLOOD * 0.005},
     .search_source = true,
     .facts = {fact::BATTLE_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       const Value* winner = f.data.find(WINNER.id());
       if (!winner || !winner->is_string() || winner->as_id() != c.actor_id) return {};
       return blood_search(row, c);
     },
     .react_reads_fact = true,
     .search = blood_search},
    // T88: HP maximum growth; HP maximum by the blood count on every sixth step
    {.id = "T88",
     .tags = {tag::BLOOD, tag::TRAVEL},
     .icon = "blood",
     .terms = {flat(stat::HP_MAX_GROWTH, 20)},
     .grows = T88_GROWS,
     .n = {.a = num(6)},
     .facts = {fact::ADVANCED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       Crossings crossings = STEPS.add_cycle(c, 1, row.n.a(c));
       if (crossings.count > 0)
         for (EffectRef& grow : grow_effects(row, c, static_cast<double>(crossings.count)))
           crossings.effects.push_back(std::move(grow));
       return std::move(crossings.effects);
     }},
    // T89: lifesteal; HP at the end of each of the owner's idle spins
    {.id = "T89",
     .tags = {tag::BLOOD, tag::ECHO},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.01), lifesteal(stat::MAGICAL_LIFESTEAL, 0.01)},
     .n = {.a = num(20)},
     .facts = {fact::IDLED, fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       if (f.kind == GameFact::IDLED) return {IDLE_SPIN.spend(c)};
       return IDLE_SPIN.spent(c) ? EffectList{recover(c, HP, row.n.a(c))} : EffectList();
     }},
    // T93: lifesteal; more damage against an opponent who steals life too
    {.id = "T93",
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.01), lifesteal(stat::MAGICAL_LIFESTEAL, 0.01)},
     .gated = T93_GATED,
     .phases = {phase::DAMAGE},
     // Only the owner's own damage: as the target a damage term takes no part.
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_from(c.actor_id)) return;
           const bool steals = c.opponent_stats->get(stat::PHYSICAL_LIFESTEAL.id(), 0.0) > 0 ||
                               c.opponent_stats->get(stat::MAGICAL_LIFESTEAL.id(), 0.0) > 0;
           if (steals) out.push_back(term_for(c, row.gated[0]));
         }},
    // T161: a share of the HP and MP missing at the end of every enemy action
    {.id = "T161",
     .tags = {tag::BLOOD, tag::MAGIC},
     .icon = "blood",
     .n = {.a = pct(5), .b = pct(10)},
     .facts = {fact::ENEMY_ACTION_ENDED},
     // Both also as recoveries of 0 when nothing is missing.
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return {recover(c, HP, Numeric::product(row.n.a(c), missing(c, stat::HP_MAX, c.hp))),
               recover(c, MP, Numeric::product(row.n.b(c), missing(c, stat::MP_MAX, c.mp)))};
     }},
    // T288: HP maximum growth, physical lifesteal; HP at the end of each enemy
    // action that took some of the owner's
    {.id = "T288",
     .tags = {tag::BLOOD, tag::GUARD},
     .icon = "blood",
     .terms = {flat(stat::HP_MAX_GROWTH, 10), flat(stat::PHYSICAL_LIFESTEAL, 0.01)},
     .n = {.a = tag::BLOOD * 5.0},
     .facts = {fact::DAMAGE_DEALT, fact::ENEMY_ACTION_ENDED},
     // Execution ids are never reused, so the stored one needs no clearing.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::DAMAGE_DEALT) {
         if (!attacked_by_other(f, c)) return {};
         return {RuleEffect::progress(c.source_uid, HIT_ACTION.id(), f.subject.execution_id())};
       }
       if (progress_count(c, HIT_ACTION, -1) != execution_in(f, -2)) return {};
       return {recover(c, HP, row.n.a(c))};
     }},
    // T27: lifesteal, HP maximum and a strike paid with HP; direct magical
    // hits feed a blood debt that may fall due at once
    {.id = "T27",
     .quality = Quality::SR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.03), lifesteal(stat::MAGICAL_LIFESTEAL, 0.03),
               flat(stat::HP_MAX, 600)},
     .n = {.a = pct(1), .b = pct(3)},
     .grants = {"A10"},
     .facts = {fact::DAMAGE_DEALT},
     .react = blood_debt},
    // T29: lifesteal, more for every tenth of HP missing; every spin of the
    // owner's costs a little HP
    {.id = "T29",
     .quality = Quality::SR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.03), lifesteal(stat::MAGICAL_LIFESTEAL, 0.03)},
     .n = {.a = pct(1), .b = pct(10), .c = pct(1)},
     .facts = {fact::SPIN_ENDED},
     // At 1 HP or less it takes the last: an ordinary loss that may kill.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       ResourceRequest loss(std::ceil(Numeric::product(row.n.a(c), c.hp)), HP.id(), c.actor_id);
       loss.actor_id = c.actor_id;
       loss.operation = ResourceRequest::Operation::LOSE;
       return {RuleEffect::resource_change(loss)};
     },
     .conversions = lifesteal_of_wounds},
    // T90: lifesteal; HP at the end of every spin of the owner's, and attack
    // actions weigh more from half HP down
    {.id = "T90",
     .quality = Quality::SR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.03), lifesteal(stat::MAGICAL_LIFESTEAL, 0.03)},
     .gated = T90_GATED,
     .n = {.a = tag::BLOOD * 10.0, .b = pct(50)},
     .facts = {fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       return {recover(c, HP, row.n.a(c))};
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       return {c.below_hp_ratio(gated_term(row, 0, c, 1.0), row.n.b(c), true)};
     }},
    // T91: lifesteal, agility growth; agility by the travel and blood counts at
    // every stage cleared
    {.id = "T91",
     .quality = Quality::SR,
     .tags = {tag::BLOOD, tag::TRAVEL},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.03), lifesteal(stat::MAGICAL_LIFESTEAL, 0.03),
               flat(stat::AGILITY_GROWTH, 1)},
     .grows = T91_GROWS,
     .facts = {fact::STAGE_CLEARED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return grow_effects(row, c, tag_count(c, tag::BLOOD));
     }},
    // T92: lifesteal; HP by the blood count and level on every normal attack
    // of the owner's, evaded or not
    {.id = "T92",
     .quality = Quality::SR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.03), lifesteal(stat::MAGICAL_LIFESTEAL, 0.03)},
     .n = {.a = (tag::BLOOD * 1.0).per(quantity::LEVEL)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects()) return {};
       return {recover(c, HP, row.n.a(c))};
     }},
    // T289: lifesteal, HP maximum; what lifesteal and consumables recover
    // beyond the maximum is partly kept for the next enemy action's end
    {.id = "T289",
     .quality = Quality::SR,
     .tags = {tag::BLOOD, tag::ARTIFACT},
     .icon = "blood",
     .terms = {lifesteal(stat::PHYSICAL_LIFESTEAL, 0.03), lifesteal(stat::MAGICAL_LIFESTEAL, 0.03),
               increase(stat::HP_MAX, 0.25, pool::ATTRIBUTE)},
     .n = {.a = pct(30)},
     .facts = {fact::RESOURCE_RECOVERED, fact::ENEMY_ACTION_ENDED},
     .react = overflow_pool},
};

}  // namespace
}  // namespace common

void add_common(DefinitionTable& table) {
  add_rows<common::ROWS>(table);
}

}  // namespace wf::content::talents_blood
