// The blood family's rare talents: lifesteal that grows the owner for good
// (from consumables, stage clears, what lifesteal recovers), extra attacks
// on normal attacks, HP paid for magic, and lifesteal and per-level HP growth
// turned into weight, damage and attribute growth.
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_blood/talents_blood.h"
#include "model/contexts/stat_reader.h"
#include "model/records/fact_subject.h"
#include "model/values/attribute_conversion.h"

namespace wf::content::talents_blood {

// Its own namespace: the family's other file shares the one above in a unity batch.
namespace rare {
namespace {

using Quality = TalentRow::Quality;

constexpr StatusId OVERFLOW_CHARGE = "status.talent.overflow_blood_charge";

constexpr Name SPINS = "spins";              // T28: own spin ends toward the next third
constexpr Name RESTORED_HP = "restored_hp";  // T350: lifesteal recovered toward the threshold
constexpr Timer HEAL{"heal", GameClock::Unit::SPIN};  // T218: the spin of the next recovery

const Id& magic_category() {
  static const Id id("magic");
  return id;
}

double lifesteal_sum(const RuleContext& c) {
  return Numeric::sum(stat_of(c, stat::PHYSICAL_LIFESTEAL), stat_of(c, stat::MAGICAL_LIFESTEAL));
}

// The inputs of a conversion that reads the lifesteal sum.
const std::vector<Id>& lifesteal_inputs() {
  static const std::vector<Id> inputs = {stat::PHYSICAL_LIFESTEAL.id(), stat::MAGICAL_LIFESTEAL.id()};
  return inputs;
}
double lifesteal_sum(const StatReader& r) {
  return Numeric::sum(r.value(stat::PHYSICAL_LIFESTEAL.id()), r.value(stat::MAGICAL_LIFESTEAL.id()));
}

// A conversion kept at 0 while the lifesteal sum is below the bound.
AttributeConversion while_lifesteal(AttributeConversion conversion, double bound) {
  return std::move(conversion).when_inputs(lifesteal_inputs(),
                                           [bound](const StatReader& r) { return lifesteal_sum(r) >= bound; });
}

// A conversion of one input stat into a term shaped by the row (its amount replaced).
AttributeConversion from_stat(const TermRow& shape, Stat input, AttributeConversion::Formula formula) {
  return AttributeConversion(shape.make(FormulaInputs()), {input.id()}, std::move(formula));
}

// Whole steps of a stat: floor(value / step), 0 for what is not a number.
double steps_of(double value, double step) {
  const double steps = std::floor(Numeric::ratio(value, step));
  return std::isnan(steps) ? 0.0 : steps;
}

// A lifesteal recovery of the owner's HP, as RESOURCE_RECOVERED tells it.
bool own_lifesteal(const GameFact& f, const ContentContext& c) {
  static const Id lifesteal("lifesteal");
  const ResourceFactView recovery(f.data);
  return f.subject.is_to(c.actor_id) && recovery.resource() == names::HP && recovery.reason() == lifesteal;
}

// One of the row's growths for the owner.
EffectList grow_one(const TalentRow& row, size_t which, const RuleContext& c) {
  return grow_effects(std::span<const TermRow>(row.grows.begin(), row.grows.size()).subspan(which, 1), c);
}

EffectRef recover_share(const RuleContext& c, Name resource, double share) {
  return RuleEffect::resource_change(ResourceRequest::fraction_of_max(share, resource.id(), c.actor_id));
}

// T26: two rolls for every unit consumed, each its own growth.
EffectList consumed_growth(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!f.subject.is_from(c.actor_id)) return {};
  const int64_t units = count_of(real_in(f.data, "quantity"), 0, Threshold::MAX_PER_FACT);
  EffectList effects;
  for (int64_t unit = 0; unit < units; ++unit)
    for (size_t growth = 0; growth < row.grows.size(); ++growth)
      if (c.roll(row.n.a(c)))
        for (EffectRef& grown : grow_one(row, growth, c)) effects.push_back(std::move(grown));
  return effects;
}

// T218: the first direct hit of another actor's on the owner in a spin recovers.
EffectList struck_recovery(const TalentRow&, const GameFact& f, const RuleContext& c) {
  if (!attacked_by_other(f, c) || !f.attack().hit() || !f.subject.is_direct() || !HEAL.ready(c)) return {};
  return {HEAL.start(c, 1), recover(c, resource::HP, Numeric::product(stat_of(c, stat::STRENGTH), lifesteal_sum(c)))};
}

// T220: one draw, the same growth increase on each attribute growth.
EffectList stage_growth(const TalentRow& row, const GameFact&, const RuleContext& c) {
  const double x = c.random_real(row.n.a(c), row.n.b(c));
  EffectList effects;
  for (const Stat& growth : stat::PRIMARY_GROWTH)
    effects.push_back(RuleEffect::grow_modifier(ValueModifier::pool_increase(growth.id(), x, pool::GROWTH.id())));
  return effects;
}

// T290: magic costs HP while there is HP to spare; magic that paid HP hits
// harder and gives back MP.
void blood_casting(const TalentRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (c.subject().category() != magic_category()) return;
  if (phase == phase::COST) {
    const double spare = Numeric::product(row.n.b(c), stat_of(c, stat::HP_MAX));
    if (prices(c, resource::HP) && c.hp > spare) out.push_back(term_for(c, flat(stat::HP_COST, row.n.a(c))));
    return;
  }
  if (real_in(c.paid.get(), resource::HP) > 0)
    out.push_back(term_for(c, increase(stat::DAMAGE, row.n.c(c), pool::DAMAGE_DELIVERY)));
}

EffectList blood_casting_refund(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!own_action_of(f, c, action_category::MAGIC) || !(f.resource_spent(c.actor_id, names::HP) > 0)) return {};
  return {recover(c, resource::MP, Numeric::product(f.resource_spent(c.actor_id, names::MP), row.n.d(c)))};
}

// T350: every threshold of half the strength recovered by lifesteal grows strength.
EffectList restored_strength(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!own_lifesteal(f, c)) return {};
  const double actual = ResourceFactView(f.data).actual();
  const double threshold = row.n.a(c);
  if (!(actual > 0) || !(threshold > 0)) return {};
  Crossings crossed = Threshold{RESTORED_HP}.add(c, actual, threshold);
  if (crossed.count > 0)
    for (EffectRef& growth : grow_effects(row, c, static_cast<double>(crossed.count)))
      crossed.effects.push_back(std::move(growth));
  return std::move(crossed.effects);
}

