// The GR series: four sets of five, D to S in id order, and one more S
// weapon. Set one answers evasions, two reads the wheel, three rewards idle
// spins, four grows with levels, experience and talents. Hooks answer only
// their owner's own facts, so the rival wears them alike.
#include <algorithm>
#include <memory>

#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"
#include "model/values/attribute_conversion.h"

namespace wf::content::items_series_gr {

namespace {

using Category = EquipmentRow::Category;
using Row = EquipmentRow;

// Three of these are shared by two pieces each: PREP_ATTACK by GR001 and GR004, CURRENT_ENEMY by
// GR002 and GR005, GUARD_STACK by GR011 and GR021. What tells the uses apart is the key and the
// data each hook passes, so keep the keys distinct.
constexpr StatusId PREP_ATTACK = "status.action.prep_attack";
constexpr StatusId CURRENT_ENEMY = "status.equipment.current_enemy";
constexpr StatusId MOONLIGHT = "status.equipment.moonlight";
constexpr StatusId GUARD_STACK = "status.action.guard_stack";

// Another actor's direct attack on the owner.
bool direct_status_on_owner(const GameFact& fact, const RuleContext& c) {
  // Says nothing about how the attack ended: one that was evaded and one that drew blood both
  // pass. Each caller adds its own test, or listens to a fact that settles it, as GR002 does with
  // DAMAGE_DEALT.
  return attacked_by_other(fact, c) && fact.subject.is_direct();
}

// The owner's attack right after one of its spins that executed nothing.
bool attack_after_idle(const AdjustmentContext& c) {
  // The attack phase is gathered on the attacked side too, so without is_from() the owner would
  // get its bonus while being attacked. Only the spin directly before counts; an idle one further
  // back does not.
  return c.subject().is_from(c.actor_id) && c.subject().category() == Id("attack") && c.previous_spin_idle;
}

// Loadout entries of the owner's build that the test counts.
template <class Counted>
size_t loadout_count(const ModifierContext& c, Counted counted) {
  size_t n = 0;
  // Entries are counted one by one, so two that look alike count twice, and an empty loadout gives
  // 0.
  for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout) n += counted(entry) ? 1 : 0;
  return n;
}

// Besides react, which answers a fact with effects, and before, which adds terms while a phase is
// worked out, some rows here use modifiers and convert. Those two answer no fact: they derive
// stats from the build's loadout. Flags and growth are filed under c.source_uid, so they belong to
// the piece and not to the actor.
constexpr Row ROWS[] = {
    // GR001
    {.id = "GR001",
     .icon = "blades",
     .terms = {flat(stat::ATK, 35), flat(stat::AGILITY, 25), flat(stat::PHYSICAL_PENETRATION_FLAT, 4)},
     .shop = {.price = 230},
     .n = {.a = stat::AGILITY * 0.3},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {PREP_ATTACK},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // ATTACK_RESOLVED is raised for attacks that land as well, so the evasion has to be asked
       // for separately.
       if (!direct_status_on_owner(f, c) || !f.attack().evaded()) return {};
       // The damage is worked out at the moment of evading and stored in the status: 400 agility
       // gives 400 × 0.3 = 120. Agility gained between the evasion and the reply no longer changes
       // it.
       return status_on_owner(PREP_ATTACK, c, "swallow_reply", {{"damage", r.n.a(c)}});
     }},
    // GR002: a refresh keeps the armour at +10, it does not add up
    {.id = "GR002",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1300), flat(stat::AGILITY, 60), flat(stat::EVADE_CHANCE, 0.05)},
     .shop = {.price = 840},
     .n = {.a = num(10)},
     .facts = {fact::DAMAGE_DEALT},
     .references = {CURRENT_ENEMY},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // DAMAGE_DEALT is what makes an evaded attack fall outside this row, so no test for evasion
       // is needed here.
       if (!direct_status_on_owner(f, c)) return {};
       return status_on_owner(CURRENT_ENEMY, c, "swallow_armor", {{"armor", r.n.a.value()}});
     }},
    // GR003: on the one who evaded the owner
    {.id = "GR003",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::MP_MAX, 0.25, pool::ATTRIBUTE), increase(stat::INTELLIGENCE, 0.15, pool::ATTRIBUTE),
               flat(stat::MP_MAX, 2500), flat(stat::INTELLIGENCE, 220), flat(stat::HP_MAX, 2000)},
     .shop = {.price = 2940},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {MOONLIGHT},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // The roles are reversed compared with GR001: the owner is the attacker and the other one
       // evades. That is why direct_status_on_owner, which wants an attack on the owner, cannot be
       // used here.
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() || !f.attack().evaded()) return {};
       // The receiver is the fact's target, the one who evaded; status_on_owner would put it on
       // the wearer. No data is passed, so what the status does is settled by the status alone.
       return {RuleEffect::status(MOONLIGHT, f.subject.target_id(), Id("moonlight"))};
     }},
    // GR004: an attack action that made no attack counts as one without hits
    {.id = "GR004",
     .quality = Grade::A,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.3, pool::ATTRIBUTE), increase(stat::AGILITY, 0.3, pool::ATTRIBUTE),
               flat(stat::ATK, 1000), flat(stat::AGILITY, 600), flat(stat::STRENGTH, 250),
               flat(stat::PHYSICAL_PENETRATION_RATIO, 0.15), flat(stat::EVADE_CHANCE, 0.06)},
     .shop = {.price = 12650},
     .facts = {fact::ACTION_FINISHED},
     .references = {PREP_ATTACK},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // The hits are counted over the whole finished action: with three attacks of which one
       // lands, the count is 1 and nothing is given.
       if (!own_action_of(f, c, action_category::ATTACK) || f.action().hits() != 0) return {};
       // Uses the same status as GR001 but asks for a sure hit and not for extra damage. The flag
       // in the data is what makes the difference.
       return status_on_owner(PREP_ATTACK, c, "silver_deer", {{"hit", true}});
     }},
    // GR005
    {.id = "GR005",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.4, pool::ATTRIBUTE), flat(stat::HP_MAX, 18000), flat(stat::AGILITY, 1100),
               increase(stat::AGILITY, 0.5, pool::ATTRIBUTE), flat(stat::EVADE_CHANCE, 0.12), flat(stat::ARMOR, 100),
               flat(stat::PHYSICAL_BLOCK_FLAT, 100), flat(stat::MAGICAL_BLOCK_FLAT, 100)},
     .shop = {.price = 45000},
     .n = {.a = pct(15), .b = pct(30)},
     .facts = {fact::ATTACK_RESOLVED, fact::DAMAGE_DEALT},
     .references = {CURRENT_ENEMY},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Both facts need the same attacker and owner, so the test stands ahead of the split and
       // holds for the two branches below.
       if (!direct_status_on_owner(f, c)) return {};
       // Has to come before the evasion test, which a damaging hit would fail. The heal is 15% of
       // the HP really lost, so a hit that took 1000 asks for 150 and one absorbed in full asks
       // for 0.
       if (f.kind == GameFact::DAMAGE_DEALT)
         return {recover(c, resource::HP, Numeric::product(r.n.a.value(), f.attack().hp_loss()))};
       // A hit that lands raises ATTACK_RESOLVED too; it stops here, so it is answered by the heal
       // alone and does not bring the protection as well.
       if (!f.attack().evaded()) return {};
       // The row stores 30% as a positive number and the minus is added here, so that -0.3 lowers
       // the damage taken and does not raise it.
       return status_on_owner(CURRENT_ENEMY, c, "swan", {{"damage_taken", -r.n.b.value()}});
     }},
    // GR006: the flag is set once the action is used, after its cost was paid
    {.id = "GR006",
     .icon = "blades",
     .terms = {flat(stat::ATK, 35), flat(stat::STRENGTH, 20),
               increase(stat::ACTION_WEIGHT, 0.15, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 230},
     .n = {.a = pct(50)},
     .facts = {fact::BATTLE_STARTED, fact::ACTION_USED},
     .phases = {phase::COST},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // Clearing the flag gives the discount back for the new battle. It stands first because a
       // battle start would not pass the attack test on the next line.
       if (f.kind == GameFact::BATTLE_STARTED) return {RuleEffect::progress(c.source_uid, Id("used"), false)};
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       // Set again by later attack actions too, which changes nothing as it is true already. The
       // before hook reads the same "used", so the two spellings must stay alike.
       return {RuleEffect::progress(c.source_uid, Id("used"), true)};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // This hook reads the flag but does not set it. Working out a price, even several times
       // before a choice is made, therefore does not use up the discount; only using an attack
       // action does.
       if (c.subject().category() != Id("attack") || !prices(c, resource::MP) || progress_flag(c, "used")) return;
       // Enters the cost pool as -0.5: with no other entry in that pool, an attack action of 100
       // MP is priced at 50.
       out.push_back(
           RuleAdjustment::term(ValueModifier::pool_increase(stat::MP_COST.id(), -r.n.a.value(), pool::COST.id())));
     }},
    // GR007: every entry of the loadout counts, body actions too
    {.id = "GR007",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1200), flat(stat::ARMOR, 15), flat(stat::STRENGTH, 30), flat(stat::AGILITY, 30),
               flat(stat::INTELLIGENCE, 30), increase(stat::MP_COST, -0.1, pool::COST).when(scope::DEFENSE_ACTIONS)},
     .shop = {.price = 880},
     .n = {.a = num(8)},
     .modifiers = [](const Row& r, const ModifierContext& c) -> std::vector<ValueModifier> {
       // Collects the different categories, not the entries. The search before each insertion
       // keeps doubles out; without it five attack actions would count as five and not as one.
       std::vector<Id> seen;
       for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout)
         if (std::find(seen.begin(), seen.end(), entry.category) == seen.end()) seen.push_back(entry.category);
       // Three categories in the loadout give 3 × 8 = 24, added to both kinds of block. An empty
       // loadout gives 0, and the two modifiers are still returned.
       const double block = Numeric::product(r.n.a.value(), static_cast<double>(seen.size()));
       return {ValueModifier::flat(stat::PHYSICAL_BLOCK_FLAT.id(), block),
               ValueModifier::flat(stat::MAGICAL_BLOCK_FLAT.id(), block)};
     }},
    // GR008
    {.id = "GR008",
     .quality = Grade::B,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.2, pool::ATTRIBUTE),
               flat(stat::ATK, 420), flat(stat::STRENGTH, 220), flat(stat::MP_MAX, 1800),
               increase(stat::ACTION_WEIGHT, 0.2, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 3390},
     .n = {.a = num(6)},
     .modifiers = [](const Row& r, const ModifierContext& c) -> std::vector<ValueModifier> {
       // Unlike GR007 this counts entries and not kinds: four attack actions give 4 × 6 = 24 flat
       // penetration, and a loadout without any gives 0.
       const size_t attacks = loadout_count(c, [](const auto& entry) { return entry.category == Id("attack"); });
       return {ValueModifier::flat(stat::PHYSICAL_PENETRATION_FLAT.id(),
                                   Numeric::product(r.n.a.value(), static_cast<double>(attacks)))};
     }},
    // GR009
    {.id = "GR009",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::STRENGTH, 0.2, pool::ATTRIBUTE), increase(stat::INTELLIGENCE, 0.2, pool::ATTRIBUTE),
               flat(stat::STRENGTH, 300), flat(stat::INTELLIGENCE, 300), flat(stat::MP_MAX, 6000),
               flat(stat::COOLDOWN_REDUCTION, 0.12), increase(stat::MANA_RECOVERY, 0.35, pool::RECOVERY),
               increase(stat::ACTION_WEIGHT, 0.3, pool::ATTRIBUTE).when(scope::TRICK_ACTIONS)},
     .shop = {.price = 11500},
     .n = {.a = stat::MP_MAX * 0.01},
     .facts = {fact::COOLDOWN_ENDED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Other actors' cooldowns raise the same fact, and without this test the owner would gain
       // MP from them.
       if (!f.subject.is_from(c.actor_id)) return {};
       // One answer for each cooldown that ends, based on maximum MP and not on what is missing:
       // 12000 maximum MP asks for 120 each time, even when the pool is nearly full.
       return {recover(c, resource::MP, r.n.a(c))};
     }},
    // GR010: its own 4 capacity counts towards the free capacity
    {.id = "GR010",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::STRENGTH, 0.35, pool::ATTRIBUTE), increase(stat::AGILITY, 0.35, pool::ATTRIBUTE),
               increase(stat::INTELLIGENCE, 0.35, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.4, pool::ATTRIBUTE),
               flat(stat::STRENGTH, 500), flat(stat::AGILITY, 500), flat(stat::INTELLIGENCE, 500),
               flat(stat::HP_MAX, 16000), flat(stat::MP_MAX, 12000),
               increase(stat::MANA_RECOVERY, 0.4, pool::RECOVERY), flat(stat::COOLDOWN_REDUCTION, 0.12),
               flat(stat::ROULETTE_CAPACITY, 4),
               increase(stat::MP_COST, -0.25, pool::COST).when(scope::TRICK_ACTIONS)},
     .shop = {.price = 45000},
     .n = {.a = pct(20)},
     .convert = [](const Row& r, const ModifierContext& c) -> std::vector<AttributeConversion> {
       // The loadout is copied into records and moved into the function below, together with the
       // share. That function is called later with a StatReader, and holding references to r or c
       // instead would tie it to objects that may be gone by then.
       Array loadout;
       for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout) loadout.push_back(entry.to_record());
       const double share = r.n.a.value();
       // The 0.0 is no bonus: this term is built for its stat, pool and scope, which say where the
       // converted amount goes. The amount itself comes from the function passed below.
       const TermRow weight =
           increase(stat::ACTION_WEIGHT, 0.0, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS);
       // The two capacity stats are named as the sources of the conversion, the ones free_capacity
       // depends on. Keep the list in step if the function starts to read another stat.
       return {AttributeConversion(weight.make(FormulaInputs()),
                                   {stat::ROULETTE_CAPACITY.id(), stat::ACTION_CAPACITY.id()},
                                   [share, loadout = std::move(loadout)](const StatReader& reader) {
                                     // Each free point is worth +20% weight for attack actions:
                                     // with 6 points free the result is 6 × 0.2 = 1.2, so +120%.
                                     // The reader supplies the capacity at that moment, so a
                                     // fuller loadout lowers the bonus.
                                     return Numeric::product(share, reader.free_capacity(loadout));
                                   })};
     }},
    // GR011: the block adds up over the idle spins of one turn
    {.id = "GR011",
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 400), increase(stat::HEALING, 0.15, pool::RECOVERY)},
     .shop = {.price = 200},
     .n = {.a = num(4)},
     .facts = {fact::IDLED},
     .references = {GUARD_STACK},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       // Passes only the 4 of this one spin; the status does the adding, so three idle spins in a
       // turn make 12 magical block. Passing a total here would count earlier spins twice.
       return status_on_owner(GUARD_STACK, c, "nightwatch", {{"magical_block_flat", r.n.a.value()}});
     }},
    // GR012
    {.id = "GR012",
     .quality = Grade::C,
     .icon = "blades",
     .terms = {flat(stat::ATK, 140), flat(stat::STRENGTH, 85), flat(stat::MP_MAX, 450)},
     .shop = {.price = 920},
     .n = {.a = pct(8)},
     .phases = {phase::ATTACK},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The term joins this one calculation and leaves the owner's stats alone, so the 8%
       // lifesteal is gone again with the next attack unless another idle spin came before it.
       if (attack_after_idle(c))
         out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::PHYSICAL_LIFESTEAL.id(), r.n.a.value())));
     }},
    // GR013: nothing is paid when too little HP would remain, and then nothing regained
    {.id = "GR013",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::MP_MAX, 0.25, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE),
               flat(stat::MP_MAX, 2400), flat(stat::HP_MAX, 3500), flat(stat::STRENGTH, 140),
               flat(stat::INTELLIGENCE, 140)},
     .shop = {.price = 2940},
     .n = {.a = pct(1)},
     .facts = {fact::IDLED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       // The plan is held by a shared pointer because the effect takes it along and pays it after
       // this function has returned; a local plan would no longer exist by then.
       auto plan = std::make_shared<CostPlan>();
       plan->add_fraction(names::HP, c.hp, r.n.a.value());
       // The second step runs with a context of its own, named paid, and captures nothing. Using c
       // inside it would mean reaching for a reference from a call that has already ended.
       return {RuleEffect::pay_then(plan, [](RuleContext& paid, const PaymentRecord& payment) {
         // The MP follows the payment record and not the plan, so it matches what was really
         // taken: 90 HP paid asks for 90 MP. If the record has no number under "hp", the amount is
         // 0.
         const Value* hp = payment.amounts.find("hp");
         return EffectList{recover(paid, resource::MP, hp && hp->is_number() ? hp->as_real() : 0.0)};
       })};
     }},
    // GR014
    {.id = "GR014",
     .quality = Grade::A,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.35, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.25, pool::ATTRIBUTE),
               flat(stat::ATK, 1150), flat(stat::STRENGTH, 650), flat(stat::HP_MAX, 8500),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 22), flat(stat::PHYSICAL_LIFESTEAL, 0.05)},
     .shop = {.price = 12650},
     .n = {.a = pct(25)},
     .phases = {phase::ATTACK},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // A ratio on top of the flat 22 penetration in the terms, and only for the attack at hand.
       // It shares its condition with GR012, so a change to attack_after_idle moves both weapons.
       if (attack_after_idle(c))
         out.push_back(
             RuleAdjustment::term(ValueModifier::flat(stat::PHYSICAL_PENETRATION_RATIO.id(), r.n.a.value())));
     }},
    // GR015: grows with every idle spin; its growth stays with the piece
    {.id = "GR015",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.55, pool::ATTRIBUTE), increase(stat::ARMOR, 0.5, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 28000), flat(stat::ARMOR, 150), flat(stat::STRENGTH, 500), flat(stat::MP_MAX, 4500),
               flat(stat::PHYSICAL_BLOCK_RATIO, 0.2), increase(stat::HEALING, 0.4, pool::RECOVERY)},
     .shop = {.price = 45000},
     .n = {.a = num(600), .b = num(1), .c = pct(10)},
     .facts = {fact::IDLED, fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The two facts have nothing in common but the owner, and the idle spin carries no attack
       // to look at, so the kind is settled before f.attack() is read.
       if (f.kind == GameFact::IDLED) {
         if (!f.subject.is_from(c.actor_id)) return {};
         // Ten idle spins add 10 × 600 = 6000 maximum HP and 10 armour. Both go to the piece
         // through its uid, and no upper limit is set here.
         return {RuleEffect::grow_item_stat(c.source_uid, stat::HP_MAX.id(), r.n.a.value()),
                 RuleEffect::grow_item_stat(c.source_uid, stat::ARMOR.id(), r.n.b.value())};
       }
       if (!direct_status_on_owner(f, c) || f.attack().blocked() <= 0) return {};
       // A tenth of what was blocked comes back as MP: 500 blocked asks for 50. The HP lost to the
       // same hit plays no part.
       return {recover(c, resource::MP, Numeric::product(r.n.c.value(), f.attack().blocked()))};
     }},
    // GR016: once for each level gained, of what is missing then
    {.id = "GR016",
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {flat(stat::INTELLIGENCE, 30), flat(stat::MP_MAX, 180)},
     .shop = {.price = 200},
     .n = {.a = quantity::MISSING_MP * 0.1},
     .facts = {fact::LEVELED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // Neither the fact's content nor its subject is looked at; the row relies on LEVELED alone.
       // With 3000 MP missing it asks for 300, and with a full pool for 0.
       return {recover(c, resource::MP, r.n.a(c))};
     }},
    // GR017: of the experience after the owner's experience stat
    {.id = "GR017",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1100), flat(stat::ARMOR, 15), flat(stat::INTELLIGENCE, 70),
               flat(stat::MAGICAL_BLOCK_FLAT, 30), increase(stat::EXPERIENCE, 0.15, pool::ATTRIBUTE)},
     .shop = {.price = 880},
     .n = {.a = pct(10)},
     .facts = {fact::EXPERIENCE_GAINED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The gain is looked up by name in the fact's data, so it may be absent or no number. In
       // that case the hook gives nothing and does not count it as 0 experience gained.
       const Value* amount = f.data.find("amount");
       if (!amount || !amount->is_number()) return {};
       // A gain of 250 experience asks for 25 MP. More experience from the row's own 15% bonus
       // therefore brings more MP as well.
       return {recover(c, resource::MP, Numeric::product(r.n.a.value(), amount->as_real()))};
     }},
    // GR018: gathered on the attacked side too, where damage terms go unused
    {.id = "GR018",
     .quality = Grade::B,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.15, pool::ATTRIBUTE),
               flat(stat::ATK, 450), flat(stat::STRENGTH, 250), flat(stat::MP_MAX, 1500),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 12)},
     .shop = {.price = 3390},
     .n = {.a = num(25)},
     .phases = {phase::ATTACK},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (c.subject().category() != Id("attack")) return;
       // Built on the strength growth stat and not on strength itself: with a growth of 4 the
       // attack gets 25 × 4 = 100 flat damage, and the 250 strength in the terms does not enter
       // this product.
       out.push_back(RuleAdjustment::term(
           ValueModifier::flat(stat::DAMAGE.id(), Numeric::product(r.n.a.value(), stat_of(c, stat::STRENGTH_GROWTH)))));
     }},
    // GR019: 20 intelligence for every talent chosen while worn
    {.id = "GR019",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::STRENGTH, 0.2, pool::ATTRIBUTE), increase(stat::AGILITY, 0.2, pool::ATTRIBUTE),
               increase(stat::INTELLIGENCE, 0.2, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.3, pool::ATTRIBUTE),
               flat(stat::MP_MAX, 6000), flat(stat::STRENGTH, 200), flat(stat::AGILITY, 200),
               flat(stat::INTELLIGENCE, 200), flat(stat::INTELLIGENCE, 300), flat(stat::MAGICAL_PENETRATION_FLAT, 20),
               increase(stat::EXPERIENCE, 0.25, pool::ATTRIBUTE)},
     .shop = {.price = 11500},
     .n = {.a = num(20)},
     .facts = {fact::TALENT_SELECTED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // Three talents add 3 × 20 = 60 intelligence to the piece. The growth is filed under its
       // uid, apart from the fixed terms above, and which talent was chosen makes no difference.
       return {RuleEffect::grow_item_stat(c.source_uid, stat::INTELLIGENCE.id(), r.n.a.value())};
     }},
    // GR020
    {.id = "GR020",
     .quality = Grade::S,
     .icon = "blades",
     .terms = {increase(stat::INTELLIGENCE, 0.5, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.4, pool::ATTRIBUTE),
               flat(stat::INTELLIGENCE, 1000), flat(stat::MP_MAX, 14000),
               increase(stat::DAMAGE, 0.6, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               flat(stat::MAGICAL_PENETRATION_FLAT, 25), flat(stat::CRIT_CHANCE, 0.12),
               flat(stat::CRIT_MULTIPLIER, 0.6), increase(stat::MP_COST, -0.15, pool::COST).when(scope::MAGIC_ACTIONS)},
     .shop = {.price = 49500},
     .n = {.a = num(100)},
     .phases = {phase::ATTACK},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The same pattern as GR018, for magic: an attack action gets nothing from it even when its
       // damage is magical, since the category is what decides.
       if (c.subject().category() != Id("magic")) return;
       // Four times the rate of GR018, on intelligence growth: a growth of 3 gives 100 × 3 = 300
       // flat damage.
       out.push_back(RuleAdjustment::term(ValueModifier::flat(
           stat::DAMAGE.id(), Numeric::product(r.n.a.value(), stat_of(c, stat::INTELLIGENCE_GROWTH)))));
     }},
    // GR021: only HP paid for an action's cost counts
    {.id = "GR021",
     .quality = Grade::S,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.45, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.45, pool::ATTRIBUTE),
               flat(stat::ATK, 2800), flat(stat::STRENGTH, 750), flat(stat::HP_MAX, 28000),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 25), increase(stat::HEALING, 0.6, pool::RECOVERY),
               flat(stat::PHYSICAL_LIFESTEAL, 0.08),
               increase(stat::ACTION_WEIGHT, 0.35, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 49500},
     .n = {.a = pct(25)},
     .facts = {fact::COST_PAID},
     .references = {GUARD_STACK},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // A payment with no action id was not made for an action and ends here, even when HP was
       // taken from the owner.
       if (!f.subject.is_from(c.actor_id) || f.subject.action_id().empty()) return {};
       // Only the HP part of the payment counts: 800 HP paid gives 200 block, and any MP paid
       // along with it adds nothing.
       const double block = Numeric::product(r.n.a.value(), f.resource_spent(c.actor_id, names::HP));
       // An action that cost no HP comes out at 0 and stops here, so no empty stack is put on. The
       // form !(block > 0) turns away a NaN too.
       if (!(block > 0)) return {};
       // The full amount goes into both kinds of block and is not split between them. The status
       // is the one GR011 uses, under a key of its own.
       return status_on_owner(GUARD_STACK, c, "absolution", {{"physical_block_flat", block}, {"magical_block_flat", block}});
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  // The pieces are priced on the same ladder as the GC series. Rows are read from ROWS directly,
  // so the twenty-first piece, the extra S weapon, needs nothing more than its row.
  add_rows<ROWS>(table, Ladder::SERIES_EQUIPMENT);
}

}  // namespace wf::content::items_series_gr
