// The roadside events of the ash mountains and the rift border as their entries
// read; the entry tests make each one from the catalog and compare.
#include "content/roadside/roadside_entry_table.h"

namespace wf::fixtures {

// Builds the expected texts once, on the first call, and hands the same table to every caller.
// Each row holds an event id, a head line whose parts are split by semicolons, and one string per
// option. Adjacent literals join into one string, so only the commas between them separate
// options: dropping one would merge two options into a single entry. A checked option names its
// passing page first, then its failing one. Wording must match to the character, including the
// non-ASCII "−" and "×". Effect order matters too: s3_flower takes 18% of 10000 hp_max, 1800,
// before growth raises the maximum to 11800.
const std::vector<RoadsideEntry>& late_roadside_entries() {
  static const std::vector<RoadsideEntry> table = {
      {"event.roadside.s3_flower",
       "龙肋骨上的金色巨花; chapter_03/s3_flower.md; idle_s3_forest; ev_s3_flower",
       {"option_1 (icon drink) -> ev_s3_flower_drink [note]: lose hp equal to 18% of hp_max; agility +180 "
        "(grow); hp_max +1800 (grow)",
        "option_2 (icon harvest; costs 350 mp) -> ev_s3_flower_smoke [note]: agility +180 (grow); hp_max "
        "+1800 (grow)"}},
      {"event.roadside.s3_swordsman",
       "缠绕树根的古代剑士遗骸; chapter_03/s3_swordsman.md; idle_s3_forest; ev_s3_swordsman",
       {"option_1 (icon observe) -> ev_s3_swordsman_bow [note]: learn action action.roadside.gale_cut; "
        "crit_multiplier +0.3 (grow); physical_penetration_ratio +0.08 (grow)",
        "option_2 (icon pluck_gem) -> ev_s3_swordsman_ring [note]: lose hp equal to 15% of hp_max; item "
        "item.roadside.swordsman_ring ×1"}},
      {"event.roadside.s3_resin",
       "滴落的翡翠树脂; chapter_03/s3_resin.md; idle_s3_forest; ev_s3_resin",
       {"option_1 (icon eat; luck check 80%) -> ev_s3_resin_ok [note]: recover hp equal to 70% of hp_max; "
        "armor +100 (grow); ev_s3_resin_fail [note]: armor +180 (grow); agility −10% (increase, pool "
        "attribute)",
        "option_2 (icon coat_armor) -> ev_s3_resin_coat [note]: armor +65 (grow)"}},
      {"event.roadside.s3_tooth",
       "空洞龙牙里的祭品; chapter_03/s3_tooth.md; idle_s3_forest; ev_s3_tooth",
       {"option_1 (icon shatter; luck check 70%) -> ev_s3_tooth_ok [note]: gold +1600 to 2800; item "
        "item.roadside.dried_fruit ×2; ev_s3_tooth_fail [note]: lose hp equal to 20% of hp_max; status "
        "status.roadside.dazed (key event_curse)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s3_merchant",
       "与菌毯共生的地底商人; chapter_03/s3_merchant.md; idle_s3_abyss; ev_s3_merchant",
       {"option_1 (icon blood_offer) -> ev_s3_merchant_trade [note]: hp_max −10% (increase, pool attribute); "
        "item item.roadside.abyss_reliquary ×1",
        "option_2 (icon leave) -> ev_s3_merchant_leave [note]: no effects"}},
      {"event.roadside.s3_egg",
       "脉动的暗色龙卵; chapter_03/s3_egg.md; idle_s3_abyss; ev_s3_egg; "
       "fight enemy.roadside.mutant_hatchling after ev_s3_egg_fight_intro on ev_s3_egg_fight, then loot",
       {"option_1 (icon crush) -> ev_s3_egg_crush [note]: strength +220 (grow); hp_max +1200 (grow)",
        "option_2 (icon observe) -> ev_s3_egg_fight_intro: no effects"}},
      {"event.roadside.s3_bloodpool",
       "沸腾的龙血泥潭; chapter_03/s3_bloodpool.md; idle_s3_abyss; ev_s3_bloodpool",
       {"option_1 (icon bathe; needs a weapon) -> ev_s3_bloodpool_soak [note]: lose hp equal to 30% of "
        "hp_max; strength +150 (grow); agility +150 (grow); intelligence +150 (grow); hp_max +12% (increase, "
        "pool attribute)",
        "option_2 (icon enchant) -> ev_s3_bloodpool_dip [note]: damage +18% (increase, pool damage_type), "
        "scoped to damage type physical"}},
      {"event.roadside.s3_cocoon",
       "被蛛网包裹的冒险者茧; chapter_03/s3_cocoon.md; idle_s3_abyss; ev_s3_cocoon",
       {"option_1 (icon cut) -> ev_s3_cocoon_save [note]: gold +1600; item P003 ×1; item P008 ×1",
        "option_2 (icon search; luck check 50%) -> ev_s3_cocoon_ok [note]: gold +3200; item P003 ×2; item "
        "item.mechanism.night_hunting_garb ×1; item P050 ×1; ev_s3_cocoon_fail [note]: lose hp equal to 25% "
        "of hp_max; status status.roadside.dazed (key event_curse)"}},
      {"event.roadside.s3_obelisk",
       "幽暗地域的方尖碑; chapter_03/s3_obelisk.md; idle_s3_abyss; ev_s3_obelisk",
       {"option_1 (icon listen; luck check 35%) -> ev_s3_obelisk_ok [note]: intelligence +260 (grow); mp_max "
        "+1600 (grow); item P048 ×1; item P051 ×1; ev_s3_obelisk_fail [note]: lose mp equal to 50% of "
        "mp_max; intelligence −80 (grow); status status.roadside.clouded_memory (key event_curse)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s3_sac",
       "挂在钟乳石上的消化囊; chapter_03/s3_sac.md; idle_s3_nest; ev_s3_sac",
       {"option_1 (icon cut) -> ev_s3_sac_pierce [note]: lose hp equal to 22% of hp_max; one random "
        "equipment item of quality B",
        "option_2 (icon channel_mana; costs 300 mp) -> ev_s3_sac_magic [note]: gold +2200"}},
      {"event.roadside.s3_vein",
       "连接魔卵的母体血脉; chapter_03/s3_vein.md; idle_s3_nest; ev_s3_vein",
       {"option_1 (icon cut; luck check 30%) -> ev_s3_vein_ok [note]: strength +300 (grow); hp_max +2400 "
        "(grow); item item.mechanism.dragon_nest_mirror ×1; item P049 ×1; ev_s3_vein_fail [note]: lose hp "
        "equal to 30% of hp_max; physical_block_flat −45 (grow); magical_block_flat −45 (grow)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s3_hoard",
       "巢穴角落的宝藏堆; chapter_03/s3_hoard.md; idle_s3_nest; ev_s3_hoard",
       {"option_1 (icon search) -> ev_s3_hoard_dig [note]: lose hp equal to 18% of hp_max; luck −2 (grow); "
        "one random equipment item of quality A; gold +4000",
        "option_2 (icon take_pouch) -> ev_s3_hoard_edge [note]: gold +700"}},
      {"event.roadside.s3_waterfall",
       "地下大瀑布的冲击岩; chapter_03/s3_waterfall.md; idle_s3_waterfall; ev_s3_waterfall",
       {"option_1 (icon endure) -> ev_s3_waterfall_train [note]: lose hp equal to 12% of hp_max; strength "
        "+200 (grow); armor +120 (grow); recover hp to full",
        "option_2 (icon drink) -> ev_s3_waterfall_drink [note]: recover hp equal to 35% of hp_max; recover "
        "mp equal to 60% of mp_max"}},
      {"event.roadside.s3_coffin",
       "暗河冲刷出的沉底古棺; chapter_03/s3_coffin.md; idle_s3_waterfall; ev_s3_coffin",
       {"option_1 (icon open_coffin; attribute check strength at least 650) -> ev_s3_coffin_ok [note]: item "
        "item.roadside.inheritance_crystal ×1; ev_s3_coffin_fail [note]: lose hp equal to 20% of hp_max; "
        "lose mp equal to 30% of mp_max; mp_max −250 (grow)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s4_hand",
       "半融化的黄金泰坦手掌; chapter_04/s4_hand.md; idle_s4_ash; ev_s4_hand",
       {"option_1 (icon touch; attribute check strength at least 2200) -> ev_s4_hand_ok [note]: strength "
        "+850 (grow); physical_penetration_ratio +0.12 (grow); ev_s4_hand_fail [note]: lose hp equal to 30% "
        "of hp_max; evade_chance −0.03 (grow)",
        "option_2 (icon collect_shards) -> ev_s4_hand_gold [note]: gold +6500"}},
      {"event.roadside.s4_chess",
       "灰烬中的英灵赌局; chapter_04/s4_chess.md; idle_s4_ash; ev_s4_chess",
       {"option_1 (icon gamble; costs 2000 gold; luck check 30%) -> ev_s4_chess_win [note]: level +2; luck "
        "+3 (grow); item item.mechanism.two_faced_coin ×1; item item.mechanism.lost_decade ×1; "
        "ev_s4_chess_lose [note]: status status.roadside.clouded_memory (key event_curse)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s4_statue",
       "风化的神明断头; chapter_04/s4_statue.md; idle_s4_ash; ev_s4_statue",
       {"option_1 (icon pluck_gem) -> ev_s4_statue_pry [note]: lose hp equal to 20% of hp_max; item "
        "item.roadside.divine_manastone ×1",
        "option_2 (icon pray; costs 3000 gold) -> ev_s4_statue_pray [note]: luck +4 (grow); "
        "absolute_damage_reduction +0.08 (grow)"}},
      {"event.roadside.s4_valkyrie",
       "徘徊的瓦尔基里残影; chapter_04/s4_valkyrie.md; idle_s4_ash; ev_s4_valkyrie",
       {"option_1 (icon observe; attribute check atk at least 6000) -> ev_s4_valkyrie_ok [note]: item "
        "item.roadside.valkyrie_mail ×1; ev_s4_valkyrie_fail [note]: item P003 ×1",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s4_anvil",
       "未熄灭的锻炉铁砧; chapter_04/s4_anvil.md; idle_s4_forge; ev_s4_anvil",
       {"option_1 (icon forge; needs a weapon; luck check 35%) -> ev_s4_anvil_ok [note]: weapon enhancement "
        "+0.8; ev_s4_anvil_fail [note]: weapon enhancement −0.25; armor +260 (grow)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s4_slag",
       "冷却的恒星金矿渣; chapter_04/s4_slag.md; idle_s4_forge; ev_s4_slag",
       {"option_1 (icon crush) -> ev_s4_slag_crush [note]: lose hp equal to 15% of hp_max; atk +1200 (grow); "
        "crit_multiplier +0.4 (grow)",
        "option_2 (icon collect_shards) -> ev_s4_slag_gold [note]: gold +7000"}},
      {"event.roadside.s4_brokensword",
       "插在熔岩里的断剑; chapter_04/s4_brokensword.md; idle_s4_forge; ev_s4_brokensword",
       {"option_1 (icon draw_blade) -> ev_s4_brokensword_pull [note]: lose hp equal to 25% of hp_max; learn "
        "action action.roadside.regicide; item item.mechanism.edgeless ×1",
        "option_2 (icon pluck_gem; costs 1200 mp) -> ev_s4_brokensword_magic [note]: item "
        "item.roadside.divine_manastone ×1"}},
      {"event.roadside.s4_meteor",
       "漂浮的星辰陨石; chapter_04/s4_meteor.md; idle_s4_stairs; ev_s4_meteor",
       {"option_1 (icon shatter) -> ev_s4_meteor_smash [note]: strength +500 (grow); agility +500 (grow); "
        "intelligence +500 (grow)",
        "option_2 (icon catch_light; luck check 20%) -> ev_s4_meteor_ok [note]: item item.roadside.star_core "
        "×1; ev_s4_meteor_fail [note]: lose hp equal to 25% of hp_max; crit_chance −0.03 (grow)"}},
      {"event.roadside.s4_rift",
       "倒悬的时空裂隙; chapter_04/s4_rift.md; idle_s4_stairs; ev_s4_rift",
       {"option_1 (icon catch_light; luck check 25%) -> ev_s4_rift_ok [note]: level +2; route −4 steps (walk "
        "back 4); ev_s4_rift_fail [note]: level −1; strength +500 (grow); intelligence −8% (increase, pool "
        "attribute); route +3 steps (skip 3)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s4_scale",
       "星界守望者的天平; chapter_04/s4_scale.md; idle_s4_stairs; ev_s4_scale",
       {"option_1 (icon offer_coin; a requirement of its own; costs by its own rule) -> ev_s4_scale_gold: "
        "effects of its own",
        "option_2 (icon touch) -> ev_s4_scale_hand [note]: balance hp and mp; agility +700 (grow)"}},
      {"event.roadside.s4_zero_g",
       "失重的浮空踏板; chapter_04/s4_zero_g.md; idle_s4_stairs; ev_s4_zero_g",
       {"option_1 (icon leap; luck check 45%) -> ev_s4_zero_g_ok [note]: gold +6000 to 10000; item P004 ×1; "
        "item P009 ×1; item item.mechanism.bottomless_pocket ×1; ev_s4_zero_g_fail [note]: lose hp equal to "
        "25% of hp_max; lose one random removable equipment",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s4_altar",
       "阶梯旁的古老祈祷台; chapter_04/s4_altar.md; idle_s4_stairs; ev_s4_altar",
       {"option_1 (icon touch; luck check 25%) -> ev_s4_altar_ok [note]: strength +850 (grow); agility +850 "
        "(grow); intelligence +850 (grow); hp_max +15% (increase, pool attribute); item "
        "item.mechanism.lone_kings_crown ×1; item P036 ×2; ev_s4_altar_fail [note]: lose mp equal to 50% of "
        "mp_max; atk −400 (grow); status status.roadside.dazed (key event_curse)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s4_starlight",
       "流淌星光的石阶裂缝; chapter_04/s4_starlight.md; idle_s4_stairs; ev_s4_starlight",
       {"option_1 (icon drink) -> ev_s4_starlight_drink [note]: intelligence +900 (grow); mp_max +5000 "
        "(grow); recover mp to full",
        "option_2 (icon enchant) -> ev_s4_starlight_dip [note]: armor +450 (grow); physical_block_flat +350 "
        "(grow); magical_block_flat +350 (grow)"}}};
  // The reference stays valid after the call because the table is a function-local static, which
  // also makes its first construction thread-safe; a plain local would leave callers with a
  // dangling reference. Callers share this one const vector, so they can hold on to the reference
  // or iterate it without copying the strings. The rows run through the s3 events and then the s4
  // ones, 14 and 13, which agrees with the 27 events the visit tests expect under those two
  // prefixes; an event added to either chapter changes both that count and this table.
  return table;
}

}  // namespace wf::fixtures