// T28: every third spin end a large recovery; each spin end the missing share
// of one resource recovers the other.
EffectList immortal_spin(const TalentRow& row, const RuleContext& c) {
  const double hp_missing = missing_share(c.hp, stat_of(c, stat::HP_MAX));
  const double mp_missing = missing_share(c.mp, stat_of(c, stat::MP_MAX));
  Crossings crossed = Threshold{SPINS}.add(c, 1, row.n.a(c));
  EffectList effects = std::move(crossed.effects);
  if (crossed.count > 0) {
    const double share = Numeric::product(row.n.b(c), static_cast<double>(crossed.count));
    effects.push_back(recover_share(c, "hp", share));
    effects.push_back(recover_share(c, "mp", share));
  }
  const double per_step = row.n.c(c);
  effects.push_back(recover_share(c, "mp", Numeric::product(std::floor(hp_missing * 10), per_step)));
  effects.push_back(recover_share(c, "hp", Numeric::product(std::floor(mp_missing * 10), per_step)));
  return effects;
}

EffectList immortal(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!f.subject.is_from(c.actor_id)) return {};
  if (f.kind == GameFact::SPIN_ENDED) return immortal_spin(row, c);
  if (!f.has_normal_attack_effects() || !c.roll(row.n.d(c))) return {};
  const double held = Numeric::product(tag_count(c, tag::BLOOD), Numeric::sum(c.hp, c.mp));
  return {additional_damage(c, f.subject.target_id(), Numeric::sum(row.n.e(c), held), DamageType::MAGICAL,
                            "immortal")};
}

constexpr TermRow ATTACK_WEIGHT = increase(stat::ACTION_WEIGHT, 0.0, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS);
constexpr TermRow NORMAL_DAMAGE = increase(stat::DAMAGE, 0.0, pool::DAMAGE_DELIVERY).when(scope::NORMAL_ATTACK);

constexpr TermRow T218_GATED[] = {
    increase(stat::DAMAGE, 0.3, pool::FINAL_DAMAGE), flat(stat::CRIT_CHANCE, 0.1),
    increase(stat::ACTION_WEIGHT, 0.4, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)};

