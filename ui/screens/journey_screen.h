// The page a run is played, continued, loaded or watched on. It renders the
// session's snapshot in its eleven panels and a few elements of its own, and
// it gates presentation: a command settles in the engine long before the
// player has seen it, so while the wheel lands, checks turn, defeats burn and
// numbers float, the page holds the new snapshot back, lets the bars step
// through the balances the events carry, blocks input except the Auto button
// and tells the navigator a presentation plays. When every gate is released
// it applies the held snapshot, so the final state shows after what led to it.
//
// A gate is open while the player's wheel turns or lands, while announced
// wheels, checks, phase changes or defeats have not been presented, and while
// the feedback layer drains its batch. An error reported meanwhile aborts the
// presentation and shows the current snapshot. With the payload
// {"rival_view": true} the same page shows the rival's run as a mirror.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "components/presentation_tweens.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class Control;
class Label;
class ProgressBar;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class ActionDockPanel;
class BattlePanel;
class CharacterPanel;
class EventCheckOverlay;
class GameplayFeedback;
class HeaderPanel;
class HitIllustration;
class PlayerDefeatOverlay;
class PresentationBlocker;
class SceneLibrary;
class SessionPanel;

class JourneyScreen : public UIScreen {
 public:
  static constexpr std::string_view SCENE = "ui/screens/journey_screen";
  static constexpr std::string_view JOURNEY_MENU = "ui/modals/journey_menu";
  static constexpr std::string_view ACTIVITY_LOG_MODAL = "ui/modals/activity_log_modal";
  static constexpr std::string_view LOADOUT_MODAL = "ui/modals/loadout_modal";
  static constexpr int BATTLE_SPACING = 2;
  static constexpr int SPACING = 26;

  JourneyScreen();
  ~JourneyScreen() override;

  void enter() override;
  void refresh_preferences() override;
  void leave() override;

  // In the order they are initialized and handed every snapshot.
  const std::vector<SessionPanel*>& panels() const { return panels_; }
  CharacterPanel& character() const { return *character_; }
  HeaderPanel& header() const { return *header_; }
  BattlePanel& battle() const { return *battle_; }
  ActionDockPanel& dock() const { return *dock_; }
  GameplayFeedback& feedback() const { return *feedback_; }
  EventCheckOverlay& check() const { return *check_; }
  PlayerDefeatOverlay& defeat() const { return *defeat_; }
  PresentationBlocker& blocker() const { return *blocker_; }
  ui::Label& message() const { return *message_; }
  ui::Label& rival_notice() const { return *rival_notice_; }
  ui::Label& steps() const { return *steps_; }
  ui::ProgressBar& stage_progress() const { return *stage_progress_; }
  ui::VBoxContainer& body() const { return *body_; }
  ui::Button& menu_button() const { return *menu_; }
  ui::Button& activity_log_button() const { return *activity_log_; }

  bool presenting() const { return animating_; }
  bool spinning() const { return spinning_; }
  int pending_checks() const { return pending_checks_; }
  int pending_wheels() const { return pending_wheels_; }
  int pending_defeats() const { return pending_defeats_; }
  int pending_phases() const { return pending_phases_; }
  bool holds_snapshot() const { return !pending_.empty(); }
  size_t waiting_rival_lines() const { return rival_messages_.size(); }
  bool gate_open() const;

  void process(double delta) override { tweens_.step(delta); }
  bool wants_frames() const override { return tweens_.running(); }

 private:
  void build();
  void connect_parts();
  void changed(const Value& snapshot);
  void availability(bool busy);
  void on_spin_requested();
  void on_command_accepted(const Value& command);
  void block_presentation();
  void on_feedback_ready(const Array& events);
  void play_feedback();
  void on_event_started(const Value& event);
  void on_landed();
  void on_check_finished();
  void on_defeat_presented();
  void on_command_settled(const Value& command);
  void release_presentation();
  void on_reported(Id operation, Err error, const std::string& details);
  void abort_presentation(bool reapply = true);
  void on_run_restored();
  void on_modal_opened();
  void on_rival_news(const std::vector<std::string>& messages);
  void show_next_rival_notice();
  void apply_mirror_look();
  void disconnect_all();
  HitIllustration& illustration() const;

  ui::Control* paper_;
  ui::VBoxContainer* body_;
  std::vector<SessionPanel*> panels_;
  CharacterPanel* character_;
  HeaderPanel* header_;
  BattlePanel* battle_;
  ActionDockPanel* dock_;
  SessionPanel* inventory_;
  ui::Control* player_anchor_;
  ui::Label* steps_;
  ui::ProgressBar* stage_progress_;
  ui::Label* rival_notice_;
  ui::Label* message_;
  ui::Button* menu_;
  ui::Button* activity_log_;
  GameplayFeedback* feedback_;
  EventCheckOverlay* check_;
  PlayerDefeatOverlay* defeat_;
  PresentationBlocker* blocker_;

  bool animating_ = false;
  bool spinning_ = false;
  int pending_checks_ = 0;
  int pending_wheels_ = 0;
  int pending_defeats_ = 0;
  int pending_phases_ = 0;
  Dict pending_;
  Array pending_feedback_;
  std::deque<std::string> rival_messages_;
  ui::WeakRef<ui::Tween> notice_tween_;
  float notice_origin_y_ = 0;
  PresentationTweens tweens_;

  bool entered_ = false;
  std::vector<uint64_t> session_links_;
  uint64_t modal_link_ = 0;
  uint64_t visibility_link_ = 0;
};

// The journey page under its scene path.
void register_journey_scene(SceneLibrary& scenes);

}  // namespace wf
