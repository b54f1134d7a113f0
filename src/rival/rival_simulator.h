// The rival traveller's run beside the player's: an engine of its own that
// catches up with the player's completed steps, one budgeted unit of work at a
// time. A live engine gets its catch-up on the session's idle frames; an engine
// that is not live catches up inside its own settle chain. The session sees
// only this interface; the simulator itself belongs to the rival's rules.
#pragma once

#include <cstdint>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

class RivalSimulator {
 public:
  virtual ~RivalSimulator() = default;

  // OK, or what stopped the rival; a simulator with an error is not pumped again.
  virtual Err error() const = 0;
  // The rival's run has not caught up with the player's completed steps, or
  // the final duel waits for a rival that is not ready.
  virtual bool is_behind(const GameEngine& engine) const = 0;
  // One unit of catch-up within the budget, at least one microsecond.
  virtual void pump(GameEngine& engine, int64_t budget_usec) = 0;
  // Makes sure the rival record has its seed; drops a stale one. Called when a
  // live engine is installed.
  virtual void prepare(GameEngine& engine) = 0;
  // Returns and empties the queued news: {"kind": "infinity"} or
  // {"kind": "talent", "quality", "name"}.
  virtual Array take_news() = 0;
  // The in-memory window of the rival's recent checkpoints, by command index.
  virtual Dict checkpoints() const = 0;

  // The rival record holds a checkpoint whose run has a character.
  static bool has_checkpoint(const Dict& record);
};

}  // namespace wf
