// The white rabbit's run on the shipped catalog, through the session as the
// interface drives it: locked until the witch falls, then a beast that takes
// its notice in its own prologue and reads its journey in its own words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/event_node.h"
#include "run/event_instance.h"
#include "run/event_offers.h"
#include "session/game_command.h"
#include "support/content_ids.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf::white_rabbit_run_test {
namespace {

using content_ids::RABBIT_NOTICE;
using content_ids::WHITE_RABBIT;

// The choices of the open event's current page that can be taken.
std::vector<std::string> available_choices(GameEngine& engine) {
  std::vector<std::string> ids;
  const Value view = EventOffers::view(engine);
  for (const Value& choice : view["current"]["choices"].as_array())
    if (choice["available"].as_bool()) ids.push_back(choice["id"].as_string());
  return ids;
}

// Takes the first available choice of each page, a dozen at most, until done says so.
template <class Done>
void take_first_choices(SessionHarness& h, Done done) {
  GameEngine& engine = *h.session.engine();
  for (int page = 0; page < 12 && !done(engine); ++page) {
    const std::vector<std::string> choices = available_choices(engine);
    ASSERT_FALSE(choices.empty());
    ASSERT_EQ(h.perform(GameCommand::make("choice", {choices.front()})), Err::OK);
  }
}

TEST(WhiteRabbitRun, StartsAsABeastAndTakesItsNoticeInItsOwnPrologue) {
  TestDir dir;
  SessionHarness h(fixtures::shipped_catalog(), dir.path());
  EXPECT_EQ(h.new_run(WHITE_RABBIT, 7), Err::UNAVAILABLE);  // locked until the witch is beaten
  ASSERT_EQ(h.progress.unlock({Id("witch_defeated")}), Err::OK);
  ASSERT_EQ(h.new_run(WHITE_RABBIT, 7), Err::OK);
  GameEngine& engine = *h.session.engine();
  const ActorState& player = engine.state.player();
  // The roster's 45 and 12, with what its few attribute points add, all full.
  EXPECT_DOUBLE_EQ(player.stats.base.get(Id("hp_max"), 0), 45);
  EXPECT_DOUBLE_EQ(player.hp, player.stats.value(Id("hp_max")));
  EXPECT_DOUBLE_EQ(player.mp, player.stats.value(Id("mp_max")));
  for (const char* slots : {"inventory_slots", "equipment_slots", "talent_slots"})
    EXPECT_DOUBLE_EQ(player.stats.value(Id(slots)), 1) << slots;
  EXPECT_EQ(engine.state.loadout,
            (std::vector<Id>{Id("action.rabbit_bite"), Id("action.rabbit_tremble"), Id("action.rabbit_trip"),
                             Id("action.white_rose"), Id("action.rabbit_flee")}));
  EXPECT_TRUE(engine.state.courtyard.definition_id.empty());
  ASSERT_FALSE(engine.state.events.active_uid.empty());
  EXPECT_EQ(engine.state.events.find(engine.state.events.active_uid)->definition_id,
            Id("story.white_rabbit.prologue"));

  // The prologue's pages lead to the choice that opens the draw of three notices.
  take_first_choices(h, [](const GameEngine& e) { return e.state.draw.blocks_play(); });
  ASSERT_TRUE(engine.state.draw.blocks_play());
  EXPECT_EQ(engine.state.draw.candidates, (std::vector<Id>{RABBIT_NOTICE, RABBIT_NOTICE, RABBIT_NOTICE}));
  ASSERT_EQ(h.perform(GameCommand::make("select", {0, ""})), Err::OK);
  EXPECT_TRUE(engine.build(Id("player"))->has(RABBIT_NOTICE));

  // The notice's details read the rabbit's own counters.
  const Dict details = h.session.content_details(RABBIT_NOTICE);
  const Array& lines = details.at(Id("effects")).as_array();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].as_string().ends_with("[0/7]")) << lines[1].as_string();
  EXPECT_TRUE(lines[3].as_string().ends_with("[迷失：0/7]")) << lines[3].as_string();
  EXPECT_EQ(h.session.content_details(WHITE_RABBIT).at(Id("name")).as_string(), "白兔");

  // On into the old kingroad, whose opening story the beast reads in its own words.
  take_first_choices(
      h, [](const GameEngine& e) { return e.state.journey.region_id == Id("region.old_kingroad"); });
  ASSERT_EQ(engine.state.journey.region_id, Id("region.old_kingroad"));
  const auto opened = engine.state.events.find(engine.state.events.active_uid);
  ASSERT_NE(opened, nullptr);
  const auto* rabbit = engine.registry.find_as<CharacterDefinition>(WHITE_RABBIT);
  const auto page = rabbit->journey_nodes.find(Id(opened->definition_id.str() + "/" + opened->node.str()));
  ASSERT_NE(page, rabbit->journey_nodes.end()) << opened->definition_id.str() << "/" << opened->node.str();
  EXPECT_EQ(EventOffers::view(engine)["current"]["text"].as_string(), page->second->text);
  EXPECT_EQ(h.failure(), "");
}

}  // namespace
}  // namespace wf::white_rabbit_run_test
