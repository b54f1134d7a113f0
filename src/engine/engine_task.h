// One task of the engine's stack: the application of one effect, the delivery
// of one fact, or a continuation. The two common kinds carry their records
// directly, so pushing them allocates nothing beyond the stack's own storage;
// only continuations hold a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class ActionExecution;

struct EngineTask {
  enum class Type : uint8_t { CALL, APPLY, DELIVER };

  // Made in place on the stack with their payload: no empty member is assigned afterwards.
  EngineTask(int64_t depth_, Id source, std::function<void()>&& call)
      : type(Type::CALL), depth(depth_), source_id(source), callback(std::move(call)) {}
  EngineTask(int64_t depth_, Id source, const EffectRef& applied)
      : type(Type::APPLY), depth(depth_), source_id(source), effect(applied) {}
  EngineTask(int64_t depth_, Id source, FactRef delivered, std::shared_ptr<ActionExecution> during)
      : type(Type::DELIVER),
        depth(depth_),
        source_id(source),
        fact(std::move(delivered)),
        execution(std::move(during)) {}

  Type type = Type::CALL;
  int64_t depth = 0;                           // the gain depth when pushed
  Id source_id;                                // the source of the work when pushed
  EffectRef effect;                            // APPLY
  FactRef fact;                                // DELIVER
  std::shared_ptr<ActionExecution> execution;  // DELIVER
  std::function<void()> callback;              // CALL
};

}  // namespace wf
