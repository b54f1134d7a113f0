// Leaves a rival traveller's run at its first clash in a data directory, saved
// where "继续旅途" finds it, so that a window test can meet the rival without
// walking thirty-three steps by clicks. A walker that flees what is above its
// weight takes the entries in the order offered; seeds are tried in order
// until a run stands at the clash.
//
//   wf_rival_clash_save DATA_DIRECTORY   (the autosave goes to DATA_DIRECTORY/saves)
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/game_engine.h"
#include "fixtures/run_walker.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "run/event_instance.h"
#include "run/event_offers.h"
#include "run/event_state.h"
#include "run/run_controller.h"
#include "session/player_progress.h"
#include "support/session_harness.h"

namespace {

const wf::Id RIVAL("character.rival_traveler");
const wf::Id FIRST_CLASH("story.rival_traveler.first_clash");
constexpr int64_t MAX_COMMANDS = 4000;

// Flees every fight above its weight, and any once below half its hp.
struct Walker : wf::fixtures::RunWalker {
 protected:
  bool flees(const wf::GameEngine& engine) override {
    const wf::ActorState& player = engine.state.player();
    const auto* foe = engine.registry.find_as<wf::EnemyDefinition>(engine.state.actor(wf::Id("enemy")).definition_id);
    return player.hp < 0.5 * player.stats.value(wf::Id("hp_max")) ||
           (foe && foe->rank != wf::EnemyDefinition::Rank::WEAK);
  }
  std::string entry_to_take(const wf::GameEngine& engine) override {
    for (const std::string& uid : engine.state.events.slots) {
      if (uid.empty() || uid == wf::EventState::BOSS_ENTRY) continue;
      const std::shared_ptr<wf::EventInstance> entry = engine.state.events.find(uid);
      if (entry && wf::EventOffers::can_open(engine, *entry)) return uid;
    }
    return "";
  }
};

bool at_clash(const wf::GameEngine& engine) {
  const std::shared_ptr<wf::EventInstance> open = engine.state.events.find(engine.state.events.active_uid);
  return open && open->definition_id == FIRST_CLASH;
}

// Plays the seed's run to the clash; true when it stands there.
bool walk_to_clash(const wf::ContentRegistry& registry, const std::string& directory, int64_t seed) {
  wf::SessionHarness h(registry, directory);
  h.progress.unlock({wf::Id(wf::PlayerProgress::CAMPAIGN_COMPLETED)});
  if (h.new_run(RIVAL, seed) != wf::Err::OK) return false;
  Walker walker;
  walker.preferred = {"flee", "assets/ui/icons/leave.png"};
  for (int64_t i = 0; i < MAX_COMMANDS; ++i) {
    wf::GameEngine& engine = *h.session.engine();
    if (at_clash(engine)) return true;
    if (wf::RunController::is_finished(engine) || !h.failure().empty()) return false;
    const wf::Value command = walker.next_command(engine);
    if (h.perform(command) != wf::Err::OK) return false;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wf_rival_clash_save DATA_DIRECTORY\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path data = argv[1];
  const wf::ContentRegistry& registry = wf::fixtures::shipped_catalog();
  for (int64_t seed = 1; seed <= 20; ++seed) {
    std::error_code ignored;
    fs::remove_all(data / "saves", ignored);
    fs::remove_all(data / "replays", ignored);
    if (walk_to_clash(registry, data.string(), seed)) {
      std::printf("seed %lld stands at the first clash\n", static_cast<long long>(seed));
      return 0;
    }
  }
  std::fprintf(stderr, "no run reached the first clash\n");
  return 1;
}
