// Passives many enemies share and the actions that do not attack. A passive is
// a standing source of its owner while a battle lasts: hides are terms, the
// growing ones accumulate at the end of each of the owner's turns (an enemy
// action, or a chain of a player who wears the body), and every battle starts
// them afresh.
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_passives {

namespace {

using Category = ActionRow::Category;
constexpr Category AUXILIARY = Category::AUXILIARY;

constexpr TermRow WARD_SKIN_TERMS[] = {flat(stat::MAGICAL_BLOCK_RATIO, 0.2)};
constexpr TermRow THICK_HIDE_TERMS[] = {flat(stat::PHYSICAL_BLOCK_RATIO, 0.25)};
constexpr TermRow GEL_BODY_TERMS[] = {flat(stat::PHYSICAL_BLOCK_RATIO, 0.2)};
constexpr TermRow ABYSSAL_MIGHT_GROWS[] = {increase(stat::ATK, 1.0, pool::ATTRIBUTE).keyed("abyssal_might")};
constexpr TermRow PREDATORY_FRENZY_GROWS[] = {
    increase(stat::ATK, 0.75, pool::ATTRIBUTE).keyed("predatory_frenzy"),
    flat(stat::PHYSICAL_LIFESTEAL, 0.15).keyed("predatory_frenzy"),
    flat(stat::MAGICAL_LIFESTEAL, 0.15).keyed("predatory_frenzy")};
constexpr TermRow ARCANE_SURGE_GROWS[] = {
    increase(stat::DAMAGE, 1.0, pool::DAMAGE_TYPE).keyed("arcane_surge").when(scope::MAGICAL)};

constexpr ActionRow ROWS[] = {
    // enemy_action.ward_skin
    {.id = "enemy_action.ward_skin", .category = AUXILIARY, .icon = "armor", .terms = WARD_SKIN_TERMS},
    // enemy_action.thick_hide
    {.id = "enemy_action.thick_hide", .category = AUXILIARY, .icon = "armor", .terms = THICK_HIDE_TERMS},
    // enemy_action.gel_body
    {.id = "enemy_action.gel_body", .category = AUXILIARY, .icon = "vial", .terms = GEL_BODY_TERMS},
    // enemy_action.abyssal_might
    {.id = "enemy_action.abyssal_might",
     .category = AUXILIARY,
     .icon = "flame",
     .counter = growth_counter(stat::ATK),
     .grows = ABYSSAL_MIGHT_GROWS,
     .facts = TURN_END_FACTS,
     .react = grow_each_turn},
    // enemy_action.predatory_frenzy
    {.id = "enemy_action.predatory_frenzy",
     .category = AUXILIARY,
     .icon = "blood",
     .counter = growth_counter(stat::ATK),
     .grows = PREDATORY_FRENZY_GROWS,
     .facts = TURN_END_FACTS,
     .react = grow_each_turn},
    // enemy_action.arcane_surge: the mana first, then the growth
    {.id = "enemy_action.arcane_surge",
     .category = AUXILIARY,
     .icon = "staff",
     .counter = growth_counter(stat::DAMAGE),
     .grows = ARCANE_SURGE_GROWS,
     .n = {.a = stat::MP_MAX * 0.2},
     .facts = TURN_END_FACTS,
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!turn_end_of_owner(fact, c)) return {};
       EffectList effects = {recover(c, resource::MP, s.n.a(c))};
       for (EffectRef& grown : accumulate_terms(c, s.grows)) effects.push_back(std::move(grown));
       return effects;
     }},
    // enemy_action.doom_flame: each end burns b more of the opponent's HP maximum
    // than the one before; an end with nobody to burn is not counted
    {.id = "enemy_action.doom_flame",
     .category = AUXILIARY,
     .icon = "flame",
     .counter = progress_counter("triggers"),
     .n = {.a = pct(2), .b = pct(2)},
     .facts = TURN_END_FACTS,
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       return growing_burn(s, fact, c, "doom_flame");
     }},
    // enemy_action.relentless_assault: every a-th end adds one more strike to each attack
    {.id = "enemy_action.relentless_assault",
     .category = AUXILIARY,
     .icon = "sword",
     .counter = progress_counter("extra_attacks"),
     .n = {.a = num(2)},
     .facts = TURN_END_FACTS,
     .phases = {phase::EXECUTION},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!turn_end_of_owner(fact, c)) return {};
       ProgressAccumulation counted = c.accumulate_progress(Id("actions"), 1.0, s.n.a.value());
       EffectList effects = std::move(counted.effects);
       if (counted.count() > 0) {
         const double extra =
             Numeric::sum(progress_real(c, "extra_attacks"), static_cast<double>(counted.count()));
         effects.push_back(
             RuleEffect::progress(c.source_uid, "extra_attacks", count_of(extra, 0, INT64_MAX)));
       }
       return effects;
     },
     .before =
         [](const ActionRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.subject().is_from(c.actor_id)) return;
           const int64_t extra = count_of(progress_real(c, "extra_attacks"), 0, 127);
           if (extra > 0) out.push_back(RuleAdjustment::repeat_attack(extra));
         }},
    // enemy_action.deadly_strike: one roll per direct hit of the owner
    {.id = "enemy_action.deadly_strike",
     .category = AUXILIARY,
     .icon = "weapon",
     .n = {.a = pct(20), .b = num(3)},
     .phases = {phase::DAMAGE},
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (direct_from_owner(c) && c.roll(s.n.a.value()))
             out.push_back(term_for(c, multiply(stat::DAMAGE, s.n.b).keyed("deadly_strike")));
         }},
    // enemy_action.mana_shell: a shield at the start, then mana spent for what gets past it
    {.id = "enemy_action.mana_shell",
     .category = AUXILIARY,
     .icon = "shield",
     .n = {.a = stat::HP_MAX * 0.2, .b = num(10)},
     .facts = {fact::BATTLE_STARTED},
     .phases = {phase::DAMAGE},
     .references = {StatusId("status.common.damage_shield")},
     .react = [](const ActionRow& s, const GameFact&, const RuleContext& c) -> EffectList {
       return {RuleEffect::status("status.common.damage_shield", c.actor_id, "mana_shell",
                                  {{"remaining", s.n.a(c)}})};
     },
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (aimed_at_owner(c)) out.push_back(RuleAdjustment::guard("mp", s.n.b.value()));
         }},
    // enemy_action.raise_guard
    {.id = "enemy_action.raise_guard",
     .category = Category::DEFENSE,
     .icon = "shield",
     .steps = {apply("status.action.next_direct_guard", Who::SELF, "raise_guard",
                     {{"amount", stat::ATK * 0.3 + stat::ARMOR * 2.0}})}},
    // enemy_action.death_guard: a second use while it stands refreshes it
    {.id = "enemy_action.death_guard",
     .category = Category::DEFENSE,
     .cooldown = 3,
     .icon = "shield",
     .steps = {apply("status.enemy.death_guard", Who::SELF, "death_guard", {{"remaining", num(3)}})}},
    // enemy_action.mana_recharge
    {.id = "enemy_action.mana_recharge",
     .category = Category::DEFENSE,
     .icon = "staff",
     .steps = {recover("mp", stat::MP_MAX * 0.4).keyed("recharge")}},
    // enemy_action.borrow_star: each side keeps within its own maximum
    {.id = "enemy_action.borrow_star",
     .category = Category::TRICK,
     .icon = "star",
     .steps = {effects_step([](const ActionRow&, const ActionContext& c) {
       return EffectList{RuleEffect::exchange_resource("mp", c.actor_id, c.target_id)};
     })}},
};

}  // namespace

EffectList growing_burn(const ActionRow& s, const GameFact& fact, const RuleContext& c, Name key) {
  if (!turn_end_of_owner(fact, c) || !alive_in(c, c.opponent_id)) return {};
  const double burned = progress_real(c, "triggers");
  const double ratio = Numeric::sum(s.n.a.value(), Numeric::product(s.n.b.value(), burned));
  const double amount = Numeric::product(c.opponent_stats->get("hp_max", 0.0), ratio);
  return {RuleEffect::progress(c.source_uid, "triggers", count_of(Numeric::sum(burned, 1.0), 0, INT64_MAX)),
          additional_damage(c, c.opponent_id, amount, DamageType::TRUE_DAMAGE, key)};
}

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

const ActionRow& row(std::string_view id) {
  return row_of(ROWS, id);
}

}  // namespace wf::content::enemy_actions_passives
