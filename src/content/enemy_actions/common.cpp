// The common actions of the early enemies, and the first variants: shared
// actions of other files under a name (and icon) of their own. A variant is
// its own action (its own instances, cooldown and source); the effect keys it
// uses stay its base's.
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_common {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr TermRow BLOODTHIRST_TERMS[] = {flat(stat::PHYSICAL_LIFESTEAL, 0.15),
                                         flat(stat::MAGICAL_LIFESTEAL, 0.15)};

constexpr ActionRow ROWS[] = {
    // enemy_action.acid_spit: one corrosion per holder, so hits never stack it
    {.id = "enemy_action.acid_spit",
     .category = Category::MAGIC,
     .icon = "vial",
     .steps = {attack(MAGICAL, stat::ATK * 1.0)
                   .keyed("hit")
                   .on_hit("status.enemy.corrosion", Who::TARGET, "corrosion", {{"amount", num(-6)}})}},
    // enemy_action.engulf: heals by what reached hit points, beyond the target's last HP too
    {.id = "enemy_action.engulf",
     .icon = "blood",
     .steps = {attack(PHYSICAL, stat::ATK * 0.8)
                   .keyed("hit")
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     const double healed = Numeric::product(s.n.a.value(), result.hp_loss);
                     return EffectList{
                         RuleEffect::resource_change(ResourceRequest(healed, "hp", c.actor_id))};
                   })},
     .n = {.a = pct(50)}},
    // enemy_action.arcane_discharge
    {.id = "enemy_action.arcane_discharge",
     .category = Category::MAGIC,
     .cost = {.resource = "mp", .share = pct(60)},
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::ATK * 1.5 + quantity::PAID_MP * 5.0).keyed("hit")}},
    // enemy_action.enrage: the owner's own direct hits, below half its HP
    {.id = "enemy_action.enrage",
     .category = Category::AUXILIARY,
     .icon = "flame",
     .n = {.a = pct(50), .b = pct(50)},
     .phases = {phase::DAMAGE},
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (direct_from_owner(c) && c.hp < Numeric::product(s.n.a.value(), stat_of(c, stat::HP_MAX)))
             out.push_back(term_for(c, increase(stat::DAMAGE, s.n.b, pool::DAMAGE_TYPE).keyed("enrage")));
         }},
    // enemy_action.bloodthirst
    {.id = "enemy_action.bloodthirst",
     .category = Category::AUXILIARY,
     .icon = "blood",
     .terms = BLOODTHIRST_TERMS},
    // enemy_action.barbed_armor: the answer is additional damage, which no
    // reaction to direct hits answers again
    {.id = "enemy_action.barbed_armor",
     .category = Category::AUXILIARY,
     .icon = "armor",
     .n = {.a = num(4) + stat::ARMOR * 0.5},
     .facts = {fact::DAMAGE_DEALT},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(fact, c) || !fact.subject.is_direct()) return {};
       return {additional_damage(c, fact.subject.actor_id(), s.n.a(c), PHYSICAL, "barbed_armor")};
     }},
    // enemy_action.veteran_drill
    {.id = "enemy_action.veteran_drill",
     .category = Category::AUXILIARY,
     .icon = "helmet",
     .n = {.a = num(20)},
     .facts = {fact::BATTLE_STARTED},
     .references = {StatusId("status.action.next_direct_guard")},
     .react = [](const ActionRow& s, const GameFact&, const RuleContext& c) -> EffectList {
       return {RuleEffect::status("status.action.next_direct_guard", c.actor_id, "veteran_drill",
                                  {{"amount", s.n.a.value()}})};
     }},
};

// enemy_action.black_miasma: the breath's strike, but a hit poisons instead of burning.
ActionRow black_miasma() {
  const ActionRow& breath = enemy_actions_attacks::row("enemy_action.flame_breath");
  ActionRow made = variant(breath, "enemy_action.black_miasma", "flame");
  const StepRow& strike = breath.steps.front();
  made.steps = {strike.on_hit("status.enemy.poison", Who::TARGET, "black_miasma", strike.params)};
  return made;
}

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
  const auto shared = [](std::string_view id) -> const ActionRow& { return enemy_actions_attacks::row(id); };
  const ActionRow variants[] = {
      black_miasma(),
      // enemy_action.cover_head
      variant(enemy_actions_passives::row("enemy_action.raise_guard"), "enemy_action.cover_head", "shield"),
      // enemy_action.stone_fist
      variant(shared("enemy_action.crushing_blow"), "enemy_action.stone_fist"),
      // enemy_action.fungal_slam
      variant(shared("enemy_action.crushing_blow"), "enemy_action.fungal_slam"),
      // enemy_action.needle_volley
      variant(shared("enemy_action.sweeping_blows"), "enemy_action.needle_volley"),
      // enemy_action.silver_greatsword
      variant(shared("enemy_action.armor_breaker"), "enemy_action.silver_greatsword", "weapon"),
      // enemy_action.star_spark
      variant(shared("enemy_action.shadow_bolt"), "enemy_action.star_spark"),
  };
  add_rows(table, variants);
}

const ActionRow& row(std::string_view id) {
  return row_of(ROWS, id);
}

}  // namespace wf::content::enemy_actions_common
