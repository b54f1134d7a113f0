/*
 * Runs a second engine for the rival and writes its progress into the host's rival record. The
 * settle steps registered at the end seed that record and then pump, where a pump does one unit:
 * run the engine's tasks, capture the result of a finished command, or start the next one.
 * Commands and checksums gather in memory as a leg, and a commit moves them into the record
 * together with the newest checkpoint. A duel's result becomes one more command on the committed
 * run, so uncommitted work is dropped before it. An error stays set and stops further pumps.
 */
#include "rival/rival_simulator.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/region_definition.h"
#include "model/values/calculation_rules.h"
#include "platform/check.h"
#include "platform/clock.h"
#include "rival/record_parts.h"
#include "rival/rival_autopilot.h"
#include "rival/trace_timers.h"
#include "run/journey_state.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "session/replay_codec.h"

namespace wf {
namespace {

using Phase = JourneyState::Phase;
using names::PLAYER;

// The keys the background catch-up rewrites; the host checksum leaves them out.
constexpr const char* VOLATILE_KEYS[] = {"target",   "opening", "checkpoint",
                                         "commands", "recent",  "infinity_notice"};

using record_parts::part;
using trace_timers::Charge;

// A missing key and a value of another type both read as false.
bool flag(const Dict& record, const char* key) {
  const Value* found = record.find(key);
  return found && found->is_bool() && found->as_bool();
}

int64_t integer(const Dict& record, const char* key, int64_t fallback) {
  const Value* found = record.find(key);
  return found && found->is_int() ? found->as_int() : fallback;
}

// The whole text must be one decimal number. "12x" returns false although out already holds 12, so
// out counts only after true.
bool parse_seed(const Dict& record, int64_t& out) {
  const Value* seed = record.find("seed");
  if (!seed || !seed->is_string()) return false;
  const std::string& text = seed->as_string();
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), out);
  return code == std::errc() && end == text.data() + text.size();
}

const CharacterDefinition* host_character(const GameEngine& host) {
  return host.registry.find_as<CharacterDefinition>(host.state.character_id);
}

// Covers a duel still queued as well as one being fought; prepare keeps the old rival run during
// both.
bool rival_duel_pending_or_running(const GameState& state) {
  return state.pending_encounter.rival_duel ||
         (state.battle.is_active() && state.battle.encounter.rival_duel);
}

// A region's stage; an unknown region counts as beyond every stage.
int64_t stage_of(const GameEngine& host, Id region) {
  // No stage is greater than INT64_MAX, so an unknown finale region cannot make the final ready by
  // stage.
  const auto* definition = host.registry.find_as<RegionDefinition>(region);
  return definition ? definition->stage : INT64_MAX;
}

bool has_infinite_stat(const GameEngine& engine) {
  const ActorState* player = engine.state.find_actor(PLAYER);
  if (!player) return false;
  for (Id stat : AttributeGroup::numerical())
    if (std::isinf(player->stats.value(stat))) return true;
  return false;
}

bool holds_infinity(const Array& notices) {
  for (const Value& notice : notices)
    if (part(notice, "kind").is_string() && part(notice, "kind").as_string() == "infinity") return true;
  return false;
}

// Dictionary a with the entries of b put over it.
Dict merged(Dict a, const Dict& b) {
  // On a shared key b wins, and keys that b lacks keep a's value, so a partial diff changes only
  // what it names.
  for (const auto& [key, value] : b) a.set(key, value);
  return a;
}

// A rival whose own run ended before its final meets the player as it last
// stood: it can reach nothing more, and the journey must still end.
bool run_finished(const Value& run) {
  // The run is a serialized checkpoint, so the phase is compared as its stored integer.
  const Value& phase = part(part(run, "journey"), "phase");
  if (phase.is_int() && (phase.as_int() == static_cast<int64_t>(Phase::COMPLETE) ||
                         phase.as_int() == static_cast<int64_t>(Phase::DEFEATED)))
    return true;
  const Value& actors = part(run, "actors");
  if (!actors.is_array()) return false;
  // A dead player ends the run whatever the phase says. Without an actor list, or with an "alive"
  // that is not a bool, the run counts as still going.
  for (const Value& actor : actors.as_array())
    if (part(actor, "id").is_string() && part(actor, "id").as_string() == PLAYER.str())
      return part(actor, "alive").is_bool() && !part(actor, "alive").as_bool();
  return false;
}

}  // namespace

