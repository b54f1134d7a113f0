/*
 * Ties a hook to the session's settled commands for as long as a session is set.
 */
#include "replay_player_slot.h"

#include "session/game_session.h"

namespace wf {

ReplayPlayerSlot::~ReplayPlayerSlot() {
  detach();
}

void ReplayPlayerSlot::initialize(GameSession& session, const ReplayStore& store, std::string identity) {
  // Ends the earlier connection while session_ and connection_ still belong together.
  detach();
  session_ = &session;
  store_ = &store;
  identity_ = std::move(identity);
  connection_ = session.command_settled.connect([this](const Value& command, const Value& checkpoint) {
    if (on_command_settled) on_command_settled(command, checkpoint);
  });
}

void ReplayPlayerSlot::detach() {
  // Skipped when no session is set, so repeated calls do nothing.
  if (session_) session_->command_settled.disconnect(connection_);
  session_ = nullptr;
  store_ = nullptr;
}

}  // namespace wf
