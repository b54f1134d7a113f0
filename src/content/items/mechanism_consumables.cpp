// Consumables whose dose is a mechanism rather than an amount: devouring or
// copying a piece, forgetting, growth without levels, cooldowns, swaps and
// burnout; the roadside gifts that grow or level their user; and the three
// special ones, among them the cross that revives its carrier.
#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "model/records/build_snapshot.h"

namespace wf::content::items_mechanism_consumables {

namespace {

using Row = ConsumableRow;
using Target = ConsumableRow::Target;

// Soul exchange's row uses this constant twice, in its references and in the status effect it
// returns, so the status it announces and the status it applies stay the same.
constexpr StatusId SOUL_EXCHANGE = "status.mechanism.soul_exchange";
// Shared by the dried fruit and the star cup, which each grow every stat listed here. Adding or
// dropping an entry changes both items.
constexpr Stat PRIMARY[] = {stat::STRENGTH, stat::AGILITY, stat::INTELLIGENCE};

// Reads the amount without a rule context, so it suits rows whose number is a plain num(...), not
// a formula over stats. The cast cuts toward zero: 3 stays 3, and 2.9 would become 2.
int64_t count(const Formula& formula) {
  return static_cast<int64_t>(formula.value());
}

// The user is both the one filled and, through by(), the one who causes it. The request carries no
// amount, so its place in an effect list matters: an effect that raises the maximum has to stand
// before it.
EffectRef fill(const RuleContext& c, Name resource) {
  return RuleEffect::resource_change(ResourceRequest::fill(resource.id(), c.actor_id).by(c.actor_id));
}

// The hooks capture nothing: amounts come from the row's n, and the user, opponent and chosen
// piece from the context. A use hook changes nothing itself but returns effects in the order they
// are meant to happen. Where a dose could be pointless, as with no removable talent or at level 1,
// an available hook answers that beforehand.
constexpr Row MECHANISM_ROWS[] = {
    // item.mechanism.burnout_potion: only the user's own periodic damage burns out
    {.id = "item.mechanism.burnout_potion",
     .quality = Grade::B,
     .icon = "vial",
     .outside_battle = false,
     .shop = {.price = 3200},
     .used = [](const Row&, const RuleContext& c) -> EffectList {
       // The user's id goes first and the opponent's second. The order decides whose periodic
       // damage burns out, so the two must not be swapped.
       return {RuleEffect::exhaust_periodic(c.actor_id, c.opponent_id)};
     }},
    // item.mechanism.forgetting_spring
    {.id = "item.mechanism.forgetting_spring",
     .quality = Grade::B,
     .icon = "vial",
     .shop = {.price = 3000},
     .n = {.a = num(3)},
     .used = [](const Row& r, const RuleContext&) -> EffectList {
       // The three draws are handed to the removal as its own follow-up list, not placed beside it
       // in the returned list, which ties them to the talent being given up.
       return {RuleEffect::remove_random(static_cast<int>(ContentDefinition::Kind::TALENT),
                                         {RuleEffect::draw_chances(count(r.n.a))})};
     },
     .available = [](const Row&, const RuleContext& c) { return !c.build->removable_talents->empty(); }},
    // item.mechanism.gluttony_potion
    {.id = "item.mechanism.gluttony_potion",
     .quality = Grade::A,
     .icon = "vial",
     .target = Target::EQUIPMENT,
     .shop = {.price = 16000},
     .n = {.a = pct(20)},
     .used = [](const Row& r, const RuleContext& c) -> EffectList {
       // The piece is the one chosen for this dose, which is why the row needs Target::EQUIPMENT.
       // The second argument is the 20 percent set in n.a.
       return {RuleEffect::consume_equipment(c.item_target_uid, r.n.a.value())};
     }},
    // item.mechanism.joshuas_watch: every stat gained stays
    {.id = "item.mechanism.joshuas_watch",
     .quality = Grade::S,
     .icon = "hourglass",
     .used = [](const Row&, const RuleContext&) -> EffectList { return {RuleEffect::reset_level()}; },
     .available = [](const Row&, const RuleContext& c) { return c.level > 1; }},
    // item.mechanism.lost_decade
    {.id = "item.mechanism.lost_decade",
     .quality = Grade::A,
     .icon = "hourglass",
     .on_claim = true,
     .shop = {.price = 12000},
     .n = {.a = num(10)},
     .used = [](const Row& r, const RuleContext&) -> EffectList {
       // Asks for ten levels' worth of growth through grant_growth, where the inheritance crystal
       // uses change_level, so the level itself is not part of the request.
       return {RuleEffect::grant_growth(count(r.n.a))};
     }},
    // item.mechanism.mana_siphon_bottle
    {.id = "item.mechanism.mana_siphon_bottle",
     .quality = Grade::C,
     .icon = "vial",
     .outside_battle = false,
     .shop = {.price = 900},
     .used = [](const Row&, const RuleContext& c) -> EffectList {
       return {RuleEffect::exchange_resource(names::MP, c.actor_id, c.opponent_id)};
     }},
    // item.mechanism.scapegoat
    {.id = "item.mechanism.scapegoat",
     .quality = Grade::B,
     .icon = "scrolls",
     .outside_battle = false,
     .shop = {.price = 2800},
     .used = [](const Row&, const RuleContext& c) -> EffectList {
       // Giver first, receiver second: the user's debuffs go to the opponent. Swapped ids would
       // pull the opponent's debuffs onto the user.
       return {RuleEffect::transfer_statuses(c.actor_id, c.opponent_id, Id("debuff"))};
     }},
    // item.mechanism.soul_exchange
    {.id = "item.mechanism.soul_exchange",
     .quality = Grade::C,
     .icon = "vial",
     .outside_battle = false,
     .shop = {.price = 1000},
     .references = {SOUL_EXCHANGE},
     .used = [](const Row&, const RuleContext& c) -> EffectList {
       return {RuleEffect::status(SOUL_EXCHANGE, c.actor_id, Id("soul_exchange"))};
     }},
    // item.mechanism.time_sand: the user's own cooldowns, not the player's table
    {.id = "item.mechanism.time_sand",
     .quality = Grade::C,
     .icon = "hourglass",
     .outside_battle = false,
     .shop = {.price = 800},
     .used = [](const Row&, const RuleContext& c) -> EffectList {
       EffectList effects;
       // Walks the user's equipped loadout only, and looks each entry up in the cooldown table
       // that the context supplies.
       for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout) {
         const auto left = static_cast<int64_t>(remaining_cooldown(*c.cooldowns, entry.id));
         // The change is relative, so taking away exactly what is left brings the entry to zero: 3
         // left gives a change of -3. Entries that are already ready add no effect, and with
         // nothing cooling the returned list is empty.
         if (left > 0) effects.push_back(RuleEffect::change_cooldown(entry.id, -left, c.actor_id));
       }
       return effects;
     }},
    // item.mechanism.world_tree_amber: the copy keeps the piece's record
    {.id = "item.mechanism.world_tree_amber",
     .quality = Grade::S,
     .icon = "ring",
     .target = Target::EQUIPMENT,
     .used = [](const Row&, const RuleContext& c) -> EffectList {
       return {RuleEffect::copy_item(c.item_target_uid)};
     }},
};

// Roadside gifts come only from the events that name them.
constexpr Row ROADSIDE_ROWS[] = {
    // item.roadside.divine_manastone: fills up to the grown maximum
    {.id = "item.roadside.divine_manastone",
     .quality = Grade::A,
     .icon = "book",
     .use_sound = "magic.restore",
     .random_grant = false,
     .n = {.a = num(1500)},
     .used = [](const Row& r, const RuleContext& c) -> EffectList {
       // Growth has to precede the fill. With a maximum of 4000 and no other bonuses, the user
       // ends at 5500 MP; in the opposite order the fill would stop at 4000.
       return {RuleEffect::grow(stat::MP_MAX.id(), r.n.a.value()), fill(c, "mp")};
     }},
    // item.roadside.dried_fruit
    {.id = "item.roadside.dried_fruit",
     .quality = Grade::B,
     .icon = "book",
     .use_sound = "magic.restore",
     .random_grant = false,
     .n = {.a = num(60)},
     .used = [](const Row& r, const RuleContext&) -> EffectList {
       EffectList effects;
       // Every primary stat gets the full amount, which is not split between them: 60 each, 180 in
       // total.
       for (const Stat& primary : PRIMARY) effects.push_back(RuleEffect::grow(primary.id(), r.n.a.value()));
       return effects;
     }},
    // item.roadside.inheritance_crystal
    {.id = "item.roadside.inheritance_crystal",
     .quality = Grade::A,
     .icon = "book",
     .on_claim = true,
     .use_sound = "magic.restore",
     .random_grant = false,
     .n = {.a = num(1)},
     .used = [](const Row& r, const RuleContext&) -> EffectList {
       return {RuleEffect::change_level(count(r.n.a))};
     }},
    // item.roadside.star_core: the levels come first, so the fills reach the raised maxima
    {.id = "item.roadside.star_core",
     .quality = Grade::S,
     .icon = "book",
     .use_sound = "magic.restore",
     .random_grant = false,
     .n = {.a = num(2), .b = num(3)},
     .used = [](const Row& r, const RuleContext& c) -> EffectList {
       // The two numbers are of different kinds: a is 2 levels and goes through count() to become
       // whole, while b is 3 points of luck and stays a real number for grow().
       return {RuleEffect::change_level(count(r.n.a)), RuleEffect::grow(stat::LUCK.id(), r.n.b.value()),
               fill(c, "hp"), fill(c, "mp")};
     }},
};

// The cross has no use hook and works only through its DEATH phase hook, which adds the revival
// without a condition of its own. The other two rows are ordinary doses with use hooks.
constexpr Row SPECIAL_ROWS[] = {
    // item.silver_cross: owned, never used; a death spends one of the stack
    {.id = "item.silver_cross",
     .icon = "ring",
     .passive = true,
     .phases = {phase::DEATH},
     .before = [](const Row&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::resurrect()); }},
    // item.special.sprite_gift
    {.id = "item.special.sprite_gift",
     .quality = Grade::A,
     .icon = "star",
     .use_sound = "magic.restore",
     .random_grant = false,
     .n = {.a = num(2)},
     .used = [](const Row& r, const RuleContext&) -> EffectList {
       return {RuleEffect::draw_chances(count(r.n.a))};
     }},
    // item.special.star_cup: sold only through the offers of a source
    {.id = "item.special.star_cup",
     .quality = Grade::S,
     .icon = "ring",
     .on_claim = true,
     .shop = {.price = 100000, .unsellable = true},
     .random_grant = false,
     .random_sale = false,
     .n = {.a = pct(10)},
     .used = [](const Row& r, const RuleContext& c) -> EffectList {
       EffectList effects;
       // Each share is taken from the stats in the context while the list is still being built,
       // before any growth is applied, so one stat's gain cannot feed the next. A strength of 200
       // grows by 20 and an agility of 150 by 15, whatever their order in PRIMARY.
       for (const Stat& primary : PRIMARY)
         effects.push_back(
             RuleEffect::grow(primary.id(), Numeric::product(r.n.a.value(), c.stats->get(primary.id()))));
       return effects;
     }},
};

}  // namespace

// The tables are template arguments, so they must remain constants with static storage. The
// mechanism and roadside rows are each registered with a ladder, the special rows without one; a
// row moved between tables therefore changes its ladder too.
void add(DefinitionTable& table) {
  add_rows<MECHANISM_ROWS>(table, Ladder::MECHANISM_CONSUMABLES);
  add_rows<ROADSIDE_ROWS>(table, Ladder::ROADSIDE_CONSUMABLES);
  add_rows<SPECIAL_ROWS>(table);
}

}  // namespace wf::content::items_mechanism_consumables
