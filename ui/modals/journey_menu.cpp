/*
 * Builds a column of buttons that lead on from a paused journey: resume, save, load, settings and
 * the main menu. The constructor only lays them out; enter() sets which can be pressed and
 * connects them to the navigator, since it depends on the session and the save slots.
 */
#include "modals/journey_menu.h"

#include "modals/modal_sheet.h"
#include "session/game_session.h"
#include "session/save_slots.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/theme.h"

namespace wf {

JourneyMenu::JourneyMenu() : UIScreen("JourneyMenu") {
  ModalSheet sheet = ModalSheet::add_to(*this, {440, 492}, "旅途菜单");
  sheet.body->add_constant_override("separation", 12);
  auto button = [&](const char* name, const char* text) {
    auto* made = sheet.body->make_child<ui::Button>(text, name);
    made->set_custom_minimum_size({0, 56});
    made->add_font_size_override("font_size", 24);
    return made;
  };
  close_ = button("Close", "继续旅途");
  close_->set_theme_type_variation("SealButton");
  save_ = button("Save", "保存旅程");
  save_note_ = sheet.body->make_child<ui::Label>("", "SaveNote");
  save_note_->set_horizontal_alignment(ui::HAlign::CENTER);
  save_note_->add_font_size_override("font_size", 18);
  save_note_->add_color_override("font_color", ui::palette::INK_SOFT);
  save_note_->set_custom_minimum_size({0, 24});
  load_ = button("Load", "读取旅程");
  settings_ = button("Settings", "设置");
  home_ = button("Home", "返回主菜单");
}

// The order decides which reason wins: a replay is named before a busy session, and the rule about
// where saving is allowed is what remains. A missing session gets the replay text.
std::string JourneyMenu::save_refusal() const {
  if (!session || session->replay_mode) return "回播中不能保存";
  if (session->is_busy()) return "请等待操作结算完成";
  return "只能在区域起点或升级后保存";
}

void JourneyMenu::enter() {
  load_->set_disabled(session && session->replay_mode);
  // Without save slots, saving is off. This has to be set before the note, which reads the
  // button's state.
  save_->set_disabled(!saves || !saves->can_save());
  // The line keeps its place when empty, so the buttons below stay put.
  save_note_->set_text(save_->is_disabled() ? save_refusal() : std::string());
  settings_->pressed.connect([this] { navigation->open_settings(); });
  // True opens the browser for saving, false for loading.
  save_->pressed.connect([this] { navigation->open_save_browser(true); });
  load_->pressed.connect([this] { navigation->open_save_browser(false); });
  home_->pressed.connect([this] { navigation->go_home(); });
  close_->pressed.connect([this] { navigation->close_modal(); });
}

}  // namespace wf
