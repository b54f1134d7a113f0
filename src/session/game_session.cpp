/*
 * Holds at most one current run on an engine it owns, drives that engine frame by frame, and
 * answers queries about the run and its content as plain records. Commands come in through
 * perform(), or replay_command() in replay mode, and meet in execute(); frame() then pumps the
 * engine until its settled signal reaches on_settled(), which sends out the snapshot, feedback and
 * checkpoint. New and restored runs are built on a separate engine and swapped in by install(), so
 * a refused one leaves the current run alone. initialize() has to come before these calls, since
 * they read registry_ and previews_.
 */
#include "session/game_session.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "battle/loadout_check.h"
#include "battle/loadout_planner.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/unavailable_answer.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_choice.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/roadside_event_definition.h"
#include "model/definitions/scroll_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/action_counter.h"
#include "model/records/build_snapshot.h"
#include "model/values/calculation_rules.h"
#include "model/values/calculation_targets.h"
#include "model/values/stat_map.h"
#include "platform/check.h"
#include "presentation/feedback_events.h"
#include "presentation/presentation_events.h"
#include "rival/rival_simulator.h"
#include "run/event_controller.h"
#include "run/event_experience_rules.h"
#include "run/event_instance.h"
#include "run/item_use_controller.h"
#include "run/journey_controller.h"
#include "run/journey_state.h"
#include "run/run_controller.h"
#include "stats/enemy_preview.h"
#include "stats/primary_attributes.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;

// An outcome page grants its experience only when the press that completes
// it lands, so the line that names the experience says it comes then: told
// as gained, it would stand above an experience bar that has not moved.
void experience_on_completion(GameEngine& engine, Dict& page) {
  // Reads the active event afresh from the engine, because the page record carries only what is to
  // be shown. With no active event the page stays as it is.
  const std::shared_ptr<EventInstance> instance = EventController::active(engine);
  if (!instance) return;
  const auto* definition = engine.registry.find_as<RoadsideEventDefinition>(instance->definition_id);
  const EventNode* node = definition ? definition->find_node(instance->node) : nullptr;
  // A page that completes by itself has granted it by the time it shows.
  if (!node || node->auto_complete || !definition->is_outcome_node(instance->node)) return;
  // Worked out with the same instance and context as the event itself, so that the line built from
  // it below can match the one already at the end of the page text.
  const double experience =
      definition->node_experience(instance->node, EventController::context(engine, instance.get()));
  const Value* text = page.find("text");
  const std::string line = EventExperienceRules::page_line(experience);
  // The text is changed only if it ends in a blank line followed by exactly this experience line.
  // The negated comparison turns away zero, negative amounts and NaN alike.
  if (!(experience > 0) || !text || !text->is_string() || !text->as_string().ends_with("\n\n" + line)) return;
  const std::string& told = text->as_string();
  // Keeps everything before the line and puts the words for "after completing the event" in front
  // of it: a text "T", blank line, "L" becomes "T", blank line, "完成事件后L". The result no longer
  // matches the test above, so a second pass would not add the words twice.
  page.set("text", told.substr(0, told.size() - line.size()) + "完成事件后" + line);
}

// The definition a status record names, which its details are about.
Id status_id(const Dict& status) {
  // A missing or non-string id gives an empty Id, so this can be used while a failure is being
  // reported without failing itself.
  const Value* id = status.find("id");
  return id && id->is_string() ? id->as_id() : Id();
}

// Tells begin_busy() which commands hold back their busy signal for a short while. Any other op,
// "start" included, signals at once.
bool delayed_busy(Id op) {
  // Static, so the ids are built once, on the first call, and not for each command.
  static const Id DELAYED[] = {Id("use"), Id("equip"), Id("discard_item"),
                               Id("buy"), Id("sell"),  Id("loadout")};
  for (Id delayed : DELAYED)
    if (op == delayed) return true;
  return false;
}

// Turns a stat map into a record in the map's own order, which the consumers of the record then
// see.
Dict stat_dict(const StatMap& stats) {
  Dict out;
  out.reserve(stats.size());
  for (const auto& [stat, amount] : stats) out.append(Key(stat), amount);
  return out;
}

// A sum that is not a number is stored as infinity.
double normalized(double value) {
  // NaN can come from adding infinities of opposite sign. Left as NaN it would spread through each
  // later sum and compare unequal even to itself.
  return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
}

// The equality test comes first because infinity minus infinity is NaN, which normalized() would
// turn into an infinite gain. A stat that stays infinite therefore counts as a change of 0.
double difference(double after, double before) {
  return after == before ? 0.0 : normalized(after - before);
}

}  // namespace

// clock_ and commands_ are read from setup_ after the argument has been moved into it, so setup_
// must stay declared ahead of both in the class: members are initialized in declaration order, not
// in the order written here.
GameSession::GameSession(Setup setup)
    : setup_(std::move(setup)),
      clock_(setup_.clock ? setup_.clock : &SteadyClock::instance()),
      commands_(setup_.commands ? setup_.commands : CommandTable::standard()) {
  WF_CHECK(setup_.timers != nullptr, "a session needs a timer queue");
  // Filled in here so that make_engine() and the preview cache can both call the factory without
  // testing for an empty one.
  if (!setup_.make_engine) {
    setup_.make_engine = [](const ContentRegistry& registry, int64_t seed) {
      return std::make_unique<GameEngine>(registry, seed);
    };
  }
}

// The pending timer has to be cancelled first, since its callback captures this session.
// drop_engine() then disconnects the handlers, which capture it as well, before the members are
// destroyed.
GameSession::~GameSession() {
  if (busy_timer_) setup_.timers->cancel(busy_timer_);
  drop_engine();
  // A milestone whose write failed gets its last chance here.
  progress_->flush();
}

// Binds the session to its content. A null player_progress keeps the progress object already in
// place, so progress_ can be used either way. The preview cache gets the same engine factory as
// the session.
void GameSession::initialize(const ContentRegistry& registry, PlayerProgress* player_progress) {
  registry_ = &registry;
  if (player_progress) progress_ = player_progress;
  previews_ = std::make_unique<PreviewCache>(registry, setup_.make_engine);
  processing_ = false;
}

