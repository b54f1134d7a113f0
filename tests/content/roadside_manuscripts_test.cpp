// The roadside manuscripts: each event's file parses, opens on its entry page,
// holds every page its event code enters, keeps its narrative clean (balanced
// colour tags, no stray brackets, no numbers: the code composes those lines) and
// names only pictures and sounds that ship. The choices are built in code, so a
// manuscript is only its pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resource_root.h"
#include "platform/value.h"
#include "presentation/narrative_markup.h"
#include "run/event_manuscript.h"

namespace wf {
namespace {

// Checks the event manuscripts against two fixed sources, the hand-kept page table below and the
// asset lists read from JSON. The small checkers each return a fault as text, with an empty string
// meaning nothing wrong. The page checker prefixes those texts with the page id, and the
// manuscript checker joins them with faults of page order and presence. Two tests run over the
// real folder, one for content and one for the set of file names. The last test feeds a
// deliberately broken manuscript through the same checkers, so a check that stops reporting is
// noticed.
constexpr const char* ROADSIDE_FOLDER = "content/game/events/roadside";

// One row of the table: a manuscript and the pages it must hold. The file may hold further pages;
// they are not reported as extra, but their text, picture and sounds are checked like the rest.
struct RoadsidePages {
  // Written with forward slashes and the chapter folder first, because the folder test compares it
  // as text and counts rows by the part before the slash.
  std::string file;                // under the roadside folder
  // Must not be empty, since the first element is read as the page the manuscript has to open on.
  // The order of the others doesn't matter.
  std::vector<std::string> pages;  // the entry page first
};

// The pages each event's code enters; the fight events' final page "loot" is
// made by the code and is not in the file.
const std::vector<RoadsidePages>& roadside_page_table() {
  // Built once on the first call and kept for the whole program, so the returned reference stays
  // valid. A new event needs its row here and a higher chapter count in the folder test.
  static const std::vector<RoadsidePages> table = {
      {"chapter_01/wagon.md", {"ev_wagon_p1", "ev_wagon_res_a1", "ev_wagon_res_a2", "ev_wagon_res_b"}},
      {"chapter_01/statue.md", {"ev_statue_p1", "ev_statue_res_a", "ev_statue_res_b1", "ev_statue_res_b2"}},
      {"chapter_01/boots.md", {"ev_boots_p1", "ev_boots_res_a1", "ev_boots_res_a2"}},
      {"chapter_01/smith.md",
       {"ev_smith_p1", "ev_smith_p2", "ev_smith_res_a", "ev_smith_res_b1", "ev_smith_res_b2"}},
      {"chapter_01/box.md", {"ev_box_p1", "ev_box_res_a1", "ev_box_res_a2", "ev_box_res_b"}},
      {"chapter_01/mushroom.md",
       {"ev_mushroom_p1", "ev_mushroom_res_a1", "ev_mushroom_res_a2", "ev_mushroom_res_b1",
        "ev_mushroom_res_b2"}},
      {"chapter_01/barrel.md", {"ev_barrel_p1", "ev_barrel_res_a1", "ev_barrel_res_a2"}},
      {"chapter_01/water.md", {"ev_water_p1", "ev_water_res_a1", "ev_water_res_a2"}},
      {"chapter_01/scholar.md", {"ev_scholar_p1", "ev_scholar_p2", "ev_scholar_res_a", "ev_scholar_res_b"}},
      {"chapter_01/pool.md", {"ev_pool_p1", "ev_pool_res_a1", "ev_pool_res_a2", "ev_pool_res_b"}},
      {"chapter_01/rack.md", {"ev_rack_p1", "ev_rack_res_a1", "ev_rack_res_a2"}},
      {"chapter_01/cage.md", {"ev_cage_p1", "ev_cage_res_a", "ev_cage_res_b"}},
      {"chapter_01/barricade.md", {"ev_barricade_p1", "ev_barricade_res_a", "ev_barricade_res_b"}},
      {"chapter_01/horn.md", {"ev_horn_p1", "ev_horn_res_a", "ev_horn_res_b"}},
      {"chapter_01/wind.md", {"ev_wind_p1", "ev_wind_res_a1", "ev_wind_res_a2"}},

      {"chapter_02/s2_oasis.md", {"ev_s2_oasis", "ev_s2_oasis_ok", "ev_s2_oasis_fail", "ev_s2_oasis_med"}},
      {"chapter_02/s2_sword.md", {"ev_s2_sword", "ev_s2_sword_pull", "ev_s2_sword_gem"}},
      {"chapter_02/s2_camel.md", {"ev_s2_camel", "ev_s2_camel_ok", "ev_s2_camel_fail", "ev_s2_camel_bag"}},
      {"chapter_02/s2_merchant.md", {"ev_s2_merchant", "ev_s2_merchant_ok", "ev_s2_merchant_fail"}},
      {"chapter_02/s2_clam.md", {"ev_s2_clam", "ev_s2_clam_ok", "ev_s2_clam_fail"}},
      {"chapter_02/s2_cabin.md",
       {"ev_s2_cabin", "ev_s2_cabin_melt_intro", "ev_s2_cabin_melt", "ev_s2_cabin_smash"}},
      {"chapter_02/s2_aurora.md", {"ev_s2_aurora", "ev_s2_aurora_ok", "ev_s2_aurora_fail"}},
      {"chapter_02/s2_roe.md", {"ev_s2_roe", "ev_s2_roe_eat", "ev_s2_roe_scrape"}},
      {"chapter_02/s2_astrolabe.md",
       {"ev_s2_astrolabe", "ev_s2_astrolabe_ok", "ev_s2_astrolabe_fail", "ev_s2_astrolabe_loot"}},
      {"chapter_02/s2_vortex.md", {"ev_s2_vortex", "ev_s2_vortex_grab", "ev_s2_vortex_edge"}},
      {"chapter_02/s2_keeper.md", {"ev_s2_keeper", "ev_s2_keeper_book", "ev_s2_keeper_lamp"}},
      {"chapter_02/s2_lens.md", {"ev_s2_lens", "ev_s2_lens_ok", "ev_s2_lens_fail", "ev_s2_lens_rest"}},
      {"chapter_02/s2_stairs.md",
       {"ev_s2_stairs", "ev_s2_stairs_ok", "ev_s2_stairs_fail", "ev_s2_stairs_magic"}},
      {"chapter_02/s2_cabinet.md", {"ev_s2_cabinet", "ev_s2_cabinet_tear", "ev_s2_cabinet_mana"}},
      {"chapter_02/s2_nest.md", {"ev_s2_nest", "ev_s2_nest_ok", "ev_s2_nest_fail"}},

      {"chapter_03/s3_flower.md", {"ev_s3_flower", "ev_s3_flower_drink", "ev_s3_flower_smoke"}},
      {"chapter_03/s3_swordsman.md", {"ev_s3_swordsman", "ev_s3_swordsman_bow", "ev_s3_swordsman_ring"}},
      {"chapter_03/s3_resin.md", {"ev_s3_resin", "ev_s3_resin_ok", "ev_s3_resin_fail", "ev_s3_resin_coat"}},
      {"chapter_03/s3_tooth.md", {"ev_s3_tooth", "ev_s3_tooth_ok", "ev_s3_tooth_fail"}},
      {"chapter_03/s3_merchant.md", {"ev_s3_merchant", "ev_s3_merchant_trade", "ev_s3_merchant_leave"}},
      {"chapter_03/s3_egg.md", {"ev_s3_egg", "ev_s3_egg_crush", "ev_s3_egg_fight_intro", "ev_s3_egg_fight"}},
      {"chapter_03/s3_bloodpool.md", {"ev_s3_bloodpool", "ev_s3_bloodpool_soak", "ev_s3_bloodpool_dip"}},
      {"chapter_03/s3_cocoon.md",
       {"ev_s3_cocoon", "ev_s3_cocoon_save", "ev_s3_cocoon_ok", "ev_s3_cocoon_fail"}},
      {"chapter_03/s3_obelisk.md", {"ev_s3_obelisk", "ev_s3_obelisk_ok", "ev_s3_obelisk_fail"}},
      {"chapter_03/s3_sac.md", {"ev_s3_sac", "ev_s3_sac_pierce", "ev_s3_sac_magic"}},
      {"chapter_03/s3_vein.md", {"ev_s3_vein", "ev_s3_vein_ok", "ev_s3_vein_fail"}},
      {"chapter_03/s3_hoard.md", {"ev_s3_hoard", "ev_s3_hoard_dig", "ev_s3_hoard_edge"}},
      {"chapter_03/s3_waterfall.md", {"ev_s3_waterfall", "ev_s3_waterfall_train", "ev_s3_waterfall_drink"}},
      {"chapter_03/s3_coffin.md", {"ev_s3_coffin", "ev_s3_coffin_ok", "ev_s3_coffin_fail"}},

      {"chapter_04/s4_hand.md", {"ev_s4_hand", "ev_s4_hand_ok", "ev_s4_hand_fail", "ev_s4_hand_gold"}},
      {"chapter_04/s4_chess.md", {"ev_s4_chess", "ev_s4_chess_win", "ev_s4_chess_lose"}},
      {"chapter_04/s4_statue.md", {"ev_s4_statue", "ev_s4_statue_pry", "ev_s4_statue_pray"}},
      {"chapter_04/s4_valkyrie.md", {"ev_s4_valkyrie", "ev_s4_valkyrie_ok", "ev_s4_valkyrie_fail"}},
      {"chapter_04/s4_anvil.md", {"ev_s4_anvil", "ev_s4_anvil_ok", "ev_s4_anvil_fail"}},
      {"chapter_04/s4_slag.md", {"ev_s4_slag", "ev_s4_slag_crush", "ev_s4_slag_gold"}},
      {"chapter_04/s4_brokensword.md",
       {"ev_s4_brokensword", "ev_s4_brokensword_pull", "ev_s4_brokensword_magic"}},
      {"chapter_04/s4_meteor.md",
       {"ev_s4_meteor", "ev_s4_meteor_smash", "ev_s4_meteor_ok", "ev_s4_meteor_fail"}},
      {"chapter_04/s4_rift.md", {"ev_s4_rift", "ev_s4_rift_ok", "ev_s4_rift_fail"}},
      {"chapter_04/s4_scale.md", {"ev_s4_scale", "ev_s4_scale_gold", "ev_s4_scale_hand"}},
      {"chapter_04/s4_zero_g.md", {"ev_s4_zero_g", "ev_s4_zero_g_ok", "ev_s4_zero_g_fail"}},
      {"chapter_04/s4_altar.md", {"ev_s4_altar", "ev_s4_altar_ok", "ev_s4_altar_fail"}},
      {"chapter_04/s4_starlight.md", {"ev_s4_starlight", "ev_s4_starlight_drink", "ev_s4_starlight_dip"}},
  };
  return table;
}

// What ships under assets/: the pictures the illustration manifest lists and
// is there, and each audio cue with whether it loops and the roles of its variants.
struct RoadsideAssets {
  // Paths spelled as in the manifest; a page's illustration has to match one of them exactly.
  std::set<std::string> pictures;
  // Keyed by cue id; the pair holds the loop flag first, then the variant roles.
  std::map<std::string, std::pair<bool, std::set<std::string>>> cues;
};

// Reads a resource without throwing on bad JSON: a file that can't be opened gives a null value,
// and malformed text gives the parser's discarded value.
nlohmann::json roadside_json(const std::string& path) {
  std::ifstream in(resource_path(path));
  return in ? nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false) : nlohmann::json();
}

RoadsideAssets shipped_roadside_assets() {
  RoadsideAssets assets;
  nlohmann::json manifest = roadside_json("assets/illustrations/manifest.json");
  for (const nlohmann::json& entry : manifest.value("entries", nlohmann::json::array())) {
    std::string path = entry.value("path", "");
    // Being listed is not enough: an entry whose file is absent stays out of the set, so a page
    // that uses it is reported as having no picture.
    if (std::filesystem::is_regular_file(resource_path(path))) assets.pictures.insert(path);
  }
  nlohmann::json catalog = roadside_json("assets/audio/catalog.json");
  for (const nlohmann::json& cue : catalog.value("cues", nlohmann::json::array())) {
    // Both names refer into the map entry, which the lookup creates if needed, so the assignments
    // below fill the map directly. If an id came twice, the later loop flag would win and the
    // roles would add up.
    auto& [loop, roles] = assets.cues[cue.value("id", "")];
    loop = cue.value("loop", false);
    for (const nlohmann::json& variant : cue.value("variants", nlohmann::json::array()))
      roles.insert(variant.value("role", ""));
  }
  return assets;
}

// What is wrong with a page's text: markup that would fail or show brackets,
// and digits, which only the code's composed lines may carry.
std::string roadside_text_fault(const std::string& text) {
  // The checks run in order and the first fault found is the only one returned, so a page gets at
  // most one text fault at a time.
  if (text.empty()) return "no text";
  if (std::string problem = NarrativeMarkup::problem(text); !problem.empty()) return problem;
  std::string plain = text;
  for (std::string_view tag :
       {"[item]", "[/item]", "[relic]", "[/relic]", "[danger]", "[/danger]", "[reward]", "[/reward]"}) {
    // After an erase the rest of the text moves left, so the search resumes at the same position.
    // That way adjacent tags are not skipped.
    size_t at = plain.find(tag);
    for (; at != std::string::npos; at = plain.find(tag, at)) plain.erase(at, tag.size());
  }
  // With the known tags gone, a bracket that is left belongs to something else. For example
  // "[color=red]红[/color]" loses nothing above and is caught here, though the markup check lets it
  // pass.
  if (plain.find_first_of("[]") != std::string::npos) return "a bracket outside the four tags";
  // Each fullwidth digit takes three bytes in UTF-8, hence the step of 3: 30 bytes, ten digits.
  // Whole sequences are searched because single bytes are shared with other characters: "０" is EF
  // BC 90 and the fullwidth comma is EF BC 8C, so a bytewise search would reject ordinary
  // punctuation. Numbers written as Chinese characters, such as 一, are not looked for.
  const std::string_view fullwidth_digits = "０１２３４５６７８９";
  for (size_t i = 0; i < fullwidth_digits.size(); i += 3)
    if (plain.find(fullwidth_digits.substr(i, 3)) != std::string::npos) return "a number in the prose";
  if (plain.find_first_of("0123456789") != std::string::npos) return "a number in the prose";
  return "";
}

// Returns the first mismatch between a cue and its use: unknown id, then wrong loop kind, then
// missing role. An empty role asks for no particular variant.
std::string roadside_cue_fault(const RoadsideAssets& assets, const std::string& id, const std::string& role,
                               bool loop) {
  auto found = assets.cues.find(id);
  if (found == assets.cues.end()) return "no sound " + id;
  // The flag has to match both ways, and the wording follows what the caller wanted: a one-shot
  // cue used as ambience "is not an ambience loop", a looping cue used as a sound "is a loop".
  if (found->second.first != loop) return id + (loop ? " is not an ambience loop" : " is a loop");
  if (!role.empty() && !found->second.second.contains(role)) return id + " has no variant of role " + role;
  return "";
}

// Collects every fault of the page instead of stopping at the first, so one run shows all that
// needs mending.
std::vector<std::string> roadside_page_faults(const ManuscriptPage& page, const RoadsideAssets& assets) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string& what) {
    // Dropping empty strings here lets the checkers' results be passed in without testing them
    // first.
    if (!what.empty()) faults.push_back(page.id + ": " + what);
  };
  if (page.title.empty()) fault("no title");
  fault(roadside_text_fault(page.text));
  // A page without a picture of its own would show the location's in the middle of the event.
  if (page.illustration.empty())
    fault("no illustration");
  else if (!assets.pictures.contains(page.illustration))
    fault("no picture " + page.illustration);
  for (const Value& record : page.sounds) {
    const Dict& sound = record.as_dict();
    // The role is optional; if it is absent or not a string, an empty one is passed and the
    // variants are not checked.
    const Value* role = sound.find("role");
    fault(roadside_cue_fault(assets, sound.find("cue")->as_string(),
                             role && role->is_string() ? role->as_string() : "", false));
  }
  // A page may go without ambience, but a cue it does name has to loop.
  if (!page.ambience_cue.empty()) fault(roadside_cue_fault(assets, page.ambience_cue.str(), "", true));
  return faults;
}

