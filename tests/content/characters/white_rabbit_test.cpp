// The white rabbit in real battles: its wounds, its three memory goals and
// their evolutions, the awakening, and the talents and recipe that belong to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/action_metrics.h"
#include "content/characters/character_fixture.h"
#include "model/contexts/content_context.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/content_instance.h"
#include "platform/files.h"
#include "platform/resource_root.h"
#include "support/content_ids.h"

namespace wf::white_rabbit_test {
namespace {

using characters_test::CharacterBattle;
using namespace fixtures::harness;
using items_test::publish;

using content_ids::RABBIT_NOTICE;
using content_ids::WHITE_RABBIT;

// The lost soul is counted but never kept, the crown is what the rabbit's notice turns into, and
// the recipe is what turns it.
const Id LOST_SOUL("talent.lost_soul"), CROWN("talent.heart_crown"), RECIPE("recipe.heart_crown");
const Id BITE("action.rabbit_bite"), TREMBLE("action.rabbit_tremble"), TRIP("action.rabbit_trip"),
    WHITE_ROSE("action.white_rose"), FLEE("action.rabbit_flee"), FRENZY("action.rabbit_frenzy"),
    SNICKER("action.rabbit_snicker"), RED_ROSE("action.red_rose");
// The order matters: the tests compare the whole wheel with these lists, and an evolved action has
// to take the place of the one it replaces.
const std::vector<Id> BEAST = {BITE, TREMBLE, TRIP, WHITE_ROSE, FLEE};
// The wheel after the awakening. The first entry, the white glove, is also the action the crown
// recipe waits for, and the crown test takes it from here by index.
const std::vector<Id> QUEEN = {Id("action.white_glove"),   Id("action.heart_pistol"),
                               Id("action.alice_bite"),    Id("action.mirror_self"),
                               Id("action.queen_verdict"), Id("action.cookie_scepter")};

// A battle with the rabbit as the player's character, its base stats the roster's.
struct RabbitBattle : CharacterBattle {
  // Stats given here win over the defaults, so RabbitBattle({{"luck", 2}}) changes the luck and
  // keeps the rest.
  explicit RabbitBattle(StatMap extra = {})
      : CharacterBattle(WHITE_RABBIT, with_rabbit_stats(std::move(extra))) {}
  static StatMap with_rabbit_stats(StatMap extra) {
    // The six inventory slots are on purpose more than the beast may use: its value must still
    // come out as 1, which shows that the limit comes from the character and not from the base.
    StatMap stats = {{"hp_max", 45},         {"mp_max", 12},         {"talent_slots", 1},
                     {"equipment_slots", 1}, {"inventory_slots", 6}, {"luck", 0}};
    // Runs after the defaults are in place, so a stat named in both takes the caller's value.
    for (const auto& [stat, value] : extra) stats.set(stat, value);
    return stats;
  }
  // Looks the instance up anew on each call instead of keeping a pointer, so it also holds after
  // the state has changed. Without a rabbit it throws, which fails the test at once.
  ContentInstance& rabbit() {
    for (const InstanceRef& instance : h.engine().state.instances)
      if (instance->definition_id == WHITE_RABBIT) return *instance;
    throw std::logic_error("no rabbit");
  }
  const Dict& progress() { return rabbit().progress; }
  // The wheel without the harness's own action, which stays after the fixed ones.
  std::vector<Id> wheel() {
    // Keeps the order of the loadout, so the result can be compared directly with BEAST, QUEEN or
    // an evolved wheel.
    std::vector<Id> ids;
    for (Id id : h.engine().state.loadout)
      if (id != ContentHarness::WAIT) ids.push_back(id);
    return ids;
  }
  // A counter that was never written reads as zero. This is the rabbit's own progress, while
  // lost_count() reads the total of the build, to which the crown adds.
  int64_t count(const char* key) {
    const Value* value = progress().find(Id(key));
    return value ? static_cast<int64_t>(value->as_real()) : 0;
  }
  // Writes the counters without publishing a fact, so no goal is completed by it, even at seven.
  // The rebuild is needed for the build to take up the new values. Counters not named keep what
  // they had.
  void set_progress(Dict values) {
    for (const auto& [key, value] : values) rabbit().edit_progress().set(key, value);
    h.engine().rebuild();
  }
  // One more step of the goal, as the game makes it.
  void step(const std::string& goal) {
    // Goes through published facts instead of writing the counter, so the rabbit's own reactions
    // run: counting, evolving and awakening. A kill is a battle won by the player with the kill
    // flag set. A name that is none of the three does nothing.
    if (goal == "kills") publish(h, GameFact::BATTLE_ENDED, {{"winner", "player"}, {"kill", true}});
    if (goal == "roses") publish(h, GameFact::ACTION_FINISHED, {{"action_id", WHITE_ROSE.str()}});
    if (goal == "lost") select_lost_soul();
  }
  void select_lost_soul() {
    // Acquiring comes before the selection fact. The fact is what tells the rabbit that a soul was
    // chosen, and it carries the player's id as the actor.
    run_as_player({RuleEffect::acquire(LOST_SOUL),
                   RuleEffect::publish(std::make_shared<GameFact>(
                       GameFact::TALENT_SELECTED, Dict{{"id", LOST_SOUL}, {"actor_id", PLAYER}}))});
  }
  // The definition holds no state of its own. Questions such as is_beast or can_draw_talent
  // therefore take the instance as well, and the answer changes with its progress.
  const CharacterDefinition& definition() {
    return *h.engine().registry.find_as<CharacterDefinition>(WHITE_RABBIT);
  }
  int64_t lost_count() { return h.engine().build(PLAYER)->tag_counts.get(Id("lost")); }
  bool owns(Id id) { return h.engine().build(PLAYER)->has(id); }
  // A notice without a text is one that shows an action, written here as an arrow and the action's
  // id. The tests count on h.facts holding just the facts of the latest operation: after a second
  // step the first step's notice is no longer in the list.
  std::vector<std::string> notice_texts() {
    std::vector<std::string> texts;
    for (const FactRef& fact : h.facts(GameFact::NOTICE)) {
      const Value* text = fact->data.find(Id("text"));
      texts.push_back(text ? text->as_string() : "→" + fact->data.at(Id("action_id")).as_string());
    }
    return texts;
  }
};

TEST(WhiteRabbit, TheRosterRowAndItsTexts) {
  // Keeps the definition alive for the reference taken from it below.
  const auto made = characters_test::made_character(WHITE_RABBIT);
  const CharacterDefinition& rabbit = *made;
  EXPECT_EQ(rabbit.validate(), std::vector<std::string>());
  EXPECT_EQ(rabbit.display_name, "白兔");
  EXPECT_EQ(rabbit.selection_order, 90);
  EXPECT_EQ(rabbit.unlock_milestone, Id("witch_defeated"));
  EXPECT_EQ(rabbit.unlock_description, "击败白夜魔女后解锁");
  EXPECT_EQ(rabbit.primary_attribute, Id("agility"));
  EXPECT_EQ(rabbit.portrait_path, "assets/illustrations/characters/white_rabbit.webp");
  // Unlike the ordinary characters, the rabbit names no separate starting actions. Its five
  // instincts appear in the loadout alone.
  EXPECT_TRUE(rabbit.starting_actions.empty());
  EXPECT_EQ(rabbit.starting_loadout, BEAST);
  EXPECT_TRUE(rabbit.starting_items.empty());
  EXPECT_TRUE(rabbit.innate_modifiers.empty());
  EXPECT_EQ(rabbit.starting_region, Id("region.prologue"));
  EXPECT_EQ(rabbit.opening_event, Id("story.white_rabbit.prologue"));
  EXPECT_TRUE(rabbit.courtyard_id.empty());
  EXPECT_EQ(rabbit.opening_talents, (std::vector<Id>{RABBIT_NOTICE, RABBIT_NOTICE, RABBIT_NOTICE}));
  // Compared as a whole map, so an override added for another region fails here as well. The same
  // holds for the opening stories.
  EXPECT_EQ(rabbit.next_region_overrides,
            (CharacterDefinition::IdMap{{Id("region.rift_border"), Id("region.spade_corridor")}}));
  EXPECT_EQ(rabbit.opening_story_overrides,
            (CharacterDefinition::IdMap{{Id("region.ash_mountains"), Id("event.hunter")}}));
  EXPECT_FALSE(rabbit.journey_nodes.empty());
  EXPECT_FALSE(rabbit.background.empty());
  EXPECT_EQ(rabbit.mechanisms,
            (std::vector<std::string>{"「细骨」：受伤时，HP 上限等量降低，最低为 1 点。",
                                      "「短爪」：物品槽、装备槽和天赋槽各 1 个。", "「单薄」：初始属性极低。",
                                      "「本能」：无法卸下初始行动。", "「野兽」：无法获得人类的天赋。"}));
  // Has no entry for inventory slots, although the rules promise a single one. That limit is
  // checked in a battle, in the next test.
  const StatMap stats = {{"strength", 2},
                         {"agility", 3},
                         {"intelligence", 2},
                         {"technique", 2},
                         {"strength_growth", 1},
                         {"agility_growth", 1},
                         {"intelligence_growth", 1},
                         {"hp_max", 45},
                         {"mp_max", 12},
                         {"atk", 8},
                         {"armor", 0},
                         {"hp_max_growth", 6},
                         {"mp_max_growth", 3},
                         {"atk_growth", 2},
                         {"crit_multiplier", 1.5},
                         {"roulette_capacity", 6},
                         {"talent_slots", 1},
                         {"equipment_slots", 1}};
  // Equal sizes together with the loop below rule out extra stats, and the fallback of -1 keeps a
  // missing armor entry from passing as the expected 0.
  EXPECT_EQ(rabbit.base_stats.size(), stats.size());
  for (const auto& [stat, value] : stats)
    EXPECT_DOUBLE_EQ(rabbit.base_stats.get(stat, -1), value) << stat.str();
  // Every id the rabbit uses is named for the reference check.
  const std::vector<Id> referenced = rabbit.referenced_ids();
  // These include the evolved actions and the crown recipe, which appear in none of the starting
  // lists. If one were left out, a misspelt or removed id could slip past the reference check.
  for (const char* id :
       {"action.rabbit_frenzy", "action.rabbit_snicker", "action.red_rose", "action.cookie_scepter",
        "talent.lost_soul", "recipe.heart_crown", "event.hunter", "region.spade_corridor"})
    EXPECT_NE(std::find(referenced.begin(), referenced.end(), Id(id)), referenced.end()) << id;
}

// Also shows the beast's side of three questions that the awakening test asks again: whether it is
// a beast, whether it may draw the lost soul, and whether a journey page is replaced.
TEST(WhiteRabbit, TheBeastHasOneSlotOfEachKindAndItsFiveInstinctsLocked) {
  RabbitBattle c;
  EXPECT_EQ(c.wheel(), BEAST);
  EXPECT_DOUBLE_EQ(c.value("hp_max"), 45);
  EXPECT_DOUBLE_EQ(c.value("inventory_slots"), 1);
  EXPECT_DOUBLE_EQ(c.value("equipment_slots"), 1);
  EXPECT_DOUBLE_EQ(c.value("talent_slots"), 1);

  const CharacterDefinition& rabbit = c.definition();
  const ContentRegistry& registry = c.h.engine().registry;
  EXPECT_TRUE(rabbit.is_beast(c.rabbit()));
  EXPECT_EQ(rabbit.display_name_for(c.rabbit()), "白兔");
  // The beast draws only slotless untagged talents and the lost soul.
  EXPECT_TRUE(rabbit.can_draw_talent(*registry.find(LOST_SOUL), c.rabbit()));
  EXPECT_FALSE(rabbit.can_draw_talent(*registry.find(CROWN), c.rabbit()));
  // Goes through every drawable talent of the registry, so a newly added one is covered without a
  // change here. The lost soul is left out as the exception already checked above.
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::TALENT))
    if (definition->drawable && definition->id != LOST_SOUL) {
      // Compares the answer with the rule in both directions: a talent that fits must be allowed,
      // and one with a tag, a slot or a bound character must be refused.
      EXPECT_EQ(rabbit.can_draw_talent(*definition, c.rabbit()), definition->tags.empty() &&
                                                                     !definition->occupies_talent_slot &&
                                                                     !definition->character_exclusive)
          << definition->id.str();
    }
  // The journey texts replace pages while it is a beast.
  EXPECT_NE(rabbit.journey_node(Id("story.stage1.opening/s1_open_road"), c.rabbit()), nullptr);
}

