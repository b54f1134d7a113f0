// The martial family's rare talents: follow-up hits after direct damage and
// normal attacks, attack actions that count as normal attacks, conversions of
// HP, armor and attributes into ATK and damage, and cooldown resets. The UR
// and EX talents are recipe products, never drawn.
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_martial/talents_martial.h"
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
#include "model/values/item_category.h"
#include "model/values/numeric.h"
#include "stats/equipment_scale.h"

namespace wf::content::talents_martial {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace rare {
namespace {

using Quality = TalentRow::Quality;

constexpr Name ATTACK = "attack";
constexpr Name DEFENSE = "defense";
constexpr Name PAID_HP = "hp";
constexpr Name EXTRA_RATIO = "extra_ratio";  // T209: what its selections added to the ratio
constexpr Timer PURSUIT{"pursuit"};          // T209 and T210, each in its own instance
constexpr Threshold NORMAL_DAMAGE{"normal_damage"};
constexpr Threshold NORMALS{"normals"};

constexpr StatusId RAGE_DEALT = "status.talent.rage_dealt";
constexpr StatusId RAGE_TAKEN = "status.talent.rage_taken";
constexpr StatusId ONE_SPIN_CRIT = "status.talent.one_spin_crit";
constexpr StatusId SEVENTH_SWORD = "status.talent.seventh_sword";

// A hit of the owner's own at the fact's target, made additional with the key:
// never critical, never evaded, not an attack unless the caller says so.
AttackRequest follow_up(double amount, Name key) {
  AttackRequest request(amount, DamageType::PHYSICAL);
  request.as_additional(key.id());
  return request;
}

// The fact's damage or attack carries the key of an effect (whoever issued it).
bool keyed(const GameFact& fact, Name key) {
  return fact.subject.effect_key() == key.id();
}

// The progress write of a count first, then the status on the owner when a
// threshold was crossed (one fact adds 1, so it crosses at most one).
EffectList count_toward_status(Crossings crossings, StatusId status, const RuleContext& c, Name key) {
  if (crossings.count > 0) crossings.effects.push_back(RuleEffect::status(status.id(), c.actor_id, key.id()));
  return std::move(crossings.effects);
}

// The largest cooldown among the owner's attack actions, the first of equal
// ones, read from the owner's own table; none when nothing is cooling.
const OwnedAction* longest_attack_cooldown(const std::vector<OwnedAction>& actions) {
  const OwnedAction* chosen = nullptr;
  for (const OwnedAction& action : actions)
    if (action.category == ATTACK.id() && action.cooldown > (chosen ? chosen->cooldown : 0)) chosen = &action;
  return chosen;
}

// The request from the owner at the fact's target.
EffectRef hit(const RuleContext& c, const GameFact& fact, AttackRequest request) {
  return RuleEffect::damage(std::move(request), c.actor_id, fact.subject.target_id());
}

constexpr TalentRow ROWS[] = {
    // T08: ATK growth, the primary growths and normal-attack damage, all by the martial count
    {.id = "T08",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = term_list(
         List<TermRow, 1>{flat(stat::ATK_GROWTH, 13)},
         on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, num(2) + tag::MARTIAL * 0.5), "growth"),
         List<TermRow, 1>{increase(stat::DAMAGE, pct(30) + tag::MARTIAL * 0.1, pool::DAMAGE_DELIVERY)
                              .when(scope::NORMAL_ATTACK)})},
    // T154: ATK growth by the martial count, agility growth, both penetration ratios
    {.id = "T154",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, num(10) + tag::MARTIAL * 2.0), flat(stat::AGILITY_GROWTH, 2),
               flat(stat::PHYSICAL_PENETRATION_RATIO, 0.15).shown_as("penetration"),
               flat(stat::MAGICAL_PENETRATION_RATIO, 0.15).shown_as("penetration")}},
    // T207: attack actions come up far more often; normal-attack damage
    {.id = "T207",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL, tag::ROTATION},
     .icon = "sword",
     .terms = {increase(stat::ACTION_WEIGHT, 4.0, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS),
               increase(stat::DAMAGE, 0.5, pool::DAMAGE_DELIVERY).when(scope::NORMAL_ATTACK)}},
    // T208: normal-attack damage, ATK and criticals; direct damage dealt or
    // taken may enrage both fighters
    {.id = "T208",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL, tag::CRITICAL},
     .icon = "sword",
     .terms = {increase(stat::DAMAGE, 0.35, pool::DAMAGE_DELIVERY).when(scope::NORMAL_ATTACK),
               flat(stat::ATK, 300), flat(stat::CRIT_CHANCE, 0.12), flat(stat::CRIT_MULTIPLIER, 0.45)},
     .n = {.a = pct(25)},
     .facts = {fact::DAMAGE_DEALT},
     .references = {RAGE_DEALT, RAGE_TAKEN},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_direct()) return {};
       // The second roll only when the first was not made or failed: one status per fact.
       StatusId chosen{};
       if (f.subject.is_from(c.actor_id) && c.roll(row.n.a(c)))
         chosen = RAGE_DEALT;
       else if (f.subject.is_to(c.actor_id) && c.roll(row.n.a(c)))
         chosen = RAGE_TAKEN;
       if (chosen.empty()) return {};
       EffectList effects{RuleEffect::status(chosen.id(), c.actor_id, chosen.id())};
       if (!c.opponent_id.empty())
         effects.push_back(RuleEffect::status(chosen.id(), c.opponent_id, chosen.id()));
       return effects;
     }},
    // T209: every selection raises its ratio; a normal attack may draw a blind
    // sword of physical damage that magical bonuses also raise
    {.id = "T209",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL, tag::KNOWLEDGE},
     .icon = "sword",
     .n = {.a = pct(10), .b = num(7), .c = num(5), .d = num(0.1)},
     .facts = {fact::TALENT_SELECTED, fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::TALENT_SELECTED)
         return {RuleEffect::progress(c.source_uid, EXTRA_RATIO.id(),
                                      Numeric::sum(progress_real(c, EXTRA_RATIO), row.n.d(c)))};
       if (f.kind != GameFact::ATTACK_RESOLVED || !f.subject.is_from(c.actor_id) ||
           !f.has_normal_attack_effects() || !PURSUIT.ready(c) || !c.roll(row.n.a(c)))
         return {};
       const double ratio = Numeric::sum(row.n.c(c), progress_real(c, EXTRA_RATIO));
       AttackRequest sword = follow_up(
           Numeric::product(Numeric::product(tag_count(c, tag::KNOWLEDGE), stat_of(c, stat::INTELLIGENCE)),
                            ratio),
           "blind_sword");
       sword.extra_damage_types.push_back(AttackRequest::type_name(DamageType::MAGICAL));
       return {PURSUIT.start(c, count_of(row.n.b(c), 1, INT32_MAX)), hit(c, f, std::move(sword))};
     }},
    // T210: damage of attack actions that are not normal attacks, experience,
    // the primary growths; a pursuit after direct damage, once in a while
    {.id = "T210",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = term_list(List<TermRow, 2>{increase(stat::DAMAGE, 1.0, pool::DAMAGE_DELIVERY)
                                             .when(scope::ATTACK_ACTIONS)
                                             .when(scope::NOT_NORMAL_ATTACK),
                                         increase(stat::EXPERIENCE, 0.35, pool::ATTRIBUTE)},
                        on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 2), "growth")),
     .n = {.a = num(5), .b = stat::ATK * 5.0},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() || !PURSUIT.ready(c)) return {};
       return {PURSUIT.start(c, count_of(row.n.a(c), 1, INT32_MAX)),
               hit(c, f, follow_up(row.n.b(c), "pursuit"))};
     }},
    // T279: ATK, physical penetration; a defense action ends the longest
    // cooldown of the owner's attack actions
    {.id = "T279",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL, tag::GUARD},
     .icon = "sword",
     .terms = {increase(stat::ATK, 0.35, pool::ATTRIBUTE),
               flat(stat::PHYSICAL_PENETRATION_FLAT, num(20) + tag::MARTIAL * 1.0)},
     .facts = {fact::ACTION_USED},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, DEFENSE)) return {};
       const std::vector<OwnedAction> actions = owned_actions(c, c.actor_id);
       const OwnedAction* longest = longest_attack_cooldown(actions);
       // The owner's own table, so a rival's defense never touches the player's cooldowns.
       if (longest == nullptr) return {};
       return {RuleEffect::change_cooldown(longest->id, -longest->cooldown, c.actor_id)};
     }},
    // T352: ATK, attack cooldowns, capacity, ATK from the base attributes by the
    // rotation count; an ended attack cooldown grows strength and agility
    {.id = "T352",
     .quality = Quality::SSR,
     .tags = {tag::MARTIAL, tag::ROTATION},
     .icon = "sword",
     .terms = {flat(stat::ATK, 200), flat(stat::COOLDOWN_REDUCTION, 0.15).when(scope::ATTACK_ACTIONS),
               flat(stat::ROULETTE_CAPACITY, 2)},
     .n = {.a = tag::ROTATION * 1.0},
     .facts = {fact::COOLDOWN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, ATTACK)) return {};
       const int64_t base = f.subject.base_cooldown();
       if (base == 0) return {};
       const double growth = Numeric::product(static_cast<double>(base), row.n.a(c));
       return {RuleEffect::grow(stat::STRENGTH.id(), growth), RuleEffect::grow(stat::AGILITY.id(), growth)};
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double count = row.n.a(c);
       return {AttributeConversion(
           ValueModifier::flat(stat::ATK.id(), 0), {stat::STRENGTH.id(), stat::AGILITY.id()},
           [count](const StatReader& reader) {
             return Numeric::product(
                 Numeric::sum(reader.original(stat::STRENGTH.id()), reader.original(stat::AGILITY.id())),
                 count);
           })};
     }},
};

