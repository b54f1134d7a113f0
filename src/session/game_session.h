// The one driver between the interface and the rule engine. It owns the
// current run's engine, turns requests into command records, pumps the busy
// engine within a per-frame budget and, when it settles, publishes in a fixed
// order: log, feedback, snapshot, end of busy, rival news, and last the
// settled command with a fresh checkpoint. It is no window object: its owner
// calls `frame()` while `wants_frames()` holds and polls the timer queue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/records/rule_effect.h"
#include "model/values/stat_map.h"
#include "platform/clock.h"
#include "platform/err.h"
#include "platform/signal.h"
#include "presentation/session_queries.h"
#include "session/activity_log.h"
#include "session/game_command.h"
#include "session/player_progress.h"
#include "session/preview_cache.h"

namespace wf {

class ContentInstance;
class ContentRegistry;
class GameEngine;
class RivalSimulator;
class StatSheet;

class GameSession : public SessionQueries {
 public:
  static constexpr int64_t SYNC_BUDGET_USEC = 4000;
  static constexpr int64_t IDLE_BUDGET_USEC = 1000;
  static constexpr int TASK_LIMIT = 128;
  static constexpr int64_t DELAYED_BUSY_USEC = 120000;

  using EngineFactory = PreviewCache::EngineFactory;

  struct Setup {
    const Clock* clock = nullptr;                  // the steady clock when none
    TimerQueue* timers = nullptr;                  // required: the delayed busy notice
    std::shared_ptr<const CommandTable> commands;  // the standard table when none
    EngineFactory make_engine;                     // plain engines when none
  };

  explicit GameSession(Setup setup);
  ~GameSession() override;
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  bool replay_mode = false;

  Signal<const Value&> changed;
  Signal<bool> busy_changed;
  Signal<Id, Err, const std::string&> reported;
  Signal<const Array&> feedback_ready;
  Signal<> log_changed;
  Signal<const Value&> command_accepted;
  Signal<const Value&, const Value&> command_settled;
  Signal<const Value&> run_restored;
  Signal<Err> rival_synced;
  Signal<const std::vector<std::string>&> rival_news;

  void initialize(const ContentRegistry& registry, PlayerProgress* player_progress);

  Err new_run(Id character, int64_t seed);
  Err perform(const Value& command);
  Err restore(const Value& checkpoint);

  // The replay player's entries. In replay mode the player's own operations
  // are refused, and these drive the session instead: a recorded command, a
  // restore, an engine prepared aside for seeking, and dropping the replayed run.
  Err replay_command(const Value& command);
  Err restore_for_replay(const Value& checkpoint);
  // A new engine loaded from the checkpoint, not installed; null when the
  // checkpoint does not load.
  std::unique_ptr<GameEngine> prepare_engine(const Value& checkpoint) const;
  Err install_prepared(std::unique_ptr<GameEngine> engine, const Value& checkpoint);
  void clear_replay();
  // Going home from a finished run: nothing shows or continues it any more,
  // so its engine, log, previews and snapshot go (a replay opened later then
  // suspends nothing). False, and nothing changes, unless a run that is
  // finished is idle outside replay mode.
  bool close_finished_run();
  const CommandTable& command_table() const { return *commands_; }

  bool is_busy() const;
  bool has_run() const { return engine_ != nullptr; }
  bool at_region_start() const;
  bool save_allowed() const;
  Value checkpoint() const;
  std::vector<std::string> log_entries() const { return log_.entries(); }
  Value snapshot();

  // The frame loop's side.
  // Also while replaced engines wait to be freed: restores and seeks of a
  // replay replace engines without any command that would bring frames.
  bool wants_frames() const { return processing_ || !retired_.empty(); }
  void frame();

  // The rival's side. It catches up on idle frames of a live engine, at a
  // larger budget between `ensure_rival_synced` answering false and the
  // `rival_synced` that follows.
  bool ensure_rival_synced();
  std::string rival_name() const;
  // A second session on the same registry, for watching the rival's run in
  // replay mode; none while busy or when the rival has no run to show.
  std::unique_ptr<GameSession> rival_session() const;
  // {"opening", "latest", "commands", "recent"} of the rival's run, copied.
  Dict rival_recording() const;
  // Begins effects on the engine directly, for development: no command is
  // pending, so its settle announces a restored run.
  Err submit(const EffectList& effects);

