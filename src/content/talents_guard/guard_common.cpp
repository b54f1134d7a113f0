// Guard talents of the common qualities: armor and its growth, fixed and
// ratio blocks that switch on with the guard count, the HP maximum and
// recovery each spin or after heavy damage, wounds that harden for the
// battle, blocked damage stored for the next attack; the family's search
// entry, and the three that share each permanent gain of one primary
// attribute with the other two.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_guard/talents_guard.h"
#include "model/contexts/stat_reader.h"
#include "model/records/resource_request.h"
#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"

namespace wf::content::talents_guard {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace common {
namespace {

using Quality = TalentRow::Quality;

constexpr Name GUARD_SEARCH = "guard_search";
constexpr Name DAMAGE_TAKEN = "damage";  // T21: HP lost, less what its recoveries used up
constexpr Timer RECOVERY{"recovery"};
constexpr int64_t RECOVERY_SPINS = 1;  // at most one recovery in a spin
constexpr Threshold STEPS{"steps"};
constexpr Name HP_GAINED = "hp_gained";  // T176: the HP maximum it asked to grow, summed
constexpr StatusId BEAST_HP = "status.talent.wounded_beast_hp";
constexpr StatusId BEAST_ATK = "status.talent.wounded_beast_atk";
constexpr StatusId COUNTER_CHARGE = "status.talent.counter_block_charge";

bool guard_count_reaches(const ContentContext& c, double least) {
  return tag_count(c, tag::GUARD) >= least;
}

// The row's gated terms, each at amount 0 while the condition fails.
std::vector<ValueModifier> gated_or_zero(const TalentRow& row, const ModifierContext& c, bool on) {
  std::vector<ValueModifier> out;
  for (size_t i = 0; i < row.gated.size(); ++i) out.push_back(gated_term(row, i, c, on ? 1.0 : 0.0));
  return out;
}

// The row's gated terms, left out while the condition fails.
std::vector<ValueModifier> gated_only_when(const TalentRow& row, const ModifierContext& c, bool on) {
  return on ? gated_or_zero(row, c, true) : std::vector<ValueModifier>();
}

// A spin of the owner's has ended.
bool own_spin_ended(const GameFact& fact, const ContentContext& c) {
  return fact.subject.is_from(c.actor_id);
}

EffectList guard_search(const TalentRow& row, const RuleContext& c) {
  return {RuleEffect::search(tag::GUARD.id(), row.n.a(c), GUARD_SEARCH.id())};
}

// A term on target of per_step for every whole step of the input (a part
// step counts nothing).
AttributeConversion per_whole_step(Stat target, Stat input, double step, double per_step) {
  return AttributeConversion(flat(target, 0.0).make(FormulaInputs()), {input.id()},
                             [input, step, per_step](const StatReader& reader) {
                               const double steps =
                                   std::floor(Numeric::normalized(reader.value(input.id())) / step);
                               return Numeric::product(steps, per_step);
                             });
}

// The share talents: the attribute their first term raises is the one whose
// permanent gains they share with the other two primary attributes.
void share_primary_growth(const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  out.push_back(RuleAdjustment::primary_growth_share(row.terms[0].target.id(), row.n.a(c)));
}

constexpr TermRow T84_GATED[] = {flat(stat::HP_MAX_GROWTH, tag::GUARD * 2.0)};
constexpr TermRow T176_GATED[] = {flat(stat::ARMOR, 10),
                                  flat(stat::PHYSICAL_BLOCK_RATIO, 0.05).shown_as("block_ratio"),
                                  flat(stat::MAGICAL_BLOCK_RATIO, 0.05).shown_as("block_ratio")};
constexpr TermRow T21_GATED[] = {flat(stat::PHYSICAL_BLOCK_FLAT, num(8) + tag::GUARD * 2.0)};
constexpr TermRow T82_GATED[] = {flat(stat::MAGICAL_BLOCK_FLAT, num(10) + quantity::LEVEL * 1.0)};
constexpr TermRow T87_GATED[] = {flat(stat::PHYSICAL_BLOCK_FLAT, num(8) + tag::GUARD * 2.0).shown_as("block"),
                                 flat(stat::MAGICAL_BLOCK_FLAT, num(8) + tag::GUARD * 2.0).shown_as("block")};

constexpr TermRow T85_GROWS[] = {flat(stat::HP_MAX_GROWTH, tag::GUARD * 30.0)};

constexpr TalentRow ROWS[] = {
    // T19: the family's search entry, one search on every hit another lands on the owner
    {.id = "T19",
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, 5)},
     .n = {.a = pct(3) + tag::GUARD * 0.005},
     .search_source = true,
     .facts = {fact::ATTACK_RESOLVED},
     // Blocked or absorbed whole, a hit still counts; an evaded attack does not.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return attacked_by_other(f, c) && f.attack().hit() ? row.search(row, c) : EffectList();
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return attacked_by_other(f, q.actor_id) && f.attack().hit(); },
     .react_reads_fact = true,
     .search = guard_search},
    // T84: less final damage dealt for ratio blocks; HP growth with a large guard count
    {.id = "T84",
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {increase(stat::DAMAGE, -0.1, pool::FINAL_DAMAGE),
               flat(stat::PHYSICAL_BLOCK_RATIO, 0.08).shown_as("block_ratio"),
               flat(stat::MAGICAL_BLOCK_RATIO, 0.08).shown_as("block_ratio")},
     .gated = T84_GATED,
     .n = {.a = num(6)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       return gated_or_zero(row, c, guard_count_reaches(c, row.n.a(c)));
     },
     .hook_reads = reads_only({tag::GUARD})},
    // T176: every third advance grows the HP maximum at a cost of current HP;
    // armor and ratio blocks once it has grown enough
    {.id = "T176",
     .tags = {tag::GUARD},
     .icon = "shield",
     .gated = T176_GATED,
     .n = {.a = num(3), .b = tag::GUARD * 10.0, .c = pct(5), .d = num(300)},
     .facts = {fact::ADVANCED},
     .react = [](const TalentRow& row, const GameFact&, const RuleContext& c) -> EffectList {
       Crossings crossings = STEPS.add(c, 1, row.n.a(c));
       if (crossings.count < 1) return std::move(crossings.effects);
       const double times = static_cast<double>(crossings.count);
       // What it asks to grow, before any growth factor.
       const double gain = Numeric::product(row.n.b(c), times);
       // Compounded per crossing, of the HP held before the growth.
       ResourceRequest loss(Numeric::product(c.hp, 1.0 - std::pow(1.0 - row.n.c(c), times)), names::HP,
                            c.actor_id);
       loss.operation = ResourceRequest::Operation::LOSE;
       EffectList effects = std::move(crossings.effects);
       effects.push_back(RuleEffect::grow(stat::HP_MAX.id(), gain));
       effects.push_back(RuleEffect::progress(c.source_uid, HP_GAINED.id(),
                                              Numeric::sum(progress_real(c, HP_GAINED), gain)));
       effects.push_back(RuleEffect::resource_change(loss));
       return effects;
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       return gated_or_zero(row, c, progress_real(c, HP_GAINED) >= row.n.d(c));
     },
     .hook_reads = reads_only({})},
    // T178: armor now for armor growth
    {.id = "T178",
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::ARMOR, -5), flat(stat::ARMOR_GROWTH, 0.5)}},
    // T179: HP at the end of each of the owner's spins
    {.id = "T179",
     .tags = {tag::GUARD},
     .icon = "shield",
     .n = {.a = num(200)},
     .facts = {fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return own_spin_ended(f, c) ? EffectList{recover(c, resource::HP, row.n.a(c))} : EffectList();
     }},
    // T20: ratio blocks and a physical block by level; grants the guard stance
    {.id = "T20",
     .quality = Quality::SR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::PHYSICAL_BLOCK_RATIO, 0.1).shown_as("block_ratio"),
               flat(stat::MAGICAL_BLOCK_RATIO, 0.1).shown_as("block_ratio"),
               flat(stat::PHYSICAL_BLOCK_FLAT, num(20) + quantity::LEVEL * 2.0)},
     .grants = {"A08"}},
    // T21: a recovery by armor for every 2000 HP lost, at most one a spin
    {.id = "T21",
     .quality = Quality::SR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::ARMOR_GROWTH, 0.6)},
     .gated = T21_GATED,
     .n = {.a = num(2000), .b = stat::ARMOR * 2.0 + num(300), .c = num(4)},
     .facts = {fact::DAMAGE_DEALT},
     // Whoever dealt it, the owner included.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_to(c.actor_id)) return {};
       double total = Numeric::sum(progress_real(c, DAMAGE_TAKEN), f.attack().hp_loss());
       EffectList effects;
       // Once, whatever the excess: the rest waits for a later spin.
       if (total >= row.n.a(c) && RECOVERY.ready(c)) {
         total = Numeric::difference(total, row.n.a(c));
         effects.push_back(RECOVERY.start(c, RECOVERY_SPINS));
         effects.push_back(recover(c, resource::HP, row.n.b(c)));
       }
       effects.push_back(RuleEffect::progress(c.source_uid, DAMAGE_TAKEN.id(), total));
       return effects;
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       return gated_or_zero(row, c, guard_count_reaches(c, row.n.c(c)));
     }},
    // T82: armor and HP growth, a physical block by level, and a magical one
    // with a guard count of four
    {.id = "T82",
     .quality = Quality::SR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::ARMOR_GROWTH, 0.5), flat(stat::HP_MAX_GROWTH, 35),
               flat(stat::PHYSICAL_BLOCK_FLAT, num(10) + quantity::LEVEL * 1.0)},
     .gated = T82_GATED,
     .n = {.a = num(4)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       return gated_only_when(row, c, guard_count_reaches(c, row.n.a(c)));
     }},
    // T83: armor growth, ratio blocks and a physical block by level
    {.id = "T83",
     .quality = Quality::SR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::ARMOR_GROWTH, 0.7), flat(stat::PHYSICAL_BLOCK_RATIO, 0.1).shown_as("block_ratio"),
               flat(stat::MAGICAL_BLOCK_RATIO, 0.1).shown_as("block_ratio"),
               flat(stat::PHYSICAL_BLOCK_FLAT, num(20) + quantity::LEVEL * 2.0)}},
    // T85: armor growth; HP growth by the guard count at each acquisition;
    // the critical multiplier by every whole five armor
    {.id = "T85",
     .quality = Quality::SR,
     .tags = {tag::GUARD, tag::CRITICAL},
     .icon = "shield",
     .terms = {flat(stat::ARMOR_GROWTH, 0.6)},
     .grows = T85_GROWS,
     .n = {.a = num(5), .b = pct(5)},
     // The count of that moment, itself included; later counts change nothing.
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return grow_effects(row, c);
     },
     .conversions = [](const TalentRow& row, const ModifierContext& c) -> std::vector<AttributeConversion> {
       return {per_whole_step(stat::CRIT_MULTIPLIER, stat::ARMOR, row.n.a(c), row.n.b(c))};
     }},
    // T86: HP maximum; every damage another deals to the owner hardens it for the battle
    {.id = "T86",
     .quality = Quality::SR,
     .tags = {tag::GUARD, tag::BLOOD},
     .icon = "shield",
     .terms = {flat(stat::HP_MAX, 300)},
     .n = {.a = num(300) + stat::STRENGTH * 0.2, .b = pct(20)},
     .facts = {fact::DAMAGE_DEALT},
     .references = {BEAST_HP, BEAST_ATK},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(f, c)) return {};
       return {RuleEffect::status(BEAST_HP.id(), c.actor_id, Id("beast_hp"), {{"hp", row.n.a(c)}}),
               RuleEffect::status(BEAST_ATK.id(), c.actor_id, Id("beast_atk"), {{"increase", row.n.b(c)}})};
     }},
    // T87: blocks with a knowledge count of four; random HP and armor growth
    // at the first acquisition in the run
    {.id = "T87",
     .quality = Quality::SR,
     .tags = {tag::GUARD, tag::KNOWLEDGE},
     .icon = "shield",
     .gated = T87_GATED,
     .n = {.a = num(4), .b = num(30), .c = num(90), .d = num(0.5), .e = num(1.2)},
     // Both drawn at every acquisition, in this order, claimed or not.
     .acquired = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       const double hp = c.random_real(row.n.b(c), row.n.c(c));
       const double armor = c.random_real(row.n.d(c), row.n.e(c));
       return {RuleEffect::once(Id("T87.initial"), {RuleEffect::grow(stat::HP_MAX_GROWTH.id(), hp),
                                                    RuleEffect::grow(stat::ARMOR_GROWTH.id(), armor)})};
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       return gated_or_zero(row, c, tag_count(c, tag::KNOWLEDGE) >= row.n.a(c));
     }},
    // T152: HP maximum and its growth; a share of it at the end of each of the owner's spins
    {.id = "T152",
     .quality = Quality::SR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::HP_MAX, 600), flat(stat::HP_MAX_GROWTH, 35)},
     .n = {.a = stat::HP_MAX * 0.02},
     .facts = {fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return own_spin_ended(f, c) ? EffectList{recover(c, resource::HP, row.n.a(c))} : EffectList();
     }},
    // T286: blocks and HP growth; what fixed block stops of another's direct
    // attack joins the owner's next attack action
    {.id = "T286",
     .quality = Quality::SR,
     .tags = {tag::GUARD},
     .icon = "shield",
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, 12).shown_as("block"),
               flat(stat::MAGICAL_BLOCK_FLAT, 12).shown_as("block"), flat(stat::HP_MAX_GROWTH, 30)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {COUNTER_CHARGE},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(f, c) || !f.subject.is_direct()) return {};
       const double blocked = f.attack().blocked_flat();
       if (!(blocked > 0)) return {};
       return status_on_owner(COUNTER_CHARGE.id(), c, "counter_block_charge", Dict{{"bonus", blocked}});
     }},
    // T386: strength and the HP maximum; shares strength's gains
    {.id = "T386",
     .quality = Quality::SR,
     .tags = {tag::GUARD, tag::MARTIAL},
     .icon = "blades",
     .terms = {flat(stat::STRENGTH, 80), increase(stat::HP_MAX, 0.15, pool::ATTRIBUTE)},
     .n = {.a = pct(20)},
     .phases = {phase::PRIMARY_GROWTH},
     .before = share_primary_growth},
    // T387: agility and evasion; shares agility's gains
    {.id = "T387",
     .quality = Quality::SR,
     .tags = {tag::GUARD, tag::EVASION},
     .icon = "boots",
     .terms = {flat(stat::AGILITY, 80), flat(stat::EVADE_CHANCE, 0.08)},
     .n = {.a = pct(20)},
     .phases = {phase::PRIMARY_GROWTH},
     .before = share_primary_growth},
    // T388: intelligence and the MP maximum; shares intelligence's gains
    {.id = "T388",
     .quality = Quality::SR,
     .tags = {tag::GUARD, tag::MAGIC},
     .icon = "staff",
     .terms = {flat(stat::INTELLIGENCE, 80), increase(stat::MP_MAX, 0.15, pool::ATTRIBUTE)},
     .n = {.a = pct(20)},
     .phases = {phase::PRIMARY_GROWTH},
     .before = share_primary_growth},
};

}  // namespace
}  // namespace common

void add_common(DefinitionTable& table) {
  add_rows<common::ROWS>(table);
}

}  // namespace wf::content::talents_guard
