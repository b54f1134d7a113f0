/*
 * Borrows what start-up hands over and passes the session's settled commands on to a hook, until
 * detach drops both the connection and the pointers.
 */
#include "navigator_stand_in.h"

#include <cstdio>

#include "replay_player_node.h"
#include "session/game_session.h"

namespace wf {

NavigatorStandIn::~NavigatorStandIn() {
  detach();
}

void NavigatorStandIn::initialize(GameSession& session, SaveSlots& slots) {
  // Without this a second call would overwrite connection_, and the earlier listener could no
  // longer be disconnected.
  detach();
  session_ = &session;
  slots_ = &slots;
  connection_ = session.command_settled.connect([this](const Value& command, const Value& checkpoint) {
    // Looked up at each command, so the hook may be set after connecting.
    if (on_command_settled) on_command_settled(command, checkpoint);
  });
}

void NavigatorStandIn::attach_replays(const ReplayStore& store, ReplayPlayerNode& player) {
  store_ = &store;
  player_ = &player;
  // The player's gate: the stand-in's is always open.
  if (ReplayPlayer* replay = player.player())
    replay->ready_for_command = [this] { return ready_for_command(); };
}

void NavigatorStandIn::show_recording_error(const std::string& message) {
  if (log) {
    log(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void NavigatorStandIn::detach() {
  // The session must still exist here; clearing session_ lets the destructor call this again
  // harmlessly.
  if (session_) session_->command_settled.disconnect(connection_);
  session_ = nullptr;
  slots_ = nullptr;
  store_ = nullptr;
  player_ = nullptr;
}

}  // namespace wf
