// The game's pictures and sounds: every key the asset manifests list, every
// variant of the audio catalog and every picture or cue the shipped content
// names is a file under assets/ in the format its name says. A key added to a
// manifest or to content without its file fails here, not as a placeholder in
// play.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "asset_checks.h"
#include "content/content_catalog.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_choice.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/region_location.h"
#include "presentation/audio_catalog.h"
#include "presentation/sound_cue.h"

namespace wf {
namespace {

using nlohmann::json;
using ::testing::IsEmpty;

// Width and height from a PNG's header chunk.
std::pair<int, int> png_size(const std::string& path) {
  // The 8-byte signature, the chunk's length and its type take 16 bytes; width and height follow
  // at 16 and 20, so 24 bytes are enough. A shorter file gives {0, 0}, which matches no real
  // picture size.
  std::string head = asset_file_head(path, 24);
  if (head.size() < 24) return {0, 0};
  auto word = [&](size_t at) {
    int value = 0;
    // PNG stores numbers with the high byte first: 00 00 01 00 gives 256. The cast keeps bytes
    // from 0x80 up from counting as negative where char is signed.
    for (size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(head[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

std::vector<std::string> asset_manifest_paths() {
  std::vector<std::string> paths = resource_files_under("assets");
  // The slash in the suffix demands the exact file name, so "icons_manifest.json" would not count.
  // Manifests are found by walking the folder, so a new one is checked without being listed here.
  std::erase_if(paths, [](const std::string& path) { return !path.ends_with("/manifest.json"); });
  return paths;
}

// The keys a manifest lists.
std::set<std::string> manifest_keys(const std::string& path) {
  std::set<std::string> keys;
  json manifest = read_asset_json(path);
  for (const json& entry : manifest.value("entries", json::array())) keys.insert(entry.value("key", ""));
  return keys;
}

TEST(AssetManifests, EveryEntryIsAFileOfItsFormatAndSize) {
  std::vector<std::string> manifests = asset_manifest_paths();
  // Guards against a walk that finds nothing: with an empty list the loop below would report no
  // fault and the test would pass.
  ASSERT_THAT(manifests, ::testing::Contains("assets/ui/icons/manifest.json"));
  std::vector<std::string> faults;
  for (const std::string& manifest_path : manifests) {
    json manifest = read_asset_json(manifest_path);
    if (!manifest.is_object() || !manifest.contains("entries") || !manifest["entries"].is_array()) {
      faults.push_back(manifest_path + ": no list of entries");
      continue;
    }
    std::set<std::string> seen;
    for (const json& entry : manifest["entries"]) {
      // An entry's own path wins; otherwise the path is built from the manifest's directory, the
      // key and the extension. For example "assets/ui/icons", "star" and ".png" give
      // "assets/ui/icons/star.png".
      std::string path = entry.contains("path")
                             ? entry.value("path", "")
                             : manifest.value("directory", "") + "/" + entry.value("key", "") +
                                   manifest.value("extension", "");
      // Duplicates are judged by the resolved path, so two keys that lead to one file are reported
      // as well. The set starts empty for each manifest, so two manifests may share a file.
      if (!seen.insert(path).second) faults.push_back(manifest_path + ": " + path + " listed twice");
      if (std::string fault = asset_fault(path); !fault.empty()) {
        faults.push_back(manifest_path + ": " + path + " " + fault);
      } else if (path.ends_with(".png") && manifest.contains("size")) {
        int size = manifest["size"].get<int>();
        // Reached only when asset_fault found nothing, so the header read here belongs to a file
        // with a PNG signature. The manifest's one size stands for both width and height.
        if (png_size(path) != std::pair{size, size})
          faults.push_back(manifest_path + ": " + path + " is not " + std::to_string(size) + " px square");
      }
    }
  }
  EXPECT_THAT(faults, IsEmpty());
}

// The keys the interface's own code asks for, whatever content is shipped: the
// tag and action-category icons, the details fallbacks, the dock, the check
// wheels and the status categories.
TEST(AssetManifests, HoldTheKeysTheInterfaceAsksFor) {
  const std::set<std::string> icons = manifest_keys("assets/ui/icons/manifest.json");
  const std::set<std::string> items = manifest_keys("assets/ui/items/manifest.json");
  const std::vector<std::string> interface_icons = {
      "mountain", "blades", "star", "shield", "wind",  "eye",  "blood",    "echo",    "hourglass",
      "book",     "coin",   "ring", "dice",   "moon",  "leaf", "portrait", "compass", "forward",
      "chest",    "return", "boss", "elite",  "sword", "vial", "flame",    "armor"};
  for (const std::string& key : interface_icons) EXPECT_TRUE(icons.contains(key)) << "icon " << key;
  for (const char* key : {"sword", "vial", "bell"})
    EXPECT_TRUE(items.contains(key)) << "item picture " << key;
}

TEST(AudioCatalog, EveryCueHasItsGroupAndItsFiles) {
  json catalog = read_asset_json(AUDIO_CATALOG);
  // The loop below indexes "cues" directly, so a catalog without that array must stop the test
  // here.
  ASSERT_TRUE(catalog.is_object() && catalog.contains("cues") && catalog["cues"].is_array());
  const std::set<std::string> groups = {"ui", "journey", "combat", "magic", "ambience"};
  std::vector<std::string> faults;
  for (const json& cue : catalog["cues"]) {
    std::string id = cue.value("id", "");
    // Without a boolean flag the get<bool> below would throw and end the test at the first bad
    // cue; recording the cue and moving on lets the others be checked.
    if (id.empty() || !cue.contains("loop") || !cue["loop"].is_boolean()) {
      faults.push_back("a cue without an id or a loop flag: " + cue.dump());
      continue;
    }
    bool loop = cue["loop"].get<bool>();
    // Only one-shot sounds need a known group and, further down, a role on each variant; an
    // ambience loop may lack both.
    if (!loop && !groups.contains(cue.value("group", ""))) faults.push_back(id + ": no sound group");
    const json& variants = cue.value("variants", json::array());
    if (variants.empty()) faults.push_back(id + ": no variant");
    for (const json& variant : variants) {
      std::string path = variant.value("path", "");
      if (std::string fault = asset_fault(path); !fault.empty())
        faults.push_back(id + ": " + path + " " + fault);
      // asset_fault also accepts pictures, so a variant naming a valid .png would pass it; the
      // extension is checked separately for that reason.
      if (!path.ends_with(".ogg")) faults.push_back(id + ": " + path + " is not Ogg Vorbis");
      if (!loop && !(variant.contains("role") && variant["role"].is_string()))
        faults.push_back(id + ": no role");
    }
  }
  EXPECT_THAT(faults, IsEmpty());
}

TEST(AudioCatalog, HoldsTheCuesTheProgramPlays) {
  std::map<std::string, CatalogCue> cues = catalog_cues(read_asset_json(AUDIO_CATALOG));
  // The program's own list, so a cue it adds is checked here too.
  for (const auto& [cue, role] : AudioCatalog::program_cues()) {
    const std::string id = cue.str();
    // This must come before cues[id]: operator[] would insert an empty entry for an unknown cue,
    // and its default loop of false would pass the next check.
    ASSERT_TRUE(cues.contains(id)) << id;
    EXPECT_FALSE(cues[id].loop) << id;
  }
  // Equipping and the wooden items play the contact sound with this role.
  EXPECT_TRUE(cues["journey.object_contact"].roles.contains("wood"));
}

// What the shipped content names: pictures by path, cues by id and role.
class ContentAssetUses {
 public:
  // Does the whole walk at once and keeps its own strings, so pictures() and cues() only hand out
  // finished lists and the registry is not needed afterwards.
  explicit ContentAssetUses(const ContentRegistry& registry) {
    for (Id id : registry.ids()) add_definition(*registry.find(id));
  }
  const std::vector<std::pair<std::string, std::string>>& pictures() const { return pictures_; }
  // where says which definition and which of its places names the cue, for the fault message. An
  // empty role accepts any variant; loop is the kind the use needs, to be compared with the
  // catalog's flag.
  struct Cue {
    std::string where, id, role;
    bool loop;
  };
  const std::vector<Cue>& cues() const { return cues_; }

 private:
  // An empty path means that the definition names no picture, which is not a fault, so callers
  // pass optional fields without testing them. cue() below treats an empty id the same way.
  void picture(const std::string& where, const std::string& path) {
    if (!path.empty()) pictures_.emplace_back(where, path);
  }
  void cue(const std::string& where, Id id, Id role = Id(), bool loop = false) {
    if (!id.str().empty()) cues_.push_back({where, id.str(), role.str(), loop});
  }
  void cue_records(const std::string& where, const Array& records) {
    for (const auto& [id, role] : cue_record_uses(records)) cue(where, Id(id), Id(role));
  }
  // Shared by the pages of events and the journey pages of characters. Empty choice pointers are
  // passed over, and the choice's id goes into the place so that a wrong icon can be found on a
  // page with several choices.
  void add_node(const std::string& where, const EventNode& node) {
    picture(where, node.illustration);
    for (const EventChoiceRef& choice : node.choices)
      if (choice) picture(where + " choice " + choice->id.str(), choice->icon_path);
    cue_records(where, node.sounds);
    // Ambience is the use that asks for a loop; the page's other sounds go through cue_records,
    // which leaves loop false.
    cue(where + " ambience", node.ambience_cue, Id(), true);
  }
  // The casts are separate tests, not an else-if chain, so a definition is searched under each
  // type it matches, derived classes included. A new definition type that names pictures or cues
  // needs its own branch here, or its files go unchecked.
  void add_definition(const ContentDefinition& definition) {
    const std::string where = definition.id.str();
    picture(where + " icon", definition.icon_path);
    if (auto* enemy = dynamic_cast<const EnemyDefinition*>(&definition)) {
      picture(where + " illustration", enemy->illustration);
      cue(where + " hit", enemy->hit_sound, enemy->hit_sound_role);
      cue(where + " death", enemy->death_sound);
    }
    if (auto* consumable = dynamic_cast<const ConsumableDefinition*>(&definition))
      cue(where + " use", consumable->use_sound, consumable->use_sound_role);
    if (auto* character = dynamic_cast<const CharacterDefinition*>(&definition)) {
      picture(where + " portrait", character->portrait_path);
      for (const auto& [key, node] : character->journey_nodes)
        if (node) add_node(where + " " + key.str(), *node);
    }
    if (auto* merchant = dynamic_cast<const MerchantDefinition*>(&definition))
      picture(where + " portrait", merchant->portrait_path);
    if (auto* event = dynamic_cast<const EventDefinition*>(&definition))
      for (const auto& [key, node] : event->nodes)
        if (node) add_node(where + " " + key.str(), *node);
    if (auto* region = dynamic_cast<const RegionDefinition*>(&definition)) add_region(where, *region);
  }
  // The region's own pictures and footstep are labelled with the region's id; what a location
  // names also carries the location's key, as in "region.asset_probe road ambience".
  void add_region(const std::string& where, const RegionDefinition& region) {
    picture(where, region.illustration);
    picture(where + " victory", region.victory_illustration);
    picture(where + " defeat", region.defeat_illustration);
    cue(where + " footstep", region.footstep_sound);
    for (const auto& [key, location] : region.locations) {
      if (!location) continue;
      const std::string at = where + " " + key.str();
      picture(at, location->illustration);
      cue(at + " footstep", location->footstep_sound);
      cue_records(at, location->sound_entries);
      cue(at + " ambience", location->ambience_cue, Id(), true);
    }
  }

  std::vector<std::pair<std::string, std::string>> pictures_;
  std::vector<Cue> cues_;
};

// Each picture that is not there and each cue that the audio catalog lacks, or
// holds as the other kind, or without the named role, with where content names it.
std::vector<std::string> content_asset_faults(const ContentRegistry& registry) {
  // The catalog is read once and serves every cue. Picture faults come before cue faults, each
  // prefixed with its place, and an empty result means that all the names resolve.
  ContentAssetUses uses(registry);
  std::map<std::string, CatalogCue> cues = catalog_cues(read_asset_json(AUDIO_CATALOG));
  std::vector<std::string> faults;
  for (const auto& [where, path] : uses.pictures())
    if (std::string fault = asset_fault(path); !fault.empty())
      faults.push_back(where + ": " + path + " " + fault);
  for (const ContentAssetUses::Cue& use : uses.cues())
    if (std::string fault = cue_fault(cues, use.id, use.role, use.loop); !fault.empty())
      faults.push_back(use.where + ": " + fault);
  return faults;
}

TEST(ShippedContent, NamesOnlyPicturesAndSoundsThatExist) {
  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  // Loading problems stop the test here, since a registry that did not load in full would leave
  // names out of the check below.
  ASSERT_THAT(registry.load_manifest("content/catalog.json", table), IsEmpty());
  EXPECT_THAT(content_asset_faults(registry), IsEmpty());
}

// The walk over content finds what a definition names wrongly, wherever it sits.
TEST(ShippedContent, ReportsEachWrongPictureOrCueWithItsPlace) {
  std::vector<std::unique_ptr<ContentDefinition>> definitions;
  auto enemy = std::make_unique<EnemyDefinition>();
  enemy->id = Id("enemy.asset_probe");
  // A picture that exists, named beside one that does not: the expected list has no line for this
  // icon, so it also shows that a good path is not reported.
  enemy->icon_path = "assets/ui/icons/boss.png";
  enemy->illustration = "assets/illustrations/enemies/no_such_enemy.webp";
  enemy->hit_sound = Id("journey.object_contact");
  // The cue itself is in the catalog, with a variant of role "wood", so the fault found must be
  // the role and not the cue.
  enemy->hit_sound_role = Id("glass");
  definitions.push_back(std::move(enemy));
  auto potion = std::make_unique<ConsumableDefinition>();
  potion->id = Id("item.asset_probe");
  // Refused from its text alone because it does not begin with "assets/", so the message is
  // "outside assets/" and not "missing".
  potion->icon_path = "../outside.png";
  potion->use_sound = Id("journey.object_contact");
  // A cue and role that the catalog holds together; the potion's only expected fault is its icon.
  potion->use_sound_role = Id("wood");
  definitions.push_back(std::move(potion));
  auto region = std::make_unique<RegionDefinition>();
  region->id = Id("region.asset_probe");
  auto location = std::make_shared<RegionLocation>();
  // A one-shot sound placed where a loop is wanted. cue_fault compares the kind before the role,
  // so the message speaks of the loop.
  location->ambience_cue = Id("ui.confirm");
  location->sound_entries.push_back(SoundCue::make(Id("magic.no_such_spell")));
  // The key "road" becomes part of the place in both of the location's faults.
  region->locations.emplace(Id("road"), location);
  definitions.push_back(std::move(region));
  ContentRegistry registry;
  registry.commit(std::move(definitions));
  // The match ignores order but must be exact: a sixth fault, such as one for the region's empty
  // pictures or footstep, would fail the test just as a missing one would.
  EXPECT_THAT(content_asset_faults(registry),
              ::testing::UnorderedElementsAre(
                  "enemy.asset_probe illustration: assets/illustrations/enemies/no_such_enemy.webp missing",
                  "enemy.asset_probe hit: journey.object_contact has no variant of role glass",
                  "item.asset_probe icon: ../outside.png outside assets/",
                  "region.asset_probe road ambience: ui.confirm is not an ambience loop",
                  "region.asset_probe road: no sound magic.no_such_spell"));
}

}  // namespace
}  // namespace wf
