// Taking a drawn talent while every talent slot is taken: the owned talents,
// twelve a page, one of which is given up for the new one. Talents that may
// only leave through a recipe are locked. The modal closes by itself once the
// draw it belongs to has moved on.
#pragma once

#include <memory>
#include <string>

#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class ButtonGroup;
class GridContainer;
class Label;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class PageBar;
class UIScreen;

class TalentReplacementPanel : public SessionPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/talent_replacement_modal";
  static constexpr int PAGE_SIZE = 12;

  static std::unique_ptr<UIScreen> make_scene();

  TalentReplacementPanel();

  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;

  void turn_page(int direction);
  void choose(const std::string& uid, const std::string& name);
  void confirm();

  int page() const { return page_; }
  const std::string& selected_uid() const { return selected_uid_; }
  ui::Button& incoming() const { return *incoming_; }
  ui::GridContainer& talents() const { return *talents_; }
  PageBar& pager() const { return *pager_; }
  ui::Label& selection() const { return *selection_; }
  ui::Button& confirm_button() const { return *confirm_; }
  ui::Button& cancel_button() const { return *cancel_; }

 protected:
  void on_resized() override;

 private:
  // The candidate this modal was opened for is still on show at its index.
  bool still_drawn() const;
  void show_incoming();
  void show_tooltip(const Dict& details, const ui::Control& control, bool replaceable);
  void add_talent(const Dict& entry, const std::shared_ptr<ui::ButtonGroup>& group);

  int page_ = 0;
  int pages_ = 1;
  std::string selected_uid_;
  ui::VBoxContainer* rows_;
  ui::Button* incoming_;
  ui::GridContainer* talents_;
  PageBar* pager_;
  ui::Label* selection_;
  ui::Button* confirm_;
  ui::Button* cancel_;
};

}  // namespace wf
