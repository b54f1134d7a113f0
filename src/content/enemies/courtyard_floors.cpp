// The courtyard's floor enemies of the shared actions, from the clockwork
// puppet that opens the ladder (and the prologue) to the balor of the
// twentieth floor, and one ancient dragon that no floor names. A floor's
// reward is the courtyard's: these give no gold, experience or drops.
#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"

namespace wf::content::enemies_courtyard {

namespace {

using Rank = EnemyRow::Rank;
// Used by every row except the clockwork puppet, which names neither rank nor level nor passives
// and so takes the defaults of EnemyRow for all three.
constexpr Rank ELITE = Rank::ELITE;

constexpr EnemyRow ROWS[] = {
    // enemy.clockwork_puppet: its armour is the default
    {.id = "enemy.clockwork_puppet",
     .stats = {{stat::HP_MAX, 40}, {stat::MP_MAX, 20}, {stat::ATK, 4}, {stat::CRIT_MULTIPLIER, 1.5}},
     .actions = {"enemy_action.puppet_strike"},
     .experience = 0,
     .hit_sound = "journey.object_contact",
     .hit_sound_role = "wood",
     .death_sound = "combat.heavy_impact"},
    // enemy.courtyard_warden
    {.id = "enemy.courtyard_warden",
     .rank = ELITE,
     .level = 13,
     .stats = enemy_stats(24000, 3000, 950, 32, 1.5),
     .actions = {"enemy_action.black_shield_thrust", "enemy_action.sweeping_blows",
                 "enemy_action.armor_breaker"},
     .passives = {"enemy_action.veteran_drill", "enemy_action.barbed_armor", "enemy_action.war_fervor",
                  "enemy_action.bloodthirst"},
     .experience = 0,
     .hit_sound = "combat.metal_block",
     .death_sound = "combat.heavy_impact"},
    // enemy.bell_troll
    {.id = "enemy.bell_troll",
     .rank = ELITE,
     .level = 18,
     .stats = enemy_stats(45000, 1800, 1450, 40, 1.5),
     .actions = {"enemy_action.ogre_club", "enemy_action.engulf"},
     .passives = {"enemy_action.regeneration", "enemy_action.enrage"},
     .experience = 0},
    // enemy.bell_gargoyle
    {.id = "enemy.bell_gargoyle",
     .rank = ELITE,
     .level = 21,
     .stats = enemy_stats(70000, 4500, 2300, 45, 1.5),
     .actions = {"enemy_action.stone_fist", "enemy_action.harden_shell"},
     .passives = {"enemy_action.thorn_body", "enemy_action.thick_hide"},
     .experience = 0},
    // enemy.bell_minotaur
    {.id = "enemy.bell_minotaur",
     .rank = ELITE,
     .level = 27,
     .stats = enemy_stats(180000, 5500, 4800, 55, 1.5),
     .actions = {"enemy_action.cleaving_axe", "enemy_action.twin_axes"},
     .passives = {"enemy_action.heavy_warplate", "enemy_action.barbed_armor", "enemy_action.enrage"},
     .experience = 0},
    // enemy.bell_warlord
    {.id = "enemy.bell_warlord",
     .rank = ELITE,
     .level = 30,
     .stats = enemy_stats(320000, 12000, 7000, 65, 1.5),
     .actions = {"enemy_action.black_shield_thrust", "enemy_action.armor_breaker",
                 "enemy_action.sweeping_blows"},
     .passives = {"enemy_action.veteran_drill", "enemy_action.blood_frenzy", "enemy_action.deadly_strike",
                  "enemy_action.bloodthirst"},
     .experience = 0},
    // enemy.bell_frost_giant
    {.id = "enemy.bell_frost_giant",
     .rank = ELITE,
     .level = 42,
     .stats = enemy_stats(1400000, 40000, 22000, 95, 1.5),
     .actions = {"enemy_action.stone_fist", "enemy_action.armor_breaker"},
     .passives = {"enemy_action.heavy_warplate", "enemy_action.regeneration", "enemy_action.thick_hide",
                  "enemy_action.enrage", "enemy_action.growing_carapace"},
     .experience = 0},
    // enemy.bell_black_dragon
    {.id = "enemy.bell_black_dragon",
     .rank = ELITE,
     .level = 49,
     .stats = enemy_stats(4200000, 180000, 48000, 125, 1.5),
     .actions = {"enemy_action.acid_spit", "enemy_action.sweeping_blows", "enemy_action.engulf"},
     .passives = {"enemy_action.ward_skin", "enemy_action.predatory_frenzy", "enemy_action.thick_hide",
                  "enemy_action.enrage"},
     .experience = 0},
    // enemy.bell_red_dragon
    {.id = "enemy.bell_red_dragon",
     .rank = ELITE,
     .level = 66,
     .stats = enemy_stats(205000000, 47500000, 11800000, 180, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.sweeping_blows", "enemy_action.engulf"},
     .passives = {"enemy_action.regeneration", "enemy_action.predatory_frenzy", "enemy_action.thick_hide",
                  "enemy_action.deadly_strike", "enemy_action.cataclysm"},
     .experience = 0},
    // enemy.bell_balor
    {.id = "enemy.bell_balor",
     .rank = ELITE,
     .level = 70,
     .stats = enemy_stats(470000000, 178000000, 51000000, 200, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.armor_breaker", "enemy_action.sweeping_blows"},
     .passives = {"enemy_action.ward_skin", "enemy_action.regeneration", "enemy_action.abyssal_might",
                  "enemy_action.deadly_strike", "enemy_action.bloodthirst", "enemy_action.doom_flame"},
     .experience = 0},
    // enemy.bell_ancient_dragon: kept although no courtyard, event or region names it
    {.id = "enemy.bell_ancient_dragon",
     .rank = ELITE,
     .level = 74,
     .stats = enemy_stats(85000000, 2000000, 450000, 240, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.sweeping_blows", "enemy_action.engulf"},
     .passives = {"enemy_action.ward_skin", "enemy_action.regeneration", "enemy_action.predatory_frenzy",
                  "enemy_action.thick_hide", "enemy_action.enrage"},
     .experience = 0},
};

}  // namespace

// Hands the whole table over in one call, the floorless dragon included, so its id can be looked
// up like the others. Renaming an id here also means changing the courtyard's floor list, which
// holds the same text and is not checked against these rows by the compiler.
void add(DefinitionTable& table) {
  // The name ROWS is found in this source's unnamed namespace, so it means this table and not one
  // of the equally named tables elsewhere. The argument is bound at compile time, which is why the
  // rows can hold nothing that is worked out at run time.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_courtyard
