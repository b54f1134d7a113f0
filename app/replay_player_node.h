// The replay player's place in the program: a node after the session's, so
// the loop runs the session's frame step before the player's, and the second
// listener of the session's settled commands (the player connects when it is
// made, right after the recorder).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/value.h"
#include "session/replay_player.h"
#include "toolkit/node.h"

namespace wf {

class GameSession;
class ReplayStore;

class ReplayPlayerNode : public ui::Node {
 public:
  ReplayPlayerNode() : Node("ReplayPlayer") {}
  ~ReplayPlayerNode() override;

  void initialize(GameSession& session, const ReplayStore& store, std::string identity);
  void process(double delta) override;
  bool wants_frames() const override;

  // Observers for whoever watches the player's turn (the screens, tests): each
  // frame after the player's, and each settled command in the player's place.
  std::function<void(double delta)> after_frame;
  std::function<void(const Value& command, const Value& checkpoint)> on_command_settled;

  ReplayPlayer* player() const { return player_.get(); }
  const std::string& identity() const { return identity_; }
  // Forgets the session before it goes.
  void detach();

 private:
  GameSession* session_ = nullptr;
  std::unique_ptr<ReplayPlayer> player_;
  std::string identity_;
  uint64_t connection_ = 0;
};

}  // namespace wf
