// The regions are data only: entering and clearing them adds nothing, and
// every event keeps its own weight. The journey, event, merchant and courtyard
// controllers do all the work from these fields; two characters leave the
// fourth region for endings of their own through the roster's overrides.
#include "content/regions/regions.h"

#include "content/kit/region_rows.h"

namespace wf::content::regions_chain {

namespace {

using Flow = RegionRow::Flow;

// Regions are linked by id through next_region: prologue, old_kingroad, thornwild, ash_mountains,
// rift_border, white_night. The three ending rows name no successor, and no row here leads to
// spade_corridor or death_realm. Renaming an id means updating the row that points to it and users
// elsewhere, such as the rival traveler's finale_region. Fields left out keep RegionRow's
// defaults, as old_kingroad does for stage, and designated fields must follow the order of their
// declaration. A milestone is keyed by its number, not by the story's name: {35,
// "story.stage3.step40"} belongs to step 35.
constexpr RegionRow ROWS[] = {
    // region.prologue: the character's opening event runs it and finishes it.
    {.id = "region.prologue",
     .flow = Flow::STORY,
     .stage = 0,
     .default_steps = 2,
     .random_event_chance = 0.0,
     .next_region = "region.old_kingroad",
     .merchant_events = merchant_pool(true),
     .locations = "content/game/stories/regions/prologue/locations.md",
     .default_location_title = "边境酒馆",
     .illustration = "assets/illustrations/scenes/mist_road.webp",
     .location_footsteps = {{"idle_mist_road", "journey.footstep_dirt"}}},

    // region.old_kingroad
    {.id = "region.old_kingroad",
     .next_region = "region.thornwild",
     .boss = "enemy.bridge_centurion",
     .roadside_experience_enemy = "enemy.bridge_archer",
     .opening_story = "story.stage1.opening",
     .milestone_stories = {{10, "story.stage1.step10"},
                           {20, "story.stage1.step20"},
                           {30, "story.stage1.step30"}},
     .boss_story = "story.stage1.boss",
     .merchant_events = merchant_pool(true),
     .events = expedition_events(
         {"event.kingroad_goblin", "event.kingroad_soldier",       "event.kingroad_slime",
          "event.kingroad_knight", "event.kingroad_supplies",      "event.roadside.wagon",
          "event.roadside.statue", "event.roadside.boots",         "event.roadside.smith",
          "event.roadside.box",    "event.roadside.mushroom",      "event.roadside.barrel",
          "event.roadside.water",  "event.roadside.scholar",       "event.roadside.pool",
          "event.roadside.rack",   "event.roadside.cage",          "event.roadside.barricade",
          "event.roadside.horn",   "event.roadside.wind",          "event.cave_leech",
          "event.bridge_archer",   "event.special.treasure_sprite"}),
     .locations = "content/game/stories/regions/old_kingroad/locations.md",
     .start_location = "idle_s1_road",
     .illustration = "assets/illustrations/scenes/old_kingroad.webp",
     .footstep_sound = "journey.footstep_stone",
     .location_footsteps = {{"idle_s1_river", "journey.footstep_water"}}},

    // region.thornwild
    {.id = "region.thornwild",
     .stage = 2,
     .next_region = "region.ash_mountains",
     .boss = "enemy.wolf_chieftain",
     .roadside_experience_enemy = "enemy.bronze_watcher",
     .opening_story = "story.stage2.opening",
     .milestone_stories = {{10, "story.stage2.step10"},
                           {20, "story.stage2.step20"},
                           {30, "story.stage2.step30"}},
     .boss_story = "story.stage2.boss",
     .merchant_events = merchant_pool(true),
     .events = expedition_events(
         {"event.thorn_goblin",          "event.orc_raider",           "event.dire_wolf",
          "event.ogre_chieftain",        "event.roadside.s2_oasis",    "event.roadside.s2_sword",
          "event.roadside.s2_camel",     "event.roadside.s2_merchant", "event.roadside.s2_clam",
          "event.roadside.s2_cabin",     "event.roadside.s2_aurora",   "event.roadside.s2_roe",
          "event.roadside.s2_astrolabe", "event.roadside.s2_vortex",   "event.roadside.s2_keeper",
          "event.roadside.s2_lens",      "event.roadside.s2_stairs",   "event.roadside.s2_cabinet",
          "event.roadside.s2_nest",      "event.glass_scorpion",       "event.brass_sentinel",
          "event.frozen_keeper",         "event.icebound_sailor",      "event.bronze_watcher",
          "event.special.greedy_grave",  "event.special.glass_saint"}),
     .locations = "content/game/stories/regions/thornwild/locations.md",
     .start_location = "idle_s2_desert",
     .illustration = "assets/illustrations/scenes/eternal_desert.webp"},

    // region.ash_mountains: its last milestone story comes at step 35.
    {.id = "region.ash_mountains",
     .stage = 3,
     .next_region = "region.rift_border",
     .boss = "enemy.elder_wyvern",
     .roadside_experience_enemy = "enemy.blind_cave_fish",
     .opening_story = "story.stage3.opening",
     .milestone_stories = {{10, "story.stage3.step10"},
                           {20, "story.stage3.step20"},
                           {30, "story.stage3.step30"},
                           {35, "story.stage3.step40"}},
     .boss_story = "story.stage3.boss",
     .merchant_events = merchant_pool(true),
     .events = expedition_events({"event.basalt_gargoyle",       "event.fire_elemental",
                                  "event.mountain_drake",        "event.ash_giant",
                                  "event.crystal_guardian",      "event.rock_giant",
                                  "event.roadside.s3_flower",    "event.roadside.s3_swordsman",
                                  "event.roadside.s3_resin",     "event.roadside.s3_tooth",
                                  "event.roadside.s3_merchant",  "event.roadside.s3_egg",
                                  "event.roadside.s3_bloodpool", "event.roadside.s3_cocoon",
                                  "event.roadside.s3_obelisk",   "event.roadside.s3_sac",
                                  "event.roadside.s3_vein",      "event.roadside.s3_hoard",
                                  "event.roadside.s3_waterfall", "event.roadside.s3_coffin",
                                  "event.blind_hydra",           "event.deep_water_elemental",
                                  "event.corrupt_worm",          "event.nest_drake",
                                  "event.blind_cave_fish",       "event.special.panis",
                                  "event.special.discord",       "event.special.clock_eater",
                                  "event.special.life_borrower", "event.special.corpse_stitcher",
                                  "event.special.sword_devourer"}),
     .locations = "content/game/stories/regions/ash_mountains/locations.md",
     .start_location = "idle_s3_forest",
     .illustration = "assets/illustrations/scenes/dragonbone_forest.webp"},

    // region.rift_border: its boss story ends most runs; only its challenge
    // (or a character's own ending) goes on.
    {.id = "region.rift_border",
     .stage = 4,
     .next_region = "region.white_night",
     .boss = "enemy.abyss_lord",
     .roadside_experience_enemy = "enemy.star_mite",
     .opening_story = "story.stage4.opening",
     .milestone_stories = {{10, "story.stage4.step10"},
                           {20, "story.stage4.step20"},
                           {30, "story.stage4.step30"}},
     .boss_story = "story.silver_chalice",
     .merchant_events = merchant_pool(true),
     .events = expedition_events({"event.rift_imp",
                                  "event.dread_knight",
                                  "event.void_stalker",
                                  "event.abyss_champion",
                                  "event.vampire_lord",
                                  "event.arcane_construct",
                                  "event.faceless_god",
                                  "event.roadside.s4_hand",
                                  "event.roadside.s4_anvil",
                                  "event.roadside.s4_chess",
                                  "event.roadside.s4_statue",
                                  "event.roadside.s4_valkyrie",
                                  "event.roadside.s4_slag",
                                  "event.roadside.s4_brokensword",
                                  "event.roadside.s4_meteor",
                                  "event.roadside.s4_rift",
                                  "event.roadside.s4_scale",
                                  "event.roadside.s4_zero_g",
                                  "event.roadside.s4_altar",
                                  "event.roadside.s4_starlight",
                                  "event.cinder_salamander",
                                  "event.astral_wisp",
                                  "event.slag_imp",
                                  "event.star_mite",
                                  "event.special.profanation",
                                  "event.special.miser_dragon",
                                  "event.special.three_faced_idol",
                                  "event.special.banshee",
                                  "event.special.candle_keeper",
                                  "event.special.curse_eater"}),
     .locations = "content/game/stories/regions/rift_border/locations.md",
     .start_location = "idle_s4_ash",
     .illustration = "assets/illustrations/scenes/ash_shore.webp"},

    // region.white_night: the true ending, behind the black door.
    {.id = "region.white_night",
     .flow = Flow::STORY,
     .stage = 5,
     .default_steps = 1,
     .random_event_chance = 0.0,
     .opening_story = "story.white_night",
     .merchant_events = merchant_pool(false),
     .default_location_title = "黑木门",
     .illustration = "assets/illustrations/scenes/black_door.webp"},

    // region.spade_corridor: the white rabbit's ending.
    {.id = "region.spade_corridor",
     .flow = Flow::STORY,
     .stage = 5,
     .default_steps = 1,
     .random_event_chance = 0.0,
     .opening_story = "story.alice_end",
     .illustration = "assets/illustrations/scenes/spade_corridor.webp"},

    // region.death_realm: the arrogant soul's ending, pictured by its finale.
    {.id = "region.death_realm",
     .flow = Flow::STORY,
     .stage = 5,
     .default_steps = 1,
     .random_event_chance = 0.0,
     .opening_story = "story.arrogant_soul.finale",
     .ending = {.manuscript = "content/game/stories/characters/arrogant_soul/finale.md",
                .scene = "final_1",
                .victory = "final_win_3",
                .defeat = "final_lose_1"}},
};

}  // namespace

// The rows go in as a template argument rather than a function argument, so ROWS has to stay a
// constexpr array at namespace scope; a local array built at run time, like the one in the rival
// traveler's add, needs the other form of add_rows. A region added to ROWS is picked up here
// without further changes, but it is reached through next_region only once another row names it.
void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::regions_chain

namespace wf::content {

// Passes the caller's table straight on to regions_chain::add and keeps no state of its own. The
// rows are constant, so filling one table leaves nothing behind that could change what another
// receives.
void register_regions(DefinitionTable& table) {
  regions_chain::add(table);
}

}  // namespace wf::content