// Common to new runs, restores and prepared engines, so that each of them runs on the session's
// clock. The engine is neither prepared nor connected yet; install() sees to that.
std::unique_ptr<GameEngine> GameSession::make_engine(int64_t seed) const {
  std::unique_ptr<GameEngine> engine = setup_.make_engine(*registry_, seed);
  engine->set_clock(*clock_);
  return engine;
}

// Emits for Err::OK as well as for failures, so a listener hears the outcome of accepted commands
// too. Handing the error back lets callers report and return in one statement.
Err GameSession::report(Id op, Err error, const std::string& details) {
  reported.emit(op, error, details);
  return error;
}

bool GameSession::is_busy() const {
  return engine_ && engine_->is_busy();
}

bool GameSession::at_region_start() const {
  return engine_ && JourneyController::at_region_start(*engine_);
}

bool GameSession::save_allowed() const {
  return engine_ && JourneyController::save_allowed(*engine_);
}

// Needs a current engine; callers make sure of that. A state without a player actor gives an empty
// map, not a failure.
StatMap GameSession::player_direct_values() const {
  const ActorState* player = engine_->state.find_actor(PLAYER);
  return player ? player->stats.direct_values() : StatMap();
}

// Sets whether the engine counts as live before the rival simulator is touched: in replay mode the
// flag is off and the simulator is left unprepared. An engine must pass through here once before
// it takes commands.
void GameSession::prepare(GameEngine& engine) {
  engine.live = !replay_mode;
  if (engine.live && engine.rival_simulator) engine.rival_simulator->prepare(engine);
}

// Takes the current engine out of service without destroying it. This may run inside a handler of
// one of the engine's own signals, for example when a listener starts a new run on settle, so the
// object is parked in retired_ and freed at the next frame().
void GameSession::drop_engine() {
  if (!engine_) return;
  // The indices follow the order in which install() fills connections_: settled, failed, build
  // changed, fact. Adding or moving a signal there needs the same change here.
  engine_->settled.disconnect(connections_[0]);
  engine_->failed.disconnect(connections_[1]);
  engine_->actor_build_changed.disconnect(connections_[2]);
  engine_->fact_published.disconnect(connections_[3]);
  connections_.clear();
  retired_.push_back(std::move(engine_));
}

// Makes an engine the current one and resets everything derived from the previous run. Pass
// prepared as true only for an engine that has already been through prepare(), as new_run() does.
void GameSession::install(std::unique_ptr<GameEngine> engine, bool prepared) {
  drop_engine();
  engine_ = std::move(engine);
  // Runs before the handlers are connected, so nothing the preparation emits reaches the log or
  // the feedback sums.
  if (!prepared) prepare(*engine_);
  sync_requested_ = false;
  processing_ = rival_pending();
  // A null value marks the cache as empty; the next snapshot() outside a busy spell rebuilds it.
  snapshot_cache_ = Value();
  previews_->adopt(engine_.get());
  // A state that already has a character, such as a restored one, supplies its baseline at once.
  // Without a character there is nothing to compare with, and on_settled() takes the baseline
  // later.
  has_feedback_stats_ = !engine_->state.character_id.empty();
  feedback_stats_ = has_feedback_stats_ ? player_direct_values() : StatMap();
  stat_gains_ = StatMap();
  log_.clear();
  log_changed.emit();
  connections_ = {
      engine_->settled.connect([this] { on_settled(); }),
      engine_->failed.connect([this](const std::string& message) { on_failed(message); }),
      engine_->actor_build_changed.connect(
          [this](Id actor, int64_t depth, Id source) { on_build_changed(actor, depth, source); }),
      engine_->fact_published.connect([this](const FactRef& fact) { on_fact(fact); }),
  };
}

// Starts a run in two stages: cheap checks first, then the start command on a candidate engine.
// Early refusals are reported under "new_run", those of the command itself under "start". On
// either path the current run, its log and its snapshot stay untouched.
Err GameSession::new_run(Id character, int64_t seed) {
  const Id op("new_run");
  if (replay_mode || is_busy()) return report(op, Err::BUSY);
  const auto* definition = registry_->find_as<CharacterDefinition>(character);
  if (!definition) return report(op, Err::INVALID_PARAMETER);
  if (!progress_->has_milestone(definition->unlock_milestone)) return report(op, Err::UNAVAILABLE);

  // The start handler runs on a candidate that is prepared as installing would
  // prepare it; only an accepted start replaces the current run.
  std::unique_ptr<GameEngine> candidate = make_engine(seed);
  prepare(*candidate);
  // The seed goes into the command as well as into the engine, so the command passed to
  // command_accepted and later to command_settled carries it.
  Value command = GameCommand::make("start", {character.str()});
  command.as_dict().set("seed", seed);
  CommandResult result = GameCommand::execute(*candidate, command, *commands_);
  if (result.error != Err::OK) return report(Id("start"), result.error, result.details);

  // The second argument says the candidate is prepared already. Its start command has run by now,
  // so preparing it again would act on a run that is under way.
  install(std::move(candidate), true);
  // The start command itself is not logged: the baseline comes at its settle.
  has_feedback_stats_ = false;
  // install() may have taken a baseline from the half-started state, since the character can be
  // set by then. Clearing it keeps on_build_changed() and on_fact() silent until the start has
  // settled.
  feedback_stats_ = StatMap();
  // Set before begin_busy(), which watches this very object, and kept until the settle so that
  // on_settled() can name the command that finished.
  pending_ = std::make_shared<Value>(std::move(command));
  command_accepted.emit(*pending_);
  return begin_busy(Id("start"));
}

// Entry for commands from play. It refuses them in replay mode, where replay_command() is the way
// in, and otherwise adds only the unlock test for "start" before execute().
Err GameSession::perform(const Value& command) {
  const Id op(GameCommand::op_of(command));
  if (replay_mode) return report(op, Err::UNAVAILABLE);
  // A raw "start" command would otherwise pass by the unlock test in new_run(). Arguments of the
  // wrong shape or an unknown character are let through here and left to the command's own checks.
  if (op == Id("start") && registry_) {
    const Value* args = command.as_dict().find("args");
    if (args && args->is_array() && !args->as_array().empty() && args->as_array()[0].is_string()) {
      const auto* character = registry_->find_as<CharacterDefinition>(args->as_array()[0].as_id());
      if (character && !progress_->has_milestone(character->unlock_milestone))
        return report(op, Err::UNAVAILABLE);
    }
  }
  return execute(command);
}

