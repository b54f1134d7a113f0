// The catalog load at start-up: creating 2,000 definitions (stories and region
// locations read from their manuscripts), checking each, the reference and
// cross-kind checks and the production rules, up to the commit. The catalog,
// its manuscripts and the classes are generated into a temporary folder once.
//
// Beside it, the shipped catalog as the game loads it at start-up, its sounds
// checked against the audio catalog: as the families land it is the load at
// full content (its counters say how many talents and recipes it holds).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/status_definition.h"
#include "model/definitions/story_event_definition.h"
#include "model/values/build_tags.h"
#include "platform/resource_root.h"
#include "platform/value_json.h"
#include "presentation/audio_catalog.h"

namespace wf {
namespace {

using Quality = ContentDefinition::Quality;

// How many of each kind; 2,000 in all.
constexpr int TALENTS = 783, RECIPES = 30, SEEKERS = 10, ACTIONS = 300, AUXILIARY_EVERY = 5, ENEMIES = 250,
              PHASE_EVERY = 5, EQUIPMENT = 150, CONSUMABLES = 100, STORIES = 300, STATUSES = 50, REGIONS = 10,
              LOCATIONS = 5, MERCHANTS = 8, COURTYARDS = 1, CHARACTERS = 10;

// Zero-pads the index to four digits, so id_of("talent", 7) gives "talent.b0007". Definitions take
// their own ids from here and refer to each other through the same call, so a reference resolves
// as long as its index stays below the count of that family.
std::string id_of(const char* family, int i) {
  return fmt::format("{}.b{:04d}", family, i);
}
// Wraps the index around the tag vocabulary, so any non-negative i gives a valid tag, and two
// indices a whole vocabulary apart give the same one. BenchRecipe relies on that to find materials
// that match its product.
Id tag_of(int i) {
  return BuildTags::tag_labels()[i % BuildTags::tag_labels().size()].first;
}
// Relative to the resource folder: Generated writes the manuscript under its root at this path,
// and BenchStory reads it back by the same path, so the two cannot drift apart.
std::string story_path(int i) {
  return fmt::format("content/bench/stories/story_{:04d}.md", i);
}
std::string locations_path(int i) {
  return fmt::format("content/bench/regions/region_{:04d}.md", i);
}

// Sets the two fields that the generated kinds have in common. Each constructor calls it first
// with its own family name, which has to match the one other definitions pass to id_of when they
// refer to it.
void named(ContentDefinition& d, const char* family, int i) {
  d.id = id_of(family, i);
  d.display_name = fmt::format("测试{}", i);
}

// Talents 0..TALENTS-1; the last RECIPES are UR products of the recipes, the
// first SEEKERS are search entries.
struct BenchTalent : ContentDefinition {
  explicit BenchTalent(int i) {
    named(*this, "talent", i);
    kind = Kind::TALENT;
    // With 783 talents and 30 recipes, the products are talents 753 to 782, and recipe i makes
    // talent 753 + i.
    bool product = i >= TALENTS - RECIPES;
    // The product test comes first, then the search entries; the remaining talents cycle through
    // the first three quality values by index.
    quality = product ? Quality::UR : i < SEEKERS ? Quality::R : static_cast<Quality>(i % 3);
    tags = {tag_of(i)};
    // Every fourth talent carries a second tag, three places further on in the vocabulary. The
    // first tag stays the one derived from i, which is what the recipes match on.
    if (i % 4 == 0) tags.push_back(tag_of(i + 3));
    is_search_source = i < SEEKERS;
    // Spreads the talents over the 50 statuses, so talent 120 refers to status 20. This gives the
    // reference check one link per talent to follow.
    references = {Id(id_of("status", i % STATUSES))};
  }
};

// Recipe i joins two lower talents into product 753 + i. The materials are found by arithmetic on
// the tag cycle, without looking at the talents themselves, so a change to how BenchTalent picks
// its first tag must be matched here.
struct BenchRecipe : RecipeDefinition {
  explicit BenchRecipe(int i) {
    named(*this, "recipe", i);
    const int tag_count = static_cast<int>(BuildTags::tag_labels().size());
    const int product = TALENTS - RECIPES + i;
    // Two plain talents whose first tag is the product's: talents a tag count apart share it.
    int first = product % tag_count;
    while (first < SEEKERS) first += tag_count;
    // The loop above has moved past the search entries, which are not plain talents. If the
    // vocabulary held 12 tags, product 753 would start at 753 % 12 = 9, step to 21 because 9 is
    // below SEEKERS, and take talents 21 and 33 as materials.
    materials = {Id(id_of("talent", first)), Id(id_of("talent", first + tag_count))};
    product_id = id_of("talent", product);
    // Asks for the tag that the product and both materials share as their first.
    requirements = {RecipeRequirement::tag_count(tag_of(product), 3)};
  }
};

struct BenchAction : ActionDefinition {
  explicit BenchAction(int i) {
    named(*this, "action", i);
    // Multiples of five are auxiliary; active_action and the enemies' passive actions depend on
    // this spacing. The others cycle through the first four category values.
    category = i % AUXILIARY_EVERY == 0 ? Category::AUXILIARY : static_cast<Category>(i % 4);
    mp_cost = i % 7;
    cooldown_turns = i % 3;
  }
};

// Maps any non-negative index to an action whose number is not a multiple of five, stepping to the
// next one when it is. The step cannot leave the range: the highest multiple below 300 is 295,
// which gives 296. Neighbouring inputs can meet, as 5 and 6 both give 6.
int active_action(int i) {
  int a = i % ACTIONS;
  return a % AUXILIARY_EVERY == 0 ? a + 1 : a;
}

// Every PHASE_EVERY-th enemy turns into the next one, which keeps its encounter.
struct BenchEnemy : EnemyDefinition {
  explicit BenchEnemy(int i) {
    named(*this, "enemy", i);
    base_stats = {{"hp_max", 100.0 + i}, {"mp_max", 20}, {"atk", 10}, {"armor", 3}};
    level = 1 + i % 9;
    // The first ten enemies are the bosses, one for each region, since BenchRegion takes enemy i
    // as its boss. Code that wants ordinary enemies therefore starts counting at REGIONS.
    rank = i < REGIONS ? Rank::BOSS : Rank::WEAK;
    actions = {Id(id_of("action", active_action(i))), Id(id_of("action", active_action(i + 7)))};
    // Multiplying by AUXILIARY_EVERY lands on a multiple of five, and so on an auxiliary action.
    // The wrap keeps this true because 300 is itself a multiple of five: enemy 61 gives 305 % 300
    // = 5.
    passive_actions = {Id(id_of("action", (i * AUXILIARY_EVERY) % ACTIONS))};
    // Links phases in pairs: enemy 1 turns into enemy 2, and enemy 2 names enemy 1 as its
    // encounter. The two conditions have to stay in step, or one half of a pair would point to an
    // enemy that does not point back. The bound keeps the last enemy from naming one past the end.
    if (i % PHASE_EVERY == 1 && i + 1 < ENEMIES) next_phase_id = id_of("enemy", i + 1);
    if (i % PHASE_EVERY == 2) encounter_id = id_of("enemy", i - 1);
    reward_items = {{Id(id_of("item", i % EQUIPMENT)), 1}};
  }
};

// Shop fields shared by equipment and consumables. The price rises with the index, the stock runs
// from 1 to 3, and the modulo keeps the cast within the defined item qualities.
void shop_listed(ItemDefinition& item, int i) {
  item.shop_price = 50 + i;
  item.shop_stock = 1 + i % 3;
  item.item_quality = static_cast<ItemQuality>(i % ITEM_QUALITY_COUNT);
}

struct BenchEquipment : EquipmentDefinition {
  explicit BenchEquipment(int i) {
    named(*this, "item", i);
    shop_listed(*this, i);
    // Mixes flat and percentage modifiers, with the attack bonus running from 5 to 14 by index.
    stat_modifiers = {ValueModifier::flat("atk", 5 + i % 10),
                      ValueModifier::pool_increase("hp_max", 0.05, "attribute"),
                      ValueModifier::flat("armor", 2)};
  }
};

struct BenchConsumable : ConsumableDefinition {
  explicit BenchConsumable(int i) {
    named(*this, "consumable", i);
    shop_listed(*this, i);
    recovery_resources = {"hp"};
  }
};

// Stories are read from their manuscripts and offered at one location.
struct BenchStory : StoryEventDefinition {
  explicit BenchStory(int i) {
    named(*this, "story", i);
    // The manuscript has to be read before the line that uses nodes.begin(), because the nodes
    // come from it and that line needs at least one.
    load_manuscript(story_path(i));
    // Matches the headings loc_0 to loc_4 that Generated writes into every region's manuscript.
    // Changing the name on one side alone would leave the stories without their location.
    location_ids = {Id(fmt::format("loc_{}", i % LOCATIONS))};
    // Gives the first node a fight against an ordinary enemy. The sum stays between 10 and 249, so
    // story 245 meets enemy 10 + 5 = 15 and no story meets a region's boss.
    nodes.begin()->second->enemy_id = id_of("enemy", REGIONS + i % (ENEMIES - REGIONS));
  }
};

struct BenchStatus : StatusDefinition {
  explicit BenchStatus(int i) {
    named(*this, "status", i);
    duration = 1 + i % 4;
  }
};

// The event through which a merchant is met: shop i leads to merchant i, and both kinds use the
// MERCHANTS count, so the pairs are complete.
struct BenchMerchantEvent : EventDefinition {
  explicit BenchMerchantEvent(int i) {
    named(*this, "shop", i);
    // The node must be stored first, since the next line reaches through the entry to set its
    // merchant.
    nodes[entry_node] = EventNode::make("商人招手。");
    nodes[entry_node]->merchant_id = id_of("merchant", i);
  }
};

struct BenchMerchant : MerchantDefinition {
  explicit BenchMerchant(int i) {
    named(*this, "merchant", i);
    portrait_path = "assets/portraits/merchant.png";
    // Each merchant gets its own run of ten items: merchant 7 sells items 70 to 79. The modulo
    // matters only if there are more than 15 merchants.
    for (int k = 0; k < 10; ++k) fixed_items.push_back(id_of("item", (i * 10 + k) % EQUIPMENT));
    stock_items_by_stage = {{2, {Id(id_of("consumable", i))}}};
    for (int k = 0; k < 5; ++k)
      offers.emplace_back(Id(fmt::format("offer.{}", k)), Id(id_of("consumable", (i * 5 + k) % CONSUMABLES)),
                          40, 2);
  }
};

// Region locations come from their manuscripts; each region offers a tenth of the stories.
struct BenchRegion : RegionDefinition {
  explicit BenchRegion(int i) {
    named(*this, "region", i);
    // Fills the locations from the file Generated wrote for this region; the stories' location ids
    // refer to the names in it.
    read_locations(locations_path(i));
    boss_id = id_of("enemy", i);
    roadside_experience_enemy_id = id_of("enemy", REGIONS + i);
    for (int k = 0; k < MERCHANTS; ++k) merchant_event_ids.push_back(id_of("shop", k));
    // Steps by the number of regions, so region 3 takes stories 3, 13 and so on up to 293, and
    // each story belongs to exactly one region. As ten is a multiple of five, the stories of one
    // region all name the same location.
    for (int k = i; k < STORIES; k += REGIONS) events.push_back(id_of("story", k));
    // Chains the regions in order; the last one leaves next_region as it was.
    if (i + 1 < REGIONS) next_region = id_of("region", i + 1);
  }
};

struct BenchCourtyard : CourtyardDefinition {
  explicit BenchCourtyard(int i) {
    named(*this, "courtyard", i);
    // Enemies 10 to 29, just past the bosses.
    for (int k = 0; k < 20; ++k) enemies.push_back(id_of("enemy", REGIONS + k));
  }
};

struct BenchCharacter : CharacterDefinition {
  explicit BenchCharacter(int i) {
    named(*this, "character", i);
    base_stats = {{"hp_max", 300}, {"mp_max", 50}, {"atk", 20}};
    primary_attribute = "strength";
    for (int k = 0; k < 4; ++k) starting_actions.push_back(id_of("action", active_action(i * 4 + k)));
    // Copies the list, so it has to follow the loop that fills it.
    starting_loadout = starting_actions;
    starting_items = {StartingItem(id_of("item", i), 1, true), StartingItem(id_of("consumable", i), 3)};
    innate_modifiers = {ValueModifier::pool_increase("hp_max", 0.1, "attribute")};
    starting_region = id_of("region", 0);
    courtyard_id = id_of("courtyard", 0);
    opening_search = true;
    // Skips the search entries, so character 0 opens with talent 10.
    opening_talents = {Id(id_of("talent", SEEKERS + i))};
  }
};

// One row per family: the name goes into the script entries, the count bounds the loop in
// Generated, and add registers one definition. A new kind needs a row here as well as its class.
struct Kinds {
  const char* name;
  int count;
  void (*add)(DefinitionTable&, const std::string&, int);
};

// Gives each class the same plain function signature, so that KINDS can hold them side by side
// although add takes the class as a template argument.
template <class T>
void add_row(DefinitionTable& table, const std::string& entry, int i) {
  table.add<T>(entry, i);
}

const Kinds KINDS[] = {
    {"talent", TALENTS, add_row<BenchTalent>},
    {"recipe", RECIPES, add_row<BenchRecipe>},
    {"action", ACTIONS, add_row<BenchAction>},
    {"enemy", ENEMIES, add_row<BenchEnemy>},
    {"item", EQUIPMENT, add_row<BenchEquipment>},
    {"consumable", CONSUMABLES, add_row<BenchConsumable>},
    {"story", STORIES, add_row<BenchStory>},
    {"status", STATUSES, add_row<BenchStatus>},
    {"shop", MERCHANTS, add_row<BenchMerchantEvent>},
    {"merchant", MERCHANTS, add_row<BenchMerchant>},
    {"region", REGIONS, add_row<BenchRegion>},
    {"courtyard", COURTYARDS, add_row<BenchCourtyard>},
    {"character", CHARACTERS, add_row<BenchCharacter>},
};

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read straight afterwards.
void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The generated resource folder, removed at exit.
struct Generated {
  std::string root;
  DefinitionTable table;
  // Number of entries listed in the manifest, which BM_CatalogLoad compares with the number of
  // definitions committed.
  size_t definitions = 0;

