/*
 * Keeps the handlers in an array indexed by the kind's numeric value; setting a kind again
 * replaces its handler.
 */
#include "engine/effect_dispatch.h"

#include "platform/check.h"

namespace wf {

void EffectDispatch::set(Kind kind, Handler handler) {
  const auto index = static_cast<size_t>(kind);
  WF_CHECK(index < handlers_.size(), "Unsupported effect operation: %d", static_cast<int>(kind));
  handlers_[index] = std::move(handler);
}

const EffectDispatch::Handler* EffectDispatch::find(Kind kind) const {
  const auto index = static_cast<size_t>(kind);
  // An unset std::function tests false, so an empty slot gives null too.
  if (index >= handlers_.size() || !handlers_[index]) return nullptr;
  return &handlers_[index];
}

}  // namespace wf
