// The mechanism accessories: no stat terms of their own, one rule each,
// carried by hooks. Every hook compares facts and queries with its wearer and
// its wearer's opponent, so the rival wears them alike; a cut cooldown is the
// wearer's own.
#include <algorithm>
#include <string>
#include <vector>

#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/values/attribute_conversion.h"

namespace wf::content::items_mechanism_accessories {

namespace {

using Category = EquipmentRow::Category;
using Row = EquipmentRow;

// Used both as the philosopher's stone's declared reference and as the status it applies.
constexpr StatusId ACCUMULATING_SHIELD = "status.mechanism.accumulating_shield";

// The scopes narrow hook terms to matching queries. Without one, the silent gear's override would
// set every action's weight to 0, not only the auxiliary ones.
constexpr ScopeEntry AUXILIARY_ACTIONS{"action_category", "auxiliary"};
constexpr ScopeEntry CONSUMABLE_ITEMS =
    scope::equals("item_kind", static_cast<int64_t>(ContentDefinition::Kind::CONSUMABLE));
constexpr ScopeEntry KILL_REWARDS{"reason", "kill"};

// Returns the address of what get refers to, so the result has the same shape as a find() on fact
// data and lists can take either.
const Value* query_value(const AdjustmentContext& c, const char* key) {
  return &c.query().get(Id(key));
}

// A value that isn't a string becomes an empty Id. That fails a comparison with any real id, but
// would equal another empty one, so callers comparing with an optional id must test that id first.
Id query_id(const AdjustmentContext& c, const char* key) {
  const Value* value = query_value(c, key);
  return value && value->is_string() ? value->as_id() : Id();
}

// A list of category names (a query's or a fact's) holds the category.
bool lists(const Value* categories, content::Category category) {
  // Null is an expected input, since find() gives it when a fact carries no such list. Entries
  // that aren't strings are skipped.
  if (categories == nullptr || !categories->is_array()) return false;
  const Array& names = categories->as_array();
  return std::any_of(names.begin(), names.end(),
                     [&](const Value& name) { return name.is_string() && name.as_id() == category.id(); });
}

// One of the owner's actions, of the attack category.
bool owns_attack_action(const RuleContext& c, Id action) {
  // Finds the action by id in the owner's list and lets the first match decide; malformed entries
  // are passed over.
  for (const Value& entry : *c.actions) {
    if (!entry.is_dict()) continue;
    const Value* id = entry.as_dict().find("id");
    if (!id || !id->is_string() || id->as_id() != action) continue;
    const Value* category = entry.as_dict().find("category");
    return category && category->is_string() && category->as_id() == Id("attack");
  }
  // An action the owner doesn't have is never counted as an attack.
  return false;
}

// The fang's count of elapsed ticks for one action.
Id cooling_key(Id action) {
  // An action "slash" gets the key "cooling_slash". Counting, resetting and reading must all build
  // the key here, or the fang would lose track of its ticks.
  return Id("cooling_" + action.str());
}

// Missing or non-numeric progress reads as 0, so a count needs no setup before its first use. It
// takes the base context because both reactions and before hooks call it.
double stored(const ContentContext& c, Id key) {
  const Value* value = c.progress().find(key);
  return value && value->is_number() ? Numeric::normalized(value->as_real()) : 0.0;
}

// An absent flag reads as false: a block not marked as a reflection is an ordinary one, and a luck
// check without "success" counts as failed.
bool fact_flag(const GameFact& fact, const char* key) {
  const Value* value = fact.data.find(key);
  return value && value->is_bool() && value->as_bool();
}

// Rows act in two ways. A react answers a fact that has happened and returns effects; a before
// hook runs during a rule's phase and adds proposals to out, and adding none leaves the rule
// alone.
constexpr Row ROWS[] = {
    // item.mechanism.alchemical_heart
    {.id = "item.mechanism.alchemical_heart",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .n = {.a = num(2)},
     .phases = {phase::COST_CONVERSION},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The reason test limits this to the cost of actions, so MP spent for another reason stays
       // MP.
       if (!c.subject().is_from(c.actor_id) || query_id(c, "reason") != Id("action")) return;
       // Each MP becomes 2 HP: an action costing 30 MP costs 60 HP.
       out.push_back(RuleAdjustment::convert_cost(names::MP, names::HP, r.n.a.value()));
     }},
    // item.mechanism.blackthorn_ring
    {.id = "item.mechanism.blackthorn_ring",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "eye",
     .phases = {phase::ATTACK},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Only lets periodic damage be critical. Whether it turns out so is still decided
       // elsewhere, by the usual chance.
       if (c.subject().is_from(c.actor_id) && c.subject().delivery() == Id("periodic"))
         out.push_back(RuleAdjustment::allow_crit());
     }},
    // item.mechanism.blind_helm: only the player's spins are asked
    {.id = "item.mechanism.blind_helm",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "book",
     .phases = {phase::SPIN_RESULT},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Replaces only a spin that landed on an action still cooling down. With no normal attack
       // to fall back on, the result stands.
       if (query_id(c, "reason") != Id("cooldown") || c.normal_attack_id.empty()) return;
       out.push_back(RuleAdjustment::substitute_action(c.normal_attack_id));
     }},
    // item.mechanism.bottomless_pocket
    {.id = "item.mechanism.bottomless_pocket",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "book",
     .hook_terms = {override_to(stat::INVENTORY_SPACE, 0.0).keyed("bottomless_consumables").when(CONSUMABLE_ITEMS)}},
    // item.mechanism.funeral_silver_bell: only a death gives the last action
    {.id = "item.mechanism.funeral_silver_bell",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .hook_terms = {multiply(stat::EXPERIENCE, num(2.0)).keyed("funeral_reward").when(KILL_REWARDS),
                    multiply(stat::GOLD_INCOME, num(2.0)).keyed("funeral_reward").when(KILL_REWARDS)},
     .phases = {phase::BATTLE_END},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The empty test is needed: a missing defeated_actor also reads as an empty Id and would
       // match an empty opponent. A win in which the opponent wasn't defeated gives no last
       // action.
       if (query_id(c, "winner") != c.actor_id || c.opponent_id.empty() ||
           query_id(c, "defeated_actor") != c.opponent_id)
         return;
       out.push_back(RuleAdjustment::death_action(c.opponent_id));
     }},
    // item.mechanism.hundred_weapon_case
    {.id = "item.mechanism.hundred_weapon_case",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "sword",
     .n = {.a = pct(30)},
     .carries = [](const Row& r, const ModifierContext&) -> std::vector<UnequippedCarry> {
       // Carries over 30% of the attack of weapons that are owned but not worn: one with 200
       // attack adds 60.
       return {UnequippedCarry(Category::WEAPON, stat::ATK.id(), r.n.a.value())};
     }},
    // item.mechanism.lone_kings_crown: counts itself among the worn pieces
    {.id = "item.mechanism.lone_kings_crown",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "helmet",
     .n = {.a = pct(25)},
     .early_convert = [](const Row& r, const ModifierContext& c) -> std::vector<AttributeConversion> {
       // The worn count is fixed when the conversion is built, while the slot count is read later
       // through the reader.
       const double worn = static_cast<double>(c.build->equipment.size());
       const double per_slot = r.n.a.value();
       // The flat 0.0 only names the stat to raise; the lambda supplies the amount. Its source
       // list must name each stat the lambda reads. The captures are by value because the lambda
       // outlives this call.
       return {AttributeConversion(ValueModifier::flat(stat::EQUIPMENT_AMPLIFICATION.id(), 0.0),
                                   {stat::EQUIPMENT_SLOTS.id()}, [worn, per_slot](const StatReader& reader) {
                                     const double empty = reader.value(stat::EQUIPMENT_SLOTS.id()) - worn;
                                     // With 6 slots and 4 pieces worn, 2 empty slots give 0.5.
                                     // Wearing more pieces than there are slots gives 0, never a
                                     // penalty.
                                     return empty > 0 ? Numeric::product(empty, per_slot) : 0.0;
                                   })};
     }},
    // item.mechanism.merchants_seal: the merchant's whole stock counts, and an
    // unlimited shelf (-1) never leaves a last unit
    {.id = "item.mechanism.merchants_seal",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .n = {.a = num(1)},
     .phases = {phase::TRADE_PRICE},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Exactly one unit left makes the purchase free. A stock of 2 pays the full price, and so
       // does a stock value that isn't a number.
       const Value* left = query_value(c, "remaining_stock");
       if (left && left->is_number() && left->as_real() == r.n.a.value())
         out.push_back(RuleAdjustment::free_resource(names::GOLD));
     }},
    // item.mechanism.ogre_gloves: as an observer of the opponent's recoveries
    {.id = "item.mechanism.ogre_gloves",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "blood",
     .n = {.a = pct(50)},
     .phases = {phase::RECOVERY},
     .observed = {phase::RECOVERY},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Outside a battle there is no opponent, and an empty id must not be matched against the
       // subject. Only HP recoveries are diverted, so the opponent's MP is left alone.
       if (c.opponent_id.empty() || !c.subject().is_to(c.opponent_id) || !prices(c, resource::HP)) return;
       // Half goes to the wearer: of a recovery of 200, 100 is redirected.
       out.push_back(RuleAdjustment::redirect_recovery(r.n.a.value(), c.actor_id));
     }},
    // item.mechanism.parasitic_earring: the draw comes only once there is a piece to pick
    {.id = "item.mechanism.parasitic_earring",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "eye",
     .n = {.a = pct(10)},
     .facts = {fact::LEVELED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       const std::vector<BuildSnapshot::EquipmentEntry>& worn = c.build->equipment;
       // Must come before the draw, as an empty list would ask for a number between 0 and -1.
       if (!f.subject.is_from(c.actor_id) || worn.empty()) return {};
       // The upper bound is inclusive, hence the minus one: four pieces give 0 to 3. The earring
       // is a worn piece too, so it can pick itself.
       const int64_t pick = c.random_int(0, static_cast<int64_t>(worn.size()) - 1);
       // Names the piece by its uid, which tells two copies of the same item apart.
       return {RuleEffect::enhance_item(worn[static_cast<size_t>(pick)].uid.str(), r.n.a.value())};
     }},
    // item.mechanism.philosophers_stone: in battle or out, the shield waits for the next battle's end
    {.id = "item.mechanism.philosophers_stone",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .facts = {fact::RESOURCE_RECOVERED},
     .references = {ACCUMULATING_SHIELD},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       const ResourceFactView& got = f.resource_result();
       // A heal that fits within the missing HP has no overflow and starts no shield.
       if (!got.is_to(c.actor_id) || got.resource() != names::HP || got.overflow() <= 0) return {};
       // The shield starts with the wasted part: a heal of 500 with 200 HP missing stores 300.
       return {RuleEffect::status(ACCUMULATING_SHIELD, c.actor_id, Id("overflow_shield"),
                                  {{"remaining", got.overflow()}})};
     }},
    // item.mechanism.reverse_hourglass: on the wearer's own cooldown table
    {.id = "item.mechanism.reverse_hourglass",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .n = {.a = num(1)},
     .facts = {fact::ENEMY_ACTION_ENDED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // Turns the number into a whole count between 0 and 1000, so the negated value below can
       // only shorten a cooldown.
       const int64_t spins = count_of(r.n.a.value(), 0, 1000);
       EffectList effects;
       // Builds one effect per action still cooling and leaves the table itself untouched while
       // walking it. Ready actions are skipped, so nothing is pushed below zero: with 3, 1 and 0
       // left, two effects come out.
       for (const auto& [action, left] : *c.cooldowns)
         if (action.is_string() && left.is_number() && left.as_real() > 0)
           effects.push_back(RuleEffect::change_cooldown(action.as_id(), -spins, c.actor_id));
       return effects;
     }},
    // item.mechanism.silent_gear: auxiliary actions leave the wheel, their passive rules stay
    {.id = "item.mechanism.silent_gear",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "book",
     .hook_terms = {override_to(stat::ACTION_WEIGHT, 0.0).keyed("silent_auxiliary").when(AUXILIARY_ACTIONS)}},
    // item.mechanism.sleeping_dragon_fang: ticks of the attack actions count;
    // cuts made by effects publish none
    {.id = "item.mechanism.sleeping_dragon_fang",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "sword",
     .n = {.a = pct(25)},
     .facts = {fact::COOLDOWN_TICKED, fact::ACTION_FINISHED},
     .phases = {phase::EXECUTION},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       const Id key = cooling_key(f.subject.action_id());
       // Finishing an action spends its count. This comes after the EXECUTION hook has read it, so
       // the bonus applies once and the next count starts from 0. It needs no category test,
       // because resetting an action never counted changes nothing.
       if (f.kind == GameFact::ACTION_FINISHED) return {RuleEffect::progress(c.source_uid, key, 0.0)};
       // The tick is checked against the wearer's own action list, so auxiliary and other actions
       // never build a count.
       if (!owns_attack_action(c, f.subject.action_id())) return {};
       // Adds to the count so far, as one fact may carry several ticks: 2 stored and 1 new make 3.
       return {RuleEffect::progress(c.source_uid, key, Numeric::sum(stored(c, key), real_in(f.data.get(), "ticks")))};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (!c.subject().is_from(c.actor_id) || c.subject().category() != Id("attack")) return;
       const double ticks = stored(c, cooling_key(c.subject().action_id()));
       // Each tick adds 25% to a base of 1.0: three ticks give 1.75, and an attack that never
       // cooled down keeps 1.0.
       out.push_back(RuleAdjustment::execution_damage(1.0 + Numeric::product(r.n.a.value(), ticks)));
     }},
    // item.mechanism.thorn_crown: a reflection never reflects again
    {.id = "item.mechanism.thorn_crown",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "shield",
     .n = {.a = pct(50)},
     .facts = {fact::DAMAGE_BLOCKED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       const double blocked = f.attack().blocked();
       // Damage the wearer does to itself is left out, since the thorns would strike the wearer.
       // The reflection test keeps two crowns from answering each other without end.
       if (!f.subject.is_to(c.actor_id) || f.subject.is_from(c.actor_id) || fact_flag(f, "reflection") ||
           blocked <= 0)
         return {};
       // Based on the blocked amount, not on the damage that got through: 80 blocked sends back
       // 40.
       AttackRequest thorns(Numeric::product(blocked, r.n.a.value()), DamageType::PHYSICAL);
       // This mark has to be set before the request is handed over, as the test above relies on it
       // when the other side blocks the thorns.
       thorns.as_reflection(Id("thorn_reflection"));
       // The roles turn around: the wearer deals the damage and the original attacker takes it.
       return {RuleEffect::damage(thorns, c.actor_id, f.subject.actor_id())};
     }},
    // item.mechanism.true_damage_relic: a conversion the target proposes later still wins
    {.id = "item.mechanism.true_damage_relic",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "eye",
     .hook_terms = {multiply(stat::DAMAGE, 0.1).keyed("true_damage_price")},
     .phases = {phase::DAMAGE_TYPE},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Converts all of the wearer's damage, whatever its type. The price in hook_terms is
       // separate and cuts it to a tenth, so 1000 becomes 100 true damage.
       if (c.subject().is_from(c.actor_id)) out.push_back(RuleAdjustment::convert_damage(Id("true")));
     }},
    // item.mechanism.two_faced_coin: every check of the wearer's sets the next one
    {.id = "item.mechanism.two_faced_coin",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .n = {.a = num(1)},
     .facts = {fact::LUCK_CHECKED},
     .phases = {phase::LUCK_CHECK},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       // Stores the opposite of the result: a failure arms the bonus, a success clears it.
       return {RuleEffect::progress(c.source_uid, Id("double_luck"), !fact_flag(f, "success"))};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The flag isn't cleared here. The outcome of this very check overwrites it, so a run of
       // failures keeps the extra choice until one succeeds.
       if (progress_flag(c, "double_luck"))
         out.push_back(RuleAdjustment::extra_luck_choices(count_of(r.n.a.value(), 0, 1000)));
     }},
    // item.mechanism.watchmans_lantern: asked of each status's owner
    {.id = "item.mechanism.watchmans_lantern",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "book",
     .phases = {phase::STATUS_RETENTION},
     .before = [](const Row&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Only statuses listed as temporary buffs are kept; debuffs run out as usual.
       if (lists(query_value(c, "status_categories"), category::TEMPORARY_BUFF))
         out.push_back(RuleAdjustment::retain_status());
     }},
    // item.mechanism.witch_glass_eye: the copy's lineage keeps it from bouncing back
    {.id = "item.mechanism.witch_glass_eye",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "eye",
     .facts = {fact::STATUS_APPLIED},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // Reacts to buffs the opponent applies. The empty test comes first so that a fact without
       // an actor can't pass for the opponent's.
       if (c.opponent_id.empty() || !f.subject.is_from(c.opponent_id) ||
           !lists(f.data.find("status_categories"), category::TEMPORARY_BUFF))
         return {};
       // The copy is made from one particular status instance, so without a uid there is nothing
       // to copy.
       const Value* uid = f.data.find("uid");
       if (!uid || !uid->is_string()) return {};
       return {RuleEffect::copy_status(uid->as_string(), c.actor_id)};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  // None of the rows states a .shop, so their trade terms rest on this ladder.
  add_rows<ROWS>(table, Ladder::MECHANISM_EQUIPMENT);
}

}  // namespace wf::content::items_mechanism_accessories
