// The evasion family's rare talents: agility and intelligence that grow with a
// partner, growth for missing and loss for evading, spells, spins and counters
// after an evade, replays of the owner's missed attacks, mana that guards and
// heals, and the count of evades that shortens cooldowns and turns the wheel.
// The UR, UR+ and EX talents are recipe products, never drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_evasion/talents_evasion.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/contexts/stat_reader.h"
#include "model/records/attack_request.h"
#include "model/records/build_snapshot.h"
#include "model/records/fact_subject.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"

namespace wf::content::talents_evasion {

// Its own namespace: the family's other file shares the one above in a unity batch.
namespace rare {
namespace {

using Quality = TalentRow::Quality;

constexpr TalentId SWIFT_STEPS = "T32";
constexpr TalentId QUICK_MIND = "T165";

constexpr Threshold STEPS{"steps"};    // T32: advances toward its growth, with T165 held
constexpr Threshold SPINS{"spins"};    // T165: spin ends toward its growth, with T32 held
constexpr Threshold DODGES{"dodges"};  // T33 and T36, each in its own instance
constexpr Timer MISS_GROWTH{"miss_growth"};
constexpr Timer DODGE_LOSS{"dodge_loss"};
constexpr Name EXTRA_COUNT = "extra_count";      // T36: what it adds to the evasion count
constexpr Name EVADED_ACTION = "evaded_action";  // T36: the enemy action of the last evade

constexpr StatusId VOID_SPELL = "status.talent.void_spell";
constexpr StatusId BOUNDARY_COUNT = "status.talent.boundary_count";
constexpr StatusId BOUNDARY_TRUE = "status.talent.boundary_true";
constexpr StatusId BOUNDARY_TARGET = "status.talent.boundary_target";

// Another actor's attack on the owner, evaded.
bool owner_evades(const GameFact& f, const ContentContext& c) {
  return attacked_by_other(f, c) && f.attack().evaded();
}

// The owner's attack on another actor, evaded.
bool owner_missed(const GameFact& f, const ContentContext& c) {
  return f.subject.is_from(c.actor_id) && !f.subject.is_to(c.actor_id) && f.attack().evaded();
}

// A count of advances or spins that only runs while the partner is held;
// every crossing grows the row's growth once.
EffectList partnered_count(const TalentRow& row, const RuleContext& c, TalentId partner, Threshold counter) {
  if (!c.build->has(partner.id())) return {};
  Crossings crossed = counter.add(c, 1, row.n.a(c));
  if (crossed.count > 0)
    for (EffectRef& growth : grow_effects(row, c, static_cast<double>(crossed.count)))
      crossed.effects.push_back(std::move(growth));
  return std::move(crossed.effects);
}

// target for every whole hundred of the owner's own agility before any
// terms, as amount times those hundreds.
AttributeConversion per_hundred_agility(Stat target, double per, double amount) {
  static const std::vector<Id> inputs = {stat::AGILITY.id()};
  return AttributeConversion(ValueModifier::flat(target.id(), 0), inputs, [per, amount](const StatReader& r) {
    return Numeric::product(std::floor(r.original(stat::AGILITY.id()) / per), amount);
  });
}

// T149: growth for a miss and loss for an evade, each once a spin.
EffectList miss_and_dodge(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  EffectList effects;
  const auto add = [&effects](EffectList more) {
    for (EffectRef& effect : more) effects.push_back(std::move(effect));
  };
  if (owner_missed(f, c) && f.subject.is_direct() && MISS_GROWTH.ready(c)) {
    effects.push_back(MISS_GROWTH.start(c, 1));
    add(grow_effects(row, c));
  }
  if (owner_evades(f, c) && DODGE_LOSS.ready(c)) {
    effects.push_back(DODGE_LOSS.start(c, 1));
    add(grow_effects(row, c, -1.0));
  }
  return effects;
}

constexpr TermRow T32_GROWS[] = {flat(stat::CRIT_MULTIPLIER, 0.06)};
constexpr auto T149_GROWS = term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, 10), "attributes"));
constexpr TermRow T165_GROWS[] = {flat(stat::INTELLIGENCE, 10)};
constexpr TermRow T223_GROWS[] = {flat(stat::AGILITY, 3)};