constexpr TermRow T26_GROWS[] = {flat(stat::HP_MAX, 500), flat(stat::CRIT_MULTIPLIER, 0.1)};
constexpr TermRow T30_GROWS[] = {flat(stat::CRIT_CHANCE, pct(10) + tag::BLOOD * 0.01)};
constexpr TermRow T350_GROWS[] = {flat(stat::STRENGTH, num(5) + tag::BLOOD * 1.0).shown_as("grown_strength")};

constexpr TalentRow ROWS[] = {
    // T26: lifesteal; every unit consumed may grow HP maximum and critical damage
    {.id = "T26",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD, tag::ARTIFACT},
     .icon = "blood",
     .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::MAGICAL_LIFESTEAL, 0.05)},
     .grows = T26_GROWS,
     .n = {.a = pct(20)},
     .facts = {fact::ITEM_CONSUMED},
     .react = consumed_growth},
    // T30: lifesteal and a critical chance once; lifesteal above the whole
    // becomes critical damage
    {.id = "T30",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.06), flat(stat::MAGICAL_LIFESTEAL, 0.06)},
     .grows = T30_GROWS,
     .n = {.a = pct(100), .b = num(3)},
     .acquired = [](const TalentRow& row, const RuleContext& c) { return grow_effects(row, c); },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double whole = row.n.a(c);
       const double per = row.n.b(c);
       return {AttributeConversion(ValueModifier::flat(stat::CRIT_MULTIPLIER.id(), 0), lifesteal_inputs(),
                                   [whole, per](const StatReader& r) {
                                     const double above = Numeric::difference(lifesteal_sum(r), whole);
                                     return above > 0 ? Numeric::product(above, per) : 0.0;
                                   })};
     }},
    // T218: lifesteal and growth; the first hit taken in a spin recovers;
    // below half HP more damage, critical chance and attack weight
    {.id = "T218",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD, tag::GUARD},
     .icon = "blood",
     .terms = term_list(
         List<TermRow, 2>{flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::MAGICAL_LIFESTEAL, 0.05)},
         on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 2), "growth")),
     // Counted while HP is below half the maximum.
     .gated = T218_GATED,
     .n = {.a = pct(50)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = struck_recovery,
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const FormulaInputs none;
       std::vector<AttributeConversion> out;
       out.reserve(row.gated.size());
       for (const TermRow& term : row.gated) out.push_back(c.below_hp_ratio(term.make(none), row.n.a(c)));
       return out;
     }},
    // T219: lifesteal and ATK growth; normal attacks strike again with
    // lifesteal enough; agility into HP maximum and normal-attack damage
    {.id = "T219",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD, tag::MARTIAL},
     .icon = "blood",
     .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::MAGICAL_LIFESTEAL, 0.05),
               flat(stat::ATK_GROWTH, 13)},
     .n = {.a = pct(50),
           .b = stat::ATK * 0.66,
           .c = pct(20),
           .d = num(3),
           .e = pct(100),
           .f = num(50),
           .g = pct(15)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects() || lifesteal_sum(c) < row.n.a(c))
         return {};
       return {additional_damage(c, f.subject.target_id(), row.n.b(c), DamageType::PHYSICAL, "oddity_slayer")};
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double per_point = row.n.d(c);
       const double step = row.n.f(c);
       const double per_step = row.n.g(c);
       return {while_lifesteal(from_stat(flat(stat::HP_MAX, 0.0), stat::AGILITY,
                                         [per_point](const StatReader& r) {
                                           return Numeric::product(r.value(stat::AGILITY.id()), per_point);
                                         }),
                               row.n.c(c)),
               while_lifesteal(from_stat(NORMAL_DAMAGE, stat::AGILITY,
                                         [step, per_step](const StatReader& r) {
                                           return Numeric::product(steps_of(r.value(stat::AGILITY.id()), step),
                                                                   per_step);
                                         }),
                               row.n.e(c))};
     }},
    // T220: lifesteal, physical damage; every stage clear grows the attribute growths
    {.id = "T220",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD, tag::TRAVEL},
     .icon = "blood",
     .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::MAGICAL_LIFESTEAL, 0.05),
               increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::PHYSICAL),
               flat(stat::AGILITY_GROWTH, 2)},
     .n = {.a = pct(3), .b = pct(12)},
     .facts = {fact::STAGE_CLEARED},
     .react = stage_growth},
    // T221: lifesteal and growth; blocks by the blood count; what lifesteal
    // recovers grows HP maximum
    {.id = "T221",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = term_list(
         List<TermRow, 2>{flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::MAGICAL_LIFESTEAL, 0.05)},
         on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 2), "growth"),
         List<TermRow, 2>{flat(stat::PHYSICAL_BLOCK_RATIO, pct(-50) + tag::BLOOD * 0.05),
                          flat(stat::MAGICAL_BLOCK_RATIO, pct(-50) + tag::BLOOD * 0.05)}),
     .n = {.a = pct(30)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_lifesteal(f, c)) return {};
       return {RuleEffect::grow(stat::HP_MAX.id(), Numeric::product(row.n.a(c), ResourceFactView(f.data).actual()))};
     }},
    // T222: lifesteal, growth and damage of both types
    {
        .id = "T222",
        .quality = Quality::SSR,
        .tags = {tag::BLOOD},
        .icon = "blood",
        .terms = term_list(
            List<TermRow, 2>{flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::MAGICAL_LIFESTEAL, 0.05)},
            on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 3), "growth"),
            List<TermRow, 2>{
                increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::PHYSICAL).shown_as("damage"),
                increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::MAGICAL).shown_as("damage")}),
    },
    // T257: HP growth and experience; the first taking in a run finds a blood talent
    {.id = "T257",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {flat(stat::HP_MAX_GROWTH, 80), increase(stat::EXPERIENCE, 0.55, pool::ATTRIBUTE)},
     .n = {.a = pct(100)},
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::once(Id("T257.initial"),
                                {RuleEffect::search(tag::BLOOD.id(), row.n.a(c), Id("initial_blood"))})};
     }},
    // T290: magic costs HP too; magic that paid HP hits harder and refunds MP
    {.id = "T290",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD, tag::MAGIC},
     .icon = "blood",
     .terms = {flat(stat::MP_MAX_GROWTH, 25), flat(stat::PHYSICAL_LIFESTEAL, 0.05),
               flat(stat::MAGICAL_LIFESTEAL, 0.05)},
     .n = {.a = stat::HP_MAX * 0.03, .b = pct(3), .c = pct(35), .d = pct(10) + tag::BLOOD * 0.02},
     .facts = {fact::COST_PAID},
     .phases = {phase::COST, phase::DAMAGE},
     .react = blood_casting_refund,
     .before = blood_casting},
    // T291: critical damage, HP maximum; below half HP the first direct attack
    // is likelier to be critical
    {.id = "T291",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD, tag::CRITICAL},
     .icon = "blood",
     .terms = {flat(stat::CRIT_MULTIPLIER, 0.5), increase(stat::HP_MAX, 0.35, pool::ATTRIBUTE)},
     .n = {.a = pct(50), .b = pct(10) + tag::BLOOD * 0.05},
     .phases = {phase::ATTACK},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           static const Id attack("attack");
           const FactSubject query = c.subject();
           if (query.category() != attack || !first_attack(c) || !query.is_direct()) return;
           if (c.hp < Numeric::product(row.n.a(c), stat_of(c, stat::HP_MAX)))
             out.push_back(term_for(c, flat(stat::CRIT_CHANCE, row.n.b(c))));
         }},
    // T350: strength, HP maximum, lifesteal, penetration; lifesteal recovered
    // grows strength
    {.id = "T350",
     .quality = Quality::SSR,
     .tags = {tag::BLOOD, tag::MARTIAL},
     .icon = "blood",
     .terms = {flat(stat::STRENGTH, 120), increase(stat::HP_MAX, 0.35, pool::ATTRIBUTE),
               flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::PHYSICAL_PENETRATION_RATIO, 0.15)},
     .grows = T350_GROWS,
     .n = {.a = stat::STRENGTH * 0.5},
     .facts = {fact::RESOURCE_RECOVERED},
     .shown = {RESTORED_HP},
     .react = restored_strength},
};

