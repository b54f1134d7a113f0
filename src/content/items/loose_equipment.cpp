// Equipment outside the series: what characters start with, two special
// pieces, and the roadside rewards. Most are plain terms; the reactions read
// the fact's actor and target against the wearer, so they hold for the rival too.
#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"

namespace wf::content::items_loose_equipment {

namespace {

using Category = EquipmentRow::Category;
using Row = EquipmentRow;

// These ids serve twice, in a row's .references and in the effect its reaction returns. Sharing
// one constant keeps the declared status and the applied one the same.
constexpr StatusId STUNNED = "status.stunned";
constexpr StatusId VALKYRIE_WARD = "status.roadside.valkyrie_ward";
constexpr StatusId NEXT_ATTACK_CRITICAL = "status.mechanism.next_attack_critical";

// Starting items: no shop, bought back for a token sum.
constexpr ShopRow STARTING = {.sale = 5};

// Builds a recovery sized by the owner's maximum and not by what is missing: a share of 0.12 with
// 2000 maximum MP asks for 240. The receiver is always c.actor_id, so it can't be used to give to
// a target.
EffectRef share_of_max(const RuleContext& c, Name resource, double share) {
  return RuleEffect::resource_change(ResourceRequest::fraction_of_max(share, resource.id(), c.actor_id));
}

// For BATTLE_ENDED facts. A winner that is absent or not a string counts as no win, so a battle
// without a victor pays nothing. The type test must stay ahead of as_id.
bool won_by_owner(const GameFact& fact, const RuleContext& c) {
  const Value* winner = fact.data.find("winner");
  return winner && winner->is_string() && winner->as_id() == c.actor_id;
}

// Designated initializers have to follow the field order of EquipmentRow, so a new field goes in
// its declared place. The reactions capture nothing and read their numbers from the row through
// r.n, which makes .n the one place to tune them.
constexpr Row STARTING_ROWS[] = {
    // item.apprentice_staff
    {.id = "item.apprentice_staff",
     .icon = "staff",
     .terms = {flat(stat::ATK, 2), flat(stat::INTELLIGENCE, 4)},
     .shop = STARTING},
    // item.clockmaker_watch
    {.id = "item.clockmaker_watch",
     .category = Category::ACCESSORY,
     .icon = "hourglass",
     .terms = {flat(stat::MP_MAX, 20), flat(stat::INTELLIGENCE, 2)},
     .shop = STARTING},
    // item.cursed_knight_hand: the roll only for the owner's hits
    {.id = "item.cursed_knight_hand",
     .quality = Grade::A,
     .icon = "weapon",
     .terms = {increase(stat::ATK, 0.5, pool::ATTRIBUTE)},
     .shop = {.price = 16000},
     .random_grant = false,
     .n = {.a = pct(10)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {STUNNED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Order matters: f.attack() is read only once is_attack has held. Attacks by others and the
       // owner's misses end here.
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_attack() || !f.attack().hit()) return {};
       // Rolling last means an attack that could never stun uses up no roll. pct(10) stuns on
       // about one hit in ten.
       if (!c.roll(r.n.a.value())) return {};
       // The stun goes to whoever was struck, not to the wearer.
       return {RuleEffect::status(STUNNED.id(), f.subject.target_id(), Id("stun"))};
     }},
    // item.living_armor_shell
    {.id = "item.living_armor_shell",
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::ARMOR, 8), flat(stat::HP_MAX, 20)},
     .shop = STARTING},
    // item.lucky_grass_shoes
    {.id = "item.lucky_grass_shoes",
     .category = Category::ACCESSORY,
     .icon = "boots",
     .shop = {.price = 200, .stock = 1, .stage = 1},
     .n = {.a = num(30)},
     .facts = {fact::ADVANCED},
     .react = [](const Row& r, const GameFact&, const RuleContext&) -> EffectList {
       // Pays a flat 30 experience for every ADVANCED fact it receives; there is no further
       // condition.
       return {RuleEffect::experience(r.n.a.value())};
     }},
    // item.travel_iron_sword
    {.id = "item.travel_iron_sword", .icon = "sword", .terms = {flat(stat::ATK, 8)}, .shop = STARTING},
    // item.travel_short_bow
    {.id = "item.travel_short_bow", .icon = "blades", .terms = {flat(stat::ATK, 8)}, .shop = STARTING},
};