TEST(WhiteRabbit, WoundsShrinkHpMaxUntilTheLostSoulHealsThem) {
  RabbitBattle c;
  // The maximum falls by the damage taken: 45 - 20 leaves 25 for both HP and its maximum.
  c.h.attack(ENEMY, PLAYER, sure_attack(20));
  EXPECT_DOUBLE_EQ(c.player().hp, 25);
  EXPECT_DOUBLE_EQ(c.value("hp_max"), 25);
  // HP paid as a cost counts as a wound just like damage, so 25 - 3 gives 22.
  publish(c.h, GameFact::COST_PAID, {{"paid", Dict{{"hp", 3.0}}}});
  EXPECT_DOUBLE_EQ(c.value("hp_max"), 22);

  publish(c.h, GameFact::COST_PAID, {{"paid", Dict{{"hp", 100.0}}}});
  EXPECT_DOUBLE_EQ(c.value("hp_max"), 1);  // never below one

  // Forgets all wounds at once, including the 100 that went beyond the floor, and fills HP up to
  // the restored 45.
  c.select_lost_soul();
  EXPECT_DOUBLE_EQ(c.value("hp_max"), 45);
  EXPECT_DOUBLE_EQ(c.player().hp, 45);
  EXPECT_EQ(c.count("lost"), 1);
  EXPECT_EQ(c.lost_count(), 1);
  // The soul leaves nothing behind but the rabbit's count.
  EXPECT_FALSE(c.owns(LOST_SOUL));
}