Err GameSession::perform_op(const char* op, Array args) {
  return perform(GameCommand::make(op, std::move(args)));
}

// The ids travel as one argument that is itself a list: two ids a and b give the arguments [[a,
// b]], not [a, b]. An empty vector sends an empty list.
Err GameSession::set_loadout(const std::vector<Id>& ids) {
  Array list;
  for (Id id : ids) list.emplace_back(id.str());
  return perform_op("loadout", {Value(std::move(list))});
}

// Shared path of live and replayed commands. On an error it returns before touching the cache or
// pending_, so a refused command leaves the session's own bookkeeping as it was.
Err GameSession::execute(const Value& command) {
  const Id op(GameCommand::op_of(command));
  if (is_busy()) return report(op, Err::BUSY);
  // Nothing issues commands without a run; a record from a file might.
  if (!engine_) return report(op, Err::UNAVAILABLE);
  CommandResult result = GameCommand::execute(*engine_, command, *commands_);
  if (result.error != Err::OK) return report(op, result.error, result.details);
  // The command may have changed the state already, so the cached view is dropped before any
  // listener of command_accepted can ask for it.
  snapshot_cache_ = Value();
  pending_ = std::make_shared<Value>(command);
  command_accepted.emit(*pending_);
  return begin_busy(op);
}

// Marks the session as processing and announces it, at once or after a delay. With the delay, a
// command that settles before DELAYED_BUSY_USEC has passed sends no busy signal of true at all,
// though on_settled() still sends false; listeners must accept a false without a true before it.
Err GameSession::begin_busy(Id op) {
  processing_ = true;
  if (delayed_busy(op)) {
    // A weak reference ties the timer to one command without keeping it alive. Once that command
    // has settled, or another has taken its place, the object is gone or differs from pending_ and
    // the callback does nothing.
    std::weak_ptr<Value> held = pending_;
    // One timer serves the session, so a timer left over from an earlier quick command is replaced
    // here.
    if (busy_timer_) setup_.timers->cancel(busy_timer_);
    busy_timer_ = setup_.timers->schedule(clock_->now_usec() + DELAYED_BUSY_USEC, [this, held] {
      // Cleared first, because the timer has fired and its handle must not be cancelled later.
      busy_timer_ = 0;
      std::shared_ptr<Value> same = held.lock();
      if (same && same == pending_ && is_busy()) busy_changed.emit(true);
    });
  } else {
    busy_changed.emit(true);
  }
  return report(op, Err::OK);
}

// Called once per turn of the main loop. Retired engines are freed here, outside their own signal
// handlers, and before any early return so that they go even when there is no current run.
void GameSession::frame() {
  retired_.clear();
  if (!engine_) {
    processing_ = false;
    return;
  }
  if (engine_->is_busy()) {
    // Bounded by a task limit and a time budget, so long resolutions are spread over several
    // frames; the engine stays busy until a later call finishes the work. Rival work gets its turn
    // only in frames where the engine is idle.
    engine_->pump(TASK_LIMIT, SYNC_BUDGET_USEC);
    return;
  }
  rival_frame();
}

// Runs when the engine has finished resolving. The order matters: caches are refreshed first, then
// feedback, the changed signal and the end of busy go out, and the command with its checkpoint
// comes last, when listeners already hold the new snapshot.
void GameSession::on_settled() {
  GameEngine& engine = *engine_;
  processing_ = rival_pending() || sync_requested_;
  log_changed.emit();
  // Previews worked out on the state before the command no longer hold, so they go before a
  // listener can ask for one.
  previews_->invalidate();
  snapshot_cache_ = Value();
  Value snap = build_snapshot();
  // Stored before any listener runs, so a snapshot() call from a handler gets this view without
  // building it again.
  snapshot_cache_ = snap;

  // Replays unlock nothing: the player's progress changes through live runs alone.
  if (!replay_mode) {
    // A copy, because the two campaign milestones added below belong to the player's progress and
    // must not end up in the run's own history.
    std::vector<Id> milestones = engine.state.history.milestones;
    const ActorState* player = engine.state.find_actor(PLAYER);
    // Reaching the end is not enough, the player must also be alive. The rival traveler earns a
    // second milestone on top of the general one.
    if (engine.state.journey.phase == JourneyState::Phase::COMPLETE && player && player->alive) {
      milestones.emplace_back(PlayerProgress::CAMPAIGN_COMPLETED);
      if (engine.state.character_id == Id("character.rival_traveler"))
        milestones.emplace_back(PlayerProgress::RIVAL_COMPLETED);
    }
    // Also retries a write that failed at an earlier settle.
    if (Err err = progress_->unlock(milestones); err != Err::OK)
      report(Id("progress"), err, "无法保存解锁进度");
  }

  // The last argument is true at the first settle of a new run, when no baseline exists yet, and
  // false from then on.
  Array feedback =
      PresentationEvents::from_facts(engine.settled_facts(), *registry_, engine.state, !has_feedback_stats_);
  // Gains collected since the previous settle become events of their own. In the settle that ends
  // a start there is no baseline, so the starting stats are recorded as one and are not shown as
  // gains.
  if (has_feedback_stats_) {
    for (Value& event : FeedbackEvents::attribute_gains(Dict(), stat_dict(stat_gains_)))
      feedback.push_back(std::move(event));
  } else {
    feedback_stats_ = player_direct_values();
    has_feedback_stats_ = true;
  }
  // Emptied whichever branch ran, so the next command starts its sums from zero.
  stat_gains_ = StatMap();
  if (!feedback.empty()) feedback_ready.emit(feedback);
  changed.emit(snap);
  busy_changed.emit(false);
  publish_rival_news();

  // Taken out of the member before the final signal, so a listener that issues the next command
  // from command_settled can fill pending_ without losing it when this function ends.
  std::shared_ptr<Value> command = std::move(pending_);
  pending_.reset();
  // A settle without a command did not come from execute() or new_run(), so it is announced as a
  // restored run with a fresh checkpoint.
  if (!command) {
    run_restored.emit(checkpoint());
  } else {
    command_settled.emit(*command, checkpoint());
  }
}

