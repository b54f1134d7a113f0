// The table from effect kind to the one handler that applies it. The engine
// fills in the kinds it applies itself; every other subsystem registers its
// handlers in EngineRules::standard(). A kind without a handler fails the
// engine with a message naming the kind.
#pragma once

#include <array>
#include <functional>

#include "model/records/rule_effect.h"

namespace wf {

class GameEngine;

class EffectDispatch {
 public:
  using Kind = RuleEffect::Kind;
  using Handler = std::function<void(GameEngine&, const EffectRef&)>;

  void set(Kind kind, Handler handler);
  // Null for a kind without a handler or a value outside the kinds.
  const Handler* find(Kind kind) const;

 private:
  std::array<Handler, RuleEffect::KIND_COUNT> handlers_;
};

}  // namespace wf
