// Leaves a rival traveller's journey at the stages a window test plays by
// clicks, each in a data directory of its own, saved where "继续旅途" finds it
// and with the run's recording beside it: the regions' starts, a merchant
// with gold for something on its shelf, a talent draw, a draw whose card
// completes a recipe, the first and the late clash and the final duel. Clicking
// thirty-odd steps and fights by hand to each would take hours. The cautious
// journey walker plays; seeds are tried in order until one run meets every
// stage the window run needs.
//
//   wf_journey_saves OUTPUT_DIRECTORY
//
// OUTPUT_DIRECTORY/NN_<stage>/wayfarer holds each stage's saves and replays;
// OUTPUT_DIRECTORY/NN_<stage>/hints names what the stage's clicks aim at
// ("tile N": the merchant's offer bought, "card N": the draw's card taken).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "fixtures/journey_walker.h"
#include "fixtures/shipped_catalog.h"
#include "engine/actor_state.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/recipe_definition.h"
#include "run/base_stat_defaults.h"
#include "run/draw_controller.h"
#include "run/event_instance.h"
#include "run/journey_controller.h"
#include "run/merchant_controller.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "session/player_progress.h"
#include "support/session_harness.h"

namespace {

namespace fs = std::filesystem;

const wf::Id RIVAL("character.rival_traveler");
const wf::Id FIRST_CLASH("story.rival_traveler.first_clash");
const wf::Id LATE_CLASH("story.rival_traveler.late_clash");
const wf::Id FINALE("story.rival_traveler.finale");
constexpr int64_t MAX_COMMANDS = 20000;
constexpr int64_t MAX_SPINS = 40;  // a foe that heals more than a hit takes is fled
// Two walks: the shipped game, where the cautious walker reaches the first
// clash and falls in its duel; and a variant where the rival traveller alone
// is sturdy (the hero it races and the foes as shipped), which walks on to
// the final duel. The sturdy base stats are kept in the run, so the saves of
// the clashes take the shipped ones back: the window fights their duels on
// the shipped game. The regions' saves keep theirs.
struct Walk {
  const char* name;
  bool sturdy;
  std::set<std::string> required;
  std::string last;  // the walk stops once it has kept this stage
  // The run must end at the last stage's step (its duel lost): the window
  // plays on to the run's result and that run's replay.
  bool ends_at_last = false;
};
const Walk WALKS[] = {
    {"shipped", false, {"merchant", "draw", "recipe", "first_clash"}, "first_clash", true},
    {"sturdy", true, {"late_clash", "final_duel"}, "final_duel"},
};

bool story_open(const wf::GameEngine& engine, wf::Id story) {
  const std::shared_ptr<wf::EventInstance> open = engine.state.events.find(engine.state.events.active_uid);
  return open && open->definition_id == story;
}

bool owns(const wf::GameEngine& engine, wf::Id definition) {
  for (const wf::InstanceRef& instance : engine.state.instances)
    if (instance->definition_id == definition && instance->owner_id == wf::names::PLAYER) return true;
  return false;
}

// The open draw's card that brings a recipe nearest to done: a material of a
// recipe whose product the player lacks, the recipe with the fewest materials
// still missing (and no other condition) first; 0 when no card is a material.
// Whether the recipe combines shows once the card is taken.
int recipe_card(const wf::GameEngine& engine) {
  const std::vector<wf::Id>& cards = engine.state.draw.candidates;
  int best = 0;
  size_t best_missing = SIZE_MAX;
  for (size_t card = 0; card < cards.size(); ++card) {
    if (wf::DrawController::needs_replacement(engine, cards[card]) || owns(engine, cards[card])) continue;
    for (const wf::ContentDefinition* each : engine.registry.by_kind(wf::ContentDefinition::Kind::RECIPE)) {
      const auto* recipe = dynamic_cast<const wf::RecipeDefinition*>(each);
      if (!recipe || recipe->reservation_required || owns(engine, recipe->product_id)) continue;
      if (std::find(recipe->materials.begin(), recipe->materials.end(), cards[card]) == recipe->materials.end())
        continue;
      size_t missing = recipe->requirements.empty() ? 0 : 1;
      for (wf::Id material : recipe->materials)
        if (material != cards[card] && !owns(engine, material)) ++missing;
      if (missing < best_missing) {
        best_missing = missing;
        best = static_cast<int>(card);
      }
    }
  }
  return best;
}

// How many recipe products the player holds, but for the one taken from a draw
// (a product may be drawn as it is, which combines nothing).
size_t recipe_products(const wf::GameEngine& engine, wf::Id taken) {
  size_t held = 0;
  for (const wf::ContentDefinition* each : engine.registry.by_kind(wf::ContentDefinition::Kind::RECIPE)) {
    const auto* recipe = dynamic_cast<const wf::RecipeDefinition*>(each);
    if (recipe && recipe->product_id != taken && owns(engine, recipe->product_id)) ++held;
  }
  return held;
}

// The first offer on the open merchant's shelf the player can buy now; -1 when none.
int affordable_offer(wf::GameEngine& engine) {
  wf::MerchantInstance* merchant = wf::MerchantController::current(engine);
  if (!merchant) return -1;
  for (size_t i = 0; i < merchant->stock.size(); ++i)
    if (wf::MerchantController::availability(engine, *merchant, merchant->stock[i]) == wf::Err::OK)
      return static_cast<int>(i);
  return -1;
}

// The player's base stats as the shipped character has them, its hp and mp
// within what they then allow.
void shipped_stats(wf::GameEngine& engine) {
  const auto* character = wf::fixtures::shipped_catalog().find_as<wf::CharacterDefinition>(RIVAL);
  wf::ActorState& player = engine.state.player();
  player.stats.base = wf::BaseStatDefaults::stat_table(character->base_stats);
  engine.rebuild();
  player.hp = std::min(player.hp, player.stats.value(wf::Id("hp_max")));
  player.mp = std::min(player.mp, player.stats.value(wf::Id("mp_max")));
}

class JourneySaves {
 public:
  JourneySaves(const fs::path& scratch, const fs::path& out, const Walk& walk)
      : scratch_(scratch), out_(out), walk_(walk) {}

