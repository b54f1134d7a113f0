// Mechanism weapons and armour: no plain stat terms, one special rule each.
// Every hook compares facts and queries with its wearer and the wearer's
// opponent, so the rival wears them alike as the enemy of a duel; a hook draws
// from the run's generator only once its other conditions hold, so a recorded
// run draws the same numbers.
#include <vector>

#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "model/records/resource_result.h"

namespace wf::content::items_mechanism_weapons {

namespace {

using Category = EquipmentRow::Category;
using Row = EquipmentRow;

constexpr StatusId BORROWED_ACTION = "status.mechanism.borrowed_action";
constexpr StatusId BATTLE_BLOCK = "status.mechanism.battle_block";
constexpr StatusId NEXT_ATTACK_CRITICAL = "status.mechanism.next_attack_critical";
constexpr StatusId ACCUMULATING_SHIELD = "status.mechanism.accumulating_shield";
constexpr StatusId RUSTED_ARMOR = "status.mechanism.rusted_armor";

const Id ATTACK("attack");
const Id STORED_NORMAL_DAMAGE("stored_normal_damage");

// One of the candidates, drawn through the context; the list is never empty here.
template <class T>
const T& pick(const RuleContext& c, const std::vector<T>& candidates) {
  return candidates[static_cast<size_t>(c.random_int(0, static_cast<int64_t>(candidates.size()) - 1))];
}

// Magebane's burn: what the mana loss actually took, dealt again as magic.
EffectList burn_continuation(RuleContext& c, const ResourceResult& lost, Id target) {
  if (!(lost.actual > 0)) return {};
  return {additional_damage(c, target, lost.actual, DamageType::MAGICAL, "magebane_burn")};
}

constexpr Row ROWS[] = {
    // item.mechanism.desolate_god_axe: all three attributes feed ATK
    {.id = "item.mechanism.desolate_god_axe",
     .quality = Grade::A,
     .icon = "sword",
     .derived = {flat(stat::ATK, stat::STRENGTH * 1.5 + stat::AGILITY * 1.5 + stat::INTELLIGENCE * 1.5)}},
    // item.mechanism.edgeless: normal attacks store, the first attack of an attack action releases
    {.id = "item.mechanism.edgeless",
     .quality = Grade::S,
     .icon = "sword",
     .phases = {phase::DAMAGE},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       const FactSubject subject = c.subject();
       if (!subject.is_from(c.actor_id)) return;
       if (subject.normal_attack())
         out.push_back(RuleAdjustment::store_damage(STORED_NORMAL_DAMAGE));
       else if (subject.category() == ATTACK && subject.attack_index() == 0)
         out.push_back(RuleAdjustment::release_damage(STORED_NORMAL_DAMAGE));
     }},
    // item.mechanism.siege_ram: a broken shield clears one cooling attack action
    // of the wearer's own table
    {.id = "item.mechanism.siege_ram",
     .quality = Grade::A,
     .icon = "sword",
     .n = {.a = num(2)},
     .facts = {fact::SHIELD_BROKEN},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       std::vector<OwnedAction> cooling;
       for (const OwnedAction& action : owned_actions(c, c.actor_id))
         if (action.category == ATTACK && action.cooldown > 0) cooling.push_back(action);
       if (cooling.empty()) return {};
       const OwnedAction& chosen = pick(c, cooling);
       return {RuleEffect::change_cooldown(chosen.id, -chosen.cooldown, c.actor_id)};
     },
     .modifiers = [](const Row& r, const ModifierContext&) -> std::vector<ValueModifier> {
       return {ValueModifier::multiply(stat::SHIELD_DAMAGE.id(), r.n.a.value(), Id("siege_shield"))};
     }},
    // item.mechanism.wordless_grimoire: borrows one of the opponent's actions for the battle
    {.id = "item.mechanism.wordless_grimoire",
     .quality = Grade::A,
     .icon = "book",
     .facts = {fact::BATTLE_STARTED},
     .references = {BORROWED_ACTION},
     .react = [](const Row&, const GameFact&, const RuleContext& c) -> EffectList {
       std::vector<Id> candidates;
       for (const OwnedAction& action : owned_actions(c, c.opponent_id))
         if (action.category != Id("auxiliary")) candidates.push_back(action.id);
       if (candidates.empty()) return {};
       return status_on_owner(BORROWED_ACTION, c, "borrowed_action", {{"action_id", pick(c, candidates).str()}});
     }},
    // item.mechanism.witch_hunter_silver_sword: answers the opponent's magic with a
    // normal attack, paid as usual
    {.id = "item.mechanism.witch_hunter_silver_sword",
     .quality = Grade::B,
     .icon = "sword",
     .facts = {fact::ACTION_FINISHED},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (c.opponent_id.empty() || !f.subject.is_from(c.opponent_id) || f.subject.category() != Id("magic") ||
           c.normal_attack_id.empty())
         return {};
       return {RuleEffect::execute(c.normal_attack_id, c.actor_id, c.opponent_id)};
     }},
    // item.mechanism.cyclops_warhammer: an attack action's direct attacks land as one
    {.id = "item.mechanism.cyclops_warhammer",
     .quality = Grade::A,
     .icon = "sword",
     .phases = {phase::EXECUTION},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (c.subject().is_from(c.actor_id) && c.subject().category() == ATTACK)
         out.push_back(RuleAdjustment::merge_attacks(0.0));
     }},
    // item.mechanism.magebane_mace: a normal hit burns the target's MP, and what
    // burnt hits again as magic
    {.id = "item.mechanism.magebane_mace",
     .quality = Grade::B,
     .icon = "sword",
     .n = {.a = pct(5)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_normal_hit(f, c)) return {};
       const Id target = f.subject.target_id();
       ResourceRequest burn(Numeric::product(r.n.a.value(), entry_real(c, target, "mp")), names::MP, target);
       burn.actor_id = c.actor_id;
       burn.operation = ResourceRequest::Operation::LOSE;
       burn.reason = Id("mana_burn");
       return {RuleEffect::resource_then(burn, [target](RuleContext& after, const ResourceResult& lost) {
         return burn_continuation(after, lost, target);
       })};
     }},
    // item.mechanism.oathbreaker: a normal hit strips one temporary buff, drawn by the engine
    {.id = "item.mechanism.oathbreaker",
     .quality = Grade::B,
     .icon = "sword",
     .n = {.a = num(1)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_normal_hit(f, c)) return {};
       return {RuleEffect::cleanse(f.subject.target_id(), category::TEMPORARY_BUFF.id(), count_of(r.n.a.value(), 0, 100))};
     }},
    // item.mechanism.profane_vestments: periodic damage on the wearer heals instead
    {.id = "item.mechanism.profane_vestments",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .phases = {phase::DAMAGE},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (aimed_at_owner(c) && c.subject().delivery() == Id("periodic"))
         out.push_back(RuleAdjustment::damage_to_recovery());
     }},
    // item.mechanism.dragon_nest_mirror: every HP the wearer loses or pays in battle
    // becomes block until the battle ends
    {.id = "item.mechanism.dragon_nest_mirror",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .n = {.a = pct(10)},
     .facts = {fact::DAMAGE_DEALT, fact::RESOURCE_LOST, fact::COST_PAID},
     .references = {BATTLE_BLOCK},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!c.battle_active) return {};
       const double amount = f.kind == GameFact::DAMAGE_DEALT
                                 ? (f.subject.is_to(c.actor_id) ? f.attack().hp_loss() : 0.0)
                                 : f.resource_spent(c.actor_id, names::HP);
       if (!(amount > 0)) return {};
       return status_on_owner(BATTLE_BLOCK, c, "dragon_nest", {{"block", Numeric::product(amount, r.n.a.value())}});
     }},
    // item.mechanism.reverse_scale: a critical hit taken makes the next attack action critical
    {.id = "item.mechanism.reverse_scale",
     .quality = Grade::B,
     .category = Category::ARMOR,
     .icon = "armor",
     .facts = {fact::ATTACK_RESOLVED},
     .references = {NEXT_ATTACK_CRITICAL},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_to(c.actor_id) || !f.attack().hit() || !f.subject.critical()) return {};
       return status_on_owner(NEXT_ATTACK_CRITICAL, c, "reverse_scale");
     }},
    // item.mechanism.night_hunting_garb: an evaded action cools longer on its user's table
    {.id = "item.mechanism.night_hunting_garb",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .n = {.a = num(2)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       const Id action = f.subject.action_id();
       if (!f.subject.is_to(c.actor_id) || !f.attack().evaded() || action.empty()) return {};
       return {RuleEffect::change_cooldown(action, count_of(r.n.a.value(), 0, 1000), f.subject.actor_id())};
     }},
    // item.mechanism.moonsilver_mirror_armor: physical hits on the wearer turn magical
    {.id = "item.mechanism.moonsilver_mirror_armor",
     .quality = Grade::B,
     .category = Category::ARMOR,
     .icon = "armor",
     .phases = {phase::DAMAGE_TYPE},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (aimed_at_owner(c) && c.subject().damage_type() == Id("physical"))
         out.push_back(RuleAdjustment::convert_damage(Id("magical")));
     }},
    // item.mechanism.hibernating_bearskin: the wearer's own defense buffs last longer
    {.id = "item.mechanism.hibernating_bearskin",
     .quality = Grade::B,
     .category = Category::ARMOR,
     .icon = "armor",
     .n = {.a = num(2)},
     .phases = {phase::STATUS_DURATION},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       static const Id STATUS_CATEGORIES("status_categories");
       if (!c.subject().is_from(c.actor_id) || c.subject().category() != Id("defense")) return;
       const Value& listed = c.query().get(STATUS_CATEGORIES);
       if (!listed.is_array()) return;
       for (const Value& held : listed.as_array())
         if (held.is_string() && held.as_id() == category::TEMPORARY_BUFF.id()) {
           out.push_back(RuleAdjustment::duration_factor(r.n.a.value()));
           return;
         }
     }},
    // item.mechanism.dead_mans_shroud: half of each blow from another is owed one enemy action later
    {.id = "item.mechanism.dead_mans_shroud",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .n = {.a = pct(50), .b = num(1)},
     .phases = {phase::DAMAGE},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (aimed_at_owner(c) && !c.subject().is_from(c.actor_id))
         out.push_back(RuleAdjustment::defer_damage(r.n.a.value(), clock::ENEMY_ACTION, count_of(r.n.b.value(), 1, 100)));
     }},
    // item.mechanism.kinglock_plate: heavier actions, doubled fixed blocks
    {.id = "item.mechanism.kinglock_plate",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .n = {.a = num(1), .b = num(2)},
     .modifiers = [](const Row& r, const ModifierContext&) -> std::vector<ValueModifier> {
       const Id key("kinglock_block");
       return {ValueModifier::flat(stat::ACTION_CAPACITY.id(), r.n.a.value()),
               ValueModifier::multiply(stat::PHYSICAL_BLOCK_FLAT.id(), r.n.b.value(), key),
               ValueModifier::multiply(stat::MAGICAL_BLOCK_FLAT.id(), r.n.b.value(), key)};
     }},
    // item.mechanism.aether_robe: MP stops damage after shields; sold only by name
    {.id = "item.mechanism.aether_robe",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .shop = {.stock = 0, .stage = 1},
     .n = {.a = num(3)},
     .phases = {phase::DAMAGE},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (aimed_at_owner(c)) out.push_back(RuleAdjustment::guard(names::MP, r.n.a.value()));
     }},
    // item.mechanism.martyr_vestment: HP paid for an attack action becomes a shield
    {.id = "item.mechanism.martyr_vestment",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .n = {.a = num(3)},
     .facts = {fact::COST_PAID},
     .references = {ACCUMULATING_SHIELD},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       const double paid = f.resource_spent(c.actor_id, names::HP);
       if (!c.battle_active || f.subject.category() != ATTACK || !(paid > 0)) return {};
       return status_on_owner(ACCUMULATING_SHIELD, c, "martyr_shield", {{"remaining", Numeric::product(paid, r.n.a.value())}});
     }},
    // item.mechanism.rust_king_armor: every hit on the wearer rusts the attacker's armour
    {.id = "item.mechanism.rust_king_armor",
     .quality = Grade::B,
     .category = Category::ARMOR,
     .icon = "armor",
     .n = {.a = pct(5)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {RUSTED_ARMOR},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_to(c.actor_id) || !f.subject.is_attack() || !f.attack().hit()) return {};
       return {RuleEffect::status(RUSTED_ARMOR, f.subject.actor_id(), Id("rusted_armor"),
                                  {{"armor_reduction", r.n.a.value()}})};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table, Ladder::MECHANISM_EQUIPMENT);
}

}  // namespace wf::content::items_mechanism_weapons