constexpr TalentRow ROWS[] = {
    // T32: agility growth by the evasion count; with T165 every sixth advance
    // grows the critical multiplier
    {.id = SWIFT_STEPS,
     .quality = Quality::SSR,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {increase(stat::AGILITY_GROWTH, pct(25) + tag::EVASION * 0.05, pool::GROWTH)},
     .grows = T32_GROWS,
     .n = {.a = num(6)},
     .facts = {fact::ADVANCED},
     .references = {QUICK_MIND},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return partnered_count(row, c, QUICK_MIND, STEPS);
     }},
    // T149: the primary growths; the owner's direct attacks miss more, a miss
    // grows the attributes and an evade lowers them, each once a spin
    {.id = "T149",
     .quality = Quality::SSR,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = term_list(on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 3), "growth")),
     .grows = T149_GROWS,
     .n = {.a = pct(10)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::ATTACK},
     .react = miss_and_dodge,
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           // Only the attacker's proposal counts: this makes the owner's own direct attacks miss.
           if (c.subject().is_direct()) out.push_back(RuleAdjustment::extra_evade(row.n.a(c)));
         }},
    // T165: intelligence growth by the evasion count; with T32 every second
    // spin grows intelligence
    {.id = QUICK_MIND,
     .quality = Quality::SSR,
     .tags = {tag::EVASION, tag::MAGIC},
     .icon = "wind",
     .terms = {increase(stat::INTELLIGENCE_GROWTH, pct(25) + tag::EVASION * 0.05, pool::GROWTH)},
     .grows = T165_GROWS,
     .n = {.a = num(2)},
     .facts = {fact::SPIN_ENDED},
     .references = {SWIFT_STEPS},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       return partnered_count(row, c, SWIFT_STEPS, SPINS);
     }},
    // T223: agility growth, critical chance from agility; every critical of
    // the owner's grows agility
    {.id = "T223",
     .quality = Quality::SSR,
     .tags = {tag::EVASION, tag::CRITICAL},
     .icon = "wind",
     .terms = {flat(stat::AGILITY_GROWTH, 3)},
     .grows = T223_GROWS,
     .n = {.a = num(100), .b = pct(3)},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return f.subject.is_from(c.actor_id) && f.subject.critical() ? grow_effects(row, c) : EffectList();
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       return {per_hundred_agility(stat::CRIT_CHANCE, row.n.a(c), row.n.b(c))};
     }},
    // T224: evade chance; an evaded direct attack readies the next spell
    {.id = "T224",
     .quality = Quality::SSR,
     .tags = {tag::EVASION, tag::MAGIC},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.12)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {VOID_SPELL},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!owner_evades(f, c) || !f.subject.is_direct()) return {};
       return status_on_owner(VOID_SPELL.id(), c, "void_spell");
     }},
    // T294: evade chance; an evaded direct attack is a sure spin of the next chain
    {.id = "T294",
     .quality = Quality::SSR,
     .tags = {tag::EVASION, tag::ROTATION},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.12)},
     .n = {.a = num(1)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!owner_evades(f, c) || !f.subject.is_direct()) return {};
       return {RuleEffect::next_chain_spins(count_of(row.n.a(c), 0, INT32_MAX))};
     }},
    // T358: agility, evade chance, damage reduction and a cap on the evade
    // probability; evade chance from agility
    {.id = "T358",
     .quality = Quality::SSR,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {flat(stat::AGILITY, 100),
               increase(stat::AGILITY, 0.35, pool::ATTRIBUTE).shown_as("agility_increase"),
               flat(stat::EVADE_CHANCE, 0.12), flat(stat::ABSOLUTE_DAMAGE_REDUCTION, 0.15),
               flat(stat::EVADE_PROBABILITY_CAP, 0.95)},
     .n = {.a = num(100), .b = pct(1)},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       return {per_hundred_agility(stat::EVADE_CHANCE, row.n.a(c), row.n.b(c))};
     }},
};