int64_t RivalSimulator::Trace::CountingClock::now_usec() const {
  // The counter is mutable because the Clock interface reads time through a const method.
  ++reads;
  return SteadyClock::instance().now_usec();
}

RivalSimulator::RivalSimulator() = default;
RivalSimulator::~RivalSimulator() = default;

const CommandTable& RivalSimulator::command_table() {
  static const std::shared_ptr<CommandTable> table = CommandTable::standard();
  return *table;
}

bool RivalSimulator::has_checkpoint(const Dict& record) {
  return !checkpoint_character(record).empty();
}

// A checkpoint without a run or with a character that is not a string also gives the empty id, so
// has_checkpoint treats it as no checkpoint.
Id RivalSimulator::checkpoint_character(const Dict& record) {
  const Value* checkpoint = record.find("checkpoint");
  if (!checkpoint) return Id();
  const Value& character = part(part(*checkpoint, "run"), "character_id");
  return character.is_string() ? Id(character.as_string()) : Id();
}

// This is also the index of the newest committed checkpoint: after 7 recorded commands, the
// checkpoint behind the seventh has index 7.
int64_t RivalSimulator::committed_count(const Dict& record) {
  if (!has_checkpoint(record)) return 0;
  const Value* commands = record.find("commands");
  return commands && commands->is_array() ? static_cast<int64_t>(commands->as_array().size()) : 0;
}

bool RivalSimulator::is_revealed(const GameEngine& host) {
  const Dict& record = host.state.rival;
  if (!record.find("seed") && !has_checkpoint(record)) return false;
  const CharacterDefinition* character = host_character(host);
  if (!character || character->opening_event.empty()) return true;
  const EventState& events = host.state.events;
  if (events.completed.contains(character->opening_event)) return true;
  // Before the opening event is completed, the rival shows only while that event is the active one
  // and the draw blocks play.
  const auto active = events.find(events.active_uid);
  return active && active->definition_id == character->opening_event && host.state.draw.blocks_play();
}

bool RivalSimulator::is_final_ready(const GameEngine& host, const Value& checkpoint) {
  const Value& run = part(checkpoint, "run");
  const Value& ready = part(part(run, "rival"), "final_ready");
  if ((ready.is_bool() && ready.as_bool()) || run_finished(run)) return true;
  const CharacterDefinition* character = host_character(host);
  const Value& stage = part(part(run, "journey"), "stage");
  // The stage must be past the finale's: with a finale region of stage 3, a rival at stage 4 is
  // ready and one at stage 3 is not.
  return character && stage.is_int() && stage.as_int() > stage_of(host, character->rival_finale_region);
}

void RivalSimulator::prepare(GameEngine& host) {
  GameState& state = host.state;
  // A run that is itself a rival's gets no rival here, so simulations do not nest.
  if (state.rival_simulation || state.journey.phase == Phase::INACTIVE) return;
  const CharacterDefinition* character = host_character(host);
  if (!character || character->rival_character.empty()) return;
  const Dict& record = state.rival;
  const bool seeded = record.find("seed") != nullptr;
  const Id held = checkpoint_character(record);
  // A run of another character is normally dropped, but not while a duel is queued or fought,
  // because that duel's result is applied to this very checkpoint.
  const bool stale =
      !held.empty() && held != character->rival_character && !rival_duel_pending_or_running(state);
  if (seeded && !stale) return;
  Dict edited = state.rival.take();
  // The seed is stored as decimal text, the form parse_seed reads: a random state of 1 gives
  // "334358". A stale record that already has a seed keeps it.
  if (!seeded) edited.set("seed", std::to_string(host.rng.state() ^ SEED_MASK));
  if (stale) {
    // Without checkpoint and target the record counts as behind, and the next leg starts again at
    // target 0.
    for (const char* key : VOLATILE_KEYS) edited.erase(key);
    reset();  // what this simulator holds is the dropped run's
  }
  state.rival = std::move(edited);
}