// The recipe products: no draw offers a talent above SSR.
constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T38, a recipe product: ATK growth, penetration, weapons' ATK counted more;
    // with two weapons a normal attack may strike again
    {.id = "T38",
     .quality = Quality::UR,
     .tags = {tag::MARTIAL, tag::ARTIFACT},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 20), flat(stat::PHYSICAL_PENETRATION_FLAT, 40).shown_as("penetration"),
               flat(stat::MAGICAL_PENETRATION_FLAT, 40).shown_as("penetration")},
     .n = {.a = pct(35), .b = stat::ATK * 2.0, .c = num(2), .d = num(2.5)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects()) return {};
       if (c.build->count_equipped(ItemCategory::WEAPON) < count_of(row.n.c(c), 0, INT32_MAX)) return {};
       if (c.is_own_effect(f, Id("dual_blade")) || !c.roll(row.n.a(c))) return {};
       AttackRequest blade = follow_up(row.n.b(c), "dual_blade");
       // Other talents see it as a normal attack; it stays sure and never critical.
       blade.counts_as_normal_attack = true;
       blade.is_attack = true;
       return {hit(c, f, std::move(blade))};
     },
     .equipment_scales = [](const TalentRow& row, const ModifierContext& c) -> std::vector<EquipmentScale> {
       return {EquipmentScale{.category = static_cast<int64_t>(ItemCategory::WEAPON),
                              .stat = stat::ATK.id(),
                              .boost_factor = row.n.d(c)}};
     }},
    // T253, a recipe product: agility, normal-attack damage; attack actions get
    // normal-attack effects, normal attacks add agility to their damage, every
    // third normal-attack damage a spin of sure criticals
    {.id = "T253",
     .quality = Quality::UR,
     .tags = {tag::MARTIAL, tag::CRITICAL},
     .icon = "sword",
     .terms = {flat(stat::AGILITY, 721),
               increase(stat::DAMAGE, 1.5, pool::DAMAGE_DELIVERY).when(scope::NORMAL_ATTACK)},
     .n = {.a = num(3), .b = stat::AGILITY * 1.0, .c = tag::MARTIAL * 1.0},
     .facts = {fact::TALENT_SELECTED, fact::DAMAGE_DEALT},
     .phases = {phase::ACTION_PERMISSIONS, phase::ATTACK},
     .references = {ONE_SPIN_CRIT},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::TALENT_SELECTED) return {RuleEffect::grow(stat::AGILITY.id(), row.n.c(c))};
       if (f.kind != GameFact::DAMAGE_DEALT || !f.subject.is_from(c.actor_id) ||
           !f.has_normal_attack_effects())
         return {};
       return count_toward_status(NORMAL_DAMAGE.add(c, 1, row.n.a(c)), ONE_SPIN_CRIT, c, "one_spin_crit");
     },
     .before =
         [](const TalentRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const FactSubject subject = c.subject();
           if (!subject.is_from(c.actor_id)) return;
           if (phase == phase::ACTION_PERMISSIONS && subject.category() == ATTACK.id())
             out.push_back(RuleAdjustment::normal_attack_effects());
           else if (phase == phase::ATTACK && subject.normal_attack())
             out.push_back(term_for(c, flat(stat::DAMAGE, row.n.b)));
         }},
    // T254, a recipe product: penetration, ATK, no armor; HP from agility, ATK
    // from HP, final damage from the armor given up; attacks paid with HP
    // strike harder, and half the opponent's armor is pierced
    {.id = "T254",
     .quality = Quality::UR,
     .tags = {tag::MARTIAL, tag::BLOOD},
     .icon = "sword",
     .terms = {flat(stat::PHYSICAL_PENETRATION_FLAT, 40).shown_as("penetration"),
               flat(stat::MAGICAL_PENETRATION_FLAT, 40).shown_as("penetration"), flat(stat::ATK, 600),
               override_to(stat::ARMOR, 0)},
     .n = {.a = num(10), .b = pct(10), .c = pct(1), .d = pct(300), .e = target(stat::ARMOR) * 0.5},
     .phases = {phase::DAMAGE},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const FactSubject subject = c.subject();
           if (!subject.is_from(c.actor_id)) return;
           if (subject.category() == ATTACK.id() && real_in(c.paid.get(), PAID_HP) > 0)
             out.push_back(term_for(c, increase(stat::DAMAGE, row.n.d, pool::DAMAGE_DELIVERY)));
           if (c.opponent_stats->get(stat::ARMOR.id(), 0.0) > 0) {
             out.push_back(term_for(c, flat(stat::PHYSICAL_PENETRATION_FLAT, row.n.e)));
             out.push_back(term_for(c, flat(stat::MAGICAL_PENETRATION_FLAT, row.n.e)));
           }
         },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       const double per_agility = row.n.a(c), hp_share = row.n.b(c), per_armor = row.n.c(c);
       std::vector<AttributeConversion> out;
       out.emplace_back(ValueModifier::flat(stat::HP_MAX.id(), 0), std::vector<Id>{stat::AGILITY.id()},
                        [per_agility](const StatReader& reader) {
                          return Numeric::product(per_agility, reader.value(stat::AGILITY.id()));
                        });
       out.emplace_back(ValueModifier::flat(stat::ATK.id(), 0), std::vector<Id>{stat::HP_MAX.id()},
                        [hp_share](const StatReader& reader) {
                          return Numeric::product(hp_share, reader.value(stat::HP_MAX.id()));
                        });
       // The armor as it was before this talent set it to 0.
       out.emplace_back(ValueModifier::pool_increase(stat::DAMAGE.id(), 0, pool::FINAL_DAMAGE.id()),
                        std::vector<Id>{stat::ARMOR.id()}, [per_armor](const StatReader& reader) {
                          return Numeric::product(per_armor, reader.before_override(stat::ARMOR.id()));
                        });
       return out;
     }},
    // T11, a recipe product: ATK, ATK growth and normal-attack damage by the
    // martial count; every seventh normal attack readies seven swords
    {.id = "T11",
     .quality = Quality::EX,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {increase(stat::ATK, 2.33, pool::ATTRIBUTE),
               flat(stat::ATK_GROWTH, num(200) + tag::MARTIAL * 20.0),
               increase(stat::DAMAGE, pct(99) + tag::MARTIAL * 0.1, pool::DAMAGE_DELIVERY)
                   .when(scope::NORMAL_ATTACK)},
     .n = {.a = num(7)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {SEVENTH_SWORD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       // The seven swords come from the status it applied, so they are not counted.
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects() || keyed(f, "seventh_sword"))
         return {};
       return count_toward_status(NORMALS.add(c, 1, row.n.a(c)), SEVENTH_SWORD, c, "seventh_sword");
     }},
};

// T38 of the cut, T11 of T38 at seven well-counted tags; T253 of the
// pursuit; T254 of the iron arm and the last stand once the arm reserves it.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T11", .materials = {"T38"}, .product = "T11", .qualified_tags = {{2, 7}}},
    {.id = "recipe.T38", .materials = {"T09"}, .product = "T38", .tag_counts = {{tag::MARTIAL, 8}}},
    {.id = "recipe.T253", .materials = {"T73"}, .product = "T253", .tag_counts = {{tag::MARTIAL, 8}}},
    {.id = "recipe.T254", .materials = {"T70", "T247"}, .product = "T254", .reservation_required = true},
};

}  // namespace
}  // namespace rare

void add_rare(DefinitionTable& table) {
  add_rows<rare::ROWS>(table);
  add_rows<rare::RECIPE_PRODUCTS>(table);
  add_rows<rare::RECIPES>(table);
}

}  // namespace wf::content::talents_martial
