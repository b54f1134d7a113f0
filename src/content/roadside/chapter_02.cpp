// The roadside events of the thornwild: five in the desert, five on the ice and
// five in the tower, in the region's order.
#include "content/kit/roadside_rows.h"
#include "content/roadside/roadside.h"

namespace wf::content::roadside_chapter_02 {

namespace {

using stat::AGILITY, stat::ARMOR, stat::CRIT_CHANCE, stat::EVADE_CHANCE, stat::HP_MAX, stat::INTELLIGENCE,
    stat::LUCK, stat::MAGICAL_BLOCK_FLAT, stat::MANA_RECOVERY, stat::MP_MAX, stat::PHYSICAL_BLOCK_FLAT,
    stat::STRENGTH;

// Costs sit in two places: .gold and .mp belong to the option, while losses such as lose_hp are
// effects of the page reached. In the s2_cabinet row both pages give P003 and P008; option_1 pays
// through lose_hp(20) in its outcome, option_2 through .mp = 220 on the option. A .next may also
// equal .fight.intro, as in s2_cabin, and then it has no entry in .outcomes. Checks are either
// luck or at_least on a named stat. An empty effect list, as for ev_s2_stairs_magic, still keeps
// its page key, so the option's .next has a match.
constexpr RoadsideRow ROWS[] = {
    // event.roadside.s2_oasis
    {.id = "event.roadside.s2_oasis", .manuscript = "chapter_02/s2_oasis.md", .location = "idle_s2_desert",
     .entry = "ev_s2_oasis",
     .options = {{.key = "option_1", .icon = "drink", .next = "ev_s2_oasis_ok", .failed = "ev_s2_oasis_fail",
                  .check = luck(75)},
                 {.key = "option_2", .icon = "meditate", .next = "ev_s2_oasis_med"}},
     .outcomes = {{"ev_s2_oasis_ok", {recover_hp(65), recover_mp(65)}},
                  {"ev_s2_oasis_fail", {lose_hp(22)}},
                  {"ev_s2_oasis_med", {recover_mp(30)}}}},
    // event.roadside.s2_sword
    {.id = "event.roadside.s2_sword", .manuscript = "chapter_02/s2_sword.md", .location = "idle_s2_desert",
     .entry = "ev_s2_sword",
     .options = {{.key = "option_1", .icon = "draw_blade", .next = "ev_s2_sword_pull"},
                 {.key = "option_2", .icon = "pluck_gem", .next = "ev_s2_sword_gem"}},
     .outcomes = {{"ev_s2_sword_pull",
                   {lose_hp(15), item("item.roadside.ruby_greatsword"), learn("action.roadside.gale_cut")}},
                  {"ev_s2_sword_gem", {gold(800)}}}},
    // event.roadside.s2_camel
    {.id = "event.roadside.s2_camel", .manuscript = "chapter_02/s2_camel.md", .location = "idle_s2_desert",
     .entry = "ev_s2_camel",
     .options = {{.key = "option_1", .icon = "extract_core", .next = "ev_s2_camel_ok", .failed = "ev_s2_camel_fail",
                  .check = luck(40)},
                 {.key = "option_2", .icon = "sever_chain", .next = "ev_s2_camel_bag"}},
     .outcomes = {{"ev_s2_camel_ok",
                   {grow(MP_MAX, 350), recover_mp(50), item("item.mechanism.silent_gear"), item("P026", 2)}},
                  {"ev_s2_camel_fail", {lose_hp(25), grow(ARMOR, -12)}},
                  {"ev_s2_camel_bag", {item("P002"), item("P007"), gold(400)}}}},
    // event.roadside.s2_merchant
    {.id = "event.roadside.s2_merchant", .manuscript = "chapter_02/s2_merchant.md", .location = "idle_s2_desert",
     .entry = "ev_s2_merchant",
     .options = {{.key = "option_1", .icon = "offer_coin", .next = "ev_s2_merchant_ok",
                  .failed = "ev_s2_merchant_fail", .check = luck(35), .gold = 450},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s2_merchant_ok", {levels(1), grow(LUCK, 2)}},
                  {"ev_s2_merchant_fail", {}}}},
    // event.roadside.s2_clam
    {.id = "event.roadside.s2_clam", .manuscript = "chapter_02/s2_clam.md", .location = "idle_s2_desert",
     .entry = "ev_s2_clam",
     .options = {{.key = "option_1", .icon = "shatter", .next = "ev_s2_clam_ok", .failed = "ev_s2_clam_fail",
                  .check = at_least(STRENGTH, 180)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s2_clam_ok", {item("item.roadside.mithril_pearl")}},
                  {"ev_s2_clam_fail", {lose_hp(12)}}}},

    // event.roadside.s2_cabin
    {.id = "event.roadside.s2_cabin", .manuscript = "chapter_02/s2_cabin.md", .location = "idle_s2_ice",
     .entry = "ev_s2_cabin", .chest = true,
     .fight = {.intro = "ev_s2_cabin_melt_intro", .page = "ev_s2_cabin_melt",
               .enemy = "enemy.roadside.frozen_captain"},
     .options = {{.key = "option_1", .icon = "channel_mana", .next = "ev_s2_cabin_melt_intro", .mp = 120},
                 {.key = "option_2", .icon = "shatter", .next = "ev_s2_cabin_smash"}},
     .outcomes = {{"ev_s2_cabin_smash", {gold(650)}}}},
    // event.roadside.s2_aurora
    {.id = "event.roadside.s2_aurora", .manuscript = "chapter_02/s2_aurora.md", .location = "idle_s2_ice",
     .entry = "ev_s2_aurora",
     .options = {{.key = "option_1", .icon = "bathe", .next = "ev_s2_aurora_ok", .failed = "ev_s2_aurora_fail",
                  .check = luck(40)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s2_aurora_ok",
                   {grow(STRENGTH, 45).shown_as("each"), grow(AGILITY, 45).shown_as("each"),
                    grow(INTELLIGENCE, 45).shown_as("each"), grow(increase(MP_MAX, 0.10, pool::ATTRIBUTE))}},
                  {"ev_s2_aurora_fail", {lose_hp(25), curse("status.roadside.clouded_memory")}}}},
    // event.roadside.s2_roe
    {.id = "event.roadside.s2_roe", .manuscript = "chapter_02/s2_roe.md", .location = "idle_s2_ice",
     .entry = "ev_s2_roe",
     .options = {{.key = "option_1", .icon = "eat", .next = "ev_s2_roe_eat"},
                 {.key = "option_2", .icon = "scrape_crystal", .next = "ev_s2_roe_scrape"}},
     .outcomes = {{"ev_s2_roe_eat", {lose_hp(8), grow(HP_MAX, 500), grow(STRENGTH, 55)}},
                  {"ev_s2_roe_scrape",
                   {recover_hp(35), grow(PHYSICAL_BLOCK_FLAT, 20).shown_as("block"),
                    grow(MAGICAL_BLOCK_FLAT, 20).shown_as("block")}}}},
    // event.roadside.s2_astrolabe
    {.id = "event.roadside.s2_astrolabe", .manuscript = "chapter_02/s2_astrolabe.md", .location = "idle_s2_ice",
     .entry = "ev_s2_astrolabe",
     .options = {{.key = "option_1", .icon = "touch", .next = "ev_s2_astrolabe_ok",
                  .failed = "ev_s2_astrolabe_fail", .check = luck(45)},
                 {.key = "option_2", .icon = "extract_core", .next = "ev_s2_astrolabe_loot"}},
     .outcomes = {{"ev_s2_astrolabe_ok", {grow(EVADE_CHANCE, 0.04), grow(CRIT_CHANCE, 0.04), route(-3)}},
                  {"ev_s2_astrolabe_fail", {lose_hp(15), grow(AGILITY, -25)}},
                  {"ev_s2_astrolabe_loot", {gold(700)}}}},
    // event.roadside.s2_vortex
    {.id = "event.roadside.s2_vortex", .manuscript = "chapter_02/s2_vortex.md", .location = "idle_s2_ice",
     .entry = "ev_s2_vortex",
     .options = {{.key = "option_1", .icon = "catch_light", .next = "ev_s2_vortex_grab"},
                 {.key = "option_2", .icon = "collect_shards", .next = "ev_s2_vortex_edge"}},
     .outcomes = {{"ev_s2_vortex_grab", {lose_hp(18), learn("action.roadside.polar_shards")}},
                  {"ev_s2_vortex_edge", {item("P007")}}}},

    // event.roadside.s2_keeper
    {.id = "event.roadside.s2_keeper", .manuscript = "chapter_02/s2_keeper.md", .location = "idle_s2_tower",
     .entry = "ev_s2_keeper",
     .options = {{.key = "option_1", .icon = "break_ice", .next = "ev_s2_keeper_book"},
                 {.key = "option_2", .icon = "take_lantern", .next = "ev_s2_keeper_lamp"}},
     .outcomes = {{"ev_s2_keeper_book",
                   {grow(INTELLIGENCE, 60), grow(increase(MANA_RECOVERY, 0.15, pool::RECOVERY))}},
                  {"ev_s2_keeper_lamp", {lose_hp(12), item("item.roadside.silver_lantern")}}}},
    // event.roadside.s2_lens
    {.id = "event.roadside.s2_lens", .manuscript = "chapter_02/s2_lens.md", .location = "idle_s2_tower",
     .entry = "ev_s2_lens",
     .options = {{.key = "option_1", .icon = "enchant", .next = "ev_s2_lens_ok", .failed = "ev_s2_lens_fail",
                  .check = luck(50), .needs_weapon = true},
                 {.key = "option_2", .icon = "warm", .next = "ev_s2_lens_rest"}},
     .outcomes = {{"ev_s2_lens_ok", {enhance_weapon(0.4)}},
                  {"ev_s2_lens_fail", {lose_hp(20), grow(CRIT_CHANCE, -0.02)}},
                  {"ev_s2_lens_rest", {recover_hp(30)}}}},
    // event.roadside.s2_stairs
    {.id = "event.roadside.s2_stairs", .manuscript = "chapter_02/s2_stairs.md", .location = "idle_s2_tower",
     .entry = "ev_s2_stairs",
     .options = {{.key = "option_1", .icon = "swing", .next = "ev_s2_stairs_ok", .failed = "ev_s2_stairs_fail",
                  .check = at_least(AGILITY, 180)},
                 {.key = "option_2", .icon = "channel_mana", .next = "ev_s2_stairs_magic", .mp = 120}},
     .outcomes = {{"ev_s2_stairs_ok", {grow(AGILITY, 55), route(-2)}},
                  {"ev_s2_stairs_fail", {lose_hp(20), route(2)}},
                  {"ev_s2_stairs_magic", {}}}},
    // event.roadside.s2_cabinet
    {.id = "event.roadside.s2_cabinet", .manuscript = "chapter_02/s2_cabinet.md", .location = "idle_s2_tower",
     .entry = "ev_s2_cabinet",
     .options = {{.key = "option_1", .icon = "cut", .next = "ev_s2_cabinet_tear"},
                 {.key = "option_2", .icon = "dispel", .next = "ev_s2_cabinet_mana", .mp = 220}},
     .outcomes = {{"ev_s2_cabinet_tear", {lose_hp(20), item("P003"), item("P008")}},
                  {"ev_s2_cabinet_mana", {item("P003"), item("P008")}}}},
    // event.roadside.s2_nest
    {.id = "event.roadside.s2_nest", .manuscript = "chapter_02/s2_nest.md", .location = "idle_s2_tower",
     .entry = "ev_s2_nest",
     .options = {{.key = "option_1", .icon = "search", .next = "ev_s2_nest_ok", .failed = "ev_s2_nest_fail",
                  .check = luck(55)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s2_nest_ok", {grow(HP_MAX, 320), recover_hp(30), gold(300, 600)}},
                  {"ev_s2_nest_fail", {lose_hp(15), gold(120)}}}},
};

}  // namespace

// This is the chapter's one way out to other source files, since the table above has internal
// linkage. The table parameter is a reference that is only passed along, so the caller owns it and
// must keep it alive for the call. Nothing is returned, so a caller learns nothing from here about
// how the rows were received.
void add(DefinitionTable& table) {
  // The whole array is handed over at once, and its order is the order of the rows above. Moving a
  // row therefore changes the sequence that add_rows is given, even when the row itself stays the
  // same.
  add_rows(table, ROWS);
}

}  // namespace wf::content::roadside_chapter_02
