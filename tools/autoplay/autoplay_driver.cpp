/*
 * Moves a run forward by asking PlayerAutopilot for a command and performing it through the
 * session, and turns whatever stops the run into a Step, with a readable reason unless it simply
 * ended. A step first rules out the reasons not to play, then gets the command, notes the
 * surroundings, performs it under a clock and sorts the result. ending() reads those notes,
 * because the fight or event that finished the run may no longer be active by then.
 */
#include "autoplay_driver.h"

#include <algorithm>
#include <utility>

#include "battle/battle_controller.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "platform/check.h"
#include "platform/value.h"
#include "player_autopilot.h"
#include "run/event_instance.h"
#include "run/run_controller.h"

namespace wf {

// A new Kind needs a case here and a higher KIND_COUNT; the "?" is left for values outside the
// enumerators.
const char* RunEnding::name(Kind kind) {
  switch (kind) {
    case Kind::NONE:
      return "no ending";
    case Kind::VICTORY:
      return "victory";
    case Kind::FELL_IN_FIGHT:
      return "fell in a fight";
    case Kind::FELL_TO_BOSS:
      return "fell to a boss";
    case Kind::FELL_TO_RIVAL:
      return "fell to the rival";
    case Kind::FELL_AT_EVENT:
      return "fell at an event";
    case Kind::DEFEAT:
      return "defeat";
  }
  return "?";
}

std::string RunEnding::text() const {
  std::string out = name(kind);
  if (!cause.empty()) out += " (" + cause.str() + ")";
  return out;
}

// The session is built from the members because files and engine_log are already moved from. The
// header must keep declaring those members before session_.
AutoplayDriver::AutoplayDriver(const ContentRegistry& registry, AutoplayFiles files,
                               std::function<void(const std::string&)> engine_log)
    : registry_(registry),
      files_(std::move(files)),
      engine_log_(std::move(engine_log)),
      session_(std::make_unique<AutoplaySession>(registry_, files_, progress_, engine_log_)) {}

GameEngine& AutoplayDriver::engine() {
  GameEngine* engine = session_->session().engine();
  WF_CHECK(engine != nullptr, "the driver has no run");
  return *engine;
}

// The unlock precedes new_run so that a locked character can start; an unknown id skips it and
// goes to new_run as it is. The slowest command and longest frame are not reset, so they span all
// runs of this driver.
Err AutoplayDriver::start(Id character, int64_t seed) {
  if (const auto* definition = registry_.find_as<CharacterDefinition>(character);
      definition && !definition->unlock_milestone.empty())
    progress_.unlock({definition->unlock_milestone});
  commands_ = 0;
  stop_reason_.clear();
  bosses_.clear();
  last_enemy_ = last_event_ = Id();
  return session_->new_run(character, seed);
}

void AutoplayDriver::remember_surroundings() {
  GameEngine& run = engine();
  // Clearing both leaves at most one set, and a fight wins over an open event. ending() relies on
  // this to tell the two apart.
  last_enemy_ = last_event_ = Id();
  if (run.state.battle.is_active()) {
    const ActorState* enemy = run.state.find_actor(names::ENEMY);
    last_enemy_ = enemy ? enemy->definition_id : Id();
    last_fight_boss_ = BattleController::is_boss_battle(run);
    if (last_fight_boss_) bosses_.insert(last_enemy_);
  } else if (const std::shared_ptr<EventInstance> open = run.state.events.find(run.state.events.active_uid)) {
    last_event_ = open->definition_id;
  }
}

AutoplayDriver::Step AutoplayDriver::step(int64_t max_commands) {
  if (!session_->session().has_run()) {
    stop_reason_ = "there is no run";
    return Step::FAILED;
  }
  GameEngine& run = engine();
  // Asked before the limit, so a finished run gives ENDED even at the limit. With a limit of 3,
  // calls at 0, 1 and 2 commands may play and the next returns LIMIT.
  if (RunController::is_finished(run)) return Step::ENDED;
  if (commands_ >= max_commands) {
    stop_reason_ = "the command limit came first";
    return Step::LIMIT;
  }
  if (run.state.battle.is_active() && run.state.battle.round_number >= STALEMATE_ROUNDS) {
    const ActorState* enemy = run.state.find_actor(names::ENEMY);
    stop_reason_ = "the fight with " + (enemy ? enemy->definition_id.str() : std::string("?")) + " went " +
                   std::to_string(STALEMATE_ROUNDS) + " rounds without an end";
    return Step::STALEMATE;
  }
  // A check that fails outside the engine's resolution (in a planner's
  // estimate, or in the rival's catch-up on a frame) ends the run as a failure.
  Value command;
  try {
    command = PlayerAutopilot::next_command(run);
  } catch (const CheckFailure& failure) {
    stop_reason_ = "the automatic player failed: " + std::string(failure.what());
    return Step::FAILED;
  }
  if (!command.is_dict() || command.as_dict().empty()) {
    stop_reason_ = "the automatic player has no answer";
    return Step::STUCK;
  }
  // Must come before perform: the command may end the fight, and its enemy could then no longer be
  // noted.
  remember_surroundings();
  const int64_t began = AutoplaySession::thread_usec();
  Err err = Err::OK;
  try {
    err = session_->perform(command);
  } catch (const CheckFailure& failure) {
    stop_reason_ = "a frame after " + command.debug_text() + " failed: " + std::string(failure.what());
    return Step::FAILED;
  }
  const int64_t usec = AutoplaySession::thread_usec() - began;
  // Counted before the checks below, so a refused command uses up the limit too; one that throws
  // is not counted.
  ++commands_;
  if (usec > slowest_usec_) {
    slowest_usec_ = usec;
    slowest_command_ = command.debug_text();
  }
  // Asked before err, so a failure inside the engine is not reported as a mere refusal.
  if (std::string failure = session_->failure(); !failure.empty()) {
    stop_reason_ = "the engine failed: " + failure;
    return Step::FAILED;
  }
  if (err != Err::OK) {
    stop_reason_ =
        "the automatic player's " + command.debug_text() + " was refused: " + std::string(err_text(err));
    return Step::REFUSED;
  }
  return RunController::is_finished(engine()) ? Step::ENDED : Step::PLAYED;
}

AutoplayDriver::Step AutoplayDriver::play_out(int64_t max_commands) {
  Step step = Step::PLAYED;
  // The local variable hides the method, hence this->.
  while ((step = this->step(max_commands)) == Step::PLAYED) {
  }
  return step;
}

void AutoplayDriver::restart() {
  longest_frame_before_ = longest_frame_usec();
  // Reset first, because plain assignment would build the new session on the same files while the
  // old one still existed. Its longest frame is saved above, before it goes.
  session_.reset();
  session_ = std::make_unique<AutoplaySession>(registry_, files_, progress_, engine_log_);
}

int64_t AutoplayDriver::longest_frame_usec() const {
  return std::max(longest_frame_before_, session_->longest_frame_usec());
}

RunEnding AutoplayDriver::ending() {
  RunEnding out;
  if (!session_->session().has_run()) return out;
  GameEngine& run = engine();
  if (!RunController::is_finished(run)) return out;
  const ActorState* player = run.state.find_actor(names::PLAYER);
  if (run.state.journey.phase == JourneyState::Phase::COMPLETE && player && player->alive) {
    out.kind = RunEnding::Kind::VICTORY;
  } else if (!last_enemy_.empty()) {
    out.cause = last_enemy_;
    // The rival is tested first, so a rival fight that also counts as a boss fight is reported as
    // the rival's.
    out.kind = last_enemy_ == names::RIVAL_ENEMY ? RunEnding::Kind::FELL_TO_RIVAL
               : last_fight_boss_                ? RunEnding::Kind::FELL_TO_BOSS
                                                 : RunEnding::Kind::FELL_IN_FIGHT;
  } else {
    // An event that ends the run in defeat leaves the player its hit points.
    out.cause = last_event_;
    // A player that cannot be found counts as DEFEAT too.
    out.kind = player && player->hp <= 0 ? RunEnding::Kind::FELL_AT_EVENT : RunEnding::Kind::DEFEAT;
  }
  return out;
}

}  // namespace wf