void RivalSimulator::set_trace(Trace* trace) {
  trace_ = trace;
  install_clock();
}

// The counting clock lives inside the trace, so a change of trace must reach the engine at once;
// without a trace it goes back to the steady clock.
void RivalSimulator::install_clock() {
  if (opponent_)
    opponent_->set_clock(trace_ ? static_cast<const Clock&>(trace_->clock) : SteadyClock::instance());
}

// The pointer leads into the steps vector, and adding a step may move its elements. Ask for it
// anew for each measurement instead of keeping it.
int64_t* RivalSimulator::traced(int64_t Trace::Step::*field) {
  if (!trace_) return nullptr;
  Trace::Step& step = trace_->steps.empty() ? trace_->start : trace_->steps.back();
  return &(step.*field);
}

// Queued news, the error and the edit count are left as they are. A target of -1 means that no leg
// is under way.
void RivalSimulator::reset() {
  opponent_.reset();
  checkpoints_ = Dict();
  pending_command_ = Value();
  leg_entries_ = Array();
  opening_ = latest_ = Value();
  target_ = -1;
  leg_left_ = 0;
  leg_notices_ = Array();
}

bool RivalSimulator::is_behind(const GameEngine& host) const {
  const Dict& record = host.state.rival;
  // Without a seed no rival can be built, so the host does not wait for one.
  if (!record.find("seed")) return false;
  // A record target of 5 is behind a host with 6 completed steps; a target of 6 is not.
  if (!has_checkpoint(record) || integer(record, "target", -1) < host.state.completed_steps) return true;
  return flag(record, "final_waiting") && !flag(record, FINAL_READY) &&
         !is_final_ready(host, record.at("checkpoint"));
}

bool RivalSimulator::make_opponent(GameEngine& host) {
  const Dict& record = host.state.rival;
  int64_t seed = 0;
  if (!parse_seed(record, seed)) {
    error_ = Err::INVALID_DATA;
    return false;
  }
  opponent_ = std::make_unique<GameEngine>(host.registry, seed, host.shared_rules());
  opponent_->log = host.log;
  install_clock();
  if (has_checkpoint(record)) {
    const Value& checkpoint = record.at("checkpoint");
    if (Err code = opponent_->load_checkpoint(checkpoint); code != Err::OK) {
      error_ = code;
      return false;
    }
    latest_ = checkpoint;
    // A record that lacks its opening takes the loaded checkpoint in its place.
    const Value* opening = record.find("opening");
    opening_ = opening && opening->is_dict() ? *opening : latest_;
    if (!flag(record, INFINITY_NOTICE) && has_infinite_stat(*opponent_)) {
      // Already infinite when loaded: no news of it, ever.
      ++host_edits_;
      // The edit was counted just above, so settle leaves its loop and the host's chain sees the
      // changed record.
      Dict edited = host.state.rival.take();
      edited.set(INFINITY_NOTICE, true);
      host.state.rival = std::move(edited);
    }
    return true;
  }
  const CharacterDefinition* character = host_character(host);
  // This flag makes prepare skip the run and lets execute_duel_result accept it. It is set before
  // the start command so that the run is marked from its first command on.
  opponent_->state.rival_simulation = true;
  opponent_->state.draw.sequence_seed = host.state.draw.sequence_seed;
  const Value start = GameCommand::make("start", {character ? character->rival_character.str() : ""});
  Charge charge(traced(&Trace::Step::execution_nsec));
  if (CommandResult result = GameCommand::execute(*opponent_, start, command_table());
      result.error != Err::OK) {
    error_ = result.error;
    return false;
  }
  return true;
}

void RivalSimulator::begin_leg(const Dict& record) {
  // A leg aims one step past the recorded target: 5 leads to 6, and a record without a checkpoint
  // starts at 0.
  target_ = has_checkpoint(record) ? integer(record, "target", -1) + 1 : 0;
  leg_left_ = LEG_COMMANDS;
}

