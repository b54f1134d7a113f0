/*
 * Builds a tiny world of one walker, one courtyard and two linked regions, then drives the real
 * engine through it with session commands. The constructor defines the content, and start() opens
 * the run on it, so definitions are changed before start() and state after it. Player actions go
 * through command(), which runs the harness, puts away a draw and checks for engine errors, while
 * apply() feeds effects straight in. Fights are decided by such effects and not played out, and
 * the open story and page are read from the active event.
 */
#include "content/stories/story_rig.h"

#include <gtest/gtest.h>

#include "content/content_catalog.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/region_location.h"
#include "run/event_controller.h"
#include "session/game_command.h"

namespace wf::fixtures {

namespace {

// Random events are switched off, so the stories met on the way are those a test has named. The
// returned reference points into the content fixture, and StoryRig keeps its address.
RegionDefinition& story_region(ContentFixture& content, Id id, int64_t stage, Id boss, Id next) {
  auto& region = content.define<RegionDefinition>(id);
  region.stage = stage;
  region.default_steps = 3;
  region.boss_id = boss;
  region.next_region = next;
  region.random_event_chance = 0.0;
  return region;
}

struct BeastWalker : CharacterDefinition {
  bool is_beast(const ContentInstance&) const override { return true; }
};

}  // namespace

// The name list is built from the full catalog on the first call and kept for later ones, since
// registering all content again for each question would be wasteful.
bool registered(const char* id) {
  static const std::vector<std::string> names = [] {
    DefinitionTable table;
    register_content(table);
    return table.names();
  }();
  return std::find(names.begin(), names.end(), id) != names.end();
}

StoryRig::StoryRig(bool beast) : table_(CommandTable::standard()) {
  if (beast)
    walker_ = &content().define<BeastWalker>(STORY_WALKER);
  else
    walker_ = &content().define<CharacterDefinition>(STORY_WALKER);
  content().define<CourtyardDefinition>(STORY_COURTYARD).enemies = {Id("enemy.bridge_centurion")};
  walker_->courtyard_id = STORY_COURTYARD;
  // The white night tests compare a refilled player with these numbers, 1000 hp and 100 mp, so a
  // change here must be made there too.
  walker_->base_stats = {{"hp_max", 1000}, {"mp_max", 100}, {"roulette_capacity", 10}};
  walker_->starting_region = STORY_ROAD;
  walker_->starting_actions = {ContentHarness::STRIKE};
  walker_->starting_loadout = {ContentHarness::STRIKE};
  road_ = &story_region(content(), STORY_ROAD, 1, Id("enemy.bridge_centurion"), Id(STORY_BEYOND));
  beyond_ = &story_region(content(), STORY_BEYOND, 2, Id("enemy.wolf_chieftain"), Id());
}

GameEngine& StoryRig::start() {
  GameEngine& engine = harness_.fixture().start(5);
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns the
  // engine.
  EXPECT_EQ(command("start", {std::string(STORY_WALKER)}), Err::OK);
  return engine;
}

// The returned code is that of the command itself, taken before the harness runs on. Errors raised
// during the run show in error_message, which is checked for refused commands as well.
Err StoryRig::command(const char* op, Array args) {
  const Err code = GameCommand::execute(engine(), GameCommand::make(op, std::move(args)), *table_).error;
  harness_.fixture().run();
  harness_.put_away_draw();
  EXPECT_EQ(engine().error_message, "") << op;
  return code;
}

void StoryRig::apply(const EffectList& effects) {
  ASSERT_EQ(harness_.fixture().command(effects), Err::OK);
  ASSERT_EQ(engine().error_message, "");
}

void StoryRig::read_to(const char* page) {
  // Reads at most eight pages on and none if the page is already open. A page that is never
  // reached fails in the assertion below the loop.
  for (int i = 0; i < 8 && this->page() != Id(page); ++i) ASSERT_EQ(choose("continue"), Err::OK) << page;
  ASSERT_EQ(this->page(), Id(page));
}

Err StoryRig::advance(int steps) {
  for (int step = 0; step < steps; ++step)
    if (const Err code = command("advance"); code != Err::OK) return code;
  return Err::OK;
}

void StoryRig::complete_courtyard() {
  CourtyardState& courtyard = engine().state.courtyard;
  // Fails when called before a run with the rig's walker exists. The fields are then written
  // directly, without a fight in the tower, whose one floor makes cleared_floor 1 complete.
  ASSERT_EQ(courtyard.definition_id, Id(STORY_COURTYARD));
  courtyard.cleared_floor = 1;
  courtyard.bell_owned = true;
}

Id StoryRig::story() {
  const auto instance = EventController::active(harness_.fixture().engine());
  return instance ? instance->definition_id : Id();
}

Id StoryRig::page() {
  const auto instance = EventController::active(harness_.fixture().engine());
  return instance ? instance->node : Id();
}

void StoryRig::end_fight(BattleOutcome outcome) {
  GameState& state = engine().state;
  ASSERT_TRUE(state.battle.is_active());
  // One effect may not end the fight, as an actor can have several lives, so the effect is
  // repeated up to ten times while the battle is active.
  for (int blow = 0; blow < 10 && state.battle.is_active(); ++blow) {
    EffectRef ending;
    switch (outcome) {
      case BattleOutcome::VICTORY: ending = RuleEffect::execute_life(ENEMY); break;
      case BattleOutcome::DEFEAT: ending = RuleEffect::execute_life(PLAYER); break;
      case BattleOutcome::ESCAPED: ending = RuleEffect::actor_departure(PLAYER); break;
      default: ending = RuleEffect::actor_departure(ENEMY); break;
    }
    apply({ending});
  }
  ASSERT_FALSE(state.battle.is_active());
  EXPECT_EQ(state.battle.outcome, outcome);
}

void StoryRig::claim_rewards() {
  ASSERT_FALSE(engine().state.battle.pending_rewards.empty());
  ASSERT_EQ(command("claim_battle"), Err::OK);
  // Claiming may leave nothing to look through, and "rewards_done" is sent only when the rewards
  // list is not empty.
  if (!engine().state.rewards.empty()) {
    ASSERT_EQ(command("rewards_done"), Err::OK);
  }
}

void StoryRig::use_locations(const char* manuscript) {
  std::string error;
  road_->locations = RegionLocation::read(manuscript, error);
  ASSERT_EQ(error, "");
}

}  // namespace wf::fixtures
