// The root of the game's scene: it wires the program together once, in a
// fixed order, and closes the current recording when it leaves the tree. Its
// children "UI" (the navigator, which starts its services as it enters the
// tree) and "Lifecycle" exist from construction; the session and the replay
// player join as children during start-up, so the frame loop processes them,
// the session first. No run exists afterwards.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_lifecycle.h"
#include "replay_player_node.h"
#include "session/data_directory.h"
#include "session/game_session.h"
#include "session/player_progress.h"
#include "shell/screen_navigator.h"
#include "toolkit/node.h"

namespace wf {

class ContentRegistry;
class DefinitionTable;
class ReplayRecorder;
class ReplayStore;
class SaveSlots;

struct StartupOptions {
  // Makes the session from the setup start-up fills in; null stops start-up.
  std::function<std::unique_ptr<GameSession>(GameSession::Setup)> make_session;
  // The content's classes; the game's own when unset.
  std::function<void(DefinitionTable&)> register_definitions;
  std::string resource_root;                              // the build's resource root when empty
  std::string content_manifest = "content/catalog.json";  // relative: under the resource root
  std::string data_directory;                             // user_data_directory() when empty
  std::string save_directory;                             // "saves" in the data directory when empty
  std::string replay_directory;                           // "replays" in the data directory when empty
  std::string progress_file;                              // player_progress.cfg there when empty
  std::string settings_file;                              // settings.cfg there when empty
  const Clock* clock = nullptr;                           // the steady clock when none
  // Developer messages; standard error when unset.
  std::function<void(const std::string&)> log;
};

// The session as a node of the tree: its frame step runs while it wants frames.
class SessionNode : public ui::Node {
 public:
  explicit SessionNode(std::unique_ptr<GameSession> session)
      : Node("Session"), session_(std::move(session)) {}
  GameSession& session() { return *session_; }
  void process(double) override {
    if (session_->wants_frames()) session_->frame();
  }
  bool wants_frames() const override { return session_->wants_frames(); }

 private:
  std::unique_ptr<GameSession> session_;
};

class MainScene : public ui::Node {
 public:
  MainScene(StartupOptions options, bool is_mobile);
  ~MainScene() override;

  // Builds the program once; needs the scene in a tree. Empty when everything started;
  // otherwise the messages that stopped it, one per line.
  std::vector<std::string> start();
  // Routes the platform's application notices to the lifecycle node.
  void listen_to(ui::FrameLoop& loop);

  ScreenNavigator& navigator() { return *navigator_; }
  AppLifecycle& lifecycle() { return *lifecycle_; }
  bool started() const { return started_; }
  // Null until start-up made them.
  GameSession* session() const { return session_ ? &session_->session() : nullptr; }
  ReplayPlayerNode* replay_player() const { return player_; }
  ReplayRecorder* recorder() const { return recorder_.get(); }
  SaveSlots* save_slots() const { return slots_.get(); }
  const ReplayStore* replay_store() const { return store_.get(); }
  const PlayerProgress& progress() const { return progress_; }
  const StartupOptions& options() const { return options_; }

 protected:
  void on_exit() override { close_recorder(); }

 private:
  void close_recorder();
  void forget_loop();
  std::vector<std::string> load_catalog();
  void say(const std::string& message) const;
  void tell_player(const std::string& title, const std::string& message);

  StartupOptions options_;
  std::string data_notice_;
  PlayerProgress progress_;
  ScreenNavigator* navigator_;
  AppLifecycle* lifecycle_;
  std::unique_ptr<ContentRegistry> registry_;
  SessionNode* session_ = nullptr;
  std::unique_ptr<ReplayStore> store_;
  std::unique_ptr<ReplayRecorder> recorder_;
  ReplayPlayerNode* player_ = nullptr;
  std::unique_ptr<SaveSlots> slots_;
  ui::FrameLoop* loop_ = nullptr;
  uint64_t notice_connection_ = 0;
  uint64_t ending_connection_ = 0;
  bool started_ = false;
  bool closed_ = false;
};

}  // namespace wf
