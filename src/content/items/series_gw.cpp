// The GW series: four runs of five, D to S in id order, around travel, gold
// and trade, consumables and luck. Every hook compares the fact's actor and
// target with its wearer, so the rival wears the pieces alike.
#include <cmath>

#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "model/records/build_snapshot.h"

namespace wf::content::items_series_gw {

namespace {

using Category = EquipmentRow::Category;
using Row = EquipmentRow;

// Several pieces may put on the same status: GW005 and GW018 both use this one, told apart by the
// names "homeward" and "funeral_gown". Each row that applies a status also names it in
// .references, so the two have to change together.
constexpr StatusId CURRENT_ENEMY = "status.equipment.current_enemy";
constexpr StatusId NEXT_NORMAL = "status.action.next_normal";
constexpr StatusId GUARD_STACK = "status.action.guard_stack";
constexpr StatusId PERIODIC_PROTECTION = "status.equipment.periodic_protection";
constexpr StatusId GUARD = "status.action.guard";
constexpr StatusId NEXT_ATTACK_CRIT = "status.equipment.next_attack_crit";

// Shared by the four spots in GW005 that must agree: the clearing at battle start, the test and
// the set in .react, and the test in .hears. A different key in one of them would leave the guard
// unarmed or let it repeat.
constexpr Name GW005_PROTECTED{"protected"};

// The kind is compared as an integer, hence the cast from the enum. GW006 uses this scope to keep
// its discount off other purchases, and its .react reads the same "item_kind" key for sales.
constexpr ScopeEntry CONSUMABLE_PURCHASES = scope::equals("item_kind", static_cast<int64_t>(ContentDefinition::Kind::CONSUMABLE));

// A once-a-battle flag: cleared when a battle starts.
EffectRef clear_flag(const RuleContext& c, Name key) {
  // Writes false instead of removing the entry. The flag is kept under the uid of the source
  // piece, so the hook that later sets or tests it has to use the same uid and key.
  return RuleEffect::progress(c.source_uid, key.id(), false);
}

// Multiplying by 1.0 turns the bare quantity into a term that can be evaluated against the
// context, without scaling it. GW010 and GW020 build the same kind of term in their rows, with a
// real factor.
double missing(const RuleContext& c, Quantity quantity) {
  return (quantity * 1.0)(c);
}

// The hooks capture nothing and take their tunable numbers from r.n, so balance changes belong in
// .n and not in the lambdas. Initializers must follow the member order of EquipmentRow, and a row
// that names no quality or category gets that type's default. The table has to stay constexpr with
// static storage, because add passes it as a template argument.
constexpr Row ROWS[] = {
    // GW001: an evaded first attack does not use the drain up
    {.id = "GW001",
     .icon = "blades",
     .terms = {flat(stat::ATK, 40), flat(stat::AGILITY, 20), flat(stat::MP_MAX, 100)},
     .shop = {.price = 230},
     .n = {.a = num(8)},
     .facts = {fact::BATTLE_STARTED, fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Both kinds of fact arrive in this one hook, so the battle start is dealt with first and
       // never reaches the attack test below.
       if (f.kind == GameFact::BATTLE_STARTED) return {clear_flag(c, "drained")};
       // Leaving here writes no flag, which is why an attack that fails own_normal_hit keeps the
       // drain for a later one in the same battle.
       if (!own_normal_hit(f, c) || progress_flag(c, "drained")) return {};
       // The flag goes out with the drain whatever the drain yields. A target with only 3 MP left
       // against the 8 asked for still uses up the one drain of this battle.
       return {RuleEffect::progress(c.source_uid, Id("drained"), true),
               drain_from(c, f.subject.target_id(), "mp", r.n.a.value())};
     }},
    // GW002
    {.id = "GW002",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1400), flat(stat::AGILITY, 60), flat(stat::ARMOR, 18),
               increase(stat::DAMAGE_TAKEN, -0.15, pool::DAMAGE_TAKEN).when(scope::PERIODIC),
               increase(stat::RESOURCE_LOSS, -0.3, pool::DAMAGE_TAKEN)
                   .when(scope::NONCOMBAT)
                   .when(scope::EVENT_LOSSES)
                   .when(scope::HP_RESOURCE)},
     .shop = {.price = 880}},
    // GW003: grows only on steps taken while worn
    {.id = "GW003",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::AGILITY, 0.2, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.2, pool::ATTRIBUTE),
               flat(stat::AGILITY, 220), flat(stat::STRENGTH, 100), flat(stat::MP_MAX, 2000),
               increase(stat::RESOURCE_LOSS, -0.2, pool::DAMAGE_TAKEN)
                   .when(scope::NONCOMBAT)
                   .when(scope::EVENT_LOSSES)
                   .when(scope::HP_RESOURCE)},
     .shop = {.price = 3080},
     .n = {.a = num(4)},
     .facts = {fact::ADVANCED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // The growth belongs to this piece, by its uid, and not to the wearer. Each fact asks for 4
       // more agility with no cap here: ten steps ask for 40, beside the 220 the row starts with.
       return {RuleEffect::grow_item_stat(c.source_uid, stat::AGILITY.id(), r.n.a.value())};
     }},
    // GW004: shortens the wearer's own cooldown, whoever wears it
    {.id = "GW004",
     .quality = Grade::A,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.3, pool::ATTRIBUTE), increase(stat::AGILITY, 0.25, pool::ATTRIBUTE),
               flat(stat::ATK, 1050), flat(stat::AGILITY, 500), flat(stat::HP_MAX, 7000),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 18),
               increase(stat::MP_COST, -0.3, pool::COST).when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 12650},
     .n = {.a = num(2)},
     .facts = {fact::BATTLE_STARTED, fact::ACTION_USED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Rearms the piece for the new battle. Without it the flag set by the first attack would
       // still stand and the cooldown would be shortened in one battle only.
       if (f.kind == GameFact::BATTLE_STARTED) return {clear_flag(c, "first_attack")};
       // The category decides, not the outcome: any attack action of the wearer counts, hit or
       // miss, since no result is read here. Other actions return before the flag is set, so
       // opening with one of them does not spend the bonus.
       if (!f.subject.is_from(c.actor_id) || f.subject.category() != Id("attack") ||
           progress_flag(c, "first_attack"))
         return {};
       // The row holds a double while the cooldown change takes a whole number; 0 and 1000 are
       // passed as the bounds for the conversion. The row's 2 becomes -2 in the effect below.
       const int64_t spins = count_of(r.n.a.value(), 0, 1000);
       return {RuleEffect::progress(c.source_uid, Id("first_attack"), true),
               RuleEffect::change_cooldown(f.subject.action_id(), -spins, c.actor_id)};
     }},
    // GW005: the enemy's first action of each battle meets the homecoming guard
    {.id = "GW005",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::AGILITY, 0.45, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.4, pool::ATTRIBUTE),
               flat(stat::AGILITY, 900), flat(stat::STRENGTH, 500), flat(stat::HP_MAX, 24000),
               flat(stat::MP_MAX, 12000), flat(stat::EVADE_CHANCE, 0.1),
               increase(stat::RESOURCE_LOSS, -0.5, pool::DAMAGE_TAKEN)
                   .when(scope::NONCOMBAT)
                   .when(scope::EVENT_LOSSES)
                   .when(scope::HP_RESOURCE)},
     .shop = {.price = 45000},
     .n = {.a = pct(40), .b = pct(25)},
     .facts = {fact::ADVANCED, fact::BATTLE_STARTED, fact::ENEMY_ACTION_STARTED},
     .references = {CURRENT_ENEMY},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Both amounts are worked out before either effect is applied. With 1000 HP missing a step
       // restores 400, and with 600 still missing the next one restores 240, so the gain shrinks
       // as the wearer fills up. At full HP or MP the amount is 0.
       if (f.kind == GameFact::ADVANCED)
         return {recover(c, resource::HP, Numeric::product(r.n.a.value(), missing(c, quantity::MISSING_HP))),
                 recover(c, resource::MP, Numeric::product(r.n.a.value(), missing(c, quantity::MISSING_MP)))};
       // A battle start only rearms the guard; the protection waits for the enemy's action,
       // handled further down.
       if (f.kind == GameFact::BATTLE_STARTED) return {clear_flag(c, GW005_PROTECTED)};
       // Of the three kinds in .facts only ENEMY_ACTION_STARTED can get this far. The test repeats
       // the one in .hears, so the hook keeps to once a battle even when it is called without that
       // question.
       if (progress_flag(c, GW005_PROTECTED)) return {};
       EffectList effects{RuleEffect::progress(c.source_uid, GW005_PROTECTED.id(), true)};
       // The row keeps the reduction as a positive 25 percent; the minus sign here makes it lower
       // the damage taken.
       effects.push_back(RuleEffect::status(CURRENT_ENEMY, c.actor_id, Id("homeward"),
                                            {{"damage_taken", -r.n.b.value()}}));
       return effects;
     },
     // Only the first enemy action of a battle finds the flag clear.
     .hears =
         [](const Row&, const GameFact& f, const FactQuestion& q) {
           // Steps and battle starts must pass whatever the flag says. If a set flag silenced
           // BATTLE_STARTED as well, nothing would clear it again and the guard would work in one
           // battle only.
           return f.kind != GameFact::ENEMY_ACTION_STARTED || !progress_flag(q.progress, GW005_PROTECTED);
         },
     .react_reads_owner = true},
    // GW006: one fact per unit sold
    {.id = "GW006",
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::PURCHASE_DISCOUNT, 0.05).when(CONSUMABLE_PURCHASES), flat(stat::STRENGTH, 15),
               flat(stat::AGILITY, 15), flat(stat::INTELLIGENCE, 15)},
     .shop = {.price = 200},
     .n = {.a = num(10)},
     .facts = {fact::ITEM_SOLD},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // real_in yields a double, so the enum is cast to double for the comparison. Selling
       // equipment or any other kind ends here with no effect.
       if (real_in(f.data.get(), "item_kind") != static_cast<double>(ContentDefinition::Kind::CONSUMABLE)) return {};
       // The amount is fixed per fact, so selling three units of a consumable restores 10 MP three
       // times, 30 in all.
       return {recover(c, resource::MP, r.n.a.value())};
     }},
    // GW007: reading the gold makes the stats follow it
    {.id = "GW007",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1500), flat(stat::STRENGTH, 60), flat(stat::ARMOR, 15),
               increase(stat::GOLD_INCOME, 0.15, pool::ATTRIBUTE)},
     .shop = {.price = 880},
     .n = {.a = num(1000), .b = num(8)},
     .modifiers = [](const Row& r, const ModifierContext& c) -> std::vector<ValueModifier> {
       // Only full thousands count: 999 gold gives 0, and 3999 gives 3.
       const double thousands = std::floor(Numeric::normalized(c.gold() / r.n.a.value()));
       // The lower bound matters for negative gold, since floor rounds down: -500 gold would give
       // -1 and so a block of -8. With 3999 gold the result is 3 times 8, or 24.
       const double block = Numeric::product(std::max(0.0, thousands), r.n.b.value());
       // Both kinds of block get the whole amount; it is not split between them.
       return {ValueModifier::flat(stat::PHYSICAL_BLOCK_FLAT.id(), block),
               ValueModifier::flat(stat::MAGICAL_BLOCK_FLAT.id(), block)};
     }},
    // GW008: every normal-attack hit pays 1 % of the gold then left
    {.id = "GW008",
     .quality = Grade::B,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.15, pool::ATTRIBUTE),
               flat(stat::ATK, 400), flat(stat::STRENGTH, 180), flat(stat::PHYSICAL_PENETRATION_RATIO, 0.12),
               flat(stat::PHYSICAL_LIFESTEAL, 0.04)},
     .shop = {.price = 3390},
     .n = {.a = pct(1), .b = num(5)},
     .phases = {phase::ATTACK},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The phase is not limited to the wearer's attacks, so the actor is checked here. Leaving
       // without an adjustment also means that no gold is spent.
       if (!c.subject().is_from(c.actor_id) || !c.subject().normal_attack_effects()) return;
       // The hook only describes the trade and neither takes gold nor works out damage itself. The
       // share is of what is left: from 10000 gold the first hit pays 100 and the second 99.
       out.push_back(RuleAdjustment::spend_for_damage(names::GOLD, r.n.a.value(), r.n.b.value()));
     }},
    // GW009
    {.id = "GW009",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::STRENGTH, 0.2, pool::ATTRIBUTE), increase(stat::AGILITY, 0.2, pool::ATTRIBUTE),
               increase(stat::INTELLIGENCE, 0.2, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.3, pool::ATTRIBUTE),
               flat(stat::MP_MAX, 6000), increase(stat::GOLD_INCOME, 0.25, pool::ATTRIBUTE),
               increase(stat::SALE_PRICE, 0.2, pool::ATTRIBUTE), increase(stat::MANA_RECOVERY, 0.4, pool::RECOVERY),
               flat(stat::STRENGTH, 250), flat(stat::AGILITY, 250), flat(stat::INTELLIGENCE, 250)},
     .shop = {.price = 11500},
     .n = {.a = stat::MP_MAX * 0.25},
     .facts = {fact::ITEM_PURCHASED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // The row holds a term, not a number, so it is evaluated at the purchase and follows the
       // maximum MP of that moment: 12000 gives 3000. Neither the price nor the kind of item
       // bought plays a part.
       return {recover(c, resource::MP, r.n.a(c))};
     }},
    // GW010: the sold unit is gone before the fact, so selling this piece restores nothing
    {.id = "GW010",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::STRENGTH, 0.35, pool::ATTRIBUTE), increase(stat::AGILITY, 0.35, pool::ATTRIBUTE),
               increase(stat::INTELLIGENCE, 0.35, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.4, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 18000), flat(stat::MP_MAX, 10000), increase(stat::GOLD_INCOME, 0.4, pool::ATTRIBUTE),
               increase(stat::SALE_PRICE, 0.25, pool::ATTRIBUTE), increase(stat::HEALING, 0.5, pool::RECOVERY),
               flat(stat::MERCHANT_EXTRA_OFFERS, 3), flat(stat::STRENGTH, 500), flat(stat::AGILITY, 500),
               flat(stat::INTELLIGENCE, 500)},
     .shop = {.price = 45000},
     .n = {.a = quantity::MISSING_HP * 0.2},
     .facts = {fact::ITEM_SOLD},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // Evaluated anew for each sale: 5000 missing HP gives 1000, and a wearer at full HP gets 0.
       return {recover(c, resource::HP, r.n.a(c))};
     }},
    // GW011: every completed item use counts; a later one replaces the amount
    {.id = "GW011",
     .icon = "blades",
     .terms = {flat(stat::ATK, 35), flat(stat::MP_MAX, 150)},
     .shop = {.price = 220},
     .n = {.a = num(2)},
     .facts = {fact::ITEM_USE_FINISHED},
     .references = {NEXT_NORMAL},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // Built on the flat ATK that the build reports for this piece's uid, not on the wearer's
       // ATK stat: a figure of 50 gives 100 damage.
       const double damage = Numeric::product(r.n.a.value(), c.build->equipment_flat(stat::ATK.id(), c.source_uid));
       // The status carries the finished number. Equipment changed between the item use and the
       // normal attack does not alter an amount already stored.
       return status_on_owner(NEXT_NORMAL, c, "medicine_staff", {{"damage", damage}});
     }},
    // GW012
    {.id = "GW012",
     .quality = Grade::C,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::HP_MAX, 1200), increase(stat::HEALING, 0.3, pool::RECOVERY).when(scope::CONSUMABLES),
               flat(stat::HEALING, 80).when(scope::CONSUMABLES)},
     .shop = {.price = 800}},
    // GW013: never critical, never evaded, 0 without accessories
    {.id = "GW013",
     .quality = Grade::B,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::INTELLIGENCE, 0.15, pool::ATTRIBUTE),
               flat(stat::ATK, 350), flat(stat::INTELLIGENCE, 180), flat(stat::MAGICAL_PENETRATION_FLAT, 12),
               flat(stat::MP_MAX, 1800)},
     .shop = {.price = 3390},
     .n = {.a = num(120)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_normal_hit(f, c)) return {};
       // Counts accessories over the whole build, at the moment of the hit: three of them give 360
       // damage.
       const double worn = static_cast<double>(c.build->count_equipped(ItemCategory::ACCESSORY));
       // There is no early return for a count of 0, so the hit then still produces an effect, with
       // an amount of 0.
       return {additional_damage(c, f.subject.target_id(), Numeric::product(r.n.a.value(), worn),
                                 DamageType::MAGICAL, "gem_sword")};
     }},
    // GW014: of the overflow above the HP maximum
    {.id = "GW014",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.35, pool::ATTRIBUTE), increase(stat::INTELLIGENCE, 0.2, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 10000), flat(stat::ARMOR, 70), flat(stat::STRENGTH, 300),
               flat(stat::INTELLIGENCE, 250), increase(stat::HEALING, 0.4, pool::RECOVERY).when(scope::CONSUMABLES)},
     .shop = {.price = 11500},
     .n = {.a = pct(20)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       const ResourceFactView& got = f.resource_result();
       // All three must hold: the wearer received it, it was HP, and a consumable caused it. The
       // HP test also keeps the MP given below from triggering this hook again.
       if (!got.is_to(c.actor_id) || got.resource() != names::HP || got.reason() != Id("consumable")) return {};
       // A potion of 900 HP drunk with 400 missing overflows by 500 and gives 100 MP. A recovery
       // that fits gives 0.
       return {recover(c, resource::MP, Numeric::product(r.n.a.value(), got.overflow()))};
     }},
    // GW015: in battle only; applied also when the use restored no HP
    {.id = "GW015",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::ARMOR, 0.4, pool::ATTRIBUTE), flat(stat::HP_MAX, 24000), flat(stat::ARMOR, 120),
               flat(stat::INTELLIGENCE, 500), flat(stat::MP_MAX, 6000), increase(stat::HP_MAX, 0.6, pool::ATTRIBUTE),
               increase(stat::HEALING, 0.5, pool::RECOVERY).when(scope::CONSUMABLES),
               increase(stat::MANA_RECOVERY, 0.5, pool::RECOVERY).when(scope::CONSUMABLES)},
     .shop = {.price = 45000},
     .n = {.a = pct(20)},
     .facts = {fact::ITEM_USE_FINISHED},
     .references = {GUARD_STACK, PERIODIC_PROTECTION},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // An item used outside battle returns here, so neither status is put on.
       if (!f.subject.is_from(c.actor_id) || !c.battle_active) return {};
       // The base is the HP the fact reports as recovered: 600 gives a block of 120, which goes to
       // the physical and the magical side in full. With 0 HP recovered the block is 0 and both
       // statuses are still applied.
       const double block = Numeric::product(r.n.a.value(), real_in(f.data.get(), "hp_recovered"));
       EffectList effects = status_on_owner(GUARD_STACK, c, "holy_medicine",
                                     {{"physical_block_flat", block}, {"magical_block_flat", block}});
       // Takes no values, so unlike the guard this protection does not depend on how much was
       // healed.
       effects.push_back(RuleEffect::status(PERIODIC_PROTECTION, c.actor_id, Id("holy_medicine")));
       return effects;
     }},
    // GW016: any failed luck check of its wearer, those of the other pieces too
    {.id = "GW016",
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::HP_MAX, 300), flat(stat::LUCK, 1)},
     .shop = {.price = 200},
     .n = {.a = num(5)},
     .facts = {fact::LUCK_CHECKED},
     .references = {GUARD},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       const Value* success = f.data.find("success");
       // The order guards each read: the pointer is tested before is_bool, and the type before
       // as_bool. A fact without a boolean "success" counts as no failure and gives no guard.
       if (!f.subject.is_from(c.actor_id) || !success || !success->is_bool() || success->as_bool()) return {};
       return status_on_owner(GUARD, c, "lucky_button", {{"physical_block_flat", r.n.a.value()}});
     }},
    // GW017: bad luck sharpens the next attack
    {.id = "GW017",
     .quality = Grade::C,
     .icon = "blades",
     .terms = {flat(stat::ATK, 130), flat(stat::AGILITY, 70), flat(stat::LUCK, -2), flat(stat::CRIT_MULTIPLIER, 0.3),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 8)},
     .shop = {.price = 1010},
     .n = {.a = num(15)},
     .facts = {fact::ACTION_FINISHED},
     .references = {NEXT_ATTACK_CRIT},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // One critical among several hits is enough to rule the action out. An attack that missed
       // altogether has no criticals either and goes on to the check. The finished action is
       // needed, since only then is the count complete.
       if (!f.subject.is_from(c.actor_id) || f.subject.category() != Id("attack") || f.action().criticals() != 0)
         return {};
       // The first list is for a passed check and the second for a failed one. It is the failure
       // that grants the critical, so swapping the lists would turn the piece around.
       return {RuleEffect::luck_check(r.n.a.value(), Id("black_cat_lance"), {},
                                      status_on_owner(NEXT_ATTACK_CRIT, c, "black_cat_lance"))};
     }},
    // GW018: checked at every enemy action
    {.id = "GW018",
     .quality = Grade::B,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.25, pool::ATTRIBUTE), increase(stat::ARMOR, 0.2, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 4800), flat(stat::STRENGTH, 180), flat(stat::ARMOR, 40), flat(stat::LUCK, 1)},
     .shop = {.price = 3080},
     .n = {.a = num(10), .b = pct(30)},
     .facts = {fact::ENEMY_ACTION_STARTED},
     .references = {CURRENT_ENEMY},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // Only the success list is given, so a failed check has no result from this piece. No flag
       // is kept, unlike in GW005, so protection can come more than once in a battle.
       return {RuleEffect::luck_check(r.n.a.value(), Id("funeral_gown"),
                                      status_on_owner(CURRENT_ENEMY, c, "funeral_gown", {{"damage_taken", -r.n.b.value()}}))};
     }},
    // GW019: a preview never doubles and checks nothing
    {.id = "GW019",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::MP_MAX, 0.35, pool::ATTRIBUTE), increase(stat::INTELLIGENCE, 0.25, pool::ATTRIBUTE),
               flat(stat::INTELLIGENCE, 500), flat(stat::HP_MAX, 9000), flat(stat::MP_MAX, 6000),
               increase(stat::MANA_RECOVERY, 0.4, pool::RECOVERY), flat(stat::LUCK, 3)},
     .shop = {.price = 11500},
     .n = {.a = num(10), .b = num(2)},
     .phases = {phase::RECOVERY},
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // These tests stand before the luck check so that a recovery of HP, or one going to the
       // rival, does not cause a check at all.
       if (!c.subject().is_to(c.actor_id) || !prices(c, resource::MP)) return;
       // The answer is needed at once, because this hook changes a recovery still being worked out
       // and returns no effects. The other pieces hand a luck check back as an effect with its
       // outcomes attached.
       if (!c.luck_check(r.n.a.value(), Id("spring_spirit"))) return;
       // The factor of 2 applies to the recovery being adjusted and leaves no status behind: the
       // next recovery needs a check of its own.
       out.push_back(
           RuleAdjustment::term(ValueModifier::multiply(stat::MANA_RECOVERY.id(), r.n.b.value(), Id("spring_spirit"))));
     }},
    // GW020: a miss checks no luck at all
    {.id = "GW020",
     .quality = Grade::S,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.45, pool::ATTRIBUTE), increase(stat::AGILITY, 0.35, pool::ATTRIBUTE),
               flat(stat::ATK, 2600), flat(stat::AGILITY, 750), flat(stat::LUCK, 5),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 25), flat(stat::CRIT_CHANCE, 0.12),
               flat(stat::CRIT_MULTIPLIER, 0.7), flat(stat::MP_MAX, 6000)},
     .shop = {.price = 49500},
     .n = {.a = num(20), .b = stat::ATK * 5.0, .c = quantity::MISSING_MP * 0.2},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Returns before the luck check effect is built, so a miss gives neither the damage nor the
       // consolation MP.
       if (!own_normal_hit(f, c)) return {};
       // Both outcomes are priced now, before the check is decided. With 3000 ATK and 10000 MP
       // missing, success deals 15000 extra damage and failure restores 2000 MP; at full MP a
       // failure restores 0.
       return {RuleEffect::luck_check(
           r.n.a.value(), Id("gamblers_sword"),
           {additional_damage(c, f.subject.target_id(), r.n.b(c), DamageType::PHYSICAL, "gamblers_sword")},
           {recover(c, resource::MP, r.n.c(c))})};
     }},
};

}  // namespace

// The one name here with external linkage; the table and its helpers stay private to this unit.
void add(DefinitionTable& table) {
  // The whole array is handed over, so a new row in ROWS needs no change here.
  add_rows<ROWS>(table, Ladder::SERIES_EQUIPMENT);
}

}  // namespace wf::content::items_series_gw