// Ends the busy state after a resolution has broken down. The collected gains are dropped and
// neither changed nor command_settled is sent, so listeners learn of it from the busy signal and
// the report with the engine's message.
void GameSession::on_failed(const std::string& message) {
  processing_ = false;
  stat_gains_ = StatMap();
  snapshot_cache_ = Value();
  busy_changed.emit(false);
  pending_.reset();
  report(Id("resolution"), Err::INVALID_DATA, message);
}

// Logs each change of the player's stats and adds up the ones to show as gains. Other actors are
// ignored, and so is everything before the baseline exists.
void GameSession::on_build_changed(Id actor_id, int64_t depth, Id source_id) {
  if (actor_id != PLAYER || !has_feedback_stats_) return;
  StatMap current = player_direct_values();
  log_.append(ActivityLogFormatter::attributes(feedback_stats_, current, registry_->find(source_id)));
  // Changes at a greater depth are logged but not counted as gains. They still move the baseline
  // at the end, so a later change at depth 0 is measured from the value just before it.
  if (depth == 0) {
    for (const auto& [stat, amount] : current) {
      const double* before = feedback_stats_.find(stat);
      // A stat missing from the baseline counts from 0. Going from 10 to 13 and then to 12 within
      // one command adds 3 and then -1, leaving a gain of 2 for on_settled() to show.
      const double change = difference(amount, before ? *before : 0.0);
      const double* sum = stat_gains_.find(stat);
      stat_gains_.set(stat, normalized((sum ? *sum : 0.0) + change));
    }
  }
  feedback_stats_ = std::move(current);
}

// Facts published while a new run is still starting are not logged, since the baseline is not set
// until its first settle.
void GameSession::on_fact(const FactRef& fact) {
  if (!has_feedback_stats_) return;
  log_.append(formatter_.format_fact(*fact, *registry_, engine_->state));
}

// Needs a run, and fails the check without one. Callers outside a settle should ask save_allowed()
// whether the moment is fit for saving.
Value GameSession::checkpoint() const {
  WF_CHECK(engine_ != nullptr, "checkpoint without a run");
  return engine_->capture_checkpoint();
}

// Refuses in replay mode, so a saved game cannot replace the run being replayed; the replay code
// calls restore_for_replay() directly.
Err GameSession::restore(const Value& checkpoint) {
  if (replay_mode) return report(Id("restore"), Err::UNAVAILABLE);
  return restore_for_replay(checkpoint);
}

// Loads into a separate engine, so a checkpoint that fails to load is reported with that engine's
// message and the current run goes on.
Err GameSession::restore_for_replay(const Value& checkpoint) {
  const Id op("restore");
  if (is_busy()) return report(op, Err::BUSY);
  std::unique_ptr<GameEngine> candidate = make_engine(1);
  if (Err err = candidate->load_checkpoint(checkpoint); err != Err::OK)
    return report(op, err, candidate->error_message);
  return adopt_restored(std::move(candidate), checkpoint);
}

// Last step of both restore paths. No command is pending here and no settle is awaited, so it
// sends the signals a settle would: the snapshot, the end of busy, then the restored checkpoint.
Err GameSession::adopt_restored(std::unique_ptr<GameEngine> engine, const Value& checkpoint) {
  install(std::move(engine));
  Value snap = build_snapshot();
  snapshot_cache_ = snap;
  changed.emit(snap);
  busy_changed.emit(false);
  run_restored.emit(checkpoint);
  return report(Id("restore"), Err::OK);
}

// Goes straight to execute(), past the replay refusal and the unlock test in perform(), so a
// recorded run can be replayed even if its character is not unlocked here.
Err GameSession::replay_command(const Value& command) {
  WF_CHECK(replay_mode, "replay_command outside replay mode");
  return execute(command);
}

// Builds an engine from a checkpoint without touching the current run or reporting anything. Null
// means the checkpoint did not load. The engine goes to install_prepared(), where install() still
// calls prepare() on it.
std::unique_ptr<GameEngine> GameSession::prepare_engine(const Value& checkpoint) const {
  std::unique_ptr<GameEngine> engine = make_engine(1);
  if (engine->load_checkpoint(checkpoint) != Err::OK) return nullptr;
  return engine;
}

// Takes ownership of an engine from prepare_engine(). The checkpoint should be the one it was
// loaded from, since run_restored passes it on without comparing the two.
Err GameSession::install_prepared(std::unique_ptr<GameEngine> engine, const Value& checkpoint) {
  WF_CHECK(replay_mode, "install_prepared outside replay mode");
  WF_CHECK(!is_busy(), "install_prepared while the session is busy");
  WF_CHECK(engine != nullptr && !engine->is_busy(), "install_prepared of a busy engine");
  return adopt_restored(std::move(engine), checkpoint);
}

void GameSession::clear_replay() {
  WF_CHECK(replay_mode, "clear_replay outside replay mode");
  WF_CHECK(!is_busy(), "clear_replay while the session is busy");
  release_run();
}

// Returns false and changes nothing unless a finished live run is at rest. Replays are closed by
// clear_replay() instead.
bool GameSession::close_finished_run() {
  if (replay_mode || is_busy() || !engine_ || !RunController::is_finished(*engine_)) return false;
  release_run();
  return true;
}

// Returns the session to the state without a run. The previews let go of the engine here too,
// because it is only parked and will be freed at the next frame(); a cache still pointing at it
// would then dangle.
void GameSession::release_run() {
  drop_engine();
  snapshot_cache_ = Value();
  previews_->adopt(nullptr);
  pending_.reset();
  if (busy_timer_) setup_.timers->cancel(busy_timer_);
  busy_timer_ = 0;
  has_feedback_stats_ = false;
  feedback_stats_ = StatMap();
  stat_gains_ = StatMap();
  sync_requested_ = false;
  processing_ = false;
  log_.clear();
  log_changed.emit();
}

// Without a run the answer is an empty record. While the engine is busy the view is built anew on
// each call and not stored, since the state is still moving; at rest the first call fills the
// cache and later ones reuse it.
Value GameSession::snapshot() {
  if (!engine_) return Dict();
  if (engine_->is_busy()) return build_snapshot();
  if (snapshot_cache_.is_null()) snapshot_cache_ = build_snapshot();
  return snapshot_cache_;  // a deep copy: values own their contents
}

