// What the rotation and echo talents leave: rewards for dodging and for
// defending, shorter cooldowns after idle spins, a perfect follow-up attack,
// the sleeper's waking, the dragon's dread and its waiting, the dream that
// wears the enemy down, guard after an idle chain and stronger potions.
#include <iterator>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_talent_echo {

namespace {

using Consume = StatusRow::Consume;
constexpr StatusRow::Binding BOUND = StatusRow::Binding::WHILE_SOURCE_ACTIVE;

// A cooldown beyond any battle's length repeats no more than this.
constexpr int64_t MOST_REPEATS = 1000;
// Progress keys the hooks read on every question and fact.
constexpr Name DREAM = "dream";
constexpr Name ACTIVE = "active";
constexpr Name REPEATS = "repeats";
constexpr Name IDLES = "idles";

// The cooldown the reserving execution starts, from a base lowered by {a}.
void lower_cooldown(const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  out.push_back(term_for(c, flat(stat::ACTION_COOLDOWN, -s.n.a)));
}

double dream_of(const ContentContext& c) {
  return progress_real(c, DREAM);
}
double dream_of(const Dict& progress) {
  return progress_real(progress, DREAM);
}

// dream_enemy's own attacks, once the dream is deeper than the row's {a}.
bool dream_cancels(const StatusRow& s, const FactSubject& subject, Id owner, double dream) {
  return subject.is_from(owner) && subject.is_attack() && dream < -s.n.a.value();
}
// Its own direct hits, once the dream is deeper than the row's {e}.
bool dream_mirrors(const StatusRow& s, const GameFact& fact, Id owner, double dream) {
  return fact.subject.is_from(owner) && fact.subject.is_direct() && dream < -s.n.e.value();
}

constexpr StatusRow ROWS[] = {
    // status.talent.evade_attack_penetration: its penetration acts in the
    // attacks of the action that spends it
    {.id = "status.talent.evade_attack_penetration",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::ATTACK_ACTIONS},
     .n = {.a = num(10)},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           out.push_back(term_for(c, flat(stat::PHYSICAL_PENETRATION_FLAT, s.n.a)));
         }},
    // status.talent.evade_chain_weight: for the whole of the next chain, and that one only
    {.id = "status.talent.evade_chain_weight",
     .binding = BOUND,
     .n = {.a = pct(150)},
     .facts = {fact::PLAYER_CHAIN_STARTED, fact::PLAYER_CHAIN_ENDED},
     .modifiers = [](const StatusRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double weight = progress_flag(c, ACTIVE) ? s.n.a.value() : 0.0;
       return {increase(stat::ACTION_WEIGHT, weight, pool::ATTRIBUTE)
                   .when(scope::ATTACK_ACTIONS)
                   .make(ModifierInputs(c))};
     },
     .react = [](const StatusRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id)) return {};  // the owner's own chain
       if (fact.kind == GameFact::PLAYER_CHAIN_STARTED)
         return {RuleEffect::progress(c.source_uid, "active", true)};
       if (progress_flag(c, ACTIVE)) return {RuleEffect::remove_status(c.source_uid)};
       return {};
     }},
    // status.talent.evade_next_enemy
    {.id = "status.talent.evade_next_enemy",
     .clock = clock::ENEMY_ACTION,
     .binding = BOUND,
     .terms = {flat(stat::EVADE_CHANCE, 0.15)}},
    // status.talent.idle_spin_cdr
    {.id = "status.talent.idle_spin_cdr",
     .clock = clock::SPIN,
     .binding = BOUND,
     .terms = {flat(stat::COOLDOWN_REDUCTION, 0.1)}},
    // status.talent.odin_attack
    {.id = "status.talent.odin_attack",
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .scope = {scope::ATTACK_ACTIONS},
     .params = {"repeats"},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_from(c.actor_id) || !c.subject().is_direct()) return;
           out.push_back(RuleAdjustment::guarantee(false));
           out.push_back(RuleAdjustment::guarantee(true));
           out.push_back(
               RuleAdjustment::repeat_damage(count_of(progress_real(c, REPEATS), 0, MOST_REPEATS)));
         }},
    // status.talent.awakened_197: until its talent falls asleep again
    {.id = "status.talent.awakened_197",
     .categories = {category::AWAKE_197},
     .binding = BOUND,
     .terms =
         {increase(stat::STRENGTH, pct(30) + tag::ECHO * 0.05, pool::ATTRIBUTE).shown_as("attributes"),
          increase(stat::AGILITY, pct(30) + tag::ECHO * 0.05, pool::ATTRIBUTE).shown_as("attributes"),
          increase(stat::INTELLIGENCE, pct(30) + tag::ECHO * 0.05, pool::ATTRIBUTE).shown_as("attributes")}},
    // status.talent.dragon_dread: on both fighters, each its own
    {.id = "status.talent.dragon_dread",
     .clock = clock::ENEMY_ACTION,
     .binding = BOUND,
     .terms = {increase(stat::DAMAGE, -0.3, pool::FINAL_DAMAGE)}},
    // status.talent.dragon_wait: until the owner's next action
    {.id = "status.talent.dragon_wait",
     .categories = {category::DRAGON_WAIT},
     .binding = BOUND,
     .terms = {flat(stat::PHYSICAL_BLOCK_RATIO, 0.3).shown_as("block_ratio"),
               flat(stat::MAGICAL_BLOCK_RATIO, 0.3).shown_as("block_ratio"),
               increase(stat::DAMAGE, -0.3, pool::FINAL_DAMAGE)}},
    // status.talent.dream_enemy: on the dreamer's opponent; "dream" is that
    // opponent's dream count, which only ever matters below zero
    {.id = "status.talent.dream_enemy",
     .binding = BOUND,
     .n = {.a = num(20), .b = pct(0.5), .c = num(40), .d = pct(50), .e = num(60), .f = pct(50)},
     .facts = {fact::DAMAGE_DEALT},
     .phases = {phase::ATTACK},
     .modifiers = [](const StatusRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       // Read as its side of the depth alone: the dream moves on every spin.
       const double loss = progress_below(c, DREAM, -s.n.c.value()) ? -s.n.d.value() : 0.0;
       const ModifierInputs inputs(c);
       std::vector<ValueModifier> out;
       out.reserve(std::size(stat::PRIMARY));
       for (const Stat& primary : stat::PRIMARY) out.push_back(increase(primary, loss, pool::ATTRIBUTE).make(inputs));
       return out;
     },
     // Its own attacks; the roll only once the rest holds.
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const double dream = dream_of(c);
           if (!dream_cancels(s, c.subject(), c.actor_id, dream)) return;
           if (c.roll(Numeric::product(-dream, s.n.b.value())))
             out.push_back(RuleAdjustment::cancel_attack());
         },
     .asks =
         [](const StatusRow& s, Phase, const AdjustmentQuestion& q) {
           return dream_cancels(s, q.subject(), q.actor_id, dream_of(q.progress));
         },
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!dream_mirrors(s, fact, c.actor_id, dream_of(c))) return {};
       if (!c.roll(s.n.f.value())) return {};
       AttackRequest mirrored(fact.attack().base(), damage_type_of(fact.subject.damage_type()));
       mirrored.as_additional("dream_reflection");
       return {RuleEffect::damage(mirrored, fact.subject.target_id(), c.actor_id)};
     },
     .hears = [](const StatusRow& s, const GameFact& fact,
                 const FactQuestion& q) { return dream_mirrors(s, fact, q.actor_id, dream_of(q.progress)); }},
    // status.talent.dream_next_direct: its bonus acts in the attack that spends it
    {.id = "status.talent.dream_next_direct",
     .binding = BOUND,
     .consume = Consume::FIRST_ATTACK,
     .scope = {scope::DIRECT},
     .n = {.a = pct(100)},
     .phases = {phase::ATTACK},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           out.push_back(term_for(c, increase(stat::DAMAGE, s.n.a, pool::FINAL_DAMAGE).when(scope::DIRECT)));
         }},
    // status.talent.idle_chain_guard
    {.id = "status.talent.idle_chain_guard",
     .clock = clock::ENEMY_ACTION,
     .binding = BOUND,
     .params = {"idles"},
     .n = {.a = pct(5)},
     .modifiers = [](const StatusRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double guard = Numeric::product(s.n.a.value(), progress_real(c, IDLES));
       return {increase(stat::DAMAGE_TAKEN, -guard, pool::DAMAGE_TAKEN)
                   .when(scope::DIRECT)
                   .make(ModifierInputs(c))};
     }},
    // status.talent.idle_cooldown: any next execution spends it, with a cooldown or without
    {.id = "status.talent.idle_cooldown",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .n = {.a = num(1)},
     .phases = {phase::COOLDOWN},
     .before = lower_cooldown},
    // status.talent.idle_medicine: only a consumable that recovers HP or MP takes it
    {.id = "status.talent.idle_medicine",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::NEXT_ITEM,
     .ends_with_battle = false,
     .n = {.a = num(30), .b = num(5), .c = pct(40), .d = num(2)},
     .phases = {phase::ITEM_USE},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           static const Id EXPERIENCE("experience");
           const double factor = rate_below(c.rates->get(EXPERIENCE, 1.0), s.n.c.value()) ? s.n.d.value() : 1.0;
           const double count = Numeric::product(
               Numeric::product(tag_count(c, tag::ECHO), tag_count(c, tag::ARTIFACT)), factor);
           out.push_back(term_for(c, flat(stat::ITEM_HP_BASE, Numeric::product(s.n.a.value(), count))));
           out.push_back(term_for(c, flat(stat::ITEM_MP_BASE, Numeric::product(s.n.b.value(), count))));
         },
     .applies =
         [](const StatusRow&, const Query& query) {
           static const Id RESOURCES("recovery_resources");
           const Value& resources = query.get(RESOURCES);
           return resources.is_array() && !resources.as_array().empty();
         }},
    // status.talent.truth_cooldown
    {.id = "status.talent.truth_cooldown",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::MAGIC_ACTIONS},
     .n = {.a = num(2)},
     .phases = {phase::COOLDOWN},
     .before = lower_cooldown},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_talent_echo
