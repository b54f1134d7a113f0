// The eight regions as the journey reads them: the chain from the prologue to
// the endings, the expeditions' entry lists and merchant pools, the locations
// with their footstep cues, the death realm's pictures from the finale, and
// what a region row reports when a page it names is missing.
#include "content/regions/regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/content_catalog.h"
#include "content/kit/region_rows.h"
#include "fixtures/fixture_events.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/enemy_definition.h"
#include "platform/check.h"
#include "platform/files.h"
#include "platform/resource_root.h"
#include "run/event_manuscript.h"

namespace wf::regions_test {
namespace {

using Flow = RegionDefinition::Flow;
using content::RegionRow;
using content::RowRegion;

const ContentTexts& region_texts() {
  static const ContentTexts texts = [] {
    ContentTexts read;
    std::vector<std::string> problems;
    read.read("content/text/regions", problems);
    WF_CHECK(problems.empty(), "Region texts: %s", problems.front());
    return read;
  }();
  return texts;
}

std::unique_ptr<RegionDefinition> region(Id id) {
  DefinitionTable table;
  content::register_regions(table);
  std::unique_ptr<ContentDefinition> made = table.make(id.str(), &region_texts());
  WF_CHECK(made != nullptr, "No region %s", id.str());
  return std::unique_ptr<RegionDefinition>(static_cast<RegionDefinition*>(made.release()));
}

const Id PROLOGUE("region.prologue");
const Id EXPEDITIONS[] = {"region.old_kingroad", "region.thornwild", "region.ash_mountains",
                          "region.rift_border"};

// All eight build cleanly, and the game registers them.
TEST(Regions, EachBuildsCleanlyAndIsRegistered) {
  DefinitionTable table;
  content::register_regions(table);
  ASSERT_EQ(table.size(), 8u);
  DefinitionTable game;
  register_content(game);
  for (const std::string& name : table.names()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(game.contains(name));
    std::unique_ptr<RegionDefinition> made = region(Id(name));
    EXPECT_EQ(made->validate(), std::vector<std::string>{});
    EXPECT_FALSE(made->display_name.empty());
    for (const std::string* picture :
         {&made->illustration, &made->victory_illustration, &made->defeat_illustration})
      if (!picture->empty()) {
        EXPECT_TRUE(file_exists(resource_path(*picture))) << *picture;
      }
  }
}

// Following next_region from the prologue walks the four expeditions of 40
// steps into the white night, where the journey ends.
TEST(Regions, TheChainRunsFromThePrologueToTheWhiteNight) {
  struct Stop {
    const char* id;
    const char* name;
    Flow flow;
    int64_t stage;
    int64_t steps;
    double chance;
    const char* title;
  };
  const Stop chain[] = {
      {"region.prologue", "白雾之前", Flow::STORY, 0, 2, 0.0, "边境酒馆"},
      {"region.old_kingroad", "雾隐旧王道", Flow::EXPEDITION, 1, 40, 0.35, "雾隐旧王道"},
      {"region.thornwild", "永昼沙海", Flow::EXPEDITION, 2, 40, 0.35, "永昼沙海"},
      {"region.ash_mountains", "翡翠龙骨林", Flow::EXPEDITION, 3, 40, 0.35, "翡翠龙骨林"},
      {"region.rift_border", "灰烬叹息滩", Flow::EXPEDITION, 4, 40, 0.35, "灰烬叹息滩"},
      {"region.white_night", "白夜", Flow::STORY, 5, 1, 0.0, "黑木门"},
  };
  Id at = PROLOGUE;
  for (const Stop& stop : chain) {
    SCOPED_TRACE(stop.id);
    ASSERT_EQ(at, Id(stop.id));
    std::unique_ptr<RegionDefinition> r = region(at);
    EXPECT_EQ(r->display_name, stop.name);
    EXPECT_EQ(r->flow, stop.flow);
    EXPECT_EQ(r->stage, stop.stage);
    EXPECT_EQ(r->default_steps, stop.steps);
    EXPECT_EQ(r->random_event_chance, stop.chance);
    EXPECT_EQ(r->default_location_title, stop.title);
    // Only the prologue shows a scene before its first location.
    EXPECT_EQ(r->default_location_text.empty(), at != PROLOGUE);
    at = r->next_region;
  }
  EXPECT_TRUE(at.empty());
  // The story regions hold their story only: no boss, no entries, no milestones.
  for (Id id : {"region.prologue", "region.white_night", "region.spade_corridor", "region.death_realm"}) {
    std::unique_ptr<RegionDefinition> r = region(id);
    EXPECT_TRUE(r->boss_id.empty() && r->events.empty() && r->milestone_stories.empty() &&
                r->roadside_experience_enemy_id.empty())
        << id.str();
  }
  EXPECT_TRUE(region(PROLOGUE)->opening_story.empty());  // the character's opening event runs it
  EXPECT_TRUE(region("region.spade_corridor")->next_region.empty());
  EXPECT_TRUE(region("region.death_realm")->next_region.empty());
}

// The third region's last milestone comes at step 35; every other at 10, 20, 30.
TEST(Regions, MilestoneStoriesOpenAtTheirRouteSteps) {
  const std::map<int64_t, Id> stage1 = {
      {10, "story.stage1.step10"}, {20, "story.stage1.step20"}, {30, "story.stage1.step30"}};
  EXPECT_EQ(region("region.old_kingroad")->milestone_stories, stage1);
  const std::map<int64_t, Id> stage3 = {{10, "story.stage3.step10"},
                                        {20, "story.stage3.step20"},
                                        {30, "story.stage3.step30"},
                                        {35, "story.stage3.step40"}};
  EXPECT_EQ(region("region.ash_mountains")->milestone_stories, stage3);
  EXPECT_EQ(region("region.rift_border")->boss_story, Id("story.silver_chalice"));
}

// Each expedition's list opens with the three ordinary merchants and closes
// with the mysterious one, without repeats; the white night's summons never
// yield the mysterious merchant, and the two other endings summon none.
TEST(Regions, EntryListsAndMerchantPools) {
  const std::vector<Id> ordinary = {"event.roadside_merchant", "event.apothecary", "event.scrollwright"};
  std::vector<Id> all = ordinary;
  all.push_back("event.mysterious_merchant");
  const std::pair<Id, size_t> sizes[] = {{"region.old_kingroad", 27},
                                         {"region.thornwild", 30},
                                         {"region.ash_mountains", 35},
                                         {"region.rift_border", 34}};
  for (const auto& [id, size] : sizes) {
    SCOPED_TRACE(id.str());
    std::unique_ptr<RegionDefinition> r = region(id);
    ASSERT_EQ(r->events.size(), size);
    EXPECT_EQ(std::vector<Id>(r->events.begin(), r->events.begin() + 3), ordinary);
    EXPECT_EQ(r->events.back(), Id("event.mysterious_merchant"));
    EXPECT_EQ(std::set<Id>(r->events.begin(), r->events.end()).size(), size);
    EXPECT_EQ(r->merchant_event_ids, all);
  }
  EXPECT_EQ(region(PROLOGUE)->merchant_event_ids, all);
  EXPECT_EQ(region("region.white_night")->merchant_event_ids, ordinary);
  EXPECT_TRUE(region("region.spade_corridor")->merchant_event_ids.empty());
  EXPECT_TRUE(region("region.death_realm")->merchant_event_ids.empty());
  // The catalog checks every id a region names.
  std::unique_ptr<RegionDefinition> first = region("region.old_kingroad");
  std::vector<Id> referenced = first->referenced_ids();
  for (Id id :
       {"enemy.bridge_centurion", "enemy.bridge_archer", "story.stage1.opening", "story.stage1.step30",
        "story.stage1.boss", "event.special.treasure_sprite", "region.thornwild"})
    EXPECT_NE(std::find(referenced.begin(), referenced.end(), id), referenced.end()) << id.str();
}

// The locations come from the manuscripts in page order, the start location
// among them; two locations carry footstep cues of their own.
TEST(Regions, LocationsAndTheirFootsteps) {
  struct Case {
    const char* region;
    std::vector<Id> locations;
    const char* start;
    const char* footstep;
  };
  const Case cases[] = {
      {"region.prologue",
       {"idle_tavern", "idle_mist_road", "idle_black_door", "idle_courtyard", "idle_deep_mist"},
       "",
       "journey.footstep_dirt"},
      {"region.old_kingroad",
       {"idle_s1_road", "idle_s1_river", "idle_s1_bridge"},
       "idle_s1_road",
       "journey.footstep_stone"},
      {"region.thornwild",
       {"idle_s2_desert", "idle_s2_ice", "idle_s2_tower"},
       "idle_s2_desert",
       "journey.footstep_dirt"},
      {"region.ash_mountains",
       {"idle_s3_forest", "idle_s3_abyss", "idle_s3_nest", "idle_s3_waterfall"},
       "idle_s3_forest",
       "journey.footstep_dirt"},
      {"region.rift_border",
       {"idle_s4_ash", "idle_s4_forge", "idle_s4_stairs"},
       "idle_s4_ash",
       "journey.footstep_dirt"},
      {"region.white_night", {}, "", "journey.footstep_dirt"},
  };
  const std::map<Id, Id> own_footsteps = {{"idle_mist_road", "journey.footstep_dirt"},
                                          {"idle_s1_river", "journey.footstep_water"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    std::unique_ptr<RegionDefinition> r = region(c.region);
    std::vector<Id> ids;
    for (const auto& [id, location] : r->locations) {
      ids.push_back(id);
      auto own = own_footsteps.find(id);
      EXPECT_EQ(location->footstep_sound, own == own_footsteps.end() ? Id() : own->second) << id.str();
    }
    EXPECT_EQ(ids, c.locations);
    EXPECT_EQ(r->start_location, Id(c.start));
    EXPECT_EQ(r->footstep_sound, Id(c.footstep));
  }
}

// The death realm is pictured by the arrogant soul's finale, and a defeat
// there is told by its last page; every other region leaves those empty.
TEST(Regions, TheDeathRealmTakesItsPicturesAndDefeatFromTheFinale) {
  Manuscript finale = EventManuscript::read("content/game/stories/characters/arrogant_soul/finale.md");
  ASSERT_TRUE(finale.ok()) << finale.error;
  std::unique_ptr<RegionDefinition> realm = region("region.death_realm");
  EXPECT_EQ(realm->illustration, finale.find("final_1")->illustration);
  EXPECT_EQ(realm->victory_illustration, finale.find("final_win_3")->illustration);
  EXPECT_EQ(realm->defeat_illustration, finale.find("final_lose_1")->illustration);
  EXPECT_EQ(realm->defeat_text, finale.find("final_lose_1")->text);
  EXPECT_FALSE(realm->defeat_text.empty());
  EXPECT_EQ(realm->default_location_title, "雾尽渊");
  for (Id id : {"region.prologue", "region.old_kingroad", "region.rift_border", "region.white_night",
                "region.spade_corridor"}) {
    std::unique_ptr<RegionDefinition> r = region(id);
    EXPECT_TRUE(r->defeat_text.empty() && r->victory_illustration.empty() && r->defeat_illustration.empty())
        << id.str();
  }
}

// The bosses are bosses, and the roadside experience of each expedition
// scales from a weak enemy's reward that rises stage by stage.
TEST(Regions, BossesAndRoadsideExperienceEnemiesAreInTheCatalog) {
  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  ASSERT_EQ(registry.load_manifest("content/catalog.json", table), std::vector<std::string>{});
  const double rewards[] = {252, 600, 1148, 1890};
  for (size_t i = 0; i < std::size(EXPEDITIONS); ++i) {
    std::unique_ptr<RegionDefinition> r = region(EXPEDITIONS[i]);
    SCOPED_TRACE(r->id.str());
    const auto* boss = registry.find_as<EnemyDefinition>(r->boss_id);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->rank, EnemyDefinition::Rank::BOSS);
    const auto* weak = registry.find_as<EnemyDefinition>(r->roadside_experience_enemy_id);
    ASSERT_NE(weak, nullptr);
    EXPECT_EQ(weak->rank, EnemyDefinition::Rank::WEAK);
    EXPECT_EQ(weak->experience_reward(), rewards[i]);
  }
}

// A page the row names that its manuscript lacks, a manuscript that cannot be
// read and a region without a text entry all stop the catalog.
TEST(RegionRows, MissingPagesAndFilesAreReported) {
  const std::string locations = fixture_manuscript("fixture_locations.md");
  const std::string absent = fixture_manuscript("absent.md");
  const ContentTexts texts = [] {
    ContentTexts made;
    std::vector<std::string> problems;
    made.parse("## region.probe | 试探\n", "probe.md", problems);
    return made;
  }();
  struct Case {
    const char* name;
    RegionRow row;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"sound pages present",
       {.id = "region.probe",
        .flow = Flow::STORY,
        .locations = locations.c_str(),
        .start_location = "gate",
        .location_footsteps = {{"market", "journey.footstep_water"}}},
       {}},
      {"footstep on a missing page",
       {.id = "region.probe",
        .flow = Flow::STORY,
        .locations = locations.c_str(),
        .location_footsteps = {{"harbour", "journey.footstep_water"}}},
       {"Region names a page its manuscript lacks: region.probe / " + locations + " / harbour"}},
      {"start at a missing page",
       {.id = "region.probe", .flow = Flow::STORY, .locations = locations.c_str(), .start_location = "tower"},
       {"Region names a page its manuscript lacks: region.probe / " + locations + " / tower"}},
      {"no locations manuscript",
       {.id = "region.probe", .flow = Flow::STORY, .locations = absent.c_str(), .start_location = "gate"},
       {"Cannot open event manuscript: " + absent}},
      {"an ending page missing",
       {.id = "region.probe",
        .flow = Flow::STORY,
        .ending =
            {.manuscript = locations.c_str(), .scene = "gate", .victory = "parade", .defeat = "market"}},
       {"Region names a page its manuscript lacks: region.probe / " + locations + " / parade"}},
      {"no ending manuscript",
       {.id = "region.probe", .flow = Flow::STORY, .ending = {.manuscript = absent.c_str(), .scene = "gate"}},
       {"Cannot open event manuscript: " + absent}},
      {"no text entry",
       {.id = "region.unnamed", .flow = Flow::STORY},
       {"Missing display name: region.unnamed", "no text entry for region.unnamed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowRegion made(c.row, &texts);
    EXPECT_EQ(made.validate(), c.messages);
  }
  // The pages that are there still give what they hold.
  RowRegion ending(cases[4].row, &texts);
  EXPECT_EQ(ending.illustration, "assets/illustrations/city_gate.png");
  EXPECT_EQ(ending.defeat_text, "摊贩的吆喝声此起彼伏。");
  RowRegion cued(cases[0].row, &texts);
  EXPECT_EQ(cued.locations.at("market")->footstep_sound, Id("journey.footstep_water"));
  EXPECT_EQ(cued.default_location_title, "试探");
}

}  // namespace
}  // namespace wf::regions_test
