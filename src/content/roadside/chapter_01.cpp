// The roadside events of the old kingroad: five on the road, five by the river
// and five on the bridge, in the region's order.
#include "content/kit/roadside_rows.h"
#include "content/roadside/roadside.h"

namespace wf::content::roadside_chapter_01 {

namespace {

using stat::AGILITY, stat::ATK, stat::ARMOR, stat::CRIT_CHANCE, stat::EVADE_CHANCE, stat::HP_MAX,
    stat::INTELLIGENCE, stat::LUCK, stat::MP_MAX, stat::STRENGTH;

// Each option's .next and .failed name a key in the same row's .outcomes, so rename both sides
// together. .failed appears only beside .check; an option with neither .next nor .failed, such as
// leave, has no outcome here. In the smith row, option_1 asks .gold = 60 and leads to
// ev_smith_res_a with enhance_weapon(0.15); option_2 asks no gold, but luck(35) splits it between
// ev_smith_res_b1 with 0.45 and ev_smith_res_b2 with -0.15. Designated fields must keep the order
// in which the struct declares them, or the row does not compile.
constexpr RoadsideRow ROWS[] = {
    // event.roadside.wagon
    {.id = "event.roadside.wagon", .manuscript = "chapter_01/wagon.md", .location = "idle_s1_road",
     .entry = "ev_wagon_p1",
     .options = {{.key = "option_1", .icon = "search", .next = "ev_wagon_res_a1", .failed = "ev_wagon_res_a2",
                  .check = luck(65)},
                 {.key = "option_2", .icon = "take_pouch", .next = "ev_wagon_res_b"}},
     .outcomes = {{"ev_wagon_res_a1", {gold(100, 180)}},
                  {"ev_wagon_res_a2", {lose_hp(18)}},
                  {"ev_wagon_res_b", {gold(45)}}}},
    // event.roadside.statue
    {.id = "event.roadside.statue", .manuscript = "chapter_01/statue.md", .location = "idle_s1_road",
     .entry = "ev_statue_p1",
     .options = {{.key = "option_1", .icon = "blood_offer", .next = "ev_statue_res_a"},
                 {.key = "option_2", .icon = "shatter", .next = "ev_statue_res_b1", .failed = "ev_statue_res_b2",
                  .check = luck(70)}},
     .outcomes = {{"ev_statue_res_a", {lose_hp(12), grow(STRENGTH, 12), grow(CRIT_CHANCE, 0.02)}},
                  {"ev_statue_res_b1", {gold(100)}},
                  {"ev_statue_res_b2", {lose_mp(35), grow(LUCK, -1)}}}},
    // event.roadside.boots
    {.id = "event.roadside.boots", .manuscript = "chapter_01/boots.md", .location = "idle_s1_road",
     .entry = "ev_boots_p1",
     .options = {{.key = "option_1", .icon = "take_boots", .next = "ev_boots_res_a1", .failed = "ev_boots_res_a2",
                  .check = luck(80)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_boots_res_a1", {item("item.roadside.deer_boots")}},
                  {"ev_boots_res_a2", {lose_hp(15)}}}},
    // event.roadside.smith
    {.id = "event.roadside.smith", .manuscript = "chapter_01/smith.md", .location = "idle_s1_road",
     .entry = "ev_smith_p1", .option_page = "ev_smith_p2",
     .options = {{.key = "option_1", .icon = "offer_coin", .next = "ev_smith_res_a", .gold = 60,
                  .needs_weapon = true},
                 {.key = "option_2", .icon = "forge", .next = "ev_smith_res_b1", .failed = "ev_smith_res_b2",
                  .check = luck(35), .needs_weapon = true},
                 {.key = "ignore", .icon = "assets/ui/icons/return.png"}},
     .outcomes = {{"ev_smith_res_a", {enhance_weapon(0.15)}},
                  {"ev_smith_res_b1", {enhance_weapon(0.45)}},
                  {"ev_smith_res_b2", {enhance_weapon(-0.15)}}}},
    // event.roadside.box
    {.id = "event.roadside.box", .manuscript = "chapter_01/box.md", .location = "idle_s1_road",
     .entry = "ev_box_p1", .chest = true,
     .options = {{.key = "option_1", .icon = "pry_lock", .next = "ev_box_res_a1", .failed = "ev_box_res_a2",
                  .check = luck(85)},
                 {.key = "option_2", .icon = "shatter", .next = "ev_box_res_b"}},
     .outcomes = {{"ev_box_res_a1", {random_equipment(ItemQuality::D)}},
                  {"ev_box_res_a2", {lose_hp(12), random_equipment(ItemQuality::D)}},
                  {"ev_box_res_b", {gold(35), item("P001")}}}},

    // event.roadside.mushroom
    {.id = "event.roadside.mushroom", .manuscript = "chapter_01/mushroom.md", .location = "idle_s1_river",
     .entry = "ev_mushroom_p1",
     .options = {{.key = "option_1", .icon = "mushroom_cap", .next = "ev_mushroom_res_a1",
                  .failed = "ev_mushroom_res_a2", .check = luck(60)},
                 {.key = "option_2", .icon = "mushroom_cluster", .next = "ev_mushroom_res_b1",
                  .failed = "ev_mushroom_res_b2", .check = luck(70)}},
     .outcomes = {{"ev_mushroom_res_a1", {grow(HP_MAX, 100), fill_hp()}},
                  {"ev_mushroom_res_a2", {lose_hp(22)}},
                  {"ev_mushroom_res_b1", {grow(INTELLIGENCE, 12), grow(MP_MAX, 60)}},
                  {"ev_mushroom_res_b2", {lose_all_mp()}}}},
    // event.roadside.barrel
    {.id = "event.roadside.barrel", .manuscript = "chapter_01/barrel.md", .location = "idle_s1_river",
     .entry = "ev_barrel_p1",
     .options = {{.key = "option_1", .icon = "drink", .next = "ev_barrel_res_a1", .failed = "ev_barrel_res_a2",
                  .check = luck(75)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_barrel_res_a1", {grow(STRENGTH, 10).shown_as("each"), grow(AGILITY, 10).shown_as("each"),
                                       grow(INTELLIGENCE, 10).shown_as("each")}},
                  {"ev_barrel_res_a2", {lose_hp(20)}}}},
    // event.roadside.water
    {.id = "event.roadside.water", .manuscript = "chapter_01/water.md", .location = "idle_s1_river",
     .entry = "ev_water_p1",
     .options = {{.key = "option_1", .icon = "dive", .next = "ev_water_res_a1", .failed = "ev_water_res_a2",
                  .check = luck(40)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_water_res_a1", {lose_hp(8), random_equipment(ItemQuality::C)}},
                  {"ev_water_res_a2", {lose_hp(18)}}}},
    // event.roadside.scholar
    {.id = "event.roadside.scholar", .manuscript = "chapter_01/scholar.md", .location = "idle_s1_river",
     .entry = "ev_scholar_p1", .option_page = "ev_scholar_p2",
     .options = {{.key = "option_1", .icon = "read", .next = "ev_scholar_res_a"},
                 {.key = "option_2", .icon = "take_pouch", .next = "ev_scholar_res_b"}},
     .outcomes = {{"ev_scholar_res_a", {grow(HP_MAX, -40), grow(MP_MAX, -20), levels(1)}},
                  {"ev_scholar_res_b", {gold(90), item("P006")}}}},
    // event.roadside.pool
    {.id = "event.roadside.pool", .manuscript = "chapter_01/pool.md", .location = "idle_s1_river",
     .entry = "ev_pool_p1",
     .options = {{.key = "option_1", .icon = "offer_coin", .next = "ev_pool_res_a1", .failed = "ev_pool_res_a2",
                  .check = luck(75), .gold = 1},
                 {.key = "option_2", .icon = "dive", .next = "ev_pool_res_b"}},
     .outcomes = {{"ev_pool_res_a1", {grow(EVADE_CHANCE, 0.03), grow(LUCK, 1)}},
                  {"ev_pool_res_a2", {}},
                  {"ev_pool_res_b", {gold(200), grow(EVADE_CHANCE, -0.02), grow(LUCK, -1)}}}},

    // event.roadside.rack
    {.id = "event.roadside.rack", .manuscript = "chapter_01/rack.md", .location = "idle_s1_bridge",
     .entry = "ev_rack_p1",
     .options = {{.key = "option_1", .icon = "search", .next = "ev_rack_res_a1", .failed = "ev_rack_res_a2",
                  .check = luck(45)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_rack_res_a1", {random_equipment(ItemQuality::C)}},
                  {"ev_rack_res_a2", {lose_hp(20)}}}},
    // event.roadside.cage
    {.id = "event.roadside.cage", .manuscript = "chapter_01/cage.md", .location = "idle_s1_bridge",
     .entry = "ev_cage_p1",
     .options = {{.key = "option_1", .icon = "search", .next = "ev_cage_res_a"},
                 {.key = "option_2", .icon = "sever_chain", .next = "ev_cage_res_b"}},
     .outcomes = {{"ev_cage_res_a", {lose_hp(8), item("item.roadside.star_ring")}},
                  {"ev_cage_res_b", {}}}},
    // event.roadside.barricade
    {.id = "event.roadside.barricade", .manuscript = "chapter_01/barricade.md", .location = "idle_s1_bridge",
     .entry = "ev_barricade_p1",
     .options = {{.key = "option_1", .icon = "shatter", .next = "ev_barricade_res_a"},
                 {.key = "option_2", .icon = "climb", .next = "ev_barricade_res_b"}},
     .outcomes = {{"ev_barricade_res_a", {lose_hp(10), grow(CRIT_CHANCE, 0.03)}},
                  {"ev_barricade_res_b", {gold(65), recover_hp(20)}}}},
    // event.roadside.horn
    {.id = "event.roadside.horn", .manuscript = "chapter_01/horn.md", .location = "idle_s1_bridge",
     .entry = "ev_horn_p1",
     .options = {{.key = "option_1", .icon = "horn", .next = "ev_horn_res_a", .mp = 25},
                 {.key = "option_2", .icon = "dismantle", .next = "ev_horn_res_b"}},
     .outcomes = {{"ev_horn_res_a",
                   {grow(increase(ATK, 0.12, pool::ATTRIBUTE)), grow(increase(ARMOR, 0.15, pool::ATTRIBUTE))}},
                  {"ev_horn_res_b", {gold(160)}}}},
    // event.roadside.wind
    {.id = "event.roadside.wind", .manuscript = "chapter_01/wind.md", .location = "idle_s1_bridge",
     .entry = "ev_wind_p1",
     .options = {{.key = "option_1", .icon = "meditate", .next = "ev_wind_res_a1", .failed = "ev_wind_res_a2",
                  .check = luck(35)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_wind_res_a1", {grow(EVADE_CHANCE, 0.04), learn("action.roadside.gale_cut")}},
                  {"ev_wind_res_a2", {lose_hp(12), lose_mp(20)}}}},
};

}  // namespace

// Every chapter has a function and a table with these same names. The chapter's own namespace
// keeps the functions apart, and the unnamed namespace keeps ROWS private to this source file, so
// a new chapter can copy the pattern without a clash at link time. The function keeps no state and
// returns nothing; a second call would hand the same fifteen rows over again.
void add(DefinitionTable& table) {
  // ROWS goes in as a function argument, and its length is deduced from the initialiser, so a row
  // added above is passed on with no count to update. Because the array is constexpr, it is
  // complete before any run-time initialisation starts, and this call does not depend on the order
  // in which other globals are set up.
  add_rows(table, ROWS);
}

}  // namespace wf::content::roadside_chapter_01
