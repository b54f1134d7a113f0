// The rival traveller's run beside the player's: an engine of its own that
// catches up with the player's completed steps, one budgeted unit of work at a
// time. A live engine gets its catch-up on the session's idle frames; an engine
// that is not live catches up inside its own settle chain. Every command the
// rival executes is recorded with the checksum of the checkpoint after it in
// the host's rival record, so a leg's outcome depends on its target (and the
// duel results) only, never on the budgets that sliced it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "rival/rival_autopilot.h"

namespace wf {

class CommandTable;
class GameEngine;
struct EngineRules;

class RivalSimulator {
 public:
  // Where a measured catch-up's time went, one step per autopilot answer, in
  // the steady clock's nanoseconds. A trace changes no command and no record.
  struct Trace {
    struct Step {
      RivalAutopilot::Trace choice;
      bool recorded = false;       // the answer was executed and recorded
      int64_t execution_nsec = 0;  // the command's start and its pumps to idle
      int64_t capture_nsec = 0;
      int64_t hash_nsec = 0;
      int64_t tasks = 0;
    };
    Step start;  // the rival's start and its opening checkpoint
    std::vector<Step> steps;
    int64_t legs = 0;
    int64_t commit_nsec = 0;

    // Counts the rival engine's clock reads: its pump reads once, then after every task.
    class CountingClock final : public Clock {
     public:
      int64_t now_usec() const override;
      mutable int64_t reads = 0;
    };
    CountingClock clock;
  };

  static constexpr int64_t LEG_COMMANDS = 192;
  static constexpr int64_t CHECKPOINT_WINDOW = 24;
  static constexpr int64_t RECENT_CHECKPOINTS = 4;
  static constexpr int64_t SEED_MASK = 0x51A17;
  // The slice of the synchronous catch-up, per host pump call.
  static constexpr int64_t SETTLE_BUDGET_USEC = 2000;
  static constexpr int RIVAL_TASKS_PER_PUMP = 16;
  static inline const char* const INFINITY_NOTICE = "infinity_notice";
  // In the host's record: the rival could go no further and meets the final as it stands.
  static inline const char* const FINAL_READY = "final_ready";

  RivalSimulator();
  virtual ~RivalSimulator();
  RivalSimulator(const RivalSimulator&) = delete;
  RivalSimulator& operator=(const RivalSimulator&) = delete;

  // OK, or what stopped the rival; a simulator with an error is not pumped again.
  virtual Err error() const { return error_; }
  // The rival's run has not caught up with the player's completed steps, or
  // the final duel waits for a rival that is not ready.
  virtual bool is_behind(const GameEngine& host) const;
  // One unit of catch-up within the budget, at least one microsecond.
  virtual void pump(GameEngine& host, int64_t budget_usec);
  // Makes sure the rival record has its seed; drops a rival run of another
  // character. Called by the settle chain and when a live engine is installed.
  virtual void prepare(GameEngine& host);
  // Returns and empties the queued news: {"kind": "infinity"} or
  // {"kind": "talent", "quality", "name"}.
  virtual Array take_news();
  // The in-memory window of the rival's recent checkpoints, by command index.
  virtual Dict checkpoints() const { return checkpoints_; }

  // The synchronous catch-up: units of it for SETTLE_BUDGET_USEC while
  // behind, up to a change of the host's rival record; fails the host when
  // the rival cannot go on. True while it was behind.
  bool settle(GameEngine& host);
  // Runs a duel's result diff in the rival's run as one more recorded command.
  void apply_duel_result(GameEngine& host, const Dict& result);
  // The rival's engine; null until the first pump.
  const GameEngine* opponent() const { return opponent_.get(); }
  // Measures what follows into the trace, which must outlive it; null stops.
  void set_trace(Trace* trace);

  // The rival record holds a checkpoint whose run has a character.
  static bool has_checkpoint(const Dict& record);
  // The character of the record's checkpoint; empty without one.
  static Id checkpoint_character(const Dict& record);
  // Whether the rival may be shown (the view's "rival_available").
  static bool is_revealed(const GameEngine& host);
  static bool is_final_ready(const GameEngine& host, const Value& checkpoint);
  // The number of recorded commands, 0 without a checkpoint.
  static int64_t committed_count(const Dict& record);
  // The handler of "rival_duel_result" in the rival's own run.
  static Err execute_duel_result(GameEngine& engine, const Dict& result);
  // The table the rival's commands run through.
  static const CommandTable& command_table();

 private:
  struct Notices;
  // The body of pump, whose raised checks pump contains.
  void advance(GameEngine& host, int64_t budget_usec);
  bool make_opponent(GameEngine& host);
  void begin_leg(const Dict& record);
  void note_settled();
  void store_checkpoint(int64_t index, const Value& checkpoint);
  void collect_notices(const GameEngine& host);
  void commit(GameEngine& host);
  void reset();
  void install_clock();
  // The field of the step under way (the start's before the first answer); null untraced.
  int64_t* traced(int64_t Trace::Step::*field);

  std::unique_ptr<GameEngine> opponent_;
  Dict checkpoints_;
  Value pending_command_;
  Array leg_entries_;
  Value opening_;
  Value latest_;
  int64_t target_ = -1;
  int64_t leg_left_ = 0;
  Array leg_notices_;
  Array notices_;
  Err error_ = Err::OK;
  Trace* trace_ = nullptr;
  int64_t host_edits_ = 0;  // the writes of the host's rival record, counted
};

// The settle steps of the rival's record, and the handler of its duel result.
void register_rival_simulator_rules(EngineRules& rules);

}  // namespace wf
