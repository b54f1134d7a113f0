// The rival traveller as its rows make it: the character on the traveler's
// kit with the race's fields, the rival's talent and the player's duel
// talent in harness battles and on the journey, and the race's stories told
// in the fixture regions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "content/stories/story_rig.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/event_node.h"
#include "model/definitions/story_event_definition.h"
#include "model/records/content_instance.h"
#include "run/event_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using fixtures::ENEMY;
using fixtures::PLAYER;
using fixtures::sure_attack;
using Phase = JourneyState::Phase;

// These stay plain C strings because each use wants a different form: made() takes const char*,
// the comparisons wrap them in Id, and the start command builds a std::string.
constexpr const char* RIVAL = "character.rival_traveler";
constexpr const char* FORGETTING = "talent.rival_forgetting";
constexpr const char* DESECRATION = "talent.rival_desecration";
constexpr const char* FINALE = "story.rival_traveler.finale";
constexpr const char* PROLOGUE = "story.rival_traveler.prologue";

// Each call registers the whole content in a table of its own and makes one definition with the
// shipped texts. The table is gone on return, so the caller owns a definition that no other test
// shares.
std::unique_ptr<ContentDefinition> made(const char* id) {
  DefinitionTable table;
  register_content(table);
  return table.make(id, &fixtures::shipped_texts());
}

// A null result or a definition of another type fails the expectation under its id. Ownership then
// moves through release() into the typed pointer, so exactly one unique_ptr holds the definition
// at the end.
template <class T>
std::unique_ptr<T> made_as(const char* id) {
  std::unique_ptr<ContentDefinition> definition = made(id);
  EXPECT_NE(dynamic_cast<T*>(definition.get()), nullptr) << id;
  return std::unique_ptr<T>(static_cast<T*>(definition.release()));
}

// The kit is compared with a freshly made traveler instead of written numbers, so a change to the
// traveler's stats or loadout needs no edit here as long as the rival follows it. Literals stand
// only where the two characters are meant to differ or a fixed text is expected.
TEST(RivalRoster, TheCharacterRunsTheTravelersKitUnderTheRaceLines) {
  const auto rival = made_as<CharacterDefinition>(RIVAL);
  const auto traveler = made_as<CharacterDefinition>("character.traveler");
  EXPECT_TRUE(rival->validate().empty());
  EXPECT_EQ(rival->display_name, "争途者");
  EXPECT_EQ(rival->selection_order, 96);
  EXPECT_EQ(rival->opening_event, Id(PROLOGUE));
  // The courtyard is a difference from the traveler. The second check shows that the traveler does
  // have one, so the first cannot pass merely because neither has.
  EXPECT_TRUE(rival->courtyard_id.empty());
  EXPECT_FALSE(traveler->courtyard_id.empty());
  EXPECT_EQ(rival->mechanisms,
            (std::vector<std::string>{"「争途」：勇者跟随你的脚步前进。途中交锋，尽头决战。",
                                      "「亵渎」：在对决中你能够对勇者特攻"}));
  EXPECT_FALSE(rival->background.empty());

  // The traveler's own: stats, kit, room, step experience and growth, journey start.
  EXPECT_EQ(rival->base_stats, traveler->base_stats);
  EXPECT_EQ(rival->primary_attribute, traveler->primary_attribute);
  EXPECT_EQ(rival->starting_actions, traveler->starting_actions);
  EXPECT_EQ(rival->starting_loadout, traveler->starting_loadout);
  // This has to be an ASSERT: the lines below read element 0 of both lists, and with unequal sizes
  // one of them could be the shorter, empty one.
  ASSERT_EQ(rival->starting_items.size(), traveler->starting_items.size());
  EXPECT_EQ(rival->starting_items[0].definition_id, traveler->starting_items[0].definition_id);
  EXPECT_TRUE(rival->starting_items[0].equipped);
  EXPECT_EQ(rival->innate_modifiers.size(), traveler->innate_modifiers.size());
  EXPECT_EQ(rival->listened_facts, traveler->listened_facts);
  EXPECT_EQ(rival->starting_region, Id("region.prologue"));
  EXPECT_EQ(rival->portrait_path, traveler->portrait_path);

  // The race.
  EXPECT_EQ(rival->rival_character, Id(RIVAL));
  // The character names itself as its rival, and the two talents are split by side: this one goes
  // to the opponent, the duel talent to the player. RivalRun checks that split on a real start.
  EXPECT_EQ(rival->rival_talent, Id(FORGETTING));
  EXPECT_EQ(rival->duel_talent, Id(DESECRATION));
  EXPECT_EQ(rival->rival_finale_region, Id("region.rift_border"));
  EXPECT_EQ(rival->rival_finale_story, Id(FINALE));
  // This map has a single number as its key, while the next one takes a pair in the order its name
  // gives: {3, 15} is stage 3, step 15.
  EXPECT_EQ(rival->rival_stories_by_step,
            (std::map<int64_t, Id>{{33, Id("story.rival_traveler.first_clash")}}));
  EXPECT_EQ(rival->rival_stories_by_stage_step,
            (std::map<std::pair<int64_t, int64_t>, Id>{{{3, 15}, Id("story.rival_traveler.late_clash")}}));
  // Both clashes need an entry because their stories hold no fight and so no victory page. The
  // finale is absent: its own fight choice carries the pages for a win and a loss.
  EXPECT_EQ(rival->duel_victory_stories,
            (CharacterDefinition::IdMap{
                {Id("story.rival_traveler.first_clash"), Id("story.rival_traveler.first_clash_victory")},
                {Id("story.rival_traveler.late_clash"), Id("story.rival_traveler.late_clash_victory")}}));
}