TEST(WhiteRabbit, EachGoalCountedToSevenEvolvesAnAction) {
  // The order of completion decides two of the changes: the first goal turns the tremble into the
  // frenzy and the second the trip into the snicker, whichever goals they are. The rose is
  // different. It turns red when its own goal is done, which is after the first step in the second
  // case and after the second step in the third.
  struct Case {
    const char* first;
    const char* second;
    std::vector<Id> after_first, after_second;
  };
  const Case cases[] = {
      {"kills", "lost", {BITE, FRENZY, TRIP, WHITE_ROSE, FLEE}, {BITE, FRENZY, SNICKER, WHITE_ROSE, FLEE}},
      {"roses", "lost", {BITE, FRENZY, TRIP, RED_ROSE, FLEE}, {BITE, FRENZY, SNICKER, RED_ROSE, FLEE}},
      {"lost", "roses", {BITE, FRENZY, TRIP, WHITE_ROSE, FLEE}, {BITE, FRENZY, SNICKER, RED_ROSE, FLEE}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.first);
    RabbitBattle c;
    // Six each, so a single step completes a goal. The third goal stays at zero, which keeps the
    // awakening out of this test.
    c.set_progress({{Id(test.first), 6}, {Id(test.second), 6}});
    c.step(test.first);
    EXPECT_EQ(c.count(test.first), 7);
    EXPECT_EQ(c.wheel(), test.after_first);
    EXPECT_EQ(c.notice_texts(), std::vector<std::string>{"满足条件，「发抖」进化为「疯狂」"});
    c.step(test.second);
    EXPECT_EQ(c.wheel(), test.after_second);
    // Just the second notice, because the list holds the facts of the latest step.
    EXPECT_EQ(c.notice_texts(), std::vector<std::string>{"满足条件，「摔一跤」变为「窃笑」"});
  }
}

