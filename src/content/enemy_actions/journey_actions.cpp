// The actions of single journey enemies: the ogre's trial, the rock giant's
// collapse and hide, the hunter's hounds, pressure and trap, the hydra's
// growing heads, the crystal guardian's barrier and the wyvern's devouring of
// poisons.
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_journey {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr Name HEADS = "heads";
constexpr Name LOST_HP = "lost_hp";
constexpr Name SHIELD_SPENT = "shield_spent";
// More heads than the strikes one action may make are never used.
constexpr int64_t MOST_HEADS = 128;

double heads_of(const ActionRow& s, const Dict& progress) {
  const Value* heads = progress.find(HEADS.id());
  return heads != nullptr && heads->is_number() ? Numeric::normalized(heads->as_real()) : s.n.a.value();
}

EffectRef set_heads(const RuleContext& c, double heads) {
  return RuleEffect::progress(c.source_uid, HEADS.id(), count_of(heads, 1, MOST_HEADS));
}

// Each threshold of HP lost since the battle began costs b heads, never the last one.
EffectList lose_heads(const ActionRow& s, const GameFact& fact, const RuleContext& c) {
  const double threshold = Numeric::product(s.n.c.value(), stat_of(c, stat::HP_MAX));
  const double lost = Numeric::normalized(fact.attack().effective_hp_loss());
  if (!(threshold > 0) || !(lost > 0)) return {};
  ProgressAccumulation counted = c.accumulate_progress(LOST_HP.id(), lost, threshold);
  EffectList effects = std::move(counted.effects);
  if (counted.crossings > 0) {
    const double fallen = Numeric::product(s.n.b.value(), counted.crossings);
    effects.push_back(set_heads(c, std::fmax(1.0, Numeric::difference(heads_of(s, c.progress()), fallen))));
  }
  return effects;
}

EffectRef crystal_barrier_on(const ActionRow& s, const RuleContext& c) {
  return RuleEffect::status("status.common.hit_barrier", c.actor_id, "crystal",
                            {{"remaining", s.n.b.value()}});
}

constexpr TermRow ROCK_HIDE_DERIVED[] = {flat(stat::FINAL_DAMAGE_REDUCTION, stat::ATK * 0.8)};

constexpr ActionRow ROWS[] = {
    // enemy_action.frost_trial: only a trial that lands sets up the execution's relief
    {.id = "enemy_action.frost_trial",
     .category = Category::MAGIC,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::ATK * 1.0)
                   .keyed("hit")
                   .on_hit("status.enemy.frost_trial", Who::TARGET, "frost_trial")}},
    // enemy_action.mountain_collapse: the shields' amount is kept before they go
    {.id = "enemy_action.mountain_collapse",
     .cooldown = 2,
     .reads_shields = true,
     .icon = "blades",
     .steps = {effects_step([](const ActionRow&, const ActionContext& c) {
                 const Value* amount = c.actor_shield.find("amount");
                 const double spent = amount != nullptr && amount->is_number() ? amount->as_real() : 0.0;
                 return EffectList{RuleEffect::progress(c.source_uid, SHIELD_SPENT.id(), spent),
                                   RuleEffect::clear_shields(c.actor_id)};
               }),
               attack(PHYSICAL, stat::ATK * 3.0)
                   .keyed("hit")
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     const Value* spent = c.source_progress.find(SHIELD_SPENT.id());
                     const double shield = spent != nullptr && spent->is_number() ? spent->as_real() : 0.0;
                     request.amount = AttackRequest::clamp_amount(
                         Numeric::sum(request.amount, Numeric::product(s.n.a.value(), shield)));
                   })},
     .n = {.a = num(3)}},
    // enemy_action.rock_hide: follows every change of the owner's ATK
    {.id = "enemy_action.rock_hide",
     .category = Category::AUXILIARY,
     .icon = "shield",
     .derived = ROCK_HIDE_DERIVED},
    // enemy_action.hunter_hounds: the panic comes whether the bite lands or not
    {.id = "enemy_action.hunter_hounds",
     .cooldown = 2,
     .icon = "paw",
     .steps = {attack(PHYSICAL, stat::ATK * 3.0).keyed("damage").scaled(),
               apply("status.hunter_panic", Who::TARGET, "panic")}},
    // enemy_action.hunter_pressure: only a beast is pressed
    {.id = "enemy_action.hunter_pressure",
     .category = Category::AUXILIARY,
     .icon = "boss",
     .facts = {fact::BATTLE_STARTED},
     .references = {StatusId("status.hunter_pressure")},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!is_beast(c, c.opponent_id)) return {};
       return {RuleEffect::status("status.hunter_pressure", c.opponent_id, fact.kind)};
     }},
    // enemy_action.hunter_trap: tells the rule of the hunter's battle, does nothing itself
    {.id = "enemy_action.hunter_trap",
     .category = Category::AUXILIARY,
     .possession_disabled = true,
     .icon = "shield"},
    // enemy_action.hydra_feast: the strikes of a use are counted when it starts
    {.id = "enemy_action.hydra_feast",
     .listens_while_slotted = true,
     .icon = "blades",
     .counter = progress_counter("heads"),
     .steps = {attack(PHYSICAL, stat::ATK * 1.0).keyed("hit")},
     .n = {.a = num(3), .b = num(2), .c = pct(20), .d = param("heads")},
     .facts = {fact::BATTLE_STARTED, fact::ACTION_FINISHED, fact::DAMAGE_DEALT},
     .build =
         [](const ActionRow& s, const ActionContext& c) {
           ActionSteps more;
           const int64_t heads = count_of(heads_of(s, c.source_progress), 1, MOST_HEADS);
           for (int64_t i = 1; i < heads; ++i) more.push_back(row_step(s, 0));
           return more;
         },
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::BATTLE_STARTED)
         return {set_heads(c, s.n.a.value()), RuleEffect::progress(c.source_uid, LOST_HP.id(), 0.0)};
       if (fact.kind == GameFact::ACTION_FINISHED) {
         if (!fact.subject.is_from(c.actor_id) || fact.subject.action_id() != c.definition_id) return {};
         return {set_heads(c, Numeric::sum(heads_of(s, c.progress()), s.n.b.value()))};
       }
       return fact.subject.is_to(c.actor_id) ? lose_heads(s, fact, c) : EffectList();
     }},
    // enemy_action.crystal_barrier: a renewal restores the layers, it adds none
    {.id = "enemy_action.crystal_barrier",
     .category = Category::AUXILIARY,
     .icon = "shield",
     .counter = progress_counter("renewal", &Numbers::a),
     .n = {.a = num(3), .b = num(3)},
     .facts = {fact::BATTLE_STARTED, fact::ENEMY_ACTION_ENDED, fact::ACTION_FINISHED},
     .references = {StatusId("status.common.hit_barrier")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::BATTLE_STARTED) return {crystal_barrier_on(s, c)};
       if (!action_end_of_owner(fact, c)) return {};
       ProgressAccumulation counted = c.accumulate_progress(Id("renewal"), 1.0, s.n.a.value());
       EffectList effects = std::move(counted.effects);
       if (counted.count() > 0) effects.push_back(crystal_barrier_on(s, c));
       return effects;
     }},
    // enemy_action.dragon_devour: the poisons run out first, whoever cast them
    {.id = "enemy_action.dragon_devour",
     .cooldown = 2,
     .icon = "blood",
     .steps = {effects_step([](const ActionRow&, const ActionContext& c) {
                 return EffectList{RuleEffect::exhaust_periodic(c.actor_id, c.target_id, "poison", false)};
               }),
               attack(PHYSICAL, stat::ATK * 3.0)
                   .keyed("hit")
                   .then([](const ActionRow&, const ActionContext& c, const AttackResult& result) {
                     return EffectList{RuleEffect::resource_change(
                         ResourceRequest(result.effective_hp_loss, "hp", c.actor_id))};
                   })}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemy_actions_journey
