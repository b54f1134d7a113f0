// The courtyard's bell floors that fight with the common actions, all elites
// that give nothing for their kill: the floor's reward is the courtyard's.
#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"

namespace wf::content::enemies_bell_floors {

namespace {

// Short name for the rank that every row below sets. It is spelled out per row because a row that
// leaves rank out takes the default of EnemyRow instead.
constexpr EnemyRow::Rank ELITE = EnemyRow::Rank::ELITE;

// Floors 2, 3, 4, 8, 11, 12, 14, 16, 17, 18 and 21 of the courtyard, in climbing order; the other
// floors' enemies are in the courtyard_floors table. Each id must match its entry in the
// courtyard's floor list letter for letter, since floors name enemies by id. When changing a row,
// compare it with its neighbours in both tables: the wyvern of floor 8 has level 24, between the
// gargoyle's 21 on floor 7 and the minotaur's 27 on floor 9. Designated initializers must follow
// the field order of EnemyRow, so a new field cannot be put just anywhere in a row.
constexpr EnemyRow ROWS[] = {
    // enemy.iron_puppet
    {.id = "enemy.iron_puppet",
     .rank = ELITE,
     .level = 3,
     .stats = enemy_stats(1400, 160, 100, 12, 1.5),
     .actions = {"enemy_action.cover_head", "enemy_action.ogre_club"},
     .passives = {"enemy_action.enrage"},
     .experience = 0,
     .hit_sound = "combat.metal_block",
     .death_sound = "combat.heavy_impact"},
    // enemy.courtyard_sentinel
    {.id = "enemy.courtyard_sentinel",
     .rank = ELITE,
     .level = 6,
     .stats = enemy_stats(4000, 600, 240, 20, 1.5),
     .actions = {"enemy_action.vine_lashes", "enemy_action.harden_shell", "enemy_action.golem_slam"},
     .passives = {"enemy_action.thorn_body", "enemy_action.thick_hide"},
     .experience = 0,
     .hit_sound = "combat.metal_block",
     .death_sound = "combat.heavy_impact"},
    // enemy.courtyard_executioner
    {.id = "enemy.courtyard_executioner",
     .rank = ELITE,
     .level = 9,
     .stats = enemy_stats(9000, 1200, 450, 26, 1.5),
     .actions = {"enemy_action.cleaving_axe", "enemy_action.twin_axes"},
     .passives = {"enemy_action.heavy_warplate", "enemy_action.barbed_armor", "enemy_action.deadly_strike",
                  "enemy_action.relentless_assault"},
     .experience = 0,
     .hit_sound = "combat.metal_block",
     .death_sound = "combat.heavy_impact"},
    // enemy.bell_wyvern
    {.id = "enemy.bell_wyvern",
     .rank = ELITE,
     .level = 24,
     .stats = enemy_stats(110000, 6000, 3400, 50, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.sweeping_blows"},
     .passives = {"enemy_action.ward_skin", "enemy_action.deadly_strike"},
     .experience = 0},
    // enemy.bell_basilisk
    {.id = "enemy.bell_basilisk",
     .rank = ELITE,
     .level = 34,
     .stats = enemy_stats(500000, 9000, 10000, 75, 1.5),
     .actions = {"enemy_action.acid_spit", "enemy_action.engulf"},
     .passives = {"enemy_action.regeneration", "enemy_action.thick_hide"},
     .experience = 0},
    // enemy.bell_chimera
    {.id = "enemy.bell_chimera",
     .rank = ELITE,
     .level = 38,
     .stats = enemy_stats(850000, 24000, 15000, 85, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.sweeping_blows", "enemy_action.engulf"},
     .passives = {"enemy_action.ward_skin", "enemy_action.bloodthirst"},
     .experience = 0},
    // enemy.bell_fire_giant
    {.id = "enemy.bell_fire_giant",
     .rank = ELITE,
     .level = 46,
     .stats = enemy_stats(2400000, 65000, 33000, 110, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.stone_fist"},
     .passives = {"enemy_action.ward_skin", "enemy_action.regeneration", "enemy_action.deadly_strike",
                  "enemy_action.doom_flame"},
     .experience = 0},
    // enemy.bell_demon_knight
    {.id = "enemy.bell_demon_knight",
     .rank = ELITE,
     .level = 54,
     .stats = enemy_stats(13600000, 680000, 195000, 140, 1.5),
     .actions = {"enemy_action.black_shield_thrust", "enemy_action.armor_breaker"},
     .passives = {"enemy_action.barbed_armor", "enemy_action.abyssal_might", "enemy_action.deadly_strike",
                  "enemy_action.bloodthirst"},
     .experience = 0},
    // enemy.bell_lich: the edict cools for four actions, the discharges fill them
    {.id = "enemy.bell_lich",
     .rank = ELITE,
     .level = 58,
     .stats = enemy_stats(36500000, 2900000, 720000, 150, 1.5),
     .actions = {"enemy_action.death_edict", "enemy_action.arcane_discharge"},
     .passives = {"enemy_action.ward_skin", "enemy_action.bloodthirst", "enemy_action.lich_ritual"},
     .experience = 0},
    // enemy.bell_pit_fiend
    {.id = "enemy.bell_pit_fiend",
     .rank = ELITE,
     .level = 62,
     .stats = enemy_stats(89000000, 10700000, 3250000, 165, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.sweeping_blows", "enemy_action.engulf"},
     .passives = {"enemy_action.ward_skin", "enemy_action.predatory_frenzy", "enemy_action.enrage"},
     .experience = 0},
    // enemy.ancient_red_dragon: its charge makes the devouring its intent twice
    {.id = "enemy.ancient_red_dragon",
     .rank = ELITE,
     .level = 74,
     .stats = enemy_stats(1000000000, 715000000, 192000000, 240, 1.5),
     .actions = {"enemy_action.consume_all", "enemy_action.sweeping_blows", "enemy_action.engulf"},
     .passives = {"enemy_action.ancient_scales", "enemy_action.regeneration", "enemy_action.enrage",
                  "enemy_action.dragon_fury", "enemy_action.cataclysm"},
     .experience = 0},
};

}  // namespace

// Has external linkage, unlike the table above, so that code in another source can call it. Other
// enemy sources define an add with the same signature, and the enclosing named namespace is what
// keeps them from clashing at link time. Nothing registers itself on load: the rows reach a table
// only through this call.
void add(DefinitionTable& table) {
  // The table is a template argument, not a function argument, so it must remain a constant with
  // static storage; an ordinary local array could not stand here. A new row needs no change to
  // this line.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_bell_floors
