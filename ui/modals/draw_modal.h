// The talent draw: the candidates as cards, the chances left, a redraw of the
// whole row and putting the draw away for later. Taking a candidate that needs
// an owned talent given up opens the replacement first. In the rival mirror
// view the same modal shows what the rival is about to do: the card it will
// take, the others dimmed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class HBoxContainer;
class Label;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class ReplayPlayer;
class TalentCard;
class UIScreen;

class DrawPanel : public SessionPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/draw_modal";
  static constexpr const char* REPLACEMENT_MODAL = "ui/modals/talent_replacement_modal";
  static constexpr ui::Color DIMMED_COLOR = ui::Color::rgb(0xbdb7a9);
  static constexpr float CARD_HEIGHT = 600;
  static constexpr float CARD_WIDTH = 420;

  static std::unique_ptr<UIScreen> make_scene();

  DrawPanel();
  ~DrawPanel() override;

  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void unbind() override;
  void render() override;
  void update_enabled() override;

  void select(int64_t index);
  // The width every card gets for that many shown, and the space between them.
  static float card_width(int shown);
  static float card_spacing(int shown);

  const std::vector<TalentCard*>& cards() const { return cards_; }
  ReplayPlayer* rival_replay() const { return rival_; }
  ui::HBoxContainer& candidates() const { return *candidates_; }
  ui::Label& budget() const { return *budget_; }
  ui::Button& refresh_button() const { return *refresh_; }
  ui::Button& back_button() const { return *back_; }

 protected:
  void on_resized() override;

 private:
  void add_card();
  void fit_cards();
  void show_rival_choice();
  void leave_rival();

  std::vector<TalentCard*> cards_;
  std::vector<bool> owned_flags_;
  ReplayPlayer* rival_ = nullptr;
  uint64_t rival_link_ = 0;
  ui::VBoxContainer* rows_;
  ui::HBoxContainer* candidates_;
  ui::Label* budget_;
  ui::Button* refresh_;
  ui::Button* back_;
};

}  // namespace wf