// T34: the counters an evade answers with, one for every whole 100% of evade
// chance within its bounds, so no evade chance makes more of them.
EffectList four_seasons(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!owner_evades(f, c) || !f.subject.is_direct()) return {};
  const int64_t fewest = count_of(row.n.b(c), 0, INT32_MAX);
  const int64_t most = std::max(fewest, count_of(row.n.c(c), 0, INT32_MAX));
  // NaN counts as the most; the clamp keeps it.
  const int64_t count = count_of(std::floor(stat_of(c, stat::EVADE_CHANCE) / row.n.e(c)), fewest, most);
  AttackRequest counter(row.n.d(c), DamageType::PHYSICAL);
  counter.as_counter(Id("four_seasons"));
  counter.normal_attack_effects = true;
  EffectList effects;
  effects.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    effects.push_back(RuleEffect::damage(counter, c.actor_id, f.subject.actor_id()));
  return effects;
}

// T174: every point of MP stops damage aimed at the owner; the owner's own
// damage grows with each full tenth of MP held.
void mana_guard(const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  const FactSubject subject = c.subject();
  if (subject.is_to(c.actor_id)) out.push_back(RuleAdjustment::guard(names::MP, row.n.a(c)));
  if (!subject.is_from(c.actor_id)) return;
  // The small addend lets exact tenths count despite the rounding of the share.
  const double tenths = std::floor(bounded_share(c.mp, stat_of(c, stat::MP_MAX)) / row.n.f(c) + 0.000001);
  out.push_back(RuleAdjustment::term(ValueModifier::pool_increase(
      stat::DAMAGE.id(), Numeric::product(row.n.b(c), tenths), pool::FINAL_DAMAGE.id())));
}

// T174: recoveries at the owner's spin ends and evades, and HP for MP that overflowed.
EffectList mana_flow(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind == GameFact::SPIN_ENDED) {
    if (!f.subject.is_from(c.actor_id)) return {};
    const double share = row.n.c(c);
    return {recover(c, resource::HP, Numeric::product(share, stat_of(c, stat::HP_MAX))),
            recover(c, resource::MP, Numeric::product(share, stat_of(c, stat::MP_MAX)))};
  }
  if (f.kind == GameFact::ATTACK_RESOLVED) {
    if (!owner_evades(f, c) || !f.subject.is_direct()) return {};
    return {recover(c, resource::MP, Numeric::product(row.n.d(c), stat_of(c, stat::MP_MAX)))};
  }
  const ResourceFactView recovery(f.data);
  if (!f.subject.is_to(c.actor_id) || recovery.resource() != names::MP || !(recovery.overflow() > 0))
    return {};
  return {recover(c, resource::HP, Numeric::product(row.n.e(c), recovery.overflow()))};
}

// T33: every evade adds to the boundary's count and readies true damage;
// every third sends the next attack back.
EffectList boundary(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (!owner_evades(f, c)) return {};
  EffectList effects = {RuleEffect::status(BOUNDARY_COUNT.id(), c.actor_id, Id("boundary_count"),
                                           Dict{{"count", count_of(row.n.a(c), 0, INT32_MAX)}}),
                        RuleEffect::status(BOUNDARY_TRUE.id(), c.actor_id, Id("boundary_true"))};
  Crossings crossed = DODGES.add(c, 1, row.n.b(c));
  for (EffectRef& effect : crossed.effects) effects.push_back(std::move(effect));
  if (crossed.count > 0)
    effects.push_back(RuleEffect::status(BOUNDARY_TARGET.id(), c.actor_id, Id("boundary_target")));
  return effects;
}

