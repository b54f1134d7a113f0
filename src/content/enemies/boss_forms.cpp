// The later forms of two-form encounters: each takes the place of the first
// when it dies while the player lives, and stands for it (rewards, milestone,
// boss test) through its encounter. The mist entity follows the abyss lord.
#include <array>

#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"

namespace wf::content::enemies_boss_forms {

namespace {

using Rank = EnemyRow::Rank;

// The mist entity's seven turns: its six actions in order, the zero-star
// twice, so the second slot releases the charge the first began.
constexpr std::array<size_t, 7> MIST_TURNS = {0, 1, 2, 3, 4, 5, 5};

constexpr EnemyRow ROWS[] = {
    // enemy.mist_entity
    {.id = "enemy.mist_entity",
     .rank = Rank::BOSS,
     .level = 70,
     .stats = enemy_stats(20000000, 600000, 180000, 100, 1.5),
     .actions = {"enemy_action.orbit_cut", "enemy_action.axis_shift", "enemy_action.mist_siphon",
                 "enemy_action.mist_devour", "enemy_action.mist_tide", "enemy_action.stars_zero"},
     .passives = {"enemy_action.mist_rings", "enemy_action.mist_renewal", "enemy_action.mist_adaptation",
                  "enemy_action.mist_echo"},
     .experience = 0,
     .encounter = "enemy.abyss_lord",
     .choose = [](const EnemyRow& row, const RuleContext& c) { return in_fixed_order(row, c, MIST_TURNS); }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_boss_forms
