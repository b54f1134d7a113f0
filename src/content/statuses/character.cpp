// Statuses that one character's signature actions give their own actor: a
// mirror that stops and reflects the damage of one enemy execution, a frenzy
// that multiplies the next attack action, and a snicker under which the
// opponent's damage comes to nothing for a few rounds.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_character {

namespace {

using Consume = StatusRow::Consume;

const Id REFLECTION("reflection"), PROTECTION_SOURCE("protection_source");

// The execution the mirror waits for; 0 before any binds it.
int64_t mirror_bound(const ContentContext& c) {
  return progress_count(c, "execution");
}

bool reflected(const AdjustmentContext& c) {
  const Value* flag = c.query().find(REFLECTION);
  return flag != nullptr && flag->is_bool() && flag->as_bool();
}

EffectRef bind_mirror(const RuleContext& c, int64_t execution) {
  return RuleEffect::progress(c.source_uid, "execution", execution);
}

EffectList mirror_react(const StatusRow&, const GameFact& fact, const RuleContext& c) {
  const int64_t bound = mirror_bound(c);
  const int64_t execution = fact.subject.execution_id();
  if (fact.kind == GameFact::ACTION_FINISHED) {
    if (bound > 0 && execution == bound) return {RuleEffect::remove_status(c.source_uid)};
    return {};
  }
  if (fact.kind == GameFact::DAMAGE_PREVENTED) {
    const Value* source = fact.data.find(PROTECTION_SOURCE);
    if (source == nullptr || !source->is_string() || source->as_string() != c.source_uid) return {};
    EffectList effects;
    if (bound == 0) effects.push_back(bind_mirror(c, execution));
    EffectRef reflection = RuleEffect::settled_damage(fact.attack().prevented(), DamageType::TRUE_DAMAGE,
                                                      "mirror_self", c.actor_id, fact.subject.actor_id());
    reflection->attack_request->as_reflection(Id("mirror_self"));
    effects.push_back(reflection);
    return effects;
  }
  // An attack the mirror did not stop binds it as well.
  if (bound == 0 && execution > 0 && fact.subject.is_attack() && attacked_by_other(fact, c))
    return {bind_mirror(c, execution)};
  return {};
}

constexpr StatusRow ROWS[] = {
    // status.mirror_self: damage from outside any execution (ticks) is not stopped
    {.id = "status.mirror_self",
     .icon = "shield",
     .facts = {fact::DAMAGE_RESOLVED, fact::DAMAGE_PREVENTED, fact::ACTION_FINISHED},
     .phases = {phase::DAMAGE},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           const int64_t bound = mirror_bound(c);
           const int64_t execution = c.subject().execution_id();
           if (!aimed_at_owner(c) || c.subject().is_from(c.actor_id) || execution <= 0 || reflected(c))
             return;
           if (bound == 0 || execution == bound) out.push_back(RuleAdjustment::immunity());
         },
     .react = mirror_react},
    // status.rabbit_frenzy: the ratio multiplies the direct attacks of the execution, not its extra damage
    {.id = "status.rabbit_frenzy",
     .icon = "blood",
     .consume = Consume::EXECUTION,
     .scope = {scope::ATTACK_ACTIONS},
     .n = {.a = num(100)},
     .phases = {phase::EXECUTION},
     .before = [](const StatusRow& s, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::execution_damage(s.n.a.value())); }},
    // status.rabbit_snicker: cast in round r, it goes at the end of round r + 2
    {.id = "status.rabbit_snicker",
     .icon = "moon",
     .n = {.a = num(0), .b = num(3)},
     .facts = {fact::BATTLE_ROUND_ENDED},
     .phases = {phase::DAMAGE_LIMIT},
     .before =
         [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (aimed_at_owner(c) && c.subject().is_from(c.opponent_id))
             out.push_back(RuleAdjustment::damage_limit(s.n.a.value()));
         },
     .react = [](const StatusRow& s, const GameFact&, const RuleContext& c) -> EffectList {
       const int64_t left =
           Numeric::saturating_add(progress_count(c, "rounds", count_of(s.n.b.value(), 1, 1000)), -1);
       if (left <= 0) return {RuleEffect::remove_status(c.source_uid)};
       return {RuleEffect::progress(c.source_uid, "rounds", left)};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_character