// Extends the engine's own view with what the display needs. The try covers the whole function, so
// a failed check anywhere in it yields an unavailable answer in place of a half-filled record.
Value GameSession::build_snapshot() try {
  GameEngine& engine = *engine_;
  Value view = engine.view();
  // An unavailable answer from the engine is passed on untouched; adding fields would make it look
  // like a normal view.
  if (is_unavailable_answer(view)) return view;
  Dict& snap = view.as_dict();
  snap.set("can_save_after_level", JourneyController::can_save_after_level(engine));
  snap.set("ambience", PresentationEvents::ambience(*registry_, engine.state));
  // The stats that scale a gain, cost or price, each on a base of 1: "stats"
  // holds them on their own base of 0, which shows only their flat part.
  snap.set("stat_rates", engine.state.player().stats.base_rates().to_record());
  if (Value* events = snap.find("events"); events && events->is_dict())
    if (Value* page = events->as_dict().find("current"); page && page->is_dict() && !page->as_dict().empty())
      experience_on_completion(engine, page->as_dict());
  // Outside battle the view is complete here, and the actors carry no "battle_statuses" entry at
  // all.
  if (!engine.state.battle.is_active()) return view;
  Value* actors = snap.find("actors");
  if (!actors || !actors->is_dict()) return view;
  for (auto& [actor_key, record] : actors->as_dict()) {
    const ActorState* actor = engine.state.find_actor(Id(actor_key.text()));
    if (!actor || !record.is_dict()) continue;
    Array statuses;
    for (const StatusRef& effect : actor->effects) {
      // A value of 0 or more marks the effect as suspended, and such effects are left out of the
      // list.
      if (effect->suspended_remaining >= 0) continue;
      const auto* status = registry_->find_as<StatusDefinition>(effect->definition_id);
      if (!status) continue;
      Id source;
      // Resolves the uid of the instance that bound the effect into the id of its definition,
      // which status_details() later uses to name the source. With no bound source, or one that is
      // gone, source_id is an empty text.
      for (const InstanceRef& instance : engine.state.instances)
        if (!effect->bound_source_uid.empty() && instance->uid == effect->bound_source_uid)
          source = instance->definition_id;
      // Charges mean something only for a status that is used up or that stacks by charges. For
      // the others 0 is sent, whatever number the effect holds.
      const bool counts = status->consume != StatusDefinition::Consume::NEVER ||
                          status->stacking == StatusDefinition::Stacking::CHARGES;
      Array categories(status->categories.begin(), status->categories.end());
      statuses.push_back(Dict{{"uid", effect->uid},
                              {"id", status->id},
                              {"owner_id", actor->id},
                              {"source_id", source.str()},
                              {"categories", std::move(categories)},
                              {"clock", static_cast<int64_t>(effect->clock)},
                              {"remaining", StatusRules::remaining_ticks(engine, *effect)},
                              {"charges", counts ? effect->charges : 0}});
    }
    record.as_dict().set("battle_statuses", std::move(statuses));
  }
  return view;
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure);
}

// Lists the selectable characters, locked ones included; "unlocked" and the unlock text tell the
// caller how to show them.
Array GameSession::characters() try {
  std::vector<const CharacterDefinition*> listed;
  for (const ContentDefinition* definition : registry_->by_kind(ContentDefinition::Kind::CHARACTER)) {
    const auto* character = dynamic_cast<const CharacterDefinition*>(definition);
    if (character && character->selectable) listed.push_back(character);
  }
  // Equal selection orders are settled by id text, so the list does not depend on the order in
  // which the registry holds its content.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const CharacterDefinition* a, const CharacterDefinition* b) {
                     if (a->selection_order != b->selection_order)
                       return a->selection_order < b->selection_order;
                     return a->id.str() < b->id.str();
                   });
  Array out;
  for (const CharacterDefinition* character : listed) {
    // Starting actions come first, followed by loadout actions not among them: actions [a, b] with
    // loadout [b, c] give [a, b, c].
    Array actions(character->starting_actions.begin(), character->starting_actions.end());
    for (Id id : character->starting_loadout)
      if (std::find(character->starting_actions.begin(), character->starting_actions.end(), id) ==
          character->starting_actions.end())
        actions.emplace_back(id);
    Array items;
    for (const auto& item : character->starting_items)
      items.push_back(
          Dict{{"id", item.definition_id.str()}, {"quantity", item.quantity}, {"equipped", item.equipped}});
    out.push_back(Dict{
        {"id", character->id.str()},
        {"name", character->display_name},
        {"selection_order", character->selection_order},
        {"unlocked", progress_->has_milestone(character->unlock_milestone)},
        {"unlock_description", character->unlock_description},
        {"background", character->background},
        {"primary_attribute", character->primary_attribute.str()},
        {"stats", previews_->character_stats(*character)},
        {"actions", std::move(actions)},
        {"loadout", Array(character->starting_loadout.begin(), character->starting_loadout.end())},
        {"items", std::move(items)},
        {"starting_content", Array(character->starting_content.begin(), character->starting_content.end())},
        {"mechanisms", Array(character->mechanisms.begin(), character->mechanisms.end())}});
  }
  return out;
} catch (const CheckFailure& failure) {
  return unavailable_list(failure, Id());
}

// Finds the instance that stands for the player's character in this run. It must be owned by the
// player and in the OWNED location; the result is null without a run or before a character is set.
// The pointer belongs to the engine state, so it should not be kept across commands.
const ContentInstance* GameSession::character_instance() const {
  if (!engine_ || engine_->state.character_id.empty()) return nullptr;
  for (const InstanceRef& instance : engine_->state.instances)
    if (instance->owner_id == PLAYER && instance->definition_id == engine_->state.character_id &&
        instance->location == ContentInstance::Location::OWNED)
      return instance.get();
  return nullptr;
}

// Tolerates an unset registry and unknown ids by testing them before content_details(), whose
// check would fail. An answer without a text name gives an empty string as well.
std::string GameSession::content_name(Id id) const {
  if (registry_ == nullptr || registry_->find(id) == nullptr) return "";
  const Dict details = content_details(id);
  const Value* name = details.find("name");
  return name != nullptr && name->is_string() ? name->as_string() : "";
}

