// The enemies of the first three regions' own battle events, and the rival's
// place-holder, whose fields the rival's build replaces when a duel is set
// up: its HP and MP of one keep the enemy rules satisfied, and it offers no
// body and no rewards.
#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"
#include "content/kit/hook_helpers.h"

namespace wf::content::enemies_regions {

namespace {

using Rank = EnemyRow::Rank;

// Holds the enemies as constant data, one row each, and add at the end hands the whole table to
// the definition table. Most rows are plain numbers and action ids; behaviour appears only where a
// row carries a function, as with the hatchling's defeated and the knight's choose. Those
// functions capture nothing and get their own row as an argument, so they read amounts and action
// ids from it instead of repeating them. Fields a row leaves out keep the defaults of EnemyRow,
// and the fields it names must follow the order in which EnemyRow declares them, or the designated
// initializers do not compile.
constexpr EnemyRow ROWS[] = {
    // enemy.grave_goblin
    {.id = "enemy.grave_goblin",
     .level = 2,
     .stats = enemy_stats(180, 40, 22, 0, 1.5),
     .actions = {"enemy_action.poison_cut"},
     .gold = 35,
     .experience = 45},
    // enemy.iron_slime
    {.id = "enemy.iron_slime",
     .rank = Rank::STRONG,
     .level = 6,
     .stats = enemy_stats(450, 30, 30, 8, 1.5),
     .actions = {"enemy_action.acid_spit", "enemy_action.engulf"},
     .passives = {"enemy_action.gel_body", "enemy_action.thick_hide"},
     .gold = 50,
     .experience = 28,
     .hit_sound = "combat.metal_block",
     .death_sound = "combat.heavy_impact"},
    // enemy.roadside.mutant_hatchling: its defeat also grows the victor
    {.id = "enemy.roadside.mutant_hatchling",
     .rank = Rank::STRONG,
     .level = 41,
     .stats = enemy_stats(110000, 15000, 5500, 75, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.engulf"},
     .passives = {"enemy_action.enrage"},
     .gold = 1600,
     .drops = {{"item.mechanism.sleeping_dragon_fang", 1}, {"P028", 1}},
     .experience = 22,
     .n = {.a = num(300), .b = num(1800)},
     .defeated = [](const EnemyRow& r, const WorldContext&) -> EffectList {
       // Both amounts come from the row's own .n, so a change of balance is made there and not
       // here: as the row stands, one defeat yields 300 strength and 1800 maximum HP. The world
       // argument is left unnamed because the growth depends on no condition, unlike a reward tied
       // to a journey phase. The function only returns the two effects and changes nothing itself;
       // the gold and the drops are separate fields of the row and are not repeated in this list.
       return {RuleEffect::grow(stat::STRENGTH.id(), r.n.a.value()), RuleEffect::grow(stat::HP_MAX.id(), r.n.b.value())};
     }},
    // enemy.bannerless_knight: the oath first, the flurry while the oath is on it
    {.id = "enemy.bannerless_knight",
     .rank = Rank::ELITE,
     .level = 10,
     .stats = enemy_stats(3200, 400, 220, 18, 1.5),
     .actions = {"enemy_action.duel_oath", "enemy_action.dueling_flurry"},
     .passives = {"enemy_action.barbed_armor", "enemy_action.deadly_strike"},
     .gold = 160,
     .experience = 40,
     .hit_sound = "combat.metal_block",
     .death_sound = "combat.heavy_impact",
     .choose = [](const EnemyRow& row, const RuleContext& c) -> Id {
       // The result is a position in .actions, so the order of that list matters: 0 is the oath
       // and 1 is the flurry, and swapping them would open with the flurry. The status is looked
       // up on the acting knight itself, not on its opponent. No turn count is kept, since the
       // choice is made afresh from the current statuses at each call: without the oath it gives
       // duel_oath, with it dueling_flurry, and once the oath is gone it gives duel_oath again.
       // Cooldowns are not looked at here.
       return row.actions[holds_status_category(c, c.actor_id, category::DUEL_OATH) ? 1 : 0].id();
     }},
    // enemy.thorn_goblin
    {.id = "enemy.thorn_goblin",
     .level = 16,
     .stats = enemy_stats(3500, 200, 350, 12, 1.5),
     .actions = {"enemy_action.poison_cut"},
     .gold = 90,
     .experience = 20},
    // enemy.ogre_chieftain
    {.id = "enemy.ogre_chieftain",
     .rank = Rank::ELITE,
     .level = 24,
     .stats = enemy_stats(45000, 2500, 1800, 40, 1.5),
     .actions = {"enemy_action.frost_trial", "enemy_action.frost_execution"},
     .passives = {"enemy_action.blood_frenzy", "enemy_action.thick_hide", "enemy_action.enrage"},
     .gold = 450,
     .experience = 45},
    // enemy.basalt_gargoyle
    {.id = "enemy.basalt_gargoyle",
     .level = 32,
     .stats = enemy_stats(25000, 3500, 2000, 40, 1.5),
     .actions = {"enemy_action.stone_fist", "enemy_action.harden_shell"},
     .passives = {"enemy_action.thorn_body", "enemy_action.thick_hide"},
     .gold = 230,
     .experience = 16},
    // enemy.mountain_drake
    {.id = "enemy.mountain_drake",
     .rank = Rank::STRONG,
     .level = 34,
     .stats = enemy_stats(85000, 12000, 4500, 55, 1.5),
     .actions = {"enemy_action.sweeping_blows", "enemy_action.flame_breath", "enemy_action.engulf"},
     .passives = {"enemy_action.enrage"},
     .gold = 350,
     .experience = 20},
    // enemy.ash_giant: the harvest cools for two actions, the breath fills them
    {.id = "enemy.ash_giant",
     .rank = Rank::ELITE,
     .level = 38,
     .stats = enemy_stats(200000, 14000, 5000, 75, 1.5),
     .actions = {"enemy_action.black_miasma", "enemy_action.spore_harvest"},
     .passives = {"enemy_action.thick_hide", "enemy_action.regeneration", "enemy_action.war_fervor"},
     .gold = 1100,
     .experience = 34},
    // enemy.nest_drake
    {.id = "enemy.nest_drake",
     .level = 39,
     .stats = enemy_stats(45000, 3000, 2200, 35, 1.5),
     .actions = {"enemy_action.sweeping_blows", "enemy_action.acid_spit"},
     .passives = {"enemy_action.thick_hide"},
     .gold = 500,
     .experience = 27},
    // enemy.crystal_guardian
    {.id = "enemy.crystal_guardian",
     .rank = Rank::STRONG,
     .level = 40,
     .stats = enemy_stats(180000, 14000, 5500, 60, 1.5),
     .actions = {"enemy_action.sweeping_blows", "enemy_action.armor_breaker"},
     .passives = {"enemy_action.crystal_barrier"},
     .gold = 1000,
     .experience = 30,
     .hit_sound = "combat.metal_block"},
    // enemy.rock_giant: with both actions cooling, every third action is empty
    {.id = "enemy.rock_giant",
     .rank = Rank::ELITE,
     .level = 42,
     .stats = enemy_stats(600000, 18000, 10000, 100, 1.5),
     .actions = {"enemy_action.nest_bastion", "enemy_action.mountain_collapse"},
     .passives = {"enemy_action.rock_hide", "enemy_action.growing_carapace"},
     .gold = 1800,
     .experience = 42,
     .hit_sound = "combat.heavy_impact"},
    // enemy.blind_hydra
    {.id = "enemy.blind_hydra",
     .rank = Rank::STRONG,
     .level = 43,
     .stats = enemy_stats(95000, 7000, 3200, 50, 1.5),
     .actions = {"enemy_action.hydra_feast", "enemy_action.engulf", "enemy_action.acid_spit"},
     .passives = {"enemy_action.regeneration", "enemy_action.thick_hide"},
     .gold = 650,
     .experience = 30},
    // enemy.elder_wyvern
    {.id = "enemy.elder_wyvern",
     .rank = Rank::BOSS,
     .level = 46,
     .stats = enemy_stats(3000000, 60000, 30000, 140, 1.5),
     .actions = {"enemy_action.dragon_miasma", "enemy_action.dragon_rend", "enemy_action.dragon_devour"},
     .passives = {"enemy_action.ward_skin", "enemy_action.dragon_hunger", "enemy_action.enrage",
                  "enemy_action.thick_hide"},
     .gold = 3500,
     .experience = 64},
    // enemy.wasteland_hunter
    {.id = "enemy.wasteland_hunter",
     .rank = Rank::BOSS,
     .level = 70,
     .stats = enemy_stats(100000000, 1000000, 300000, 260, 1.5),
     .actions = {"enemy_action.hunter_blunderbuss", "enemy_action.hunter_hounds",
                 "enemy_action.hunter_noose"},
     .passives = {"enemy_action.hunter_trap", "enemy_action.hunter_hunt", "enemy_action.hunter_pressure"},
     .gold = 8000,
     .experience = 80},
    // enemy.rival_traveler
    {.id = "enemy.rival_traveler",
     .stats = {{stat::HP_MAX, 1}, {stat::MP_MAX, 1}},
     .experience = 0,
     .possessable = false,
     .icon = "portrait"},
};

}  // namespace

// The only name here visible to other source files, as the table sits in an unnamed namespace.
// Other enemy files can define an add with the same signature because each stands in its own
// namespace, so a caller has to qualify the name.
void add(DefinitionTable& table) {
  // The table is passed as a template argument, which is why it has to be a constant with static
  // storage and cannot be built at run time. Its length is part of its type, so a new row needs no
  // count changed here.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_regions
