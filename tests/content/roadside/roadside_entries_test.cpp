// Every roadside event as the catalog makes it: its
// head, each option's icon, costs, requirement, check and pages, and each
// page's effects, written out in the wording of the entries they were made
// from; then what the rows promise beyond that (references, notes, labels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "content/kit/roadside_rows.h"
#include "content/roadside/roadside_entry_table.h"
#include "fixtures/fixture_texts.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/records/cost_plan.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

using content::RoadsideEffect;
using content::RowRoadsideEvent;

using Entry = fixtures::RoadsideEntry;

// The first two chapters' here, the later ones' from their own file.
const std::vector<Entry>& entries() {
  // Built once, on the first call, and shared by the tests through a const reference. The later
  // chapters are copied in behind the first two, so each loop over entries() covers them all.
  static const std::vector<Entry> table = [] {
    // An entry is an id, a head and one line per option. The head runs name, manuscript, location,
    // entry page, then extras such as "options on", "chest" or "fight". The texts are compared
    // character by character with what head_words() and option_words() build, so spacing, the
    // order of the parts and the signs × and − all count.
    std::vector<Entry> all = {
      {"event.roadside.wagon",
       "倾倒的税银马车; chapter_01/wagon.md; idle_s1_road; ev_wagon_p1",
       {"option_1 (icon search; luck check 65%) -> ev_wagon_res_a1 [note]: gold +100 to 180; ev_wagon_res_a2 "
        "[note]: lose hp equal to 18% of hp_max",
        "option_2 (icon take_pouch) -> ev_wagon_res_b [note]: gold +45"}},
      {"event.roadside.statue",
       "无头石像的祭坛; chapter_01/statue.md; idle_s1_road; ev_statue_p1",
       {"option_1 (icon blood_offer) -> ev_statue_res_a [note]: lose hp equal to 12% of hp_max; strength +12 "
        "(grow); crit_chance +0.02 (grow)",
        "option_2 (icon shatter; luck check 70%) -> ev_statue_res_b1 [note]: gold +100; ev_statue_res_b2 "
        "[note]: lose mp equal to 35% of mp_max; luck −1 (grow)"}},
      {"event.roadside.boots",
       "绞刑架上的靴子; chapter_01/boots.md; idle_s1_road; ev_boots_p1",
       {"option_1 (icon take_boots; luck check 80%) -> ev_boots_res_a1 [note]: item item.roadside.deer_boots "
        "×1; ev_boots_res_a2 [note]: lose hp equal to 15% of hp_max",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.smith",
       "流浪的提灯铁匠; chapter_01/smith.md; idle_s1_road; ev_smith_p1; options on ev_smith_p2",
       {"option_1 (icon offer_coin; costs 60 gold; needs a weapon) -> ev_smith_res_a [note]: weapon "
        "enhancement +0.15",
        "option_2 (icon forge; needs a weapon; luck check 35%) -> ev_smith_res_b1 [note]: weapon enhancement "
        "+0.45; ev_smith_res_b2 [note]: weapon enhancement −0.15",
        "ignore (icon assets/ui/icons/return.png) -> completes the event at once"}},
      {"event.roadside.box",
       "生锈的十字军圣物箱; chapter_01/box.md; idle_s1_road; ev_box_p1; chest",
       {"option_1 (icon pry_lock; luck check 85%) -> ev_box_res_a1 [note]: one random equipment item of "
        "quality D; ev_box_res_a2 [note]: lose hp equal to 12% of hp_max; one random equipment item of "
        "quality D",
        "option_2 (icon shatter) -> ev_box_res_b [note]: gold +35; item P001 ×1"}},
      {"event.roadside.mushroom",
       "双色荧光蘑菇; chapter_01/mushroom.md; idle_s1_river; ev_mushroom_p1",
       {"option_1 (icon mushroom_cap; luck check 60%) -> ev_mushroom_res_a1 [note]: hp_max +100 (grow); "
        "recover hp to full; ev_mushroom_res_a2 [note]: lose hp equal to 22% of hp_max",
        "option_2 (icon mushroom_cluster; luck check 70%) -> ev_mushroom_res_b1 [note]: intelligence +12 "
        "(grow); mp_max +60 (grow); ev_mushroom_res_b2 [note]: lose all mp"}},
      {"event.roadside.barrel",
       "随波漂流的酒桶; chapter_01/barrel.md; idle_s1_river; ev_barrel_p1",
       {"option_1 (icon drink; luck check 75%) -> ev_barrel_res_a1 [note]: strength +10 (grow); agility +10 "
        "(grow); intelligence +10 (grow); ev_barrel_res_a2 [note]: lose hp equal to 20% of hp_max",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.water",
       "水底的银光; chapter_01/water.md; idle_s1_river; ev_water_p1",
       {"option_1 (icon dive; luck check 40%) -> ev_water_res_a1 [note]: lose hp equal to 8% of hp_max; one "
        "random equipment item of quality C; ev_water_res_a2 [note]: lose hp equal to 18% of hp_max",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.scholar",
       "溺水者的遗言; chapter_01/scholar.md; idle_s1_river; ev_scholar_p1; options on ev_scholar_p2",
       {"option_1 (icon read) -> ev_scholar_res_a [note]: hp_max −40 (grow); mp_max −20 (grow); level +1",
        "option_2 (icon take_pouch) -> ev_scholar_res_b [note]: gold +90; item P006 ×1"}},
      {"event.roadside.pool",
       "发光的许愿水潭; chapter_01/pool.md; idle_s1_river; ev_pool_p1",
       {"option_1 (icon offer_coin; costs 1 gold; luck check 75%) -> ev_pool_res_a1 [note]: evade_chance "
        "+0.03 (grow); luck +1 (grow); ev_pool_res_a2 [note]: no effects",
        "option_2 (icon dive) -> ev_pool_res_b [note]: gold +200; evade_chance −0.02 (grow); luck −1 "
        "(grow)"}},
      {"event.roadside.rack",
       "吊桥绞盘室的军械架; chapter_01/rack.md; idle_s1_bridge; ev_rack_p1",
       {"option_1 (icon search; luck check 45%) -> ev_rack_res_a1 [note]: one random equipment item of "
        "quality C; ev_rack_res_a2 [note]: lose hp equal to 20% of hp_max",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.cage",
       "悬在桥墩外的吊笼; chapter_01/cage.md; idle_s1_bridge; ev_cage_p1",
       {"option_1 (icon search) -> ev_cage_res_a [note]: lose hp equal to 8% of hp_max; item "
        "item.roadside.star_ring ×1",
        "option_2 (icon sever_chain) -> ev_cage_res_b [note]: no effects"}},
      {"event.roadside.barricade",
       "桥面上的防御拒马; chapter_01/barricade.md; idle_s1_bridge; ev_barricade_p1",
       {"option_1 (icon shatter) -> ev_barricade_res_a [note]: lose hp equal to 10% of hp_max; crit_chance "
        "+0.03 (grow)",
        "option_2 (icon climb) -> ev_barricade_res_b [note]: gold +65; recover hp equal to 20% of hp_max"}},
      {"event.roadside.horn",
       "桥头望楼的号角; chapter_01/horn.md; idle_s1_bridge; ev_horn_p1",
       {"option_1 (icon horn; costs 25 mp) -> ev_horn_res_a [note]: atk +12% (increase, pool attribute); "
        "armor +15% (increase, pool attribute)",
        "option_2 (icon dismantle) -> ev_horn_res_b [note]: gold +160"}},
      {"event.roadside.wind",
       "深渊吹来的峡谷风; chapter_01/wind.md; idle_s1_bridge; ev_wind_p1",
       {"option_1 (icon meditate; luck check 35%) -> ev_wind_res_a1 [note]: evade_chance +0.04 (grow); learn "
        "action action.roadside.gale_cut; ev_wind_res_a2 [note]: lose hp equal to 12% of hp_max; lose mp "
        "equal to 20% of mp_max",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s2_oasis",
       "海市蜃楼的绿洲; chapter_02/s2_oasis.md; idle_s2_desert; ev_s2_oasis",
       {"option_1 (icon drink; luck check 75%) -> ev_s2_oasis_ok [note]: recover hp equal to 65% of hp_max; "
        "recover mp equal to 65% of mp_max; ev_s2_oasis_fail [note]: lose hp equal to 22% of hp_max",
        "option_2 (icon meditate) -> ev_s2_oasis_med [note]: recover mp equal to 30% of mp_max"}},
      {"event.roadside.s2_sword",
       "半掩于沙中的名剑; chapter_02/s2_sword.md; idle_s2_desert; ev_s2_sword",
       {"option_1 (icon draw_blade) -> ev_s2_sword_pull [note]: lose hp equal to 15% of hp_max; item "
        "item.roadside.ruby_greatsword ×1; learn action action.roadside.gale_cut",
        "option_2 (icon pluck_gem) -> ev_s2_sword_gem [note]: gold +800"}},
      {"event.roadside.s2_camel",
       "失控的黄铜发条驼兽; chapter_02/s2_camel.md; idle_s2_desert; ev_s2_camel",
       {"option_1 (icon extract_core; luck check 40%) -> ev_s2_camel_ok [note]: mp_max +350 (grow); recover "
        "mp equal to 50% of mp_max; item item.mechanism.silent_gear ×1; item P026 ×2; ev_s2_camel_fail "
        "[note]: lose hp equal to 25% of hp_max; armor −12 (grow)",
        "option_2 (icon sever_chain) -> ev_s2_camel_bag [note]: item P002 ×1; item P007 ×1; gold +400"}},
      {"event.roadside.s2_merchant",
       "沙舟黑市商人; chapter_02/s2_merchant.md; idle_s2_desert; ev_s2_merchant",
       {"option_1 (icon offer_coin; costs 450 gold; luck check 35%) -> ev_s2_merchant_ok [note]: level +1; "
        "luck +2 (grow); ev_s2_merchant_fail [note]: no effects",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s2_clam",
       "被蒸发的内海贝壳; chapter_02/s2_clam.md; idle_s2_desert; ev_s2_clam",
       {"option_1 (icon shatter; attribute check strength at least 180) -> ev_s2_clam_ok [note]: item "
        "item.roadside.mithril_pearl ×1; ev_s2_clam_fail [note]: lose hp equal to 12% of hp_max",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s2_cabin",
       "冰封的船长室; chapter_02/s2_cabin.md; idle_s2_ice; ev_s2_cabin; chest; "
       "fight enemy.roadside.frozen_captain after ev_s2_cabin_melt_intro on ev_s2_cabin_melt, then loot",
       {"option_1 (icon channel_mana; costs 120 mp) -> ev_s2_cabin_melt_intro: no effects",
        "option_2 (icon shatter) -> ev_s2_cabin_smash [note]: gold +650"}},
      {"event.roadside.s2_aurora",
       "极光折射点; chapter_02/s2_aurora.md; idle_s2_ice; ev_s2_aurora",
       {"option_1 (icon bathe; luck check 40%) -> ev_s2_aurora_ok [note]: strength +45 (grow); agility +45 "
        "(grow); intelligence +45 (grow); mp_max +10% (increase, pool attribute); ev_s2_aurora_fail [note]: "
        "lose hp equal to 25% of hp_max; status status.roadside.clouded_memory (key event_curse)",
        "option_2 (icon leave) -> completes the event at once"}},
      {"event.roadside.s2_roe",
       "冻在冰里的深海鱼卵; chapter_02/s2_roe.md; idle_s2_ice; ev_s2_roe",
       {"option_1 (icon eat) -> ev_s2_roe_eat [note]: lose hp equal to 8% of hp_max; hp_max +500 (grow); "
        "strength +55 (grow)",
        "option_2 (icon scrape_crystal) -> ev_s2_roe_scrape [note]: recover hp equal to 35% of hp_max; "
        "physical_block_flat +20 (grow); magical_block_flat +20 (grow)"}},
      {"event.roadside.s2_astrolabe",
       "古代航海星盘; chapter_02/s2_astrolabe.md; idle_s2_ice; ev_s2_astrolabe",
       {"option_1 (icon touch; luck check 45%) -> ev_s2_astrolabe_ok [note]: evade_chance +0.04 (grow); "
        "crit_chance +0.04 (grow); route −3 steps (walk back 3); ev_s2_astrolabe_fail [note]: lose hp equal "
        "to 15% of hp_max; agility −25 (grow)",
        "option_2 (icon extract_core) -> ev_s2_astrolabe_loot [note]: gold +700"}},
      {"event.roadside.s2_vortex",
       "冻结的暴风眼; chapter_02/s2_vortex.md; idle_s2_ice; ev_s2_vortex",
       {"option_1 (icon catch_light) -> ev_s2_vortex_grab [note]: lose hp equal to 18% of hp_max; learn "
        "action action.roadside.polar_shards",
        "option_2 (icon collect_shards) -> ev_s2_vortex_edge [note]: item P007 ×1"}},
      {"event.roadside.s2_keeper",
       "冻结的守塔人日志; chapter_02/s2_keeper.md; idle_s2_tower; ev_s2_keeper",
       {"option_1 (icon break_ice) -> ev_s2_keeper_book [note]: intelligence +60 (grow); mana_recovery +15% "
        "(increase, pool recovery)",
        "option_2 (icon take_lantern) -> ev_s2_keeper_lamp [note]: lose hp equal to 12% of hp_max; item "
        "item.roadside.silver_lantern ×1"}},
      {"event.roadside.s2_lens",
       "结冰的折光透镜; chapter_02/s2_lens.md; idle_s2_tower; ev_s2_lens",
       {"option_1 (icon enchant; needs a weapon; luck check 50%) -> ev_s2_lens_ok [note]: weapon enhancement "
        "+0.4; ev_s2_lens_fail [note]: lose hp equal to 20% of hp_max; crit_chance −0.02 (grow)",
        "option_2 (icon warm) -> ev_s2_lens_rest [note]: recover hp equal to 30% of hp_max"}},
      {"event.roadside.s2_stairs",
       "断裂的螺旋冰阶; chapter_02/s2_stairs.md; idle_s2_tower; ev_s2_stairs",
       {"option_1 (icon swing; attribute check agility at least 180) -> ev_s2_stairs_ok [note]: agility +55 "
        "(grow); route −2 steps (walk back 2); ev_s2_stairs_fail [note]: lose hp equal to 20% of hp_max; "
        "route +2 steps (skip 2)",
        "option_2 (icon channel_mana; costs 120 mp) -> ev_s2_stairs_magic [note]: no effects"}},
      {"event.roadside.s2_cabinet",
       "星象室的奥术储藏柜; chapter_02/s2_cabinet.md; idle_s2_tower; ev_s2_cabinet",
       {"option_1 (icon cut) -> ev_s2_cabinet_tear [note]: lose hp equal to 20% of hp_max; item P003 ×1; "
        "item P008 ×1",
        "option_2 (icon dispel; costs 220 mp) -> ev_s2_cabinet_mana [note]: item P003 ×1; item P008 ×1"}},
      {"event.roadside.s2_nest",
       "塔窗外的冰晶鸟巢; chapter_02/s2_nest.md; idle_s2_tower; ev_s2_nest",
       {"option_1 (icon search; luck check 55%) -> ev_s2_nest_ok [note]: hp_max +320 (grow); recover hp "
        "equal to 30% of hp_max; gold +300 to 600; ev_s2_nest_fail [note]: lose hp equal to 15% of hp_max; "
        "gold +120",
        "option_2 (icon leave) -> completes the event at once"}}};
    const std::vector<Entry>& late = fixtures::late_roadside_entries();
    all.insert(all.end(), late.begin(), late.end());
    return all;
  }();
  return table;
}

// Looks the event up in the shipped catalog and checks that it was made from a row, since the
// tests read that row beside the finished definition. A missing id and another type both fail
// under the id. The reference belongs to the catalog, not to the caller.
const RowRoadsideEvent& event(const char* id) {
  const auto* found = dynamic_cast<const RowRoadsideEvent*>(fixtures::shipped_catalog().find(Id(id)));
  EXPECT_NE(found, nullptr) << id;
  return *found;
}

// The %g format drops trailing zeros, so 65.0 reads "65" and 0.15 stays "0.15". It also rounds to
// six significant digits, which hides binary noise: 0.55 * 100 lies slightly above 55 but still
// reads "55". From a million on it would switch to an exponent.
std::string number(double value) {
  return wf::printf_format("%g", value);
}

// "+12" or "−12", the entries' signs.
std::string signed_number(double value, const char* unit = "") {
  // The minus is the typographic U+2212, not the hyphen that %g would print, so the sign is
  // written by hand and the number goes in without its own. With these rules −0.15 becomes
  // "−0.15", 12 with the unit "%" becomes "+12%", and zero gets a plus.
  return (value < 0 ? "\u2212" : "+") + number(std::fabs(value)) + unit;
}

// Turns one effect of a row into the phrase the entries use. Since it reads the row and not the
// finished event, a changed number, resource or id shows up as a changed phrase. A new kind of
// effect needs a case here before an entry can name it.
std::string effect_words(const RoadsideEffect& e) {
  using Kind = RoadsideEffect::Kind;
  const std::string resource(e.resource.text);
  const double amount = e.amount.value();
  switch (e.kind) {
    case Kind::LOSE_SHARE:
      // Shares are stored as fractions: 0.18 of hp reads "lose hp equal to 18% of hp_max". The
      // name of the maximum is made from the resource's own name plus "_max".
      return "lose " + resource + " equal to " + number(amount * 100) + "% of " + resource + "_max";
    case Kind::LOSE_ALL:
      return "lose all " + resource;
    case Kind::RECOVER_SHARE:
      return "recover " + resource + " equal to " + number(amount * 100) + "% of " + resource + "_max";
    case Kind::RECOVER_FULL:
      return "recover " + resource + " to full";
    case Kind::GROW: {
      // A growth keeps its target and its number in the term, so neither the resource nor the
      // amount read above is used here.
      const std::string target(e.term.target.text);
      const double value = e.term.amount.value();
      // An increase is a fraction shown as a percentage and names its pool: 0.12 on atk reads "atk
      // +12% (increase, pool attribute)". Other operations show the bare number, so crit_chance
      // grows by "+0.02" and not by "+2%".
      if (e.term.operation == content::TermRow::Operation::INCREASE) {
        std::string out = target + " " + signed_number(value * 100, "%") + " (increase, pool " +
                          std::string(e.term.pool.text) + ")";
        // "damage_type" = "physical" reads "scoped to damage type physical".
        for (const content::ScopeEntry& scope : e.term.scope) {
          std::string key(scope.key());
          std::replace(key.begin(), key.end(), '_', ' ');
          out += ", scoped to " + key + " " + std::string(scope.text());
        }
        return out;
      }
      return target + " " + signed_number(value) + " (grow)";
    }
    case Kind::GOLD:
      return "gold +" + number(amount);
    case Kind::GOLD_RANGE:
      // Only the range uses the upper bound; the amount is its lower end, as in "gold +100 to
      // 180".
      return "gold +" + number(amount) + " to " + number(e.upto.value());
    case Kind::ITEM:
      return "item " + std::string(e.ref.text) + " ×" + number(amount);
    case Kind::LEARN:
      return "learn action " + std::string(e.ref.text);
    case Kind::EQUIPMENT:
      // The enum value picks the letter, so the qualities must be numbered from D = 0 up to S = 4.
      // A change in that order would print wrong letters without any compile error.
      return std::string("one random equipment item of quality ") + "DCBAS"[static_cast<int>(e.quality)];
    case Kind::LEVEL:
      return "level " + signed_number(amount);
    case Kind::ROUTE:
      // The sign gives the direction and the bracket repeats the distance without it: −3 reads
      // "route −3 steps (walk back 3)", and 2 reads "route +2 steps (skip 2)".
      return "route " + signed_number(amount) + " steps (" + (amount < 0 ? "walk back " : "skip ") +
             number(std::fabs(amount)) + ")";
    case Kind::CURSE:
      // The key is a fixed part of the phrase and is not read from the effect.
      return "status " + std::string(e.ref.text) + " (key event_curse)";
    case Kind::ENHANCE:
      return "weapon enhancement " + signed_number(amount);
    case Kind::BALANCE:
      return "balance hp and mp";
    case Kind::LOSE_EQUIPMENT:
      return "lose one random removable equipment";
  }
  // Reached only by a kind without a case above. The question mark then stands in the built text,
  // where the comparison with the entry shows it.
  return "?";
}

// Writes a page as its id, a mark if it has an outcome note, and its effects in the order of the
// row. That order is part of the comparison, so losing hp before gaining an item reads differently
// from the reverse.
std::string page_words(const RowRoadsideEvent& definition, Id page) {
  std::string out = page.str();
  if (definition.outcome_notes.contains(page)) out += " [note]";
  out += ": ";
  for (const content::RoadsidePage& row : definition.row().outcomes)
    if (Id(row.page.text) == page) {
      // A text that still ends in ": " has no effect yet, so the first one follows directly and
      // the later ones get "; " in front. One effect gives "ev_wagon_res_b [note]: gold +45".
      for (const RoadsideEffect& effect : row.effects)
        out += (out.ends_with(": ") ? "" : "; ") + effect_words(effect);
      // Effects that a page adds outside the list cannot be spelled out from the row, so they get
      // one fixed phrase. It also keeps such a page from reading "no effects" when its list is
      // empty.
      if (row.more) out += (out.ends_with(": ") ? "" : "; ") + std::string("effects of its own");
      if (row.effects.empty() && !row.more) out += "no effects";
      return out;
    }
  // A page without an outcome row reads the same as one whose row is empty.
  return out + "no effects";
}

std::string icon_words(const std::string& path) {
  // Icons from the choices folder are shortened to their bare name, the 4 being the length of
  // ".png". Others keep the full path, as the smith's "ignore" does with
  // assets/ui/icons/return.png, so an icon taken from the wrong folder is noticed.
  const std::string folder = "assets/ui/icons/choices/";
  if (path.starts_with(folder) && path.ends_with(".png"))
    return path.substr(folder.size(), path.size() - folder.size() - 4);
  return path;
}

// Joins the finished choice with the row it came from. The parts come in a fixed order: icon,
// costs, weapon and custom rules, check, then the pages. The smith's first option gives "option_1
// (icon offer_coin; costs 60 gold; needs a weapon) -> " and after it the page's words.
std::string option_words(const RowRoadsideEvent& definition, const EventChoice& choice) {
  std::string out = choice.id.str() + " (icon " + icon_words(choice.icon_path);
  if (choice.costs)
    for (const auto& [resource, amount] : choice.costs->amounts.entries())
      out += "; costs " + number(amount.as_real()) + " " + std::string(resource.text());
  // The weapon need and the custom rules are read from the row, matched to the choice by key. A
  // choice without a row under its key adds nothing here.
  for (const content::RoadsideOption& option : definition.row().options)
    if (Id(option.key.text) == choice.id) {
      if (option.needs_weapon) out += "; needs a weapon";
      if (option.requirement) out += "; a requirement of its own";
      if (option.cost_rule) out += "; costs by its own rule";
    }
  // The two kinds of check use different numbers: luck has a probability, shown as a percentage,
  // while an attribute check has a threshold shown as it is, as in "strength at least 180".
  if (choice.check && choice.check->kind == ChoiceCheck::Kind::LUCK)
    out += "; luck check " + number(choice.check->probability * 100) + "%";
  if (choice.check && choice.check->kind == ChoiceCheck::Kind::ATTRIBUTE)
    out += "; attribute check " + choice.check->stat.str() + " at least " + number(choice.check->threshold);
  out += ") -> ";
  // No next page means that the option ends the event, so there are no pages to describe and the
  // text stops here.
  if (choice.next_node.empty()) return out + "completes the event at once";
  out += page_words(definition, choice.next_node);
  // The success page comes first and the failure page second. An option that cannot fail has no
  // failure page and shows just the one.
  if (!choice.failure_node.empty()) out += "; " + page_words(definition, choice.failure_node);
  return out;
}

// The page that holds the options: the entry page, or the one its continue leads to.
const EventNode& option_page(const RowRoadsideEvent& definition) {
  const EventNode* entry = definition.find_node(definition.entry_node);
  const EventChoice& first = *entry->choices.front();
  // Both conditions are needed: an entry page with one real option must not be skipped, nor one
  // that offers "continue" among others. The smith's ev_smith_p1 leads on to ev_smith_p2 this way,
  // while the wagon's entry page holds its options itself. Only one such step is followed.
  if (entry->choices.size() == 1 && first.id == Id("continue")) return *definition.find_node(first.next_node);
  return *entry;
}

// Builds the head line from the definition, adding each extra only when the event has it. Besides
// building the text it checks fights directly, since an entry's wording has no place for the rules
// about rewards and the closing page.
std::string head_words(const RowRoadsideEvent& definition) {
  std::string out = definition.display_name + "; " + std::string(definition.row().manuscript.text) + "; ";
  // Locations are joined without a separator, because the entries above name one each; two would
  // run together and fail the comparison.
  for (Id location : definition.location_ids) out += location.str();
  out += "; " + definition.entry_node.str();
  const EventNode& options = option_page(definition);
  // The pages are compared by address: a different one means that the options lie behind a
  // "continue". The loop then finds the id under which that page is stored.
  if (&options != definition.find_node(definition.entry_node)) {
    for (const auto& [id, node] : definition.nodes)
      if (node.get() == &options) out += "; options on " + id.str();
  }
  // The word needs both the chest category and the chest icon. An event with only one of them
  // loses it and no longer matches its entry.
  if (definition.entry_category == Id("chest") && definition.icon_path == "assets/ui/icons/chest.png")
    out += "; chest";
  for (const auto& [id, node] : definition.nodes) {
    // A page with an enemy is where the fight takes place; its first choice starts it and names
    // the page that follows.
    if (node->enemy_id.empty()) continue;
    const EventChoice& fight = *node->choices.front();
    // The page before the fight is found by searching backwards for one whose single choice leads
    // here. In the captain's cabin that is ev_s2_cabin_melt_intro, which leads to the fight on
    // ev_s2_cabin_melt, and from there to loot.
    std::string intro;
    for (const auto& [other_id, other] : definition.nodes)
      if (other->choices.size() == 1 && other->choices.front()->next_node == id) intro = other_id.str();
    const EventNode* last = definition.find_node(fight.next_node);
    out += "; fight " + node->enemy_id.str() + " after " + intro + " on " + id.str() + ", then " +
           fight.next_node.str();
    // The page after the fight must exist and complete by itself. The null test comes first, so a
    // missing page fails the expectation instead of being read.
    EXPECT_TRUE(last && last->auto_complete) << definition.id.str();
    // Rewards are set in two places, on the event for showing them and on the encounter for
    // granting them, and a fight needs both.
    EXPECT_TRUE(definition.show_battle_rewards && fight.encounter.grant_rewards) << definition.id.str();
  }
  return out;
}

TEST(RoadsideEntries, EachEventIsMadeAsItsEntryReads) {
  for (const Entry& entry : entries()) {
    SCOPED_TRACE(entry.id);
    const RowRoadsideEvent& definition = event(entry.id);
    EXPECT_EQ(head_words(definition), entry.head);
    std::vector<std::string> options;
    // Slots must run from 0 without gaps in the order of the choices, which the entries' texts do
    // not show.
    int64_t slot = 0;
    for (const EventChoiceRef& choice : option_page(definition).choices) {
      options.push_back(option_words(definition, *choice));
      EXPECT_EQ(choice->slot, slot++);
      EXPECT_FALSE(choice->text.empty()) << choice->id.str();
    }
    // Comparing whole lists also catches an option that is missing, extra or out of order.
    EXPECT_EQ(options, entry.options);
  }
}

TEST(RoadsideEntries, EveryEventKeepsTheRoadsideDefaults) {
  for (const Entry& entry : entries()) {
    SCOPED_TRACE(entry.id);
    const RowRoadsideEvent& definition = event(entry.id);
    EXPECT_TRUE(definition.occupies_entry);
    EXPECT_EQ(definition.lifetime, EventDefinition::Lifetime::NEXT_ADVANCE);
    EXPECT_TRUE(definition.auto_receive_items);
    EXPECT_FALSE(definition.repeatable);
    // What is expected comes from the entry's text and not from the definition under test. The
    // leading "; " ties the search to a part of the head, so the word inside a name would not
    // count.
    const bool chest = std::string_view(entry.head).find("; chest") != std::string_view::npos;
    EXPECT_EQ(definition.icon_path, chest ? "assets/ui/icons/chest.png" : "assets/ui/icons/event.png");
    // Rewards are shown exactly for the events whose head names a fight, so both a missing and a
    // needless setting fail.
    EXPECT_EQ(definition.show_battle_rewards,
              std::string_view(entry.head).find("; fight") != std::string_view::npos);
  }
}

// The references are the ids the effects name, gathered once: a granted item,
// action or status missing from the catalog stops the load.
TEST(RoadsideEntries, ReferencesAreExactlyTheIdsTheEffectsName) {
  for (const Entry& entry : entries()) {
    SCOPED_TRACE(entry.id);
    const RowRoadsideEvent& definition = event(entry.id);
    // Ids are cut out of the expected option lines. Items are searched with the separator in
    // front, as ": item " or "; item ", so that "one random equipment item of quality D" is not
    // read as an item called "of". The set keeps an id once, such as P003, which both options of
    // the cabinet give.
    std::set<std::string> named;
    for (const std::string& line : entry.options)
      for (const char* word : {": item ", "; item ", "learn action ", "status "})
        for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
          // The id runs up to the next space or semicolon. At the end of a line neither is found,
          // and substr then takes all that is left, as for a line ending in "learn action
          // action.roadside.gale_cut".
          const size_t begin = at + std::string_view(word).size();
          named.insert(line.substr(begin, line.find_first_of(" ;", begin) - begin));
        }
    // A definition keeps its references in two lists, typed and plain, and an id may stand in
    // either, so both go into one set.
    std::set<std::string> referenced;
    for (const TypedReference& reference : definition.typed_references) referenced.insert(reference.id.str());
    for (Id reference : definition.references) referenced.insert(reference.str());
    // Equality works both ways: an id that an effect names without a reference fails, and so does
    // a reference that no option line names.
    EXPECT_EQ(referenced, named);
  }
}

// A page whose effects have numbers shows each of them in its note, from the
// row: the pages of one event never read alike when their numbers differ.
TEST(RoadsideEntries, NotesShowTheRowsNumbers) {
  const RowRoadsideEvent& wagon = event("event.roadside.wagon");
  // Only the numbers are searched for, so the wording of a note may change freely. Both ends of
  // the gold range must appear, and the loss on the other page must read as a percentage, "18%",
  // not as the stored fraction.
  EXPECT_NE(wagon.outcome_notes.at(Id("ev_wagon_res_a1")).find("100"), std::string::npos);
  EXPECT_NE(wagon.outcome_notes.at(Id("ev_wagon_res_a1")).find("180"), std::string::npos);
  EXPECT_NE(wagon.outcome_notes.at(Id("ev_wagon_res_a2")).find("18%"), std::string::npos);
  const RowRoadsideEvent& horn = event("event.roadside.horn");
  EXPECT_NE(horn.outcome_notes.at(Id("ev_horn_res_a")).find("12%"), std::string::npos);
  EXPECT_NE(horn.outcome_notes.at(Id("ev_horn_res_a")).find("15%"), std::string::npos);
  const RowRoadsideEvent& box = event("event.roadside.box");
  EXPECT_NE(box.outcome_notes.at(Id("ev_box_res_a1")).find("D"), std::string::npos);
  // An item's note names it by its own text.
  const RowRoadsideEvent& boots = event("event.roadside.boots");
  // The name is taken from the catalog, so renaming the boots needs no change here, while a note
  // that kept the old name would fail.
  EXPECT_NE(boots.outcome_notes.at(Id("ev_boots_res_a1"))
                .find(fixtures::shipped_catalog().find(Id("item.roadside.deer_boots"))->display_name),
            std::string::npos);
}

}  // namespace
}  // namespace wf
