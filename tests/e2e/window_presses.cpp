/*
 * Finds the dock slot for a command by looking the command up in a session snapshot, through
 * readers that answer empty for a missing or mistyped field. dock_press hands the command to
 * slot_press, which settles the operations with a slot of their own and passes a step's advance,
 * boss and event on to entry_press. An empty string travels back up as "the dock has no press for
 * this". Nothing is kept between calls, so the answer depends on the command and snapshot alone.
 */
#include "window_presses.h"

#include <algorithm>
#include <iterator>

#include "presentation/journey_display.h"
#include "session/game_command.h"

namespace wf::window_presses {

// An absent key, or a record that is no dictionary, gives the shared NONE value, so reads can be
// nested through levels that may be missing. A found value is a reference into the record and
// lives no longer than it.
const Value& part(const Value& record, const char* key) {
  static const Value NONE;
  const Value* found = record.is_dict() ? record.as_dict().find(key) : nullptr;
  return found ? *found : NONE;
}

// An empty dictionary counts as not filled: it is how the guide's next_command says there is no
// command.
bool filled(const Value& record) { return record.is_dict() && !record.as_dict().empty(); }

bool flag(const Value& record, const char* key) {
  const Value& value = part(record, key);
  return value.is_bool() && value.as_bool();
}

std::string text(const Value& record, const char* key) {
  const Value& value = part(record, key);
  return value.is_string() ? value.as_string() : std::string();
}

const Array& list(const Value& record, const char* key) {
  static const Array NONE;
  const Value& value = part(record, key);
  return value.is_array() ? value.as_array() : NONE;
}

std::string argument(const Value& command, size_t at) {
  const Array& args = list(command, "args");
  if (at >= args.size()) return "";
  if (args[at].is_string()) return args[at].as_string();
  if (args[at].is_bool()) return args[at].as_bool() ? "true" : "false";
  return args[at].debug_text();
}

namespace {

std::string dock(int slot, bool confirm) { return "dock " + std::to_string(slot) + " " + (confirm ? "2" : "1"); }

// The step's entries stand on these slots; a step of the boss alone offers
// 前进 and 直面Boss instead.
constexpr int ENTRY_SLOTS[] = {0, 1, 2, 3, 5};

// Empty entries do not count against a boss-only step, and neither does an empty list, so a step
// with no entries also puts advance on slot 4. Beside any other entry, advance has no press and
// the boss is pressed at its own entry's slot.
std::string entry_press(const std::string& op, const Value& command, const Value& snapshot) {
  const Array& entries = list(part(snapshot, "events"), "entries");
  bool only_boss = true;
  for (const Value& entry : entries) only_boss = only_boss && (!filled(entry) || text(entry, "kind") == "boss");
  if (op == "advance") return only_boss ? dock(4, false) : "";
  if (op == "boss" && only_boss) return dock(5, false);
  // The slot follows the place in the list, empty entries included: with entries {empty, event},
  // the event is at index 1 and gets slot 1. Index 4 gets slot 5, as slot 4 is passed over.
  for (size_t i = 0; i < entries.size() && i < std::size(ENTRY_SLOTS); ++i) {
    if (!filled(entries[i])) continue;
    const bool boss = text(entries[i], "kind") == "boss";
    if ((op == "boss" && boss) || (op == "event" && !boss && text(entries[i], "uid") == argument(command, 0)))
      return dock(ENTRY_SLOTS[i], false);
  }
  return "";
}

std::string slot_press(const Value& command, const Value& snapshot) {
  const std::string op = GameCommand::op_of(command);
  if (op == "body") return dock(argument(command, 0) == "true" ? 3 : 4, false);
  if (op == "claim_battle") return dock(0, false);
  // With no battle pending the answer is empty, and the guide's where() goes on to its own "spin"
  // press for confirm.
  if (op == "confirm") return JourneyDisplay::battle_pending(snapshot.as_dict()) ? dock(4, false) : "";
  if (op == "choice") {
    const Array& choices = list(part(part(snapshot, "events"), "current"), "choices");
    for (const Value& choice : choices)
      if (text(choice, "id") == argument(command, 0)) {
        const Value& slot = part(choice, "slot");
        // A lone choice on slot 2 without confirmation_required gives "dock 2 1"; beside a second
        // choice it gives "dock 2 2". A choice without a numeric slot falls back to slot 0.
        return dock(slot.is_number() ? int(slot.as_real()) : 0,
                    choices.size() > 1 || flag(choice, "confirmation_required"));
      }
    return "";
  }
  if (op == "leave") return dock(5, false);
  if (op == "advance" || op == "boss" || op == "event") return entry_press(op, command, snapshot);
  return "";
}

}  // namespace

std::string dock_press(const Value& command, const Value& snapshot) {
  // Must come first: slot_press and the shelf check below read the snapshot with as_dict.
  if (!snapshot.is_dict()) return "";
  std::string press = slot_press(command, snapshot);
  // A merchant's shelf stands above the dock: the dock stands lower for each row of goods.
  if (!press.empty() && JourneyDisplay::merchant_open(snapshot.as_dict()))
    press += " shop " + std::to_string(shelf_rows(snapshot));
  return press;
}

int shelf_rows(const Value& snapshot) {
  // Rounds up to whole rows and caps them at a page: 9 goods give (9 + 7) / 8 = 2 rows, 30 give 37
  // / 8 = 4, capped to 3.
  const size_t goods = list(part(snapshot, "merchant"), "goods").size();
  // Past one page every page keeps a full page's height.
  return int(std::min<size_t>(SHELF_ROWS, (goods + SHELF_COLUMNS - 1) / SHELF_COLUMNS));
}

}  // namespace wf::window_presses
