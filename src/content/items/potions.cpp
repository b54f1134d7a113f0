// Potions and battle consumables: recovery by a base and a share of the
// maximum, bottles that apply one status, and a few that cleanse, cut
// cooldowns or call a merchant. Only the player uses the battle ones, so they
// name "enemy" as their target.
#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"

namespace wf::content::items_potions {

namespace {

using Row = ConsumableRow;
using consumable::applying;
using consumable::recovery;

// Rows are built at compile time and hold names; a hook turns them into ids with id() when the
// dose is used.
constexpr Name ENEMY = "enemy";
constexpr Name HP = "hp";
constexpr Name MP = "mp";

// Set down on the table rather than drunk.
constexpr Row wooden(Row row) {
  // The row arrives by value, so these changes touch only a copy. That lets the helper wrap a
  // finished row inside the constant table, whether it was built by applying() or written out by
  // field.
  row.use_sound = "journey.object_contact";
  row.use_sound_role = "wood";
  return row;
}

// Sets the one shop field that a row built by applying() does not get from its arguments. Rows
// written out in full, such as P026, set spent directly beside their price.
constexpr Row spending(Row row, double spent) {
  row.shop.spent = spent;
  return row;
}

// Reads MP from the raw actor data instead of a typed record, so every step is checked. An unknown
// actor, an entry that is not a dictionary, a missing "mp" or a value that is not a number all
// give 0, and a drain computed from it is then 0 as well.
double current_mp(const RuleContext& c, Id actor) {
  const Value* entry = c.actors->find(actor);
  const Value* mp = entry && entry->is_dict() ? entry->as_dict().find("mp") : nullptr;
  return mp && mp->is_number() ? Numeric::normalized(mp->as_real()) : 0.0;
}

// Bound to the user on purpose; P032 strips a buff from the enemy and so calls the cleanse effect
// directly.
EffectRef cleanse_own(const RuleContext& c, Category category, int64_t number) {
  return RuleEffect::cleanse(c.actor_id, category.id(), number);
}

// P020: the bleeding keeps the amount read at the dose.
constexpr Row BLEEDING = [] {
  // Starts from the standard status row and replaces only n and the use hook. The hook still
  // relies on what applying() filled in: the first reference, the status target and its key. The
  // formula needs the context because it reads the user's stats: strength 100 and agility 50 give
  // 120 + 40 = 160, stored with the status as "amount".
  Row row = applying("P020", Grade::B, 360, "status.consumable.p020", "bleeding", ENEMY);
  row.n = {.a = stat::STRENGTH * 1.2 + stat::AGILITY * 0.8};
  row.used = [](const Row& r, const RuleContext& c) -> EffectList {
    return {RuleEffect::status(r.references[0].id(), r.status_on.id(), r.status_key.id(), {{"amount", r.n.a(c)}})};
  };
  return row;
}();

// P024: the drain resolves before the status.
constexpr Row SILENCING_ASH = [] {
  // Replacing the use hook drops the plain application of the status, so the new hook has to call
  // apply_status itself after the drain.
  Row row = wooden(applying("P024", Grade::A, 1000, "status.consumable.p024", "potion", ENEMY));
  row.n = {.a = pct(30)};
  row.used = [](const Row& r, const RuleContext& c) -> EffectList {
    ResourceRequest loss(Numeric::product(r.n.a.value(), current_mp(c, r.status_on.id())), MP.id(),
                         r.status_on.id());
    // Two actors are involved: the enemy, passed to the constructor, is the one who loses MP, and
    // the user is named here as the one who causes it.
    loss.actor_id = c.actor_id;
    // The amount is a positive number, so the operation is what makes it a loss. An enemy holding
    // 500 MP loses 150, a share of its current MP and not of its maximum.
    loss.operation = ResourceRequest::Operation::LOSE;
    loss.reason = Id("consumable");
    EffectList effects{RuleEffect::resource_change(loss)};
    for (EffectRef& effect : consumable::apply_status(r, c)) effects.push_back(std::move(effect));
    return effects;
  };
  return row;
}();

// Recovery rows add a base to a share of the maximum: P001 with 1000 maximum HP restores 250 + 100
// = 350. With two resources the formulas pair with them by position, so P011 at 1000 maximum HP
// and 500 maximum MP gives 680 HP and 160 MP. P026 and P029 share one cooldown hook and differ in
// n.a, which is 2 in the first and left unset in the second.
constexpr Row ROWS[] = {
    recovery("P001", Grade::D, 30, "vial_red", {HP}, num(250) + stat::HP_MAX * 0.1),
    recovery("P002", Grade::C, 110, "vial_red", {HP}, num(1000) + stat::HP_MAX * 0.15),
    recovery("P003", Grade::B, 320, "vial_red", {HP}, num(3500) + stat::HP_MAX * 0.2),
    recovery("P004", Grade::A, 900, "vial_red", {HP}, num(10000) + stat::HP_MAX * 0.35),
    recovery("P005", Grade::S, 2800, "vial_red", {HP}, stat::HP_MAX * 1.0),
    recovery("P006", Grade::D, 35, "vial_blue", {MP}, num(60) + stat::MP_MAX * 0.1),
    recovery("P007", Grade::C, 130, "vial_blue", {MP}, num(250) + stat::MP_MAX * 0.15),
    recovery("P008", Grade::B, 380, "vial_blue", {MP}, num(900) + stat::MP_MAX * 0.2),
    recovery("P009", Grade::A, 1050, "vial_blue", {MP}, num(2500) + stat::MP_MAX * 0.35),
    recovery("P010", Grade::S, 3200, "vial_blue", {MP}, stat::MP_MAX * 1.0),
    recovery("P011", Grade::C, 150, "vial", {HP, MP}, num(600) + stat::HP_MAX * 0.08, num(120) + stat::MP_MAX * 0.08),
    recovery("P012", Grade::B, 450, "vial", {HP, MP}, num(1800) + stat::HP_MAX * 0.15, num(500) + stat::MP_MAX * 0.15),
    recovery("P013", Grade::A, 1300, "vial", {HP, MP}, num(5000) + stat::HP_MAX * 0.25,
             num(1200) + stat::MP_MAX * 0.25),
    recovery("P014", Grade::S, 3600, "vial", {HP, MP}, stat::HP_MAX * 0.5, stat::MP_MAX * 0.5),
    wooden(applying("P015", Grade::D, 55, "status.consumable.p015", "potion")),
    applying("P016", Grade::C, 160, "status.consumable.p016", "potion"),
    applying("P017", Grade::C, 160, "status.consumable.p017", "potion"),
    wooden(applying("P018", Grade::C, 160, "status.consumable.p018", "potion")),
    wooden(applying("P019", Grade::B, 380, "status.consumable.p019", "potion")),
    BLEEDING,
    applying("P021", Grade::B, 350, "status.consumable.p021", "potion", ENEMY),
    applying("P022", Grade::B, 420, "status.consumable.p022", "potion"),
    applying("P023", Grade::A, 1100, "status.consumable.p023", "potion"),
    SILENCING_ASH,
    // P025: the cleansing comes before the healing
    {.id = "P025", .quality = Grade::A, .icon = "book", .recovers = {HP}, .shop = {.price = 1000},
     .n = {.a = stat::HP_MAX * 0.15},
     .used = [](const Row& r, const RuleContext& c) -> EffectList {
       // The list starts with the cleansing so that the recovery effects can only be appended
       // behind it. At 2000 maximum HP the healing is 300.
       EffectList effects{cleanse_own(c, category::PERIODIC_DAMAGE, -1)};
       for (EffectRef& effect : consumable::recover_each(r, c)) effects.push_back(std::move(effect));
       return effects;
     }},
    // P026
    wooden({.id = "P026", .quality = Grade::A, .icon = "vial", .outside_battle = false,
            .shop = {.price = 1400, .spent = 2500}, .n = {.a = num(2)}, .used = consumable::cut_cooldowns}),
    applying("P027", Grade::S, 3600, "status.consumable.p027", "potion"),
    applying("P028", Grade::S, 3600, "status.consumable.p028", "potion"),
    // P029: every cooldown it sees ends
    wooden({.id = "P029", .quality = Grade::S, .icon = "vial", .outside_battle = false, .shop = {.price = 4800},
            .used = consumable::cut_cooldowns}),
    applying("P030", Grade::S, 4000, "status.consumable.p030", "potion"),
    // P031: the healing comes before the cleansing
    wooden({.id = "P031", .quality = Grade::D, .icon = "book", .recovers = {HP}, .shop = {.price = 45},
            .n = {.a = num(150)},
            .used = [](const Row& r, const RuleContext& c) -> EffectList {
              // Since healing leads here, the list from recover_each is extended directly, with no
              // need to move its effects into another. The amount is a flat 150, whatever the
              // maximum.
              EffectList effects = consumable::recover_each(r, c);
              effects.push_back(cleanse_own(c, category::PERIODIC_DAMAGE, 1));
              return effects;
            }}),
    // P032
    wooden({.id = "P032", .quality = Grade::B, .icon = "book", .outside_battle = false, .shop = {.price = 380},
            .used = [](const Row&, const RuleContext&) -> EffectList {
              // Needs nothing from the context: the target is the fixed enemy name, and the row is
              // barred outside battle, where that name would have no one to stand for.
              return {RuleEffect::cleanse(ENEMY.id(), category::TEMPORARY_BUFF.id(), 1)};
            }}),
    // P033: read outside battle only
    {.id = "P033", .quality = Grade::A, .icon = "book", .in_battle = false, .use_sound = "ui.page_turn",
     .shop = {.price = 1600, .spent = 2500},
     .used = [](const Row&, const RuleContext&) -> EffectList { return {RuleEffect::summon_random_merchant()}; }},
    spending(applying("P034", Grade::A, 1100, "status.consumable.free_magic", "free_magic"), 2500),
    applying("P035", Grade::A, 1200, "status.consumable.p035", "potion"),
    applying("P036", Grade::A, 1500, "status.consumable.p036", "potion"),
};

}  // namespace

// BLEEDING and SILENCING_ASH are copied into ROWS at compile time, so they must be defined above
// it. All rows, theirs included, go onto the one potion ladder.
void add(DefinitionTable& table) {
  add_rows<ROWS>(table, Ladder::POTIONS);
}

}  // namespace wf::content::items_potions