TEST(WhiteRabbit, KillsAndRosesStopAtSevenWhileLostCountsOn) {
  RabbitBattle c;
  // Puts all three goals at seven by hand. No step took place, so the rabbit has not awakened, and
  // the wheel read next is the one that must stay.
  c.set_progress({{Id("kills"), 7}, {Id("roses"), 7}, {Id("lost"), 7}});
  const std::vector<Id> before = c.wheel();
  c.step("kills");
  c.step("roses");
  EXPECT_EQ(c.count("kills"), 7);
  EXPECT_EQ(c.count("roses"), 7);
  EXPECT_TRUE(c.notice_texts().empty());
  // Completed already: no awakening from counts past seven.
  c.set_progress({{Id("awakened"), false}});
  // The awakening belongs to the step that reaches seven. From seven to eight nothing is
  // completed, so the wheel stays as it was even with the awakened mark cleared, while the soul is
  // still counted.
  c.step("lost");
  EXPECT_EQ(c.count("lost"), 8);
  EXPECT_EQ(c.lost_count(), 8);
  EXPECT_EQ(c.wheel(), before);
}

TEST(WhiteRabbit, TheFirstGoalClearsTheBitesCooldownInBattle) {
  RabbitBattle c;
  const auto& bite = *c.h.engine().registry.find_as<ActionDefinition>(BITE);
  EXPECT_EQ(ActionMetrics::cooldown(c.h.engine(), PLAYER, bite, nullptr), 1);
  // A running cooldown longer than the bite's own 1, so the zero below can only come from clearing
  // it and not from the action's normal value.
  c.h.engine().state.battle.cooldowns.set(BITE, 2);
  c.set_progress({{Id("kills"), 6}});
  c.step("kills");
  EXPECT_EQ(c.h.engine().state.battle.cooldowns.get(BITE), 0);
  // And the bite has no cooldown of its own from now on.
  EXPECT_EQ(ActionMetrics::cooldown(c.h.engine(), PLAYER, bite, nullptr), 0);
}