  // Plays the seed's run to its end; true when every required stage was kept.
  bool walk(const wf::ContentRegistry& registry, int64_t seed) {
    wf::SessionHarness h(registry, (scratch_ / "wayfarer").string());
    h.progress.unlock({wf::Id(wf::PlayerProgress::CAMPAIGN_COMPLETED)});
    if (h.new_run(RIVAL, seed) != wf::Err::OK) return false;
    wf::fixtures::JourneyWalker walker;
    walker.cautious = true;
    walker.preferred = {"flee", "assets/ui/icons/leave.png"};
    int64_t spins = 0;
    wf::Id region;
    for (int64_t i = 0; i < MAX_COMMANDS; ++i) {
      wf::GameEngine& engine = *h.session.engine();
      if (wf::RunController::is_finished(engine) || !h.failure().empty()) break;
      note_stages(h, region);
      if (!walk_.ends_at_last && kept_.contains(walk_.last) &&
          std::includes(kept_.begin(), kept_.end(), walk_.required.begin(), walk_.required.end()))
        break;
      wf::Value command = walker.next_command(engine);
      spins = engine.state.battle.is_active() ? spins + 1 : 0;
      if (spins > MAX_SPINS && spins % 2 == 0) command = wf::GameCommand::make("escape");
      // Every draw is kept until its card shows whether it made a recipe's product.
      const bool trial = engine.state.draw.blocks_play() && wanted("recipe");
      const int card = trial ? recipe_card(engine) : 0;
      const wf::Id taken = trial ? engine.state.draw.candidates[card] : wf::Id();
      const size_t products = trial ? recipe_products(engine, taken) : 0;
      if (trial) {
        keep(h, "recipe_pending", "card " + std::to_string(card));
        if (card > 0) command = wf::GameCommand::make("select", {card, ""});
      }
      wf::Err err = h.perform(command);
      const std::string op = wf::GameCommand::op_of(command);
      if (err != wf::Err::OK && op == "advance") err = h.perform(wf::GameCommand::make("boss"));
      if (err != wf::Err::OK && op == "escape") err = h.perform(wf::GameCommand::make("spin"));
      if (err == wf::Err::NO_ROOM && op == "claim_all") err = h.perform(wf::GameCommand::make("rewards_done"));
      if (err == wf::Err::NOT_FOUND && op == "draw") {
        walker.draws = false;
        continue;
      }
      if (err != wf::Err::OK) {
        std::fprintf(stderr, "seed %lld: %s refused at command %lld\n", static_cast<long long>(seed),
                     op.c_str(), static_cast<long long>(i));
        break;
      }
if (trial && recipe_products(*h.session.engine(), taken) > products) rename_stage("recipe_pending", "recipe");
    }
    {
      wf::GameEngine& engine = *h.session.engine();
      std::printf("seed %lld: ended in %s at step %lld, finished %d, hp %g, failure '%s', draws %lld\n",
                  static_cast<long long>(seed), engine.state.journey.region_id.str().c_str(),
                  static_cast<long long>(engine.state.journey.route_steps),
                  int(wf::RunController::is_finished(engine)), engine.state.player().hp, h.failure().c_str(),
                  static_cast<long long>(engine.state.draw.chances));
    }
    std::printf("seed %lld: stages", static_cast<long long>(seed));
    for (const std::string& stage : order_) std::printf(" %s", stage.c_str());
    std::printf("\n");
    const wf::GameEngine& engine = *h.session.engine();
    if (walk_.ends_at_last &&
        !(wf::RunController::is_finished(engine) && engine.state.journey.route_steps == last_step_))
      return false;
    return std::includes(kept_.begin(), kept_.end(), walk_.required.begin(), walk_.required.end());
  }