// One record shape for each kind of content: the casts that do not apply give null, and their
// fields fall back to -1, false or empty text. Callers can read any field without first asking for
// the kind.
Dict GameSession::content_details(Id id) const try {
  const ContentDefinition* definition = registry_->find(id);
  WF_CHECK(definition != nullptr, "content_details of an unknown id: %s", id.str());
  const auto* action = dynamic_cast<const ActionDefinition*>(definition);
  const auto* item = dynamic_cast<const ItemDefinition*>(definition);
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(definition);
  const auto* scroll = dynamic_cast<const ScrollDefinition*>(definition);
  const auto* character = dynamic_cast<const CharacterDefinition*>(definition);
  const ContentInstance* instance = character_instance();
  std::string name = definition->display_name;
  // The run's own character may show a name that depends on its instance; other characters keep
  // the name from their definition.
  if (character && instance && instance->definition_id == id) name = character->display_name_for(*instance);
  std::string possession_note;
  // The note, that the action has no effect after taking over a body, appears only when the action
  // is marked so and the character of the current run can possess bodies.
  if (action && action->possession_disabled && instance) {
    const auto* run_character = registry_->find_as<CharacterDefinition>(engine_->state.character_id);
    if (run_character && run_character->possesses_bodies) possession_note = "本行动夺舍后无法发挥效果";
  }
  Array formulas;
  for (const std::string& text : previews_->combination_formulas(id)) formulas.emplace_back(text);
  // The instance is that of the run's character, whatever content is asked about, and it is null
  // without a run.
  std::vector<std::string> effects = definition->describe_instance(instance);
  return Dict{{"id", id.str()},
              {"name", name},
              {"quality", static_cast<int64_t>(definition->quality)},
              {"item_quality", item ? static_cast<int64_t>(item->item_quality) : -1},
              {"use_on_claim", consumable && consumable->use_on_claim},
              {"can_use", consumable && !consumable->passive},
              {"item_target",
               static_cast<int64_t>(consumable ? consumable->target : ConsumableDefinition::Target::NONE)},
              {"learned_action", scroll ? scroll->learned_action.str() : ""},
              {"action_category", action ? static_cast<int64_t>(action->category) : -1},
              {"possession_note", possession_note},
              {"kind", static_cast<int64_t>(definition->kind)},
              {"tags", Array(definition->tags.begin(), definition->tags.end())},
              {"effects", Array(effects.begin(), effects.end())},
              {"icon", definition->icon_path},
              {"combination_formulas", std::move(formulas)}};
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure, id);
}

// The region's picture is the default, replaced by the location's when that location exists and
// has one. An unknown location is no error, an unknown region is: the failed check leaves this
// function as an exception for the caller to handle.
Dict GameSession::region_details(Id id, Id location_id) const {
  const auto* region = registry_->find_as<RegionDefinition>(id);
  WF_CHECK(region != nullptr, "region_details of an id that is not a region: %s", id.str());
  std::string illustration = region->illustration;
  if (!location_id.empty())
    if (auto found = region->locations.find(location_id);
        found != region->locations.end() && !found->second->illustration.empty())
      illustration = found->second->illustration;
  return Dict{{"name", region->display_name},
              {"title", region->default_location_title},
              {"description", region->default_location_text},
              {"flow", static_cast<int64_t>(region->flow)},
              {"illustration", illustration}};
}

// For the character of the current run, the identity comes from the live player actor, which may
// differ from the chosen definition. For another character the definition itself is used.
Dict GameSession::attribute_yields(Id stat, Id character_id) const {
  const ActorDefinition* identity = registry_->find_as<ActorDefinition>(character_id);
  if (engine_ && engine_->state.character_id == character_id)
    if (const ActorState* player = engine_->state.find_actor(PLAYER))
      if (const ActorDefinition* current = player->identity_definition(*registry_)) identity = current;
  WF_CHECK(identity != nullptr, "attribute_yields of an id that is not an actor: %s", character_id.str());
  Dict out;
  for (const auto& [target, amount] :
       PrimaryAttributes::yields_for(stat, identity->primary_attribute, identity->attribute_attack_yields))
    out.append(Key(target), amount);
  return out;
}

// Starts from the definition, which is enough outside battle, and overwrites parts with live
// values when this very enemy is being fought. Both cases have the same fields, the live ones
// being empty in the first.
Dict GameSession::enemy_details(Id id) const try {
  const auto* enemy = registry_->find_as<EnemyDefinition>(id);
  WF_CHECK(enemy != nullptr, "enemy_details of an id that is not an enemy: %s", id.str());
  Dict details{{"id", id.str()},
               {"name", enemy->display_name},
               {"level", enemy->level},
               {"illustration", enemy->illustration},
               {"rank", static_cast<int64_t>(enemy->rank)},
               {"rank_name", EnemyDefinition::RANK_NAMES[static_cast<size_t>(enemy->rank)]},
               {"actions", Array(enemy->actions.begin(), enemy->actions.end())},
               {"passive_actions", Array(enemy->passive_actions.begin(), enemy->passive_actions.end())},
               {"action_counters", Dict()},
               {"cooldowns", Dict()},
               {"mechanism_state", Array()}};
  const ActorState* actor = engine_ ? engine_->state.find_actor(ENEMY) : nullptr;
  if (!actor || actor->definition_id != id || !engine_->state.battle.is_active()) return details;
  // The enemy being fought: its build, its wheel and the battle's counters.
  GameEngine& engine = *engine_;
  if (const BuildSnapshot* build = engine.find_build(ENEMY)) details.set("level", build->level);
  // Active and passive actions together, in that order, since counters may belong to either kind.
  std::vector<Id> wheel = actor->actions;
  wheel.insert(wheel.end(), actor->passive_actions.begin(), actor->passive_actions.end());
  std::vector<const ContentInstance*> owned;
  for (const InstanceRef& instance : engine.state.instances)
    if (instance->location == ContentInstance::Location::OWNED) owned.push_back(instance.get());
  Dict cooldowns;
  for (const auto& [action, spins] : engine.state.battle.enemy_cooldowns) cooldowns.append(action, spins);
  Array mechanism;
  // The mechanism lines need the enemy's own instance for their context; without one the list
  // stays empty.
  if (const InstanceRef instance = engine.state.find_owned(ENEMY, id))
    for (std::string& line : enemy->mechanism_state(engine.context(*instance)))
      mechanism.emplace_back(std::move(line));
  // The actor's lists replace the ones from the definition, as they are what the enemy is fighting
  // with.
  details.set("actions", Array(actor->actions.begin(), actor->actions.end()));
  details.set("passive_actions", Array(actor->passive_actions.begin(), actor->passive_actions.end()));
  details.set("action_counters", ActionCounter::action_counters(*registry_, owned, ENEMY, wheel));
  details.set("cooldowns", std::move(cooldowns));
  details.set("mechanism_state", std::move(mechanism));
  return details;
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure, id);
}

