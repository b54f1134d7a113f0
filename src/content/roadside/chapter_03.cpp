// The roadside events of the ash mountains: four in the forest of dragon bones,
// five in the abyss, three in the nest and two by the underground waterfall,
// in the region's order.
#include "content/kit/roadside_rows.h"
#include "content/roadside/roadside.h"

namespace wf::content::roadside_chapter_03 {

namespace {

using stat::AGILITY, stat::ARMOR, stat::CRIT_MULTIPLIER, stat::DAMAGE, stat::HP_MAX, stat::INTELLIGENCE,
    stat::LUCK, stat::MAGICAL_BLOCK_FLAT, stat::MP_MAX, stat::PHYSICAL_BLOCK_FLAT,
    stat::PHYSICAL_PENETRATION_RATIO, stat::STRENGTH;

using roadside_statuses::CLOUDED_MEMORY, roadside_statuses::DAZED;

// A failed check is not always a plain loss, so keep .next and .failed the right way round when
// editing. In s3_resin, luck(80) leads to recover_hp(70) with 100 ARMOR, or on failure to 180
// ARMOR with a -0.10 increase on AGILITY. Losses of a stat are written as negative growth, as in
// grow(LUCK, -2). Growths that share the label "each" carry equal amounts within their outcome,
// 150 three times in s3_bloodpool and -45 twice in s3_vein, so change them together. The second
// option of s3_egg leads to its .fight.intro, which is why .outcomes holds only the crush page.
constexpr RoadsideRow ROWS[] = {
    // event.roadside.s3_flower
    {.id = "event.roadside.s3_flower",
     .manuscript = "chapter_03/s3_flower.md",
     .location = "idle_s3_forest",
     .entry = "ev_s3_flower",
     .options = {{.key = "option_1", .icon = "drink", .next = "ev_s3_flower_drink"},
                 {.key = "option_2", .icon = "harvest", .next = "ev_s3_flower_smoke", .mp = 350}},
     .outcomes = {{"ev_s3_flower_drink", {lose_hp(18), grow(AGILITY, 180), grow(HP_MAX, 1800)}},
                  {"ev_s3_flower_smoke", {grow(AGILITY, 180), grow(HP_MAX, 1800)}}}},
    // event.roadside.s3_swordsman
    {.id = "event.roadside.s3_swordsman",
     .manuscript = "chapter_03/s3_swordsman.md",
     .location = "idle_s3_forest",
     .entry = "ev_s3_swordsman",
     .options = {{.key = "option_1", .icon = "observe", .next = "ev_s3_swordsman_bow"},
                 {.key = "option_2", .icon = "pluck_gem", .next = "ev_s3_swordsman_ring"}},
     .outcomes = {{"ev_s3_swordsman_bow",
                   {learn("action.roadside.gale_cut"), grow(CRIT_MULTIPLIER, 0.3),
                    grow(PHYSICAL_PENETRATION_RATIO, 0.08)}},
                  {"ev_s3_swordsman_ring", {lose_hp(15), item("item.roadside.swordsman_ring")}}}},
    // event.roadside.s3_resin
    {.id = "event.roadside.s3_resin",
     .manuscript = "chapter_03/s3_resin.md",
     .location = "idle_s3_forest",
     .entry = "ev_s3_resin",
     .options = {{.key = "option_1",
                  .icon = "eat",
                  .next = "ev_s3_resin_ok",
                  .failed = "ev_s3_resin_fail",
                  .check = luck(80)},
                 {.key = "option_2", .icon = "coat_armor", .next = "ev_s3_resin_coat"}},
     .outcomes = {{"ev_s3_resin_ok", {recover_hp(70), grow(ARMOR, 100)}},
                  {"ev_s3_resin_fail", {grow(ARMOR, 180), grow(increase(AGILITY, -0.10, pool::ATTRIBUTE))}},
                  {"ev_s3_resin_coat", {grow(ARMOR, 65)}}}},
    // event.roadside.s3_tooth
    {.id = "event.roadside.s3_tooth",
     .manuscript = "chapter_03/s3_tooth.md",
     .location = "idle_s3_forest",
     .entry = "ev_s3_tooth",
     .options = {{.key = "option_1",
                  .icon = "shatter",
                  .next = "ev_s3_tooth_ok",
                  .failed = "ev_s3_tooth_fail",
                  .check = luck(70)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s3_tooth_ok", {gold(1600, 2800), item("item.roadside.dried_fruit", 2)}},
                  {"ev_s3_tooth_fail", {lose_hp(20), curse(DAZED)}}}},

    // event.roadside.s3_merchant: the refusal leads to a page of its own, with neutral experience.
    {.id = "event.roadside.s3_merchant",
     .manuscript = "chapter_03/s3_merchant.md",
     .location = "idle_s3_abyss",
     .entry = "ev_s3_merchant",
     .options = {{.key = "option_1", .icon = "blood_offer", .next = "ev_s3_merchant_trade"},
                 {.key = "option_2", .icon = "leave", .next = "ev_s3_merchant_leave"}},
     .outcomes = {{"ev_s3_merchant_trade",
                   {grow(increase(HP_MAX, -0.10, pool::ATTRIBUTE)), item("item.roadside.abyss_reliquary")}},
                  {"ev_s3_merchant_leave", {}}}},
    // event.roadside.s3_egg: waiting for the hatchling is a fight.
    {.id = "event.roadside.s3_egg",
     .manuscript = "chapter_03/s3_egg.md",
     .location = "idle_s3_abyss",
     .entry = "ev_s3_egg",
     .fight = {.intro = "ev_s3_egg_fight_intro",
               .page = "ev_s3_egg_fight",
               .enemy = "enemy.roadside.mutant_hatchling"},
     .options = {{.key = "option_1", .icon = "crush", .next = "ev_s3_egg_crush"},
                 {.key = "option_2", .icon = "observe", .next = "ev_s3_egg_fight_intro"}},
     .outcomes = {{"ev_s3_egg_crush", {grow(STRENGTH, 220), grow(HP_MAX, 1200)}}}},
    // event.roadside.s3_bloodpool
    {.id = "event.roadside.s3_bloodpool",
     .manuscript = "chapter_03/s3_bloodpool.md",
     .location = "idle_s3_abyss",
     .entry = "ev_s3_bloodpool",
     .options = {{.key = "option_1", .icon = "bathe", .next = "ev_s3_bloodpool_soak", .needs_weapon = true},
                 {.key = "option_2", .icon = "enchant", .next = "ev_s3_bloodpool_dip"}},
     .outcomes = {{"ev_s3_bloodpool_soak",
                   {lose_hp(30), grow(STRENGTH, 150).shown_as("each"), grow(AGILITY, 150).shown_as("each"),
                    grow(INTELLIGENCE, 150).shown_as("each"), grow(increase(HP_MAX, 0.12, pool::ATTRIBUTE))}},
                  {"ev_s3_bloodpool_dip",
                   {grow(increase(DAMAGE, 0.18, pool::DAMAGE_TYPE).when(scope::PHYSICAL))}}}},
    // event.roadside.s3_cocoon
    {.id = "event.roadside.s3_cocoon",
     .manuscript = "chapter_03/s3_cocoon.md",
     .location = "idle_s3_abyss",
     .entry = "ev_s3_cocoon",
     .options = {{.key = "option_1", .icon = "cut", .next = "ev_s3_cocoon_save"},
                 {.key = "option_2",
                  .icon = "search",
                  .next = "ev_s3_cocoon_ok",
                  .failed = "ev_s3_cocoon_fail",
                  .check = luck(50)}},
     .outcomes = {{"ev_s3_cocoon_save", {gold(1600), item("P003"), item("P008")}},
                  {"ev_s3_cocoon_ok",
                   {gold(3200), item("P003", 2), item("item.mechanism.night_hunting_garb"), item("P050")}},
                  {"ev_s3_cocoon_fail", {lose_hp(25), curse(DAZED)}}}},
    // event.roadside.s3_obelisk
    {.id = "event.roadside.s3_obelisk",
     .manuscript = "chapter_03/s3_obelisk.md",
     .location = "idle_s3_abyss",
     .entry = "ev_s3_obelisk",
     .options = {{.key = "option_1",
                  .icon = "listen",
                  .next = "ev_s3_obelisk_ok",
                  .failed = "ev_s3_obelisk_fail",
                  .check = luck(35)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s3_obelisk_ok",
                   {grow(INTELLIGENCE, 260), grow(MP_MAX, 1600), item("P048"), item("P051")}},
                  {"ev_s3_obelisk_fail", {lose_mp(50), grow(INTELLIGENCE, -80), curse(CLOUDED_MEMORY)}}}},

    // event.roadside.s3_sac
    {.id = "event.roadside.s3_sac",
     .manuscript = "chapter_03/s3_sac.md",
     .location = "idle_s3_nest",
     .entry = "ev_s3_sac",
     .options = {{.key = "option_1", .icon = "cut", .next = "ev_s3_sac_pierce"},
                 {.key = "option_2", .icon = "channel_mana", .next = "ev_s3_sac_magic", .mp = 300}},
     .outcomes = {{"ev_s3_sac_pierce", {lose_hp(22), random_equipment(ItemQuality::B)}},
                  {"ev_s3_sac_magic", {gold(2200)}}}},
    // event.roadside.s3_vein
    {.id = "event.roadside.s3_vein",
     .manuscript = "chapter_03/s3_vein.md",
     .location = "idle_s3_nest",
     .entry = "ev_s3_vein",
     .options = {{.key = "option_1",
                  .icon = "cut",
                  .next = "ev_s3_vein_ok",
                  .failed = "ev_s3_vein_fail",
                  .check = luck(30)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s3_vein_ok",
                   {grow(STRENGTH, 300), grow(HP_MAX, 2400), item("item.mechanism.dragon_nest_mirror"),
                    item("P049")}},
                  {"ev_s3_vein_fail",
                   {lose_hp(30), grow(PHYSICAL_BLOCK_FLAT, -45).shown_as("each"),
                    grow(MAGICAL_BLOCK_FLAT, -45).shown_as("each")}}}},
    // event.roadside.s3_hoard
    {.id = "event.roadside.s3_hoard",
     .manuscript = "chapter_03/s3_hoard.md",
     .location = "idle_s3_nest",
     .entry = "ev_s3_hoard",
     .options = {{.key = "option_1", .icon = "search", .next = "ev_s3_hoard_dig"},
                 {.key = "option_2", .icon = "take_pouch", .next = "ev_s3_hoard_edge"}},
     .outcomes = {{"ev_s3_hoard_dig",
                   {lose_hp(18), grow(LUCK, -2), random_equipment(ItemQuality::A), gold(4000)}},
                  {"ev_s3_hoard_edge", {gold(700)}}}},

    // event.roadside.s3_waterfall: the full recovery comes after the loss and the growth.
    {.id = "event.roadside.s3_waterfall",
     .manuscript = "chapter_03/s3_waterfall.md",
     .location = "idle_s3_waterfall",
     .entry = "ev_s3_waterfall",
     .options = {{.key = "option_1", .icon = "endure", .next = "ev_s3_waterfall_train"},
                 {.key = "option_2", .icon = "drink", .next = "ev_s3_waterfall_drink"}},
     .outcomes = {{"ev_s3_waterfall_train", {lose_hp(12), grow(STRENGTH, 200), grow(ARMOR, 120), fill_hp()}},
                  {"ev_s3_waterfall_drink", {recover_hp(35), recover_mp(60)}}}},
    // event.roadside.s3_coffin
    {.id = "event.roadside.s3_coffin",
     .manuscript = "chapter_03/s3_coffin.md",
     .location = "idle_s3_waterfall",
     .entry = "ev_s3_coffin",
     .options = {{.key = "option_1",
                  .icon = "open_coffin",
                  .next = "ev_s3_coffin_ok",
                  .failed = "ev_s3_coffin_fail",
                  .check = at_least(STRENGTH, 650)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s3_coffin_ok", {item("item.roadside.inheritance_crystal")}},
                  {"ev_s3_coffin_fail", {lose_hp(20), lose_mp(30), grow(MP_MAX, -250)}}}},
};

}  // namespace

// Takes the same signature as the other chapters' functions, so a caller can treat them alike
// although the body hands its rows over differently. The rows are fixed at compile time and the
// function adds nothing of its own, so a change to an event belongs in the table, not here.
void add(DefinitionTable& table) {
  // ROWS is a template argument here, not a function argument, so the call is instantiated for
  // this particular array. That requires an object with static storage duration, which a constexpr
  // array at namespace scope has; an ordinary local array could not be named in this place. Keep
  // the table at namespace scope or the call stops compiling.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::roadside_chapter_03
