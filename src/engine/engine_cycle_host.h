// The journey cycle walk's view of an engine: the actor's active sources and
// life, one instance opened with a rule context of the engine, and the task
// stack. Stateless apart from the engine, so each task makes its own.
#pragma once

#include <memory>

#include "model/contexts/journey_cycle_host.h"
#include "model/records/ancestry.h"

namespace wf {

class GameEngine;

class EngineCycleHost final : public JourneyCycleHost {
 public:
  explicit EngineCycleHost(GameEngine& engine) : engine_(engine) {}

  // The walk of the cause's cycles from its first period. Each period only
  // reads the run and pushes tasks, so it keeps a rest noted before it.
  static void advance(GameEngine& engine, const std::shared_ptr<RuleEffect>& cause);

  std::vector<Source> active_sources(Id actor) const override;
  bool alive(Id actor) const override;
  std::optional<Instance> open(const std::string& uid) override;
  void push_step(std::shared_ptr<const JourneyWalk> walk, size_t cursor) override;
  void enqueue(EffectList effects, const std::string& source_uid, Id actor,
               const Ancestry& ancestry) override;

 private:
  GameEngine& engine_;
};

}  // namespace wf
