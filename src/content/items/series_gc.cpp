// The GC series: five sets of five, each set D to S in id order. Set one
// feeds strength and attack actions, two magic, three guard, four blood and
// five criticals. Hooks answer only their owner's own facts and name no actor
// but the owner and the one the fact names, so the rival wears them alike.
#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "model/records/build_snapshot.h"
#include "model/records/cost_plan.h"

namespace wf::content::items_series_gc {

namespace {

using Category = EquipmentRow::Category;
using Row = EquipmentRow;

// A hook that puts on one of these statuses has the same constant in its row's .references. Change
// the two together when a piece moves to another status, or the row will name a status its hook no
// longer uses.
constexpr StatusId NEXT_NORMAL_COST = "status.equipment.next_normal_cost";
constexpr StatusId ATTACK_GUARD = "status.equipment.attack_guard";
constexpr StatusId NEXT_NORMAL = "status.action.next_normal";
constexpr StatusId MANA_SUPPRESSION = "status.action.mana_suppression";
constexpr StatusId GUARD = "status.action.guard";
// The constant's name and the id's text differ here: GC015, which uses FORTRESS, puts on
// status.equipment.armor. Search for the id as well as the name when changing it.
constexpr StatusId FORTRESS = "status.equipment.armor";
constexpr StatusId TEMPORARY = "status.equipment.temporary";
constexpr StatusId BLEEDING = "status.equipment.bleeding";
constexpr StatusId DEBUFF = "status.equipment.debuff";
constexpr StatusId PREP_ATTACK_HIT = "status.action.prep_attack_hit";

// HP the owner's physical lifesteal just gave it.
bool physical_lifesteal_of_owner(const GameFact& fact, const RuleContext& c) {
  // Function-local statics, so the two Ids are built on the first call and then kept; recoveries
  // can be frequent, and later calls only compare.
  static const Id LIFESTEAL("lifesteal"), PHYSICAL("physical");
  const ResourceFactView& got = fact.resource_result();
  // All five tests have to hold. Reason and damage type together single out physical lifesteal
  // from other HP recoveries, and the last one drops a fact whose actual gain is 0, so GC016 gives
  // no 5 HP for a lifesteal that restored nothing.
  return got.is_to(c.actor_id) && got.resource() == names::HP && got.reason() == LIFESTEAL &&
         got.damage_type() == PHYSICAL && got.actual() > 0;
}

// The counterpart of status_on_owner: the receiver is the target the fact names, and no
// RuleContext is taken. Callers must first make sure the fact is the owner's own deed, because for
// an attack made on the owner the target would be the owner itself, and a harmful status would
// land on the wearer.
EffectList on_fact_target(const StatusId& status, const GameFact& fact, const Name& key, Dict data) {
  return {RuleEffect::status(status, fact.subject.target_id(), key.id(), data)};
}

// GC002's and GC005's: an attack action of the owner's other than the normal attack.
bool own_skill_attack(const GameFact& fact, Id owner) {
  // The category test alone would let through a normal attack that has the attack category, so it
  // is ruled out separately. The owner comes as an Id and not as a context, which lets react pass
  // c.actor_id and hears pass q.actor_id to the same test.
  return own_action_of(fact, owner, action_category::ATTACK) && !fact.subject.normal_attack();
}

// GC015's hit: direct, from another onto the owner, and partly blocked.
bool blocked_hit_on(const GameFact& fact, Id owner) {
  const AttackFactView& attack = fact.attack();
  // A hit that went through with blocked() at 0 is turned away here, as GC015 would only heal a
  // quarter of nothing. How much HP the hit cost is not asked, so a hit blocked in part and one
  // blocked whole both pass.
  return attacked_by_other(fact, owner) && attack.is_direct() && attack.blocked() > 0;
}

// The hooks capture nothing: each is handed its own row as r, reads its numbers from r.n, and
// finds the worn piece under c.source_uid. Plain numbers are read with value(), while amounts
// built from a stat or a missing resource need the context, as in r.n.a(c). Designated
// initialisers must follow the order in which EquipmentRow declares its fields, so a field added
// to a row goes in its place and not at the end. Rows without .quality or .category take the
// defaults of EquipmentRow.
constexpr Row ROWS[] = {
    // GC001
    {.id = "GC001",
     .icon = "weapon",
     .terms = {flat(stat::ATK, 45).keyed("atk"),
               increase(stat::DAMAGE, 0.08, pool::DAMAGE_DELIVERY).keyed("normal").when(scope::NORMAL_ATTACK)},
     .shop = {.price = 220},
     .n = {.a = num(3)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Three ways out: the attack is another actor's, it lacks the normal attack's effects, or
       // it was critical. The middle test is has_normal_attack_effects() and not
       // subject.normal_attack(), which own_skill_attack uses; they are separate questions, so do
       // not swap one for the other.
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects() || f.subject.critical()) return {};
       // Asked once for each resolved attack that passes, not once for the action: two such
       // attacks ask for 3 + 3 = 6 MP.
       return {recover(c, resource::MP, r.n.a.value())};
     }},
    // GC002
    {.id = "GC002",
     .quality = Grade::C,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::ATK, 110).keyed("atk"), flat(stat::STRENGTH, 60).keyed("strength"),
               flat(stat::MP_MAX, 600).keyed("mana")},
     .shop = {.price = 840},
     .facts = {fact::ACTION_FINISHED},
     .references = {NEXT_NORMAL_COST},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // The fact is ACTION_FINISHED, so the skill that earns the status is already over when it
       // is put on. The hears hook below asks the very same test; if only one of them changes, the
       // row will claim to answer facts that react drops, or stay silent about ones it answers.
       if (!own_skill_attack(f, c.actor_id)) return {};
       // No data goes along and the row has no .n: how much the next normal attack's cost changes
       // is left to the status itself.
       return status_on_owner(NEXT_NORMAL_COST, c, "normal_cost");
     },
     .hears = [](const Row&, const GameFact& f, const FactQuestion& q) { return own_skill_attack(f, q.actor_id); },
     .react_reads_fact = true},
    // GC003: each attack action adds its block to what is already there
    {.id = "GC003",
     .quality = Grade::B,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.25, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.15, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 4300).keyed("hp"), flat(stat::STRENGTH, 220).keyed("strength"),
               flat(stat::ARMOR, 40).keyed("armor"), flat(stat::MAGICAL_BLOCK_FLAT, 60).keyed("block")},
     .shop = {.price = 3080},
     .n = {.a = num(35)},
     .facts = {fact::ACTION_USED},
     .references = {ATTACK_GUARD},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Only the category is asked, so unlike GC002 and GC005 a normal attack with the attack
       // category earns the block too. The fact is ACTION_USED, which gives the block without
       // waiting for the action to finish.
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       // Hands over the 35 of a single action and not a running total; the adding up is the
       // status's work. Two attack actions bring 35 + 35 = 70 physical block while it lasts. The
       // magical block of the row is a plain term and does not grow here.
       return status_on_owner(ATTACK_GUARD, c, "attack_guard", {{"physical_block_flat", r.n.a.value()}});
     },
     .hears = [](const Row&, const GameFact& f,
                 const FactQuestion& q) { return own_action_of(f, q.actor_id, action_category::ATTACK); },
     .react_reads_fact = true},
    // GC004
    {.id = "GC004",
     .quality = Grade::A,
     .icon = "weapon",
     .terms = {increase(stat::ATK, 0.35, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.25, pool::ATTRIBUTE),
               flat(stat::ATK, 1150).keyed("atk"), flat(stat::STRENGTH, 500).keyed("strength"),
               flat(stat::HP_MAX, 7500).keyed("hp"),
               increase(stat::DAMAGE, 0.45, pool::DAMAGE_DELIVERY)
                   .keyed("non_normal")
                   .when(scope::ATTACK_ACTIONS)
                   .when(scope::NOT_NORMAL_ATTACK),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 20).keyed("penetration"),
               increase(stat::MP_COST, -0.15, pool::COST).keyed("attack_cost").when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 12650}},
    // GC005: the damage is fixed when the status is put on
    {.id = "GC005",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::ATK, 0.5, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.3, pool::ATTRIBUTE),
               flat(stat::ATK, 2800).keyed("atk"), flat(stat::STRENGTH, 650).keyed("strength"),
               flat(stat::HP_MAX, 12000).keyed("hp"),
               increase(stat::DAMAGE, 0.45, pool::DAMAGE_DELIVERY).keyed("attack_damage").when(scope::ATTACK_ACTIONS),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 28).keyed("penetration"),
               increase(stat::ACTION_WEIGHT, 0.4, pool::ATTRIBUTE).keyed("attack_weight").when(scope::ATTACK_ACTIONS),
               increase(stat::MP_COST, -0.2, pool::COST).keyed("attack_cost").when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 45000},
     .n = {.a = num(2)},
     .facts = {fact::ACTION_USED},
     .references = {NEXT_NORMAL},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Leaving out the normal attack matters here: the status is meant for the next normal
       // attack, and if that attack passed this test it would put the status on again for the one
       // after it.
       if (!own_skill_attack(f, c.actor_id)) return {};
       // The base is the flat ATK the build holds for this one piece, looked up by its uid, and
       // not the owner's whole ATK. With only the row's own 2800 that makes 2 × 2800 = 5600
       // damage; ATK from other pieces does not enter.
       const double damage = Numeric::product(r.n.a.value(), c.build->equipment_flat(stat::ATK.id(), c.source_uid));
       return status_on_owner(NEXT_NORMAL, c, "next_normal", {{"damage", damage}});
     },
     .hears = [](const Row&, const GameFact& f, const FactQuestion& q) { return own_skill_attack(f, q.actor_id); },
     .react_reads_fact = true},
    // GC006: the flag is cleared only when a battle starts
    {.id = "GC006",
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::MP_MAX, 220).keyed("mana"),
               increase(stat::MANA_RECOVERY, 0.1, pool::RECOVERY).keyed("recovery")},
     .shop = {.price = 200},
     .n = {.a = num(20)},
     .facts = {fact::BATTLE_STARTED, fact::ACTION_USED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // One name for the three places that use the flag, so clearing, testing and setting cannot
       // drift apart. Progress is kept under c.source_uid, which ties the flag to this piece and
       // not to the actor.
       static constexpr Name RESTORED = "restored";
       // Must stand before the action test: a battle start is no magic action and would be dropped
       // there, and the flag from the last battle would then hold back the recovery in the next
       // one.
       if (f.kind == GameFact::BATTLE_STARTED) return {RuleEffect::progress(c.source_uid, RESTORED.id(), false)};
       // With the flag set the hook has nothing left to give, so only the first magic action of a
       // battle is answered. Without this test the 20 MP would come back on each one.
       if (!own_action_of(f, c, action_category::MAGIC) || progress_flag(c, RESTORED)) return {};
       // The flag and the recovery leave in one list, the flag first, so the 20 MP cannot be asked
       // for without marking the battle as used.
       return {RuleEffect::progress(c.source_uid, RESTORED.id(), true), recover(c, resource::MP, r.n.a.value())};
     }},
    // GC007
    {.id = "GC007",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1200).keyed("hp"), flat(stat::INTELLIGENCE, 80).keyed("intelligence"),
               increase(stat::HEALING, 0.15, pool::RECOVERY).keyed("recovery")},
     .shop = {.price = 840},
     .n = {.a = num(60) + quantity::MISSING_HP * 0.02},
     .facts = {fact::ACTION_USED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::MAGIC)) return {};
       // The amount is worked out when the action is used: with 4000 HP missing it is 60 + 4000 ×
       // 0.02 = 140. At full HP the fixed 60 is still asked for, which sets this apart from GC012,
       // whose amount falls to 0.
       return {recover(c, resource::HP, r.n.a(c))};
     }},
    // GC008
    {.id = "GC008",
     .quality = Grade::B,
     .icon = "staff",
     .terms = {increase(stat::INTELLIGENCE, 0.2, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.2, pool::ATTRIBUTE),
               flat(stat::INTELLIGENCE, 280).keyed("intelligence"), flat(stat::MP_MAX, 2000).keyed("mana"),
               flat(stat::MAGICAL_PENETRATION_FLAT, 14).keyed("penetration"),
               increase(stat::DAMAGE, 0.25, pool::DAMAGE_TYPE).keyed("magic_damage").when(scope::MAGICAL)},
     .shop = {.price = 3390},
     .n = {.a = pct(50)},
     .facts = {fact::DAMAGE_DEALT},
     .references = {MANA_SUPPRESSION},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // What counts is the type of the damage and not the category of the action, so magical
       // damage from an attack action qualifies as well. Damage that is not direct is left out.
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() || f.subject.damage_type() != Id("magical"))
         return {};
       // The row keeps the share as a positive 50%; the minus that makes it a reduction is put on
       // here, and the status receives -0.5. A negative number in the row would turn the
       // suppression into a gain.
       return on_fact_target(MANA_SUPPRESSION, f, "mana_suppression", {{"amount", -r.n.a.value()}});
     }},
    // GC009: the extra MP is a term inside the cost, so cost reductions cut it too
    {.id = "GC009",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::MP_MAX, 0.35, pool::ATTRIBUTE), increase(stat::INTELLIGENCE, 0.25, pool::ATTRIBUTE),
               flat(stat::MP_MAX, 7500).keyed("mana"), flat(stat::INTELLIGENCE, 500).keyed("intelligence"),
               increase(stat::MANA_RECOVERY, 0.35, pool::RECOVERY).keyed("recovery"),
               flat(stat::MAGICAL_PENETRATION_FLAT, 20).keyed("penetration"),
               increase(stat::ACTION_WEIGHT, 0.2, pool::ATTRIBUTE).keyed("magic_weight").when(scope::MAGIC_ACTIONS)},
     .shop = {.price = 11500},
     .n = {.a = num(50), .b = pct(15)},
     .phases = {phase::COST, phase::ATTACK},
     .before = [](const Row& r, Phase p, const AdjustmentContext& c, RuleAdjustments& out) {
       // One guard for both phases: an action that is not magic gets neither the dearer cost nor
       // the penetration. The two branches below belong together, the first raising what is paid
       // and the second turning the payment into penetration.
       if (c.subject().category() != action_category::MAGIC.id()) return;
       // The prices() test keeps the term out of a calculation for another resource. As an
       // example, a 200 MP action under a 20% reduction costs (200 + 50) × 0.8 = 200, and not 200
       // × 0.8 + 50 = 210.
       if (p == phase::COST && prices(c, resource::MP))
         out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::MP_COST.id(), r.n.a.value(), Id("extra_mana"))));
       // Reads what was really paid, so this branch depends on the cost having been settled before
       // the attack phase. With 300 MP paid the attack gets 300 × 0.15 = 45 flat magical
       // penetration. The extra 50 MP feeds into it too, while a cheaper action gives less.
       if (p == phase::ATTACK)
         out.push_back(RuleAdjustment::term(ValueModifier::flat(
             stat::MAGICAL_PENETRATION_FLAT.id(), Numeric::product(r.n.b.value(), real_in(c.paid.get(), resource::MP)),
             Id("paid_penetration"))));
     }},
    // GC010: used after the cost is paid, so the MP just spent counts as missing
    {.id = "GC010",
     .quality = Grade::S,
     .icon = "staff",
     .terms = {increase(stat::INTELLIGENCE, 0.45, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.5, pool::ATTRIBUTE),
               flat(stat::INTELLIGENCE, 950).keyed("intelligence"), flat(stat::MP_MAX, 13000).keyed("mana"),
               increase(stat::DAMAGE, 0.65, pool::DAMAGE_TYPE).keyed("magic_damage").when(scope::MAGICAL),
               flat(stat::MAGICAL_PENETRATION_FLAT, 28).keyed("penetration"),
               flat(stat::MAGICAL_LIFESTEAL, 0.06).keyed("lifesteal"), flat(stat::HP_MAX, 10000).keyed("hp"),
               increase(stat::ACTION_WEIGHT, 0.35, pool::ATTRIBUTE).keyed("magic_weight").when(scope::MAGIC_ACTIONS)},
     .shop = {.price = 49500},
     .n = {.a = quantity::MISSING_MP * 0.15},
     .facts = {fact::ACTION_USED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::MAGIC)) return {};
       // With MP full before the action and a cost of 1000, 1000 is missing when this runs and 150
       // is asked for. The lower the owner's MP already was, the larger the amount, since the
       // whole gap counts and not just this action's cost.
       return {recover(c, resource::MP, r.n.a(c))};
     }},
    // GC011
    {.id = "GC011",
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 400).keyed("hp"), flat(stat::ARMOR, 8).keyed("armor")},
     .shop = {.price = 200},
     .n = {.a = num(12)},
     .facts = {fact::BATTLE_STARTED},
     .references = {GUARD},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // The fact is left unnamed because nothing in it is needed: the row listens for the battle
       // start alone, and the status goes on the owner whoever the fact is about.
       return status_on_owner(GUARD, c, "opening_guard", {{"physical_block_flat", r.n.a.value()}});
     },
     .react_reads_fact = true},
    // GC012
    {.id = "GC012",
     .quality = Grade::C,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::HP_MAX, 1400).keyed("hp"), increase(stat::HEALING, 0.2, pool::RECOVERY).keyed("recovery")},
     .shop = {.price = 800},
     .n = {.a = quantity::MISSING_HP * 0.03},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Listens to ACTION_FINISHED where GC007 listens to ACTION_USED, so HP gained or lost
       // during the defence action is already part of what is missing.
       if (!own_action_of(f, c, action_category::DEFENSE)) return {};
       // No fixed part: 5000 HP missing asks for 150, and an owner at full HP for 0.
       return {recover(c, resource::HP, r.n.a(c))};
     }},
    // GC013
    {.id = "GC013",
     .quality = Grade::B,
     .icon = "weapon",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::ARMOR, 0.2, pool::ATTRIBUTE),
               flat(stat::ATK, 350).keyed("atk"), flat(stat::STRENGTH, 220).keyed("strength"),
               flat(stat::ARMOR, 35).keyed("armor"), flat(stat::PHYSICAL_BLOCK_FLAT, 18).keyed("block")},
     .derived = {increase(stat::DAMAGE, stat::PHYSICAL_BLOCK_FLAT * 0.002, pool::DAMAGE_DELIVERY)
                     .keyed("block_damage")
                     .when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 3390}},
    // GC014: 0 MP pays nothing and blocks nothing
    {.id = "GC014",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.35, pool::ATTRIBUTE), increase(stat::ARMOR, 0.3, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 11000).keyed("hp"), flat(stat::ARMOR, 80).keyed("armor"),
               flat(stat::INTELLIGENCE, 350).keyed("intelligence"), flat(stat::MP_MAX, 5000).keyed("mana"),
               flat(stat::MAGICAL_BLOCK_RATIO, 0.15).keyed("block")},
     .shop = {.price = 11500},
     .n = {.a = pct(5), .b = num(2)},
     .phases = {phase::DAMAGE},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The phase can also run for damage the owner deals, for its own damage to itself and for
       // damage that is not direct. In those cases the hook leaves before any MP is offered.
       if (!aimed_at_owner(c) || c.subject().is_from(c.actor_id) || !c.subject().is_direct()) return;
       // Only the share 0.05 and the rate 2 are handed over; the hook neither reads the MP left
       // nor takes any of it. The spending and the block stay in a single adjustment, so one
       // cannot happen without the other.
       out.push_back(RuleAdjustment::spend_for_block(names::MP, r.n.a.value(), r.n.b.value()));
     }},
    // GC015
    {.id = "GC015",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.6, pool::ATTRIBUTE), increase(stat::ARMOR, 0.5, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 27000).keyed("hp"), flat(stat::ARMOR, 180).keyed("armor"),
               flat(stat::STRENGTH, 300).keyed("strength"), flat(stat::AGILITY, 300).keyed("agility"),
               flat(stat::INTELLIGENCE, 300).keyed("intelligence"), flat(stat::MP_MAX, 5000).keyed("mana"),
               flat(stat::PHYSICAL_BLOCK_FLAT, 250).keyed("physical_block"),
               flat(stat::MAGICAL_BLOCK_FLAT, 250).keyed("magical_block"),
               increase(stat::MP_COST, -0.25, pool::COST).keyed("defense_cost").when(scope::DEFENSE_ACTIONS)},
     .shop = {.price = 45000},
     .n = {.a = pct(25)},
     .facts = {fact::ACTION_USED, fact::ATTACK_RESOLVED},
     .references = {FORTRESS},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The kind is decided first because the other path goes on to read the attack record, which
       // is what an ATTACK_RESOLVED fact is about. EffectList() is written out since a bare {}
       // cannot be an operand of a conditional expression.
       if (f.kind == GameFact::ACTION_USED)
         return own_action_of(f, c, action_category::DEFENSE) ? status_on_owner(FORTRESS, c, "fortress_armor") : EffectList();
       if (!blocked_hit_on(f, c.actor_id)) return {};
       // Measured by what was blocked and not by the HP lost: a hit with 400 blocked asks for 400
       // × 0.25 = 100 HP, however much of it still went through.
       return {recover(c, resource::HP, Numeric::product(r.n.a.value(), f.attack().blocked()))};
     },
     .hears =
         [](const Row&, const GameFact& f, const FactQuestion& q) {
           // Follows the two paths of react with the same helpers, only with the actor of the
           // question in place of the context's. A fact kind added to .facts needs a branch here
           // as well, or it will be judged as a blocked hit.
           return f.kind == GameFact::ACTION_USED ? own_action_of(f, q.actor_id, action_category::DEFENSE)
                                                  : blocked_hit_on(f, q.actor_id);
         },
     .react_reads_fact = true},
    // GC016: its own 5 HP is a plain recovery and answers nothing again
    {.id = "GC016",
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {flat(stat::HP_MAX, 450), flat(stat::PHYSICAL_LIFESTEAL, 0.02)},
     .shop = {.price = 200},
     .n = {.a = num(5)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!physical_lifesteal_of_owner(f, c)) return {};
       // Flat for each lifesteal fact, whatever its size: a lifesteal of 1 HP and one of 1000 both
       // bring 5. Many small hits therefore gain more from it than one large hit.
       return {recover(c, resource::HP, r.n.a.value())};
     }},
    // GC017
    {.id = "GC017",
     .quality = Grade::C,
     .icon = "blades",
     .terms = {flat(stat::ATK, 120), flat(stat::AGILITY, 70), flat(stat::PHYSICAL_LIFESTEAL, 0.03),
               increase(stat::DAMAGE, 0.2, pool::DAMAGE_DELIVERY).when(scope::ATTACK_ACTIONS).when(scope::HP_COSTING)},
     .shop = {.price = 920}},
    // GC018: gives every magic action an HP cost, one that had none too
    {.id = "GC018",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.15, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 5000), flat(stat::STRENGTH, 150), flat(stat::INTELLIGENCE, 150),
               flat(stat::MAGICAL_LIFESTEAL, 0.05),
               increase(stat::DAMAGE, 0.3, pool::DAMAGE_DELIVERY).when(scope::MAGIC_ACTIONS)},
     .shop = {.price = 2940},
     .n = {.a = pct(1)},
     .phases = {phase::COST},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The cost phase is also used for other resources, and without the prices() test the HP
       // term would be offered while MP is being worked out.
       if (c.subject().category() != action_category::MAGIC.id() || !prices(c, resource::HP)) return;
       // A flat term and not a pool increase, because an increase on a cost of 0 stays 0 and would
       // leave out magic actions that had no HP cost. The share is 1%, so on 20000 HP it comes to
       // about 200.
       out.push_back(
           RuleAdjustment::term(ValueModifier::flat(stat::HP_COST.id(), CostPlan::fraction_of(c.hp, r.n.a.value()))));
     }},
    // GC019: its damage is no attack, so it steals no life and starts no attack facts
    {.id = "GC019",
     .quality = Grade::A,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.3, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.25, pool::ATTRIBUTE),
               flat(stat::ATK, 1050), flat(stat::AGILITY, 350), flat(stat::HP_MAX, 8000),
               flat(stat::PHYSICAL_LIFESTEAL, 0.05), flat(stat::PHYSICAL_PENETRATION_FLAT, 18),
               increase(stat::HEALING, 0.3, pool::RECOVERY)},
     .shop = {.price = 13200},
     .n = {.a = pct(50)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!physical_lifesteal_of_owner(f, c)) return {};
       // The fact describes the healing, so its receiver is the owner; the one who was drained
       // stands only in the data. The entry may be absent, hence the checks on the pointer and its
       // type before it is read.
       const Value* target = f.data.find("damage_target_id");
       const Id drained = target && target->is_string() ? target->as_id() : Id();
       // Without a known victim there is nobody to damage, so a lifesteal fact that names none
       // ends here and the owner simply keeps its healing.
       if (drained.empty()) return {};
       // Half of the HP really gained, not of the blow that caused it: a lifesteal that gave 300
       // HP deals 150 physical damage. Raising the owner's healing therefore raises this damage
       // too.
       return {additional_damage(c, drained, Numeric::product(r.n.a.value(), f.resource_result().actual()),
                                 DamageType::PHYSICAL, "blood_drinker")};
     }},
    // GC020: grows from HP paid or lost as a resource, not from attack damage
    {.id = "GC020",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.6, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.3, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 30000), flat(stat::STRENGTH, 850), flat(stat::MP_MAX, 3000),
               flat(stat::PHYSICAL_LIFESTEAL, 0.06), increase(stat::HEALING, 0.5, pool::RECOVERY),
               flat(stat::PHYSICAL_BLOCK_FLAT, 160), flat(stat::MAGICAL_BLOCK_FLAT, 160)},
     .shop = {.price = 45000},
     .n = {.a = pct(25), .b = pct(20)},
     .facts = {fact::COST_PAID, fact::RESOURCE_LOST},
     .phases = {phase::COST},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // One call serves both facts the row listens to, a paid cost and a lost resource, so
       // neither needs a branch. The actor and the resource are passed in, which keeps out other
       // actors' HP and the owner's MP.
       const double spent = f.resource_spent(c.actor_id, names::HP);
       // Written as !(spent > 0) so that zero, a negative amount and a NaN all stop here; spent <=
       // 0 would let a NaN through and into the piece's lasting growth.
       if (!(spent > 0)) return {};
       // The second number of the row is the growth and the first the cost cut below. Spending 500
       // HP adds 500 × 0.2 = 100 maximum HP to this piece, by its uid. This hook sets no upper
       // limit.
       return {RuleEffect::grow_item_stat(c.source_uid, stat::HP_MAX.id(), Numeric::product(r.n.b.value(), spent))};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Both halves are needed: MP must be the resource being priced, and the action must cost HP
       // as well. An action that costs only MP keeps its full price.
       if (!prices(c, resource::MP) || !c.subject().has_hp_cost()) return;
       out.push_back(RuleAdjustment::term(ValueModifier::pool_increase(stat::MP_COST.id(), -r.n.a.value(),
                                                                       pool::COST.id())));
     }},
    // GC021
    {.id = "GC021",
     .icon = "blades",
     .terms = {flat(stat::ATK, 35), flat(stat::CRIT_CHANCE, 0.05), flat(stat::CRIT_MULTIPLIER, 0.15)},
     .shop = {.price = 220}},
    // GC022: an attack action that made no attack counts as one without criticals
    {.id = "GC022",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1400), flat(stat::STRENGTH, 60), flat(stat::AGILITY, 60),
               increase(stat::ACTION_WEIGHT, 0.2, pool::ATTRIBUTE).when(scope::DEFENSE_ACTIONS)},
     .shop = {.price = 840},
     .n = {.a = pct(5)},
     .facts = {fact::ACTION_FINISHED},
     .references = {TEMPORARY},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The count of criticals covers the whole action, so the question can only be settled once
       // it has finished. An action of three attacks with a single critical among them earns
       // nothing.
       if (!own_action_of(f, c, action_category::ATTACK) || f.action().criticals() != 0) return {};
       // The one number of the row goes into both ratios, 0.05 each. These are shares of the
       // damage and not points, unlike the flat blocks that GC003 and GC011 hand over.
       return status_on_owner(TEMPORARY, c, "stitched_guard",
                       {{"physical_block_ratio", r.n.a.value()}, {"magical_block_ratio", r.n.a.value()}});
     }},
    // GC023: once per critical; a second one refreshes the same bleeding
    {.id = "GC023",
     .quality = Grade::B,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::AGILITY, 0.15, pool::ATTRIBUTE),
               flat(stat::ATK, 400), flat(stat::AGILITY, 250), flat(stat::CRIT_CHANCE, 0.08),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 12)},
     .shop = {.price = 3390},
     .n = {.a = stat::AGILITY * 1.2},
     .facts = {fact::CRITICAL_RESOLVED},
     .references = {BLEEDING},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::ATTACK) || !f.subject.critical()) return {};
       // The amount is read from the owner's agility at the moment of the critical, not from the
       // target's: 1000 agility gives 1000 × 1.2 = 1200. The number travels with the status, so
       // the target's side need not look up the attacker.
       return on_fact_target(BLEEDING, f, "hunter_bleeding", {{"amount", r.n.a(c)}});
     }},
    // GC024
    {.id = "GC024",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::AGILITY, 0.35, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.25, pool::ATTRIBUTE),
               flat(stat::AGILITY, 650), flat(stat::CRIT_MULTIPLIER, 0.6), flat(stat::HP_MAX, 8000),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 20), flat(stat::MAGICAL_PENETRATION_FLAT, 20),
               increase(stat::ACTION_WEIGHT, 0.25, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 11500},
     .n = {.a = num(50)},
     .facts = {fact::CRITICAL_RESOLVED},
     .references = {DEBUFF},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Magic criticals count as well as those of attacks, which is wider than GC023's test. The
       // category test is what keeps out criticals of defence and other actions.
       if (!(own_action_of(f, c, action_category::ATTACK) || own_action_of(f, c, action_category::MAGIC)) || !f.subject.critical()) return {};
       // The row holds a positive 50 and the minus is put on here, for both kinds of block: a
       // target with 80 flat block of each kind is brought down to 30.
       return on_fact_target(DEBUFF, f, "empty_crown",
                             {{"physical_block_flat", -r.n.a.value()}, {"magical_block_flat", -r.n.a.value()}});
     },
     .react_reads_fact = true},
    // GC025: refunds half of what the action paid, after every reduction
    {.id = "GC025",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::AGILITY, 0.5, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.35, pool::ATTRIBUTE),
               flat(stat::AGILITY, 900), flat(stat::CRIT_CHANCE, 0.15), flat(stat::CRIT_MULTIPLIER, 0.9),
               flat(stat::MP_MAX, 8000), flat(stat::PHYSICAL_PENETRATION_FLAT, 25),
               increase(stat::MP_COST, -0.2, pool::COST).when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 45000},
     .n = {.a = pct(50)},
     .facts = {fact::ACTION_FINISHED},
     .references = {PREP_ATTACK_HIT},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       // The two outcomes exclude each other: an action without a critical prepares a sure one for
       // later and gets no MP back, while one critical or more gives the refund and no status. The
       // row needs the finished action for this, as an earlier count could still change.
       if (f.action().criticals() == 0) return status_on_owner(PREP_ATTACK_HIT, c, "missing_moon", {{"crit", true}});
       // An action that paid 240 MP asks for 120, however many criticals it had. One that paid no
       // MP reads 0 and so asks for 0.
       return {recover(c, resource::MP, Numeric::product(r.n.a.value(), real_in(f.action().paid(), resource::MP)))};
     },
     .hears = [](const Row&, const GameFact& f,
                 const FactQuestion& q) { return own_action_of(f, q.actor_id, action_category::ATTACK); },
     .react_reads_fact = true},
};

}  // namespace

void add(DefinitionTable& table) {
  // The whole table is handed over at once, so a new row in ROWS needs no call of its own. The
  // ladder given here is the same one the GR series uses; changing it affects all 25 pieces
  // together.
  add_rows<ROWS>(table, Ladder::SERIES_EQUIPMENT);
}

}  // namespace wf::content::items_series_gc
