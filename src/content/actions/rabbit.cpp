// The white rabbit's actions: its first wheel (a bite, a tremble, a fall, a
// white rose, a flight), what the set evolves into, and the awakened set.
#include <algorithm>

#include "content/actions/actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::actions_rabbit {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

// The doubled shots of one chain stop growing here.
constexpr double MAX_TRIGGER_MULTIPLIER = 1e100;

double target_hp_max(const ActionContext& c) {
  return c.target_stats.get(Id("hp_max"), 0.0);
}

// A hit on the opponent lowers its level; from level 1 or less it dies; above
// level 0 it may be shot again, harder, while it lives.
EffectList after_heart_shot(const ActionRow& s, const ActionContext& c, const AttackResult& result) {
  if (!result.hit || result.target_id == c.actor_id) return {};
  EffectList effects{RuleEffect::lower_enemy_level(result.target_id)};
  if (c.target_level <= 1) effects.push_back(RuleEffect::execute_life(result.target_id));
  if (c.target_level > 0 && c.target_current_hp > 0) {
    EffectRef again = RuleEffect::execute_triggered_free(s.id.id(), c.actor_id, result.target_id);
    const double multiplier = std::min(
        Numeric::product(Numeric::normalized(c.trigger_multiplier), s.n.b.value()), MAX_TRIGGER_MULTIPLIER);
    again->parameters.set(Id("trigger_multiplier"), multiplier);
    effects.push_back(RuleEffect::chance(s.n.a.value(), {again}));
  }
  return effects;
}

constexpr ActionRow ROWS[] = {
    // action.rabbit_bite
    {.id = "action.rabbit_bite",
     .cooldown = 1,
     .icon = "paw",
     .steps = {attack(PHYSICAL, stat::ATK * 1.0).keyed("hit").scaled()}},
    // action.rabbit_tremble: nothing but a use
    {.id = "action.rabbit_tremble", .category = Category::TRICK, .icon = "wind"},
    // action.rabbit_trip: a fall that costs life and ends the chain
    {.id = "action.rabbit_trip",
     .category = Category::TRICK,
     .icon = "boots",
     .steps = {lose("hp", stat::HP_MAX * 0.05).keyed("trip").because("fall"),
               effects_step([](const ActionRow&, const ActionContext&) {
                 return EffectList{RuleEffect::end_player_chain()};
               })}},
    // action.white_rose: the character counts its uses
    {.id = "action.white_rose", .category = Category::TRICK, .icon = "leaf"},
    // action.rabbit_flee: away with the whole reward
    {.id = "action.rabbit_flee",
     .category = Category::TRICK,
     .icon = "return",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       return EffectList{RuleEffect::actor_departure(c.actor_id, true, s.n.a(c))};
     })},
     .n = {.a = pct(100)}},
    // action.rabbit_frenzy: the next attack action strikes far harder
    {.id = "action.rabbit_frenzy",
     .category = Category::TRICK,
     .icon = "blood",
     .steps = {apply("status.rabbit_frenzy", Who::SELF, "rabbit_frenzy")}},
    // action.rabbit_snicker: the opponent's damage comes to nothing for three rounds
    {.id = "action.rabbit_snicker",
     .category = Category::DEFENSE,
     .icon = "moon",
     .steps = {apply("status.rabbit_snicker", Who::SELF, "rabbit_snicker")}},
    // action.red_rose: a flat chance, each use, of a lost talent in the next draw
    {.id = "action.red_rose",
     .category = Category::TRICK,
     .icon = "blood",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       EffectRef search = RuleEffect::search(Id("lost"), s.n.a(c), Id("red_rose"));
       search->parameters.set(Id("failure_increment"), 0.0);
       return EffectList{search};
     })},
     .n = {.a = pct(25)}},
    // action.white_glove: three spins at every battle's start
    {.id = "action.white_glove",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .icon = "star",
     .n = {.a = num(3)},
     .facts = {fact::BATTLE_STARTED},
     .react =
         [](const ActionRow& s, const GameFact&, const RuleContext&) {
           EffectList spins;
           for (int64_t i = 0; i < count_of(s.n.a.value(), 0, 128); ++i)
             spins.push_back(RuleEffect::extra_wheel_spin());
           return spins;
         }},
    // action.heart_pistol: a certain shot that may fire again, twice as hard
    {.id = "action.heart_pistol",
     .quality = Quality::UR,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 8.0)
                   .keyed("hit")
                   .times_quantity(quantity::TRIGGER_MULTIPLIER)
                   .scaled()
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request.can_evade = false;
                   })
                   .then(after_heart_shot)},
     .n = {.a = pct(80), .b = num(2)}},
    // action.alice_bite: a share of every numerical stat, taken for good
    {.id = "action.alice_bite",
     .quality = Quality::UR,
     .category = Category::TRICK,
     .cooldown = 1,
     .cooldown_per_round = true,
     .icon = "paw",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) {
       const double share = std::clamp(Numeric::normalized(s.n.a(c)) / 100.0, 0.0, 1.0);
       return EffectList{RuleEffect::transfer_attributes(c.target_id, c.actor_id, share)};
     })},
     .n = {.a = num(10) + quantity::THRESHOLD_BONUS * 1.0}},
    // action.mirror_self: the opponent's next action turned back on it
    {.id = "action.mirror_self",
     .category = Category::DEFENSE,
     .icon = "shield",
     .steps = {apply("status.mirror_self", Who::SELF, "mirror_self")}},
    // action.queen_verdict: below the threshold, the target's life is taken
    {.id = "action.queen_verdict",
     .quality = Quality::UR,
     .category = Category::TRICK,
     .icon = "boss",
     .steps = {effects_step([](const ActionRow& s, const ActionContext& c) -> EffectList {
       const double threshold = Numeric::product(target_hp_max(c), Numeric::normalized(s.n.a(c)) / 100.0);
       if (!(c.target_current_hp < threshold)) return {};
       return {RuleEffect::execute_life(c.target_id)};
     })},
     .n = {.a = num(20) + quantity::THRESHOLD_BONUS * 1.0}},
    // action.cookie_scepter: a share of the target's HP maximum per level between them
    {.id = "action.cookie_scepter",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .mp = 500,
     .cooldown = 7,
     .icon = "staff",
     .steps = {attack(MAGICAL, target(stat::HP_MAX) * 0.01)
                   .keyed("hit")
                   .times_quantity(quantity::LEVEL_GAP)
                   .scaled()}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::actions_rabbit
