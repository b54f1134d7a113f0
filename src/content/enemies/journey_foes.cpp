// The ordinary enemies of the journey's battle events, from the old king's
// road to the rift border. Their kills give gold and experience by the enemy
// base. The archer, the watcher, the cave fish and the mite are also their
// regions' roadside-experience enemies, so they stay weak and rewarding.
#include "content/enemies/enemies.h"
#include "content/kit/enemy_row.h"
#include "engine/random_item_request.h"

namespace wf::content::enemies_journey {

namespace {

using Rank = EnemyRow::Rank;

// A constant table, so a row holds plain data and at most a captureless lambda; anything that
// changes during a battle has to live elsewhere. The fields are designated initializers, which C++
// accepts only in the order the struct declares them, so a new field must be slotted in at its
// place, as drops stands between gold and experience. Rows that leave out rank, passives or drops
// take the defaults of EnemyRow. The rows are not sorted by level: the level 44 elemental follows
// the level 58 champion, so look a row up by its id. The frozen captain writes its stats as pairs
// because it carries a critical chance besides the usual five values.
constexpr EnemyRow ROWS[] = {
    // enemy.undead_soldier: its guard cools three actions, so every fourth is the guard
    {.id = "enemy.undead_soldier",
     .rank = Rank::STRONG,
     .level = 4,
     .stats = enemy_stats(380, 60, 35, 6, 1.5),
     .actions = {"enemy_action.death_guard", "A01"},
     .passives = {"enemy_action.veteran_drill"},
     .gold = 55,
     .experience = 35},
    // enemy.cave_leech
    {.id = "enemy.cave_leech",
     .level = 7,
     .stats = enemy_stats(350, 80, 25, 3, 1.5),
     .actions = {"enemy_action.engulf", "enemy_action.acid_spit"},
     .passives = {"enemy_action.bloodthirst"},
     .gold = 45,
     .experience = 19},
    // enemy.bridge_archer
    {.id = "enemy.bridge_archer",
     .level = 9,
     .stats = enemy_stats(900, 150, 65, 8, 1.5),
     .actions = {"enemy_action.pinning_shot"},
     .gold = 95,
     .experience = 28},
    // enemy.icebound_sailor: the anchor, then strikes while it cools
    {.id = "enemy.icebound_sailor",
     .level = 19,
     .stats = enemy_stats(3200, 200, 220, 10, 1.5),
     .actions = {"enemy_action.sinking_anchor", "A01"},
     .passives = {"enemy_action.veteran_drill"},
     .gold = 100,
     .experience = 20},
    // enemy.dire_wolf
    {.id = "enemy.dire_wolf",
     .rank = Rank::STRONG,
     .level = 20,
     .stats = enemy_stats(7000, 500, 700, 18, 1.5),
     .actions = {"enemy_action.sweeping_blows", "enemy_action.engulf"},
     .passives = {"enemy_action.bloodthirst"},
     .gold = 140,
     .experience = 24},
    // enemy.orc_raider
    {.id = "enemy.orc_raider",
     .rank = Rank::STRONG,
     .level = 21,
     .stats = enemy_stats(9000, 800, 650, 24, 1.5),
     .actions = {"enemy_action.twin_axes", "enemy_action.cleaving_axe"},
     .passives = {"enemy_action.heavy_warplate", "enemy_action.deadly_strike"},
     .gold = 150,
     .experience = 24},
    // enemy.bronze_watcher
    {.id = "enemy.bronze_watcher",
     .level = 24,
     .stats = enemy_stats(6000, 500, 320, 18, 1.5),
     .actions = {"enemy_action.shield_thrust"},
     .passives = {"enemy_action.veteran_drill"},
     .gold = 180,
     .experience = 25},
    // enemy.brass_sentinel
    {.id = "enemy.brass_sentinel",
     .rank = Rank::STRONG,
     .level = 25,
     .stats = enemy_stats(12500, 1200, 800, 32, 1.5),
     .actions = {"enemy_action.shield_thrust", "enemy_action.crushing_blow"},
     .passives = {"enemy_action.heavy_warplate", "enemy_action.war_fervor"},
     .gold = 240,
     .experience = 30},
    // enemy.frozen_keeper
    {.id = "enemy.frozen_keeper",
     .rank = Rank::STRONG,
     .level = 26,
     .stats = enemy_stats(18000, 1500, 900, 30, 1.5),
     .actions = {"enemy_action.frost_lance", "enemy_action.harden_shell"},
     .passives = {"enemy_action.ward_skin", "enemy_action.war_fervor"},
     .gold = 260,
     .experience = 30},
    // enemy.corrupt_worm
    {.id = "enemy.corrupt_worm",
     .level = 35,
     .stats = enemy_stats(30000, 2000, 1800, 30, 1.5),
     .actions = {"enemy_action.acid_spit"},
     .gold = 350,
     .experience = 20},
    // enemy.fire_elemental
    {.id = "enemy.fire_elemental",
     .rank = Rank::STRONG,
     .level = 36,
     .stats = enemy_stats(65000, 16000, 4000, 30, 1.5),
     .actions = {"enemy_action.acid_spit", "enemy_action.black_miasma"},
     .passives = {"enemy_action.gel_body", "enemy_action.ward_skin"},
     .gold = 330,
     .experience = 25},
    // enemy.blind_cave_fish
    {.id = "enemy.blind_cave_fish",
     .level = 41,
     .stats = enemy_stats(48000, 1000, 2100, 20, 1.5),
     .actions = {"enemy_action.engulf", "enemy_action.acid_spit"},
     .gold = 550,
     .experience = 28},
    // enemy.rift_imp
    {.id = "enemy.rift_imp",
     .level = 52,
     .stats = enemy_stats(120000, 14000, 4500, 60, 1.5),
     .actions = {"enemy_action.shadow_bolt"},
     .passives = {"enemy_action.ward_skin"},
     .gold = 550,
     .experience = 20},
    // enemy.void_stalker
    {.id = "enemy.void_stalker",
     .rank = Rank::STRONG,
     .level = 54,
     .stats = enemy_stats(300000, 18000, 9000, 65, 1.5),
     .actions = {"enemy_action.mage_hunt"},
     .passives = {"enemy_action.deadly_strike"},
     .gold = 750,
     .experience = 26},
    // enemy.vampire_lord
    {.id = "enemy.vampire_lord",
     .rank = Rank::ELITE,
     .level = 56,
     .stats = enemy_stats(850000, 60000, 18000, 120, 1.5),
     .actions = {"enemy_action.sweeping_blows", "enemy_action.shadow_bolt"},
     .passives = {"enemy_action.blood_reprisal", "enemy_action.bloodthirst", "enemy_action.enrage",
                  "enemy_action.predatory_frenzy"},
     .gold = 3000,
     .experience = 54},
    // enemy.abyss_champion
    {.id = "enemy.abyss_champion",
     .rank = Rank::ELITE,
     .level = 58,
     .stats = enemy_stats(600000, 50000, 12000, 130, 1.5),
     .actions = {"enemy_action.armor_breaker", "enemy_action.flame_breath", "enemy_action.crushing_blow"},
     .passives = {"enemy_action.regeneration", "enemy_action.abyssal_might", "enemy_action.deadly_strike",
                  "enemy_action.enrage", "enemy_action.relentless_assault"},
     .gold = 2400,
     .experience = 52},
    // enemy.deep_water_elemental
    {.id = "enemy.deep_water_elemental",
     .rank = Rank::STRONG,
     .level = 44,
     .stats = enemy_stats(85000, 1800, 2500, 40, 1.5),
     .actions = {"enemy_action.tidal_burst", "enemy_action.mana_recharge"},
     .passives = {"enemy_action.mana_shell"},
     .gold = 650,
     .drops = {{"item.mechanism.aether_robe", 1}},
     .experience = 28},
    // enemy.roadside.frozen_captain: besides the kill rewards, a C-to-B piece of equipment and a potion
    {.id = "enemy.roadside.frozen_captain",
     .rank = Rank::STRONG,
     .level = 24,
     .stats = {{stat::HP_MAX, 9500},
               {stat::MP_MAX, 2000},
               {stat::ATK, 520},
               {stat::ARMOR, 38},
               {stat::CRIT_MULTIPLIER, 1.6},
               {stat::CRIT_CHANCE, 0.08}},
     .actions = {"enemy_action.shield_thrust", "enemy_action.sweeping_blows"},
     .passives = {"enemy_action.veteran_drill"},
     .gold = 500,
     .experience = 15,
     .references = {ItemId("P002")},
     .defeated = [](const EnemyRow&, const WorldContext&) -> EffectList {
       // A new request is built on each call, since it is handed over to the effect below and may
       // not be shared between two kills. The hook ignores both of its parameters: neither the row
       // nor the state of the world changes what is asked for, and the chance lies wholly in the
       // random item effect.
       auto request = std::make_shared<RandomItemRequest>();
       // The two bounds form one range, so they have to be changed together and the lower may not
       // pass the upper. Both must be set while this function still holds the request, that is,
       // before the move further down.
       request->min_quality = ItemQuality::C;
       // Raising this bound alone widens the range upwards: the captain could then give better
       // equipment without any change to its gold or experience.
       request->max_quality = ItemQuality::B;
       // The move gives the effect ownership of the request and leaves the local pointer empty, so
       // reading or changing the request through it after this line would dereference null. The
       // returned reference is kept in a variable because the effect still needs a reason before
       // it goes into the list.
       EffectRef loot = RuleEffect::random_item(std::move(request));
       // The reason is set on the finished effect, as the call above takes nothing but the
       // request. It has to be in place before the return, for the caller gets the list and this
       // function has no later chance to label it.
       loot->reason = Id("loot");
       // Equipment first, then one potion. The row's gold of 500 and experience of 15 are not
       // repeated here, since they are plain fields of the row; adding them to this list as well
       // would ask for them a second time. The potion's id also stands in the row's references, so
       // exchanging it for another item means changing both places.
       return {loot, RuleEffect::acquire_item(Id("P002"), 1)};
     }},
    // enemy.slag_imp
    {.id = "enemy.slag_imp",
     .level = 59,
     .stats = enemy_stats(140000, 8000, 4800, 45, 1.5),
     .actions = {"enemy_action.furnace_offering"},
     .passives = {"enemy_action.thick_hide"},
     .gold = 900,
     .experience = 25},
    // enemy.cinder_salamander
    {.id = "enemy.cinder_salamander",
     .rank = Rank::STRONG,
     .level = 60,
     .stats = enemy_stats(250000, 18000, 7500, 70, 1.5),
     .actions = {"enemy_action.flame_breath", "enemy_action.acid_spit"},
     .passives = {"enemy_action.ward_skin", "enemy_action.enrage"},
     .gold = 1200,
     .experience = 30},
    // enemy.arcane_construct
    {.id = "enemy.arcane_construct",
     .rank = Rank::STRONG,
     .level = 61,
     .stats = enemy_stats(600000, 30000, 12000, 100, 1.5),
     .actions = {"enemy_action.arcane_discharge", "enemy_action.crushing_blow", "enemy_action.mana_recharge"},
     .passives = {"enemy_action.mana_shell", "enemy_action.arcane_surge"},
     .gold = 2200,
     .experience = 34,
     .hit_sound = "combat.metal_block"},
    // enemy.star_mite
    {.id = "enemy.star_mite",
     .level = 63,
     .stats = enemy_stats(180000, 10000, 5200, 45, 1.5),
     .actions = {"enemy_action.star_spark"},
     .gold = 1100,
     .experience = 30},
    // enemy.astral_wisp
    {.id = "enemy.astral_wisp",
     .rank = Rank::STRONG,
     .level = 64,
     .stats = enemy_stats(240000, 24000, 6000, 40, 1.5),
     .actions = {"enemy_action.borrow_star", "enemy_action.falling_star"},
     .passives = {"enemy_action.ward_skin", "enemy_action.arcane_surge"},
     .gold = 1300,
     .experience = 34},
    // enemy.dread_knight
    {.id = "enemy.dread_knight",
     .rank = Rank::STRONG,
     .level = 65,
     .stats = enemy_stats(350000, 24000, 8500, 90, 1.5),
     .actions = {"enemy_action.black_shield_thrust", "enemy_action.armor_breaker"},
     .passives = {"enemy_action.veteran_drill", "enemy_action.war_fervor", "enemy_action.bloodthirst"},
     .gold = 800,
     .experience = 36},
    // enemy.faceless_god
    {.id = "enemy.faceless_god",
     .rank = Rank::ELITE,
     .level = 68,
     .stats = enemy_stats(20000000, 400000, 80000, 180, 1.5),
     .actions = {"enemy_action.judgment", "enemy_action.sweeping_blows", "enemy_action.crushing_blow"},
     .passives = {"enemy_action.divine_veil", "enemy_action.relentless_assault"},
     .gold = 12000,
     .experience = 130},
};

}  // namespace

// The single entry point of this group, and the one name here that is visible outside the file,
// since the table sits in an unnamed namespace. A new ordinary enemy needs a row in the table
// above and no change to this function or to register_enemies.
void add(DefinitionTable& table) {
  // The rows go in as a template argument, not as a function argument, so the table must be a
  // constant with static storage. Turning it into a local variable or filling it at run time would
  // stop this line from compiling.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemies_journey