  // Command operations: each makes its record and performs it.
  Err advance() { return perform_op("advance"); }
  Err open_event(const std::string& uid) { return perform_op("event", {uid}); }
  Err make_choice(Id choice) { return perform_op("choice", {choice.str()}); }
  Err leave_event() { return perform_op("leave"); }
  Err challenge_boss() { return perform_op("boss"); }
  Err open_courtyard() { return perform_op("courtyard_open"); }
  Err leave_courtyard() { return perform_op("courtyard_leave"); }
  Err challenge_courtyard() { return perform_op("courtyard_fight"); }
  Err draw_cards() { return perform_op("draw"); }
  Err refresh_draw() { return perform_op("refresh"); }
  Err select_card(int64_t index, const std::string& replace_uid = "") {
    return perform_op("select", {index, replace_uid});
  }
  Err suspend_draw() { return perform_op("suspend_draw"); }
  Err start_battle(Id enemy) { return perform_op("battle", {enemy.str()}); }
  Err spin() { return perform_op("spin"); }
  Err escape_battle() { return perform_op("escape"); }
  Err confirm_battle() { return perform_op("confirm"); }
  Err use_item(const std::string& uid, const std::string& target_uid = "") {
    return perform_op("use", {uid, target_uid});
  }
  Err set_equipped(const std::string& uid, bool equipped) { return perform_op("equip", {uid, equipped}); }
  Err set_loadout(const std::vector<Id>& ids);
  Err choose_body(bool accept) { return perform_op("body", {accept}); }
  Err imprint_body(Id id) { return perform_op("body_imprint", {id.str()}); }
  Err claim_battle_rewards() { return perform_op("claim_battle"); }
  Err claim_reward(const std::string& uid) { return perform_op("claim", {uid}); }
  Err claim_all_rewards() { return perform_op("claim_all"); }
  Err rewards_done() { return perform_op("rewards_done"); }
  Err discard_item(const std::string& uid) { return perform_op("discard_item", {uid}); }
  Err buy_item(const std::string& merchant_uid, Id offer) {
    return perform_op("buy", {merchant_uid, offer.str()});
  }
  Err sell_item(const std::string& uid) { return perform_op("sell", {uid}); }
  Err trade_refresh(const std::string& merchant_uid) { return perform_op("restock", {merchant_uid}); }

  // Queries.
  Array characters();
  Dict content_details(Id id) const override;
  // The content's display name as the details give it; empty for an id the
  // catalog lacks (saves and recordings name ids from outside).
  std::string content_name(Id id) const;
  Dict action_info(Id id) const override;
  Array action_effects(Id id, Id actor_id = Id("player")) const override;
  Dict enemy_action_info(Id enemy_id, Id action_id) const override;
  Dict stat_labels() const override;
  Dict stat_units() const override;
  Array combination_status(Id id) const;
  Dict action_availability(Id id) const;
  Dict status_details(const Dict& status) const;
  Dict portrait() const;
  // The result screen's record of the run.
  Dict run_summary() const;
  // The plan of a loadout on a projected copy, with "can_apply".
  Dict preview_loadout(const std::vector<Id>& ids) const;
  Array item_targets(const std::string& uid) const;
  Dict region_details(Id id, Id location_id = Id()) const;
  Dict attribute_yields(Id stat, Id character_id) const;
  // The definition's values; while that enemy is fought, its level, wheel,
  // counters, cooldowns and mechanism lines from the battle.
  Dict enemy_details(Id id) const;
  // The details with "stats": the enemy projected into a battle against the
  // current player, on a copy of the run.
  Dict enemy_profile(Id id) const;
  // The rival's items for the duel's panel: the enemy's in a battle against
  // the adopted rival, else those of the rival's saved run (with the live
  // battle's recovery items while its potions are loaded).
  Array enemy_items() const;
  static Array term_lines(const StatSheet& stats, const std::string& uid);

  // Read by tests and benchmarks.
  GameEngine* engine() { return engine_.get(); }
  PreviewCache& previews() { return *previews_; }
  const PlayerProgress& progress() const { return *progress_; }

 private:
  struct Pending;

  Err perform_op(const char* op, Array args = {});
  Err execute(const Value& command);
  Err begin_busy(Id op);
  Err report(Id op, Err error, const std::string& details = "");
  std::unique_ptr<GameEngine> make_engine(int64_t seed) const;
  // Engine-side preparation that installing does: the live flag and the rival.
  void prepare(GameEngine& engine);
  void install(std::unique_ptr<GameEngine> engine, bool prepared = false);
  // Installs a loaded engine and announces it as a restored run.
  Err adopt_restored(std::unique_ptr<GameEngine> engine, const Value& checkpoint);
  void drop_engine();
  // Leaves the session without a run.
  void release_run();
  RivalSimulator* rival() const;
  bool rival_pending() const;
  // The idle branch of the frame step.
  void rival_frame();
  Value build_snapshot();
  void on_settled();
  void on_failed(const std::string& message);
  void on_build_changed(Id actor_id, int64_t depth, Id source_id);
  void on_fact(const FactRef& fact);
  void publish_rival_news();
  StatMap player_direct_values() const;
  // The player's owned instance of the run's character, or null.
  const ContentInstance* character_instance() const;
  std::string name_of(Id id) const;

  Setup setup_;
  const Clock* clock_;
  std::shared_ptr<const CommandTable> commands_;
  const ContentRegistry* registry_ = nullptr;
  PlayerProgress own_progress_;
  PlayerProgress* progress_ = &own_progress_;
  std::unique_ptr<GameEngine> engine_;
  // Engines replaced while one of them may still be on the call stack (a
  // listener of command_settled can start a new run); freed between frames.
  std::vector<std::unique_ptr<GameEngine>> retired_;
  std::vector<uint64_t> connections_;
  std::shared_ptr<Value> pending_;  // identity matters: the delayed busy notice compares it
  StatMap feedback_stats_;
  bool has_feedback_stats_ = false;
  StatMap stat_gains_;
  std::unique_ptr<PreviewCache> previews_;
  Value snapshot_cache_;  // null while empty
  ActivityLog log_;
  ActivityLogFormatter formatter_;
  bool sync_requested_ = false;
  bool processing_ = false;
  TimerQueue::Handle busy_timer_ = 0;
};

}  // namespace wf