// This and the four queries after it are answered by previews_, which install() points at the
// current engine and each settle invalidates.
Dict GameSession::action_info(Id id) const {
  return previews_->action_info(id);
}
Array GameSession::action_effects(Id id, Id actor_id) const {
  return previews_->action_effects(id, actor_id);
}
Dict GameSession::enemy_action_info(Id enemy_id, Id action_id) const {
  return previews_->enemy_action_info(enemy_id, action_id);
}
Array GameSession::combination_status(Id id) const {
  return previews_->combination_status(id);
}
Dict GameSession::action_availability(Id id) const {
  return previews_->action_availability(id);
}

// Targets without a label are left out, so a missing key means there is no name to show.
Dict GameSession::stat_labels() const {
  Dict out;
  for (Id target : CalculationRules::standard().targets()) {
    const std::string& label = CalculationRules::standard().profile(target).label;
    if (!label.empty()) out.set(Key(target), label);
  }
  return out;
}

Dict GameSession::stat_units() const {
  // The table the standard rules are made from, in their order: one walk, no
  // search of it per target.
  Dict out;
  for (const CalculationTarget& entry : CALCULATION_TARGETS) {
    // The order of the tests decides: a target displayed as a rate reports "rate" even if it is
    // also flagged as a ratio, and "points" is what remains.
    const char* unit = entry.display == StatDisplay::SWITCH ? "switch"
                       : entry.display == StatDisplay::RATE ? "rate"
                       : entry.ratio                        ? "ratio"
                                                            : "points";
    out.set(Key(Id(entry.id)), unit);
  }
  return out;
}

// Describes one entry of "battle_statuses", or any record with the same keys; each key may be
// missing. The text comes from the first source that has any: the status definition, the stat
// terms of the applied effect, then the content that caused it.
Dict GameSession::status_details(const Dict& status) const try {
  const Value* id = status.find("id");
  const Value* source_id = status.find("source_id");
  const auto* definition =
      id && id->is_string() ? registry_->find_as<StatusDefinition>(id->as_id()) : nullptr;
  const ContentDefinition* source = source_id && source_id->is_string() && !source_id->as_string().empty()
                                        ? registry_->find(source_id->as_id())
                                        : nullptr;
  const std::string source_name = source ? source->display_name : "";
  const Value* owner = status.find("owner_id");
  const Value* uid = status.find("uid");
  const ActorState* actor =
      engine_ && owner && owner->is_string() ? engine_->state.find_actor(owner->as_id()) : nullptr;
  // The applied instance's own numbers, when it is on its actor.
  const EffectInstance* applied = nullptr;
  // Matching by uid tells apart several copies of one status on the same actor. Without a match
  // the general description is used, not the progress of an instance.
  if (actor && uid && uid->is_string())
    for (const StatusRef& effect : actor->effects)
      if (effect->uid == uid->as_string()) applied = effect.get();
  std::vector<std::string> lines;
  if (definition) lines = applied ? definition->describe_progress(applied->progress) : definition->describe_content();
  std::string name = definition ? definition->display_name : "";
  if (lines.empty()) {
    if (actor && uid && uid->is_string())
      for (const Value& line : term_lines(actor->stats, uid->as_string())) lines.push_back(line.as_string());
    if (lines.empty() && source) lines = source->describe_content();
    // Reached only when the definition had no text of its own. The three generic names, and names
    // with an underscore, say little to a player, so the source's name takes their place if there
    // is one.
    if (!source_name.empty() && (name == "行动效果" || name == "行动准备" || name == "装备效果" ||
                                 name.find('_') != std::string::npos))
      name = source_name;
  }
  return Dict{{"name", name}, {"source", source_name}, {"effects", Array(lines.begin(), lines.end())}};
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure, status_id(status));
}

// Works out the plan without applying it. Whether it can be applied is judged against the current
// loadout, not by the plan alone.
Dict GameSession::preview_loadout(const std::vector<Id>& ids) const try {
  WF_CHECK(engine_ != nullptr, "preview_loadout without a run");
  LoadoutCheck plan = LoadoutPlanner::preview(*engine_, ids);
  Value record = plan.to_record();
  record.as_dict().set("can_apply", plan.acceptable_after(LoadoutPlanner::current(*engine_)));
  return record.as_dict();
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure, Id());
}

Array GameSession::item_targets(const std::string& uid) const try {
  WF_CHECK(engine_ != nullptr, "item_targets without a run");
  Array uids;
  for (std::string& target : ItemUseController::targets(*engine_, uid)) uids.push_back(std::move(target));
  return uids;
} catch (const CheckFailure& failure) {
  return unavailable_list(failure, Id());
}