TEST(WhiteRabbit, TheThirdGoalAwakensTheQueen) {
  // Two starting values show that the awakening adds 33 to the luck instead of setting it to 33.
  for (double luck : {0.0, 2.0}) {
    SCOPED_TRACE(luck);
    RabbitBattle c({{"luck", luck}});
    // The notice is the material of the crown, so it must be owned before the goal is reached.
    c.run_as_player({RuleEffect::acquire(RABBIT_NOTICE)});
    c.h.engine().state.loadout.push_back(ContentHarness::WAIT);
    // Leaves a wound that would lower the maximum. The 1090 expected below comes out only if the
    // awakening drops it before doubling the 45.
    c.h.attack(ENEMY, PLAYER, sure_attack(5));
    // Two goals are done and the third lacks one step, so the next soul is the one that awakens.
    c.set_progress({{Id("kills"), 7}, {Id("roses"), 7}, {Id("lost"), 6}});
    const int64_t chances = c.h.engine().state.draw.chances;
    c.step("lost");

    EXPECT_FALSE(c.definition().is_beast(c.rabbit()));
    EXPECT_EQ(c.definition().display_name_for(c.rabbit()), "爱丽丝-红心女王");
    EXPECT_DOUBLE_EQ(c.value("luck"), 33 + luck);
    // The injury no longer counts: 45 doubled, and the raise.
    EXPECT_DOUBLE_EQ(c.value("hp_max"), 45 * 2 + 1000);
    EXPECT_DOUBLE_EQ(c.player().hp, c.value("hp_max"));
    EXPECT_DOUBLE_EQ(c.player().mp, c.value("mp_max"));
    EXPECT_DOUBLE_EQ(c.value("talent_slots"), 32);
    EXPECT_DOUBLE_EQ(c.value("equipment_slots"), 12);
    EXPECT_DOUBLE_EQ(c.value("inventory_slots"), 12);
    EXPECT_EQ(c.wheel(), QUEEN);
    // Measured as a difference, so chances held before do not matter: the awakening grants as many
    // as the character has levels.
    EXPECT_EQ(c.h.engine().state.draw.chances - chances, c.h.engine().state.level);
    // The notice became the crown within the battle.
    EXPECT_FALSE(c.owns(RABBIT_NOTICE));
    EXPECT_TRUE(c.owns(CROWN));
    // The order is part of the check: the awakening first, then the six new actions, then the
    // opened talent pool. The actions are announced in another order than they have on the wheel,
    // with the white glove last.
    EXPECT_EQ(c.notice_texts(),
              (std::vector<std::string>{"满足条件，觉醒为「红心女王-爱丽丝」", "→action.heart_pistol",
                                        "→action.queen_verdict", "→action.mirror_self",
                                        "→action.cookie_scepter", "→action.alice_bite", "→action.white_glove",
                                        "满足条件，开放全局天赋抽卡池，获得等同于角色等级的天赋点"}));

    // Awake, it counts nothing, tracks no wounds and draws what anyone may.
    const double hp_max = c.value("hp_max");
    // The same attack and the same soul as before, now without effect: the maximum stays, and the
    // count remains at 7 although a soul was selected.
    c.h.attack(ENEMY, PLAYER, sure_attack(5));
    c.step("lost");
    EXPECT_DOUBLE_EQ(c.value("hp_max"), hp_max);
    EXPECT_EQ(c.count("lost"), 7);
    const ContentRegistry& registry = c.h.engine().registry;
    EXPECT_FALSE(c.definition().can_draw_talent(*registry.find(LOST_SOUL), c.rabbit()));
    EXPECT_EQ(c.definition().journey_node(Id("story.stage1.opening/s1_open_road"), c.rabbit()), nullptr);
  }
}

