/*
 * Builds story, roadside, battle and merchant events through their helper methods and checks the
 * resulting pages, choices, texts and effects. Manuscripts are written to a test directory, loaded
 * into pages, then changed by calls such as fight_choice or set_options, so loading has to come
 * first. Problems met on the way are kept by the event and come out of validate(), whose empty
 * list marks a well-formed event. Text, entry page and completion effects depend on the
 * WorldContext passed in.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/random_item_request.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_events.h"
#include "model/contexts/world_context.h"
#include "model/definitions/battle_event_definition.h"
#include "model/definitions/merchant_event_definition.h"
#include "model/definitions/roadside_event_definition.h"
#include "model/definitions/story_event_definition.h"
#include "test_dir.h"

namespace wf {
namespace {

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned.
std::string write(const TestDir& dir, const std::string& name, const std::string& text) {
  std::string path = dir.file(name);
  std::ofstream(path) << text;
  return path;
}

// "id>next@slot" for each choice of a page.
std::vector<std::string> routes(const EventDefinition& event, Id page) {
  // The page has to exist, as the result of find_node is used directly. A choice with an empty
  // next page, which completes the event, shows as "id>@slot".
  std::vector<std::string> out;
  for (const EventChoiceRef& c : event.find_node(page)->choices)
    out.push_back(c->id.str() + ">" + c->next_node.str() + "@" + std::to_string(c->slot));
  return out;
}

// The using-declaration makes load_manuscript public here, so the tests can load a file from
// outside the class.
struct Story : StoryEventDefinition {
  Story() {
    id = "S1";
    display_name = "故事";
  }
  using StoryEventDefinition::load_manuscript;
};

struct Roadside : RoadsideEventDefinition {
  Roadside() {
    id = "R1";
    display_name = "路遇";
  }
};

TEST(StoryEvent, PagesWithoutChoicesContinueToTheNextPage) {
  TestDir dir;
  Story story;
  EXPECT_EQ(story.occupies_entry, false);
  EXPECT_EQ(story.lifetime, EventDefinition::Lifetime::UNTIL_COMPLETED);
  // Page a declares no choice and page c is the last, so both get a generated one; b declares two.
  // A choice comment holds id, text, next page and icon name, and the icon name "road" becomes a
  // path under assets/ui/icons.
  story.load_manuscript(write(dir, "s.md",
                              "## a | 一\n甲\n## b | 二\n"
                              "<!-- choice: x | 去丙 | c | road -->\n<!-- choice: y | 结束 |  | stop -->\n"
                              "乙\n## c | 三\n丙\n"));
  EXPECT_EQ(story.entry_node, Id("a"));
  // The generated choice sits in slot 4, while declared choices keep slot -1.
  EXPECT_EQ(routes(story, "a"), std::vector<std::string>{"continue>b@4"});
  EXPECT_EQ(routes(story, "b"), (std::vector<std::string>{"x>c@-1", "y>@-1"}));  // declared choices kept
  EXPECT_EQ(routes(story, "c"), std::vector<std::string>{"continue>@4"});        // the last page completes
  const EventChoice& cont = *story.find_node("a")->choices[0];
  EXPECT_EQ(cont.text, "继续");
  EXPECT_EQ(cont.icon_path, "assets/ui/icons/forward.png");
  EXPECT_EQ(story.find_node("b")->choices[0]->icon_path, "assets/ui/icons/road.png");
  EXPECT_EQ(story.find_node("c")->title, "三");
  EXPECT_TRUE(story.validate().empty());
}

TEST(StoryEvent, FightChoiceAndFinalPage) {
  TestDir dir;
  Story story;
  story.load_manuscript(write(dir, "s.md", "## a | 一\n甲\n## b | 二\n乙\n"));
  // Without a defeat page, losing the fight is lethal. The optional fourth argument names such a
  // page, and the encounter then subdues the player and leads there.
  EventChoiceRef lethal = story.fight_choice("a", "enemy.wolf", "b");
  EXPECT_EQ(lethal->encounter.player_defeat, EncounterRules::Defeat::DEATH);
  EXPECT_FALSE(lethal->encounter.grant_rewards);  // stories show no battle rewards
  EventChoiceRef subdue = story.fight_choice("b", "enemy.bear", "won", "lost");
  EXPECT_EQ(subdue->encounter.player_defeat, EncounterRules::Defeat::SUBDUE);
  EXPECT_EQ(subdue->defeat_node, Id("lost"));
  EXPECT_EQ(subdue->icon_path, "assets/ui/icons/blades.png");
  EXPECT_EQ(story.find_node("b")->enemy_id, Id("enemy.bear"));
  // The fight replaces the "continue" choice that loading gave this last page.
  EXPECT_EQ(routes(story, "b"), std::vector<std::string>{"fight>won@4"});
  // The fight above already names won and lost, so a choice may point to a page that is added
  // later, as long as it exists by the time of validate().
  story.add_final_page("won", EventDefinition::Completion::RUN);
  story.add_final_page("lost");
  const EventNode& won = *story.find_node("won");
  EXPECT_TRUE(won.auto_complete);
  EXPECT_TRUE(won.choices.empty());
  EXPECT_EQ(won.completion, EventDefinition::Completion::RUN);
  // A final page added without a title takes the display name of the event.
  EXPECT_EQ(won.title, "故事");
  EXPECT_TRUE(story.validate().empty());
}

TEST(StoryEvent, BrokenManuscriptIsReportedNotThrown) {
  TestDir dir;
  Story missing;
  missing.load_manuscript(dir.file("absent.md"));
  missing.fight_choice("a", "enemy.wolf", "b");  // edits of pages that never loaded are dropped
  // node() has to return something writable even for a page that does not exist, so that event
  // constructors need no checks after a failed load.
  missing.node("a").completion = EventDefinition::Completion::REGION;
  // The load failure is the single message. Reporting the dropped edits too would bury the cause
  // under its consequences.
  EXPECT_EQ(missing.validate(),
            std::vector<std::string>{"Cannot open event manuscript: " + dir.file("absent.md")});

  Story malformed;
  malformed.load_manuscript(write(dir, "bad.md", "## a | 一\n## a | 二\n"));
  EXPECT_EQ(malformed.validate(), std::vector<std::string>{"Invalid or duplicate manuscript page in " +
                                                           dir.file("bad.md") + ": a"});

  Story typo;
  typo.load_manuscript(write(dir, "ok.md", "## a | 一\n甲\n"));
  // Here the manuscript did load, so an unknown page is a mistake in the calling code and is
  // reported, unlike in the first case.
  typo.fight_choice("ambush", "enemy.wolf", "");
  EXPECT_EQ(typo.validate(), std::vector<std::string>{"Missing event node: S1 / ambush"});
}

TEST(RoadsideEvent, LoadedPagesCompleteUntilGivenOptions) {
  TestDir dir;
  Roadside event;
  EXPECT_TRUE(event.occupies_entry);
  EXPECT_FALSE(event.repeatable);
  EXPECT_TRUE(event.auto_receive_items);
  EXPECT_EQ(event.icon_path, "assets/ui/icons/event.png");
  // Unlike a story, a roadside event drops choices declared in the manuscript and does not chain
  // its pages: start does not lead on to b, and both complete the event.
  event.load_manuscript(
      write(dir, "r.md", "## start | 开始\n<!-- choice: x | 不用 | b | road -->\n甲\n## b | 二\n乙\n"));
  EXPECT_EQ(routes(event, "start"), std::vector<std::string>{"continue>@4"});
  EXPECT_EQ(routes(event, "b"), std::vector<std::string>{"continue>@4"});
}

TEST(RoadsideEvent, OptionsRecordExperienceFactors) {
  Roadside event;
  // Creating an option also records the experience factor of its target page: 1.0 without a check,
  // and with one 1.2 for success and 0.5 for failure.
  event.option_choice("a", "甲", "x");
  EXPECT_EQ(event.experience_factors.at("x"), 1.0);
  EventChoiceRef checked = event.option_choice("b", "乙", "x", "y", ChoiceCheck::random(0.5));
  EXPECT_EQ(event.experience_factors.at("x"), 1.2);  // a later record replaces
  EXPECT_EQ(event.experience_factors.at("y"), 0.5);
  EXPECT_EQ(checked->slot, 0);
  EXPECT_EQ(checked->failure_node, Id("y"));

  TestDir dir;
  Roadside fights;
  fights.load_manuscript(write(dir, "r.md", "## start | 一\n甲\n## won | 二\n乙\n## lost | 三\n丙\n"));
  // A fight counts like a check: the page after winning gets 1.2 and the page after losing 0.5.
  fights.fight_choice("start", "enemy.wolf", "won", "lost");
  EXPECT_EQ(fights.experience_factors.at("won"), 1.2);
  EXPECT_EQ(fights.experience_factors.at("lost"), 0.5);
  // set_options replaces the generated "continue" and numbers the slots by position, so the order
  // in the list is the order of the slots.
  fights.set_options("won", {fights.option_choice("p", "甲", ""), fights.option_choice("q", "乙", "")});
  EXPECT_EQ(routes(fights, "won"), (std::vector<std::string>{"p>@0", "q>@1"}));
}

TEST(RoadsideEvent, OutcomeTextAndCompletionExperience) {
  TestDir dir;
  Roadside event;
  event.load_manuscript(
      write(dir, "r.md", "## start | 一\n路边。\n## good | 二\n好。\n## plain | 三\n平。\n"));
  // with_icon returns the choice, so it can be chained inside the list. The luck check gives good
  // the factor 1.2 and plain 0.5.
  event.set_options("start",
                    {event.option_choice("try", "试试", "good", "plain", ChoiceCheck::luck_check(0.5))
                         ->with_icon("assets/ui/icons/dice.png")});
  event.outcome_notes["good"] = "金币 +30";
  EXPECT_TRUE(event.is_outcome_node("good"));
  EXPECT_FALSE(event.is_outcome_node("start"));  // its choice has a check

  WorldContext context{.roadside_experience_base = 50.8};  // 50.8 x 1.2 = 60.96
  // The text joins the page, its outcome note and the experience line with blank lines. A part
  // that does not apply is left out together with its separator, as for plain, which has no note.
  EXPECT_EQ(event.node_text("good", context), "好。\n\n金币 +30\n\n获得61经验。");
  EXPECT_EQ(event.node_text("plain", context), "平。\n\n获得25经验。");  // 25.4, failure factor
  EXPECT_EQ(event.node_text("start", context), "路边。");
  // With the default context there is no experience base, so the experience line disappears and
  // completion grants nothing.
  WorldContext none;
  EXPECT_EQ(event.node_text("good", none), "好。\n\n金币 +30");

  // completed takes the page from the context, whereas node_text gets it as an argument.
  context.event_node = "good";
  EffectList granted = event.completed(context);
  ASSERT_EQ(granted.size(), 1u);
  EXPECT_EQ(granted[0]->kind, RuleEffect::Kind::EXPERIENCE);
  // The grant is rounded the same way as the text, so the player receives the 61 that the page
  // promised.
  EXPECT_EQ(granted[0]->amount, 61);
  EXPECT_EQ(granted[0]->reason, Id("event"));
  none.event_node = "good";
  EXPECT_TRUE(event.completed(none).empty());
  context.event_node = "start";  // no factor
  EXPECT_TRUE(event.completed(context).empty());
  EXPECT_TRUE(event.validate().empty());
}

TEST(RoadsideEvent, OutcomeEffects) {
  // The sign picks the operation and the request carries the size: -20 becomes LOSE 20, and 30
  // becomes RECOVER.
  EffectRef loss = RoadsideEventDefinition::resource("hp", -20);
  ASSERT_TRUE(loss->resource_request);
  EXPECT_EQ(loss->resource_request->operation, ResourceRequest::Operation::LOSE);
  EXPECT_EQ(loss->resource_request->amount, 20);
  EXPECT_EQ(loss->resource_request->resource, Id("hp"));
  EXPECT_EQ(loss->resource_request->reason, Id("event"));
  EXPECT_EQ(RoadsideEventDefinition::resource("hp", 30)->resource_request->operation,
            ResourceRequest::Operation::RECOVER);
  // Found gold is income; a gold loss stays a resource request.
  EffectRef found = RoadsideEventDefinition::resource("gold", 30);
  EXPECT_EQ(found->kind, RuleEffect::Kind::GOLD_GAIN);
  EXPECT_EQ(found->amount, 30);
  EXPECT_EQ(found->reason, Id("event"));
  EXPECT_EQ(RoadsideEventDefinition::resource("gold", -30)->resource_request->operation,
            ResourceRequest::Operation::LOSE);
  // One effect per attribute, in a fixed order with agility second.
  EffectList grown = RoadsideEventDefinition::grow_attributes(2);
  ASSERT_EQ(grown.size(), 3u);
  EXPECT_EQ(grown[1]->stat, Id("agility"));
  EXPECT_EQ(grown[2]->amount, 2);
  EffectRef item = RoadsideEventDefinition::equipment(ItemQuality::B);
  EXPECT_EQ(item->kind, RuleEffect::Kind::RANDOM_ITEM);
  EXPECT_EQ(item->reason, Id("event"));
  // A single quality becomes a range with equal ends, so no other quality can be drawn.
  EXPECT_EQ(item->item_request->min_quality, ItemQuality::B);
  EXPECT_EQ(item->item_request->max_quality, ItemQuality::B);
  EXPECT_EQ(item->item_request->kind, ContentDefinition::Kind::EQUIPMENT);
}

TEST(BattleEvent, TwoPagesAndTheIconOfTheCall) {
  BattleEventDefinition battle;
  battle.id = "B1";
  battle.display_name = "狼群";
  battle.icon_path = "assets/ui/icons/wolf.png";
  // encounter builds both pages at once and copies the current icon into the fight choice. The
  // icon therefore has to be set before the call, and the change after it has no effect on the
  // choice.
  battle.encounter("enemy.wolf", "狼群拦住了去路。");
  battle.icon_path = "assets/ui/icons/other.png";
  ASSERT_EQ(battle.nodes.size(), 2u);
  const EventNode& start = *battle.find_node("start");
  EXPECT_EQ(start.enemy_id, Id("enemy.wolf"));
  EXPECT_TRUE(start.allow_leave);
  EXPECT_EQ(routes(battle, "start"), std::vector<std::string>{"fight>victory@-1"});
  EXPECT_EQ(start.choices[0]->icon_path, "assets/ui/icons/wolf.png");
  EXPECT_EQ(start.choices[0]->enemy_id, Id("enemy.wolf"));
  const EventNode& victory = *battle.find_node("victory");
  EXPECT_TRUE(victory.auto_complete);
  EXPECT_EQ(victory.text, "你收起战利品，继续赶路。");
  // The empty target completes the event once the loot is collected.
  EXPECT_EQ(routes(battle, "victory"), std::vector<std::string>{"collect>@-1"});
  EXPECT_EQ(battle.entry_node, Id("start"));
  EXPECT_EQ(battle.entry_category, Id("battle"));
  EXPECT_TRUE(battle.validate().empty());
}

struct Merchant : MerchantEventDefinition {
  Merchant() {
    id = "ME1";
    display_name = "商人";
    icon_path = "assets/ui/icons/merchant.png";
    // Stage number, then location title, then the page where that introduction starts. These
    // entries are also what tells the manuscript loader where a new chain begins.
    introductions = {{1, {{"城门", "s1_a"}, {"集市", "s1_b"}}}};
  }
};

TEST(MerchantEvent, IntroductionChainsEndAtTheShop) {
  TestDir dir;
  Merchant event;
  // s1_a runs on into s1_a2, but the chain stops before s1_b because that page starts an
  // introduction of its own. Both chain ends get a "shop" choice instead of "continue", and the
  // choice declared on s1_b is dropped.
  event.load_merchant_manuscript(
      write(
          dir, "m.md",
          "## s1_a | 一\n甲\n## s1_a2 | 二\n乙\n## s1_b | 三\n<!-- choice: x | 不用 | s1_a | road -->\n丙\n"),
      "merchant.M1");
  EXPECT_EQ(routes(event, "s1_a"), std::vector<std::string>{"continue>s1_a2@4"});
  EXPECT_EQ(routes(event, "s1_a2"), std::vector<std::string>{"shop>shop@4"});
  EXPECT_EQ(routes(event, "s1_b"), std::vector<std::string>{"shop>shop@4"});
  EXPECT_EQ(event.find_node("s1_a2")->choices[0]->text, "查看货物");
  EXPECT_EQ(event.find_node("s1_a")->choices[0]->icon_path, "assets/ui/icons/merchant.png");
  const EventNode& shop = *event.find_node("shop");
  EXPECT_EQ(shop.merchant_id, Id("merchant.M1"));
  EXPECT_TRUE(shop.allow_leave);
  EXPECT_TRUE(shop.choices.empty());
  // The fixed entry is the shop; entry_node_for picks an introduction over it when one applies.
  EXPECT_EQ(event.entry_node, Id("shop"));
  EXPECT_EQ(event.entry_category, Id("merchant"));
  EXPECT_TRUE(event.validate().empty());
}

TEST(MerchantEvent, IntroductionOncePerStage) {
  Merchant event;
  // No manuscript is loaded: choosing the entry needs just the introductions table, the merchant
  // id and the flags.
  event.merchant_id = "merchant.M1";
  WorldContext at_gate{.stage = 1, .journey = Dict{{"location_title", "城门"}}};
  EXPECT_EQ(event.entry_node_for(at_gate), Id("s1_a"));
  // Entering the first page of an introduction returns an effect that sets a flag, so the
  // introduction counts as seen from then on, not when the event ends.
  EffectList seen = event.node_entered("s1_a", at_gate);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]->kind, RuleEffect::Kind::EVENT_FLAG);
  // The key joins merchant id and stage, so another merchant or a later stage has a flag of its
  // own.
  EXPECT_EQ(seen[0]->entry_key, Id("merchant_intro:merchant.M1:1"));
  EXPECT_EQ(seen[0]->entry_value, Value(true));
  EXPECT_TRUE(event.node_entered("shop", at_gate).empty());

  // The effect was returned, not applied, so the test sets the flag by hand.
  at_gate.flags = Dict{{"merchant_intro:merchant.M1:1", true}};  // a second visit in the same stage
  EXPECT_EQ(event.entry_node_for(at_gate), Id("shop"));
  WorldContext elsewhere{.stage = 1, .journey = Dict{{"location_title", "荒野"}}};
  EXPECT_EQ(event.entry_node_for(elsewhere), Id("shop"));
  WorldContext later{.stage = 2, .journey = Dict{{"location_title", "城门"}}};
  EXPECT_EQ(event.entry_node_for(later), Id("shop"));  // no introduction for stage 2
}

TEST(EventFixtures, BuildAndValidate) {
  FixtureStoryEvent story;
  // The problems are streamed into the failure message, as an empty() check alone would not show
  // them.
  EXPECT_TRUE(story.validate().empty()) << ::testing::PrintToString(story.validate());
  EXPECT_EQ(story.entry_node, Id("opening"));
  EXPECT_EQ(routes(story, "opening"), std::vector<std::string>{"continue>crossroads@4"});
  EXPECT_EQ(routes(story, "crossroads"), (std::vector<std::string>{"left>ambush@-1", "right>camp@-1"}));
  EXPECT_EQ(routes(story, "ambush"), std::vector<std::string>{"fight>won@4"});
  const EventNode& camp = *story.find_node("camp");
  EXPECT_EQ(camp.ambience_cue, Id("camp_fire"));
  EXPECT_EQ(camp.ambience_gain_db, -2);
  EXPECT_EQ(camp.sounds.size(), 1u);
  EXPECT_EQ(story.find_node("opening")->location_id, Id("gate"));
  EXPECT_EQ(story.find_node("opening")->illustration, "assets/illustrations/forest_path.png");
  EXPECT_EQ(story.find_node("beaten")->completion, EventDefinition::Completion::REGION);

  FixtureRoadsideEvent roadside;
  EXPECT_TRUE(roadside.validate().empty()) << ::testing::PrintToString(roadside.validate());
  EXPECT_EQ(routes(roadside, "start"), (std::vector<std::string>{"force>opened@0", "leave>left@1"}));
  // The contexts's page is left, but node_text is asked about trapped, so two factors show up with
  // a base of 10: 10 x 0.5 = 5 in the text, and 10 x 1.0 = 10 from completed.
  WorldContext context{.event_node = "left", .roadside_experience_base = 10};
  EXPECT_EQ(roadside.node_text("trapped", context),
            "箱盖弹开，一支毒针擦过你的手背。\n\n生命 -20\n\n获得5经验。");
  EXPECT_EQ(roadside.completed(context)[0]->amount, 10);
  EXPECT_EQ(roadside.node_entered("opened", context)[0]->kind, RuleEffect::Kind::GOLD_GAIN);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

TEST(RoadsideEvent, WeaponHelpersReadTheBuild) {
  fixtures::ContentFixture content;
  content.item("sword", ItemCategory::WEAPON).item("mail", ItemCategory::ARMOR);
  // Equipped armor must not pass for a weapon. The mail is also owned first, which makes the sword
  // the second item, with uid i00000002.
  content.own("mail").equipped = true;
  WorldContext world;
  world.build = content.build();
  EXPECT_FALSE(RoadsideEventDefinition::has_weapon(world));
  content.own("sword").equipped = true;
  world.build = content.build();
  // An ASSERT, so that enhance_weapon is not reached when no weapon was found.
  ASSERT_TRUE(RoadsideEventDefinition::has_weapon(world));
  EffectRef enhance = RoadsideEventDefinition::enhance_weapon(world, 2.0);
  EXPECT_EQ(enhance->kind, RuleEffect::Kind::ENHANCE_ITEM);
  // The effect names the equipped weapon by uid, not the first item owned.
  EXPECT_EQ(enhance->target_uid, "i00000002");
}

}  // namespace
}  // namespace wf
