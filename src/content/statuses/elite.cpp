// Statuses that elite enemies give themselves or the player: the ogre
// chieftain's frost trial and the relief it leaves, the bannerless knight's
// oath, two shields held in "shield", the bell lich's delayed edict, and the
// exposure after the glass scorpion's shield breaks.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_elite {

namespace {

using Consume = StatusRow::Consume;

const Id RESOURCE("resource");
constexpr StatusId FROST_RELIEF = "status.enemy.frost_relief";

// The cost target of a priced resource; none for any other.
Stat cost_of(const Value& resource) {
  if (!resource.is_string()) return Stat();
  const Id id = resource.as_id();
  if (id == names::HP) return stat::HP_COST;
  if (id == names::MP) return stat::MP_COST;
  if (id == names::GOLD) return stat::GOLD_COST;
  return Stat();
}

RuleAdjustments shield_budget(const StatusRow&, const ContentContext&) {
  return {RuleAdjustment::shield("shield")};
}

// The shield's budgets, for a question aimed at its owner: it offers nothing
// to the owner's own attacks.
void add_shield(const StatusRow& s, const AdjustmentContext& c, RuleAdjustments& out) {
  for (RuleAdjustment& budget : s.shield_budgets(s, c)) out.push_back(std::move(budget));
}

// Asked of the owner's own acts alone.
bool owner_acts(const StatusRow&, Phase, const AdjustmentQuestion& q) {
  return q.subject().is_from(q.actor_id);
}

// Asked of what is aimed at the owner alone.
bool owner_aimed_at(const StatusRow&, Phase, const AdjustmentQuestion& q) {
  return aimed_at_owner(q);
}

constexpr StatusRow ROWS[] = {
    // status.enemy.frost_trial: every cost of the owner's next action doubled, then a relief for the caster
    {.id = "status.enemy.frost_trial",
     .categories = {category::DEBUFF, category::COST},
     .clock = clock::ENEMY_ACTION,
     .n = {.a = pct(200)},
     .facts = {fact::ACTION_USED},
     .phases = {phase::COST},
     .references = {FROST_RELIEF},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       const Stat cost = cost_of(c.query().get(RESOURCE));
       if (!cost.text.empty() && c.subject().is_from(c.actor_id))
         out.push_back(term_for(c, multiply(cost, s.n.a).keyed("frost_trial")));
     },
     // An action that could not be paid is not used: the trial stays for the next.
     .react = [](const StatusRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id)) return {};
       return {RuleEffect::remove_status(c.source_uid),
               RuleEffect::status(FROST_RELIEF, c.caster_id, "frost_relief")};
     }},
    // status.enemy.frost_relief: reserved only by the frost execution
    {.id = "status.enemy.frost_relief",
     .categories = {category::DEBUFF},
     .clock = clock::ENEMY_ACTION,
     .consume = Consume::EXECUTION,
     .scope = {{"action_id", "enemy_action.frost_execution"}},
     .n = {.a = pct(25)},
     .phases = {phase::EXECUTION},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext&, RuleAdjustments& out) {
       out.push_back(RuleAdjustment::execution_damage(s.n.a.value()));
     },
     .asks = owner_acts},
    // status.enemy.duel_oath
    {.id = "status.enemy.duel_oath",
     .categories = {category::TEMPORARY_BUFF, category::DUEL_OATH},
     .terms = {override_to(stat::ARMOR, 0.0).keyed("duel_oath"),
               increase(stat::DAMAGE, 2.0, pool::FINAL_DAMAGE)},
     .phases = {phase::ATTACK},
     // A sure hit for the owner's attacks; none when it is the target.
     .before = [](const StatusRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::guarantee(false)); },
     .asks = owner_acts},
    // status.enemy.nest_bastion
    {.id = "status.enemy.nest_bastion",
     .categories = {category::TEMPORARY_BUFF, category::SHIELD},
     .depletion_key = "shield",
     .params = {"shield"},
     .phases = {phase::DAMAGE},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c,
                  RuleAdjustments& out) { add_shield(s, c, out); },
     .asks = owner_aimed_at,
     .shield_budgets = shield_budget},
    // status.enemy.glass_molt: a shield, and every attack step of the owner once more while it holds
    {.id = "status.enemy.glass_molt",
     .categories = {category::TEMPORARY_BUFF, category::SHIELD},
     .depletion_key = "shield",
     .params = {"shield"},
     .n = {.a = num(1)},
     .phases = {phase::DAMAGE, phase::EXECUTION},
     .before = [](const StatusRow& s, Phase asked, const AdjustmentContext& c, RuleAdjustments& out) {
       if (asked == phase::DAMAGE) return add_shield(s, c, out);
       out.push_back(RuleAdjustment::repeat_attack(count_of(s.n.a.value(), 0, 100)));
     },
     .asks = [](const StatusRow& s, Phase asked, const AdjustmentQuestion& q) {
       return asked == phase::DAMAGE ? owner_aimed_at(s, asked, q) : owner_acts(s, asked, q);
     },
     .shield_budgets = shield_budget},
    // status.enemy.death_edict: strikes at its last tick, with what the caster fixed at the cast
    {.id = "status.enemy.death_edict",
     .categories = {category::DEBUFF, category::DEATH_EDICT},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .params = {"amount", "remaining"},
     .tick = [](const StatusRow&, const RuleContext& c) -> EffectList {
       const int64_t left = count_of(Numeric::difference(progress_real(c, "remaining"), 1.0), -1, 1000000);
       if (left > 0) return {RuleEffect::progress(c.source_uid, "remaining", left)};
       AttackRequest strike(progress_real(c, "amount"), DamageType::TRUE_DAMAGE);
       strike.as_additional("death_edict");
       return {RuleEffect::damage(strike, c.caster_id, c.actor_id), RuleEffect::remove_status(c.source_uid)};
     },
     .tick_reads_status = true},
    // status.enemy.molt_exposed
    {.id = "status.enemy.molt_exposed",
     .categories = {category::DEBUFF, category::VULNERABLE},
     .clock = clock::ENEMY_ACTION,
     .terms = {increase(stat::DAMAGE_TAKEN, 1.0, pool::DAMAGE_TAKEN)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_elite