TEST(WhiteRabbit, AnAwakeningWithoutTheNoticeReservesNoCrown) {
  RabbitBattle c;
  c.set_progress({{Id("kills"), 7}, {Id("roses"), 7}, {Id("lost"), 6}});
  c.step("lost");
  // The recipe must not stay reserved for a notice the player does not own, or one gained later
  // could meet a leftover reservation.
  EXPECT_TRUE(c.h.engine().state.recipe_reservations.empty());
  EXPECT_FALSE(c.owns(CROWN));
}

TEST(WhiteRabbit, ALevelUpOpensASaveUntilTheNextStep) {
  RabbitBattle c;
  // Set before the level-up, because the save is tied to the number of steps completed at that
  // moment. It is therefore allowed at 4 and refused at 5.
  c.h.engine().state.completed_steps = 4;
  publish(c.h, GameFact::LEVELED, {{"level", 2}});
  const auto first = c.h.facts(GameFact::NOTICE);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->data.at(Id("text")).as_string(), "「白兔」等级提升，开放「临时存档」");
  EXPECT_EQ(first[0]->data.at(Id("initial_details")).as_string(),
            "「白兔」等级提升，开放「临时存档」\n\n白兔升级后，可在左下角「旅途菜单」→「存档」手动保存。"
            "\n\n前进后，本次存档机会关闭。");
  EXPECT_TRUE(first[0]->data.at(Id("requires_level_save")).as_bool());
  EXPECT_TRUE(c.definition().can_save_after_level(c.rabbit(), 4));
  // The second level-up gives a notice again but without the long explanation, which is shown the
  // first time only.
  publish(c.h, GameFact::LEVELED, {{"level", 3}});
  ASSERT_EQ(c.h.facts(GameFact::NOTICE).size(), 1u);
  EXPECT_EQ(c.h.facts(GameFact::NOTICE)[0]->data.find(Id("initial_details")), nullptr);
  EXPECT_FALSE(c.definition().can_save_after_level(c.rabbit(), 5));
}

