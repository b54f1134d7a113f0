/*
 * Pins what enemy and character definitions answer: validation messages, referenced ids, kill
 * rewards, the action for a turn and the default hooks. Goblin and Hero are minimal definitions
 * that pass validation as built, so a test changes chosen fields and compares the whole resulting
 * list, which makes order and repeats part of the contract. The last test goes through a table of
 * ready-made actors instead, making each one by name and expecting no validation message. The
 * tests build their own objects, so none depends on another having run.
 */
#include "model/definitions/actor_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "fixtures/fixture_actors.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/content_instance.h"
#include "support/check_message.h"
#include "support/plain_contexts.h"

namespace wf {
namespace {

using Rank = EnemyDefinition::Rank;

// The smallest enemy that validates. Level, experience coefficient, death sound and kind are left
// to the base defaults, and three distinct actions let the turn test see the wrap from the last
// back to the first.
struct Goblin : EnemyDefinition {
  Goblin() {
    id = "enemy.goblin";
    display_name = "哥布林";
    base_stats = {{"hp_max", 40}, {"mp_max", 5}};
    actions = {"a", "b", "c"};
  }
};

// An id and a name are enough to pass validation and leave the list of referenced ids empty, so
// whatever a test finds there comes from the fields it filled in itself.
struct Hero : CharacterDefinition {
  Hero() {
    id = "character.hero";
    display_name = "英雄";
  }
};

TEST(ActorDefinition, AttributeAndBaseStatMessages) {
  Hero hero;
  hero.primary_attribute = "agility";
  // A yield of 0 is valid, and the yields need not mention the primary attribute.
  hero.attribute_attack_yields = {{"strength", 1.5}, {"intelligence", 0}};
  hero.base_stats = {{"hp_max", 100}, {"atk", 10}};
  EXPECT_TRUE(hero.validate().empty());

  hero.primary_attribute = "luck";
  // strength fails for its negative yield. atk fails although 2 is positive, because it is a stat
  // and not an attribute here, while agility passes.
  hero.attribute_attack_yields = {{"strength", -1}, {"atk", 2}, {"agility", 3}};
  // luck was just refused as a primary attribute but passes as a base stat, so the two checks
  // accept different sets of names. Only charisma and wisdom are reported.
  hero.base_stats = {{"hp_max", 100}, {"charisma", 5}, {"luck", 3}, {"wisdom", 1}};
  EXPECT_EQ(hero.validate(), (std::vector<std::string>{
                                 "Invalid primary attribute: character.hero / luck",
                                 "Invalid attribute attack yield: character.hero / strength",
                                 "Invalid attribute attack yield: character.hero / atk",
                                 "Unregistered calculation target: charisma",
                                 "Unregistered calculation target: wisdom",
                             }));
}

// RANK_NAMES is indexed by the enum's own value, so inserting or moving a rank shifts both the
// numbers and the names checked here.
TEST(EnemyDefinition, StoredOrdinalsAndRankNames) {
  EXPECT_EQ(static_cast<int>(Rank::ELITE), 2);
  EXPECT_EQ(static_cast<int>(Rank::BOSS), 3);
  EXPECT_STREQ(EnemyDefinition::RANK_NAMES[static_cast<size_t>(Rank::BOSS)], "首领");
  EXPECT_STREQ(EnemyDefinition::RANK_NAMES[0], "弱敌");
  EXPECT_EQ(static_cast<int>(BattleOutcome::ENEMY_ESCAPED), 4);
  Goblin goblin;
  // Goblin sets none of these three, so they are the defaults of an enemy definition.
  EXPECT_EQ(goblin.kind, ContentDefinition::Kind::ENEMY);
  EXPECT_EQ(goblin.death_sound, Id("combat.body_fall"));
  EXPECT_EQ(goblin.experience_coefficient, 20.0);
}

// The reward is level times coefficient, rounded to a whole number: 3 x 20.5 = 61.5 becomes 62,
// and 3 x 20.1 = 60.3 becomes 60.
TEST(EnemyDefinition, ExperienceRewardRoundsHalvesAway) {
  Goblin goblin;
  goblin.level = 3;
  goblin.experience_coefficient = 20.5;
  EXPECT_EQ(goblin.experience_reward(), 62);
  goblin.experience_coefficient = 20.1;
  EXPECT_EQ(goblin.experience_reward(), 60);
  goblin.experience_coefficient = 0;
  EXPECT_EQ(goblin.experience_reward(), 0);
}

TEST(EnemyDefinition, KillRewardsInOrder) {
  Goblin goblin;
  // A reward of zero adds no effect at all, rather than an effect with amount 0, so an enemy
  // without gold, experience or drops gives an empty list.
  goblin.experience_coefficient = 0;
  EXPECT_TRUE(goblin.kill_rewards().empty());

  goblin.level = 2;
  // Level 2 times 15 gives the 30 experience expected below.
  goblin.experience_coefficient = 15;
  goblin.reward_gold = 25;
  goblin.reward_items = {{"item.fang", 2}, {"item.herb", 1}};
  EffectList rewards = goblin.kill_rewards();
  // One effect for gold, one for experience and one for each drop entry. Two fangs are a single
  // effect with count 2, so the size follows the entries and not the quantities. The assert stops
  // the test before the indexing below could run past the end.
  ASSERT_EQ(rewards.size(), 4u);
  EXPECT_EQ(rewards[0]->kind, RuleEffect::Kind::GOLD_GAIN);
  EXPECT_EQ(rewards[0]->amount, 25);
  EXPECT_EQ(rewards[0]->reason, Id("kill"));
  EXPECT_EQ(rewards[0]->parameters.at("apply_income"), Value(true));
  EXPECT_EQ(rewards[1]->kind, RuleEffect::Kind::EXPERIENCE);
  EXPECT_EQ(rewards[1]->amount, 30);
  EXPECT_EQ(rewards[1]->reason, Id("kill"));
  EXPECT_EQ(rewards[2]->kind, RuleEffect::Kind::ACQUIRE);
  EXPECT_EQ(rewards[2]->definition_id, Id("item.fang"));
  EXPECT_EQ(rewards[2]->count, 2);
  EXPECT_EQ(rewards[3]->definition_id, Id("item.herb"));
  EXPECT_EQ(rewards[3]->count, 1);
}

// The action is chosen by the remainder of the used count by the number of actions: counts 0, 1
// and 2 give a, b and c, and 3 wraps back to a.
TEST(EnemyDefinition, ActionsTakeTurns) {
  Goblin goblin;
  std::vector<Id> turns;
  for (int64_t used = 0; used < 4; ++used) turns.push_back(goblin.action_in_turn(used));
  EXPECT_EQ(turns, (std::vector<Id>{"a", "b", "c", "a"}));
  // With no actions (the rival's place-holder, a pool copied empty) the intent is empty.
  goblin.actions.clear();
  // The empty list has to be caught before the remainder is taken, because an integer remainder by
  // zero is undefined. Both ways of asking need that guard.
  EXPECT_EQ(goblin.action_in_turn(0), Id());
  EXPECT_EQ(goblin.action_for_progress(Dict{{"actions_used", 7}}), Id());
}

// A count read back as a real is clamped before it becomes an integer: NaN
// and infinities saturate instead of casting out of range.
TEST(EnemyDefinition, ActionsUsedFromARealIsClampedFirst) {
  Goblin goblin;
  // Four actions keep the two ends apart: 2^63 - 1 leaves 3 when divided by 4, which is d, while
  // -2^63 leaves 0, which is a. Text in place of a number also lands on a.
  goblin.actions = {"a", "b", "c", "d"};
  struct Case {
    Value used;
    Id action;
  };
  const Case cases[] = {
      {Value(2.7), "c"},  // 2
      {Value(1e300), "d"},  // the largest count, 2^63 - 1
      {Value(std::numeric_limits<double>::quiet_NaN()), "d"},
      {Value(std::numeric_limits<double>::infinity()), "d"},
      {Value(-1e300), "a"},  // the smallest count, -2^63
      {Value("seven"), "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(goblin.action_for_progress(Dict{{"actions_used", c.used}}), c.action);
}

TEST(EnemyDefinition, ValidationAndReferences) {
  Goblin goblin;
  EXPECT_TRUE(goblin.validate().empty());
  // Validation gathers all faults instead of stopping at the first, and drops are reported in
  // their listed order. The herb between the two bad drops has quantity 1 and passes.
  goblin.level = 0;
  goblin.experience_coefficient = -1;
  goblin.reward_items = {{"item.fang", 0}, {"item.herb", 1}, {"item.bone", -2}};
  // Leaving mp_max out is refused with the same message as the explicit 0 further down.
  goblin.base_stats = {{"hp_max", 40}};
  EXPECT_EQ(goblin.validate(), (std::vector<std::string>{
                                   "Enemy level must be positive: enemy.goblin",
                                   "Enemy experience coefficient cannot be negative: enemy.goblin",
                                   "Enemy drop quantity must be positive: enemy.goblin / item.fang",
                                   "Enemy drop quantity must be positive: enemy.goblin / item.bone",
                                   "Enemy must configure a positive MP maximum: enemy.goblin",
                               }));
  goblin.base_stats = {{"mp_max", 0}};
  // The faults set earlier still stand, so only the last message is compared.
  EXPECT_EQ(goblin.validate().back(), "Enemy must configure a positive MP maximum: enemy.goblin");

  goblin.references = {"r"};
  goblin.passive_actions = {"p"};
  goblin.reward_items = {{"item.fang", 1}};
  EXPECT_EQ(goblin.referenced_ids(), (std::vector<Id>{"r", "a", "b", "c", "p", "item.fang"}));
  // Both ids go between the general references and the actions. While they were unset they left no
  // empty entry in the list above.
  goblin.next_phase_id = "enemy.goblin_king";
  goblin.encounter_id = "enemy.goblin_horde";
  EXPECT_EQ(goblin.referenced_ids(), (std::vector<Id>{"r", "enemy.goblin_king", "enemy.goblin_horde", "a",
                                                      "b", "c", "p", "item.fang"}));
}

TEST(CharacterDefinition, ReferencedIdsInOrder) {
  Hero hero;
  EXPECT_TRUE(hero.referenced_ids().empty());  // unset ids are skipped
  hero.references = {"ref"};
  hero.starting_content = {"T1"};
  // T2 is given twice, and A1 is both a starting action and in the loadout. The result keeps these
  // repeats, so a caller must cope with meeting an id more than once.
  hero.opening_talents = {"T2", "T2"};
  hero.character_talent = "T3";
  hero.starting_actions = {"A1"};
  hero.starting_loadout = {"A1"};
  hero.unbodied_action = "A2";
  hero.starting_items = {StartingItem("item.herb", 3), StartingItem("item.sword", 1, true)};
  hero.starting_region = "region.start";
  // For the region maps both sides are references, and each key is listed just before its value.
  hero.next_region_overrides = {{"region.a", "region.b"}};
  hero.opening_story_overrides = {{"region.c", "story.c"}};
  hero.boss_story_overrides = {{"region.d", "story.d"}};
  hero.region_clear_stories = {{"region.e", "story.e"}};
  hero.opening_event = "story.open";
  hero.courtyard_id = "courtyard";
  hero.rival_character = "character.rival";
  hero.rival_talent = "T4";
  hero.duel_talent = "T5";
  // The keys of the two step maps are numbers, so only their stories are listed.
  hero.rival_stories_by_step = {{12, "story.step"}};
  hero.rival_stories_by_stage_step = {{{2, 5}, "story.stage"}};
  // Here only the value is listed: story.clash, the key, does not appear in the expected ids.
  hero.duel_victory_stories = {{"story.clash", "story.won"}};
  hero.rival_finale_region = "region.final";
  hero.rival_finale_story = "story.final";
  EXPECT_EQ(hero.referenced_ids(), (std::vector<Id>{"ref",          "T1",
                                                    "T2",           "T2",
                                                    "T3",           "A1",
                                                    "A1",           "A2",
                                                    "item.herb",    "item.sword",
                                                    "region.start", "region.a",
                                                    "region.b",     "region.c",
                                                    "story.c",      "region.d",
                                                    "story.d",      "region.e",
                                                    "story.e",      "story.open",
                                                    "courtyard",    "character.rival",
                                                    "T4",           "T5",
                                                    "story.step",   "story.stage",
                                                    "story.won",    "region.final",
                                                    "story.final"}));
}

TEST(CharacterDefinition, ValidationOfTheStartingKit) {
  Hero hero;
  EXPECT_TRUE(hero.validate().empty());
  // Each bad quantity adds a message naming the character and not the item, so 0 and -1 give the
  // same line twice. The sword passes with its default quantity.
  hero.starting_items = {StartingItem("item.herb", 0), StartingItem("item.sword"),
                         StartingItem("item.bow", -1)};
  EXPECT_EQ(hero.validate(), (std::vector<std::string>{"Invalid starting item quantity: character.hero",
                                                       "Invalid starting item quantity: character.hero"}));
  hero.starting_items.clear();
  // The unary plus turns each lambda into a plain function pointer. Without it the three lambdas
  // have three different types and the type of the braced list could not be deduced.
  for (auto edit : {+[](Hero& h) { h.starting_gold = -1; }, +[](Hero& h) { h.starting_draw_chances = -1; },
                    +[](Hero& h) { h.starting_level = 0; }}) {
    // A new hero for each edit shows that any one of the three faults is enough for the message.
    Hero changed;
    edit(changed);
    EXPECT_EQ(changed.validate(), std::vector<std::string>{"Invalid opening resources: character.hero"});
  }
}

TEST(CharacterDefinition, DefaultHooks) {
  Hero hero;
  hero.starting_content = {"T1", "T2"};
  hero.innate_modifiers = {ValueModifier::flat("inventory_slots", 2)};
  hero.portrait_path = "assets/portraits/hero.png";
  // Each starting content id becomes one acquire effect, in the listed order.
  EffectList acquired = hero.on_acquired(PlainContexts().rule);
  ASSERT_EQ(acquired.size(), 2u);
  EXPECT_EQ(acquired[0]->kind, RuleEffect::Kind::ACQUIRE);
  EXPECT_EQ(acquired[0]->definition_id, Id("T1"));
  EXPECT_EQ(acquired[1]->definition_id, Id("T2"));
  EXPECT_EQ(hero.modifiers(PlainContexts().modifier), hero.innate_modifiers);

  ContentInstance instance;
  EXPECT_EQ(hero.portrait_for(instance), "assets/portraits/hero.png");
  EXPECT_EQ(hero.display_name_for(instance), "英雄");
  EXPECT_EQ(hero.journey_node("event.x/start", instance), nullptr);
  EXPECT_FALSE(hero.is_beast(instance));
  EXPECT_FALSE(hero.can_save_after_level(instance, 10));
  EXPECT_TRUE(hero.fixed_actions(PlainContexts().content).empty());
  EXPECT_FALSE(hero.locks_fixed_actions(PlainContexts().content));
  ContentDefinition talent;
  EXPECT_TRUE(hero.can_draw_talent(talent, instance));
  // This flag is the only thing changed between the two answers, so it alone bars the talent.
  talent.character_exclusive = true;
  EXPECT_FALSE(hero.can_draw_talent(talent, instance));
}

TEST(CharacterDefinition, UnlockingAndScreenOrder) {
  Hero hero;
  // The definition does not know which milestones were reached; it puts the question to the
  // callback it is given.
  auto reached_none = [](Id) { return false; };
  EXPECT_TRUE(hero.unlocked(reached_none));  // no milestone: always unlocked
  hero.unlock_milestone = "boss_down";
  EXPECT_FALSE(hero.unlocked(reached_none));
  EXPECT_TRUE(hero.unlocked([](Id m) { return m == Id("boss_down"); }));

  Hero b, a, late;
  b.id = "character.b";
  a.id = "character.a";
  // By id alone character.0 would come first, so its last place below can only come from a
  // selection order above the default that a and b keep. Between those two the id decides.
  late.id = "character.0";
  late.selection_order = 200;
  std::vector<const CharacterDefinition*> listed = {&late, &b, &a};
  // std::sort requires a strict weak ordering, so listed_before must answer false for two equal
  // entries.
  std::sort(listed.begin(), listed.end(),
            [](auto* x, auto* y) { return CharacterDefinition::listed_before(*x, *y); });
  EXPECT_EQ(listed, (std::vector<const CharacterDefinition*>{&a, &b, &late}));
}

TEST(ActorFixtures, ValidateCleanly) {
  DefinitionTable table;
  fixtures::add_actor_fixtures(table);
  // Adding or removing a fixture actor means changing this count too.
  EXPECT_EQ(table.size(), 7u);
  for (const std::string& name : table.names()) {
    std::unique_ptr<ContentDefinition> definition = table.make(name, &fixtures::fixture_texts());
    // An assert rather than an expect, because the next line would dereference the null pointer.
    ASSERT_NE(definition, nullptr) << name;
    EXPECT_TRUE(definition->validate().empty()) << name;
  }
}

}  // namespace
}  // namespace wf
