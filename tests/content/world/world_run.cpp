/*
 * Builds a small world on top of the registered content and drives runs through it by commands.
 * The constructor registers regions, talents and characters first, so that start() can name them.
 * After that, tests send commands that are run until the harness is idle, and read the results
 * from two sources: the open event's view for pages and choices, the engine state for fights,
 * items and rewards.
 */
#include "content/world/world_run.h"

#include <gtest/gtest.h>

#include "model/definitions/character_definition.h"
#include "model/definitions/region_definition.h"
#include "run/event_offers.h"
#include "run/reward_controller.h"
#include "session/game_command.h"

namespace wf::fixtures {

namespace world_run_parts {

constexpr const char* PROLOGUE_LOCATIONS = "content/game/stories/regions/prologue/locations.md";
const Id OPENING_TALENTS[] = {Id("talent.world.lantern"), Id("talent.world.boots")};

// The story region the prologue walks: its locations are the real prologue's.
class WorldPrologueRegion : public RegionDefinition {
 public:
  WorldPrologueRegion() {
    id = WorldRun::PROLOGUE;
    display_name = "测试序章";
    flow = Flow::STORY;
    stage = 0;
    default_steps = 2;
    next_region = WorldRun::ROAD;
    read_locations(PROLOGUE_LOCATIONS);
  }
};

RegionDefinition& add_road(ContentFixture& content, Id id, int64_t stage) {
  auto& road = content.define<RegionDefinition>(id);
  road.stage = stage;
  road.default_steps = 40;
  road.boss_id = Id("enemy.clockwork_puppet");
  // With a chance of zero, random events stay out of the tests' way on the road.
  road.random_event_chance = 0.0;
  return road;
}

CharacterDefinition& add_character(ContentFixture& content, Id id, Id region) {
  auto& character = content.define<CharacterDefinition>(id);
  character.base_stats = {{"hp_max", 1000},         {"mp_max", 20},   {"atk", 100},
                          {"strength", 100},        {"agility", 100}, {"intelligence", 100},
                          {"roulette_capacity", 10}};
  character.starting_actions = {ContentHarness::STRIKE};
  character.starting_loadout = {ContentHarness::STRIKE};
  character.starting_region = region;
  return character;
}

}  // namespace world_run_parts

WorldRun::WorldRun() {
  ContentFixture& content = harness.fixture().content;
  content.add(std::make_unique<world_run_parts::WorldPrologueRegion>());
  world_run_parts::add_road(content, ROAD, 1);
  world_run_parts::add_road(content, PLAIN, 1);
  for (Id talent : world_run_parts::OPENING_TALENTS) content.define<Scripted>(talent);
  content.define<Scripted>(TRAVEL_TALENT).journey_entries = {Id("event.travel.return")};

  CharacterDefinition& walker = world_run_parts::add_character(content, WALKER, PROLOGUE);
  walker.opening_event = Id("event.prologue");
  walker.courtyard_id = Id("courtyard.unknown");
  walker.opening_talents = {std::begin(world_run_parts::OPENING_TALENTS),
                            std::end(world_run_parts::OPENING_TALENTS)};
  world_run_parts::add_road(content, KINGROAD, 1);
  world_run_parts::add_character(content, TRAVELLER, KINGROAD).courtyard_id = Id("courtyard.unknown");
}

GameEngine& WorldRun::start(Id character, int64_t seed) {
  // The fixture has to set up the engine with the seed before the start command can pick a
  // character in it.
  GameEngine& engine = harness.fixture().start(seed);
  command(make("start", {character.str()}));
  return engine;
}

Err WorldRun::attempt(const Value& command) {
  static const std::shared_ptr<CommandTable> commands = CommandTable::standard();
  // The code is kept before the pumping, so it is the command's own result. A refusal is returned
  // to the caller, and the pump and the putting away of a draw run in either case.
  const Err code = GameCommand::execute(engine(), command, *commands).error;
  harness.fixture().run();
  harness.put_away_draw();
  return code;
}

Value WorldRun::make(const char* op, Array args) {
  return GameCommand::make(op, std::move(args));
}

Id WorldRun::node() {
  // The view is held in a local because node points into it. With no event open it is not a dict,
  // and the result is an empty Id.
  const Value current = EventOffers::view(engine())["current"];
  const Value* node = current.is_dict() ? current.as_dict().find(Id("node")) : nullptr;
  return node ? node->as_id() : Id();
}

Dict WorldRun::current() {
  const Value current = EventOffers::view(engine())["current"];
  return current.is_dict() ? current.as_dict() : Dict();
}

// False has three causes: no open page, a page without the choice, or a choice that is listed but
// cannot be taken.
bool WorldRun::available(const char* choice) {
  const Dict view = current();
  const Value* choices = view.find("choices");
  if (!choices) return false;
  for (const Value& option : choices->as_array())
    if (option["id"].as_string() == choice) return option["available"].as_bool();
  return false;
}

void WorldRun::fight_and_claim() {
  if (!engine().state.pending_battle.empty()) command(make("confirm"));
  // The limit of 50 spins turns an endless fight into a failed ASSERT, which returns before
  // anything is claimed.
  for (int spin = 0; spin < 50 && engine().state.battle.is_active(); ++spin) command(make("spin"));
  ASSERT_FALSE(engine().state.battle.is_active());
  claim_rewards();
}

void WorldRun::claim_rewards() {
  // A claim is sent only when something waits, since command() must succeed. has_pending() is
  // asked after the battle claim, so it sees the state that claim left.
  if (!engine().state.battle.pending_rewards.empty()) command(make("claim_battle"));
  if (RewardController::has_pending(engine())) command(make("claim_all"));
}

int WorldRun::owned(Id item) {
  int count = 0;
  for (const InstanceRef& instance : harness.engine().state.instances)
    if (instance->definition_id == item && instance->location == ContentInstance::Location::OWNED) ++count;
  return count;
}

int WorldRun::pending(Id item) {
  int count = 0;
  // This adds up quantities while owned() counts instances: one unclaimed reward with a quantity
  // of 3 counts as 3.
  for (const PendingReward& reward : harness.engine().state.rewards)
    if (reward.item_id == item && !reward.is_claimed()) count += static_cast<int>(reward.quantity);
  return count;
}

}  // namespace wf::fixtures
