#include "modals/journey_menu.h"

#include "modals/modal_sheet.h"
#include "session/game_session.h"
#include "session/save_slots.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"

namespace wf {

JourneyMenu::JourneyMenu() : UIScreen("JourneyMenu") {
  ModalSheet sheet = ModalSheet::add_to(*this, {440, 456}, "旅途菜单");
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
  load_ = button("Load", "读取旅程");
  settings_ = button("Settings", "设置");
  home_ = button("Home", "返回主菜单");
}

void JourneyMenu::enter() {
  load_->set_disabled(session && session->replay_mode);
  save_->set_disabled(!saves || !saves->can_save());
  settings_->pressed.connect([this] { navigation->open_settings(); });
  save_->pressed.connect([this] { navigation->open_save_browser(true); });
  load_->pressed.connect([this] { navigation->open_save_browser(false); });
  home_->pressed.connect([this] { navigation->go_home(); });
  close_->pressed.connect([this] { navigation->close_modal(); });
}

}  // namespace wf
