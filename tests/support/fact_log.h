// The facts of an engine's last cycle as "kind {data as JSON}" lines, without
// the build announcements, so a test can compare order and data at a glance.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "platform/value_json.h"

namespace wf {

inline std::vector<std::string> fact_log(const GameEngine& engine, bool with_data = true) {
  std::vector<std::string> lines;
  for (const FactRef& fact : engine.last_facts()) {
    if (fact->kind == GameFact::BUILD_CHANGED) continue;
    lines.push_back(with_data ? fact->kind.str() + " " + Value(fact->data).debug_text() : fact->kind.str());
  }
  return lines;
}

// The facts of one kind of the engine's last cycle, in order.
inline std::vector<FactRef> facts_of_kind(const GameEngine& engine, Id kind) {
  std::vector<FactRef> found;
  for (const FactRef& fact : engine.last_facts())
    if (fact->kind == kind) found.push_back(fact);
  return found;
}

// The kinds of the engine's last facts that are among `wanted`, in order.
inline std::vector<std::string> fact_kinds(const GameEngine& engine, std::initializer_list<Id> wanted) {
  std::vector<std::string> lines;
  for (const FactRef& fact : engine.last_facts())
    for (Id kind : wanted)
      if (fact->kind == kind) lines.push_back(kind.str());
  return lines;
}

}  // namespace wf