std::vector<std::string> roadside_faults(const RoadsidePages& entry, const Manuscript& manuscript,
                                         const RoadsideAssets& assets) {
  // An unreadable manuscript reports its own error alone, since the checks below need its pages.
  if (!manuscript.ok()) return {manuscript.error};
  std::vector<std::string> faults;
  if (manuscript.pages.front().id != entry.pages.front())
    faults.push_back("opens on " + manuscript.pages.front().id + ", not " + entry.pages.front());
  for (const std::string& id : entry.pages)
    if (!manuscript.find(id)) faults.push_back("no page " + id);
  // Walks the manuscript's own pages, not the table's, so pages the table doesn't list are checked
  // too.
  for (const ManuscriptPage& page : manuscript.pages)
    for (std::string& fault : roadside_page_faults(page, assets)) faults.push_back(std::move(fault));
  return faults;
}

TEST(RoadsideManuscripts, EveryEventHasItsPagesWithShippedPicturesAndSounds) {
  const RoadsideAssets assets = shipped_roadside_assets();
  // Stops here if an asset list came out empty; otherwise nearly the same fault would be repeated
  // for page after page.
  ASSERT_FALSE(assets.pictures.empty());
  ASSERT_FALSE(assets.cues.empty());
  for (const RoadsidePages& entry : roadside_page_table()) {
    Manuscript manuscript =
        EventManuscript::read((std::filesystem::path(ROADSIDE_FOLDER) / entry.file).string());
    // An expectation, not an assertion, so the loop goes on and one run names every faulty file.
    EXPECT_THAT(roadside_faults(entry, manuscript, assets), ::testing::IsEmpty()) << entry.file;
  }
}

