/*
 * Loads small fixture catalogs into a ContentRegistry and compares the messages that come back,
 * word for word and in order. A manifest lists script paths, a DefinitionTable turns them into
 * definitions, and the registry checks these and commits the set when there is nothing to report.
 * Most rules are covered by rows of one table that run through the load() helper. The later tests
 * call the registry directly, for malformed or oversized input, for what stays committed after a
 * failure, and for loads with another table, resource root or audio catalog.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/catalog_fixtures.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/event_definition.h"
#include "platform/resource_root.h"
#include "presentation/audio_catalog.h"
#include "test_dir.h"

namespace wf {
namespace {

using fixtures::fixture_catalog;
using Messages = std::vector<std::string>;

// Built by the lambda on the first call and then shared as const, so the fixtures are registered
// once and the loads in one run draw on the same table.
const DefinitionTable& table() {
  static const DefinitionTable made = [] {
    DefinitionTable t;
    fixtures::add_catalog_fixtures(t);
    return t;
  }();
  return made;
}

// Uses a fresh registry on each call, so definitions from one catalog cannot hide or cause a
// problem in the next.
Messages load(const std::string& file) {
  ContentRegistry registry;
  Messages messages = registry.load_manifest(fixture_catalog(file), table());
  // Messages and committed content exclude each other: one problem is enough to keep the whole
  // catalog out, valid entries included. The check sits in the helper so that the table's rows
  // test it as well.
  if (!messages.empty()) {
    EXPECT_EQ(registry.size(), 0u) << file << ": committed despite messages";
  }
  return messages;
}

// Pairs a fixture name, without its ".json", with the complete list of messages expected from it.
// Lists are compared as vectors, so order and repeats count.
struct CatalogCase {
  const char* file;
  Messages messages;
};

// Adjacent string literals join into one message, so a comma left out between two messages merges
// them without a compile error. Repeats are deliberate: production_foreign_requirement expects the
// same text twice, while the missing_references row expects one line per definition and id. The
// double space in "invalid pool  for atk" is where an empty pool name is printed. Many messages
// open with the script path and then the id in brackets; others name the id after the rule text. A
// new check that also fires on one of these fixtures changes its row, even when the row is about
// another rule.
const CatalogCase CASES[] = {
    {"instantiate",
     {"Cannot instantiate definition: catalog/unregistered", "Cannot instantiate definition: 42",
      "Cannot instantiate definition: catalog/throwing_constructor (Fixture constructor failed)"}},
    {"own_messages",
     {"catalog/nameless [talent.nameless]: Missing display name: talent.nameless",
      "catalog/charming_enemy [enemy.charming]: Unregistered calculation target: charm",
      "catalog/broken_manuscript [event.broken]: Cannot open event manuscript: manuscripts/absent.md",
      "catalog/fragile [talent.fragile]: Fragile validation: talent.fragile",
      "catalog/fragile [talent.fragile]: Fragile references: talent.fragile"}},
    {"base_classes",
     {"Character must extend CharacterDefinition: bare.character",
      "Action must extend ActionDefinition: catalog/bare_action",
      "Equipment must extend EquipmentDefinition: bare.equipment",
      "Consumable must extend ConsumableDefinition: catalog/bare_consumable",
      "Enemy must extend EnemyDefinition: bare.enemy", "Event must extend EventDefinition: bare.event",
      "Region must extend RegionDefinition: bare.region", "Recipe must extend RecipeDefinition: bare.recipe",
      "Status must extend StatusDefinition: bare.status",
      "Merchant must extend MerchantDefinition: bare.merchant",
      "Courtyard must extend CourtyardDefinition: bare.courtyard"}},
    {"unknown_tags",
     {"catalog/odd_tags [talent.odd]: unknown tag fire", "catalog/odd_tags [talent.odd]: unknown tag ice"}},
    {"terms",
     {"catalog/bad_terms [item.cursed]: unknown attribute charm",
      "catalog/bad_terms [item.cursed]: nonfinite value for atk",
      "catalog/bad_terms [item.cursed]: invalid pool  for atk",
      "catalog/bad_terms [item.cursed]: invalid pool growth for atk",
      "catalog/bad_innate [character.cursed]: invalid pool bogus for hp_max",
      "catalog/bad_growth [talent.cursed_growth]: unknown attribute charm"}},
    // The later definition and its entry take the earlier one's place.
    {"duplicate",
     {"Duplicate content ID: talent.dup", "catalog/dup_second [talent.dup]: missing reference talent.gone",
      "catalog/missing_ref [talent.needy]: missing reference talent.gone_too"}},
    // Once per definition and id; the cross-kind checks stay silent about them.
    {"missing_references",
     {"catalog/scroll_missing [scroll.lost]: missing reference action.gone",
      "catalog/character_missing [character.lost]: missing reference action.gone",
      "catalog/character_missing [character.lost]: missing reference region.gone"}},
    {"scroll_action", {"Scroll must teach an action: scroll.odd / talent.plain"}},
    // Fact kinds, react and terms of any kind, checked as the definition is taken.
    {"listening",
     {"catalog/odd_facts [talent.odd_facts]: unknown fact kind damage_delt",
      "catalog/deaf [talent.deaf]: react requires listened_facts: talent.deaf",
      "catalog/status_terms [status.armour]: unknown attribute armour"}},
    {"typed_references",
     {"catalog/typed_references [talent.typed]: talent.plain is not a status",
      "catalog/typed_references [talent.typed]: enemy.wolf is not a talent",
      "catalog/typed_references [talent.typed]: action.strike is not a enemy"}},
    // Text files are read before any definition; each problem names file and line.
    // A row binds its text as it is made; its typed references are checked by kind;
    // effects shown in a circle are refused.
    {"row_texts",
     {"status.catalog.unbound [status.catalog.unbound]: tests/fixtures/catalogs/row_texts/statuses.md:4: "
      "{amont} is not bound by the row of status.catalog.unbound",
      "status.catalog.unbound [status.catalog.unbound]: tests/fixtures/catalogs/row_texts/statuses.md:3: "
      "the text of status.catalog.unbound does not show {amount}",
      "status.catalog.unbound [status.catalog.unbound]: missing reference status.catalog.missing",
      "status.catalog.echo_a [status.catalog.echo_a]: the effects it shows lead back to its own: "
      "status.catalog.echo_b",
      "status.catalog.echo_b [status.catalog.echo_b]: the effects it shows lead back to its own: "
      "status.catalog.echo_a",
      "status.catalog.typed [status.catalog.typed]: talent.plain is not a status"}},
    {"texts",
     {"tests/fixtures/catalogs/texts/broken.md:3: malformed entry header: ## talent.plain",
      "tests/fixtures/catalogs/texts/broken.md:6: a \"{\" without its \"}\"",
      "tests/fixtures/catalogs/texts/broken.md:8: duplicate text for talent.plain2 (first at "
      "tests/fixtures/catalogs/texts/broken.md:5)",
      "Cannot read text file: tests/fixtures/catalogs/texts/absent.md",
      "tests/fixtures/catalogs/texts/broken.md:5: text for unknown id talent.plain2"}},
    // Every reference field, named by its definition, whatever the field.
    {"reference_kinds",
     {"catalog/enemy_odd_drops [enemy.odd_drops]: talent.plain is not a item",
      "catalog/region_odd_stories [region.odd_stories]: item.sword is not a event",
      "catalog/region_odd_stories [region.odd_stories]: talent.plain is not a region",
      "catalog/character_odd_talents [character.odd_talents]: action.strike is not a talent"}},
    {"journey_entries", {"Journey entries must be events: talent.journey / talent.plain"}},
    {"granted_actions", {"Granted content must be an action: talent.grants / talent.plain"}},
    {"recipe_talents",
     {"Recipe requires talent definitions: recipe.odd / action.strike",
      "Recipe requires talent definitions: recipe.odd / item.sword",
      "Recipe requires talent definitions: recipe.odd / enemy.wolf"}},
    {"character_kinds",
     {"Character courtyard must reference a courtyard: character.odd",
      "catalog/character_odd [character.odd]: initial action is not an action: talent.plain",
      "catalog/character_odd [character.odd]: initial action is not an action: item.sword",
      "catalog/character_odd [character.odd]: initial action is not an action: enemy.wolf",
      "catalog/character_odd [character.odd]: starting_region must be a region",
      "Starting item must be an item definition: character.odd"}},
    {"enemy_forms",
     {"Enemy form must reference an enemy: enemy.odd_forms / talent.plain",
      "Enemy form must reference an enemy: enemy.odd_forms / action.strike"}},
    // Every form whose chain reaches the loop, the loop's members included.
    {"phase_cycle",
     {"Enemy phase cycle: enemy.cycle_a", "Enemy phase cycle: enemy.cycle_b",
      "Enemy phase cycle: enemy.cycle_c"}},
    {"phase_identity",
     {"Enemy phase must retain encounter identity: enemy.ident_a / enemy.ident_c",
      "Enemy phase must retain encounter identity: enemy.ident_b / enemy.ident_c"}},
    {"enemy_actions",
     {"Enemy action must be an action definition: enemy.odd_actions / talent.plain",
      "Enemy passive actions must be auxiliary, active actions must not: enemy.odd_actions / action.aid",
      "Enemy passive actions must be auxiliary, active actions must not: enemy.odd_actions / action.strike"}},
    {"courtyard_floors", {"Courtyard floor must reference an enemy: courtyard.odd / talent.plain"}},
    {"region_merchants",
     {"Region merchant pool must reference a merchant entry: region.merchants / event.road",
      "Region merchant pool must reference a merchant entry: region.merchants / talent.plain"}},
    {"region_roadside",
     {"Roadside experience must reference a rewarding weak enemy: region.roadside_talent",
      "Roadside experience must reference a rewarding weak enemy: region.roadside_boss",
      "Roadside experience must reference a rewarding weak enemy: region.roadside_novice"}},
    {"region_boss", {"Region Boss must be an enemy: region.odd_boss"}},
    {"region_events",
     {"Region entries must be events: region.odd_events / talent.plain",
      "Event location is outside its region: region.odd_events / event.road / gate"}},
    {"merchant_stock",
     {"Merchant fixed item requires a configured shop listing: merchant.odd / item.stone",
      "Merchant fixed item requires a configured shop listing: merchant.odd / talent.plain",
      "Merchant stock must contain items: merchant.odd / offer.odd"}},
    {"event_nodes",
     {"Event preview must reference an enemy: event.odd",
      "Event merchant must be a merchant definition: event.odd"}},
    {"presentation",
     {"catalog/action_kazoo [action.kazoo]: Unknown action sound profile: kazoo",
      "catalog/event_unclosed [event.unclosed] page prize: Unclosed narrative markup: "
      "你得到了[reward]一枚铜钱。",
      "catalog/region_mismatched [region.mismatched] page gate: Mismatched narrative markup: [/item]"}},
    {"production_untagged_product",
     {"catalog/makes_untagged [recipe.makes_untagged]: recipe product must have a talent tag"}},
    {"production_foreign_material",
     {"catalog/foreign_material [recipe.foreign_material]: material talent.plain must share product tag "
      "magic",
      "catalog/foreign_material [recipe.foreign_material]: material talent.travel_sr must share product tag "
      "magic"}},
    {"production_foreign_requirement",
     {"catalog/foreign_requirement [recipe.foreign_requirement]: tag requirement must use product tag magic",
      "catalog/foreign_requirement [recipe.foreign_requirement]: tag requirement must use product tag "
      "magic"}},
    // A talent listing a tag twice counts once; undrawable talents not at all.
    {"production_coverage",
     {"catalog/seeker [talent.seeker]: tag luck requires 3 distinct drawable talents"}},
    // Opening, rival and duel talents and recipe products need no recipe.
    {"production_high_quality", {"catalog/ur_orphan [talent.ur_orphan]: high-quality talent has no recipe"}},
    // Disabled and undrawable entries do not count.
    {"production_opening_search",
     {"catalog/searcher [character.searcher]: opening_search requires 3 distinct R entry talents"}},
    // The production rules run only on an otherwise clean catalog.
    {"production_after_errors",
     {"catalog/nameless [talent.nameless]: Missing display name: talent.nameless"}},
};

// A fixture that yields an extra message fails just as one that yields too few, so a row also
// shows that the other rules stay silent on it. The file name is streamed because the loop would
// otherwise not tell which row failed.
TEST(CatalogLoad, EachRuleGivesExactlyItsMessages) {
  for (const CatalogCase& c : CASES) EXPECT_EQ(load(std::string(c.file) + ".json"), c.messages) << c.file;
}

TEST(CatalogLoad, UnusableManifestGivesOneMessage) {
  // Four different faults, from a file that does not exist to JSON of the wrong shape, share one
  // message that gives the path and no cause.
  for (const char* file :
       {"no_scripts.json", "scripts_not_list.json", "top_level_list.json", "absent.json"}) {
    // The message repeats the path exactly as it was handed to load_manifest, so the expected text
    // is built from the same helper that load() uses.
    const std::string path = fixture_catalog(file);
    EXPECT_EQ(load(file), Messages{"Invalid manifest: " + path}) << file;
  }
  // Broken JSON says where the parser stopped.
  const Messages broken = load("not_json.json");
  // Must hold before broken[0] is read; an empty list would make that access undefined.
  ASSERT_EQ(broken.size(), 1u);
  // Only the start is compared, up to the byte position, because what follows is the parser's own
  // wording.
  EXPECT_TRUE(
      broken[0].starts_with("Invalid manifest: " + fixture_catalog("not_json.json") + " (at byte 32: "))
      << broken[0];
}

// A second "profile" would skip the production rules, a second "scripts"
// would empty the catalog: both are refused by name.
TEST(CatalogLoad, DuplicateManifestKeysAreRefused) {
  // With the last key winning, the profile would be "casual" and ur_orphan, which the production
  // rules refuse for having no recipe, would no longer be held to them.
  const char* production_skipped =
      R"({"profile": "production", "scripts": ["catalog/ur_orphan"], "profile": "casual"})";
  // Here the later empty list would win and hide the unregistered script. The expected result has
  // no "Cannot instantiate" line, so the refusal comes before the scripts are turned into
  // definitions.
  const char* scripts_emptied = R"({"scripts": ["catalog/unregistered"], "scripts": []})";
  // The position is that of the repeated key, not the first one: counting from one, byte 69 is the
  // closing quote of the second "profile". In the other text the second "scripts" ends at byte 47
  // in the same way.
  EXPECT_EQ(ContentRegistry().load_manifest_text(production_skipped, "c.json", table()),
            Messages{R"(Invalid manifest: c.json (at byte 69: duplicate key "profile"))"});
  EXPECT_EQ(ContentRegistry().load_manifest_text(scripts_emptied, "c.json", table()),
            Messages{R"(Invalid manifest: c.json (at byte 47: duplicate key "scripts"))"});
}

// A huge broken catalog stops with one message instead of taking the memory
// of millions; a file beyond the size cap is not even read whole.
TEST(CatalogLoad, SizeAndMessageCountAreCapped) {
  // Taken from the registry rather than written as a number, so the test follows a change of the
  // limit.
  const size_t cap = ContentRegistry::MAX_CATALOG_MESSAGES;
  // Builds a manifest with the given number of unusable entries and one good entry at the end. The
  // good entry closes the list, which lets each broken one carry a trailing comma and still leave
  // valid JSON.
  auto catalog = [](size_t broken) {
    std::string text = R"({"scripts": [)";
    for (size_t i = 0; i < broken; ++i) text += R"("catalog/unregistered",)";
    return text + R"("catalog/talent"]})";
  };
  const std::string stopped = fmt::format("Too many catalog problems: stopped after {}", cap);
  // These sizes sit at the limit, one past it and far past it. At cap the list holds cap ordinary
  // messages and no stop line; at cap + 1 and at 20 * cap it holds cap ordinary messages followed
  // by the stop line.
  for (size_t broken : {cap, cap + 1, 20 * cap}) {
    ContentRegistry registry;
    const Messages messages = registry.load_manifest_text(catalog(broken), "c.json", table());
    // At broken == cap + 1 the length equals the number of broken entries, just as it would with
    // no limit at all, so the length alone proves little there. The check on the last message
    // below tells the two apart. This one is an ASSERT because front() and back() need a non-empty
    // list.
    ASSERT_EQ(messages.size(), std::min(broken, cap + 1)) << broken;
    EXPECT_EQ(messages.front(), "Cannot instantiate definition: catalog/unregistered");
    // Compares two conditions, so it fails both when the stop line is absent past the limit and
    // when it turns up at exactly cap messages.
    EXPECT_EQ(messages.back() == stopped, broken > cap) << broken;
    // The good entry at the end must not be committed by itself, whether or not the load stopped
    // early.
    EXPECT_EQ(registry.size(), 0u);
  }

  TestDir dir;
  const std::string path = dir.file("catalog.json");
  std::string text = R"({"scripts": ["catalog/talent"]})";
  // Spaces after the closing brace leave the JSON valid, so one byte too many is the sole reason
  // for a refusal.
  text.resize(ContentRegistry::MAX_CATALOG_BYTES + 1, ' ');
  const Messages too_large{
      fmt::format("Catalog too large: {} (over {} bytes)", path, ContentRegistry::MAX_CATALOG_BYTES)};
  // The text is handed over directly here and read from disk below; both routes must give the same
  // message, with the name or path they were given.
  EXPECT_EQ(ContentRegistry().load_manifest_text(text, path, table()), too_large);
  // The temporary stream closes at the end of the statement, which flushes the file before
  // load_manifest opens it. Binary mode keeps the size on disk equal to text.size().
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(ContentRegistry().load_manifest(path, table()), too_large);
  // Now exactly MAX_CATALOG_BYTES long: the limit itself is still accepted, and the padded catalog
  // loads without messages.
  text.pop_back();
  // Opening the stream again truncates the file, so the oversized content is replaced rather than
  // added to.
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(ContentRegistry().load_manifest(path, table()), Messages{});
}

TEST(CatalogLoad, CleanCatalogsAreCommitted) {
  for (const char* file :
       {"production_opening_search_met.json", "high_quality_casual.json", "high_quality_no_profile.json"})
    EXPECT_EQ(load(file), Messages{}) << file;

  ContentRegistry registry;
  // The steps below compare against this committed set, so the test ends here if the load reports
  // anything.
  ASSERT_EQ(registry.load_manifest(fixture_catalog("valid_set.json"), table()), Messages{});
  EXPECT_EQ(registry.size(), 11u);
  EXPECT_EQ(registry.ids().front(), Id("action.aid"));
  ASSERT_NE(registry.find("character.hero"), nullptr);
  EXPECT_EQ(registry.by_kind(ContentDefinition::Kind::EVENT).size(), 2u);

  // A failed load leaves the committed set alone.
  EXPECT_FALSE(registry.load_manifest(fixture_catalog("duplicate.json"), table()).empty());
  // The count shows that nothing was lost or added, and the lookup on the next line shows that no
  // definition of the refused catalog slipped in. Either check alone could miss a partial commit,
  // such as a swap that keeps the count at 11.
  EXPECT_EQ(registry.size(), 11u);
  EXPECT_EQ(registry.find("talent.dup"), nullptr);
}

// A small definition that passes the checks by itself: without a display name the load would
// report "Missing display name", as the own_messages row shows.
struct ListedTalent : ContentDefinition {
  ListedTalent() {
    id = "talent.listed";
    display_name = "名录";
    kind = Kind::TALENT;
  }
};

// A complete catalog lists every registered definition; the others may list some.
TEST(CatalogLoad, ACompleteCatalogListsEveryRegisteredDefinition) {
  DefinitionTable small;
  // Both paths make the same class and therefore the same id, "talent.listed". The manifests below
  // list just one of them, since listing both would bring in the duplicate id message.
  small.add<ListedTalent>("catalog/a");
  small.add<ListedTalent>("catalog/b");
  ContentRegistry registry;
  // The message names the script path, not the content id, which both entries share. The
  // definition that is listed draws no message of its own.
  EXPECT_EQ(registry.load_manifest_text(R"({"complete": true, "scripts": ["catalog/b"]})", "c.json", small),
            Messages{"Registered definition missing from the catalog: catalog/a"});
  // The same table and list pass once "complete" is left out, so the flag alone turns the check
  // on. The registry is the one that has just refused a load, which must not stop it from taking
  // the next.
  EXPECT_EQ(registry.load_manifest_text(R"({"scripts": ["catalog/b"]})", "c.json", small), Messages{});
}

TEST(CatalogLoad, RelativePathsAreUnderTheResourceRoot) {
  // The manifest is itself given by a relative path, so the root decides both whether it is found
  // and where the manuscript named by its event is looked for.
  const std::string relative = "tests/fixtures/catalogs/relative_manuscript.json";
  ContentRegistry registry;
  EXPECT_EQ(registry.load_manifest(relative, table()), Messages{});  // the repository by default
  // Looks the event up by its type as well as its id, to show that the load committed it and did
  // not merely return no messages.
  ASSERT_NE(registry.find_as<EventDefinition>("event.relative"), nullptr);

  // An empty directory as the root: the relative manifest cannot be found under it, and the
  // message keeps the path as it was given, without the root in front.
  TestDir elsewhere;
  EXPECT_EQ(ContentRegistry().load_manifest(relative, table(), elsewhere.path()),
            Messages{"Invalid manifest: " + relative});
  // The manifest's path from fixture_catalog opens even with this root, so the load gets as far as
  // the event. The manuscript path inside is still relative and is resolved against the root that
  // was passed in, not against the manifest's own directory, so it is the one that fails.
  EXPECT_EQ(
      ContentRegistry().load_manifest(fixture_catalog("relative_manuscript.json"), table(), elsewhere.path()),
      Messages{"catalog/relative_manuscript [event.relative]: Cannot open event manuscript: "
               "tests/fixtures/catalogs/manuscripts/page.md"});
}

// Sounds are checked when the interface hands its audio catalog over: the
// one-shots with their roles, and the loops of pages and locations.
TEST(CatalogLoad, ContentSoundsMustPlayFromTheAudioCatalog) {
  // Holds just enough cues for one fault of each kind: a one-shot whose single role is "metal",
  // two one-shots with an empty role, and one loop.
  AudioCatalog sounds;
  // The sound checks rest on these cues, so a problem in this text ends the test before it can
  // look like a fault in the content.
  ASSERT_EQ(sounds.load_text(R"({"cues": [
      {"id": "combat.body_fall", "loop": false, "group": "combat",
       "variants": [{"path": "assets/audio/fall.ogg", "role": ""}]},
      {"id": "combat.blade_hit", "loop": false, "group": "combat",
       "variants": [{"path": "assets/audio/hit.ogg", "role": "metal"}]},
      {"id": "journey.footstep_dirt", "loop": false, "group": "journey",
       "variants": [{"path": "assets/audio/step.ogg", "role": ""}]},
      {"id": "loop.wind", "loop": true, "variants": [{"path": "assets/audio/wind.ogg"}]}]})",
                             "sounds.json"),
            Messages{});
  const std::string file = fixture_catalog("sounds.json");
  // The root is spelled out because the audio catalog is the argument after it. The four refusals
  // differ: blade_hit exists but has no "wood" role, combat.kazoo is not a cue, body_fall is a
  // one-shot used as ambience, and loop.wind is a loop used as a one-shot. Enemy messages give the
  // id alone, while events and regions add the page.
  EXPECT_EQ(
      ContentRegistry().load_manifest(file, table(), default_resource_root(), &sounds),
      (Messages{"catalog/enemy_hums [enemy.hums]: Sound role is not configured: combat.blade_hit / wood",
                "catalog/event_echoes [event.echoes] page start: Unknown sound cue: combat.kazoo",
                "catalog/event_echoes [event.echoes] page start: Unknown ambient sound: combat.body_fall",
                "catalog/region_hums [region.hums] page gate: Use set_ambience for persistent sounds: "
                "loop.wind"}));
  // Without an audio catalog (a build without the interface) nothing is checked.
  EXPECT_EQ(load("sounds.json"), Messages{});
}

}  // namespace
}  // namespace wf
