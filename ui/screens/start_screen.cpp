/*
 * Builds the title page and its menu, and holds a new run behind a second press while a saved one
 * can be continued. The constructor makes the controls; enter sets the picture, asks the saves
 * what can be continued and connects the buttons. set_confirming changes the flag, the Start text,
 * Cancel and the warning together, so they agree.
 */
#include "screens/start_screen.h"

#include "screens/scene_picture.h"
#include "session/save_slots.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"

namespace wf {
namespace {

using ui::palette::INK;
using ui::palette::PAPER;

constexpr float MARGIN_X = 150;
constexpr float MENU_WIDTH = 310;

// Takes the control's name before its shown text, the reverse of the order handed to the Button.
ui::Button* menu_button(ui::VBoxContainer& menu, const char* name, const char* text) {
  auto* button = menu.make_child<ui::Button>(text, name);
  button->set_custom_minimum_size({MENU_WIDTH, 54});
  button->add_font_size_override("font_size", 26);
  return button;
}

// Paper washed over the left of the picture, where the title and the menu
// stand, with a brush line under the motto.
class TitleWash : public ui::Control {
 public:
  TitleWash() : Control("Wash") { set_mouse_filter(ui::MouseFilter::IGNORE); }
  void draw(ui::Painter& painter) override {
    // Fades from nearly opaque paper at the left edge to nothing at x = 860, leaving the picture
    // beyond it unwashed.
    painter.gradient_h({0, 0, 860, size().y}, PAPER.with_alpha(225), PAPER.with_alpha(0));
    painter.fill_rect({MARGIN_X, 318, 280, 3}, INK.with_alpha(200));
    // Starts where the thick stroke ends, at 150 + 280 = 430, and lies one unit lower, so it
    // continues the middle of the three-unit stroke.
    painter.fill_rect({MARGIN_X + 280, 319, 80, 1}, INK.with_alpha(120));
  }
};

// A red seal pressed beside the title, its two characters in paper white.
class TitleSeal : public ui::Control {
 public:
  TitleSeal() : Control("Seal") {
    set_mouse_filter(ui::MouseFilter::IGNORE);
    set_size({58, 96});
    auto* words = make_child<ui::Label>("白\n雾", "Words");
    // The same size as the seal, so the centred characters sit in its middle; change both sizes
    // together.
    words->set_rect({0, 0, 58, 96});
    words->set_horizontal_alignment(ui::HAlign::CENTER);
    words->set_vertical_alignment(ui::VAlign::CENTER);
    words->set_theme_type_variation("HeaderLabel");
    words->add_font_size_override("font_size", 30);
    words->add_color_override("font_color", ui::palette::LIGHT_TEXT);
  }
  void draw(ui::Painter& painter) override {
    painter.fill_rect({0, 0, size().x, size().y}, ui::palette::SEAL.with_alpha(230));
    painter.frame({3, 3, size().x - 6, size().y - 6}, ui::palette::LIGHT_TEXT.with_alpha(150), 1.5f);
  }
};

// Paper under the warning, so it reads over the picture.
class WarningPaper : public ui::Control {
 public:
  WarningPaper() : Control("WarningPaper") { set_mouse_filter(ui::MouseFilter::IGNORE); }
  void draw(ui::Painter& painter) override {
    painter.fill_rect({0, 0, size().x, size().y}, PAPER.with_alpha(235));
    painter.frame({0, 0, size().x, size().y}, ui::palette::SEAL.with_alpha(200), 1.5f);
  }
};

}  // namespace

// Children made later stand over earlier ones: the picture, then the wash, then the text, with the
// warning paper last. The navigator and the saves are not used until enter.
StartScreen::StartScreen() : UIScreen("StartScreen") {
  backdrop_ = make_child<ScenePicture>();
  backdrop_->set_size(size());
  make_child<TitleWash>()->set_size(size());
  auto* title = make_child<ui::Label>("旅人", "Title");
  title->set_theme_type_variation("HeaderLabel");
  title->add_font_size_override("font_size", 112);
  title->set_position({MARGIN_X - 6, 70});
  make_child<TitleSeal>()->set_position({MARGIN_X + 248, 104});
  auto* name = make_child<ui::Label>("W A Y F A R E R", "Name");
  name->set_theme_type_variation("CaptionLabel");
  name->add_font_size_override("font_size", 18);
  name->set_position({MARGIN_X + 2, 226});
  auto* motto = make_child<ui::Label>("穿过白雾，走到路的尽头。", "Motto");
  motto->add_font_size_override("font_size", 26);
  motto->add_color_override("font_color", ui::palette::INK_SOFT);
  motto->set_position({MARGIN_X, 262});

  menu_ = make_child<ui::VBoxContainer>("MenuArea");
  menu_->add_constant_override("separation", 12);
  menu_->set_rect({MARGIN_X, MENU_TOP, MENU_WIDTH, 0});
  continue_ = menu_button(*menu_, "Continue", "继续旅途");
  start_ = menu_button(*menu_, "Start", "开始新旅途");
  load_ = menu_button(*menu_, "Load", "读取旅程");
  replays_ = menu_button(*menu_, "Replays", "旅途回播");
  settings_ = menu_button(*menu_, "Settings", "设置");
  // Under the Start button it answers.
  cancel_ = menu_button(*menu_, "Cancel", "取消");
  // Start is at index 1, so Cancel, made last, moves to index 2 and pushes Load to 3.
  menu_->move_child(cancel_, 2);
  cancel_->set_visible(false);
  // Beside the menu, where the eye is when the Start button changes.
  warning_paper_ = make_child<WarningPaper>();
  // The left edge is 150 + 310 + 32 = 492 and the top 356 + 48 + 54 = 458. The top counts on the
  // lowered menu because confirming begins only when there is a run to continue.
  warning_paper_->set_rect({MARGIN_X + MENU_WIDTH + 32, MENU_TOP + CONTINUE_ROOM + 54, 470, 224});
  warning_paper_->set_visible(false);
  warning_ = warning_paper_->make_child<ui::Label>("", "Warning");
  // Margins of 20 and 16 inside the paper: 470 - 40 = 430 wide and 224 - 32 = 192 high.
  warning_->set_rect({20, 16, 430, 192});
  warning_->set_autowrap(true);
  warning_->add_font_size_override("font_size", 22);
  warning_->add_color_override("font_color", ui::palette::INK);
}

// Without saves there is nothing to continue. Each call sets both outcomes in full, and the menu's
// top is set to 404 or 356 rather than shifted, so repeated calls do not move it further.
void StartScreen::show_continue() {
  const bool can_continue = saves && saves->can_continue();
  continue_->set_visible(can_continue);
  menu_->set_position({MARGIN_X, MENU_TOP + (can_continue ? CONTINUE_ROOM : 0)});
  // The one emphatic choice: the run under way, else a new one.
  continue_->set_theme_type_variation(can_continue ? "SealButton" : "");
  start_->set_theme_type_variation(can_continue ? "" : "SealButton");
}

void StartScreen::enter() {
  backdrop_->set_texture(navigation->picture(BACKDROP));
  show_continue();

  continue_->pressed.connect([this] {
    // Done before the load is asked for: if the load fails this page stays, and the warning must
    // not be left standing on it.
    set_confirming(false);
    navigation->continue_journey();
  });
  start_->pressed.connect([this] { start_pressed(); });
  cancel_->pressed.connect([this] { set_confirming(false); });
  load_->pressed.connect([this] { navigation->open_save_browser(false); });
  replays_->pressed.connect([this] { navigation->open_screen("replays"); });
  settings_->pressed.connect([this] { navigation->open_settings(); });
  // A continue that fails is reported through this signal, since nothing is read back from
  // continue_journey above.
  if (saves)
    follow(saves->completed, [this](Id operation, Err error, const std::string& details) {
      on_saves_completed(operation, error, details);
    });
}

// With a run to continue, the first press only turns confirming on and the second goes through to
// the characters screen. With none, the first press goes straight through.
void StartScreen::start_pressed() {
  // The new run's first autosave replaces the one Continue would load.
  if (!confirming_ && saves && saves->can_continue()) {
    set_confirming(true);
    return;
  }
  set_confirming(false);
  navigation->open_screen("characters");
}

// Passing true needs saves, because the warning names the run from them; start_pressed has tested
// the pointer before it does so. Passing false returns before the saves are read, so it works
// without them.
void StartScreen::set_confirming(bool confirming) {
  confirming_ = confirming;
  start_->set_text(confirming ? "确认开始新旅途" : "开始新旅途");
  cancel_->set_visible(confirming);
  warning_paper_->set_visible(confirming);
  if (!confirming) return;
  const std::string run = saved_run_name(saves->continue_entry());
  // A run without a name is described by a general phrase instead of leaving a gap in the
  // sentence.
  warning_->set_text("开始新旅途后，未完成的旅途将无法继续：\n" +
                     (run.empty() ? std::string("临时存档中的旅途") : run) +
                     "\n\n要放弃它，请再按「确认开始新旅途」。");
}

// The signal carries other operations and successes too; only a failed "continue" matters here.
// The saves are then asked again, and their answer decides whether the button stays.
void StartScreen::on_saves_completed(Id operation, Err error, const std::string& details) {
  if (operation != Id("continue") || error == Err::OK) return;
  navigation->alert("继续游戏", details);
  // A run that could not be loaded is not offered again.
  show_continue();
}

}  // namespace wf