// T36: the evades it counts and the enemy action they fell in, the owner's
// cooldowns shortened; at the end of that action one more spin of the wheel.
EffectList wind_of_ages(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  const int64_t action = c.ticks(GameClock::Unit::ENEMY_ACTION);
  if (f.kind == GameFact::ENEMY_ACTION_ENDED) {
    // The clock moves with every enemy action: at most one spin for each.
    if (c.actor_id != names::PLAYER || progress_count(c, EVADED_ACTION, -1) != action) return {};
    return {RuleEffect::extra_wheel_spin()};
  }
  if (!owner_evades(f, c)) return {};
  Crossings crossed = DODGES.add(c, 1, row.n.a(c));
  EffectList effects = std::move(crossed.effects);
  if (crossed.count > 0) effects.push_back(count_up(c, EXTRA_COUNT, crossed.count));
  effects.push_back(RuleEffect::progress(c.source_uid, EVADED_ACTION.id(), action));
  const EffectList cut = cut_owned_cooldowns(c, count_of(row.n.c(c), 0, INT32_MAX));
  effects.insert(effects.end(), cut.begin(), cut.end());
  return effects;
}

// The recipe products: no draw offers a talent above SSR.
constexpr auto T35_GROWS =
    term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, tag::EVASION * 1.0), "attributes"));

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T34, a recipe product: the attributes by the evasion count, growths;
    // final damage from evade chance far above certainty; an evaded direct
    // attack is answered with counters
    {.id = "T34",
     .quality = Quality::UR,
     .tags = {tag::EVASION, tag::MARTIAL},
     .icon = "wind",
     .terms =
         term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, num(300) + tag::EVASION * 60.0), "attributes"),
                   List<TermRow, 2>{flat(stat::STRENGTH_GROWTH, 5), flat(stat::HP_MAX_GROWTH, 200)}),
     .n = {.a = pct(1000), .b = num(1), .c = num(10), .d = stat::ATK * 2.0, .e = pct(100)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = four_seasons,
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       static const std::vector<Id> inputs = {stat::EVADE_CHANCE.id()};
       const double above = row.n.a(c), per = row.n.e(c);
       return {AttributeConversion(
           ValueModifier::pool_increase(stat::DAMAGE.id(), 0, pool::FINAL_DAMAGE.id()), inputs,
           [above, per](const StatReader& r) {
             const double over = Numeric::difference(r.value(stat::EVADE_CHANCE.id()), above);
             return over > 0 ? Numeric::product(std::floor(over), per) : 0.0;
           })};
     }},
    // T35, a recipe product: agility, HP and MP growth; the owner's direct
    // attacks miss more, and a miss grows the attributes by the evader's level
    // and is replayed once, unevadable, at twice the damage
    {.id = "T35",
     .quality = Quality::UR,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {increase(stat::AGILITY, 1.0, pool::ATTRIBUTE), flat(stat::HP_MAX_GROWTH, 300),
               flat(stat::MP_MAX_GROWTH, 150)},
     .grows = T35_GROWS,
     .n = {.a = pct(25), .b = pct(200)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::ATTACK},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!owner_missed(f, c) || !f.subject.is_direct()) return {};
       const double level = entry_real(c, f.subject.target_id(), "level");
       EffectList effects = grow_effects(row, c, level);
       // The replay cannot be evaded, so it never answers itself.
       effects.push_back(RuleEffect::retry_attack(f, row.n.b(c)));
       return effects;
     },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const FactSubject subject = c.subject();
           if (subject.is_from(c.actor_id) && !subject.is_to(c.actor_id) && subject.is_direct())
             out.push_back(RuleAdjustment::extra_evade(row.n.a(c)));
         }},
    // T174, a recipe product: evade chance and MP; MP guards the owner and
    // raises its damage, spins and evades restore it, overflowing MP heals
    {.id = "T174",
     .quality = Quality::UR,
     .tags = {tag::EVASION, tag::MAGIC},
     .icon = "wind",
     .terms = {flat(stat::EVADE_CHANCE, 0.25), increase(stat::MP_MAX, 1.0, pool::ATTRIBUTE)},
     .n = {.a = num(5), .b = pct(30), .c = pct(5), .d = pct(10), .e = num(3), .f = pct(10)},
     .facts = {fact::SPIN_ENDED, fact::ATTACK_RESOLVED, fact::RESOURCE_RECOVERED},
     .phases = {phase::DAMAGE},
     .react = mana_flow,
     .before = mana_guard},
    // T33, a recipe product: evade chance, agility growth, the attributes by
    // the evasion count; evades raise the count for the battle, ready true
    // damage and every third turns the next attack back; grants A11
    {.id = "T33",
     .quality = Quality::UR_PLUS,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = term_list(
         List<TermRow, 2>{flat(stat::EVADE_CHANCE, 0.5), increase(stat::AGILITY_GROWTH, 1.5, pool::GROWTH)},
         on_each(stat::PRIMARY, flat(stat::STRENGTH, num(300) + tag::EVASION * 120.0), "attributes")),
     .n = {.a = num(1), .b = num(3)},
     .grants = {"A11"},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {BOUNDARY_COUNT, BOUNDARY_TRUE, BOUNDARY_TARGET},
     .react = boundary},
    // T36, a recipe product: agility, damage reduction; every tenth evade
    // raises the evasion count for good, evades shorten cooldowns and earn a
    // spin after the enemy's action; the owner's hits pierce blocks
    {.id = "T36",
     .quality = Quality::EX,
     .tags = {tag::EVASION},
     .icon = "wind",
     .terms = {increase(stat::AGILITY, 1.5, pool::ATTRIBUTE), flat(stat::ABSOLUTE_DAMAGE_REDUCTION, 0.3)},
     .contributions = {{.tag = tag::EVASION, .per = EXTRA_COUNT}},
     .n = {.a = num(10), .b = pct(20) + tag::EVASION * 0.01, .c = num(1)},
     .facts = {fact::ATTACK_RESOLVED, fact::ENEMY_ACTION_ENDED},
     .phases = {phase::DAMAGE},
     .react = wind_of_ages,
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_from(c.actor_id)) return;
           // The type the attack was made with, before any conversion of it.
           static const Id PHYSICAL("physical"), MAGICAL("magical");
           const Id type = c.subject().damage_type();
           if (type != PHYSICAL && type != MAGICAL) return;
           const Stat block = type == PHYSICAL ? stat::PHYSICAL_BLOCK_RATIO : stat::MAGICAL_BLOCK_RATIO;
           out.push_back(RuleAdjustment::term(ValueModifier::flat(block.id(), -row.n.b(c))));
         }},
};