// Roadside rewards come only from the events that name them.
constexpr Row ROADSIDE_ROWS[] = {
    // item.roadside.abyss_reliquary: the growth stays when it is taken off
    {.id = "item.roadside.abyss_reliquary",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "book",
     .terms = {increase(stat::INTELLIGENCE, 0.3, pool::ATTRIBUTE),
               increase(stat::MP_MAX, 0.35, pool::ATTRIBUTE), flat(stat::INTELLIGENCE, 260),
               flat(stat::MP_MAX, 1800), flat(stat::MAGICAL_PENETRATION_RATIO, 0.12)},
     .random_grant = false,
     .n = {.a = pct(12), .b = num(20)},
     .facts = {fact::ADVANCED, fact::BATTLE_ENDED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The row listens to two facts, so the kind decides. Advancing must return here, since the
       // code after it expects a battle's result. It uses .a, the win uses .b.
       if (f.kind == GameFact::ADVANCED) return {share_of_max(c, "mp", r.n.a.value())};
       if (!won_by_owner(f, c)) return {};
       // Adds 20 to maximum MP for each win. As the recovery on advancing is a share of that
       // maximum, wins make later recoveries larger too.
       return {RuleEffect::grow(stat::MP_MAX.id(), r.n.b.value())};
     }},
    // item.roadside.deer_boots
    {.id = "item.roadside.deer_boots",
     .category = Category::ACCESSORY,
     .icon = "boots",
     .terms = {flat(stat::AGILITY, 12), flat(stat::EVADE_CHANCE, 0.03)},
     .random_grant = false,
     .n = {.a = pct(3)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Only attacks aimed at the wearer count, so an opponent dodging the wearer's own attack
       // gives nothing. With 1000 maximum MP, each dodge asks for 30.
       if (!f.subject.is_to(c.actor_id) || !f.attack().evaded()) return {};
       return {share_of_max(c, "mp", r.n.a.value())};
     }},
    // item.roadside.mithril_pearl: from what the heal really gave
    {.id = "item.roadside.mithril_pearl",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::MP_MAX, 0.25, pool::ATTRIBUTE),
               increase(stat::INTELLIGENCE, 0.15, pool::ATTRIBUTE), flat(stat::MP_MAX, 450),
               flat(stat::MAGICAL_BLOCK_FLAT, 45), flat(stat::INTELLIGENCE, 55)},
     .random_grant = false,
     .n = {.a = pct(15)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       const ResourceFactView& healed = f.resource_result();
       // The HP test also stops a loop: the MP handed out below is a recovery as well, and would
       // otherwise set off this reaction again.
       if (!healed.is_to(c.actor_id) || healed.resource() != names::HP) return {};
       // Works on actual(), not the amount requested. A heal of 500 on a wearer missing 200 HP
       // counts as 200 and yields 30 MP.
       return {recover(c, resource::MP, Numeric::product(r.n.a.value(), healed.actual()))};
     }},
    // item.roadside.ruby_greatsword: a hit that took HP, so a blow a shield swallowed gives nothing
    {.id = "item.roadside.ruby_greatsword",
     .quality = Grade::C,
     .icon = "sword",
     .terms = {flat(stat::ATK, 180), flat(stat::STRENGTH, 40), flat(stat::CRIT_MULTIPLIER, 0.2)},
     .random_grant = false,
     .n = {.a = pct(2)},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Asks for the wearer's damage and a critical, but not for a particular kind of delivery,
       // so any critical damage fact of the wearer qualifies. Several in one action each pay 2% of
       // maximum MP.
       if (!f.subject.is_from(c.actor_id) || !f.subject.critical()) return {};
       return {share_of_max(c, "mp", r.n.a.value())};
     }},
    // item.roadside.silver_lantern
    {.id = "item.roadside.silver_lantern",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "staff",
     .terms = {increase(stat::INTELLIGENCE, 0.2, pool::ATTRIBUTE),
               increase(stat::MP_MAX, 0.2, pool::ATTRIBUTE), flat(stat::INTELLIGENCE, 70),
               flat(stat::MP_REGENERATION, 12), flat(stat::MAGICAL_BLOCK_FLAT, 50)},
     .random_grant = false,
     .n = {.a = num(1)},
     .facts = {fact::BATTLE_STARTED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // The cleanse takes a whole count, so the cast drops any fraction in .a; a value below 1
       // would remove nothing.
       return {RuleEffect::cleanse(c.actor_id, Id("debuff"), static_cast<int64_t>(r.n.a.value()))};
     }},
    // item.roadside.star_ring
    {.id = "item.roadside.star_ring",
     .quality = Grade::C,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::INTELLIGENCE, 18), flat(stat::MP_MAX, 100)},
     .random_grant = false,
     .n = {.a = pct(20)},
     .facts = {fact::BATTLE_STARTED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // A wearer with 600 maximum MP asks for 120 as the battle opens, whatever MP is left.
       return {share_of_max(c, "mp", r.n.a.value())};
     }},
    // item.roadside.swordsman_ring
    {.id = "item.roadside.swordsman_ring",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), flat(stat::ATK, 300), flat(stat::CRIT_CHANCE, 0.06),
               flat(stat::PHYSICAL_PENETRATION_RATIO, 0.08)},
     .random_grant = false,
     .facts = {fact::BATTLE_STARTED},
     .references = {NEXT_ATTACK_CRITICAL},
     .react = [](const Row&, const GameFact&, const RuleContext& c) -> EffectList {
       // The row only puts the status on its wearer. What the status does is defined under its own
       // id, which is why there is no .n here.
       return {RuleEffect::status(NEXT_ATTACK_CRITICAL.id(), c.actor_id, Id("opening"))};
     }},
    // item.roadside.valkyrie_mail
    {.id = "item.roadside.valkyrie_mail",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.45, pool::ATTRIBUTE), increase(stat::ARMOR, 0.4, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 9000), flat(stat::ARMOR, 700), flat(stat::STRENGTH, 600),
               flat(stat::AGILITY, 600), flat(stat::INTELLIGENCE, 600),
               flat(stat::ABSOLUTE_DAMAGE_REDUCTION, 0.12)},
     .random_grant = false,
     .n = {.a = pct(15)},
     .facts = {fact::BATTLE_STARTED, fact::BATTLE_ENDED},
     .references = {VALKYRIE_WARD},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The opening ward must be handled first: won_by_owner looks for a winner, which belongs to
       // the end of a battle.
       if (f.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::status(VALKYRIE_WARD.id(), c.actor_id, Id("opening"))};
       // Reached only for BATTLE_ENDED; a loss or a battle with no winner restores nothing.
       if (!won_by_owner(f, c)) return {};
       // With 20000 maximum HP, a win asks for 3000.
       return {share_of_max(c, "hp", r.n.a.value())};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  // No ladder is passed, so each starting row has to state its own .shop, as all of them do.
  add_rows<STARTING_ROWS>(table);
  // The roadside rows state no .shop and lean on this ladder instead. A row moved between the two
  // tables must gain or lose its shop terms accordingly.
  add_rows<ROADSIDE_ROWS>(table, Ladder::ROADSIDE_EQUIPMENT);
}

}  // namespace wf::content::items_loose_equipment
