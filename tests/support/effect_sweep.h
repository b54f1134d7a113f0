// Every effect kind the engine dispatches, made with edge parameters (zero,
// negative, NaN, infinities, huge numbers, ids and uids of nothing, the other
// side as actor, a source already removed), applied in each of a set of run
// states: no case may fail the engine, and the run after it must capture,
// load and capture to the same bytes. The kinds come from the rules' own
// dispatch table and the states are checkpoints, so the same sweep runs over
// fixture runs and over the real catalog. A state may also name a command:
// the effect then enters while that command resolves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CommandTable;
class ContentRegistry;
class GameEngine;
struct EngineRules;

// One edge of the parameters that every maker reads.
struct SweepEdge {
  enum class Ids : uint8_t { HELD, UNHELD, UNKNOWN };
  std::string name;
  int64_t count = 1;
  double amount = 1.0;
  Ids ids = Ids::HELD;
  bool live_uids = true;
  bool enemy_actor = false;  // the effect acts for the enemy on the player
  bool live_source = true;   // else its source was removed before it applied
};

// What a maker reads: the edge, resolved against the run it applies in.
class SweepCase {
 public:
  // OWNED is any owned instance but the actor's own character or enemy.
  enum class Uid : uint8_t { OWNED, EQUIPMENT, STATUS, EVENT, MERCHANT };
  using Fits = std::function<bool(const ContentDefinition&)>;
  SweepCase(const GameEngine& engine, const SweepEdge& edge) : engine_(engine), edge_(edge) {}

  // What the maker read, so that edges it cannot tell from the plain one are
  // not swept again.
  enum Read : uint8_t { COUNT = 1, AMOUNT = 2, IDS = 4, UIDS = 8 };
  uint8_t reads() const { return reads_; }

  int64_t count() const {
    reads_ |= COUNT;
    return edge_.count;
  }
  double amount() const {
    reads_ |= AMOUNT;
    return edge_.amount;
  }
  Id actor() const;
  Id target() const;
  // A definition of the kind: one the actor holds (else the registry's
  // first), one it does not hold, or an id of nothing, as the edge says.
  // Only definitions that fit count, when a test is given.
  Id id(ContentDefinition::Kind kind, const Fits& fits = {}) const;
  // A live instance of the sort, or a uid of nothing.
  std::string uid(Uid sort) const;

 private:
  const GameEngine& engine_;
  const SweepEdge& edge_;
  mutable uint8_t reads_ = 0;
};

class EffectSweep {
 public:
  // The effects of one case; a maker that raises a check (a factory refusing
  // the edge, as content would be refused) skips the case.
  using Maker = std::function<EffectList(const SweepCase&)>;

  EffectSweep(const ContentRegistry& registry, std::shared_ptr<const EngineRules> rules);
  ~EffectSweep();

  void add_state(std::string name, const Value& checkpoint);
  // The effect enters after the given share (0 to 1) of the command's tasks;
  // a null command is the idle state of the checkpoint.
  void add_state(std::string name, const Value& checkpoint, const Value& command, double at);
  // One more maker of the kind. The sweep comes with makers of today's kinds;
  // a dispatched kind without any is swept as a plain record of its kind.
  void add_maker(RuleEffect::Kind kind, Maker maker);
  static const std::vector<SweepEdge>& edges();

  // Every problem found, one line each naming the state, kind, maker and edge.
  std::vector<std::string> run();
  int64_t cases() const { return cases_; }
  int64_t skipped() const { return skipped_; }

 private:
  struct State;
  void prepare(State& state);
  // Starts the state's command and runs it up to where the effect enters.
  void resolve_to_entry(const State& state);
  // The problem of one case, empty when none; `reads` gets what the maker read.
  std::string run_case(const State& state, const Maker& maker, const SweepEdge& edge, uint8_t& reads);

  const ContentRegistry& registry_;
  std::shared_ptr<const EngineRules> rules_;
  std::shared_ptr<CommandTable> commands_;
  std::vector<State> states_;               // not moved once the sweep runs
  const State* current_ = nullptr;          // the state the engine holds unchanged
  std::vector<std::vector<Maker>> makers_;  // by kind
  std::unique_ptr<GameEngine> engine_;
  std::unique_ptr<GameEngine> reloaded_;
  std::unordered_set<size_t> round_tripped_;  // hashes of the runs loaded back
  int64_t cases_ = 0;
  int64_t skipped_ = 0;
};

}  // namespace wf
