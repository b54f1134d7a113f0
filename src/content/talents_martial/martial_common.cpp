// Martial talents of the common and rare qualities: ATK and its growth, the
// weight of attack actions on the wheel, damage of normal attacks or of the
// other attack actions, penetration and cooldown play between attack actions;
// the family's search entry, and the set of three that grants two actions.
#include <cstdint>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_martial/talents_martial.h"
#include "model/records/build_snapshot.h"

namespace wf::content::talents_martial {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace common {
namespace {

using Quality = TalentRow::Quality;

constexpr Name MARTIAL_SEARCH = "martial_search";
constexpr Name PREVIOUS = "previous";  // the last attack action, by its id
constexpr Name QUICK_BLADE = "quick_blade";
constexpr Threshold SEARCH{"search"};
constexpr Threshold USES{"uses"};
constexpr Threshold SPINS{"spins"};
constexpr Threshold MITIGATED{"mitigated_damage"};

// The three of the set: each of them looks for the other two.
constexpr TalentId SET_CUT = "T09";
constexpr TalentId SET_THRUST = "T10";
constexpr TalentId SET_STANCE = "T12";
// The critical talent with which the eagle eye counts one more martial talent.
constexpr TalentId EAGLE_EYE_PARTNER = "T71";
// The basic strike whose every use may reserve the iron arm's recipe.
constexpr ActionId BASIC_STRIKE = "A01";
constexpr RecipeId LAST_STAND_RECIPE = "recipe.T254";
// What holding it adds to the martial count.
constexpr int64_t PARTNER_COUNT = 1;

// An action of the owner's of the attack category, as ACTION_USED and ACTION_FINISHED tell it.
bool own_attack_action(const GameFact& fact, const ContentContext& c) {
  return own_action_of(fact, c, action_category::ATTACK);
}

// An attack of the owner's that carries normal-attack effects, hit or evaded.
bool own_normal_attack(const GameFact& fact, Id owner) {
  return fact.subject.is_from(owner) && fact.has_normal_attack_effects();
}
bool own_normal_attack(const GameFact& fact, const ContentContext& c) {
  return own_normal_attack(fact, c.actor_id);
}

// The owner's basic strike, as ACTION_USED tells it.
bool own_basic_strike(const GameFact& fact, Id owner) {
  return fact.subject.is_from(owner) && fact.subject.action_id() == BASIC_STRIKE.id();
}

// A query of damage the owner deals within one of its attack actions.
bool own_attack_action_damage(const AdjustmentContext& c) {
  static const Id ATTACK("attack");  // asked of every hit: interned once
  return c.subject().is_from(c.actor_id) && c.subject().category() == ATTACK;
}

bool holds_both(const ContentContext& c, TalentId first, TalentId second) {
  return c.build->has(first.id()) && c.build->has(second.id());
}

// The action id the talent recorded last; empty before its first.
Id previous_action(const ContentContext& c) {
  const Value* value = c.progress().find(PREVIOUS.id());
  return value && value->is_string() ? value->as_id() : Id();
}

EffectRef record_previous(const ContentContext& c, Id action) {
  return RuleEffect::progress(c.source_uid, PREVIOUS.id(), Value(action));
}

// The crossings' progress write first, then what the hook adds for them.
EffectList after(Crossings crossings, EffectList more) {
  for (EffectRef& effect : more) crossings.effects.push_back(std::move(effect));
  return std::move(crossings.effects);
}

EffectList martial_search(const TalentRow& row, const RuleContext& c, int64_t count = 1) {
  return {RuleEffect::search(tag::MARTIAL.id(), row.n.c(c), MARTIAL_SEARCH.id(), count)};
}

// What is left of the owner's own cooldown of the action; 0 when the current
// battle holds no entry for it.
int64_t own_cooldown(const RuleContext& c, Id action) {
  for (const OwnedAction& owned : owned_actions(c, c.actor_id))
    if (owned.id == action) return owned.cooldown;
  return 0;
}

constexpr TalentRow ROWS[] = {
    // T07: the family's search entry, counting the owner's attack actions
    {.id = "T07",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .n = {.a = num(1) + tag::MARTIAL * 1.0, .b = num(18), .c = pct(1) + tag::MARTIAL * 0.005},
     .search_source = true,
     .facts = {fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_attack_action(f, c)) return {};
       Crossings crossings = SEARCH.add(c, row.n.a(c), row.n.b(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const int64_t count = crossings.count;
       return after(std::move(crossings), martial_search(row, c, count));
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return own_action_of(f, q.actor_id, action_category::ATTACK); },
     .react_reads_fact = true,
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return martial_search(row, c);
     }},
    // T70: ATK and strength growth; each own basic strike may reserve its recipe
    {.id = "T70",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 4), flat(stat::STRENGTH_GROWTH, 0.5)},
     .n = {.a = pct(1)},
     .facts = {fact::ACTION_USED},
     .references = {LAST_STAND_RECIPE, BASIC_STRIKE},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_basic_strike(f, c.actor_id) || !c.roll(row.n.a(c))) return {};
       return {RuleEffect::reserve_recipe(LAST_STAND_RECIPE.id())};
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return own_basic_strike(f, q.actor_id); }},
    // T74: agility growth; a normal attack may raise agility by the martial count
    {.id = "T74",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::AGILITY_GROWTH, 0.5)},
     .n = {.a = pct(20), .b = tag::MARTIAL * 0.3},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_normal_attack(f, c) || !c.roll(row.n.a(c))) return {};
       return {RuleEffect::grow(stat::AGILITY.id(), row.n.b(c))};
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return own_normal_attack(f, q.actor_id); }},
    // T75: attack actions weigh more, less ATK; true damage after each direct damage
    {.id = "T75",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {increase(stat::ACTION_WEIGHT, 0.5, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS),
               increase(stat::ATK, -0.3, pool::ATTRIBUTE)},
     .n = {.a = num(10) + tag::MARTIAL * 2.0},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       // Its own damage is additional, never direct, so it cannot answer itself.
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct()) return {};
       return {additional_damage(c, f.subject.target_id(), row.n.a(c), DamageType::TRUE_DAMAGE, QUICK_BLADE)};
     }},
    // T151: more damage of attack actions with a long base cooldown
    {.id = "T151",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .n = {.a = pct(50), .b = num(3)},
     .phases = {phase::DAMAGE},
     .before =
         [](const TalentRow& row, AdjustmentPhase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!own_attack_action_damage(c) || static_cast<double>(c.subject().base_cooldown()) < row.n.b(c))
             return;
           out.push_back(term_for(c, increase(stat::DAMAGE, row.n.a, pool::DAMAGE_DELIVERY)));
         }},
    // T175: ATK at every normal attack, hit or evaded
    {.id = "T175",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .n = {.a = num(1)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_normal_attack(f, c)) return {};
       return {RuleEffect::grow(stat::ATK.id(), row.n.a(c))};
     }},
    // T177: ATK at every attack action that is no normal attack; penetration every twentieth
    {.id = "T177",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .n = {.a = num(1), .b = num(20), .c = num(5)},
     .facts = {fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_attack_action(f, c) || f.subject.normal_attack()) return {};
       Crossings crossings = USES.add(c, 1, row.n.b(c));
       // The growth of ATK comes before the count's write.
       EffectList effects{RuleEffect::grow(stat::ATK.id(), row.n.a(c))};
       for (EffectRef& effect : crossings.effects) effects.push_back(std::move(effect));
       if (crossings.count > 0)
         effects.push_back(
             RuleEffect::grow(stat::PHYSICAL_PENETRATION_FLAT.id(),
                              Numeric::product(row.n.c(c), static_cast<double>(crossings.count))));
       return effects;
     }},
    // T180: ATK and damage of normal attacks
    {.id = "T180",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::ATK, 40),
               increase(stat::DAMAGE, 0.1, pool::DAMAGE_DELIVERY).when(scope::NORMAL_ATTACK)}},
    // T201: ATK growth and weight of attack actions for less ratio block
    {.id = "T201",
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 2), flat(stat::PHYSICAL_BLOCK_RATIO, -0.1).shown_as("block"),
               flat(stat::MAGICAL_BLOCK_RATIO, -0.1).shown_as("block"),
               increase(stat::ACTION_WEIGHT, 0.2, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)}},
    // T09: ATK growth and damage of normal attacks; grants the double cut
    {.id = "T09",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 5),
               increase(stat::DAMAGE, 0.25, pool::DAMAGE_DELIVERY).when(scope::NORMAL_ATTACK)},
     .grants = {"A04"}},
    // T10: ATK growth and weight of attack actions, more with the whole set; grants the thrust
    {.id = "T10",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 5)},
     .n = {.a = pct(25), .b = pct(35)},
     .grants = {"A05"},
     .references = {SET_CUT, SET_STANCE},
     // Left out of the row's terms: its amount depends on the set.
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const Formula& amount = holds_both(c, SET_CUT, SET_STANCE) ? row.n.b : row.n.a;
       return {increase(stat::ACTION_WEIGHT, amount, pool::ATTRIBUTE)
                   .when(scope::ATTACK_ACTIONS)
                   .make(ModifierInputs(c))};
     }},
    // T12: ATK growth and damage of the other attack actions; strength every second
    // spin while the set is whole
    {.id = "T12",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 5), increase(stat::DAMAGE, 0.6, pool::DAMAGE_DELIVERY)
                                              .when(scope::ATTACK_ACTIONS)
                                              .when(scope::NOT_NORMAL_ATTACK)},
     .n = {.a = num(2), .b = num(3)},
     .facts = {fact::SPIN_ENDED},
     .references = {SET_CUT, SET_THRUST},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !holds_both(c, SET_CUT, SET_THRUST)) return {};
       Crossings crossings = SPINS.add(c, 1, row.n.a(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const double times = static_cast<double>(crossings.count);
       return after(std::move(crossings),
                    {RuleEffect::grow(stat::STRENGTH.id(), Numeric::product(row.n.b(c), times))});
     }},
    // T72: physical damage and agility; with its critical partner the martial count is one higher
    {.id = "T72",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = {increase(stat::DAMAGE, 0.25, pool::DAMAGE_TYPE).when(scope::PHYSICAL),
               flat(stat::AGILITY, 50)},
     .contributions = {{tag::MARTIAL, PARTNER_COUNT, EAGLE_EYE_PARTNER}},
     .n = {.a = num(PARTNER_COUNT)},
     .references = {EAGLE_EYE_PARTNER}},
    // T73: ATK growth; the critical multiplier by the critical count at every level-up
    {.id = "T73",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL, tag::CRITICAL},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 8)},
     .n = {.a = (tag::CRITICAL * 0.01).as_percent()},
     .facts = {fact::LEVELED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       return {RuleEffect::grow(stat::CRIT_MULTIPLIER.id(), row.n.a(c))};
     }},
    // T247: the primary attributes for less experience and ratio block; far more
    // damage of attack actions that paid HP
    {.id = "T247",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL},
     .icon = "sword",
     .terms = term_list(List<TermRow, 3>{increase(stat::EXPERIENCE, -0.1, pool::ATTRIBUTE),
                                         flat(stat::PHYSICAL_BLOCK_RATIO, -0.2).shown_as("block"),
                                         flat(stat::MAGICAL_BLOCK_RATIO, -0.2).shown_as("block")},
                        on_each(stat::PRIMARY, increase(stat::STRENGTH, 0.25, pool::ATTRIBUTE), "primary")),
     .n = {.a = pct(200)},
     .phases = {phase::DAMAGE},
     .before =
         [](const TalentRow& row, AdjustmentPhase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!own_attack_action_damage(c) || !(real_in(c.paid.get(), resource::HP) > 0)) return;
           out.push_back(term_for(c, increase(stat::DAMAGE, row.n.a, pool::DAMAGE_DELIVERY)));
         }},
    // T278: ATK growth and physical damage; switching attack actions shortens the last one's cooldown
    {.id = "T278",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL, tag::ROTATION},
     .icon = "sword",
     .terms = {flat(stat::ATK_GROWTH, 6),
               increase(stat::DAMAGE, 0.25, pool::DAMAGE_TYPE).when(scope::PHYSICAL)},
     .n = {.a = num(1), .b = num(6), .c = num(2)},
     .facts = {fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_attack_action(f, c)) return {};
       const Id previous = previous_action(c);
       const Id current = f.subject.action_id();
       EffectList effects;
       // The owner's own cooldown: a rival's talent in a duel never shortens the player's.
       // Without a running cooldown there is nothing to shorten (the last battle's action).
       if (!previous.empty() && previous != current && own_cooldown(c, previous) > 0) {
         const double spins = tag_count(c, tag::MARTIAL) >= row.n.b(c) ? row.n.c(c) : row.n.a(c);
         effects.push_back(RuleEffect::change_cooldown(previous, -count_of(spins, 0, INT32_MAX), c.actor_id));
       }
       effects.push_back(record_previous(c, current));
       return effects;
     }},
    // T351: agility and damage of the other attack actions; agility from the
    // damage defence took while switching attack actions
    {.id = "T351",
     .quality = Quality::SR,
     .tags = {tag::MARTIAL, tag::ROTATION},
     .icon = "wind",
     .terms = {flat(stat::AGILITY, 50), increase(stat::DAMAGE, 0.4, pool::DAMAGE_DELIVERY)
                                            .when(scope::ATTACK_ACTIONS)
                                            .when(scope::NOT_NORMAL_ATTACK)},
     .n = {.a = num(100), .b = num(1) + tag::MARTIAL * 1.0},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_attack_action(f, c)) return {};
       const Id previous = previous_action(c);
       const Id current = f.subject.action_id();
       EffectList effects{record_previous(c, current)};
       if (previous.empty() || previous == current) return effects;
       Crossings crossings = MITIGATED.add(c, f.action().direct_defense_loss_before_critical(), row.n.a(c));
       for (EffectRef& effect : crossings.effects) effects.push_back(std::move(effect));
       if (crossings.count > 0)
         effects.push_back(RuleEffect::grow(
             stat::AGILITY.id(), Numeric::product(row.n.b(c), static_cast<double>(crossings.count))));
       return effects;
     }},
};

}  // namespace
}  // namespace common

void add_common(DefinitionTable& table) {
  add_rows<common::ROWS>(table);
}

}  // namespace wf::content::talents_martial
