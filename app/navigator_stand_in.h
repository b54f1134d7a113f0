// Takes the screen navigator's calls of the start-up until the screens exist:
// it records the background suspension, listens to the session's settled
// commands last (a hook for tests), logs recorder failures, and its gate for
// the replay player is always open.
#pragma once

#include <functional>
#include <string>

#include "platform/value.h"
#include "toolkit/node.h"

namespace wf {

class GameSession;
class ReplayPlayerNode;
class ReplayStore;
class SaveSlots;

class NavigatorStandIn : public ui::Node {
 public:
  NavigatorStandIn() : Node("UI") {}
  ~NavigatorStandIn() override;

  void set_background_suspended(bool suspended) { background_suspended_ = suspended; }
  void initialize(GameSession& session, SaveSlots& slots);
  void attach_replays(const ReplayStore& store, ReplayPlayerNode& player);
  void show_recording_error(const std::string& message);
  bool ready_for_command() const { return true; }

  // Where messages go; standard error when unset.
  std::function<void(const std::string&)> log;
  std::function<void(const Value& command, const Value& checkpoint)> on_command_settled;

  bool background_suspended() const { return background_suspended_; }
  GameSession* session() const { return session_; }
  SaveSlots* save_slots() const { return slots_; }
  const ReplayStore* replay_store() const { return store_; }
  ReplayPlayerNode* replay_player() const { return player_; }
  // Forgets what start-up handed over, before it goes.
  void detach();

 private:
  bool background_suspended_ = false;
  GameSession* session_ = nullptr;
  SaveSlots* slots_ = nullptr;
  const ReplayStore* store_ = nullptr;
  ReplayPlayerNode* player_ = nullptr;
  uint64_t connection_ = 0;
};

}  // namespace wf
