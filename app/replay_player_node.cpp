#include "replay_player_node.h"

#include "session/game_session.h"

namespace wf {

ReplayPlayerNode::~ReplayPlayerNode() {
  detach();
}

void ReplayPlayerNode::initialize(GameSession& session, const ReplayStore& store, std::string identity) {
  detach();
  session_ = &session;
  identity_ = std::move(identity);
  player_ = std::make_unique<ReplayPlayer>(session, &store, identity_);
  connection_ = session.command_settled.connect([this](const Value& command, const Value& checkpoint) {
    if (on_command_settled) on_command_settled(command, checkpoint);
  });
}

bool ReplayPlayerNode::wants_frames() const {
  return player_ && player_->wants_frames();
}

void ReplayPlayerNode::process(double delta) {
  // Every frame, even when the session wants none: a seek runs in the
  // player's own side engine.
  if (player_) player_->process(delta);
  if (after_frame) after_frame(delta);
}

void ReplayPlayerNode::detach() {
  if (session_) session_->command_settled.disconnect(connection_);
  player_.reset();
  session_ = nullptr;
}

}  // namespace wf
