// The bosses of the old kingroad and the thornwild, and the abyss lord, each
// with a fixed order of four actions in which a doubled entry serves a
// one-action wind-up (the first starts it, the second releases it; an
// interrupted one cools down and the second entry falls to the first action
// ready) or, for the abyss lord, two rounds of falling stars.
#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"
#include "model/contexts/world_context.h"
#include "run/journey_state.h"

namespace wf::content::enemies_region_bosses {

namespace {

using Rank = EnemyRow::Rank;

constexpr size_t WOLF_ORDER[] = {0, 1, 1, 2};
constexpr size_t CENTURION_ORDER[] = {2, 1, 0, 0};
constexpr size_t ABYSS_LORD_ORDER[] = {0, 0, 1, 2};

constexpr EnemyRow ROWS[] = {
    // enemy.wolf_chieftain
    {.id = "enemy.wolf_chieftain",
     .rank = Rank::BOSS,
     .level = 28,
     .stats = enemy_stats(300000, 8000, 5000, 70, 1.5),
     .actions = {"enemy_action.solar_wings", "enemy_action.solar_beam", "enemy_action.solar_recharge"},
     .passives = {"enemy_action.solar_core", "enemy_action.mana_shell"},
     .gold = 1200,
     .experience = 60,
     .choose = [](const EnemyRow& row, const RuleContext& c) { return in_fixed_order(row, c, WOLF_ORDER); }},
    // enemy.bridge_centurion: beaten on the road, not as the region's boss, it drops its hand
    {.id = "enemy.bridge_centurion",
     .rank = Rank::BOSS,
     .level = 12,
     .stats = enemy_stats(12000, 600, 450, 40, 1.5),
     .actions = {"enemy_action.mounted_charge", "enemy_action.centurion_sweep",
                 "enemy_action.centurion_sunder"},
     .passives = {"enemy_action.veteran_drill", "enemy_action.headless_march", "enemy_action.enrage"},
     .gold = 350,
     .experience = 58,
     .hit_sound = "combat.metal_block",
     .references = {ItemId("item.cursed_knight_hand")},
     .choose = [](const EnemyRow& row, const RuleContext& c) { return in_fixed_order(row, c, CENTURION_ORDER); },
     .defeated = [](const EnemyRow&, const WorldContext& world) -> EffectList {
       const Value* phase = world.journey.get().find("phase");
       if (!phase || !phase->is_int() || phase->as_int() != static_cast<int64_t>(JourneyState::Phase::TRAVEL))
         return {};
       return {RuleEffect::acquire_item(Id("item.cursed_knight_hand"), 1)};
     }},
    // enemy.abyss_lord: the silver colossus; the mist entity takes its place when it falls
    {.id = "enemy.abyss_lord",
     .rank = Rank::BOSS,
     .level = 70,
     .stats = enemy_stats(100000000, 1000000, 300000, 260, 1.5),
     .actions = {"enemy_action.falling_stars", "enemy_action.silver_sword_rain", "enemy_action.throne_verdict"},
     .passives = {"enemy_action.sovereign_veil", "enemy_action.silver_reforging", "enemy_action.throne_power",
                  "enemy_action.broken_divinity"},
     .gold = 8000,
     .experience = 80,
     .next_phase = "enemy.mist_entity",
     .choose = [](const EnemyRow& row, const RuleContext& c) { return in_fixed_order(row, c, ABYSS_LORD_ORDER); }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_region_bosses