// Gathers the closing page of a run from its state, so it must be called before
// close_finished_run() lets the engine go. The result is won when the journey phase is COMPLETE;
// otherwise the defeat picture is tried.
Dict GameSession::run_summary() const try {
  WF_CHECK(engine_ != nullptr, "run_summary without a run");
  const GameState& state = engine_->state;
  const JourneyState& journey = state.journey;
  const ContentInstance* instance = character_instance();
  const auto* character = registry_->find_as<CharacterDefinition>(state.character_id);
  const auto* region = registry_->find_as<RegionDefinition>(journey.region_id);
  const bool victory = journey.phase == JourneyState::Phase::COMPLETE;
  Dict details = region ? region_details(journey.region_id, journey.location_id) : Dict();
  std::string illustration;
  if (region) illustration = victory ? region->victory_illustration : region->defeat_illustration;
  // A region without a picture for this ending falls back to the one region_details() chose, the
  // location's or the region's own.
  if (illustration.empty() && details.contains("illustration"))
    illustration = details["illustration"].as_string();
  std::string opponent;
  if (const ActorState* enemy = state.find_actor(Id("enemy")))
    if (const ContentDefinition* definition = registry_->find(enemy->definition_id))
      opponent = definition->display_name;

  Array locations;
  for (const std::string& visited : state.history.visited_locations) {
    // Entries have the form region/location, split at the first slash: "r1/l2" gives region r1 and
    // location l2. Without a slash the whole text is the region and the location is empty. Names
    // that cannot be resolved are shown as their ids.
    const size_t slash = visited.find('/');
    const Id region_id(visited.substr(0, slash));
    const Id location_id(slash == std::string::npos ? "" : visited.substr(slash + 1));
    const auto* at = registry_->find_as<RegionDefinition>(region_id);
    std::string title = location_id.str();
    if (at)
      if (auto found = at->locations.find(location_id); found != at->locations.end())
        title = found->second->title;
    locations.push_back(Dict{{"title", title}, {"detail", at ? at->display_name : region_id.str()}});
  }
  Array events;
  for (const auto& [event_id, times] : state.events.experienced) {
    const Value* completed = state.events.completed.find(event_id);
    events.push_back(
        Dict{{"title", name_of(Id(event_id.text()))},
             {"detail", fmt::format("经历{}次  完成{}次", times.is_int() ? times.as_int() : 0,
                                    completed && completed->is_int() ? completed->as_int() : 0)}});
  }
  Array choices;
  for (const Value& choice : state.events.choices) {
    if (!choice.is_dict()) continue;
    const Dict& record = choice.as_dict();
    // Gives an empty text for a missing or non-text field, so a damaged record yields a blank
    // entry and does not break the summary.
    auto text = [&](const char* key) {
      const Value* found = record.find(key);
      return found && found->is_string() ? found->as_string() : std::string();
    };
    const auto* event = registry_->find_as<EventDefinition>(Id(text("event_id")));
    const EventNode* node = event ? event->find_node(Id(text("node"))) : nullptr;
    // The title is the node's, or else the event's name. The label starts as the choice id and
    // becomes the option's text when the node still has an option with that id.
    std::string title = node && !node->title.empty() ? node->title : name_of(Id(text("event_id")));
    std::string label = text("choice");
    if (node)
      for (const EventChoiceRef& option : node->choices)
        if (option->id == Id(text("choice"))) label = option->text;
    choices.push_back(Dict{{"title", title}, {"detail", label}});
  }
  return Dict{{"character", character && instance ? character->display_name_for(*instance) : ""},
              {"victory", victory},
              {"location", journey.location_title},
              {"region", details.contains("name") ? details["name"] : Value("")},
              {"illustration", illustration},
              {"opponent", opponent},
              {"steps", state.completed_steps},
              {"clears", journey.clears()},
              {"defeat_text", region ? region->defeat_text : ""},
              {"courtyard", state.courtyard.cleared_floor},
              {"selected", static_cast<int64_t>(state.history.selected_talents.size())},
              {"spent", state.history.purchase_spent},
              {"experience", state.total_experience},
              {"locations", std::move(locations)},
              {"events", std::move(events)},
              {"choices", std::move(choices)}};
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure, Id());
}

// Content that is not in the registry is shown by its id, so old records stay readable; an empty
// id gives an empty text.
std::string GameSession::name_of(Id id) const {
  const ContentDefinition* definition = id.empty() ? nullptr : registry_->find(id);
  return definition ? definition->display_name : id.str();
}

// Adds previewed stats to enemy_details(). The preview is computed on the current engine, hence
// the need for a run that enemy_details() itself does not have.
Dict GameSession::enemy_profile(Id id) const try {
  WF_CHECK(engine_ != nullptr, "enemy_profile without a run");
  Dict profile = enemy_details(id);
  profile.set("stats", stat_dict(EnemyPreview::stats(*engine_, id)));
  return profile;
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure, id);
}

// While the player is in another body, that enemy's picture is shown and marked for cropping. A
// body without a picture, or no body, falls back to the character's own portrait, uncropped;
// without a run the path is empty.
Dict GameSession::portrait() const try {
  const ContentInstance* instance = character_instance();
  if (!instance) return Dict{{"path", ""}, {"crop", false}};
  const ActorState* player = engine_->state.find_actor(PLAYER);
  if (player && !player->body_id.empty())
    if (const auto* body = registry_->find_as<EnemyDefinition>(player->body_id);
        body && !body->illustration.empty())
      return Dict{{"path", body->illustration}, {"crop", true}};
  const auto* character = registry_->find_as<CharacterDefinition>(engine_->state.character_id);
  return Dict{{"path", character ? character->portrait_for(*instance) : ""}, {"crop", false}};
} catch (const CheckFailure& failure) {
  return unavailable_answer(failure, Id());
}

Array GameSession::term_lines(const StatSheet& stats, const std::string& uid) {
  using Op = ValueModifier::Operation;
  Array out;
  for (const ValueModifier& term : stats.source_terms(uid)) {
    const CalculationProfile* profile = stats.rules().find(term.target);
    std::string label = profile ? profile->label : term.target.str();
    const bool ratio = profile && profile->is_ratio();
    double amount = term.amount;
    if (term.operation == Op::FACTOR) {
      amount = (amount - 1) * 100;
      label += "倍率";
    } else if (term.operation == Op::INCREASE) {
      amount *= 100;
      label += "增幅";
    } else if (ratio) {
      amount *= 100;
    }
    const bool percent = ratio || term.operation == Op::INCREASE || term.operation == Op::FACTOR;
    // Negative amounts get no sign here, because the number brings its own minus.
    const std::string sign = term.operation == Op::OVERRIDE ? "=" : amount >= 0 ? "+" : "";
    // Rounding is needed before the cast, which cuts off the fraction: (1.2 - 1) * 100 comes out
    // just below 20 in floating point and would print as 19.
    const double whole = std::nearbyint(amount);
    out.emplace_back(label + sign + std::to_string(static_cast<int64_t>(whole == 0 ? 0 : whole)) +
                     (percent ? "%" : ""));
  }
  return out;
}

}  // namespace wf