// The notices are phrases of the rabbit's text file: one missing, with a line
// too many or too few, or with a number written in stops the catalog load.
TEST(WhiteRabbit, ItsNoticeTextsAreCheckedAtLoad) {
  const char* FILE = "content/text/characters/white_rabbit.md";
  std::string shipped;
  ASSERT_EQ(read_text_file(resource_path(FILE), shipped), Err::OK);
  // One edit of the shipped text: the first place where from occurs is replaced by to, and an
  // empty to deletes it.
  struct Case {
    const char *from, *to;
    const char* problem;  // within the one problem the rabbit reports
  };
  const Case cases[] = {
      {"## text.white_rabbit.queen | 爱丽丝-红心女王", "", "no text entry for text.white_rabbit.queen"},
      {"## text.white_rabbit.queen | 爱丽丝-红心女王", "## text.white_rabbit.queen | 爱丽丝-红心女王\n一行",
       "the text of text.white_rabbit.queen has 1 lines; its notice shows 0"},
      {"前进后，本次存档机会关闭。\n", "", "the text of text.white_rabbit.level_save_details has 1 lines"},
      {"获得等同于角色等级的天赋点", "获得3点天赋点",
       "a number written in the text of character.white_rabbit"},
      {"变为「窃笑」", "变为「{laugh}」", "{laugh} is not bound by the row of character.white_rabbit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = shipped;
    // Makes sure the passage still exists in the shipped file. Otherwise the edit would change
    // nothing useful, and replace would throw for a position of npos.
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string_view(c.from).size(), c.to);
    ContentTexts texts;
    ContentTexts::Messages problems;
    texts.parse(text, FILE, problems);
    // The edited file must still parse. The problems here are about what the rabbit needs from its
    // texts, so they have to come from its validate() and not from the parser.
    ASSERT_EQ(problems, ContentTexts::Messages{});
    DefinitionTable table;
    content::register_characters(table);
    const std::vector<std::string> errors = table.make(WHITE_RABBIT.str(), &texts)->validate();
    // Exactly one error, so an edit may not set off others, and the message checked next is the
    // one it caused.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
  }
}

// --- the talents ---

TEST(WhiteRabbitNotice, ShowsTheRabbitsGoalsUpToSeven) {
  RabbitBattle c;
  const ContentDefinition& notice = *c.h.engine().registry.find(RABBIT_NOTICE);
  // Without an instance there are no counters to read, and the goals are shown with zeros.
  const auto plain = notice.describe_instance(nullptr);
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_NE(plain[0].find('\n'), std::string::npos);
  EXPECT_TRUE(plain[1].ends_with("击败7名挡路的敌人 [0/7]")) << plain[1];
  EXPECT_TRUE(plain[2].ends_with("使用7次「白玫瑰」 [0/7]")) << plain[2];
  EXPECT_TRUE(plain[3].ends_with("选取7次「迷失的灵魂」 [迷失：0/7]")) << plain[3];
  // The soul's count may run past seven, but its display stops there, so 12 reads as 7/7. The
  // roses are not set and read as zero.
  c.set_progress({{Id("kills"), 3}, {Id("lost"), 12}});
  const auto live = notice.describe_instance(&c.rabbit());
  EXPECT_TRUE(live[1].ends_with("[3/7]")) << live[1];
  EXPECT_TRUE(live[2].ends_with("[0/7]")) << live[2];
  EXPECT_TRUE(live[3].ends_with("[迷失：7/7]")) << live[3];
}

