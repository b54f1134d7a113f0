// The shipped manuscripts: every file under content/game/ reads cleanly, names
// only pictures and sounds that exist and balanced narrative markup, and holds
// the pages that the definitions reading it look up by id. A story moves the
// player only to locations of the region it runs in, and its pages lead
// through the named pages in the order the definitions rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "asset_checks.h"
#include "model/definitions/region_location.h"
#include "presentation/narrative_markup.h"
#include "run/event_manuscript.h"

namespace wf {
namespace {

using ::testing::IsEmpty;

// These five paths fill both StoryFile::locations and LocationFile::path, so the check of where
// stories move the player and the check of the location files themselves read the same
// manuscripts.
constexpr const char* PROLOGUE_LOCATIONS = "content/game/stories/regions/prologue/locations.md";
constexpr const char* KINGROAD_LOCATIONS = "content/game/stories/regions/old_kingroad/locations.md";
constexpr const char* THORNWILD_LOCATIONS = "content/game/stories/regions/thornwild/locations.md";
constexpr const char* ASH_MOUNTAINS_LOCATIONS = "content/game/stories/regions/ash_mountains/locations.md";
constexpr const char* RIFT_BORDER_LOCATIONS = "content/game/stories/regions/rift_border/locations.md";

// A page id "from" must lead to "to": following the links of pages whose
// choices the manuscript sets, the first named page reached is "to" alone. An
// empty "from" is the manuscript's first page.
struct PageLink {
  // Must be an empty string and not nullptr for the first page, because the order test
  // dereferences it and turns it into a std::string.
  const char* from;
  // Has to stand in the story's pages list as well: the walk gathers only named pages and would
  // pass through an unnamed one without reporting it.
  const char* to;
};

// Rows are filled by position, so the order of these fields is part of the table's format. A row
// that stops after locations claims no pages, and the order test then asks only that its file
// reads without an error.
struct StoryFile {
  // The part before the slash in the keys of the white rabbit's journey. It must be unique in the
  // table, since a second row with the same event would replace the first one's pages in that
  // test.
  const char* event;
  const char* path;
  // With nullptr the set of permitted locations stays empty, so a page that names a location at
  // all fails.
  const char* locations;                  // of the region the story runs in; nullptr: that region has none
  std::vector<const char*> pages = {};    // named by the definition: must be pages
  std::vector<const char*> added = {};    // made by the definition itself: must not be pages
  // No link may start at one of these pages: what the file says there does not tell where play
  // goes on, so the order test stops on such a row.
  std::vector<const char*> rewired = {};  // choices the definition sets: their links are not the file's
  std::vector<PageLink> links = {};
  // Set for the prologue alone. The walk then ignores the next page of each choice and steps to
  // the following page in the file.
  bool forward_in_file_order = false;  // every page leads to the page after it, whatever its choices
};

// One table feeds the asset, order, location and journey tests, so a new story gets all four
// checks from a single row.
const std::vector<StoryFile>& story_files() {
  static const std::vector<StoryFile> files = {
      {"event.prologue",
       "content/game/stories/regions/prologue/story.md",
       PROLOGUE_LOCATIONS,
       {"start", "departure", "boundary", "black_door", "mist_return", "mist_cross", "courtyard", "bell",
        "shawl", "stairs", "fruit", "lights", "light_taken", "light_merged"},
       {},
       {"black_door", "mist_return", "mist_cross", "light_taken"},
       {{"start", "departure"},
        {"departure", "boundary"},
        {"boundary", "black_door"},
        {"courtyard", "bell"},
        {"bell", "shawl"},
        {"shawl", "stairs"},
        {"stairs", "fruit"},
        {"fruit", "lights"},
        {"lights", "light_taken"}},
       true},
      {"story.stage1.opening", "content/game/stories/regions/old_kingroad/opening.md", KINGROAD_LOCATIONS},
      {"story.stage1.step10",
       "content/game/stories/regions/old_kingroad/step10.md",
       KINGROAD_LOCATIONS,
       {"s1_10_encounter", "s1_10_p3"},
       {"early_loot"},
       {"s1_10_encounter"},
       {{"", "s1_10_encounter"}}},
      {"story.stage1.step20", "content/game/stories/regions/old_kingroad/step20.md", KINGROAD_LOCATIONS},
      {"story.stage1.step30", "content/game/stories/regions/old_kingroad/step30.md", KINGROAD_LOCATIONS},
      {"story.stage1.boss",
       "content/game/stories/regions/old_kingroad/boss.md",
       KINGROAD_LOCATIONS,
       {"s1_boss_p2"},
       {"loot"},
       {"s1_boss_p2"},
       {{"", "s1_boss_p2"}}},
      {"story.stage2.opening", "content/game/stories/regions/thornwild/opening.md", THORNWILD_LOCATIONS},
      {"story.stage2.step10", "content/game/stories/regions/thornwild/step10.md", THORNWILD_LOCATIONS},
      {"story.stage2.step20", "content/game/stories/regions/thornwild/step20.md", THORNWILD_LOCATIONS},
      {"story.stage2.step30", "content/game/stories/regions/thornwild/step30.md", THORNWILD_LOCATIONS},
      {"story.stage2.boss",
       "content/game/stories/regions/thornwild/boss.md",
       THORNWILD_LOCATIONS,
       {"s2_boss_p2"},
       {"loot"},
       {"s2_boss_p2"},
       {{"", "s2_boss_p2"}}},
      {"story.stage3.opening", "content/game/stories/regions/ash_mountains/opening.md",
       ASH_MOUNTAINS_LOCATIONS},
      {"story.stage3.step10", "content/game/stories/regions/ash_mountains/step10.md",
       ASH_MOUNTAINS_LOCATIONS},
      {"story.stage3.step20", "content/game/stories/regions/ash_mountains/step20.md",
       ASH_MOUNTAINS_LOCATIONS},
      {"story.stage3.step30", "content/game/stories/regions/ash_mountains/step30.md",
       ASH_MOUNTAINS_LOCATIONS},
      {"story.stage3.step40", "content/game/stories/regions/ash_mountains/step40.md",
       ASH_MOUNTAINS_LOCATIONS},
      {"story.stage3.boss",
       "content/game/stories/regions/ash_mountains/boss.md",
       ASH_MOUNTAINS_LOCATIONS,
       {"s3_boss_p2"},
       {"loot"},
       {"s3_boss_p2"},
       {{"", "s3_boss_p2"}}},
      {"story.stage4.opening", "content/game/stories/regions/rift_border/opening.md", RIFT_BORDER_LOCATIONS},
      {"story.stage4.step10", "content/game/stories/regions/rift_border/step10.md", RIFT_BORDER_LOCATIONS},
      {"story.stage4.step20", "content/game/stories/regions/rift_border/step20.md", RIFT_BORDER_LOCATIONS},
      {"story.stage4.step30", "content/game/stories/regions/rift_border/step30.md", RIFT_BORDER_LOCATIONS},
      {"story.silver_chalice",
       "content/game/stories/endings/silver_chalice/story.md",
       RIFT_BORDER_LOCATIONS,
       {"s4_boss_normal_p1", "s4_boss_normal_p2_intro", "s4_boss_normal_p2", "end_normal_p1", "end_normal_p2",
        "s4_boss_true_p1", "s4_boss_true_p3", "end_home_p1"},
       {"s4_boss_spade_p1", "s4_boss_spade_p2_intro", "s4_boss_spade_p2", "loot"},
       {"s4_boss_normal_p2", "s4_boss_true_p3", "end_normal_p2", "end_home_p1"},
       {{"s4_boss_normal_p1", "s4_boss_normal_p2_intro"},
        {"s4_boss_normal_p2_intro", "s4_boss_normal_p2"},
        {"end_normal_p1", "end_normal_p2"},
        {"s4_boss_true_p1", "s4_boss_true_p3"}}},
      {"story.white_night",
       "content/game/stories/regions/white_night/story.md",
       nullptr,
       {"miracles", "traders", "s4_boss_true_p4", "s4_boss_true_encounter", "end_true_p1", "end_true_p2",
        "end_true_p4", "end_true_lose_p1", "end_true_lose_p2_after", "end_true_lose_p3", "end_true_lose_p4"},
       {"equipment", "medicine", "scrolls"},
       {"miracles", "traders", "s4_boss_true_encounter", "end_true_p4", "end_true_lose_p4"},
       {{"", "miracles"},
        {"s4_boss_true_p4", "s4_boss_true_encounter"},
        {"end_true_p1", "end_true_p2"},
        {"end_true_p2", "end_true_p4"},
        {"end_true_lose_p1", "end_true_lose_p2_after"},
        {"end_true_lose_p2_after", "end_true_lose_p3"},
        {"end_true_lose_p3", "end_true_lose_p4"}}},
      {"story.alice_end",
       "content/game/stories/endings/alice_end/story.md",
       nullptr,
       {"spade_p3", "spade_win_p1", "spade_win_p2"},
       {},
       {"spade_p3", "spade_win_p2"},
       {{"", "spade_p3"}, {"spade_win_p1", "spade_win_p2"}}},
      {"story.white_rabbit.prologue", "content/game/stories/characters/white_rabbit/prologue.md",
       PROLOGUE_LOCATIONS},
      {"event.hunter",
       "content/game/stories/characters/white_rabbit/hunter.md",
       ASH_MOUNTAINS_LOCATIONS,
       {"rabbit_p1", "rabbit_p2_intro", "rabbit_p2", "rabbit_win_p1", "alice_p1", "alice_p2"},
       {},
       {"rabbit_p1", "rabbit_p2", "rabbit_win_p1", "alice_p1", "alice_p2"},
       {{"rabbit_p2_intro", "rabbit_p2"}}},
      {"story.arrogant_soul.prologue",
       "content/game/stories/characters/arrogant_soul/prologue.md",
       PROLOGUE_LOCATIONS,
       {"opening_2", "opening_3_intro", "opening_3"},
       {},
       {"opening_2", "opening_3"},
       {{"", "opening_2"}, {"opening_3_intro", "opening_3"}}},
      {"story.arrogant_soul.trial1",
       "content/game/stories/characters/arrogant_soul/trial1.md",
       KINGROAD_LOCATIONS,
       {"trial1_1", "trial1_win"},
       {},
       {"trial1_1"},
       {{"", "trial1_1"}}},
      {"story.arrogant_soul.trial2",
       "content/game/stories/characters/arrogant_soul/trial2.md",
       THORNWILD_LOCATIONS,
       {"trial2_1", "trial2_win"},
       {},
       {"trial2_1"},
       {{"", "trial2_1"}}},
      {"story.arrogant_soul.trial3",
       "content/game/stories/characters/arrogant_soul/trial3.md",
       ASH_MOUNTAINS_LOCATIONS,
       {"trial3_1", "trial3_win"},
       {},
       {"trial3_1"},
       {{"", "trial3_1"}}},
      {"story.arrogant_soul.finale",
       "content/game/stories/characters/arrogant_soul/finale.md",
       nullptr,
       {"final_1", "final_2", "final_win_1", "final_win_3", "final_lose_1"},
       {},
       {"final_2", "final_win_3"},
       {{"final_1", "final_2"}, {"final_win_1", "final_win_3"}}},
  };
  return files;
}

const std::vector<const char*> MERCHANT_FILES = {
    "content/game/events/merchants/roadside_merchant.md",
    "content/game/events/merchants/apothecary.md",
    "content/game/events/merchants/scrollwright.md",
};
// The first entry must be the first page of each merchant file. The others are only looked up by
// id, so their order in the file is not checked.
const std::vector<const char*> MERCHANT_HEADS = {"s1_a", "s1_b", "s2_a", "s2_b",
                                                 "s3_a", "s3_b", "s4_a", "s4_b"};

struct LocationFile {
  const char* path;
  std::vector<const char*> ids;  // named by region scripts and by the events offered there
  // When this is set, merchant_titles needs at least one entry, because the test reads its front
  // as the title of the start location.
  const char* start;             // the region's start location, or nullptr
  // The location titles at which the merchants introduce themselves in this
  // stage; the first is the region's name and the start location's title.
  std::vector<const char*> merchant_titles;
};

// The prologue has neither a start nor merchant titles, so for it only the presence of its one
// location is checked.
const std::vector<LocationFile> LOCATION_FILES = {
    {PROLOGUE_LOCATIONS, {"idle_mist_road"}, nullptr, {}},
    {KINGROAD_LOCATIONS,
     {"idle_s1_road", "idle_s1_river", "idle_s1_bridge"},
     "idle_s1_road",
     {"雾隐旧王道", "荧光暗河"}},
    {THORNWILD_LOCATIONS,
     {"idle_s2_desert", "idle_s2_ice", "idle_s2_tower"},
     "idle_s2_desert",
     {"永昼沙海", "冻结的暴风海"}},
    {ASH_MOUNTAINS_LOCATIONS,
     {"idle_s3_forest", "idle_s3_abyss", "idle_s3_nest", "idle_s3_waterfall"},
     "idle_s3_forest",
     {"翡翠龙骨林", "幽暗深渊", "腐化菌毯"}},
    {RIFT_BORDER_LOCATIONS,
     {"idle_s4_ash", "idle_s4_forge", "idle_s4_stairs"},
     "idle_s4_ash",
     {"灰烬叹息滩", "诸神锻炉", "群星阶梯"}},
};

constexpr const char* RABBIT_JOURNEY = "content/game/stories/characters/white_rabbit/journey.md";

// Keeps every path ending in .md and drops the rest. A manuscript that no table here names is
// still read and checked page by page.
std::vector<std::string> shipped_manuscripts() {
  std::vector<std::string> paths = resource_files_under("content/game");
  std::erase_if(paths, [](const std::string& path) { return !path.ends_with(".md"); });
  return paths;
}

// Equal ids fall together in the set, so it answers whether a page exists and not how often.
std::set<std::string> page_ids(const Manuscript& manuscript) {
  std::set<std::string> ids;
  for (const ManuscriptPage& page : manuscript.pages) ids.insert(page.id);
  return ids;
}

// The text with the four role tags taken out must hold no bracket: any other
// bracket would show as typed, which in a manuscript is a misspelt tag.
std::string markup_fault(const std::string& text) {
  // A problem found by the markup reader ends the check, so one text gives at most one fault and
  // the bracket search below sees only text the reader accepts.
  if (std::string problem = NarrativeMarkup::problem(text); !problem.empty()) return problem;
  std::string rest = text;
  // Each search starts again from the front until the tag is gone, on a copy of the text.
  // "[danger]狼[/danger]" shrinks to "狼" and passes, while "[releic]铃[/releic]" matches no role,
  // keeps its brackets and is reported.
  for (const char* role : {"item", "relic", "danger", "reward"})
    for (const std::string& tag : {std::string("[") + role + "]", std::string("[/") + role + "]"})
      for (size_t at = rest.find(tag); at != std::string::npos; at = rest.find(tag))
        rest.erase(at, tag.size());
  if (rest.find_first_of("[]") != std::string::npos) return "a bracket outside the narrative tags";
  return {};
}

// Gathers all the faults of a page instead of stopping at the first. The order of the checks is
// the order of the messages, and the probe test below compares that order exactly, so moving a
// check means changing the expected list too.
std::vector<std::string> page_faults(const std::string& path, const ManuscriptPage& page,
                                     const std::map<std::string, CatalogCue>& cues) {
  std::vector<std::string> faults;
  const std::string where = path + " " + page.id;
  if (page.title.empty()) faults.push_back(where + ": no title");
  if (page.text.empty()) faults.push_back(where + ": no text");
  if (std::string fault = markup_fault(page.text); !fault.empty()) faults.push_back(where + ": " + fault);
  // An illustration is optional and checked only when named. The icon of a choice, below, goes to
  // the asset check whatever its path is.
  if (!page.illustration.empty())
    if (std::string fault = asset_fault(page.illustration); !fault.empty())
      faults.push_back(where + ": " + page.illustration + " " + fault);
  // The path is already expanded when it arrives here: the probe's "no_such_icon" is reported as
  // assets/ui/icons/no_such_icon.png.
  for (const ManuscriptChoice& choice : page.choices)
    if (std::string fault = asset_fault(choice.icon_path); !fault.empty())
      faults.push_back(where + " choice " + choice.id + ": " + choice.icon_path + " " + fault);
  // The last argument tells the two kinds of use apart: false for sounds, true for the ambience
  // below, where a cue that exists is still refused if it is no loop.
  for (const auto& [cue, role] : cue_record_uses(page.sounds))
    if (std::string fault = cue_fault(cues, cue, role, false); !fault.empty())
      faults.push_back(where + ": " + fault);
  if (!page.ambience_cue.str().empty())
    if (std::string fault = cue_fault(cues, page.ambience_cue.str(), "", true); !fault.empty())
      faults.push_back(where + " ambience: " + fault);
  return faults;
}

// Faults of all files are collected and compared once at the end, so a single run lists everything
// there is to mend.
TEST(ShippedManuscripts, ReadCleanlyAndNameOnlyAssetsThatExist) {
  std::vector<std::string> paths = shipped_manuscripts();
  // Ties the table to the files found on disk: a row whose path is misspelt fails here, and so
  // does a listing that misses a story.
  for (const StoryFile& story : story_files()) EXPECT_THAT(paths, ::testing::Contains(story.path));
  const std::map<std::string, CatalogCue> cues = catalog_cues(read_asset_json(AUDIO_CATALOG));
  // Without a catalogue every cue would be reported as unknown, so the test stops before filling
  // the list with them.
  ASSERT_FALSE(cues.empty());
  std::vector<std::string> faults;
  for (const std::string& path : paths) {
    Manuscript manuscript = EventManuscript::read(path);
    // A file that cannot be read adds its own error and is skipped; the remaining files are still
    // checked.
    if (!manuscript.ok()) {
      faults.push_back(manuscript.error);
      continue;
    }
    // The ids of this one file, so a choice can lead only to a page of its own manuscript.
    const std::set<std::string> ids = page_ids(manuscript);
    for (const ManuscriptPage& page : manuscript.pages) {
      std::vector<std::string> found = page_faults(path, page, cues);
      faults.insert(faults.end(), found.begin(), found.end());
      // Roadside choice lines are dropped on reading; a story keeps its own.
      if (!path.starts_with("content/game/stories/")) continue;
      // An empty next names no page and is allowed. Choices on rewired pages are checked too, even
      // though the definition sets where they lead.
      for (const ManuscriptChoice& choice : page.choices)
        if (!choice.next.empty() && !ids.contains(choice.next))
          faults.push_back(path + " " + page.id + " choice " + choice.id + ": no page " + choice.next);
    }
  }
  EXPECT_THAT(faults, IsEmpty());
}

// A misspelt tag, an unclosed one and a stray bracket are each caught with the page.
TEST(ShippedManuscripts, PageCheckReportsMarkupAndAssetFaults) {
  // Page a carries one fault each for markup, illustration, icon, sound and ambience. Page b lacks
  // a title and holds a misspelt tag. Parsing must accept both, since these faults are for
  // page_faults to find.
  Manuscript manuscript = EventManuscript::parse(
      "## a | 甲\n"
      "<!-- illustration: assets/illustrations/scenes/no_such_scene.webp -->\n"
      "<!-- ambience: ui.confirm -->\n"
      "<!-- sound: magic.no_such_spell -->\n"
      "<!-- choice: go | 走 |  | no_such_icon -->\n"
      "[danger]狼[/danger]和[relic]铃\n"
      "## b | \n"
      "[releic]铃[/releic]\n",
      "probe.md");
  ASSERT_TRUE(manuscript.ok()) << manuscript.error;
  const std::map<std::string, CatalogCue> cues = catalog_cues(read_asset_json(AUDIO_CATALOG));
  // The messages come in the order of the checks and not of the lines above: the sound stands
  // before the ambience although the probe names the ambience first.
  EXPECT_THAT(page_faults("probe.md", manuscript.pages[0], cues),
              ::testing::ElementsAre("probe.md a: Unclosed narrative markup: [danger]狼[/danger]和[relic]铃",
                                     "probe.md a: assets/illustrations/scenes/no_such_scene.webp missing",
                                     "probe.md a choice go: assets/ui/icons/no_such_icon.png missing",
                                     "probe.md a: no sound magic.no_such_spell",
                                     "probe.md a ambience: ui.confirm is not an ambience loop"));
  // The misspelt tag gets the bracket message, which shows that the markup reader lets "[releic]"
  // pass and only the second step of markup_fault catches it.
  EXPECT_THAT(
      page_faults("probe.md", manuscript.pages[1], cues),
      ::testing::ElementsAre("probe.md b: no title", "probe.md b: a bracket outside the narrative tags"));
}

// The pages one may reach from "from": the named pages met first on each way.
std::set<std::string> first_named_pages(const Manuscript& manuscript, const StoryFile& story,
                                        const std::string& from) {
  // Held as strings so that lookups compare the text of the ids and not the addresses of the
  // literals.
  const std::set<std::string> named(story.pages.begin(), story.pages.end());
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < manuscript.pages.size(); ++i) index[manuscript.pages[i].id] = i;
  // A page without choices leads to the next page in the file, and the last such page leads
  // nowhere. A page whose choices all have an empty next ends its way too; it does not fall
  // through to the following page.
  auto links = [&](size_t at) {
    std::vector<std::string> next;
    const ManuscriptPage& page = manuscript.pages[at];
    if (story.forward_in_file_order || page.choices.empty()) {
      if (at + 1 < manuscript.pages.size()) next.push_back(manuscript.pages[at + 1].id);
    } else {
      for (const ManuscriptChoice& choice : page.choices)
        if (!choice.next.empty()) next.push_back(choice.next);
    }
    return next;
  };
  // An id enters seen when it is first met, which keeps the walk finite when pages lead back to
  // each other.
  std::set<std::string> reached, seen;
  // The caller must make sure that "from" exists, as at() throws for an unknown id, and that the
  // manuscript has a page when "from" is empty. The starting page itself is not counted as
  // reached; only the pages its links lead to are.
  std::vector<size_t> open = {from.empty() ? 0 : index.at(from)};
  while (!open.empty()) {
    size_t at = open.back();
    open.pop_back();
    for (const std::string& next : links(at)) {
      // An id with no page in the file is passed over here; the asset test is the one that reports
      // a choice leading nowhere.
      if (!seen.insert(next).second || !index.contains(next)) continue;
      // A named page ends its way, so what lies behind it is not reached. From "courtyard" in the
      // prologue the walk stops at "bell" and never returns "shawl", which has a link of its own.
      if (named.contains(next))
        reached.insert(next);
      else
        open.push_back(index.at(next));
    }
  }
  return reached;
}

// Checks presence first and order second. The ASSERT lines leave the whole test, not just the
// current story, so the stories after a failing one are not looked at in that run.
TEST(StoryManuscripts, HoldTheirNamedPagesAndLeadThroughThemInOrder) {
  for (const StoryFile& story : story_files()) {
    SCOPED_TRACE(story.path);
    Manuscript manuscript = EventManuscript::read(story.path);
    ASSERT_TRUE(manuscript.ok()) << manuscript.error;
    const std::set<std::string> ids = page_ids(manuscript);
    for (const char* page : story.pages) EXPECT_TRUE(ids.contains(page)) << "missing page " << page;
    for (const char* page : story.added) EXPECT_FALSE(ids.contains(page)) << "the definition makes " << page;
    const std::set<std::string> rewired(story.rewired.begin(), story.rewired.end());
    for (const PageLink& link : story.links) {
      // A missing page would make the walk throw or add a second, misleading failure, so such a
      // link is skipped. The test of "to" also ensures that the manuscript has a first page to
      // start from.
      if (!ids.contains(link.to) || (*link.from && !ids.contains(link.from))) continue;  // reported above
      ASSERT_FALSE(rewired.contains(link.from)) << link.from << " is rewired by its definition";
      // Exactly one element is expected: a way that ends before any named page gives an empty set,
      // and a branch that skips ahead to another named page gives two. Both fail.
      EXPECT_THAT(first_named_pages(manuscript, story, link.from), ::testing::ElementsAre(link.to))
          << "from " << (*link.from ? link.from : "the first page");
    }
  }
}

// A story page that names a location moves the player there, and a location
// its region lacks is an engine failure in play.
TEST(StoryManuscripts, MoveOnlyToLocationsOfTheirRegion) {
  for (const StoryFile& story : story_files()) {
    SCOPED_TRACE(story.path);
    std::set<std::string> locations;
    // Without a location file the set stays empty, and only pages that name no location pass.
    if (story.locations) {
      std::string error;
      for (const auto& [id, location] : RegionLocation::read(story.locations, error))
        locations.insert(id.str());
      ASSERT_EQ(error, "");
    }
    // The loop names the pages member directly, which keeps the returned manuscript alive until
    // the loop ends. Whether the file reads without an error is left to the order test, which goes
    // through the same stories.
    for (const ManuscriptPage& page : EventManuscript::read(story.path).pages)
      EXPECT_TRUE(page.location_id.empty() || locations.contains(page.location_id))
          << page.id << " moves to " << page.location_id;
  }
}

// The opening event of the white rabbit gives its opening talent through the
// one choice marked for the draw, which then ends the prologue; the soul's
// prologue marks its talent choice the same way.
TEST(StoryManuscripts, OpeningStoriesCarryOneOpeningDrawThatEndsThem) {
  for (const char* path : {"content/game/stories/characters/white_rabbit/prologue.md",
                           "content/game/stories/characters/arrogant_soul/prologue.md"}) {
    SCOPED_TRACE(path);
    // These point into the pages of the manuscript below, so that variable must stay in place
    // until the last expectation on draws[0].
    std::vector<const ManuscriptChoice*> draws;
    Manuscript manuscript = EventManuscript::read(path);
    for (const ManuscriptPage& page : manuscript.pages)
      for (const ManuscriptChoice& choice : page.choices)
        if (choice.opening_draw) draws.push_back(&choice);
    // Has to stop the test, because with no marked choice draws[0] would not exist.
    ASSERT_EQ(draws.size(), 1u);
    // An empty next is how a choice ends the story, so the draw must not lead to another page.
    EXPECT_EQ(draws[0]->next, "");
    EXPECT_EQ(draws[0]->text, "选择初始天赋");
  }
}

// Each merchant file has to hold all eight heads, so adding a head to the list means adding its
// page to all three files.
TEST(MerchantManuscripts, OpenWithTheFirstOfTheEightIntroductionHeads) {
  for (const char* path : MERCHANT_FILES) {
    SCOPED_TRACE(path);
    Manuscript manuscript = EventManuscript::read(path);
    ASSERT_TRUE(manuscript.ok()) << manuscript.error;
    // A page before the first head would belong to no introduction.
    EXPECT_EQ(manuscript.pages.front().id, MERCHANT_HEADS.front());
    const std::set<std::string> ids = page_ids(manuscript);
    for (const char* head : MERCHANT_HEADS) EXPECT_TRUE(ids.contains(head)) << "missing head " << head;
  }
}

// Ids and titles are checked separately: the ids must be keys of the map, while a merchant title
// may belong to any location of the file.
TEST(RegionLocations, HoldTheNamedLocationsAndTheMerchantTitles) {
  for (const LocationFile& file : LOCATION_FILES) {
    SCOPED_TRACE(file.path);
    std::string error;
    RegionLocationMap locations = RegionLocation::read(file.path, error);
    ASSERT_EQ(error, "");
    std::set<std::string> titles;
    for (const auto& [id, location] : locations) titles.insert(location->title);
    for (const char* id : file.ids) EXPECT_TRUE(locations.contains(Id(id))) << "missing location " << id;
    for (const char* title : file.merchant_titles)
      EXPECT_TRUE(titles.contains(title)) << "no location " << title;
    // The lookup keeps at() from throwing when the start location is missing. Every start in the
    // table also stands in its row's ids, so the loop above has already reported it.
    if (file.start && locations.contains(Id(file.start))) {
      // For the old kingroad this asks that "idle_s1_road" is titled "雾隐旧王道"; the second title,
      // "荧光暗河", may belong to any location there.
      EXPECT_EQ(locations.at(Id(file.start))->title, file.merchant_titles.front());
    }
  }
}

// Beast texts replace pages by "event id/page id"; a key that names no page
// of that event is never shown.
TEST(WhiteRabbitJourney, ReplacesOnlyPagesOfItsStories) {
  // Maps each event to the pages that exist in play: those of its file together with those its
  // definition adds.
  std::map<std::string, std::set<std::string>> pages_of;
  for (const StoryFile& story : story_files()) {
    std::set<std::string>& pages = pages_of[story.event];
    pages = page_ids(EventManuscript::read(story.path));
    pages.insert(story.added.begin(), story.added.end());  // the silver chalice's spade copies among them
  }
  Manuscript journey = EventManuscript::read(RABBIT_JOURNEY);
  ASSERT_TRUE(journey.ok()) << journey.error;
  for (const ManuscriptPage& page : journey.pages) {
    // Splits at the first slash. "event.hunter/rabbit_p1" has it at 12, which gives the event
    // "event.hunter" and, from 13 on, the page "rabbit_p1".
    size_t slash = page.id.find('/');
    ASSERT_NE(slash, std::string::npos) << page.id;
    auto found = pages_of.find(page.id.substr(0, slash));
    // Must stop the test before found is dereferenced. A page missing from a known event, below,
    // only marks a failure, and the loop goes on to the next key.
    ASSERT_NE(found, pages_of.end()) << page.id;
    EXPECT_TRUE(found->second.contains(page.id.substr(slash + 1))) << page.id;
  }
}

}  // namespace
}  // namespace wf