  Generated() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wf-catalog-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the name
    // it makes keeps parallel runs apart.
    root = mkdtemp(pattern.data());
    Array scripts;
    for (const Kinds& kind : KINDS) {
      for (int i = 0; i < kind.count; ++i) {
        std::string entry = fmt::format("bench/{}_{:04d}", kind.name, i);
        kind.add(table, entry, i);
        // The same entry goes into the table and the manifest, since it is the key that links a
        // listed script to its class.
        scripts.push_back(entry);
      }
    }
    // Has to be taken before the array is moved into the manifest below.
    definitions = scripts.size();
    write(std::filesystem::path(root) / "content/catalog.json",
          to_json_text(Dict{{"profile", "production"}, {"scripts", std::move(scripts)}}));
    // Three short pages per story, each with an illustration, a sound and two lines of text. In
    // the format string, 0 is the page and 1 the story.
    for (int i = 0; i < STORIES; ++i) {
      std::string text;
      for (int page = 0; page < 3; ++page)
        text += fmt::format(
            "## page_{0} | 第{0}页\n<!-- illustration: assets/illustrations/story_{1}.png -->\n"
            "<!-- sound: page_turn -->\n山路蜿蜒，{1}号旅人停下脚步。\n远处传来钟声。\n\n",
            page, i);
      write(std::filesystem::path(root) / story_path(i), text);
    }
    for (int i = 0; i < REGIONS; ++i) {
      std::string text;
      for (int k = 0; k < LOCATIONS; ++k)
        text += fmt::format("## loc_{0} | 地点{0}\n<!-- ambience: wind_low -4 -->\n这里风很大。\n\n", k);
      write(std::filesystem::path(root) / locations_path(i), text);
    }
  }
  ~Generated() { std::filesystem::remove_all(root); }
};

// The folder and table are made before the loop, so generating them is not timed. Each iteration
// loads into a new registry, and destroying that registry is part of the measured time.
void BM_CatalogLoad(benchmark::State& state) {
  const Generated generated;
  for (auto _ : state) {
    ContentRegistry registry;
    std::vector<std::string> messages =
        registry.load_manifest("content/catalog.json", generated.table, generated.root);
    // Comparing the sizes also catches a load that reports no message but commits fewer
    // definitions than were listed.
    if (!messages.empty() || registry.size() != generated.definitions) {
      state.SkipWithError(messages.empty() ? "not all committed" : messages.front().c_str());
      break;
    }
    benchmark::DoNotOptimize(registry);
  }
  state.counters["definitions"] = static_cast<double>(generated.definitions);
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);


void BM_ShippedCatalogLoad(benchmark::State& state) {
  DefinitionTable table;
  register_content(table);
  AudioCatalog sounds;
  // A sound catalog with problems ends the benchmark before the loop, so that no time is reported
  // for it.
  if (std::vector<std::string> problems = sounds.load(); !problems.empty()) {
    state.SkipWithError(problems.front().c_str());
    return;
  }
  // Kept outside the loop because each registry dies with its iteration; the counters show the
  // figures of the last successful load.
  size_t definitions = 0, talents = 0, recipes = 0;
  for (auto _ : state) {
    ContentRegistry registry;
    std::vector<std::string> messages = registry.load_manifest("content/catalog.json", table, resource_root(), &sounds);
    if (!messages.empty()) {
      state.SkipWithError(messages.front().c_str());
      break;
    }
    definitions = registry.size();
    talents = registry.by_kind(ContentDefinition::Kind::TALENT).size();
    recipes = registry.by_kind(ContentDefinition::Kind::RECIPE).size();
    benchmark::DoNotOptimize(registry);
  }
  state.counters["definitions"] = static_cast<double>(definitions);
  state.counters["talents"] = static_cast<double>(talents);
  state.counters["recipes"] = static_cast<double>(recipes);
}
BENCHMARK(BM_ShippedCatalogLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
