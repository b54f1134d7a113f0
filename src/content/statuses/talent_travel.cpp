// What the travel, knowledge, trade, artifact and luck talents leave on their
// owner: blocks, growth and chain spins for the road behind, cheaper spells,
// stronger consumables and the penetration and block they bring, a critical
// after cheating death and a free spell after a purchase. Each goes as soon as
// the talent that gave it does.
#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_talent_travel {

namespace {

using Consume = StatusRow::Consume;
using Stacking = StatusRow::Stacking;
constexpr StatusRow::Binding BOUND = StatusRow::Binding::WHILE_SOURCE_ACTIVE;

// Consumable recovery a little stronger by each artifact talent.
constexpr Formula MEDICINE = pct(40) + tag::ARTIFACT * 0.03;

constexpr StatusRow ROWS[] = {
    // status.talent.boss_travel_block
    {.id = "status.talent.boss_travel_block",
     .binding = BOUND,
     .params = {"block"},
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, param("block")),
               flat(stat::MAGICAL_BLOCK_FLAT, param("block"))}},
    // status.talent.event_medicine: cleansed by its talent when the next advance starts
    {.id = "status.talent.event_medicine",
     .categories = {category::EVENT_MEDICINE},
     .clock = clock::RUN,
     .binding = BOUND,
     .ends_with_battle = false,
     .terms =
         {increase(stat::HEALING, MEDICINE, pool::RECOVERY).when(scope::CONSUMABLES).shown_as("recovery"),
          increase(stat::MANA_RECOVERY, MEDICINE, pool::RECOVERY)
              .when(scope::CONSUMABLES)
              .shown_as("recovery")}},
    // status.talent.route_boss_chain
    {.id = "status.talent.route_boss_chain",
     .binding = BOUND,
     .params = {"spins"},
     .terms = {flat(stat::PLAYER_CHAIN_SPINS, param("spins"))}},
    // status.talent.route_growth
    {.id = "status.talent.route_growth",
     .clock = clock::STAGE,
     .binding = BOUND,
     .ends_with_battle = false,
     .params = {percent_param("increase")},
     .terms = {increase(stat::STRENGTH_GROWTH, param("increase"), pool::GROWTH),
               increase(stat::AGILITY_GROWTH, param("increase"), pool::GROWTH),
               increase(stat::INTELLIGENCE_GROWTH, param("increase"), pool::GROWTH)}},
    // status.talent.travel_magic_cost
    {.id = "status.talent.travel_magic_cost",
     .clock = clock::STAGE,
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .ends_with_battle = false,
     .accumulated_keys = {"reduction"},
     .params = {percent_param("reduction")},
     .terms = {increase(stat::MP_COST, param("reduction", -1.0), pool::COST).when(scope::MAGIC_ACTIONS)}},
    // status.talent.wind_guard: for the enemy action in whose start it came
    {.id = "status.talent.wind_guard",
     .clock = clock::ENEMY_ACTION,
     .binding = BOUND,
     .counts_current_tick = true,
     .terms = {increase(stat::DAMAGE_TAKEN, (tag::TRAVEL * -0.05).as_percent(), pool::DAMAGE_TAKEN)
                   .when(scope::DIRECT)}},
    // status.talent.consumable_armor
    {.id = "status.talent.consumable_armor",
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .accumulated_keys = {"amplification", "penetration"},
     .params = {percent_param("amplification"), "penetration"},
     .terms = {flat(stat::EQUIPMENT_AMPLIFICATION, param("amplification")),
               flat(stat::PHYSICAL_PENETRATION_FLAT, param("penetration")),
               flat(stat::MAGICAL_PENETRATION_FLAT, param("penetration"))}},
    // status.talent.first_medicine_261: never spent; to the end of the battle
    {.id = "status.talent.first_medicine_261",
     .binding = BOUND,
     .terms = {increase(stat::STRENGTH, 0.99, pool::ATTRIBUTE).shown_as("attributes"),
               increase(stat::AGILITY, 0.99, pool::ATTRIBUTE).shown_as("attributes"),
               increase(stat::INTELLIGENCE, 0.99, pool::ATTRIBUTE).shown_as("attributes")}},
    // status.talent.medicine_overflow
    {.id = "status.talent.medicine_overflow",
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .accumulated_keys = {"physical", "magical"},
     .params = {"physical", "magical"},
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, param("physical")),
               flat(stat::MAGICAL_BLOCK_FLAT, param("magical"))}},
    // status.talent.fate_countercrit: every direct attack of its execution until one hits
    {.id = "status.talent.fate_countercrit",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::FIRST_HIT,
     .ends_with_battle = false,
     .scope = {scope::DIRECT},
     .phases = {phase::ATTACK},
     .before = [](const StatusRow&, Phase, const AdjustmentContext&,
                  RuleAdjustments& out) { out.push_back(RuleAdjustment::guarantee(true)); }},
    // status.talent.paid_magic_free
    {.id = "status.talent.paid_magic_free",
     .clock = clock::RUN,
     .binding = BOUND,
     .consume = Consume::EXECUTION,
     .ends_with_battle = false,
     .scope = {scope::MAGIC_ACTIONS},
     .phases = {phase::COST},
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (prices(c, resource::MP)) out.push_back(RuleAdjustment::free_resource(names::MP));
         }},
    // status.talent.purchased_equipment: no content applies it yet
    {.id = "status.talent.purchased_equipment",
     .clock = clock::STAGE,
     .stacking = Stacking::ACCUMULATE,
     .binding = BOUND,
     .ends_with_battle = false,
     .accumulated_keys = {"increase"},
     .params = {percent_param("increase")},
     .terms = {flat(stat::EQUIPMENT_AMPLIFICATION, param("increase"))}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_talent_travel
