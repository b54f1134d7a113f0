/*
 * Puts the real scenes on top of the shell rig and turns test calls into pointer events and
 * frames. The constructor prepares the sounds, fonts, theme and scene setup that open() relies on
 * when it starts the shell. The destructor takes the pages down while the text engine still
 * exists.
 */
#include "screens_rig.h"

#include <fstream>

#include "presentation/audio_catalog.h"
#include "screens/interface_scenes.h"
#include "toolkit/input_event.h"
#include "toolkit/label.h"
#include "toolkit/message_box.h"

namespace wf::screens_testing {
namespace {

// The shell's catalog, and a short tone for every other sound the program
// names: the real scenes play them.
void write_catalog(const std::string& root) {
  const std::string shell = shell_testing::ShellRig::CATALOG;
  // Cuts the list open at its last bracket so that entries can be appended, each led by a comma.
  // The final write closes it again.
  std::string catalog = shell.substr(0, shell.rfind(']'));
  // Ids are looked up with their quotes, so one that is merely part of a longer id does not count
  // as present.
  for (const auto& [id, role] : AudioCatalog::program_cues()) {
    if (shell.find("\"" + id.str() + "\"") != std::string::npos) continue;
    catalog += R"(, {"id": ")" + id.str() +
               R"(", "loop": false, "group": "ui", "variants": [{"path": "assets/coins.wav", "role": ")" +
               role.str() + R"("}]})";
  }
  std::ofstream(root + "/assets/audio/catalog.json") << catalog << "]}";
}

}  // namespace

ScreensRig::ScreensRig(const std::string& name, const std::function<void(fixtures::SessionRig&)>& content)
    : ShellRig(name, content) {
  write_catalog(root);
  // The theme is built on this engine, so the engine comes first.
  text = std::make_unique<ui::TextEngine>(ui::testing::shared_fonts());
  theme = ui::Theme::make_default(text.get());
  window.canvas().set_theme(theme);
  prepare = [](ScreenNavigator& nav) { install_interface_scenes(nav); };
}

ScreensRig::~ScreensRig() {
  // The pages measure text with the engine: they go first.
  if (navigator) {
    navigator->detach();
    // remove_child() hands over ownership, and reset() destroys the pages at once, before the
    // members go.
    navigator->parent()->remove_child(navigator).reset();
    navigator = nullptr;
  }
}

ScreenNavigator& ScreensRig::open() {
  return start();
}

void ScreensRig::click(const ui::Control& control, int clicks) {
  // As between any two presses of a player: a frame, so what just showed is laid out.
  frame();
  // Read after the frame, since layout may have moved the control.
  const ui::Rect r = control.global_rect();
  press({r.x + r.w / 2, r.y + r.h / 2}, clicks);
}

void ScreensRig::click_at(ui::Vec2 canvas_point, int clicks) {
  frame();
  press(canvas_point, clicks);
}

void ScreensRig::press(ui::Vec2 canvas_point, int clicks) {
  for (auto kind : {ui::InputEvent::Kind::POINTER_PRESS, ui::InputEvent::Kind::POINTER_RELEASE}) {
    ui::InputEvent event;
    event.kind = kind;
    event.clicks = clicks;
    event.position = event.window_position = canvas_point;
    window.loop->input().dispatch(event);
  }
}

std::string ScreensRig::page_name() const {
  UIScreen* page = navigator->page();
  // No page gives an empty name.
  return page ? page->name() : "";
}

std::vector<std::string> ScreensRig::alerts() const {
  std::vector<std::string> out;
  for (ui::MessageBox* box : navigator->alerts())
    out.push_back(box->title_label()->text() + ": " + box->message_label()->text());
  return out;
}

SDL_Surface* ScreensRig::picture() {
  frame();
  return window.window->read_canvas();
}

}  // namespace wf::screens_testing