// The recipe products: no draw offers a talent above SSR.
constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T256: lifesteal; HP growth by the blood and guard counts, turned into
    // attack weight and normal-attack damage
    {.id = "T256",
     .quality = Quality::UR,
     .tags = {tag::BLOOD, tag::GUARD},
     .icon = "blood",
     .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.12), flat(stat::MAGICAL_LIFESTEAL, 0.12),
               flat(stat::HP_MAX_GROWTH, tag::BLOOD * 33.0 + tag::GUARD * 33.0)},
     .n = {.a = num(50), .b = pct(5), .c = pct(99), .d = pct(40)},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double step = row.n.a(c);
       const double weight = row.n.b(c);
       const double base = row.n.c(c);
       const double per_root = row.n.d(c);
       const auto growth = [](const StatReader& r) { return r.value(stat::HP_MAX_GROWTH.id()); };
       return {from_stat(ATTACK_WEIGHT, stat::HP_MAX_GROWTH,
                         [=](const StatReader& r) { return Numeric::product(steps_of(growth(r), step), weight); }),
               from_stat(NORMAL_DAMAGE, stat::HP_MAX_GROWTH, [=](const StatReader& r) {
                 const double g = growth(r);
                 if (!(g > 0)) return 0.0;
                 return Numeric::sum(base, Numeric::product(std::sqrt(Numeric::ratio(g, step)), per_root));
               })};
     }},
    // T258: lifesteal and HP growth; lifesteal overflow charges the next
    // physical attack; lifesteal into HP growth, HP growth into attribute growth
    {.id = "T258",
     .quality = Quality::UR,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .terms = {flat(stat::PHYSICAL_LIFESTEAL, 0.1), flat(stat::MAGICAL_LIFESTEAL, 0.1),
               flat(stat::HP_MAX_GROWTH, 150)},
     .n = {.a = tag::BLOOD * 150.0, .b = num(50), .c = pct(10)},
     .facts = {fact::RESOURCE_RECOVERED},
     .references = {OVERFLOW_CHARGE},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       const double overflow = ResourceFactView(f.data).overflow();
       if (!own_lifesteal(f, c) || !(overflow > 0)) return {};
       return status_on_owner(OVERFLOW_CHARGE.id(), c, "overflow_blood_charge", Dict{{"bonus", overflow}});
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double per_sum = row.n.a(c);
       const double step = row.n.b(c);
       const double per_step = row.n.c(c);
       std::vector<AttributeConversion> out;
       out.reserve(4);
       out.emplace_back(ValueModifier::flat(stat::HP_MAX_GROWTH.id(), 0), lifesteal_inputs(),
                        [per_sum](const StatReader& r) { return Numeric::product(lifesteal_sum(r), per_sum); });
       for (const Stat& growth : stat::PRIMARY_GROWTH)
         out.push_back(from_stat(increase(growth, 0.0, pool::GROWTH), stat::HP_MAX_GROWTH,
                                 [step, per_step](const StatReader& r) {
                                   return Numeric::product(steps_of(r.value(stat::HP_MAX_GROWTH.id()), step),
                                                           per_step);
                                 }));
       return out;
     }},
    // T28: every third spin a large recovery of HP and MP; what one misses
    // recovers the other; normal attacks may strike with magic
    {.id = "T28",
     .quality = Quality::UR_PLUS,
     .tags = {tag::BLOOD},
     .icon = "blood",
     .n = {.a = num(3),
           .b = pct(72.1),
           .c = pct(2),
           .d = pct(20),
           .e = stat::ATK * 30.0,
           .f = num(10),
           .g = pct(0.6)},
     .facts = {fact::SPIN_ENDED, fact::ATTACK_RESOLVED},
     .react = immortal,
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double step = row.n.f(c);
       const double per_step = row.n.g(c);
       return {from_stat(ATTACK_WEIGHT, stat::INTELLIGENCE, [step, per_step](const StatReader& r) {
         return Numeric::product(steps_of(r.value(stat::INTELLIGENCE.id()), step), per_step);
       })};
     }},
};

constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T28", .materials = {"T30", "T161"}, .product = "T28", .tag_counts = {{tag::BLOOD, 9}}},
    {.id = "recipe.T256", .materials = {"T222", "T218"}, .product = "T256", .tag_counts = {{tag::BLOOD, 7}}},
    {.id = "recipe.T258", .materials = {"T93", "T257"}, .product = "T258", .tag_counts = {{tag::BLOOD, 6}}},
};

}  // namespace
}  // namespace rare

void add_rare(DefinitionTable& table) {
  add_rows<rare::ROWS>(table);
  add_rows<rare::RECIPE_PRODUCTS>(table);
  add_rows<rare::RECIPES>(table);
}

}  // namespace wf::content::talents_blood