// T31 goes into T33 or T36, and T36 (EX) comes first in the combination
// order; T33's and T34's recipes wait until T31 reserves them.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T33",
     .materials = {"T31", "T94"},
     .product = "T33",
     .required_owned = {"T174"},
     .reservation_required = true},
    {.id = "recipe.T34",
     .materials = {"T98"},
     .product = "T34",
     .required_owned = {"T31"},
     .reservation_required = true},
    {.id = "recipe.T35",
     .materials = {"T150", "T149", SWIFT_STEPS},
     .product = "T35",
     .tag_counts = {{tag::EVASION, 8}}},
    {.id = "recipe.T36",
     .materials = {"T31"},
     .product = "T36",
     .quality_counts = {{tag::EVASION, {Quality::UR, Quality::UR_PLUS, Quality::EX}, 3}}},
    {.id = "recipe.T174",
     .materials = {"T172", "T173", "T96"},
     .product = "T174",
     .tag_counts = {{tag::EVASION, 9}}},
};

}  // namespace
}  // namespace rare

void add_rare(DefinitionTable& table) {
  add_rows<rare::ROWS>(table);
  add_rows<rare::RECIPE_PRODUCTS>(table);
  add_rows<rare::RECIPES>(table);
}

}  // namespace wf::content::talents_evasion
