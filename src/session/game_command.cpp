/*
 * Turns a command record into one call of a game rule. The table pairs each op with the kinds of
 * its arguments, the number required and a handler; execute finds the row, checks the count,
 * converts each argument and only then calls the handler. Handlers therefore index and read their
 * arguments without checks of their own, so a row's argument list and its handler must be changed
 * together. Refusals come back as a CommandResult, including a CheckFailure thrown while the
 * handler runs.
 */
#include "session/game_command.h"

#include <cmath>
#include <utility>

#include "battle/battle_start.h"
#include "battle/escape_rules.h"
#include "battle/loadout_controller.h"
#include "battle/possession_controller.h"
#include "engine/game_engine.h"
#include "platform/check.h"
#include "run/courtyard_controller.h"
#include "run/draw_controller.h"
#include "run/event_controller.h"
#include "run/inventory_controller.h"
#include "run/item_use_controller.h"
#include "run/journey_controller.h"
#include "run/merchant_controller.h"
#include "run/reward_controller.h"
#include "rival/rival_simulator.h"
#include "run/run_controller.h"

namespace wf {
namespace {

using Arg = CommandTable::Arg;

CommandResult code(Err error) {
  return {error, ""};
}

CommandTable::Handler plain(Err (*rule)(GameEngine&)) {
  return [rule](GameEngine& engine, const Array&) { return code(rule(engine)); };
}

// For rules that take one text. args[0] is there because execute fills every declared argument, so
// the row must declare at least one.
CommandTable::Handler with_text(Err (*rule)(GameEngine&, const std::string&)) {
  return [rule](GameEngine& engine, const Array& args) { return code(rule(engine, args[0].as_string())); };
}

// Relies on convert having refused a list with an entry that is not a string. Order and duplicates
// are passed on as given.
std::vector<Id> ids_of(const Value& list) {
  std::vector<Id> ids;
  for (const Value& id : list.as_array()) ids.push_back(id.as_id());
  return ids;
}

// This rule answers with lines instead of an Err: no lines means success, and otherwise they
// become the details, one per row of text, under INVALID_DATA.
CommandResult loadout(GameEngine& engine, const Array& args) {
  std::vector<std::string> lines = LoadoutController::set_loadout(engine, ids_of(args[0]));
  CommandResult result;
  for (size_t i = 0; i < lines.size(); ++i) result.details += (i ? "\n" : "") + lines[i];
  result.error = lines.empty() ? Err::OK : Err::INVALID_DATA;
  return result;
}

// Whether text holds a whole number, optionally signed, and nothing else.
bool integral_text(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // A sign alone is refused. At most 18 digits are taken, so value stays below 10^18 and can
  // neither overflow int64_t nor fail to negate.
  if (i == text.size() || text.size() - i > 18) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // For "-12" the loop starts at index 1, value goes 1 then 12, and the sign is applied at the
    // end to give -12.
    value = value * 10 + (text[i] - '0');
  }
  out = text[0] == '-' ? -value : value;
  return true;
}

// The argument as its handler takes it; false when it cannot be read that way.
bool convert(const Value& in, Arg kind, Value& out) {
  switch (kind) {
    case Arg::TEXT:
    case Arg::ID:
      if (!in.is_string()) return false;
      out = in;
      return true;
    case Arg::INT: {
      int64_t number = 0;
      // Three forms count as an integer: an int, a real without a fraction, or text of digits. So
      // 3, 3.0 and "3" all give 3, while 3.5 and "3.0" are refused. The bound of 9e15 lies just
      // below 2^53, up to which a double holds each whole number exactly, and it keeps the cast in
      // range.
      if (in.is_int()) {
        number = in.as_int();
      } else if (in.is_real() && std::isfinite(in.as_real()) && in.as_real() == std::trunc(in.as_real()) &&
                 std::fabs(in.as_real()) < 9e15) {
        number = static_cast<int64_t>(in.as_real());
      } else if (!(in.is_string() && integral_text(in.as_string(), number))) {
        return false;
      }
      out = number;
      return true;
    }
    // Besides true and false, the integers 0 and 1 are accepted; 2, 1.0 and the text "true" are
    // refused.
    case Arg::BOOL:
      if (in.is_bool()) {
        out = in;
      } else if (in.is_int() && (in.as_int() == 0 || in.as_int() == 1)) {
        out = in.as_int() == 1;
      } else {
        return false;
      }
      return true;
    // The entries stay strings here; one that is not a string refuses the whole list, and an empty
    // list passes.
    case Arg::ID_LIST: {
      if (!in.is_array()) return false;
      for (const Value& id : in.as_array())
        if (!id.is_string()) return false;
      out = in;
      return true;
    }
    case Arg::DICT:
      if (!in.is_dict()) return false;
      out = in;
      return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<CommandTable> CommandTable::standard() {
  auto table = std::make_shared<CommandTable>();
  // A row added without a handler keeps an empty slot, which execute refuses by handler_name.
  auto row = [&](const char* op, std::vector<Arg> args, size_t required, const char* handler_name,
                 Handler handler = nullptr) {
    table->rows_.push_back(Row{Id(op), std::move(args), required, handler_name, std::move(handler)});
  };
  // The second text is optional: when the record omits it, args[1] is empty text and the rule gets
  // an Id made from that.
  row("start", {Arg::TEXT, Arg::TEXT}, 1, "RunController.start", [](GameEngine& engine, const Array& args) {
    return code(RunController::start(engine, Id(args[0].as_string()), Id(args[1].as_string())));
  });
  row("advance", {}, 0, "JourneyController.try_advance", plain(&JourneyController::try_advance));
  row("event", {Arg::TEXT}, 1, "EventController.open", with_text(&EventController::open));
  row("choice", {Arg::ID}, 1, "EventController.choose", [](GameEngine& engine, const Array& args) {
    return code(EventController::choose(engine, args[0].as_id()));
  });
  row("leave", {}, 0, "EventController.leave", plain(&EventController::leave));
  row("boss", {}, 0, "JourneyController.challenge_boss", plain(&JourneyController::challenge_boss));
  row("courtyard_open", {}, 0, "CourtyardController.open", plain(&CourtyardController::open));
  row("courtyard_leave", {}, 0, "CourtyardController.close", plain(&CourtyardController::close));
  row("courtyard_fight", {}, 0, "CourtyardController.challenge", plain(&CourtyardController::challenge));
  row("draw", {}, 0, "DrawController.open_draw", plain(&DrawController::open_draw));
  row("refresh", {}, 0, "DrawController.refresh", plain(&DrawController::refresh));
  // With one argument given, the rule receives empty text as its second.
  row("select", {Arg::INT, Arg::TEXT}, 1, "DrawController.select", [](GameEngine& engine, const Array& args) {
    return code(DrawController::select(engine, args[0].as_int(), args[1].as_string()));
  });
  row("suspend_draw", {}, 0, "DrawController.suspend", plain(&DrawController::suspend));
  // start_battle and spin are called on the engine object, so they need lambdas; plain takes only
  // functions that receive the engine as a parameter.
  row("battle", {Arg::ID}, 1, "GameEngine.start_battle",
      [](GameEngine& engine, const Array& args) { return code(engine.start_battle(args[0].as_id())); });
  row("spin", {}, 0, "GameEngine.spin", [](GameEngine& engine, const Array&) { return code(engine.spin()); });
  row("escape", {}, 0, "EscapeRules.request", plain(&EscapeRules::request));
  row("confirm", {}, 0, "BattleStart.confirm", plain(&BattleStart::confirm));
  row("use", {Arg::TEXT, Arg::TEXT}, 1, "ItemUseController.use", [](GameEngine& engine, const Array& args) {
    return code(ItemUseController::use(engine, args[0].as_string(), args[1].as_string()));
  });
  row("equip", {Arg::TEXT, Arg::BOOL}, 2, "LoadoutController.set_equipped",
      [](GameEngine& engine, const Array& args) {
        return code(LoadoutController::set_equipped(engine, args[0].as_string(), args[1].as_bool()));
      });
  row("loadout", {Arg::ID_LIST}, 1, "LoadoutController.set_loadout", loadout);
  row("body", {Arg::BOOL}, 1, "PossessionController.choose", [](GameEngine& engine, const Array& args) {
    return code(PossessionController::choose(engine, args[0].as_bool()));
  });
  row("body_imprint", {Arg::ID}, 1, "PossessionController.choose_imprint",
      [](GameEngine& engine, const Array& args) {
        return code(PossessionController::choose_imprint(engine, args[0].as_id()));
      });
  row("claim_battle", {}, 0, "RewardController.claim_battle", plain(&RewardController::claim_battle));
  row("claim", {Arg::TEXT}, 1, "RewardController.claim", with_text(&RewardController::claim));
  row("claim_all", {}, 0, "RewardController.claim_all", plain(&RewardController::claim_all));
  row("rewards_done", {}, 0, "RewardController.finish_rewards", plain(&RewardController::finish_rewards));
  row("discard_item", {Arg::TEXT}, 1, "InventoryController.discard",
      with_text(&InventoryController::discard));
  row("buy", {Arg::TEXT, Arg::ID}, 2, "MerchantController.buy", [](GameEngine& engine, const Array& args) {
    return code(MerchantController::buy(engine, args[0].as_string(), args[1].as_id()));
  });
  row("sell", {Arg::TEXT}, 1, "MerchantController.sell", with_text(&MerchantController::sell));
  row("restock", {Arg::TEXT}, 1, "MerchantController.refresh", with_text(&MerchantController::refresh));
  // The one op that execute still lets through once the run is finished.
  row("rival_duel_result", {Arg::DICT}, 1, "RivalSimulator.execute_duel_result",
      [](GameEngine& engine, const Array& args) {
        return code(RivalSimulator::execute_duel_result(engine, args[0].as_dict()));
      });
  return table;
}

// The pointer leads into rows_. set_handler changes a row in place, so it stays valid across that
// call, but then shows the new handler.
const CommandTable::Row* CommandTable::find(Id op) const {
  for (const Row& row : rows_)
    if (row.op == op) return &row;
  return nullptr;
}

// Only the handler changes; the argument kinds, required count and handler_name stay, so the new
// handler must accept the same arguments. Passing an empty one makes the op refuse again.
bool CommandTable::set_handler(Id op, Handler handler) {
  for (Row& row : rows_) {
    if (row.op != op) continue;
    row.handler = std::move(handler);
    return true;
  }
  return false;
}

// Nothing is checked here: an unknown op or wrong arguments are refused when execute gets the
// record.
Value GameCommand::make(std::string_view op, Array args, std::string_view reason) {
  return Dict{{"op", std::string(op)}, {"args", std::move(args)}, {"reason", std::string(reason)}};
}

std::string GameCommand::op_of(const Value& command) {
  if (!command.is_dict()) return "";
  const Value* op = command.as_dict().find("op");
  return op && op->is_string() ? op->as_string() : "";
}

// Only "op" and "args" are read from the record; other keys, such as "reason", have no effect
// here.
CommandResult GameCommand::execute(GameEngine& engine, const Value& command, const CommandTable& table) {
  if (!command.is_dict()) return code(Err::INVALID_PARAMETER);
  const Dict& record = command.as_dict();
  const Value* op_value = record.find("op");
  const Value* args_value = record.find("args");
  if (!op_value || !op_value->is_string()) return code(Err::INVALID_PARAMETER);
  // Missing args are allowed and count as an empty list, but args of another type are refused.
  if (args_value && !args_value->is_array()) return code(Err::INVALID_PARAMETER);
  const CommandTable::Row* row = table.find(Id(op_value->as_string()));
  if (!row) return code(Err::INVALID_PARAMETER);

  static const Array NO_ARGS;
  const Array& given = args_value ? args_value->as_array() : NO_ARGS;
  // For "select", with one required of two declared, one or two arguments pass, while none or
  // three are refused.
  if (given.size() < row->required || given.size() > row->args.size()) return code(Err::INVALID_PARAMETER);
  // Sized to the declared count and filled with empty text, so an omitted optional argument can
  // still be indexed. The fill does not go through convert.
  Array args(row->args.size(), Value(""));
  for (size_t i = 0; i < given.size(); ++i)
    if (!convert(given[i], row->args[i], args[i])) return code(Err::INVALID_PARAMETER);

  // The rival's duel result is settled even after its run has ended.
  const bool duel_result = row->op == Id("rival_duel_result");
  // Tested after the shape checks, so a malformed record gets INVALID_PARAMETER even when the run
  // is over.
  if (!duel_result && RunController::is_finished(engine)) return {Err::UNAVAILABLE, "本局旅途已经结束"};
  // Calling an empty std::function would throw bad_function_call, which the catch below does not
  // handle.
  if (!row->handler) return {Err::UNAVAILABLE, "handler not built: " + row->handler_name};
  try {
    return row->handler(engine, args);
  } catch (const CheckFailure& failure) {
    // Raised by a content hook while the handler checked the command: nothing
    // has changed and the command is refused. Once it began, the raise ends
    // the resolution as one inside a task does.
    if (engine.is_busy()) engine.fail(failure.what());
    // When the failure names a definition, its id follows the message in parentheses.
    const Id definition = failure.definition_id();
    return {Err::UNAVAILABLE,
            std::string(failure.what()) + (definition.empty() ? "" : " (" + definition.str() + ")")};
  }
}

}  // namespace wf