// A manuscript that no event reads, or an event whose file is named otherwise,
// would only show when the event code loads it.
TEST(RoadsideManuscripts, TheFolderHoldsExactlyTheEventsFiles) {
  std::set<std::string> expected, found;
  std::map<std::string, int> per_chapter;
  for (const RoadsidePages& entry : roadside_page_table()) {
    expected.insert(entry.file);
    // "chapter_01/wagon.md" counts towards "chapter_01". A row entered twice would vanish in the
    // set above but still raise this count.
    ++per_chapter[entry.file.substr(0, entry.file.find('/'))];
  }
  EXPECT_EQ(per_chapter,
            (std::map<std::string, int>{
                {"chapter_01", 15}, {"chapter_02", 15}, {"chapter_03", 14}, {"chapter_04", 13}}));
  const std::filesystem::path root(resource_path(ROADSIDE_FOLDER));
  // Has to come before the walk, because the directory iterator throws if the folder is missing.
  ASSERT_TRUE(std::filesystem::is_directory(root));
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    if (item.is_regular_file()) found.insert(std::filesystem::relative(item.path(), root).generic_string());
  // Fails in both directions: on a table row without a file and on a file of whatever type without
  // a row. The generic form of the paths keeps forward slashes on every platform, as in the table.
  EXPECT_EQ(found, expected);
}

