// What the magic talents leave: stored criticals and stored mana for the next
// spell, magical strikes after a normal attack, a crippling of the enemy's
// next action, a burst of attributes, a fixed damage ratio after a weak cast,
// one action's damage carried into the next action of the other kind, and
// block earned by spending mana.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"
#include "model/records/action_step.h"
#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "model/values/numeric.h"
#include "platform/value.h"

namespace wf::content::statuses_talent_magic {

namespace {

using Consume = StatusRow::Consume;
using Stacking = StatusRow::Stacking;
constexpr StatusRow::Binding BOUND = StatusRow::Binding::WHILE_SOURCE_ACTIVE;
constexpr StatusId WEAKNESS = "status.talent.enemy_weakness";
// Progress keys the hooks read on every question.
constexpr Name DAMAGE_HELD = "damage";
constexpr Name MANA_HELD = "mana";
constexpr Name CHARGES_HELD = "charges";

// The first attack of a normal attack's execution, by the owner.
bool first_normal_attack(const GameFact& fact, const RuleContext& c) {
  return fact.subject.is_from(c.actor_id) && fact.has_normal_attack_effects() &&
         fact.subject.attack_index() == 0;
}

// The carried damage of a record [amount, type, key, actor, target].
EffectList settle_carried(const Value& record, const ActionContext&) {
  const Array& held = record.as_array();
  return {RuleEffect::settled_damage(held[0].as_real(), static_cast<DamageType>(held[1].as_int()),
                                     held[2].as_id(), held[3].as_id(), held[4].as_id())};
}

// The damage the previous action dealt, settled after the steps of this one.
// Its step is made of a record, so that an answer of the question alone
// compares with one of a full context.
void carry_over(const AdjustmentContext& c, DamageType type, Name key, RuleAdjustments& out) {
  Value record = Array{progress_real(c, DAMAGE_HELD), static_cast<int64_t>(type), key.id(), c.actor_id,
                       c.subject().target_id()};
  out.push_back(RuleAdjustment::execution_steps({ActionStep::effects_of(settle_carried, std::move(record))}));
}

constexpr StatusRow ROWS[] = {
    // status.talent.boiling_magic: a charge for each magic action of the battle
    {.id = "status.talent.boiling_magic",
     .stacking = Stacking::CHARGES,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .scope = {scope::MAGIC_ACTIONS},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (first_attack(c)) out.push_back(RuleAdjustment::guarantee(true));
         }},
    // status.talent.book_spell
    {.id = "status.talent.book_spell",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::NORMAL_ATTACK_EFFECTS},
     .n = {.a = stat::STRENGTH * 3.0 + stat::AGILITY * 3.0 + stat::INTELLIGENCE * 3.0},
     .facts = {fact::ATTACK_RESOLVED},
     // Hit or miss; the spell may crit and steal life.
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!first_normal_attack(fact, c)) return {};
       AttackRequest spell(s.n.a(c), DamageType::MAGICAL);
       spell.as_additional("book_spell");
       spell.can_crit = true;
       spell.can_lifesteal = true;
       return {RuleEffect::damage(spell, c.actor_id, fact.subject.target_id())};
     },
     // The spell reads the owner's primary stats.
     .react_reads_owner = true},
    // status.talent.crystal_charge: the stored mana starts again after the spell
    {.id = "status.talent.crystal_charge",
     .clock = clock::RUN,
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::MAGIC_ACTIONS},
     .accumulated_keys = {"mana"},
     .params = {"mana"},
     .n = {.a = pct(10)},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_direct()) return;
           // Asked of every bolt of the charged spell: the ids are made once.
           static const Id MAGIC_TAG = tag::MAGIC.id(), DAMAGE = stat::DAMAGE.id();
           const double per_mana =
               Numeric::sum(1.0, Numeric::product(s.n.a.value(), tag_count(c, MAGIC_TAG)));
           out.push_back(flat_term(DAMAGE, Numeric::product(progress_real(c, MANA_HELD), per_mana)));
         },
     .before_reads_question = true},
    // status.talent.weaken_next_hit: gives the weakness and goes; the weakness stays
    {.id = "status.talent.weaken_next_hit",
     .clock = clock::RUN,
     .binding = BOUND,
     .ends_with_battle = false,
     .facts = {fact::DAMAGE_DEALT},
     .references = {WEAKNESS},
     .react = [](const StatusRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || !fact.subject.is_direct() || !(fact.attack().hp_loss() > 0))
         return {};
       return {RuleEffect::status(WEAKNESS, fact.subject.target_id(), "enemy_weakness"),
               RuleEffect::remove_status(c.source_uid)};
     },
     .react_reads_fact = true},
    // status.talent.enemy_weakness
    {.id = "status.talent.enemy_weakness",
     .clock = clock::ENEMY_ACTION,
     .terms = {increase(stat::DAMAGE, -0.99, pool::FINAL_DAMAGE)}},
    // status.talent.flower_burst
    {.id = "status.talent.flower_burst",
     .clock = clock::SPIN,
     .duration = 2,
     .binding = BOUND,
     .terms = {increase(stat::STRENGTH, 0.4, pool::ATTRIBUTE).shown_as("attributes"),
               increase(stat::AGILITY, 0.4, pool::ATTRIBUTE).shown_as("attributes"),
               increase(stat::INTELLIGENCE, 0.4, pool::ATTRIBUTE).shown_as("attributes")}},
    // status.talent.greed_fixed
    {.id = "status.talent.greed_fixed",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::MAGIC_ACTIONS},
     .n = {.a = pct(188)},
     .phases = {phase::EXECUTION},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext&, RuleAdjustments& out) {
           out.push_back(RuleAdjustment::override_execution_damage(s.n.a.value()));
         },
     .before_reads_question = true},
    // status.talent.magic_sword: "charges" is a number of its progress; the
    // instance itself holds one charge
    {.id = "status.talent.magic_sword",
     .clock = clock::RUN,
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::NORMAL_ATTACK_EFFECTS},
     .accumulated_keys = {"charges"},
     .params = {"charges"},
     .n = {.a = pct(20) + tag::MAGIC * 0.05},
     .facts = {fact::ATTACK_RESOLVED},
     // Only a hit; spent all the same by a miss.
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!first_normal_attack(fact, c) || !fact.attack().hit()) return {};
       const double per_charge = Numeric::product(s.n.a(c), stat_of(c, stat::INTELLIGENCE));
       const double amount = Numeric::product(progress_real(c, CHARGES_HELD), per_charge);
       return {additional_damage(c, fact.subject.target_id(), amount, DamageType::MAGICAL, "magic_sword")};
     },
     // The blow reads the owner's intelligence.
     .react_reads_owner = true},
    // status.talent.magic_to_sword
    {.id = "status.talent.magic_to_sword",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::ATTACK_ACTIONS},
     .params = {"damage"},
     .phases = {phase::EXECUTION},
     .before = [](const StatusRow&, Phase, const AdjustmentContext& c,
                  RuleAdjustments& out) { carry_over(c, DamageType::MAGICAL, "magic_to_sword", out); },
     .before_reads_question = true},
    // status.talent.sword_to_magic
    {.id = "status.talent.sword_to_magic",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::MAGIC_ACTIONS},
     .params = {"damage"},
     .phases = {phase::EXECUTION},
     .before = [](const StatusRow&, Phase, const AdjustmentContext& c,
                  RuleAdjustments& out) { carry_over(c, DamageType::PHYSICAL, "sword_to_magic", out); },
     .before_reads_question = true},
    // status.talent.seven_circles
    {.id = "status.talent.seven_circles",
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .accumulated_keys = {"block"},
     .params = {"block"},
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, param("block")),
               flat(stat::MAGICAL_BLOCK_FLAT, param("block"))}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_talent_magic
