// The display names that other parts of the game rely on: notices, the
// journey's pages and the rival's news quote them, so they are fixed words,
// not ours to polish. Each row holds one as it must read, and a rename in
// content/text/ fails here before it reaches a player.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/region_definition.h"
#include "platform/id.h"

namespace wf {
namespace {

// Looks up a fixed list of content ids in the shipped catalog and compares the name found there
// with the one written here. The rows are grouped into tables by kind, and most tables go through
// expect_names, which searches by id alone, reports every wrong row and carries on. The location
// titles have a test of their own, because several titles can belong to one region. Only listed
// rows are checked, so a newly quoted name needs a row, and a new table needs a call from one of
// the tests at the end.
struct Named {
  // The full catalog key, prefix included where there is one. It is turned into an Id for the
  // lookup and printed in every failure message, where it is what tells one row from another.
  const char* id;
  // The expected text. It need not be unique, since several ids may share one name, and it need
  // not translate the id: region.thornwild is expected to read 永昼沙海.
  const char* name;
};

// character.rival_traveler reads 争途者 here, while enemy.rival_traveler in ENEMIES reads 勇者. These
// are two separate entries with two names, so don't bring one into line with the other.
const Named CHARACTERS[] = {
    {"character.traveler", "旅人"},     {"character.apprentice", "法师学徒"},
    {"character.ranger", "游侠"},       {"character.ghoul", "食尸鬼"},
    {"character.living_armor", "活铠"}, {"character.clockmaker", "钟表匠"},
    {"character.gambler", "赌徒"},      {"character.fate_usurper", "篡命者"},
    {"character.white_rabbit", "白兔"}, {"character.arrogant_soul", "狂妄的灵魂"},
    {"character.rival_traveler", "争途者"},
};

// Some of these names recur under other ids: 狂妄的灵魂 is also a character, 寻人启示 also a story, and 亵渎
// also an event and an enemy. Each id is checked on its own, so renaming such a thing throughout
// means changing every row that carries the name.
const Named TALENTS[] = {
    {"talent.heart_crown", "红心王冠"},
    {"talent.lost_soul", "迷失的灵魂"},
    {"talent.white_rabbit_notice", "寻人启示"},
    {"talent.arrogant_soul", "狂妄的灵魂"},
    {"talent.rival_forgetting", "勇者的祝福"},
    {"talent.rival_desecration", "亵渎"},
};

// The recipe has the same name as talent.heart_crown, but it is a separate catalog entry and could
// drift from it, hence a row of its own.
const Named RECIPES[] = {
    {"recipe.heart_crown", "红心王冠"},
};

// These are the regions' own display names, not the titles of places inside them. The two can
// differ: region.prologue is 白雾之前 here but must hold a location titled 边境酒馆 in LOCATION_TITLES.
const Named REGIONS[] = {
    {"region.prologue", "白雾之前"},       {"region.old_kingroad", "雾隐旧王道"},
    {"region.thornwild", "永昼沙海"},      {"region.ash_mountains", "翡翠龙骨林"},
    {"region.rift_border", "灰烬叹息滩"},  {"region.white_night", "白夜"},
    {"region.spade_corridor", "黑桃长廊"}, {"region.death_realm", "雾尽渊"},
};

// Names repeat freely here because rows are told apart by id: 峡谷大桥 is expected for the rival's
// first clash, its victory, and both step30 and boss of stage 1. The last row has an event id
// among the stories, which works because the lookup never asks which table a row came from.
const Named STORIES[] = {
    // the arrogant soul's
    {"story.arrogant_soul.prologue", "无名深雾"},
    {"story.arrogant_soul.trial1", "雾中界桥"},
    {"story.arrogant_soul.trial2", "寂静高台"},
    {"story.arrogant_soul.trial3", "枯林尽头"},
    {"story.arrogant_soul.silver_chalice", "星界王座"},
    {"story.arrogant_soul.finale", "雾尽渊"},
    {"story.rival_traveler.prologue", "白雾古道"},
    {"story.rival_traveler.first_clash", "峡谷大桥"},
    {"story.rival_traveler.first_clash_victory", "峡谷大桥"},
    {"story.rival_traveler.late_clash", "腐化菌毯"},
    {"story.rival_traveler.late_clash_victory", "腐化菌毯"},
    {"story.rival_traveler.finale", "终点之前"},
    // the regions' stages
    {"story.stage1.opening", "雾隐旧王道"},
    {"story.stage1.step10", "雾隐旧王道"},
    {"story.stage1.step20", "荧光暗河"},
    {"story.stage1.step30", "峡谷大桥"},
    {"story.stage1.boss", "峡谷大桥"},
    {"story.stage2.opening", "永昼沙海"},
    {"story.stage2.step10", "永昼沙海"},
    {"story.stage2.step20", "冻结的暴风海"},
    {"story.stage2.step30", "冰封灯塔"},
    {"story.stage2.boss", "灯塔观测台"},
    {"story.stage3.opening", "翡翠龙骨林"},
    {"story.stage3.step10", "翡翠龙骨林"},
    {"story.stage3.step20", "腐化菌毯"},
    {"story.stage3.step30", "地底巢穴"},
    {"story.stage3.step40", "地底瀑布"},
    {"story.stage3.boss", "地底瀑布"},
    {"story.stage4.opening", "灰烬叹息滩"},
    {"story.stage4.step10", "诸神锻炉"},
    {"story.stage4.step20", "灰烬叹息滩"},
    {"story.stage4.step30", "群星阶梯"},
    // endings and the white rabbit's
    {"story.silver_chalice", "星界王座"},
    {"story.white_night", "黑木门"},
    {"story.alice_end", "黑桃长廊"},
    {"story.white_rabbit.prologue", "寻人启示"},
    {"event.hunter", "浓雾小径"},
};

// The battle names appear again in ENEMIES under other ids, and the pairs don't always match in
// spelling: event.kingroad_goblin goes with enemy.grave_goblin, both 灰皮地精. Nothing compares the
// two tables with each other, so a renamed foe needs both rows changed.
const Named EVENTS[] = {
    // merchants' visits
    {"event.roadside_merchant", "装备商"},
    {"event.apothecary", "药剂师"},
    {"event.scrollwright", "卷轴师"},
    {"event.mysterious_merchant", "神秘商人"},
    // the prologue
    {"event.prologue", "白雾之前"},
    // battles
    {"event.kingroad_goblin", "灰皮地精"},
    {"event.kingroad_soldier", "不死步兵"},
    {"event.kingroad_slime", "食铁软泥怪"},
    {"event.kingroad_knight", "失旗骑士"},
    {"event.cave_leech", "洞穴巨蛭"},
    {"event.bridge_archer", "亡骸弩手"},
    {"event.special.treasure_sprite", "宝藏精灵"},
    {"event.thorn_goblin", "沙海拾荒者"},
    {"event.orc_raider", "冰封劫掠者"},
    {"event.dire_wolf", "霜牙恐狼"},
    {"event.ogre_chieftain", "冰霜食人魔"},
    {"event.glass_scorpion", "琉璃巨蝎"},
    {"event.brass_sentinel", "黄铜守卫"},
    {"event.frozen_keeper", "冻亡守灯人"},
    {"event.icebound_sailor", "冻尸水手"},
    {"event.bronze_watcher", "巡灯木偶"},
    {"event.special.greedy_grave", "贪婪的坟墓"},
    {"event.special.glass_saint", "玻璃圣者"},
    {"event.basalt_gargoyle", "龙骨石像鬼"},
    {"event.fire_elemental", "腐血软泥"},
    {"event.mountain_drake", "棘背幼龙"},
    {"event.ash_giant", "菌生巨人"},
    {"event.crystal_guardian", "龙晶守卫"},
    {"event.rock_giant", "岩壳巢卫"},
    {"event.blind_hydra", "盲眼多头蛇"},
    {"event.deep_water_elemental", "深潭水元素"},
    {"event.corrupt_worm", "腐化蠕虫"},
    {"event.nest_drake", "破壳雏龙"},
    {"event.blind_cave_fish", "盲眼巨鱼"},
    {"event.special.panis", "污染者帕尼斯"},
    {"event.special.discord", "异奏"},
    {"event.special.clock_eater", "食钟兽"},
    {"event.special.life_borrower", "借命人"},
    {"event.special.corpse_stitcher", "缝尸匠"},
    {"event.special.sword_devourer", "吞剑魔"},
    {"event.rift_imp", "余烬小恶魔"},
    {"event.dread_knight", "星阶守卫"},
    {"event.void_stalker", "虚空猎犬"},
    {"event.abyss_champion", "灰烬魔将"},
    {"event.vampire_lord", "灰烬吸血鬼"},
    {"event.arcane_construct", "锻炉构装体"},
    {"event.faceless_god", "无面神祇"},
    {"event.cinder_salamander", "熔火蝾螈"},
    {"event.astral_wisp", "星界游魂"},
    {"event.slag_imp", "炉渣小鬼"},
    {"event.star_mite", "星界尘妖"},
    {"event.special.profanation", "亵渎"},
    {"event.special.miser_dragon", "守财龙"},
    {"event.special.three_faced_idol", "三面圣像"},
    {"event.special.banshee", "报丧女妖"},
    {"event.special.candle_keeper", "圣烛看守"},
    {"event.special.curse_eater", "噬咒兽"},
    // the retrace and the supply crate
    {"event.travel.return", "回溯"},
    {"event.kingroad_supplies", "远征军补给箱"},
};

// Ids here start with "event.roadside." and a dot, unlike event.roadside_merchant, which sits in
// EVENTS. The later groups carry s2_, s3_ or s4_ in the id, and the first group has no such mark.
const Named ROADSIDE_EVENTS[] = {
    {"event.roadside.wagon", "倾倒的税银马车"},
    {"event.roadside.statue", "无头石像的祭坛"},
    {"event.roadside.boots", "绞刑架上的靴子"},
    {"event.roadside.smith", "流浪的提灯铁匠"},
    {"event.roadside.box", "生锈的十字军圣物箱"},
    {"event.roadside.mushroom", "双色荧光蘑菇"},
    {"event.roadside.barrel", "随波漂流的酒桶"},
    {"event.roadside.water", "水底的银光"},
    {"event.roadside.scholar", "溺水者的遗言"},
    {"event.roadside.pool", "发光的许愿水潭"},
    {"event.roadside.rack", "吊桥绞盘室的军械架"},
    {"event.roadside.cage", "悬在桥墩外的吊笼"},
    {"event.roadside.barricade", "桥面上的防御拒马"},
    {"event.roadside.horn", "桥头望楼的号角"},
    {"event.roadside.wind", "深渊吹来的峡谷风"},
    {"event.roadside.s2_oasis", "海市蜃楼的绿洲"},
    {"event.roadside.s2_sword", "半掩于沙中的名剑"},
    {"event.roadside.s2_camel", "失控的黄铜发条驼兽"},
    {"event.roadside.s2_merchant", "沙舟黑市商人"},
    {"event.roadside.s2_clam", "被蒸发的内海贝壳"},
    {"event.roadside.s2_cabin", "冰封的船长室"},
    {"event.roadside.s2_aurora", "极光折射点"},
    {"event.roadside.s2_roe", "冻在冰里的深海鱼卵"},
    {"event.roadside.s2_astrolabe", "古代航海星盘"},
    {"event.roadside.s2_vortex", "冻结的暴风眼"},
    {"event.roadside.s2_keeper", "冻结的守塔人日志"},
    {"event.roadside.s2_lens", "结冰的折光透镜"},
    {"event.roadside.s2_stairs", "断裂的螺旋冰阶"},
    {"event.roadside.s2_cabinet", "星象室的奥术储藏柜"},
    {"event.roadside.s2_nest", "塔窗外的冰晶鸟巢"},
    {"event.roadside.s3_flower", "龙肋骨上的金色巨花"},
    {"event.roadside.s3_swordsman", "缠绕树根的古代剑士遗骸"},
    {"event.roadside.s3_resin", "滴落的翡翠树脂"},
    {"event.roadside.s3_tooth", "空洞龙牙里的祭品"},
    {"event.roadside.s3_merchant", "与菌毯共生的地底商人"},
    {"event.roadside.s3_egg", "脉动的暗色龙卵"},
    {"event.roadside.s3_bloodpool", "沸腾的龙血泥潭"},
    {"event.roadside.s3_cocoon", "被蛛网包裹的冒险者茧"},
    {"event.roadside.s3_obelisk", "幽暗地域的方尖碑"},
    {"event.roadside.s3_sac", "挂在钟乳石上的消化囊"},
    {"event.roadside.s3_vein", "连接魔卵的母体血脉"},
    {"event.roadside.s3_hoard", "巢穴角落的宝藏堆"},
    {"event.roadside.s3_waterfall", "地下大瀑布的冲击岩"},
    {"event.roadside.s3_coffin", "暗河冲刷出的沉底古棺"},
    {"event.roadside.s4_hand", "半融化的黄金泰坦手掌"},
    {"event.roadside.s4_chess", "灰烬中的英灵赌局"},
    {"event.roadside.s4_statue", "风化的神明断头"},
    {"event.roadside.s4_valkyrie", "徘徊的瓦尔基里残影"},
    {"event.roadside.s4_anvil", "未熄灭的锻炉铁砧"},
    {"event.roadside.s4_slag", "冷却的恒星金矿渣"},
    {"event.roadside.s4_brokensword", "插在熔岩里的断剑"},
    {"event.roadside.s4_meteor", "漂浮的星辰陨石"},
    {"event.roadside.s4_rift", "倒悬的时空裂隙"},
    {"event.roadside.s4_scale", "星界守望者的天平"},
    {"event.roadside.s4_zero_g", "失重的浮空踏板"},
    {"event.roadside.s4_altar", "阶梯旁的古老祈祷台"},
    {"event.roadside.s4_starlight", "流淌星光的石阶裂缝"},
};

// The same four names as the merchants' visits at the top of EVENTS, kept under the merchants' own
// ids. A merchant renamed on one side only fails on that side's row.
const Named MERCHANTS[] = {
    {"merchant.roadside", "装备商"},
    {"merchant.apothecary", "药剂师"},
    {"merchant.scrollwright", "卷轴师"},
    {"merchant.mysterious", "神秘商人"},
};

// A single row is enough: the array's length is deduced as 1 and the loop runs once.
const Named COURTYARD[] = {
    {"courtyard.unknown", "未知庭院"},
};

// The star mite and the blind cave fish also have battle events, but they are listed once, in the
// first group, and not repeated in the last. Ids are poor guides to the names here:
// enemy.iron_puppet must read 食人魔.
const Named ENEMIES[] = {
    // named by the roadside and the rival's duels
    {"enemy.blind_cave_fish", "盲眼巨鱼"},
    {"enemy.rival_traveler", "勇者"},
    {"enemy.roadside.frozen_captain", "冰封船长"},
    {"enemy.roadside.mutant_hatchling", "变异幼龙"},
    {"enemy.star_mite", "星界尘妖"},
    {"enemy.white_night_witch", "白夜魔女"},
    // the courtyard's floors, bottom to top
    {"enemy.clockwork_puppet", "残破发条木偶"},
    {"enemy.iron_puppet", "食人魔"},
    {"enemy.courtyard_sentinel", "荆棘魔像"},
    {"enemy.courtyard_executioner", "牛头人战士"},
    {"enemy.courtyard_warden", "死亡骑士"},
    {"enemy.bell_troll", "山林巨魔"},
    {"enemy.bell_gargoyle", "黑曜石像鬼"},
    {"enemy.bell_wyvern", "双足飞龙"},
    {"enemy.bell_minotaur", "牛头人酋长"},
    {"enemy.bell_warlord", "亡灵统领"},
    {"enemy.bell_basilisk", "沼泽蛇怪"},
    {"enemy.bell_chimera", "奇美拉"},
    {"enemy.bell_frost_giant", "霜巨人"},
    {"enemy.bell_fire_giant", "火巨人"},
    {"enemy.bell_black_dragon", "黑龙"},
    {"enemy.bell_demon_knight", "恶魔骑士"},
    {"enemy.bell_lich", "巫妖"},
    {"enemy.bell_pit_fiend", "炼狱魔"},
    {"enemy.bell_red_dragon", "成年红龙"},
    {"enemy.bell_balor", "巴洛炎魔"},
    {"enemy.ancient_red_dragon", "太古红龙"},
    // met in the battle events, named as their events
    {"enemy.grave_goblin", "灰皮地精"},
    {"enemy.undead_soldier", "不死步兵"},
    {"enemy.iron_slime", "食铁软泥怪"},
    {"enemy.bannerless_knight", "失旗骑士"},
    {"enemy.cave_leech", "洞穴巨蛭"},
    {"enemy.bridge_archer", "亡骸弩手"},
    {"enemy.treasure_sprite", "宝藏精灵"},
    {"enemy.thorn_goblin", "沙海拾荒者"},
    {"enemy.orc_raider", "冰封劫掠者"},
    {"enemy.dire_wolf", "霜牙恐狼"},
    {"enemy.ogre_chieftain", "冰霜食人魔"},
    {"enemy.glass_scorpion", "琉璃巨蝎"},
    {"enemy.brass_sentinel", "黄铜守卫"},
    {"enemy.frozen_keeper", "冻亡守灯人"},
    {"enemy.icebound_sailor", "冻尸水手"},
    {"enemy.bronze_watcher", "巡灯木偶"},
    {"enemy.greedy_grave", "贪婪的坟墓"},
    {"enemy.glass_saint", "玻璃圣者"},
    {"enemy.basalt_gargoyle", "龙骨石像鬼"},
    {"enemy.fire_elemental", "腐血软泥"},
    {"enemy.mountain_drake", "棘背幼龙"},
    {"enemy.ash_giant", "菌生巨人"},
    {"enemy.crystal_guardian", "龙晶守卫"},
    {"enemy.rock_giant", "岩壳巢卫"},
    {"enemy.blind_hydra", "盲眼多头蛇"},
    {"enemy.deep_water_elemental", "深潭水元素"},
    {"enemy.corrupt_worm", "腐化蠕虫"},
    {"enemy.nest_drake", "破壳雏龙"},
    {"enemy.panis", "污染者帕尼斯"},
    {"enemy.discord", "异奏"},
    {"enemy.clock_eater", "食钟兽"},
    {"enemy.life_borrower", "借命人"},
    {"enemy.corpse_stitcher", "缝尸匠"},
    {"enemy.sword_devourer", "吞剑魔"},
    {"enemy.rift_imp", "余烬小恶魔"},
    {"enemy.dread_knight", "星阶守卫"},
    {"enemy.void_stalker", "虚空猎犬"},
    {"enemy.abyss_champion", "灰烬魔将"},
    {"enemy.vampire_lord", "灰烬吸血鬼"},
    {"enemy.arcane_construct", "锻炉构装体"},
    {"enemy.faceless_god", "无面神祇"},
    {"enemy.cinder_salamander", "熔火蝾螈"},
    {"enemy.astral_wisp", "星界游魂"},
    {"enemy.slag_imp", "炉渣小鬼"},
    {"enemy.profanation", "亵渎"},
    {"enemy.miser_dragon", "守财龙"},
    {"enemy.three_faced_idol", "三面圣像"},
    {"enemy.banshee", "报丧女妖"},
    {"enemy.candle_keeper", "圣烛看守"},
    {"enemy.curse_eater", "噬咒兽"},
};

// Ids such as A00, CB003 and RT001 have no "action." prefix. They are complete keys as they stand,
// so don't add one for uniformity.
const Named ACTIONS[] = {
    // the white rabbit's
    {"action.alice_bite", "咬一口"},
    {"action.cookie_scepter", "饼干权杖"},
    {"action.heart_pistol", "红心手枪"},
    {"action.mirror_self", "镜面的我"},
    {"action.queen_verdict", "红心女王的裁决"},
    {"action.rabbit_bite", "撕咬"},
    {"action.rabbit_flee", "逃跑"},
    {"action.rabbit_frenzy", "疯狂"},
    {"action.rabbit_snicker", "窃笑"},
    {"action.rabbit_tremble", "发抖"},
    {"action.rabbit_trip", "摔一跤"},
    {"action.red_rose", "红玫瑰"},
    {"action.white_rose", "白玫瑰"},
    // the starting kits' and the roadside's
    {"A00", "休息"},
    {"A01", "基础挥击"},
    {"A02", "防御"},
    {"A03", "魔弹"},
    {"CB003", "汲能射线"},
    {"RT001", "侧步"},
    {"RT011", "游猎射击"},
    {"action.life_or_death", "生或死"},
    {"action.soul_impact", "灵魂冲击"},
    {"action.roadside.gale_cut", "峡谷风刃"},
    {"action.roadside.polar_shards", "极寒碎片"},
    {"action.roadside.regicide", "弑王剑诀"},
    {"action.white_glove", "白色手套"},
};

// The ids follow two patterns, status.miracle_ with an underscore and status.roadside. with a dot.
// The lookup takes the id as written, so the separator matters.
const Named STATUSES[] = {
    // the white night's gifts and the roadside's curses
    {"status.miracle_blood", "疯狂之血"},
    {"status.miracle_chains", "双生锁链"},
    {"status.miracle_eternal", "永恒"},
    {"status.miracle_undying", "不死不灭"},
    {"status.roadside.clouded_memory", "记忆蒙尘"},
    {"status.roadside.dazed", "失魂诅咒"},
};

// The rows follow where the items turn up, not their ids, so the P numbers are out of sequence and
// split between the groups. Order has no effect on the result, as each row is looked up
// separately.
const Named ITEMS[] = {
    // handed out on the journey
    {"item.mechanism.lost_decade", "失落的十年"},
    {"item.roadside.divine_manastone", "神代魔石"},
    {"item.roadside.dried_fruit", "风干秘果"},
    {"item.roadside.inheritance_crystal", "传承结晶"},
    {"item.roadside.star_core", "远古星灵核心"},
    {"P004", "巨人之血"},
    {"P009", "深海秘酿"},
    {"P036", "勇者圣餐"},
    {"P048", "奥术灵药"},
    {"P049", "龙血琥珀"},
    {"P050", "影豹精华"},
    {"P051", "蓝龙精华"},
    {"item.roadside.abyss_reliquary", "深渊圣匣"},
    {"item.roadside.swordsman_ring", "剑士银戒"},
    {"item.roadside.valkyrie_mail", "女武神战铠"},
    {"item.mechanism.bottomless_pocket", "无底口袋"},
    {"item.mechanism.dragon_nest_mirror", "龙巢护心镜"},
    {"item.mechanism.edgeless", "无锋"},
    {"item.mechanism.lone_kings_crown", "孤王冠冕"},
    {"item.mechanism.night_hunting_garb", "夜行猎装"},
    {"item.mechanism.two_faced_coin", "双面金币"},
    {"item.living_armor_shell", "古老铠甲"},
    {"item.mechanism.silent_gear", "静默齿轮"},
    {"item.roadside.deer_boots", "鹿皮长靴"},
    {"item.roadside.mithril_pearl", "秘银珍珠"},
    {"item.roadside.ruby_greatsword", "红宝石大剑"},
    {"item.roadside.silver_lantern", "守塔银灯"},
    {"item.roadside.star_ring", "星纹戒环"},
    // the starting kits and the shops' potions
    {"item.apprentice_staff", "学徒法杖"},
    {"item.clockmaker_watch", "祖传怀表"},
    {"item.travel_iron_sword", "铁剑"},
    {"item.travel_short_bow", "猎弓"},
    {"P001", "红莓药水"},
    {"P006", "薄荷药水"},
    {"P002", "浓缩治疗药水"},
    {"P003", "巨魔再生药剂"},
    {"P007", "月露药水"},
    {"P008", "星屑药剂"},
    {"P026", "侏儒发条"},
};

// Titles of locations that the merchants' introductions are keyed by; the
// region's default title counts as one of its locations.
const Named LOCATION_TITLES[] = {
    {"region.prologue", "边境酒馆"},        {"region.white_night", "黑木门"},
    {"region.old_kingroad", "雾隐旧王道"},  {"region.old_kingroad", "荧光暗河"},
    {"region.thornwild", "永昼沙海"},       {"region.thornwild", "冻结的暴风海"},
    {"region.ash_mountains", "翡翠龙骨林"}, {"region.ash_mountains", "幽暗深渊"},
    {"region.ash_mountains", "腐化菌毯"},   {"region.rift_border", "灰烬叹息滩"},
    {"region.rift_border", "诸神锻炉"},     {"region.rift_border", "群星阶梯"},
};

// Taking the table by reference to an array keeps its length in the type, so N is deduced for each
// table and the loop below covers exactly its rows. A plain pointer would lose the length and
// could not be used in a range-for.
template <size_t N>
void expect_names(const Named (&rows)[N]) {
  const ContentRegistry& catalog = fixtures::shipped_catalog();
  for (const Named& row : rows) {
    const ContentDefinition* found = catalog.find(Id(row.id));
    // A missing id is reported apart from a wrong name, so a removed or renamed id isn't mistaken
    // for a changed text.
    if (found == nullptr) {
      // ADD_FAILURE marks the test as failed without leaving the function, so one run lists every
      // bad row instead of stopping at the first.
      ADD_FAILURE() << row.id << ": not in the catalog, expected to be named " << row.name;
      // Needed because the failure above does not return: without it the next statement would read
      // display_name through a null pointer.
      continue;
    }
    // This check doesn't stop the loop either. The id goes into the message because the failure is
    // reported at this same place for every table, so the position alone would not show which row
    // is wrong.
    EXPECT_EQ(found->display_name, row.name) << row.id << ": expected \"" << row.name
                                             << "\", the catalog names it \"" << found->display_name << "\"";
  }
}

// Failures inside expect_names are not fatal, so a bad character name still lets the talents and
// recipes be checked in the same run.
TEST(FixedDisplayNames, CharactersTalentsAndRecipes) {
  expect_names(CHARACTERS);
  expect_names(TALENTS);
  expect_names(RECIPES);
}

TEST(FixedDisplayNames, RegionsStoriesAndEvents) {
  expect_names(REGIONS);
  expect_names(STORIES);
  expect_names(EVENTS);
  expect_names(ROADSIDE_EVENTS);
}

TEST(FixedDisplayNames, MerchantsAndTheCourtyard) {
  expect_names(MERCHANTS);
  expect_names(COURTYARD);
}

TEST(FixedDisplayNames, Enemies) {
  expect_names(ENEMIES);
}

TEST(FixedDisplayNames, ActionsStatusesAndItems) {
  expect_names(ACTIONS);
  expect_names(STATUSES);
  expect_names(ITEMS);
}

// This doesn't use expect_names because a row here names a title the region must contain, not the
// region's display name. A region may therefore appear in several rows, and all of its titles must
// be found: region.ash_mountains has three.
TEST(FixedDisplayNames, LocationTitles) {
  const ContentRegistry& catalog = fixtures::shipped_catalog();
  for (const Named& row : LOCATION_TITLES) {
    // dynamic_cast gives null both when find returned null and when the entry is not a
    // RegionDefinition, so the one check below covers a missing id and an id of the wrong kind.
    const auto* region = dynamic_cast<const RegionDefinition*>(catalog.find(Id(row.id)));
    // Fatal, unlike the checks in expect_names: region is dereferenced next, so the test ends here
    // and the remaining rows are not checked in that run.
    ASSERT_NE(region, nullptr) << row.id;
    // The search starts from the default title, so a region with no entries in locations can still
    // satisfy a row.
    bool held = region->default_location_title == row.name;
    // Once held is true it stays true, and the later titles are not compared. For the row 荧光暗河
    // under region.old_kingroad, it is enough that the default title or any one location reads so;
    // which location it is does not matter.
    for (const auto& [id, location] : region->locations) held = held || location->title == row.name;
    // Not fatal, so a missing title is reported and the next row is still tried. Titles the region
    // holds beyond those listed don't cause a failure.
    EXPECT_TRUE(held) << row.id << ": no location titled \"" << row.name << "\"";
  }
}

}  // namespace
}  // namespace wf
