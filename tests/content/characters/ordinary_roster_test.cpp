// The eight ordinary characters as the roster gives them: the rows and their
// texts, and what a run start makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "content/characters/character_fixture.h"
#include "content/content_catalog.h"
#include "content/kit/character_rows.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "platform/files.h"
#include "platform/resource_root.h"
#include "platform/value_json.h"
#include "session/game_command.h"

namespace wf {
namespace {

using characters_test::add_characters;
using characters_test::add_prologue_world;
using characters_test::made_character;
using characters_test::made_characters;
using fixtures::ContentHarness;
using fixtures::PLAYER;

// One item of a starting kit, held against the owned instance: quantity against its quantity, worn
// against its equipped flag. {"P006", 2, false} thus expects a single instance that holds two and
// is not put on.
struct Item {
  const char* id;
  int64_t quantity;
  bool worn;
};

// One character's expected row, checked twice: against the definition as made, and against the
// state of a run started with that character. Empty strings are expectations too. The first three
// rows need no milestone and the fate usurper has no primary attribute, so the definition must
// leave those fields empty.
struct Roster {
  const char* id;
  const char* name;
  // Also fixes the order of the table itself, because the list test reads the rows from top to
  // bottom as the expected order. A new row belongs where its number puts it.
  int64_t order;
  const char* milestone;
  const char* unlock;
  const char* primary;
  // One of T, A, R or F. Characters may share a column, as the traveler, the ghoul and the living
  // armor share T.
  char column;  // of the base stat table
  // Actions the player must own as permanent ones once the run has started. They can go beyond the
  // loadout: the traveler owns A02 and A03 but starts with A01 and A00 on it.
  std::vector<Id> actions;
  // Compared as a whole vector, so the order counts. The apprentice's loadout begins with A03
  // although its action list begins with A01.
  std::vector<Id> loadout;
  std::vector<Item> items;
  std::vector<std::string> rules;  // the mechanism lines without their lore
};

const Roster ROSTER[] = {
    {"character.traveler",
     "旅人",
     10,
     "",
     "",
     "strength",
     'T',
     {"A01", "A02", "A03", "A00"},
     {"A01", "A00"},
     {{"item.travel_iron_sword", 1, true}},
     {"「行囊」：物品栏+2。", "「山路」：每次前进获得30经验。",
      "「远行」：每通关一个阶段，物品栏与天赋槽各+1。"}},
    {"character.apprentice",
     "法师学徒",
     20,
     "",
     "",
     "intelligence",
     'A',
     {"A01", "A03", "CB003", "A00"},
     {"A03", "A01", "A00"},
     {{"item.apprentice_staff", 1, true}, {"P006", 2, false}},
     {"「冥想」：每转恢复1%最大MP。", "「重咒」：耗蓝量+100%，魔法伤害+100%。",
      "「余火」：击杀敌人时，最大MP永久增加敌人最大MP的1%。"}},
    {"character.ranger",
     "游侠",
     30,
     "",
     "",
     "agility",
     'R',
     {"A01", "RT011", "RT001", "A00"},
     {"A01", "RT011", "A00"},
     {{"item.travel_short_bow", 1, true}, {"P001", 1, false}},
     {"「林间脚步」：闪避率+15%。", "「猎物」：击杀敌人获得的金币与经验+50%。",
      "「追箭」：暴击后，下一次攻击若也暴击，伤害翻倍。"}},
    {"character.ghoul",
     "食尸鬼",
     40,
     "campaign_completed",
     "通关一次后解锁",
     "strength",
     'T',
     {"A01", "A02", "A03", "A00"},
     {"A01", "A00"},
     {{"item.travel_iron_sword", 1, true}},
     {"「旧骨头」：造成和受到的伤害各+100%。",
      "「余命」：HP降到0或以下时，本回合不会死亡。从下回合起，若HP仍为0或以下，再受伤就会死亡。",
      "「进食」：HP为0或以下时击败敌人，HP恢复至1。"}},
    {"character.living_armor",
     "活铠",
     50,
     "campaign_completed",
     "通关一次后解锁",
     "strength",
     'T',
     {"A01", "A02", "A00"},
     {"A01", "A00"},
     {{"item.living_armor_shell", 1, true}},
     {"「铁手」：无法装备武器。", "「撞门」：每点护甲额外提供1点攻击力。",
      "「补甲」：装备护甲时吞噬它，永久获得其数值加成。特殊机制不继承。"}},
    {"character.clockmaker",
     "钟表匠",
     60,
     "campaign_completed",
     "通关一次后解锁",
     "intelligence",
     'A',
     {"A01", "A02", "A03", "A00"},
     {"A03", "A02", "A01", "A00"},
     {{"item.clockmaker_watch", 1, true}, {"P006", 2, false}},
     {"「上弦」：轮盘容量+2。",
      "「拨针」：转到冷却中的行动时，清除其冷却，本次不执行。该行动下次成功使用时连续执行两次，分别支付费用，"
      "结束后进入正常冷却。"}},
    {"character.gambler",
     "赌徒",
     70,
     "campaign_completed",
     "通关一次后解锁",
     "agility",
     'R',
     {"A01", "RT001", "A00", "action.life_or_death"},
     {"A01", "A00"},
     {{"item.travel_iron_sword", 1, true}, {"P001", 1, false}},
     {"「手气」：幸运+3。", "「连掷」：每次幸运检定判定两次，两次都成功才算成功。",
      "「加注」：幸运检定成功时，幸运+1，奖励翻倍。失败时，幸运−1，惩罚翻倍。",
      "「冷门」：单次成功率低于50%的幸运检定成功时，额外获得7点幸运和一份原奖励。"}},
    {"character.fate_usurper",
     "篡命者",
     80,
     "witch_defeated",
     "击败白夜魔女后解锁",
     "",
     'F',
     {"A01", "A02", "A03", "A00"},
     {"A01", "A00"},
     {{"item.travel_iron_sword", 1, true}},
     {"「改写」：力量、敏捷、智力每点各提供1点攻击力。", "「续页」：天赋槽∞。",
      "「第四条路」：抽取天赋时，候选增加至四张。"}},
};

// The base stat table by its columns: T, A, R, F.
const std::map<std::string, std::array<double, 4>> BASE_STATS = {
    {"strength", {14, 8, 10, 12}},
    {"agility", {12, 10, 16, 12}},
    {"intelligence", {8, 16, 8, 12}},
    {"technique", {10, 12, 12, 10}},
    {"strength_growth", {1.0, 0.5, 0.5, 1.0}},
    {"agility_growth", {1.0, 0.5, 1.5, 1.0}},
    {"intelligence_growth", {0.5, 1.5, 0.5, 1.0}},
    {"hp_max", {160, 160, 160, 160}},
    {"mp_max", {60, 80, 60, 60}},
    {"atk", {16, 12, 14, 16}},
    {"armor", {2, 0, 1, 2}},
    {"hp_max_growth", {12, 8, 10, 12}},
    {"mp_max_growth", {4, 8, 4, 4}},
    {"atk_growth", {2, 2, 2, 2}},
    {"crit_chance", {0.05, 0.05, 0.08, 0.05}},
    {"crit_multiplier", {1.5, 1.5, 1.5, 1.5}},
    {"evade_chance", {0.03, 0.03, 0.06, 0.03}},
    {"physical_block_flat", {2, 1, 1, 2}},
    {"magical_block_flat", {1, 2, 1, 1}},
    {"roulette_capacity", {10, 10, 10, 10}},
    {"luck", {1, 1, 1, 1}},
};

// Turns a row's letter into an index for the arrays of BASE_STATS, so the letters here must keep
// the order of the table's columns. 'R' gives 2, which reads 10 for strength. The letter must be
// one of the four: find returns npos for another one, and the callers index an array of four with
// the result.
size_t column_index(char column) {
  return std::string_view("TARF").find(column);
}

// Checks the definitions alone, without a run. The expected portrait path drops the first ten
// characters of the id, the length of "character.", so "character.ghoul" must point to ghoul.webp.
TEST(OrdinaryRoster, EachRowGivesTheRostersFieldsAndTexts) {
  for (const Roster& expected : ROSTER) {
    SCOPED_TRACE(expected.id);
    const auto character = made_character(Id(expected.id));
    // An assertion rather than an expectation, because the lines below dereference the pointer. A
    // failure here ends the whole test, so the rows after it are not checked.
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->validate(), std::vector<std::string>());
    EXPECT_EQ(character->display_name, expected.name);
    EXPECT_EQ(character->selection_order, expected.order);
    EXPECT_EQ(character->unlock_milestone, Id(expected.milestone));
    EXPECT_EQ(character->unlock_description, expected.unlock);
    EXPECT_EQ(character->primary_attribute, Id(expected.primary));
    EXPECT_TRUE(character->selectable);
    // Each its own portrait, named after the character.
    EXPECT_EQ(character->portrait_path,
              "assets/illustrations/characters/" + std::string(expected.id).substr(10) + ".webp");
    EXPECT_EQ(character->starting_level, 1);
    EXPECT_EQ(character->starting_gold, 0);
    EXPECT_EQ(character->starting_draw_chances, 0);
    EXPECT_EQ(character->starting_region, Id("region.prologue"));
    EXPECT_EQ(character->opening_event, Id("event.prologue"));
    EXPECT_EQ(character->courtyard_id, Id("courtyard.unknown"));
    EXPECT_FALSE(character->background.empty());
    // Each line: the rule from the row's numbers, a line break, one sentence of lore.
    ASSERT_EQ(character->mechanisms.size(), expected.rules.size());
    // The sizes were asserted equal just before, so one index is valid for both lists and a rule
    // must stand at the same place in each.
    for (size_t i = 0; i < expected.rules.size(); ++i) {
      const std::string& line = character->mechanisms[i];
      // The lore starts with a full-width bracket on a new line. Searching for both together keeps
      // a bracket inside the rule itself from being taken for the start of the lore.
      const size_t lore = line.find("\n（");
      // Needed before the cut below: with npos, substr would return the whole line and the
      // comparison would blame the rule instead of the missing lore.
      ASSERT_NE(lore, std::string::npos) << line;
      EXPECT_EQ(line.substr(0, lore), expected.rules[i]);
      EXPECT_TRUE(line.ends_with("）")) << line;
    }
    // Base stats: the shared column, and nothing beyond it.
    StatMap stats;
    // Builds the expected map from one column of the table, so a stat added to BASE_STATS is
    // demanded of all eight characters at once.
    for (const auto& [stat, columns] : BASE_STATS)
      stats.set(Id(stat), columns[column_index(expected.column)]);
    // The size finds a stat too many, the loop below a missing or different one. Neither check
    // would be enough alone.
    EXPECT_EQ(character->base_stats.size(), stats.size());
    // The fallback of -1 tells a missing stat from one that is zero. The apprentice's armor is 0,
    // so a fallback of 0 would hide its absence.
    for (const auto& [stat, value] : stats)
      EXPECT_DOUBLE_EQ(character->base_stats.get(stat, -1), value) << stat.str();
  }
}

// The yields stand for the usurper's rule that strength, agility and intelligence each give 1
// attack per point. The other rows must leave the map empty, not filled with zeros, since its size
// is what is compared.
TEST(OrdinaryRoster, OnlyTheFateUsurperSetsAttributeYields) {
  for (const Roster& expected : ROSTER) {
    const auto character = made_character(Id(expected.id));
    if (std::string_view(expected.id) != "character.fate_usurper") {
      EXPECT_EQ(character->attribute_attack_yields.size(), 0u) << expected.id;
      continue;
    }
    for (const char* attribute : {"strength", "agility", "intelligence"})
      EXPECT_DOUBLE_EQ(character->attribute_attack_yields.get(Id(attribute), -1), 1.0) << attribute;
  }
}

ValueModifier flat(const char* stat, double value) {
  return ValueModifier::flat(Id(stat), value);
}
ValueModifier increase(const char* stat, double value, const char* pool) {
  return ValueModifier::pool_increase(Id(stat), value, Id(pool));
}
// Takes the term by value and returns the changed copy, so calls can be nested around flat or
// increase. The ranger's gold term is an increase of 0.5 with the scope reason = kill, matching
// the rule that speaks of gold from kills.
ValueModifier scoped(ValueModifier term, const char* key, const char* value) {
  term.scope.set(Id(key), Value(value));
  return term;
}

// Used in the failure message, where it lists the terms a character really has, one record per
// line.
std::string records(const std::vector<ValueModifier>& terms) {
  std::string text;
  for (const ValueModifier& term : terms) text += term.to_record().debug_text() + "\n";
  return text;
}

TEST(OrdinaryRoster, InnateTermsAreTheRostersStatTerms) {
  // The percentages of the rule texts appear here as fractions: +15% is 0.15 and +100% is 1.0. The
  // vectors are compared as a whole, so the order of the terms counts as well. The living armor's
  // empty list is a check of its own: its rules must not show up as innate terms.
  const std::map<std::string, std::vector<ValueModifier>> expected = {
      {"character.traveler", {flat("inventory_slots", 2)}},
      {"character.apprentice",
       {increase("mp_cost", 1.0, "cost"),
        scoped(increase("damage", 1.0, "damage_type"), "damage_type", "magical")}},
      {"character.ranger",
       {flat("evade_chance", 0.15), scoped(increase("gold_income", 0.5, "attribute"), "reason", "kill"),
        scoped(increase("experience", 0.5, "attribute"), "reason", "kill")}},
      {"character.ghoul",
       {increase("damage", 1.0, "final_damage"), increase("damage_taken", 1.0, "damage_taken")}},
      {"character.living_armor", {}},
      {"character.clockmaker", {flat("roulette_capacity", 2)}},
      {"character.gambler", {flat("luck", 3)}},
      {"character.fate_usurper", {flat("unlimited_talents", 1), flat("draw_candidate_count", 1)}},
  };
  for (const auto& [id, terms] : expected) {
    const auto character = made_character(Id(id));
    EXPECT_EQ(character->innate_modifiers, terms) << id << ":\n" << records(character->innate_modifiers);
    // With an empty instance, no stats and zeros for the rest of the context, modifiers() must
    // give the innate terms and nothing more. Whatever a character adds from its progress or stats
    // therefore has to vanish when there is none.
    EXPECT_EQ(character->modifiers(ModifierContext(ContentInstance(), nullptr, StatMap(), 0, 0, 0)), terms)
        << id;
  }
}

TEST(OrdinaryRoster, TheListRunsBySelectionOrder) {
  std::vector<const CharacterDefinition*> listed;
  // Must stay alive as long as listed is used, because listed holds plain pointers to these
  // definitions.
  const auto made = made_characters();
  for (const auto& definition : made)
    listed.push_back(static_cast<const CharacterDefinition*>(definition.get()));
  // Sorts with the definitions' own comparison, so the order in which the characters were made has
  // no influence on the result.
  std::sort(listed.begin(), listed.end(),
            [](const auto* a, const auto* b) { return CharacterDefinition::listed_before(*a, *b); });
  std::vector<std::string> ids;
  for (const auto* character : listed) ids.push_back(character->id.str());
  std::vector<std::string> expected;
  // Relies on ROSTER being written in ascending selection order, from 10 to 80. The rabbit's own
  // test gives it 90, which puts it last.
  for (const Roster& row : ROSTER) expected.push_back(row.id);
  expected.push_back("character.white_rabbit");  // the one character beyond the ordinary eight
  EXPECT_EQ(ids, expected);
}

// A run started by the "start" command, with the prologue world of the fixture.
struct StartedRun {
  ContentHarness h;
  // The characters and the prologue world go into the fixture's content before it starts, and the
  // command comes last, because it names a character that must already be known by then.
  explicit StartedRun(Id character) {
    add_characters(h.fixture().content);
    add_prologue_world(h.fixture().content);
    h.fixture().start(3);
    h.command(GameCommand::make("start", {character.str()}));
  }
  GameState& state() { return h.engine().state; }
  // Finds the player's owned instances of one definition. Instances of another owner or in another
  // location are passed over, so an item that was used up does not count. The pointers lead into
  // the run's state and must not outlive it.
  std::vector<const ContentInstance*> items(Id definition) {
    std::vector<const ContentInstance*> found;
    for (const InstanceRef& instance : state().instances)
      if (instance->definition_id == definition && instance->owner_id == PLAYER &&
          instance->location == ContentInstance::Location::OWNED)
        found.push_back(instance.get());
    return found;
  }
};

// Starts a fresh run for each row, so nothing one character changes reaches the next.
TEST(OrdinaryRoster, TheRunStartsWithTheKitTheRosterGives) {
  for (const Roster& expected : ROSTER) {
    SCOPED_TRACE(expected.id);
    StartedRun run(Id(expected.id));
    GameState& state = run.state();
    ActorState& player = state.player();
    EXPECT_EQ(state.character_id, Id(expected.id));
    EXPECT_EQ(player.definition_id, Id(expected.id));
    EXPECT_EQ(state.level, 1);
    EXPECT_EQ(state.gold(), 0);
    EXPECT_EQ(state.draw.chances, 0);
    EXPECT_EQ(state.courtyard.definition_id, Id("courtyard.unknown"));
    EXPECT_EQ(state.journey.region_id, Id("region.prologue"));
    // An assertion because the next line looks the event up by this id and dereferences what it
    // finds.
    ASSERT_FALSE(state.events.active_uid.empty());
    EXPECT_EQ(state.events.find(state.events.active_uid)->definition_id, Id("event.prologue"));
    // The base table: every default, the three slot counts, the character's column over them.
    EXPECT_EQ(player.stats.base.get(Id("talent_slots")), 24);
    EXPECT_EQ(player.stats.base.get(Id("inventory_slots")), 6);
    EXPECT_EQ(player.stats.base.get(Id("equipment_slots")), 6);
    // The base holds the values before modifiers. The clockmaker's base roulette capacity is
    // therefore still 10 and the gambler's luck still 1, although their innate terms add 2 and 3.
    for (const auto& [stat, columns] : BASE_STATS)
      EXPECT_DOUBLE_EQ(player.stats.base.get(Id(stat)), columns[column_index(expected.column)]) << stat;
    for (Id action : expected.actions) {
      const ContentInstance* owned = state.find_owned(PLAYER, action).get();
      ASSERT_NE(owned, nullptr) << action.str();
      EXPECT_TRUE(owned->permanent_action) << action.str();
    }
    EXPECT_EQ(state.loadout, expected.loadout);
    for (const Item& item : expected.items) {
      const auto found = run.items(Id(item.id));
      // The row lists the shell as worn, since that is what the character is given, but by the
      // time the command returns it has been devoured. What it leaves behind is checked in the
      // living armor's own test.
      if (std::string_view(item.id) == "item.living_armor_shell") {
        EXPECT_TRUE(found.empty()) << "the living armor eats its shell";
        continue;
      }
      // Exactly one instance, so two pieces of P006 must be one stack with quantity 2 and not two
      // separate items.
      ASSERT_EQ(found.size(), 1u) << item.id;
      EXPECT_EQ(found[0]->quantity, item.quantity) << item.id;
      EXPECT_EQ(found[0]->equipped, item.worn) << item.id;
    }
    // Full HP and MP with the starting equipment on.
    EXPECT_GT(player.hp, 0);
    // Compared with the computed maximum rather than the table's 160, because attributes, innate
    // terms and equipment may raise it after the base is set.
    EXPECT_DOUBLE_EQ(player.hp, player.stats.value(Id("hp_max")));
    EXPECT_DOUBLE_EQ(player.mp, player.stats.value(Id("mp_max")));
  }
}

// The shell's armour 8 and HP 20 stay with the living armor as its own terms.
TEST(OrdinaryRoster, TheLivingArmorKeepsItsShellsStatsWithoutTheShell) {
  // The traveler serves as the measure. Both characters use column T, so what the base and the
  // attributes give is the same on both sides and cancels out, leaving the shell's 8 and 20 as the
  // difference.
  StartedRun armor(Id("character.living_armor"));
  StartedRun traveler(Id("character.traveler"));
  const ActorState& player = armor.state().player();
  EXPECT_DOUBLE_EQ(player.stats.value(Id("armor")), traveler.state().player().stats.value(Id("armor")) + 8);
  EXPECT_DOUBLE_EQ(player.stats.value(Id("hp_max")),
                   traveler.state().player().stats.value(Id("hp_max")) + 20);
  // The maximum gained from the shell must be filled too. HP set before the shell was devoured and
  // not refilled would be 20 short.
  EXPECT_DOUBLE_EQ(player.hp, player.stats.value(Id("hp_max")));
}

// The roster is in the shipped catalog, beside the real prologue world.
TEST(OrdinaryRoster, TheRosterLoadsWithTheShippedCatalog) {
  DefinitionTable table;
  // Fills the table first, because the manifest is loaded against the definitions registered in
  // it. The expected result is an empty list of problems.
  register_content(table);
  ContentRegistry registry;
  ASSERT_EQ(registry.load_manifest("content/catalog.json", table), std::vector<std::string>());
  for (const auto& row : ROSTER) {
    const auto* character = registry.find_as<CharacterDefinition>(Id(row.id));
    ASSERT_NE(character, nullptr) << row.id;
    EXPECT_EQ(character->starting_region, Id("region.prologue"));
    EXPECT_EQ(character->opening_event, Id("event.prologue"));
  }
}

}  // namespace
}  // namespace wf
