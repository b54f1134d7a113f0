// The wasteland hunter's shots and noose, which grow with its action power,
// and its hunt: a first shot that does not miss and a harder bite on a beast.
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"

namespace wf::content::enemy_actions_hunter {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr Name ATTACKED = "attacked";

constexpr ActionRow ROWS[] = {
    // enemy_action.hunter_blunderbuss
    {.id = "enemy_action.hunter_blunderbuss",
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 0.7).keyed("damage").scaled(),
               attack(PHYSICAL, stat::ATK * 0.7).keyed("damage").scaled(),
               attack(PHYSICAL, stat::ATK * 0.7).keyed("damage").scaled()}},
    // enemy_action.hunter_noose: a missed noose still marks
    {.id = "enemy_action.hunter_noose",
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {attack(PHYSICAL, stat::ATK * 0.5).keyed("damage").scaled(),
               apply("status.hunter_mark", Who::TARGET, "mark")}},
    // enemy_action.hunter_hunt: the first resolved attack of each battle is
    // sure to hit unless the target is sure to evade
    {.id = "enemy_action.hunter_hunt",
     .category = Category::AUXILIARY,
     .icon = "blades",
     .n = {.a = num(1.3)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::ATTACK, phase::DAMAGE},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || progress_flag(c, ATTACKED)) return {};
       return {RuleEffect::progress(c.source_uid, ATTACKED.id(), true)};
     },
     .before =
         [](const ActionRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_from(c.actor_id)) return;
           if (phase == phase::ATTACK) {
             if (c.subject().is_attack() && !progress_flag(c, ATTACKED))
               out.push_back(RuleAdjustment::guarantee(false));
           } else if (is_beast(c, c.subject().target_id())) {
             out.push_back(term_for(c, multiply(stat::DAMAGE, s.n.a).keyed("hunter_hunt")));
           }
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemy_actions_hunter