void RivalSimulator::store_checkpoint(int64_t index, const Value& checkpoint) {
  // Storing index 30 drops index 6 and leaves 7 to 30, which is 24 entries. One erase is enough
  // because the indices grow by one.
  checkpoints_.set(index, checkpoint);
  checkpoints_.erase(index - CHECKPOINT_WINDOW);
}

void RivalSimulator::pump(GameEngine& host, int64_t budget_usec) {
  if (error_ != Err::OK || !is_behind(host)) return;
  try {
    advance(host, budget_usec);
  } catch (const CheckFailure& failure) {
    // Raised by a hook the rival's planning asked outside its engine's tasks:
    // the rival's run ends as it would inside one, and the host's goes on.
    if (opponent_) opponent_->fail(failure.what());
    // The kept error stops later pumps from entering the failed engine.
    error_ = Err::INVALID_DATA;
  }
}

// The order of the tests matters. Busy and failed engines are turned away before either capture,
// so a checkpoint describes an idle run that did not fail. A pending command is recorded before
// the autopilot is asked again, so each checksum belongs to exactly one command.
void RivalSimulator::advance(GameEngine& host, int64_t budget_usec) {
  if (!opponent_ && !make_opponent(host)) return;
  if (target_ < 0) begin_leg(host.state.rival);
  GameEngine& rival = *opponent_;
  if (rival.is_busy()) {
    const int64_t reads = trace_ ? trace_->clock.reads : 0;
    {
      Charge charge(traced(&Trace::Step::execution_nsec));
      rival.pump(RIVAL_TASKS_PER_PUMP, std::max<int64_t>(1, budget_usec));
    }
    // The pump's first clock read comes before any task, hence the minus one: a counter going from
    // 10 to 15 means 4 tasks. A non-null pointer here implies that trace_ is set.
    if (int64_t* tasks = traced(&Trace::Step::tasks)) *tasks += trace_->clock.reads - reads - 1;
    return;
  }
  if (!rival.error_message.empty() || rival.is_failed()) {
    error_ = Err::INVALID_DATA;
    return;
  }
  // Happens only for a freshly started rival, since loading a checkpoint already fills both
  // values. The same unit then goes on to choose the first command.
  if (opening_.is_null()) {
    Charge charge(traced(&Trace::Step::capture_nsec));
    opening_ = latest_ = rival.capture_checkpoint();
  }
  if (!pending_command_.is_null()) {
    collect_notices(host);
    {
      Charge charge(traced(&Trace::Step::capture_nsec));
      latest_ = rival.capture_checkpoint();
      // Held in the window, the record and its recent ones as well: one body for all.
      latest_.share();
    }
    Value checksum;
    {
      Charge charge(traced(&Trace::Step::hash_nsec));
      checksum = ReplayCodec::checksum(latest_);
    }
    // The exchange empties pending_command_, which lets the next unit choose a new command.
    leg_entries_.push_back(
        Dict{{"command", std::exchange(pending_command_, Value())}, {"checksum", std::move(checksum)}});
    // Entries of the current leg are not in the record yet, so they are added: 10 committed
    // commands and the leg's third entry give index 13.
    store_checkpoint(committed_count(host.state.rival) + static_cast<int64_t>(leg_entries_.size()), latest_);
    return;
  }
  // A leg that has used up its 192 commands is committed as if it had reached its target, which
  // bounds the work spent on one target.
  if (leg_left_ > 0) {
    if (trace_) trace_->steps.emplace_back();
    Value command =
        RivalAutopilot::next_command(rival, target_, trace_ ? &trace_->steps.back().choice : nullptr);
    bool executed = false;
    {
      Charge charge(traced(&Trace::Step::execution_nsec));
      // An empty answer or a refused command is not recorded. It ends the leg, and the code below
      // commits what came before it.
      executed = command.is_dict() && !command.as_dict().empty() &&
                 GameCommand::execute(rival, command, command_table()).error == Err::OK;
    }
    if (executed) {
      if (trace_) trace_->steps.back().recorded = true;
      // Only started here: the checksum needs the finished run, so a later unit writes the entry
      // once the engine is idle.
      pending_command_ = std::move(command);
      --leg_left_;
      return;
    }
  }
  // A target past the completed steps means the leg ran only for the sake of the final, and an
  // empty leg means that no command could be executed for it.
  if (flag(host.state.rival, "final_waiting") && target_ > host.state.completed_steps &&
      leg_entries_.empty() && !is_final_ready(host, latest_)) {
    // A rival that can go no further meets the final as it stands, as one
    // whose run has ended does: the player's journey never waits on it.
    host.pass_over("The rival can go no further: the final duel meets it as it stands");
    commit(host);
    Dict record = host.state.rival.take();
    // is_behind reads this flag, so the catch-up ends although the checkpoint itself is not ready.
    record.set(FINAL_READY, true);
    host.state.rival = std::move(record);
    return;
  }
  commit(host);
}

