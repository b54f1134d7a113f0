// Leaves a rival traveller's run at its first clash in a data directory, saved
// where "继续旅途" finds it, so that a window test can meet the rival without
// walking thirty-three steps by clicks. The cautious journey walker plays;
// seeds are tried in order until a run stands at the clash.
//
//   wf_rival_clash_save DATA_DIRECTORY   (the autosave goes to DATA_DIRECTORY/saves)
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/game_engine.h"
#include "fixtures/journey_walker.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "run/event_instance.h"
#include "run/run_controller.h"
#include "session/player_progress.h"
#include "support/session_harness.h"

namespace {

const wf::Id RIVAL("character.rival_traveler");
const wf::Id FIRST_CLASH("story.rival_traveler.first_clash");
constexpr int64_t MAX_COMMANDS = 4000;

bool at_clash(const wf::GameEngine& engine) {
  const std::shared_ptr<wf::EventInstance> open = engine.state.events.find(engine.state.events.active_uid);
  return open && open->definition_id == FIRST_CLASH;
}

// Plays the seed's run to the clash; true when it stands there.
bool walk_to_clash(const wf::ContentRegistry& registry, const std::string& directory, int64_t seed) {
  wf::SessionHarness h(registry, directory);
  h.progress.unlock({wf::Id(wf::PlayerProgress::CAMPAIGN_COMPLETED)});
  if (h.new_run(RIVAL, seed) != wf::Err::OK) return false;
  wf::fixtures::JourneyWalker walker;
  walker.cautious = true;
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
