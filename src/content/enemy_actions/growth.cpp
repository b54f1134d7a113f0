// Passives that act each time their owner ends an action: one heals, the
// others add one more copy of their terms to their own instance for the rest
// of the battle. They count either turns (the owner's enemy action, or a
// player owner's chain) or actions (the owner's enemy action, or an action a
// player owner finished).
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"

namespace wf::content::enemy_actions_growth {

namespace {

constexpr ActionRow::Category AUXILIARY = ActionRow::Category::AUXILIARY;

constexpr TermRow WAR_FERVOR_GROWS[] = {increase(stat::ATK, 0.3, pool::ATTRIBUTE).keyed("war_fervor")};
constexpr TermRow BLOOD_FRENZY_GROWS[] = {increase(stat::ATK, 0.15, pool::ATTRIBUTE).keyed("blood_frenzy"),
                                          flat(stat::PHYSICAL_LIFESTEAL, 0.03).keyed("blood_frenzy"),
                                          flat(stat::MAGICAL_LIFESTEAL, 0.03).keyed("blood_frenzy")};
constexpr TermRow RELENTLESS_GROWS[] = {increase(stat::ATK, 0.06, pool::ATTRIBUTE).keyed("relentless")};
constexpr TermRow DRAGON_FURY_GROWS[] = {increase(stat::ATK, 1.5, pool::ATTRIBUTE).keyed("dragon_fury")};
constexpr TermRow DRAGON_HUNGER_GROWS[] = {increase(stat::ATK, 0.35, pool::ATTRIBUTE).keyed("dragon_hunger"),
                                           flat(stat::PHYSICAL_LIFESTEAL, 0.05).keyed("dragon_hunger"),
                                           flat(stat::MAGICAL_LIFESTEAL, 0.05).keyed("dragon_hunger")};
constexpr TermRow GROWING_CARAPACE_GROWS[] = {
    flat(stat::FINAL_DAMAGE_REDUCTION, stat::ATK * 0.5 + quantity::LEVEL * 100.0).keyed("growing_carapace")};

constexpr ActionRow ROWS[] = {
    // enemy_action.regeneration: a dead owner's recovery is refused by the resource rules
    {.id = "enemy_action.regeneration",
     .category = AUXILIARY,
     .icon = "blood",
     .n = {.a = stat::HP_MAX * 0.03},
     .facts = ACTION_END_FACTS,
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!action_end_of_owner(fact, c)) return {};
       return {recover(c, resource::HP, s.n.a(c))};
     }},
    // enemy_action.war_fervor
    {.id = "enemy_action.war_fervor",
     .category = AUXILIARY,
     .icon = "sword",
     .counter = growth_counter(stat::ATK),
     .grows = WAR_FERVOR_GROWS,
     .facts = TURN_END_FACTS,
     .react = grow_each_turn},
    // enemy_action.blood_frenzy
    {.id = "enemy_action.blood_frenzy",
     .category = AUXILIARY,
     .icon = "blood",
     .counter = growth_counter(stat::ATK),
     .grows = BLOOD_FRENZY_GROWS,
     .facts = TURN_END_FACTS,
     .react = grow_each_turn},
    // enemy_action.relentless: kept although nothing lists it
    {.id = "enemy_action.relentless",
     .category = AUXILIARY,
     .icon = "flame",
     .counter = growth_counter(stat::ATK),
     .grows = RELENTLESS_GROWS,
     .facts = TURN_END_FACTS,
     .react = grow_each_turn},
    // enemy_action.dragon_fury
    {.id = "enemy_action.dragon_fury",
     .category = AUXILIARY,
     .icon = "flame",
     .counter = growth_counter(stat::ATK),
     .grows = DRAGON_FURY_GROWS,
     .facts = TURN_END_FACTS,
     .react = grow_each_turn},
    // enemy_action.dragon_hunger
    {.id = "enemy_action.dragon_hunger",
     .category = AUXILIARY,
     .icon = "blood",
     .counter = growth_counter(stat::ATK),
     .grows = DRAGON_HUNGER_GROWS,
     .facts = ACTION_END_FACTS,
     .react = grow_each_action},
    // enemy_action.growing_carapace: each layer from the ATK and level of its own moment
    {.id = "enemy_action.growing_carapace",
     .category = AUXILIARY,
     .icon = "shield",
     .counter = progress_counter("layers"),
     .grows = GROWING_CARAPACE_GROWS,
     .facts = TURN_END_FACTS,
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       EffectList effects = grow_each_turn(s, fact, c);
       if (!effects.empty())
         effects.push_back(RuleEffect::progress(
             c.source_uid, "layers", count_of(Numeric::sum(progress_real(c, "layers"), 1.0), 0, INT64_MAX)));
       return effects;
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

const ActionRow& row(std::string_view id) {
  return row_of(ROWS, id);
}

}  // namespace wf::content::enemy_actions_growth