void RivalSimulator::commit(GameEngine& host) {
  Charge charge(trace_ ? &trace_->commit_nsec : nullptr);
  if (trace_) ++trace_->legs;
  ++host_edits_;
  // A simulator made later starts from this checkpoint, which holds no facts:
  // the rival's planners read none here either.
  if (opponent_) opponent_->forget_last_facts();
  Dict record = host.state.rival.take();
  // Without a command list the numbering starts afresh, so recent checkpoints left from before
  // would stand under the wrong indices.
  if (!record.find("commands")) {
    record.erase("recent");
    record.set("commands", Array());
  }
  record.set("opening", opening_);
  record.set("checkpoint", latest_);
  Array& commands = record.at("commands").as_array();
  for (Value& entry : leg_entries_) commands.push_back(std::move(entry));
  leg_entries_ = Array();
  const int64_t n = static_cast<int64_t>(commands.size());
  // This points into the record, so the new set is built apart and put in only after the last read
  // of the old one.
  const Value* old = record.find("recent");
  Dict recent;
  // With 10 commands this keeps indices 6 to 9. The tenth is the record's "checkpoint", and index
  // 0 is left out because the opening has its own key.
  for (int64_t index = std::max<int64_t>(1, n - RECENT_CHECKPOINTS); index < n; ++index) {
    if (const Value* held = checkpoints_.find(index)) {
      // The window in memory comes first. After a reload it is empty, and the record's earlier set
      // fills the gaps.
      recent.set(index, *held);
    } else if (const Value* saved = old && old->is_dict() ? old->as_dict().find(index) : nullptr) {
      recent.set(index, *saved);
    }
  }
  if (!recent.empty()) record.set("recent", std::move(recent));
  record.set("target", target_);
  target_ = -1;
  if (holds_infinity(leg_notices_)) record.set(INFINITY_NOTICE, true);
  // News is released only with its leg, so a leg that is dropped for a duel result announces
  // nothing.
  for (Value& notice : leg_notices_) notices_.push_back(std::move(notice));
  leg_notices_ = Array();
  host.state.rival = std::move(record);
}

void RivalSimulator::collect_notices(const GameEngine& host) {
  const GameEngine& rival = *opponent_;
  // The record's flag covers committed legs and the second test the current one, so infinity is
  // not announced twice.
  if (!flag(host.state.rival, INFINITY_NOTICE) && !holds_infinity(leg_notices_) && has_infinite_stat(rival))
    leg_notices_.push_back(Dict{{"kind", "infinity"}});
  const auto* character = rival.registry.find_as<CharacterDefinition>(rival.state.character_id);
  const Id own_talent = character ? character->rival_talent : Id();
  for (const FactRef& fact : rival.settled_facts()) {
    if (fact->kind != GameFact::ACQUIRED) continue;
    const Value* actor = fact->data.find("actor_id");
    const Value* kind = fact->data.find("kind");
    const Value* id = fact->data.find("id");
    // In its own engine the rival is the PLAYER actor, so this keeps its acquisitions and skips
    // those of other actors.
    if (!actor || !actor->is_string() || actor->as_string() != PLAYER.str()) continue;
    if (!kind || !kind->is_int() || kind->as_int() != static_cast<int64_t>(ContentDefinition::Kind::TALENT))
      continue;
    if (!id || !id->is_string() || Id(id->as_string()) == own_talent) continue;
    const ContentDefinition* talent = rival.registry.find(Id(id->as_string()));
    if (!talent || talent->quality < ContentDefinition::Quality::UR) continue;
    leg_notices_.push_back(Dict{{"kind", "talent"},
                                {"quality", static_cast<int64_t>(talent->quality)},
                                {"name", talent->display_name}});
  }
}