// The roster lists it once a campaign was completed, and only then.
TEST(RivalRoster, IsUnlockedByACompletedCampaign) {
  const auto rival = made_as<CharacterDefinition>(RIVAL);
  EXPECT_EQ(rival->unlock_milestone, Id("campaign_completed"));
  EXPECT_EQ(rival->unlock_description, "通关一次后解锁");
  // unlocked() asks its question through the predicate. The first one denies every milestone, the
  // second grants only a different one, so an unlock that accepted just any milestone would fail
  // here.
  EXPECT_FALSE(rival->unlocked([](Id) { return false; }));
  EXPECT_FALSE(rival->unlocked([](Id milestone) { return milestone == Id("witch_defeated"); }));
  EXPECT_TRUE(rival->unlocked([](Id milestone) { return milestone == Id("campaign_completed"); }));
}

TEST(RivalTalents, CarryTheirFieldsAndTexts) {
  struct Case {
    const char* id;
    const char* name;
    const char* icon;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {FORGETTING,
       "勇者的祝福",
       "assets/ui/icons/hourglass.png",
       {"「潜力抑制」每通关一个阶段，等级降低 8 × 阶段数，已获得的属性保留。",
        "「无限复活」在自己的旅途中无限复活，不会死亡。", "「超速成长」经验获取率增加 25% × 阶段数。",
        "「神圣解放」对决时，返还此前降低的所有等级。"}},
      {DESECRATION,
       "亵渎",
       "assets/ui/icons/eye.png",
       {"每击败对手一次，亵渎计数+1。", "每击中对手(3−C亵渎)次，使其等级降低1，降到0时处决。",
        "亵渎计数达到3时，对手永久死亡。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The untyped made() is enough, since the fields checked below are read through
    // ContentDefinition.
    const std::unique_ptr<ContentDefinition> talent = made(c.id);
    EXPECT_TRUE(talent->validate().empty());
    EXPECT_EQ(talent->display_name, c.name);
    EXPECT_EQ(talent->icon_path, c.icon);
    // The whole list is compared, so a missing, extra or reordered line fails as well as a changed
    // word.
    EXPECT_EQ(talent->description_text, c.lines);
    EXPECT_EQ(talent->quality, ContentDefinition::Quality::EX);
    EXPECT_FALSE(talent->drawable);
    EXPECT_FALSE(talent->occupies_talent_slot);
    EXPECT_EQ(talent->removal_policy, ContentDefinition::RemovalPolicy::COMBINATION_ONLY);
  }
}

// --- the rival's talent ---

struct Forgetting {
  ContentHarness h;
  // The harness is started before the grant, because acquiring works on a running state. The
  // rival's talent is put on the player here, which lets the tests read its effect from the
  // player's own level, hp and mp. Pass true when a test needs a battle to die in.
  explicit Forgetting(bool in_battle = false) {
    if (in_battle)
      h.battle();
    else
      h.start();
    h.acquire(Id(FORGETTING));
  }
  GameState& state() { return h.engine().state; }
  // Looked up anew on each call, so a null result shows that the player no longer owns the talent;
  // the revival test relies on that.
  InstanceRef talent() { return state().find_owned(PLAYER, Id(FORGETTING)); }
  // A missing entry reads as 0, so a case in which nothing is taken passes whether or not the
  // talent has written the key.
  int64_t suppressed() {
    const Value* value = talent()->progress.find(Id("suppressed_levels"));
    return value ? value->as_int() : 0;
  }
  // The order matters: the stage is written and the engine rebuilt before the fact is told,
  // because the talent works out its loss from the stage it finds when the fact arrives. The
  // second parameter names who cleared it, so a test can send another actor's clear.
  void clear_stage(int64_t stage, Id by = PLAYER) {
    state().journey.stage = stage;
    h.engine().rebuild();
    h.tell(GameFact::STAGE_CLEARED, Dict{{"actor_id", by}, {"region_id", Id("region.test")}});
  }
};

// Every clear takes 8 levels per stage, never below level 1, and the talent
// keeps what it took for the duel to give back.
TEST(RivalForgetting, AClearedStageTakesLevelsByTheStage) {
  struct Case {
    int64_t level, stage, suppressed_before;
    int64_t level_after, suppressed_after;
  };
  // In the second row 8 × 3 = 24 levels go, so 50 becomes 26 and the earlier 8 grow to 32. In the
  // third, 16 are due but only 4 lie above level 1, and the talent must record those 4, not 16;
  // otherwise the duel would give back more than was taken.
  const Case cases[] = {
      {50, 1, 0, 42, 8},   // 8 × 1
      {50, 3, 8, 26, 32},  // 8 × 3 more
      {5, 2, 0, 1, 4},     // only down to level 1
      {1, 3, 0, 1, 0},     // already at level 1
      {40, 0, 0, 40, 0},   // the prologue counts no stage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " stage " << c.stage);
    Forgetting f;
    f.state().level = c.level;
    // Written only when there is something to write, so the other cases start from the progress
    // the talent has right after it is acquired.
    if (c.suppressed_before > 0)
      f.talent()->edit_progress().set(Id("suppressed_levels"), c.suppressed_before);
    f.clear_stage(c.stage);
    EXPECT_EQ(f.state().level, c.level_after);
    EXPECT_EQ(f.suppressed(), c.suppressed_after);
    const ContentDefinition& definition = *f.h.engine().registry.find(Id(FORGETTING));
    // The definition's own accessor has to agree with the raw progress entry read above.
    EXPECT_EQ(definition.suppressed_levels(f.h.engine().context(*f.talent())), c.suppressed_after);
  }
  Forgetting other;
  other.state().level = 50;
  // The same fact under the enemy's id. At stage 2 a clear by the player would take 16 levels and
  // leave 34.
  other.clear_stage(2, ENEMY);
  EXPECT_EQ(other.state().level, 50) << "a clear of another actor's";
}

// Experience grows by a quarter per stage number.
TEST(RivalForgetting, ExperienceGrowsWithTheStage) {
  // The factor is 1 + 0.25 × stage: at stage 3 the 10 points become 10 × 1.75 = 17.5, and at stage
  // 0 they stay 10. The halves also show that the amount is not rounded.
  for (const auto& [stage, gained] : std::vector<std::pair<int64_t, double>>{{0, 10}, {1, 12.5}, {3, 17.5}}) {
    SCOPED_TRACE(stage);
    Forgetting f;
    f.state().journey.stage = stage;
    EffectRef experience = RuleEffect::experience(10);
    experience->actor_id = PLAYER;
    f.h.run({experience});
    // The gain is read from the fact, so the test does not depend on how the state stores
    // experience or turns it into levels.
    const auto facts = f.h.facts(GameFact::EXPERIENCE_GAINED);
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_DOUBLE_EQ(facts[0]->data.find(Id("amount"))->as_real(), gained);
  }
}

// On its own journey it rises again in full, as often as it falls; in a duel it dies.
TEST(RivalForgetting, RevivesOnItsOwnJourneyOnlyOutsideADuel) {
  for (bool duel : {false, true}) {
    SCOPED_TRACE(duel);
    Forgetting f(true);
    f.state().battle.encounter.rival_duel = duel;
    ActorState& player = f.state().player();
    // Three deaths in a row tell an endless revival from one that works a single time.
    for (int death = 0; death < 3; ++death) {
      // Emptied before each death, so that full mp afterwards can only come from the revival.
      player.mp = 0;
      f.h.run({RuleEffect::execute_life(PLAYER)});
      // In a duel the first death is final, so there is no revival to check and the loop ends; the
      // last expectation covers both cases.
      if (duel) break;
      ASSERT_TRUE(player.alive) << death;
      EXPECT_DOUBLE_EQ(player.hp, f.h.stat(PLAYER, Id("hp_max")));
      EXPECT_DOUBLE_EQ(player.mp, f.h.stat(PLAYER, Id("mp_max")));
      EXPECT_NE(f.talent(), nullptr) << "never consumed";
    }
    EXPECT_EQ(player.alive, !duel);
  }
}

// --- the player's duel talent ---

struct Desecration {
  ContentHarness h;
  // Sets the battle and its duel flag first, then grants the talent with the number of duels
  // already won, and last brings the enemy to the wanted level. Passing false for duel gives the
  // same fight as an ordinary battle.
  Desecration(int64_t defeats, int64_t enemy_level, bool duel = true) {
    h.battle();
    state().battle.encounter.rival_duel = duel;
    EffectRef grant = RuleEffect::acquire(Id(DESECRATION));
    grant->actor_id = PLAYER;
    // The count goes in as a parameter of the grant and is read back from the instance's progress
    // under the same key.
    grant->parameters.set(Id("defeats"), defeats);
    h.run({grant});
    ActorState& enemy = state().actor(ENEMY);
    // The level comes out of the build and is not set directly, so the offset moves by the gap
    // between the wanted and the built level: from 3 to 5 it grows by 2. Without the rebuild that
    // follows, level() could still answer with the old one.
    enemy.level_offset += enemy_level - level();
    h.engine().rebuild();
  }
  GameState& state() { return h.engine().state; }
  int64_t level() { return h.engine().build(ENEMY)->level; }
  // Gives a null Value when the key is absent, which keeps "never counted" apart from a count of
  // 0. The player must own the talent.
  Value progress(const char* key) {
    const Value* value = state().find_owned(PLAYER, Id(DESECRATION))->progress.find(Id(key));
    return value ? *value : Value();
  }
  void hit() { h.attack(PLAYER, ENEMY, sure_attack(1)); }
};

// Hits per level lost by the duels already won: 3, 2, then 1.
TEST(RivalDesecration, EveryFewHitsTakeALevelFewerWithEachDuelWon) {
  // The hits needed are 3 minus the duels won, but at least 1, which the row with 5 wins checks.
  // With one win the first hit leaves level 5 and a count of 1; the second takes the level to 4
  // and the count to 0.
  for (const auto& [defeats, hits] : std::vector<std::pair<int64_t, int>>{{0, 3}, {1, 2}, {2, 1}, {5, 1}}) {
    SCOPED_TRACE(defeats);
    Desecration d(defeats, 5);
    for (int round = 0; round < 2; ++round) {
      // Walks through the hits that must not cost a level yet. With one hit per level the loop has
      // no pass at all.
      for (int hit = 1; hit < hits; ++hit) {
        d.hit();
        EXPECT_EQ(d.level(), 5 - round) << "hit " << hit;
        EXPECT_EQ(d.progress("hits"), Value(int64_t{hit}));
      }
      d.hit();
      EXPECT_EQ(d.level(), 4 - round);
      EXPECT_EQ(d.progress("hits"), Value(int64_t{0})) << "the count starts again";
    }
    // Two rounds bring the enemy from level 5 to 3, well above the 0 that would execute it.
    EXPECT_TRUE(d.state().actor(ENEMY).alive);
  }
}

// A loss from level 1 to 0 executes the rival; outside a duel nothing counts.
TEST(RivalDesecration, ALossToLevelZeroExecutesAndOnlyDuelsCount) {
  // With two duels won a single hit takes a level, so one hit is all it needs from level 1.
  Desecration last(2, 1);
  last.hit();
  EXPECT_FALSE(last.state().actor(ENEMY).alive);

  Desecration outside(2, 3, false);
  outside.hit();
  EXPECT_EQ(outside.level(), 3);
  EXPECT_TRUE(outside.progress("hits").is_null());
}

// A duel starts the hits again; a won duel counts one more defeat, a lost one none.
TEST(RivalDesecration, ADuelResetsTheHitsAndAWinCountsADefeat) {
  // One earlier win means two hits per level, so a single hit leaves a count of 1 for the new duel
  // to clear. With two wins the count would already be back at 0 and the reset would prove
  // nothing.
  Desecration d(1, 5);
  d.hit();
  ASSERT_EQ(d.progress("hits"), Value(int64_t{1}));
  d.h.tell(GameFact::BATTLE_STARTED, Dict());
  EXPECT_EQ(d.progress("hits"), Value(int64_t{0}));
  // The loss comes first: the count must still be 1 after it, and the win then moves it to 2.
  d.h.tell(GameFact::BATTLE_ENDED, Dict{{"winner", ENEMY}});
  EXPECT_EQ(d.progress("defeats"), Value(int64_t{1}));
  d.h.tell(GameFact::BATTLE_ENDED, Dict{{"winner", PLAYER}});
  EXPECT_EQ(d.progress("defeats"), Value(int64_t{2}));
}

// --- the stories ---

TEST(RivalStories, LoadWithTheirNamesAndResolveTheirReferences) {
  struct Case {
    const char* id;
    const char* name;
    EventCompletion completion;
  };
  const Case cases[] = {
      {PROLOGUE, "白雾古道", EventCompletion::REGION},
      {"story.rival_traveler.first_clash", "峡谷大桥", EventCompletion::NONE},
      {"story.rival_traveler.first_clash_victory", "峡谷大桥", EventCompletion::NONE},
      {"story.rival_traveler.late_clash", "腐化菌毯", EventCompletion::NONE},
      {"story.rival_traveler.late_clash_victory", "腐化菌毯", EventCompletion::NONE},
      {FINALE, "终点之前", EventCompletion::NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto story = made_as<StoryEventDefinition>(c.id);
    // The message is evaluated only when the expectation fails, that is when the list has an
    // entry, so front() is not called on an empty one.
    EXPECT_TRUE(story->validate().empty()) << story->validate().front();
    EXPECT_EQ(story->display_name, c.name);
    EXPECT_EQ(story->completion, c.completion);
    EXPECT_FALSE(story->repeatable);
    bool fights = false;
    // One choice with an enemy on any page marks the whole story as holding a fight.
    for (const auto& [key, node] : story->nodes)
      for (const EventChoiceRef& choice : node->choices) fights = fights || !choice->enemy_id.empty();
    EXPECT_EQ(fights, c.id == std::string(FINALE)) << "the clashes hold no fight: the duel follows them";
  }
}

// Taking the light on the road opens the opening draw and reveals the rival.
TEST(RivalPrologue, TheLightOnTheRoadOpensTheDrawWithTwoNotices) {
  fixtures::StoryRig rig;
  // The region, the opening event and the talents are all arranged before start(), since the rig
  // opens the story from them.
  rig.road().flow = RegionDefinition::Flow::STORY;
  rig.road().stage = 0;
  rig.use_locations("content/game/stories/regions/prologue/locations.md");
  rig.walker().opening_event = Id(PROLOGUE);
  rig.walker().opening_talents = {Id("T04"), Id("T04"), Id("T04")};
  rig.start();
  ASSERT_EQ(rig.story(), Id(PROLOGUE));
  rig.read_to("road");
  ASSERT_EQ(rig.choose("take_light"), Err::OK);
  std::vector<Value> notices;
  // Only notices are kept, as other facts may come from the same command. The whole data is
  // compared below, so the first notice must not carry the paragraph flag that the second one has.
  for (const FactRef& fact : rig.engine().last_facts())
    if (fact->kind == GameFact::NOTICE) notices.push_back(Value(fact->data));
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], Value(Dict{{"text", "获得「残镜」"}}));
  EXPECT_EQ(
      notices[1],
      Value(Dict{
          {"paragraph", true},
          {"text", "点击右下角的「残镜」，可以观测到勇者的属性和行动。\n\n你每走一步，勇者也会走一步。"}}));
  EXPECT_TRUE(rig.engine().state.draw.opening);
}

// The final duel: no escape and no rewards; a win leads through the victory
// pages to the end of the run, a loss subdues and its page ends it as a defeat.
TEST(RivalFinale, TheDuelLeadsToTheEndOfTheRunEitherWay) {
  const auto finale = made_as<StoryEventDefinition>(FINALE);
  const EventChoice& fight = *finale->find_node(Id("final_2"))->choices.at(0);
  EXPECT_EQ(fight.id, Id("fight"));
  EXPECT_EQ(fight.text, "迎战");
  EXPECT_EQ(fight.slot, 4);
  EXPECT_EQ(fight.icon_path, "assets/ui/icons/boss.png");
  EXPECT_EQ(fight.enemy_id, Id("enemy.rival_traveler"));
  // In a choice with a fight the next node is the page after a win, and the defeat node the page
  // after a loss.
  EXPECT_EQ(fight.next_node, Id("final_win_1"));
  EXPECT_EQ(fight.defeat_node, Id("final_lose_1"));
  const EncounterRules& rules = fight.encounter;
  EXPECT_TRUE(rules.rival_duel);
  EXPECT_TRUE(rules.rival_finale);
  EXPECT_FALSE(rules.allow_escape);
  EXPECT_FALSE(rules.allow_forced_player_escape);
  EXPECT_FALSE(rules.grant_rewards);
  EXPECT_EQ(rules.player_defeat, EncounterRules::Defeat::SUBDUE);
  struct Ending {
    const char* page;
    EventCompletion completion;
  };
  // The win is checked on its second page, as the fight leads to final_win_1 first; a loss ends on
  // the very page it leads to.
  for (const Ending& ending :
       {Ending{"final_win_2", EventCompletion::RUN}, Ending{"final_lose_1", EventCompletion::DEFEAT}}) {
    const EventNode* node = finale->find_node(Id(ending.page));
    ASSERT_NE(node, nullptr) << ending.page;
    EXPECT_EQ(node->completion, ending.completion) << ending.page;
    ASSERT_EQ(node->choices.size(), 1u) << ending.page;
    EXPECT_EQ(node->choices[0]->id, Id("continue"));
    EXPECT_EQ(node->choices[0]->text, "继续");
    EXPECT_TRUE(node->choices[0]->next_node.empty()) << "it completes the story";
  }
}

// A real start: the prologue opens on the traveler's kit, the player is
// granted the duel talent with no duel won yet, the light on the road opens
// the opening draw, and the draw finishes the prologue region.
TEST(RivalRun, StartsInTheProloguesMistWithTheDuelTalent) {
  ContentHarness h;
  GameEngine& engine = h.fixture().start(3);
  h.command(GameCommand::make("start", {std::string(RIVAL)}));
  // A refused command leaves its reason in error_message, so an empty text after each important
  // step shows that the engine accepted it.
  ASSERT_EQ(engine.error_message, "");
  GameState& state = engine.state;
  EXPECT_EQ(state.character_id, Id(RIVAL));
  EXPECT_EQ(state.journey.region_id, Id("region.prologue"));
  const InstanceRef duel = state.find_owned(PLAYER, Id(DESECRATION));
  ASSERT_NE(duel, nullptr);
  EXPECT_EQ(duel->progress[Id("defeats")], Value(0));
  EXPECT_EQ(state.find_owned(PLAYER, Id(FORGETTING)), nullptr) << "the rival's own, not the player's";
  ASSERT_NE(EventController::active(engine), nullptr);
  ASSERT_EQ(EventController::active(engine)->definition_id, Id(PROLOGUE));
  // Turns pages until the road is reached. The limit of 8 stops a story that never gets there, and
  // the ASSERT below then reports it.
  for (int page = 0; page < 8 && EventController::active(engine)->node != Id("road"); ++page)
    h.command(GameCommand::make("choice", {"continue"}));
  ASSERT_EQ(EventController::active(engine)->node, Id("road"));
  h.command(GameCommand::make("choice", {"take_light"}));
  ASSERT_EQ(engine.error_message, "");
  EXPECT_EQ(h.facts(GameFact::NOTICE).size(), 2u);
  EXPECT_TRUE(state.draw.opening);
  // Must hold before the command below picks candidate 0.
  ASSERT_FALSE(state.draw.candidates.empty());
  h.command(GameCommand::make("select", {0, ""}));
  ASSERT_EQ(engine.error_message, "");
  // After the draw either no event is open or one other than the prologue has opened; both mean
  // that the prologue is done.
  const auto open = EventController::active(engine);
  EXPECT_TRUE(open == nullptr || open->definition_id != Id(PROLOGUE)) << "the draw completes the prologue";
  EXPECT_NE(state.journey.region_id, Id("region.prologue")) << (open ? open->definition_id.str() : "");
}

}  // namespace
}  // namespace wf
