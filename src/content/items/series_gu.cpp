// The GU series: ten accessories (GUA), ten armours (GUD) and ten weapons
// (GUW), two per grade. They lean on the loadout's action categories, on
// alternating between them, on the enemy's actions and on recovery; every
// hook compares facts and queries with its wearer, so the rival wears them alike.
#include <algorithm>
#include <vector>

#include "content/items/items.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/item_rows.h"
#include "model/records/build_snapshot.h"
#include "model/values/attribute_conversion.h"

namespace wf::content::items_series_gu {

namespace {

using Category = EquipmentRow::Category;
using Row = EquipmentRow;

// Each status here is applied by at least one row's react hook, and the rows that apply it also
// list it in .references. Keep the two in step when a hook starts or stops using a status.
constexpr StatusId DEBUFF = "status.equipment.debuff";
constexpr StatusId GUARD_STACK = "status.action.guard_stack";
constexpr StatusId TEMPORARY = "status.equipment.temporary";
constexpr StatusId TWO_ACTIONS = "status.equipment.two_actions";
constexpr StatusId PREP_ATTACK = "status.action.prep_attack";
constexpr StatusId PREP_MAGIC = "status.action.prep_magic";

// Builds an effect instead of writing, because the context is const: the new value exists once the
// returned list has been applied, not while the hook is still running. It is filed under
// source_uid, so the memory belongs to the item that set it. The react hooks write with a key text
// that the before hooks of the same row read back, so both spellings must match.
EffectRef remember(const RuleContext& c, Name key, Value value) {
  return RuleEffect::progress(c.source_uid, key.id(), std::move(value));
}

// A remembered name: empty when never set or not a text.
Id progress_name(const ContentContext& c, Name key) {
  // The lookup gives a pointer that is null for an unknown key, and the text test comes before
  // as_id. Both failures end in an empty Id, so callers need no null handling of their own.
  const Value* value = c.progress().find(key.text);
  return value && value->is_string() ? value->as_id() : Id();
}

// A value that is not a bool reads as false. The type test comes first, so as_bool is reached only
// for a real bool.
bool query_flag(const AdjustmentContext& c, const char* key) {
  const Value& value = c.query().get(Id(key));
  return value.is_bool() && value.as_bool();
}

// An empty Id matches neither name, so GUW003 can pass a remembered category straight in without
// asking first whether one was stored.
bool attack_or_magic(Id category) {
  return category == Id("attack") || category == Id("magic");
}

// A row is plain data plus optional hooks. The facts list names what react answers to, the phases
// list names where before may add terms, and .n holds the tunable numbers that hooks read through
// r. The hooks capture nothing, so anything that must last from one call to the next goes through
// remember and is read back from progress. Designated initialisers must keep the order in which
// the fields are declared. Weapon rows leave .category out and so take its default.
constexpr Row ROWS[] = {
    // GUA001
    {.id = "GUA001", .category = Category::ACCESSORY, .icon = "ring",
     .terms = {flat(stat::STRENGTH, 30), flat(stat::MP_MAX, 150)}, .shop = {.price = 190}},
    // GUA002: only the first direct attack of each enemy action, hit or missed
    {.id = "GUA002",
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::AGILITY, 30), flat(stat::HP_MAX, 300)},
     .shop = {.price = 200},
     .n = {.a = pct(3)},
     .facts = {fact::ENEMY_ACTION_STARTED, fact::ATTACK_RESOLVED},
     .phases = {phase::ATTACK},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // A new enemy action clears the mark, which makes the evasion bonus available again.
       if (f.kind == GameFact::ENEMY_ACTION_STARTED) return {remember(c, "attempted", false)};
       // Attacks on someone else and indirect ones do not use up the bonus. The outcome is not
       // looked at, so a miss marks the attempt just as a hit does.
       if (!f.subject.is_to(c.actor_id) || !f.subject.is_direct()) return {};
       return {remember(c, "attempted", true)};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The mark is set by the resolved attack, after this phase has read it. With three direct
       // attacks in one enemy action, the first sees no mark and gets the 3 percent evasion, while
       // the second and third find it set and get nothing.
       if (!aimed_at_owner(c) || !c.subject().is_direct() || progress_flag(c, "attempted")) return;
       out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::EVADE_CHANCE.id(), r.n.a.value())));
     }},
    // GUA003: of the HP missing after the critical hit
    {.id = "GUA003",
     .quality = Grade::C,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::STRENGTH, 65), flat(stat::INTELLIGENCE, 65), increase(stat::HEALING, 0.2, pool::RECOVERY)},
     .shop = {.price = 760},
     .n = {.a = quantity::MISSING_HP * 0.1},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // There is no test for directness, so a critical from an indirect source heals as well, as
       // long as the wearer is the one struck.
       if (!f.subject.is_to(c.actor_id) || !f.subject.critical()) return {};
       // The quantity is evaluated against the context of this fact, not fixed beforehand. A
       // wearer at 400 of 1000 HP misses 600, so 60 is passed to recover.
       return {recover(c, resource::HP, r.n.a(c))};
     }},
    // GUA004: several actions of one category count once
    {.id = "GUA004",
     .quality = Grade::C,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {flat(stat::MP_MAX, 600), flat(stat::STRENGTH, 40), flat(stat::AGILITY, 40), flat(stat::INTELLIGENCE, 40)},
     .shop = {.price = 800},
     .n = {.a = num(3), .b = pct(15)},
     .modifiers = [](const Row& r, const ModifierContext& c) -> std::vector<ValueModifier> {
       std::vector<Id> kinds;
       // Collects each category once by searching the list before adding. A loadout of attack,
       // attack, magic and defense gives three kinds, which just reaches the threshold of three;
       // attack, attack, magic and magic gives two and earns nothing.
       for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout)
         if (std::find(kinds.begin(), kinds.end(), entry.category) == kinds.end()) kinds.push_back(entry.category);
       // The count is cast because the threshold is kept as a real number. The test is "fewer
       // than", so exactly three kinds qualify, and further kinds do not raise the bonus.
       if (static_cast<double>(kinds.size()) < r.n.a.value()) return {};
       return {ValueModifier::pool_increase(stat::MANA_RECOVERY.id(), r.n.b.value(), pool::RECOVERY.id())};
     }},
    // GUA005: a hit that took no HP leaves the remembered type as it was
    {.id = "GUA005",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::STRENGTH, 0.15, pool::ATTRIBUTE), increase(stat::AGILITY, 0.15, pool::ATTRIBUTE),
               increase(stat::INTELLIGENCE, 0.15, pool::ATTRIBUTE), flat(stat::PHYSICAL_PENETRATION_FLAT, 12),
               flat(stat::MAGICAL_PENETRATION_FLAT, 12), flat(stat::STRENGTH, 120), flat(stat::AGILITY, 120),
               flat(stat::INTELLIGENCE, 120)},
     .shop = {.price = 2800},
     .n = {.a = num(10)},
     .facts = {fact::BATTLE_STARTED, fact::DAMAGE_DEALT},
     .phases = {phase::ATTACK},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // Overwritten at the start so that the type from an earlier battle cannot decide the first
       // attack of this one.
       if (f.kind == GameFact::BATTLE_STARTED) return {remember(c, "last_type", "")};
       const Id type = f.subject.damage_type();
       // Damage of any other type returns without touching the memory. Physical, then some third
       // type, then magical therefore still counts as a change from physical to magical.
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() ||
           (type != Id("physical") && type != Id("magical")))
         return {};
       return {remember(c, "last_type", type.str())};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Compares the attack being made now with the last type stored by react. For physical,
       // physical, magical, the first has nothing to compare with, the second repeats the type,
       // and the third gets 10 magical penetration. The comparison is made per attack, so a change
       // within a single action counts too.
       const Id type = c.subject().damage_type();
       const Id last = progress_name(c, "last_type");
       if (!direct_from_owner(c) || (type != Id("physical") && type != Id("magical")) || last.empty() || last == type)
         return;
       // The penetration follows the type of the current attack, not the remembered one; the other
       // stat would do nothing for this blow.
       const Stat& pierce = type == Id("physical") ? stat::PHYSICAL_PENETRATION_FLAT : stat::MAGICAL_PENETRATION_FLAT;
       out.push_back(RuleAdjustment::term(ValueModifier::flat(pierce.id(), r.n.a.value())));
     }},
    // GUA006
    {.id = "GUA006",
     .quality = Grade::B,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::STRENGTH, 0.2, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.25, pool::ATTRIBUTE),
               flat(stat::STRENGTH, 250), flat(stat::HP_MAX, 5000), increase(stat::HEALING, 0.25, pool::RECOVERY)},
     .shop = {.price = 2940},
     .n = {.a = quantity::MISSING_HP * 0.2},
     .facts = {fact::BATTLE_STARTED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // BATTLE_STARTED is the one fact this row asks for, so the kind is not tested. Adding
       // another fact to the list would need a test here, or the heal would run for that one too.
       // The amount is a fifth of the HP missing at that moment, so a wearer who starts at full
       // health gains nothing.
       return {recover(c, resource::HP, r.n.a(c))};
     }},
    // GUA007: refreshed by a further evasion, never added up
    {.id = "GUA007",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::AGILITY, 0.35, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.25, pool::ATTRIBUTE),
               flat(stat::AGILITY, 650), flat(stat::MP_MAX, 5000), flat(stat::EVADE_CHANCE, 0.08),
               increase(stat::ACTION_WEIGHT, 0.3, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 25)},
     .shop = {.price = 11500},
     .n = {.a = pct(15)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {DEBUFF},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The wearer is the attacker here and the target is the one who evaded. Indirect attacks
       // that are evaded do not count.
       if (!f.subject.is_from(c.actor_id) || !f.subject.is_direct() || !f.attack().evaded()) return {};
       // The status goes to the evader, under a fixed key, with the value negated so that it
       // lowers the evade chance by 15 percent for the wearer's later attacks.
       return {RuleEffect::status(DEBUFF, f.subject.target_id(), Id("eagle_feather"),
                                  {{"evade_chance", -r.n.a.value()}})};
     }},
    // GUA008: every HP recovery counts, whatever its reason
    {.id = "GUA008",
     .quality = Grade::A,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::HP_MAX, 0.3, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.35, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 8000), flat(stat::MP_MAX, 4000), increase(stat::HEALING, 0.5, pool::RECOVERY),
               increase(stat::MANA_RECOVERY, 0.5, pool::RECOVERY), flat(stat::COOLDOWN_REDUCTION, 0.1),
               flat(stat::STRENGTH, 300), flat(stat::AGILITY, 300), flat(stat::INTELLIGENCE, 300)},
     .shop = {.price = 11500},
     .n = {.a = pct(5)},
     .facts = {fact::RESOURCE_RECOVERED},
     .references = {GUARD_STACK},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Recovery facts carry their own view, so the receiver is checked on that view and not on
       // f.subject as in the damage hooks.
       const ResourceFactView& got = f.resource_result();
       // MP recoveries raise the same fact and are dropped here; without this test they would add
       // block as well.
       if (!got.is_to(c.actor_id) || got.resource() != names::HP) return {};
       // The block scales with actual(), the amount reported by the recovery itself. An actual
       // recovery of 1000 HP gives 50 physical block at 5 percent.
       return status_on_owner(GUARD_STACK, c, "twin_bottle",
                       {{"physical_block_flat", Numeric::product(r.n.a.value(), got.actual())}});
     }},
    // GUA009: in battle only, before the item's doses take effect
    {.id = "GUA009",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::INTELLIGENCE, 0.45, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.4, pool::ATTRIBUTE),
               flat(stat::INTELLIGENCE, 800), flat(stat::HP_MAX, 20000), flat(stat::MP_MAX, 10000),
               flat(stat::MAGICAL_PENETRATION_FLAT, 30),
               increase(stat::DAMAGE, 0.8, pool::DAMAGE_DELIVERY).when(scope::PERIODIC),
               increase(stat::HEALING, 0.6, pool::RECOVERY).when(scope::CONSUMABLES),
               flat(stat::HEALING, 1500).when(scope::CONSUMABLES)},
     .shop = {.price = 45000},
     .facts = {fact::ITEM_USED},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // Items can also be used while no battle is running, and then there is no opponent whose
       // statuses could tick.
       if (!f.subject.is_from(c.actor_id) || !c.battle_active) return {};
       // There are two sides, named by fixed ids. The opponent is worked out from the wearer, so
       // the same row works when the enemy wears it.
       const Id opponent = c.actor_id == Id("player") ? Id("enemy") : Id("player");
       // Makes the periodic damage statuses on the opponent tick at once. Statuses outside that
       // category are left alone, and the wearer's own are not touched.
       return {RuleEffect::tick_statuses(opponent, category::PERIODIC_DAMAGE.id())};
     }},
    // GUA010
    {.id = "GUA010",
     .quality = Grade::S,
     .category = Category::ACCESSORY,
     .icon = "ring",
     .terms = {increase(stat::STRENGTH, 0.45, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.4, pool::ATTRIBUTE),
               flat(stat::STRENGTH, 1000), flat(stat::MP_MAX, 12000), flat(stat::HP_MAX, 15000), flat(stat::ATK, 1200),
               increase(stat::HEALING, 0.5, pool::RECOVERY), flat(stat::PHYSICAL_PENETRATION_FLAT, 25),
               increase(stat::MP_COST, -0.2, pool::COST).when(scope::ATTACK_ACTIONS)},
     .shop = {.price = 45000},
     .n = {.a = num(10)},
     .facts = {fact::ACTION_USED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       // The heal is based on the MP that was paid, not on a listed price, so a discount on the
       // attack, including the one in this row's own terms, also makes the heal smaller.
       const double paid = real_in(f.action().paid(), resource::MP);
       // Written as a negated "greater than" so that zero, a negative amount and a NaN all stop
       // here. Past this point 80 MP paid gives 800 HP to recover.
       if (!(paid > 0)) return {};
       return {recover(c, resource::HP, Numeric::product(r.n.a.value(), paid))};
     }},
    // GUD001
    {.id = "GUD001", .category = Category::ARMOR, .icon = "armor",
     .terms = {flat(stat::STRENGTH, 30), flat(stat::ARMOR, 8),
               increase(stat::MP_COST, -0.1, pool::COST).when(scope::DEFENSE_ACTIONS)},
     .shop = {.price = 200}},
    // GUD002
    {.id = "GUD002",
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::MP_MAX, 160), flat(stat::INTELLIGENCE, 20), flat(stat::ARMOR, 5)},
     .shop = {.price = 210},
     .n = {.a = num(30)},
     .facts = {fact::BATTLE_STARTED},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // A fixed 30 MP is passed, independent of how much is missing, unlike the share of missing
       // HP in GUA006.
       return {recover(c, resource::MP, r.n.a.value())};
     }},
    // GUD003
    {.id = "GUD003", .quality = Grade::C, .category = Category::ARMOR, .icon = "armor",
     .terms = {flat(stat::HP_MAX, 1400), flat(stat::ARMOR, 15), flat(stat::PHYSICAL_BLOCK_FLAT, 40),
               increase(stat::DAMAGE_TAKEN, -0.2, pool::DAMAGE_TAKEN).when(scope::PERIODIC).when(scope::PHYSICAL)},
     .shop = {.price = 840}},
    // GUD004: shares its effect key with GUD005 but not its source
    {.id = "GUD004",
     .quality = Grade::C,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {flat(stat::HP_MAX, 700), flat(stat::MP_MAX, 750), flat(stat::INTELLIGENCE, 75)},
     .shop = {.price = 840},
     .n = {.a = pct(6)},
     .facts = {fact::ACTION_USED},
     .references = {TEMPORARY},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::MAGIC)) return {};
       // This row sets a magical block ratio of 6 percent, whereas GUD005 sets a flat physical
       // block under the same key. It is given when the magic action is used, whether or not that
       // action later hits.
       return status_on_owner(TEMPORARY, c, "equipment_guard", {{"magical_block_ratio", r.n.a.value()}});
     }},
    // GUD005
    {.id = "GUD005",
     .quality = Grade::B,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::STRENGTH, 0.2, pool::ATTRIBUTE), increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 4000), flat(stat::STRENGTH, 200), flat(stat::MP_MAX, 1000),
               increase(stat::MP_COST, -0.35, pool::COST).when(scope::DEFENSE_ACTIONS)},
     .shop = {.price = 3080},
     .n = {.a = num(60)},
     .facts = {fact::ACTION_USED},
     .references = {TEMPORARY},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::DEFENSE)) return {};
       // The flat 60 is given once per defense action, at the moment the action is used.
       return status_on_owner(TEMPORARY, c, "equipment_guard", {{"physical_block_flat", r.n.a.value()}});
     }},
    // GUD006
    {.id = "GUD006", .quality = Grade::B, .category = Category::ARMOR, .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.25, pool::ATTRIBUTE), increase(stat::ARMOR, 0.2, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 4000), flat(stat::AGILITY, 200), flat(stat::ARMOR, 35),
               increase(stat::HEALING, 0.25, pool::RECOVERY),
               increase(stat::DAMAGE_TAKEN, -0.4, pool::DAMAGE_TAKEN).when(scope::PERIODIC)},
     .shop = {.price = 3080}},
    // GUD007
    {.id = "GUD007",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.3, pool::ATTRIBUTE), flat(stat::HP_MAX, 10000), flat(stat::INTELLIGENCE, 550),
               increase(stat::INTELLIGENCE, 0.35, pool::ATTRIBUTE), flat(stat::ARMOR, 70),
               increase(stat::MANA_RECOVERY, 0.4, pool::RECOVERY)},
     .derived = {flat(stat::MAGICAL_BLOCK_FLAT, stat::INTELLIGENCE * 0.15)},
     .shop = {.price = 11500}},
    // GUD008
    {.id = "GUD008",
     .quality = Grade::A,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::STRENGTH, 0.3, pool::ATTRIBUTE), increase(stat::ARMOR, 0.35, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 7000), flat(stat::STRENGTH, 500), flat(stat::AGILITY, 350), flat(stat::ARMOR, 100),
               increase(stat::ACTION_WEIGHT, 0.4, pool::ATTRIBUTE).when(scope::DEFENSE_ACTIONS)},
     .derived = {flat(stat::PHYSICAL_BLOCK_FLAT, stat::STRENGTH * 0.2)},
     .shop = {.price = 11500}},
    // GUD009: holds the first blow of each enemy action, heals what the action took
    {.id = "GUD009",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::HP_MAX, 0.6, pool::ATTRIBUTE), increase(stat::ARMOR, 0.45, pool::ATTRIBUTE),
               flat(stat::HP_MAX, 24000), flat(stat::STRENGTH, 700), flat(stat::ARMOR, 100), flat(stat::MP_MAX, 4500),
               flat(stat::PHYSICAL_BLOCK_FLAT, 200), flat(stat::MAGICAL_BLOCK_FLAT, 200),
               increase(stat::HEALING, 0.4, pool::RECOVERY)},
     .shop = {.price = 45000},
     .n = {.a = pct(20), .b = pct(40)},
     .facts = {fact::BATTLE_STARTED, fact::DAMAGE_DEALT, fact::ENEMY_ACTION_ENDED},
     .phases = {phase::DAMAGE},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Starts the running total at zero so that wounds from an earlier battle are not healed in
       // this one.
       if (f.kind == GameFact::BATTLE_STARTED) return {remember(c, "injuries", 0.0)};
       // The heal is computed from the stored total while this list is being built, and the total
       // is cleared by the second effect. Losses of 300 and 200 in one enemy action add up to 500,
       // so 200 is passed to recover at 40 percent, and the next action starts from zero again.
       // Without the clearing, the same wounds would be healed after each further action.
       if (f.kind == GameFact::ENEMY_ACTION_ENDED)
         return {recover(c, resource::HP, Numeric::product(r.n.b.value(), progress_real(c, "injuries"))),
                 remember(c, "injuries", 0.0)};
       // Damage the wearer did to itself and indirect damage stay out of the total.
       if (!attacked_by_other(f, c) || !f.subject.is_direct()) return {};
       // Reads the old total and returns the new one as an effect, so an earlier hit must have
       // been applied before the next fact arrives, or its loss would be overwritten. The loss
       // counted is hp_loss, what the blow took from HP.
       return {remember(c, "injuries", Numeric::sum(progress_real(c, "injuries"), f.attack().hp_loss()))};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // The query itself says whether this is the first direct blow, so this row keeps no mark of
       // its own as GUA002 does.
       if (!aimed_at_owner(c) || !query_flag(c, "first_enemy_direct")) return;
       // Both ratios are raised because the type of the blow is not examined here; a physical or a
       // magical first blow meets the same 20 percent.
       out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::PHYSICAL_BLOCK_RATIO.id(), r.n.a.value())));
       out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::MAGICAL_BLOCK_RATIO.id(), r.n.a.value())));
     }},
    // GUD010: the first two enemy actions of each battle
    {.id = "GUD010",
     .quality = Grade::S,
     .category = Category::ARMOR,
     .icon = "armor",
     .terms = {increase(stat::STRENGTH, 0.3, pool::ATTRIBUTE), increase(stat::AGILITY, 0.3, pool::ATTRIBUTE),
               increase(stat::INTELLIGENCE, 0.3, pool::ATTRIBUTE), flat(stat::HP_MAX, 22000),
               flat(stat::STRENGTH, 400), flat(stat::AGILITY, 400), flat(stat::INTELLIGENCE, 400), flat(stat::ARMOR, 130),
               increase(stat::HP_MAX, 0.6, pool::ATTRIBUTE), flat(stat::MP_MAX, 5000),
               flat(stat::PHYSICAL_BLOCK_FLAT, 150), flat(stat::MAGICAL_BLOCK_FLAT, 150)},
     .shop = {.price = 45000},
     .n = {.a = pct(30), .b = pct(60)},
     .facts = {fact::BATTLE_STARTED},
     .references = {TWO_ACTIONS},
     .react = [](const Row& r, const GameFact&, const RuleContext& c) -> EffectList {
       // One status carries all three values, so the block and the healing bonus begin and end
       // together. Both blocks share n.a at 30 percent and healing takes n.b at 60 percent. The
       // row passes strengths only; how long they last is up to the status.
       return status_on_owner(TWO_ACTIONS, c, "hundred_banners",
                       {{"physical_block_ratio", r.n.a.value()},
                        {"magical_block_ratio", r.n.a.value()},
                        {"healing", r.n.b.value()}});
     }},
    // GUW001
    {.id = "GUW001", .icon = "blades",
     .terms = {flat(stat::ATK, 30), flat(stat::STRENGTH, 35), flat(stat::PHYSICAL_PENETRATION_FLAT, 4)},
     .shop = {.price = 220}},
    // GUW002: the cooldown is set before the action is used, so the first one gets it
    {.id = "GUW002",
     .icon = "blades",
     .terms = {flat(stat::INTELLIGENCE, 30), flat(stat::MAGICAL_PENETRATION_FLAT, 4), flat(stat::MP_MAX, 100)},
     .shop = {.price = 230},
     .n = {.a = num(1)},
     .facts = {fact::BATTLE_STARTED, fact::ACTION_USED},
     .phases = {phase::COOLDOWN},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // Clears the mark so that the first magic action of each battle is eligible again.
       if (f.kind == GameFact::BATTLE_STARTED) return {remember(c, "used", false)};
       // Actions of other categories and those of the opponent do not use up the bonus.
       if (!own_action_of(f, c, action_category::MAGIC)) return {};
       return {remember(c, "used", true)};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // While the mark is unset, a magic action has one taken off its cooldown: a cooldown of 3
       // becomes 2 for the first magic action and stays 3 for the second.
       if (c.subject().category() != Id("magic") || progress_flag(c, "used")) return;
       out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::ACTION_COOLDOWN.id(), -r.n.a.value())));
     }},
    // GUW003: alternating attack and magic actions
    {.id = "GUW003",
     .quality = Grade::C,
     .icon = "blades",
     .terms = {flat(stat::ATK, 100), flat(stat::STRENGTH, 80), flat(stat::INTELLIGENCE, 60), flat(stat::MP_MAX, 450)},
     .shop = {.price = 970},
     .n = {.a = stat::STRENGTH * 0.5 + stat::INTELLIGENCE * 0.5},
     .facts = {fact::BATTLE_STARTED, fact::ACTION_FINISHED},
     .phases = {phase::ATTACK},
     .react = [](const Row&, const GameFact& f, const RuleContext& c) -> EffectList {
       // The category remembered from an earlier battle is replaced, so it cannot count as the
       // first half of a pair here.
       if (f.kind == GameFact::BATTLE_STARTED) return {remember(c, "previous", "")};
       // Actions outside the two categories leave the memory alone, so attack, defense, magic
       // still counts as alternating.
       if (!f.subject.is_from(c.actor_id) || !attack_or_magic(f.subject.category())) return {};
       // Stored when the action has finished, so its own attacks are still compared with the
       // action before it. Storing it before those attacks would make the two categories equal and
       // the bonus would not apply.
       return {remember(c, "previous", f.subject.category().str())};
     },
     .before = [](const Row& r, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       const Id category = c.subject().category();
       const Id previous = progress_name(c, "previous");
       // The bonus goes to the first attack of an action, so an action with several attacks gets
       // it once. In the sequence attack, magic, magic, the second action qualifies and the third
       // does not.
       if (!first_attack(c) || !attack_or_magic(category) || !attack_or_magic(previous) || previous == category)
         return;
       // Half of strength plus half of intelligence, taken from the context when the attack is
       // made: 200 and 100 give 150 flat damage.
       out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::DAMAGE.id(), r.n.a(c))));
     }},
    // GUW004: every hitting attack of a magic action drains
    {.id = "GUW004",
     .quality = Grade::C,
     .icon = "blades",
     .terms = {flat(stat::INTELLIGENCE, 110), increase(stat::DAMAGE, 0.15, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               flat(stat::MP_MAX, 600)},
     .shop = {.price = 920},
     .n = {.a = num(10)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // This fact comes per attack and not per action, so a magic action with three hits asks for
       // three drains of 10 MP, and an evaded attack among them asks for none.
       if (!own_action_of(f, c, action_category::MAGIC) || !f.attack().hit()) return {};
       return {drain_from(c, f.subject.target_id(), "mp", r.n.a.value())};
     }},
    // GUW005
    {.id = "GUW005",
     .quality = Grade::B,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.15, pool::ATTRIBUTE),
               flat(stat::ATK, 330), flat(stat::STRENGTH, 180), flat(stat::AGILITY, 180),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 12)},
     .shop = {.price = 3390},
     .n = {.a = pct(40)},
     .facts = {fact::ACTION_FINISHED},
     .references = {PREP_ATTACK},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The number of criticals is read once the whole action is over. One is enough, and three
       // criticals in the same action still give a single status.
       if (!own_action_of(f, c, action_category::ATTACK) || f.action().criticals() < 1) return {};
       // The value is negative because the status lowers a cost: 40 percent off mp_cost.
       return status_on_owner(PREP_ATTACK, c, "chain_breaker", {{"mp_cost", -r.n.a.value()}});
     }},
    // GUW006: shortens its wearer's own cooldown, whoever wears it
    {.id = "GUW006",
     .quality = Grade::B,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.2, pool::ATTRIBUTE), increase(stat::AGILITY, 0.15, pool::ATTRIBUTE),
               flat(stat::ATK, 450), flat(stat::AGILITY, 300), flat(stat::PHYSICAL_PENETRATION_RATIO, 0.18),
               flat(stat::CRIT_MULTIPLIER, 0.35)},
     .shop = {.price = 3390},
     .n = {.a = num(1)},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The hit count of the finished action must be zero, so a single hit among several attacks
       // is enough to lose the refund.
       if (!own_action_of(f, c, action_category::ATTACK) || f.action().hits() != 0) return {};
       // Only the action that failed to hit is changed, found by its own action id. The minus sign
       // stands outside count_of, whose lower bound is 0, so the count is formed as a positive 1
       // and then turned into a reduction.
       return {RuleEffect::change_cooldown(f.subject.action_id(), -count_of(r.n.a.value(), 0, 1000), c.actor_id)};
     }},
    // GUW007: one fact per critical; refreshed, not added up
    {.id = "GUW007",
     .quality = Grade::A,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.35, pool::ATTRIBUTE), increase(stat::AGILITY, 0.25, pool::ATTRIBUTE),
               flat(stat::ATK, 1000), flat(stat::AGILITY, 650), flat(stat::CRIT_CHANCE, 0.1),
               flat(stat::CRIT_MULTIPLIER, 0.45), flat(stat::PHYSICAL_PENETRATION_RATIO, 0.15)},
     .shop = {.price = 12650},
     .n = {.a = num(35)},
     .facts = {fact::CRITICAL_RESOLVED},
     .references = {DEBUFF},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The category test keeps criticals of magic actions from lowering armor, even though they
       // raise the same kind of fact.
       if (!own_action_of(f, c, action_category::ATTACK) || !f.subject.critical()) return {};
       // Applied to the target that was struck, under one fixed key, with the 35 negated so that
       // it takes armor away.
       return {RuleEffect::status(DEBUFF, f.subject.target_id(), Id("kingslayer"), {{"armor", -r.n.a.value()}})};
     }},
    // GUW008
    {.id = "GUW008",
     .quality = Grade::A,
     .icon = "blades",
     .terms = {increase(stat::STRENGTH, 0.25, pool::ATTRIBUTE), increase(stat::INTELLIGENCE, 0.3, pool::ATTRIBUTE),
               flat(stat::STRENGTH, 350), flat(stat::INTELLIGENCE, 550), flat(stat::HP_MAX, 6500),
               increase(stat::DAMAGE, 0.4, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               flat(stat::MAGICAL_PENETRATION_FLAT, 18)},
     .shop = {.price = 12650},
     .n = {.a = pct(40)},
     .facts = {fact::ACTION_USED},
     .references = {PREP_MAGIC},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // Being used is enough: the attack need not hit to prepare the discount for magic.
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       return status_on_owner(PREP_MAGIC, c, "giant_codex", {{"mp_cost", -r.n.a.value()}});
     }},
    // GUW009
    {.id = "GUW009",
     .quality = Grade::S,
     .icon = "blades",
     .terms = {increase(stat::ATK, 0.45, pool::ATTRIBUTE), increase(stat::STRENGTH, 0.35, pool::ATTRIBUTE),
               flat(stat::ATK, 2600), flat(stat::STRENGTH, 1100), flat(stat::HP_MAX, 18000), flat(stat::ARMOR, 80),
               flat(stat::PHYSICAL_PENETRATION_FLAT, 30), flat(stat::PHYSICAL_BLOCK_FLAT, 120),
               increase(stat::MP_COST, -0.25, pool::COST).when(scope::DEFENSE_ACTIONS)},
     .shop = {.price = 49500},
     .n = {.a = stat::STRENGTH * 3.0},
     .facts = {fact::ACTION_USED},
     .react = [](const Row& r, const GameFact& f, const RuleContext& c) -> EffectList {
       // The defense action itself triggers the damage; no blow has to be blocked first.
       if (!own_action_of(f, c, action_category::DEFENSE)) return {};
       // The target is the one named by the defense action's fact. The amount is three times the
       // wearer's strength at that moment, so 1100 strength deals 3300 physical damage before any
       // reduction.
       return {additional_damage(c, f.subject.target_id(), r.n.a(c), DamageType::PHYSICAL, "oathkeeper")};
     }},
    // GUW010: a magic action that cannot pay the raised price does not run
    {.id = "GUW010",
     .quality = Grade::S,
     .icon = "blades",
     .terms = {increase(stat::INTELLIGENCE, 0.5, pool::ATTRIBUTE), increase(stat::MP_MAX, 0.45, pool::ATTRIBUTE),
               flat(stat::INTELLIGENCE, 1000), flat(stat::MP_MAX, 12000), flat(stat::MAGICAL_PENETRATION_FLAT, 30),
               increase(stat::DAMAGE, 0.6, pool::DAMAGE_TYPE).when(scope::MAGICAL), flat(stat::CRIT_CHANCE, 0.12),
               flat(stat::CRIT_MULTIPLIER, 0.7), flat(stat::MAGICAL_LIFESTEAL, 0.05)},
     .shop = {.price = 49500},
     .n = {.a = num(150), .b = num(12)},
     .phases = {phase::COST, phase::ATTACK},
     .before = [](const Row& r, Phase p, const AdjustmentContext& c, RuleAdjustments& out) {
       // Stands ahead of both phase branches, so neither the surcharge nor the damage reaches
       // other categories.
       if (c.subject().category() != Id("magic")) return;
       // The cost phase can be about resources other than MP, and prices filters those out so that
       // the 150 is added to the MP price alone.
       if (p == phase::COST && prices(c, resource::MP))
         out.push_back(RuleAdjustment::term(ValueModifier::flat(stat::MP_COST.id(), r.n.a.value())));
       // Works from the MP paid for this action, so the surcharge feeds back into the damage. With
       // 250 MP paid, 150 of it surcharge, each attack gains 3000 flat damage, 1800 of that from
       // the surcharge. There is no first-attack test, so an action with several attacks gains it
       // on each of them.
       if (p == phase::ATTACK)
         out.push_back(RuleAdjustment::term(
             ValueModifier::flat(stat::DAMAGE.id(), Numeric::product(r.n.b.value(), real_in(c.paid.get(), resource::MP)))));
     }},
};

}  // namespace

// The single name this file offers outside its unnamed namespace. ROWS is passed as a template
// argument, so it must remain a constant with static storage, and a new row needs only an entry in
// the table.
void add(DefinitionTable& table) {
  add_rows<ROWS>(table, Ladder::SERIES_EQUIPMENT);
}

}  // namespace wf::content::items_series_gu