  // Moves the kept stages to the output, numbered in the order they came.
  void publish(int& number) const {
    for (const std::string& stage : order_) {
      if (!kept_.contains(stage) || stage == "recipe_pending") continue;
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "%02d_", ++number);
      fs::rename(scratch_ / ("stage_" + stage), out_ / (prefix + stage));
    }
  }

 private:
  void note_stages(wf::SessionHarness& h, wf::Id& region) {
    wf::GameEngine& engine = *h.session.engine();
    const bool page = engine.state.events.active_uid.empty() && !engine.state.battle.is_active() &&
                      !engine.state.draw.blocks_play();
    if (engine.state.journey.region_id != region && page && wf::JourneyController::at_region_start(engine)) {
      region = engine.state.journey.region_id;
      if (region != wf::Id("region.prologue") && !walk_.required.contains("first_clash")) keep(h, "region_" + region.str().substr(region.str().find('.') + 1));
    }
    if (wanted("merchant"))
      if (const int offer = affordable_offer(engine); offer >= 0) keep(h, "merchant", "tile " + std::to_string(offer));
    // A draw to open by its button, else one that opened by itself; not the prologue's.
    const bool in_prologue = region == wf::Id("region.prologue") || region.empty();
    if (wanted("draw") && !in_prologue && page && engine.state.draw.chances > 0) keep(h, "draw", "button card 0");
    if (wanted("draw") && !in_prologue && engine.state.draw.blocks_play() && !engine.state.draw.opening)
      keep(h, "draw", "card 0");
    if (wanted("first_clash") && story_open(engine, FIRST_CLASH)) keep(h, "first_clash");
    if (wanted("late_clash") && story_open(engine, LATE_CLASH)) {
      // Saved with the shipped stats; the walk goes on with its own.
      wf::ActorState& player = engine.state.player();
      const wf::StatMap base = player.stats.base;
      const double hp = player.hp, mp = player.mp;
      shipped_stats(engine);
      keep(h, "late_clash");
      player.stats.base = base;
      engine.rebuild();
      player.hp = hp;
      player.mp = mp;
    }
    if (wanted("final_duel") && story_open(engine, FINALE)) {
      shipped_stats(engine);
      keep(h, "final_duel");
    }
  }

  bool wanted(const std::string& stage) const { return walk_.required.contains(stage) && !kept_.contains(stage);
  }

  // The player's data as it stands (the run autosaved now: the game autosaves
  // only once a step is done; the recording so far), copied aside under the
  // stage's name.
  void keep(wf::SessionHarness& h, const std::string& stage, const std::string& hints = "") {
    h.slots.autosave_now();
    const fs::path to = scratch_ / ("stage_" + stage);
    fs::remove_all(to);
    fs::create_directories(to);
    fs::create_directories(to / "wayfarer");
    fs::copy(scratch_ / "wayfarer" / "saves", to / "wayfarer" / "saves", fs::copy_options::recursive);
    // The sturdy walk's recording would not replay in the shipped game: the
    // window's run records afresh from the save.
    if (!walk_.sturdy)
      fs::copy(scratch_ / "wayfarer" / "replays", to / "wayfarer" / "replays", fs::copy_options::recursive);
    std::ofstream(to / "hints") << hints << "\n";
    if (!kept_.contains(stage)) order_.push_back(stage);
    if (stage == walk_.last) last_step_ = h.session.engine()->state.journey.route_steps;
    kept_.insert(stage);
  }

  void rename_stage(const std::string& from, const std::string& to) {
    fs::rename(scratch_ / ("stage_" + from), scratch_ / ("stage_" + to));
    kept_.erase(from);
    kept_.insert(to);
    for (std::string& stage : order_)
      if (stage == from) stage = to;
  }

  fs::path scratch_, out_;
  const Walk& walk_;
  int64_t last_step_ = -1;
  std::vector<std::string> order_;
  std::set<std::string> kept_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wf_journey_saves OUTPUT_DIRECTORY\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path scratch = out / "scratch";
  int number = 0;
  try {
    fs::remove_all(out);
    for (const Walk& walk : WALKS) {
      const wf::ContentRegistry& registry =
          walk.sturdy ? wf::fixtures::sturdy_character_catalog(RIVAL) : wf::fixtures::shipped_catalog();
      bool met = false;
      for (int64_t seed = 1; seed <= 20 && !met; ++seed) {
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        JourneySaves saves(scratch, out, walk);
        met = saves.walk(registry, seed);
        if (met) {
          saves.publish(number);
          std::printf("the %s walk of seed %lld meets its stages\n", walk.name, static_cast<long long>(seed));
        }
      }
      if (!met) {
        std::fprintf(stderr, "no %s walk met its stages\n", walk.name);
        return 1;
      }
    }
    fs::remove_all(scratch);
  } catch (const fs::filesystem_error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
