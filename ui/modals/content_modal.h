// One thing in full: an owned entry or a merchant offer, with what applies to
// it (buy, sell, use or equip, take off, discard). An owned talent shows as its
// card alone. Discarding asks for a second press, as it cannot be undone.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "shell/session_panel.h"

namespace wf::ui {
class Button;
class RichTextLabel;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class QualitySeal;
class TalentCard;
class UIScreen;

class ContentPanel : public SessionPanel {
 public:
  static constexpr const char* SCENE = "ui/modals/content_modal";
  static constexpr const char* ITEM_TARGET_MODAL = "ui/modals/item_target_modal";

  static std::unique_ptr<UIScreen> make_scene();

  ContentPanel();

  void render() override;
  void update_enabled() override;

  // The purchase refusal shown after the stock line; empty for the others.
  static std::string status_text(int64_t status);

  TalentCard& card() const { return *card_; }
  ui::VBoxContainer& columns() const { return *columns_; }
  ui::RichTextLabel& name_text() const { return *name_; }
  ui::RichTextLabel& detail_name() const { return *detail_name_; }
  QualitySeal& detail_quality() const { return *detail_quality_; }
  ui::RichTextLabel& metadata() const { return *metadata_; }
  ui::RichTextLabel& state() const { return *state_; }
  ui::RichTextLabel& description() const { return *description_; }
  ui::Button& buy_button() const { return *buy_; }
  ui::Button& sell_button() const { return *sell_; }
  ui::Button& use_button() const { return *use_; }
  ui::Button& discard_button() const { return *discard_; }
  bool discard_armed() const { return discard_armed_; }

 protected:
  void on_enter() override;
  void on_resized() override;

 private:
  // False when the subject has left the snapshot.
  bool find_subject();
  void show_lines(const Dict& details, Id id);
  void show_buttons(const Dict& details);
  void buy();
  void use();
  void discard();
  void disarm();

  Dict entry_;
  Dict offer_;
  bool discard_armed_ = false;
  int64_t armed_quantity_ = 0;
  TalentCard* card_;
  ui::VBoxContainer* columns_;
  ui::Control* icon_;
  ui::RichTextLabel* name_;
  ui::RichTextLabel* detail_name_;
  QualitySeal* detail_quality_;
  ui::RichTextLabel* metadata_;
  ui::RichTextLabel* state_;
  ui::RichTextLabel* description_;
  ui::Button* buy_;
  ui::Button* sell_;
  ui::Button* use_;
  ui::Button* discard_;
  SDL_Texture* picture_ = nullptr;
};

}  // namespace wf
