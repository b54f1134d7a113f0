// A command is one change of a run: {"op", "args", "reason"} (and "seed" on a
// new run's "start"). Records come back from replay files and the rival's
// record, so `execute` checks the record's shape and every argument's kind
// before any handler runs. The op table is a table of handler slots: an op
// whose rule is not built yet refuses with unavailable and names the handler.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

struct CommandResult {
  Err error = Err::OK;
  std::string details;
};

class CommandTable {
 public:
  // How a record argument converts for its handler.
  enum class Arg : uint8_t { TEXT, ID, INT, BOOL, ID_LIST, DICT };
  // Converted arguments: texts and ids as strings, INT as an integer, BOOL as a
  // bool, ID_LIST as an array of strings; absent optional ones as empty text.
  using Handler = std::function<CommandResult(GameEngine&, const Array& args)>;

  struct Row {
    Id op;
    std::vector<Arg> args;
    size_t required = 0;       // the rest are optional
    std::string handler_name;  // for the refusal of an empty slot
    Handler handler;
  };

  // The 31 ops with the handlers that exist filled in.
  static std::shared_ptr<CommandTable> standard();

  const Row* find(Id op) const;
  // Fills (or replaces) the slot of a known op; false for an op outside the table.
  bool set_handler(Id op, Handler handler);
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

class GameCommand {
 public:
  static Value make(std::string_view op, Array args = {}, std::string_view reason = "");
  static CommandResult execute(GameEngine& engine, const Value& command, const CommandTable& table);
  // The op of a record for reports; empty text when it has none.
  static std::string op_of(const Value& command);
};

}  // namespace wf