bool RivalSimulator::settle(GameEngine& host) {
  if (!is_behind(host)) return false;
  // The host's settle chain asks its earlier steps again before every call,
  // and they have nothing new to find until the rival's record changes: the
  // units follow one another here until the slice is spent or it changes.
  const SteadyClock& clock = SteadyClock::instance();
  const int64_t start = clock.now_usec();
  const int64_t edits = host_edits_;
  // The first unit runs in any case, and each later one gets what is left: after 1500
  // microseconds, the next pump may use 500.
  for (int64_t spent = 0; spent < SETTLE_BUDGET_USEC; spent = clock.now_usec() - start) {
    pump(host, SETTLE_BUDGET_USEC - spent);
    if (error_ != Err::OK || host_edits_ != edits || !is_behind(host)) break;
  }
  if (error_ != Err::OK) host.fail("无法同步对手旅途");
  return true;
}

Array RivalSimulator::take_news() {
  return std::exchange(notices_, Array());
}

void RivalSimulator::apply_duel_result(GameEngine& host, const Dict& result) {
  const Dict& record = host.state.rival;
  const Value* found = record.find("checkpoint");
  const Value previous = found ? *found : Value();
  // A command executed since the last checkpoint has moved the rival on too:
  // the result goes onto the committed run, never onto an unrecorded command.
  if (!opponent_ || !pending_command_.is_null() || !identical(latest_, previous)) {
    int64_t seed = 0;
    parse_seed(record, seed);
    auto rebuilt = std::make_unique<GameEngine>(host.registry, seed, host.shared_rules());
    rebuilt->log = host.log;
    if (Err code = previous.is_dict() ? rebuilt->load_checkpoint(previous) : Err::INVALID_DATA;
        code != Err::OK) {
      error_ = code;
      host.fail("无法恢复对手旅途以结算对决");
      return;
    }
    // The old engine is replaced only after the load has succeeded.
    opponent_ = std::move(rebuilt);
    install_clock();
    pending_command_ = Value();
    leg_entries_ = Array();
    leg_notices_ = Array();
    // The window's checkpoints past the record belong to the leg just dropped.
    const int64_t committed = committed_count(record);
    Dict kept;
    // With 10 committed commands and a window reaching 13, indices 11 to 13 are dropped; the duel
    // result will take index 11.
    for (const auto& [index, checkpoint] : checkpoints_)
      if (index.is_int() && index.as_int() <= committed) kept.set(index, checkpoint);
    checkpoints_ = std::move(kept);
  }
  GameEngine& rival = *opponent_;
  const Value command = GameCommand::make("rival_duel_result", {result});
  if (CommandResult refused = GameCommand::execute(rival, command, command_table());
      refused.error != Err::OK) {
    error_ = refused.error;
    host.fail("无法结算对手的对决结果");
    return;
  }
  while (rival.is_busy()) rival.pump();
  // The loop above runs the rival to idle without a time budget, so the whole result is applied
  // within this one call and a failure shows here.
  if (!rival.error_message.empty() || rival.is_failed()) {
    error_ = Err::INVALID_DATA;
    host.fail(rival.error_message.empty() ? "无法结算对手的对决结果" : rival.error_message);
    return;
  }
  collect_notices(host);
  const int64_t index = committed_count(record);
  latest_ = rival.capture_checkpoint();
  // The state before the duel result keeps its own index and the state after it gets the next one,
  // so both stay in the window.
  checkpoints_.set(index, previous);
  store_checkpoint(index + 1, latest_);
  const Value* opening = record.find("opening");
  opening_ = opening && opening->is_dict() ? *opening : previous;
  // A duel is not a travelled step: the commit writes the same target back.
  target_ = integer(record, "target", 0);
  leg_entries_.push_back(Dict{{"command", command}, {"checksum", ReplayCodec::checksum(latest_)}});
  commit(host);
}

