// What the window run presses for a command, read from the session's
// snapshot as the screens read it: the action dock's slot of a command, and
// the small readers of snapshot records the guide shares.
#pragma once

#include <cstddef>
#include <string>

#include "platform/value.h"

namespace wf::window_presses {

const Value& part(const Value& record, const char* key);
bool filled(const Value& record);
bool flag(const Value& record, const char* key);
std::string text(const Value& record, const char* key);
const Array& list(const Value& record, const char* key);
// The command's argument as text ("true"/"false" for a flag), or empty.
std::string argument(const Value& command, size_t at);

// The merchant's shelf: eight offers a row, three rows a page.
constexpr size_t SHELF_COLUMNS = 8;
constexpr size_t SHELF_ROWS = 3;
// The rows of goods the shelf shows, 0 when it holds none.
int shelf_rows(const Value& snapshot);

// "dock SLOT PRESSES" where the action dock offers the command (pressed twice
// where the dock asks to confirm, as it does among several choices), with
// " shop ROWS" where a merchant's shelf of that many rows stands above the
// dock; empty where the dock does not offer it.
std::string dock_press(const Value& command, const Value& snapshot);

}  // namespace wf::window_presses
