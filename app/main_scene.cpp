#include "main_scene.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/content_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "platform/check.h"
#include "platform/files.h"
#include "platform/resource_root.h"
#include "screens/interface_scenes.h"
#include "session/replay_codec.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"
#include "session/save_slots.h"
#include "shell/audio_director.h"
#include "toolkit/scene_tree.h"

namespace wf {

MainScene::MainScene(StartupOptions options, bool is_mobile) : Node("Main"), options_(std::move(options)) {
  navigator_ = make_child<ScreenNavigator>();
  lifecycle_ = make_child<AppLifecycle>(is_mobile);
  navigator_->log = [this](const std::string& message) { say(message); };
  if (!options_.make_session)
    options_.make_session = [](GameSession::Setup setup) {
      return std::make_unique<GameSession>(std::move(setup));
    };
  if (!options_.register_definitions) options_.register_definitions = register_content;
  if (options_.resource_root.empty()) options_.resource_root = default_resource_root();
  if (options_.data_directory.empty()) {
    DataDirectory found = user_data_directory();
    options_.data_directory = std::move(found.path);
    data_notice_ = std::move(found.notice);
  }
  // Without a data directory start-up stops; nothing may be read or set aside under "/".
  const std::string& data = options_.data_directory;
  if (!data.empty()) {
    if (options_.save_directory.empty()) options_.save_directory = data + "/saves";
    if (options_.replay_directory.empty()) options_.replay_directory = data + "/replays";
    if (options_.progress_file.empty()) options_.progress_file = data + "/player_progress.cfg";
    if (options_.settings_file.empty()) options_.settings_file = data + "/settings.cfg";
  }

  // The navigator starts as the scene enters the tree: its settings, sounds and scenes first.
  navigator_->settings_path = options_.settings_file;
  navigator_->resource_root = options_.resource_root;
  navigator_->clock = options_.clock;
  install_interface_scenes(*navigator_);
  navigator_->initial_screen = "start";
}

MainScene::~MainScene() {
  forget_loop();
  close_recorder();
  // Everything that holds the session goes before it, and the session before
  // the registry it reads.
  navigator_->detach();
  slots_.reset();
  if (player_) player_->detach();
  recorder_.reset();
  if (session_) remove_child(session_).reset();
  store_.reset();
  registry_.reset();
}

// The table of constructors serves only while the catalog is made: every
// definition keeps its own copy of its row, so the table's copies go then.
std::vector<std::string> MainScene::load_catalog() {
  DefinitionTable table;
  options_.register_definitions(table);
  return registry_->load_manifest(options_.content_manifest, table, options_.resource_root,
                                  &navigator_->audio().catalog());
}

void MainScene::say(const std::string& message) const {
  if (options_.log) {
    options_.log(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void MainScene::tell_player(const std::string& title, const std::string& message) {
  say(message);
  navigator_->alert(title, message);
}

void MainScene::forget_loop() {
  if (!loop_) return;
  navigator_->use_loop(nullptr);
  loop_->notified.disconnect(notice_connection_);
  loop_->ending.disconnect(ending_connection_);
  loop_ = nullptr;
}

void MainScene::listen_to(ui::FrameLoop& loop) {
  forget_loop();
  loop_ = &loop;
  notice_connection_ = loop.notified.connect([this](ui::AppNotice notice) { lifecycle_->notify(notice); });
  ending_connection_ = loop.ending.connect([this] { loop_ = nullptr; });
  navigator_->use_loop(&loop);
}

std::vector<std::string> MainScene::start() {
  WF_CHECK(tree() != nullptr && !started_ && !registry_, "start-up runs once, inside the tree");
  // The navigator hears of the background first, before any screen opens.
  lifecycle_->suspension_changed.connect(
      [this](bool suspended) { navigator_->set_background_suspended(suspended); });

  // The audio catalog, then the content's, whose sounds it must hold: any
  // message stops everything.
  if (!navigator_->startup_problems().empty()) return navigator_->startup_problems();
  // Nowhere to keep anything: better no game than one that loses every save.
  if (options_.data_directory.empty()) return {data_notice_};
  registry_ = std::make_unique<ContentRegistry>();
  std::vector<std::string> messages = load_catalog();
  if (!messages.empty()) return messages;

  // The session, processed by the tree.
  GameSession::Setup setup;
  setup.clock = options_.clock;
  setup.timers = &tree()->timers();
  std::unique_ptr<GameSession> session = options_.make_session(std::move(setup));
  if (!session) return {"The session could not be made."};
  session_ = make_child<SessionNode>(std::move(session));
  GameSession& game = session_->session();

  // Writes that reach the file size limit fail as writes; what a replacement
  // cut off before it finished goes.
  keep_file_size_limit_from_ending_the_process();
  if (!data_notice_.empty()) tell_player("存档目录", data_notice_);
  if (std::string problem = data_directory_problem(options_.data_directory); !problem.empty())
    tell_player("存档目录", problem);
  remove_stale_tmp(options_.progress_file);

  // The milestones: a missing file is an empty progress; a broken one is
  // reported and stays bound, so the next unlock rewrites it.
  if (Err err = progress_.load_file(options_.progress_file); err != Err::OK) {
    say(progress_.load_report(err));
    navigator_->alert("旅途进度", progress_.load_notice(err));
  }

  game.initialize(*registry_, &progress_);

  // Recording: the recorder is the first listener of settled commands.
  store_ = std::make_unique<ReplayStore>(options_.replay_directory);
  store_->remove_stale_files();
  const std::string identity = ReplayCodec::build_identity();
  recorder_ = std::make_unique<ReplayRecorder>(game, *store_, identity);

  // The replay player, second.
  player_ = make_child<ReplayPlayerNode>();
  player_->initialize(game, *store_, identity);

  // The save slots third, the screens last.
  slots_ = std::make_unique<SaveSlots>(game, options_.save_directory, *recorder_, &progress_);
  slots_->remove_stale_files();
  navigator_->initialize(game, *slots_);

  navigator_->attach_replays(*store_, *player_->player());

  recorder_->failed.connect(
      [this](const std::string& message) { navigator_->show_recording_error(message); });
  started_ = true;
  return {};
}

void MainScene::close_recorder() {
  if (!recorder_ || closed_) return;
  closed_ = true;
  recorder_->close();
}

}  // namespace wf
