// What the content sweeps share: a harness run driven case by case, where
// every step answers with the problem it met as one line (empty when none),
// so a sweep reports all its failing cases instead of stopping at the first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/value.h"

namespace wf {

class CommandTable;

namespace fixtures {
class ContentHarness;
}

// A number a sweep puts where content reads one.
struct SweepValue {
  const char* name;
  Value value;
};

class SweepDriver {
 public:
  explicit SweepDriver(fixtures::ContentHarness& harness);

  // Zero, negative, NaN, the infinities, the largest numbers.
  static const std::vector<SweepValue>& value_edges();
  // A battle of the harness in which both sides attack, with the log of
  // passed-over requests silenced (they are what a sweep makes): its checkpoint.
  Value begin_battle();

  // The effects resolved as one command of their own.
  std::string resolve(const EffectList& effects);
  // A refused command is no fault: a status or an empty draw may refuse it.
  std::string command(const Value& command);
  // The battle's enemy executed until the battle ends.
  std::string end_battle();
  std::string round_trip(const char* when);

 private:
  std::string settle();

  fixtures::ContentHarness& h_;
  std::shared_ptr<CommandTable> commands_;
};

// The first hundred problems, one a line.
std::string problem_listing(const std::vector<std::string>& problems);

}  // namespace wf