TEST(HeartCrown, CountsSevenAndGrowsWithEveryBossVictory) {
  RabbitBattle c;
  c.run_as_player({RuleEffect::acquire(RABBIT_NOTICE)});
  c.set_progress({{Id("lost"), 7}});
  EXPECT_EQ(c.lost_count(), 7);
  // Prepares by hand what the awakening does by itself: the recipe is reserved and the glove is on
  // the wheel. Acquiring the glove then turns the notice into the crown.
  c.h.engine().state.recipe_reservations.push_back(RECIPE);
  c.h.engine().state.loadout.push_back(QUEEN[0]);
  c.run_as_player({RuleEffect::acquire(QUEEN[0])});
  ASSERT_TRUE(c.owns(CROWN));
  // The crown counts as seven lost by itself, which the build adds to the rabbit's own seven.
  EXPECT_EQ(c.lost_count(), 14);

  // Returns -1 when there is no crown, so a lost crown cannot be mistaken for one that has not
  // grown yet.
  auto growth = [&] {
    for (const InstanceRef& instance : c.h.engine().state.instances)
      if (instance->definition_id == CROWN) {
        const Value* value = instance->progress.find(Id("growth"));
        return value ? value->as_real() : 0.0;
      }
    return -1.0;
  };
  // Neither a victory over another enemy nor a defeat grows it.
  publish(c.h, GameFact::BATTLE_ENDED, {{"winner", "player"}, {"boss", false}, {"rank", 0}});
  publish(c.h, GameFact::BATTLE_ENDED, {{"winner", "enemy"}, {"boss", true}});
  EXPECT_DOUBLE_EQ(growth(), 0);
  // The gains are 0.7, 0.735 and 0.77175, each 1.05 times the one before. Added to 14 the totals
  // are 14.7, 15.435 and 16.20675, and the build counts the whole part: 14, 15 and 16.
  const double grown[] = {0.7, 1.435, 2.20675};
  const int64_t counts[] = {14, 15, 16};
  for (int victory = 0; victory < 3; ++victory) {
    publish(c.h, GameFact::BATTLE_ENDED, {{"winner", "player"}, {"boss", true}});
    EXPECT_NEAR(growth(), grown[victory], 1e-9);
    EXPECT_EQ(c.lost_count(), counts[victory]);
  }
}

TEST(HeartCrownRecipe, TurnsTheNoticeIntoTheCrownOnlyForTheGlove) {
  RabbitBattle c;
  const auto* recipe = c.h.engine().registry.find_as<RecipeDefinition>(RECIPE);
  ASSERT_NE(recipe, nullptr);
  EXPECT_EQ(recipe->display_name, "红心王冠");
  EXPECT_EQ(recipe->materials, std::vector<Id>{RABBIT_NOTICE});
  EXPECT_EQ(recipe->product_id, CROWN);
  // Has to be allowed in battle, since the awakening happens there and the crown must appear
  // before the battle ends.
  EXPECT_TRUE(recipe->in_battle);
  EXPECT_FALSE(recipe->hinted);
  EXPECT_FALSE(recipe->reservation_required);
  // Without the glove the notice stays, reserved or not.
  c.run_as_player({RuleEffect::acquire(RABBIT_NOTICE)});
  // A reservation and a newly acquired action are both present here, as in the crown test. The
  // action is A00 instead of the glove, and that alone must keep the notice from changing.
  c.h.engine().state.recipe_reservations.push_back(RECIPE);
  c.run_as_player({RuleEffect::acquire(Id("A00"))});
  EXPECT_TRUE(c.owns(RABBIT_NOTICE));
  EXPECT_FALSE(c.owns(CROWN));
}

}  // namespace
}  // namespace wf::white_rabbit_test
