// Rotation talents of the common qualities: the family's search entry on
// every sixth spin, attack weight on the wheel, MP and shorter cooldowns
// from spins, block from the capacity the loadout leaves free, the dodge
// that weighs the next chain and pierces with the next attack, and two
// one-shot gains. Every hook tests its owner, so the rival holds them alike;
// cooldowns are cut on the owner's own table.
#include <cstdint>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_rotation/talents_rotation.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/values/attribute_conversion.h"
#include "model/values/item_category.h"
#include "model/values/numeric.h"

namespace wf::content::talents_rotation {

// Its own names, apart from the family's other file in a unity batch.
namespace common {
namespace {

using Quality = TalentRow::Quality;

constexpr Name SEARCH_KEY = "rotation";
constexpr Threshold SPINS{"spins"};

constexpr StatusId IDLE_SPIN_CDR = "status.talent.idle_spin_cdr";
constexpr StatusId EVADE_CHAIN_WEIGHT = "status.talent.evade_chain_weight";
constexpr StatusId EVADE_ATTACK_PENETRATION = "status.talent.evade_attack_penetration";

const Id ATTACK("attack");

constexpr TermRow attack_weight(double increase_by) {
  return increase(stat::ACTION_WEIGHT, increase_by, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS);
}

// A fact of the owner's own wheel (its spins, its idle landings).
bool own_spin(const GameFact& fact, const RuleContext& c) {
  return fact.subject.is_from(c.actor_id);
}

// The other attack actions of the owner's loadout still cooling down, in
// loadout order: one of them at random loses a spin of its cooldown. Counted
// first and found again, so that a use of an attack allocates nothing.
EffectList cut_another_cooling_attack(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  if (c.build == nullptr) return {};
  const Id used = fact.subject.action_id();
  const auto candidate = [&](const BuildSnapshot::LoadoutEntry& entry) {
    return entry.id != used && entry.category == ATTACK && remaining_cooldown(*c.cooldowns, entry.id) > 0;
  };
  int64_t count = 0;
  for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout) count += candidate(entry) ? 1 : 0;
  if (count == 0) return {};
  int64_t drawn = c.random_int(0, count - 1);
  for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout) {
    if (!candidate(entry) || drawn-- > 0) continue;
    return {RuleEffect::change_cooldown(entry.id, -count_of(row.n.a(c), 0, 1000), c.actor_id)};
  }
  return {};
}

// The free capacity of the build's loadout, times the amount, as a term on target.
AttributeConversion per_free_capacity(Stat target, const BuildSnapshot& build, double amount) {
  Array loadout;
  loadout.reserve(build.loadout.size());
  for (const BuildSnapshot::LoadoutEntry& entry : build.loadout) loadout.push_back(entry.to_record());
  return AttributeConversion(flat(target, 0.0).make(FormulaInputs()),
                             {stat::ROULETTE_CAPACITY.id(), stat::ACTION_CAPACITY.id()},
                             [amount, loadout = std::move(loadout)](const StatReader& reader) {
                               return Numeric::product(amount, reader.free_capacity(loadout));
                             });
}

constexpr TermRow T46_GROWS[] = {flat(stat::STRENGTH, 15)};

constexpr TalentRow ROWS[] = {
    // T43: the family's search entry, a sure search on every sixth spin of the
    // owner; the count runs on across battles
    {.id = "T43",
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = {flat(stat::EVADE_CHANCE, 0.05)},
     .n = {.a = num(6), .b = pct(100)},
     .search_source = true,
     .facts = {fact::SPIN_ENDED},
     .shown = {SPINS.key},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_spin(f, c)) return {};
       Crossings crossings = SPINS.add(c, 1, row.n.a(c));
       for (int64_t i = 0; i < crossings.count; ++i)
         for (EffectRef& search : row.search(row, c)) crossings.effects.push_back(std::move(search));
       return std::move(crossings.effects);
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::search(tag::ROTATION.id(), row.n.b(c), SEARCH_KEY.id())};
     }},
    // T106: attack weight for every weapon the owner wears
    {.id = "T106",
     .tags = {tag::ROTATION, tag::ARTIFACT},
     .icon = "star",
     .n = {.a = pct(25)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double weapons =
           c.build ? static_cast<double>(c.build->count_equipped(ItemCategory::WEAPON)) : 0.0;
       return {attack_weight(Numeric::product(row.n.a.value(), weapons)).make(ModifierInputs(c))};
     },
     .hook_reads = reads_only_worn()},
    // T107: MP after every spin of the owner, idle ones too
    {.id = "T107",
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = {flat(stat::MP_MAX, 60)},
     .n = {.a = num(2)},
     .facts = {fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_spin(f, c)) return {};
       return {recover(c, resource::MP, row.n.a(c))};
     }},
    // T111: a shorter cooldown in the spin after an idle one, whatever made it idle
    {.id = "T111",
     .tags = {tag::ROTATION, tag::ECHO},
     .icon = "star",
     .terms = {flat(stat::AGILITY_GROWTH, 0.5)},
     .facts = {fact::IDLED},
     .references = {IDLE_SPIN_CDR},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_spin(f, c)) return {};
       return status_on_owner(IDLE_SPIN_CDR, c, "idle_spin_cdr");
     }},
    // T182
    {.id = "T182", .tags = {tag::ROTATION}, .icon = "star", .terms = {attack_weight(1.0)}},
    // T306: both blocks for every point of free wheel capacity, by the rotation count
    {.id = "T306",
     .tags = {tag::ROTATION},
     .icon = "star",
     .n = {.a = tag::ROTATION * 4.0},
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       if (c.build == nullptr) return {};
       const double per_point = row.n.a(c);
       return {per_free_capacity(stat::PHYSICAL_BLOCK_FLAT, *c.build, per_point),
               per_free_capacity(stat::MAGICAL_BLOCK_FLAT, *c.build, per_point)};
     }},
    // T46: attack weight and HP growth; a rare strength gain from any attack
    // of the owner with normal-attack effects, evaded ones too
    {.id = "T46",
     .quality = Quality::SR,
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = {attack_weight(1.0), flat(stat::HP_MAX_GROWTH, num(25) + tag::ROTATION * 5.0)},
     .grows = T46_GROWS,
     .n = {.a = pct(1.9)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects()) return {};
       return c.roll(row.n.a(c)) ? grow_effects(row, c) : EffectList();
     }},
    // T109: after dodging another's direct attack, attack weight through the
    // next chain and penetration for the next attack action
    {.id = "T109",
     .quality = Quality::SR,
     .tags = {tag::ROTATION, tag::EVASION},
     .icon = "star",
     .terms = {flat(stat::EVADE_CHANCE, 0.07)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {EVADE_CHAIN_WEIGHT, EVADE_ATTACK_PENETRATION},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(f, c) || !f.attack().evaded() || !f.subject.is_direct()) return {};
       return {RuleEffect::status(EVADE_CHAIN_WEIGHT, c.actor_id, Id("evade_chain_weight")),
               RuleEffect::status(EVADE_ATTACK_PENETRATION, c.actor_id, Id("evade_attack_penetration"))};
     }},
    // T307: each attack action of the owner hurries another one that cools down
    {.id = "T307",
     .quality = Quality::SR,
     .tags = {tag::ROTATION, tag::MARTIAL},
     .icon = "star",
     .terms = {flat(stat::ATK_GROWTH, 8)},
     .n = {.a = num(1)},
     .facts = {fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, action_category::ATTACK)) return {};
       return cut_another_cooling_attack(row, f, c);
     }},
};

// Taken once a run, in no slot: the gains are permanent and the talent leaves at once.
constexpr GrowthTalentRow ONE_SHOTS[] = {
    // T108: attack weight, then agility
    {.id = "T108",
     .quality = Quality::SR,
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = {attack_weight(0.5), flat(stat::AGILITY, 30)}},
    // T110: the HP maximum, then the MP maximum
    {.id = "T110",
     .quality = Quality::SR,
     .tags = {tag::ROTATION},
     .icon = "star",
     .terms = {flat(stat::HP_MAX, 400), flat(stat::MP_MAX, 150)}},
};

}  // namespace
}  // namespace common

void add_common(DefinitionTable& table) {
  add_rows<common::ROWS>(table);
  add_rows<common::ONE_SHOTS>(table);
}

}  // namespace wf::content::talents_rotation