Err RivalSimulator::execute_duel_result(GameEngine& engine, const Dict& result) {
  GameState& state = engine.state;
  if (!state.rival_simulation) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("rival_duel_result")); code != Err::OK) return code;
  ActorState& player = state.player();
  if (const Value* stats = result.find("stats"); stats && stats->is_dict()) {
    const Value sheet = player.stats.to_record();
    StatSheet read;
    // The diff is laid over the full sheet before it is read, because it may name only some keys.
    // If the reading fails, the old stats stay.
    if (StatSheet::from_record(Value(merged(sheet.as_dict(), stats->as_dict())), read) == Err::OK)
      player.stats = std::move(read);
  }
  if (const Value* gold = result.find("gold"); gold && gold->is_number()) state.set_gold(gold->as_real());
  // Claimed rewards are replaced as a whole, not merged. The list ["a", "b"] becomes a dictionary
  // with both keys true, and a value of another type leaves the set empty.
  if (const Value* claimed = result.find("claimed_rewards")) {
    Dict keys;
    if (claimed->is_dict()) keys = claimed->as_dict();
    if (claimed->is_array())
      for (const Value& key : claimed->as_array())
        if (key.is_string()) keys.set(key.as_string(), true);
    state.history.claimed_rewards = std::move(keys);
  }
  if (const Value* ready = result.find("item_ready_at"); ready && ready->is_dict())
    state.item_ready_at = ready->as_dict();
  if (flag(result, "permanent_defeat")) {
    player.hp = 0;
    player.alive = false;
    // With this phase in the checkpoint, run_finished holds and the final no longer waits for the
    // rival.
    state.journey.phase = Phase::DEFEATED;
  }
  if (const Value* sources = result.find("sources"); sources && sources->is_dict()) {
    // Walks from the end, so that an instance taken out of the list does not shift those still to
    // be visited.
    for (size_t at = state.instances.size(); at-- > 0;) {
      const InstanceRef instance = state.instances[at];
      const Value* change = sources->as_dict().find(instance->uid);
      if (!change) continue;
      // Null removes the source, a dictionary changes only the keys it names, and a source without
      // an entry stays untouched.
      if (change->is_null()) {
        ContentExecutor::detach(engine, *instance);
      } else if (change->is_dict()) {
        ContentInstance read;
        if (ContentInstance::from_record(Value(merged(instance->to_record().as_dict(), change->as_dict())),
                                         read) == Err::OK) {
          // The place is read before the assignment overwrites it, since note_moved is given the
          // old place.
          const GameState::Place before = GameState::Place::of(*instance);
          *instance = std::move(read);
          state.note_moved(instance, before);
        }
      }
    }
  }
  // One rebuild after all the changes, so that it sees stats and sources together.
  engine.rebuild();
  return Err::OK;
}

void register_rival_simulator_rules(EngineRules& rules) {
  using Step = SettleChain::Step;
  // A projection copy previews the run; it never seeds or drives a rival of its own.
  rules.settle_chain.set(Step::PREPARE_RIVAL, [](GameEngine& engine) {
    // Reports no work even when the record was edited. An engine without a simulator skips both
    // rival steps.
    if (engine.rival_simulator && !engine.projection_copy) engine.rival_simulator->prepare(engine);
    return false;
  });
  rules.settle_chain.set(Step::ADVANCE_RIVAL, [](GameEngine& engine) {
    return engine.rival_simulator && !engine.projection_copy && engine.rival_simulator->settle(engine);
  });
}

}  // namespace wf
