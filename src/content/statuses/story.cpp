// The four miracles a story grants before its final battle, each bending one
// rule of combat for that battle, and three statuses of roadside encounters:
// two curses that failures leave and a ward a roadside armour gives.
#include <algorithm>
#include <cmath>

#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_story {

namespace {

using StackScope = StatusRow::StackScope;
using Operation = ResourceRequest::Operation;

const Id TRUE_DAMAGE("true"), TARGET_HP_MAX("target_hp_max"), RESOURCE_MAXIMA("resource_maxima"),
    HP_BEFORE("hp_before");

bool alive_in_battle(const RuleContext& c, Id actor) {
  const Value* entry = c.actors->find(actor);
  const Value* alive = entry && entry->is_dict() ? entry->as_dict().find("alive") : nullptr;
  return alive != nullptr && alive->is_bool() && alive->as_bool();
}

double fact_real(const GameFact& fact, Id key) {
  const Value* value = fact.data.find(key);
  return value != nullptr && value->is_number() ? value->as_real() : 0.0;
}

// The HP maximum a payment recorded beside what it took.
double paid_hp_maximum(const GameFact& fact) {
  const Value* maxima = fact.data.find(RESOURCE_MAXIMA);
  const Value* hp = maxima && maxima->is_dict() ? maxima->as_dict().find(names::HP) : nullptr;
  return hp != nullptr && hp->is_number() ? hp->as_real() : 0.0;
}

// What the chains mirror: a share of one side's HP maximum, taken from the
// opponent or given to the owner. The mirrored change lands on the other
// side, so it never comes back to the chains.
struct Mirrored {
  double share = 0.0;
  bool loss = false;  // the opponent loses; otherwise the owner regains
};

Mirrored mirrored(const GameFact& fact, const RuleContext& c) {
  const Id owner = c.actor_id, opponent = c.opponent_id;
  if (fact.kind == GameFact::DAMAGE_DEALT && fact.subject.is_to(owner))
    return {share_of(fact.attack().effective_hp_loss(), fact_real(fact, TARGET_HP_MAX)), true};
  if (fact.kind == GameFact::RESOURCE_LOST && fact.subject.is_to(owner) &&
      fact.resource_result().resource() == names::HP)
    return {share_of(fact.resource_result().actual(), fact.resource_result().resource_max()), true};
  if (fact.kind == GameFact::COST_PAID && fact.subject.is_from(owner))
    return {share_of(fact.resource_spent(owner, names::HP), paid_hp_maximum(fact)), true};
  if (fact.kind == GameFact::RESOURCE_RECOVERED && fact.subject.is_to(opponent) &&
      fact.resource_result().resource() == names::HP)
    return {share_of(fact.resource_result().actual(), fact.resource_result().resource_max()), false};
  if (fact.kind == GameFact::REVIVED && fact.subject.is_from(opponent)) {
    const double regained =
        Numeric::difference(fact_real(fact, names::HP), std::max(0.0, fact_real(fact, HP_BEFORE)));
    return {share_of(regained, fact_real(fact, names::HP_MAX)), false};
  }
  return {};
}

// The undying miracle's revivals so far, within its limit.
int64_t revivals_of(const StatusRow& s, const ContentContext& c) {
  return std::clamp<int64_t>(progress_count(c, "revivals"), 0, count_of(s.n.a.value(), 0, 64));
}

constexpr StatusRow ROWS[] = {
    // status.miracle_undying: the revival is written before the rebuild, so the
    // doubled attributes already count when HP and MP are filled
    {.id = "status.miracle_undying",
     .icon = "heart",
     .n = {.a = num(7), .b = num(2)},
     .phases = {phase::DEATH},
     .modifiers =
         [](const StatusRow& s, const ModifierContext& c) {
           std::vector<ValueModifier> out;
           const int64_t revivals = revivals_of(s, c);
           if (revivals == 0) return out;
           const double factor = std::pow(s.n.b.value(), static_cast<double>(revivals));
           for (const Stat& attribute : stat::PRIMARY)
             out.push_back(ValueModifier::multiply(attribute.id(), factor, "miracle_undying"));
           return out;
         },
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.battle_active || !c.subject().is_to(c.actor_id)) return;
           const int64_t used = revivals_of(s, c);
           if (used >= count_of(s.n.a.value(), 0, 64)) return;
           out.push_back(
               RuleAdjustment::resurrect(false).with_priority(1).with_progress("revivals", used + 1));
         }},
    // status.miracle_blood: every HP loss by damage of the opponent counts,
    // whoever dealt it; a settled amount takes the multiplier instead of the pool
    {.id = "status.miracle_blood",
     .icon = "blades",
     .n = {.a = pct(100)},
     .facts = {fact::DAMAGE_DEALT},
     .phases = {phase::ATTACK, phase::DAMAGE_TYPE, phase::SETTLED_DAMAGE},
     .modifiers =
         [](const StatusRow& s, const ModifierContext& c) {
           const double bonus =
               Numeric::product(static_cast<double>(progress_count(c, "damage_hits")), s.n.a.value());
           return std::vector<ValueModifier>{ValueModifier::pool_increase("damage", bonus, "final_damage")};
         },
     .before =
         [](const StatusRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_from(c.actor_id)) return;
           if (phase == Phase::ATTACK) out.push_back(RuleAdjustment::guarantee(false));
           if (phase == Phase::DAMAGE_TYPE || phase == Phase::SETTLED_DAMAGE)
             out.push_back(RuleAdjustment::convert_damage(TRUE_DAMAGE));
           if (phase != Phase::SETTLED_DAMAGE) return;
           const double bonus =
               Numeric::product(static_cast<double>(progress_count(c, "damage_hits")), s.n.a.value());
           out.push_back(RuleAdjustment::term(
               ValueModifier::multiply("damage", Numeric::sum(1.0, bonus), "miracle_blood")));
         },
     .react = [](const StatusRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!c.battle_active || !fact.subject.is_to(c.opponent_id)) return {};
       return {count_up(c, "damage_hits")};
     }},
    // status.miracle_chains
    {.id = "status.miracle_chains",
     .icon = "ring",
     .facts = {fact::DAMAGE_DEALT, fact::RESOURCE_LOST, fact::COST_PAID, fact::RESOURCE_RECOVERED,
               fact::REVIVED},
     .react = [](const StatusRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!c.battle_active || c.opponent_id.empty() || !alive_in_battle(c, c.opponent_id)) return {};
       const Mirrored change = mirrored(fact, c);
       if (!(change.share > 0)) return {};
       ResourceRequest request = ResourceRequest::fraction_of_max(change.share, names::HP,
                                                                  change.loss ? c.opponent_id : c.actor_id);
       request.by(c.actor_id);
       if (change.loss) {
         request.operation = Operation::LOSE;
         request.unadjusted_loss = true;
       } else {
         request.skip_adjustments = true;
       }
       return {RuleEffect::resource_change(request)};
     }},
    // status.miracle_eternal: the scale stays on the sheet after the battle
    {.id = "status.miracle_eternal",
     .icon = "hourglass",
     .n = {.a = num(3), .b = num(2)},
     .facts = {fact::BATTLE_ROUND_ENDED},
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext&) -> EffectList {
       const int64_t every = count_of(s.n.a.value(), 1, 1000);
       const Value* round = fact.data.find(Id("round"));
       if (round == nullptr || !round->is_int() || round->as_int() <= 0 || round->as_int() % every != 0)
         return {};
       return {RuleEffect::scale_numerical_attributes(s.n.b.value())};
     }},
    // status.roadside.clouded_memory: ends when the journey enters the next region, not with battles
    {.id = "status.roadside.clouded_memory",
     .categories = {category::DEBUFF, category::CURSE},
     .clock = clock::STAGE,
     .stack_scope = StackScope::DEFINITION,
     .ends_with_battle = false,
     .terms = {increase(stat::EXPERIENCE, -0.2, pool::ATTRIBUTE)}},
    // status.roadside.dazed: applied outside a battle, it holds through the first enemy action of the next
    {.id = "status.roadside.dazed",
     .categories = {category::DEBUFF, category::CURSE, category::CONTROL},
     .clock = clock::ENEMY_ACTION,
     .stack_scope = StackScope::DEFINITION,
     .phases = {phase::ACTION_PERMISSIONS},
     .before = [](const StatusRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::cancel_action()); }},
    // status.roadside.valkyrie_ward
    {.id = "status.roadside.valkyrie_ward",
     .categories = {category::POSITIVE, category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .stack_scope = StackScope::DEFINITION,
     .terms = {increase(stat::DAMAGE_TAKEN, -0.35, pool::DAMAGE_TAKEN)}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_story