TEST(RoadsideManuscripts, ReportEachFaultWithItsPage) {
  // The real assets are used, so the probes also depend on well.webp, ambience.rain,
  // journey.object_contact and ui.confirm being shipped.
  const RoadsideAssets assets = shipped_roadside_assets();
  // The outcome page stands first on purpose, to give the wrong opening page. The faults are
  // spread over four pages because a page's text yields only one fault: the digits, the unclosed
  // tag, the foreign bracket and the empty text each need their own.
  const Manuscript manuscript = EventManuscript::parse(
      "## probe_outcome | 结果\n"
      "<!-- illustration: assets/illustrations/events/shared/no_such_scene.webp -->\n"
      "<!-- sound: magic.no_such_spell -->\n"
      "<!-- sound: journey.object_contact glass -->\n"
      "<!-- ambience: ui.confirm -->\n"
      "你捡到了12枚金币。\n"
      "\n"
      "## probe_entry |\n"
      "<!-- illustration: assets/illustrations/events/shared/well.webp -->\n"
      "<!-- sound: ambience.rain -->\n"
      "井里有[reward]一点光。\n"
      "\n"
      "## probe_quiet | 静\n"
      "<!-- illustration: assets/illustrations/events/shared/well.webp -->\n"
      "[color=red]红[/color]\n"
      "\n"
      "## probe_blank | 空\n",
      "probe.md");
  // Names a page the text above lacks and leaves out probe_quiet and probe_blank, whose faults
  // must be reported all the same.
  const RoadsidePages entry{"probe.md", {"probe_entry", "probe_outcome", "probe_missing"}};
  // The match is exact apart from order: 13 faults are expected, and one more or one fewer fails
  // the test. Only the unclosed tag is matched by its beginning, as the rest of that message comes
  // from the markup check.
  EXPECT_THAT(roadside_faults(entry, manuscript, assets),
              ::testing::UnorderedElementsAre(
                  "opens on probe_outcome, not probe_entry", "no page probe_missing",
                  "probe_outcome: a number in the prose",
                  "probe_outcome: no picture assets/illustrations/events/shared/no_such_scene.webp",
                  "probe_outcome: no sound magic.no_such_spell",
                  "probe_outcome: journey.object_contact has no variant of role glass",
                  "probe_outcome: ui.confirm is not an ambience loop", "probe_entry: no title",
                  ::testing::StartsWith("probe_entry: Unclosed narrative markup"),
                  "probe_entry: ambience.rain is a loop", "probe_quiet: a bracket outside the four tags",
                  "probe_blank: no text", "probe_blank: no illustration"));
}

}  // namespace
}  // namespace wf
