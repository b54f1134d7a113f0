// The replay player's place in the program: a node after the session's, so
// the loop runs the session's frame step before the player's, and the second
// listener of the session's settled commands. Until the player itself is
// here, both calls go to hooks that do nothing unless set.
#pragma once

#include <functional>
#include <string>

#include "platform/value.h"
#include "toolkit/node.h"

namespace wf {

class GameSession;
class ReplayStore;

class ReplayPlayerSlot : public ui::Node {
 public:
  ReplayPlayerSlot() : Node("ReplayPlayer") {}
  ~ReplayPlayerSlot() override;

  void initialize(GameSession& session, const ReplayStore& store, std::string identity);
  void process(double delta) override {
    if (per_frame) per_frame(delta);
  }

  std::function<void(double delta)> per_frame;
  std::function<void(const Value& command, const Value& checkpoint)> on_command_settled;

  GameSession* session() const { return session_; }
  const ReplayStore* store() const { return store_; }
  const std::string& identity() const { return identity_; }
  // Forgets the session before it goes.
  void detach();

 private:
  GameSession* session_ = nullptr;
  const ReplayStore* store_ = nullptr;
  std::string identity_;
  uint64_t connection_ = 0;
};

}  // namespace wf
