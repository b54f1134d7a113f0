/*
 * Builds a complete shell in a headless window and gives tests the means to drive it. The
 * constructor fills a scratch directory with tones and a catalog and makes the stores; start()
 * then puts a navigator with probe scenes on the canvas. Helpers move the clock, run the loop and
 * feed pointer and touch input. The probes and the navigator's own messages write to one shared
 * log, so its lines keep the order in which the hooks ran.
 */
#include "shell_rig.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/audio_director.h"
#include "shell/session_modal_flow.h"

namespace wf::shell_testing {

ProbeScreen::ProbeScreen(std::vector<std::string>& log, bool modals) : UIScreen("Probe"), log_(log) {
  session_modals = modals;
  panel = make_child<ProbePanel>();
}

std::string ProbeScreen::label() const {
  // A path without a slash is kept whole, as rfind gives npos and adding 1 wraps to 0;
  // "ui/modals/other" gives "other".
  return scene_path().substr(scene_path().rfind('/') + 1);
}

void ProbeScreen::enter() {
  log_.push_back("enter " + label());
  if (session) panel->bind(*session, *navigation);
}

void ProbeScreen::leave() {
  log_.push_back("leave " + label());
  panel->unbind();
}

void ProbeScreen::refresh_preferences() {
  log_.push_back("refresh " + label());
  UIScreen::refresh_preferences();
}

// combat.knock sits in the journey group, so a cue's group cannot be told from the first part of
// its id.
const char* const ShellRig::CATALOG = R"({"cues": [
  {"id": "ui.confirm", "loop": false, "group": "ui", "variants": [{"path": "assets/confirm.wav", "role": ""}]},
  {"id": "ui.coins", "loop": false, "group": "ui", "variants": [{"path": "assets/coins.wav", "role": ""}]},
  {"id": "combat.blade_hit", "loop": false, "group": "combat", "variants": [
    {"path": "assets/hit_a.wav", "role": ""}, {"path": "assets/hit_b.wav", "role": ""},
    {"path": "assets/hit_c.wav", "role": ""}]},
  {"id": "combat.hurt", "loop": false, "group": "combat", "variants": [{"path": "assets/hurt.wav", "role": ""}]},
  {"id": "combat.knock", "loop": false, "group": "journey", "variants": [
    {"path": "assets/knock_metal_a.wav", "role": "metal"}, {"path": "assets/knock_metal_b.wav", "role": "metal"},
    {"path": "assets/knock_wood.wav", "role": "wood"}]},
  {"id": "magic.restore", "loop": false, "group": "magic", "variants": [{"path": "assets/restore.wav", "role": ""}]},
  {"id": "ambience.wind", "loop": true, "variants": [{"path": "assets/wind.ogg"}]},
  {"id": "ambience.rain", "loop": true, "variants": [{"path": "assets/rain.ogg"}]}]})";

ShellRig::ShellRig(const std::string& name, const std::function<void(fixtures::SessionRig&)>& content,
                   ui::Vec2 window_size)
    : window(int(window_size.x), int(window_size.y)), root(ui::testing::scratch_directory(name)) {
  if (content) content(game);
  namespace fs = std::filesystem;
  // Also makes root/assets, which must exist before the tones are written into it.
  fs::create_directories(root + "/assets/audio");
  // The long ones still sound when a test looks (the dummy driver plays in real time).
  for (const char* sound : {"confirm.wav", "hurt.wav", "wind.ogg", "rain.ogg"})
    ui::testing::write_tone(root + "/assets/" + sound, 10000);
  for (const char* sound : {"coins.wav", "hit_a.wav", "hit_b.wav", "hit_c.wav", "knock_metal_a.wav",
                            "knock_metal_b.wav", "knock_wood.wav", "restore.wav"})
    ui::testing::write_tone(root + "/assets/" + sound, 300);
  // The temporary stream closes at the end of the statement, so the whole catalog is on disk
  // before start() makes a navigator.
  std::ofstream(root + "/assets/audio/catalog.json") << CATALOG;
  settings_path = root + "/settings.cfg";
  // The recorder takes the store and the slots take the recorder, so they are made in this order
  // and, as members, destroyed in the reverse one.
  store = std::make_unique<ReplayStore>(root + "/replays");
  recorder = std::make_unique<ReplayRecorder>(game.session(), *store, "test");
  slots = std::make_unique<SaveSlots>(game.session(), root + "/saves", *recorder);
}

ShellRig::~ShellRig() {
  // The canvas owns the navigator, and the window, declared first, is destroyed last. Left in the
  // tree, the navigator would outlive the slots and the session it was given, so it is taken out
  // and destroyed here. It is null when start() was not called.
  if (navigator) {
    navigator->detach();
    navigator->parent()->remove_child(navigator).reset();
  }
}

ScreenNavigator& ShellRig::start(bool initialize) {
  auto made = std::make_unique<ScreenNavigator>();
  made->settings_path = settings_path;
  made->resource_root = root;
  made->clock = &window.clock;
  made->log = [this](const std::string& message) { log.push_back("log " + message); };
  auto probe = [this](bool modals) {
    return [this, modals] { return std::make_unique<ProbeScreen>(log, modals); };
  };
  for (std::string_view id : ScreenNavigator::SCREEN_IDS) {
    const std::string path = "screens/" + std::string(id);
    made->screens[std::string(id)] = path;
    made->scenes.add(path, probe(id == "journey"));
  }
  for (std::string_view scene : SessionModalFlow::MODALS) made->scenes.add(std::string(scene), probe(false));
  for (std::string_view scene : {ScreenNavigator::SETTINGS_MODAL, ScreenNavigator::SAVE_BROWSER,
                                 ScreenNavigator::CONTENT_MODAL, std::string_view("ui/modals/other")})
    made->scenes.add(std::string(scene), probe(false));
  // The probes are already registered here, while the navigator is still outside the tree.
  if (prepare) prepare(*made);
  // Under the canvas, as in the game: the interface wears its theme.
  navigator = window.canvas().add_child(std::move(made));
  navigator->use_loop(window.loop.get());
  if (initialize) navigator->initialize(game.session(), *slots);
  frame();
  return *navigator;
}

ScreenNavigator& ShellRig::start_journey() {
  start();
  navigator->open_screen("journey");
  start_run();
  return *navigator;
}

void ShellRig::start_run() {
  // A failed ASSERT returns from this function only; the caller goes on without a run.
  ASSERT_EQ(game.session().new_run(Id("character.hero"), 3), Err::OK);
  game.run_frames();
  frame();
}

void ShellRig::frame(int count) {
  for (int i = 0; i < count; ++i) window.loop->run_frame();
}

void ShellRig::wait(double seconds) {
  // The time passes in one jump, not in many small frames: 0.4 seconds become 400000 clock units,
  // rounded so that a binary fraction cannot lose one.
  window.clock.advance(int64_t(std::llround(seconds * 1e6)));
  frame();
}

void ShellRig::long_press(ui::Vec2 at) {
  for (auto kind : {ui::InputEvent::Kind::POINTER_PRESS, ui::InputEvent::Kind::POINTER_RELEASE}) {
    ui::InputEvent event;
    event.kind = kind;
    event.device = ui::InputEvent::TOUCH_EMULATION_DEVICE;
    event.position = event.window_position = at;
    window.loop->input().dispatch(event);
    // The hold lies between press and release; the frame that wait() runs lets the loop see the
    // time pass before the finger lifts.
    if (kind == ui::InputEvent::Kind::POINTER_PRESS) wait(0.4);
  }
}

void ShellRig::hover(const ui::Control& control) {
  const ui::Rect r = control.global_rect();
  window.pointer(ui::InputEvent::Kind::POINTER_MOTION, {r.x + r.w / 2, r.y + r.h / 2});
}

UIScreen* ShellRig::top_modal() const {
  std::vector<UIScreen*> open = navigator->modals();
  return open.empty() ? nullptr : open.back();
}

std::vector<std::string> ShellRig::modal_names() const {
  std::vector<std::string> names;
  for (UIScreen* modal : navigator->modals())
    names.push_back(modal->scene_path().substr(modal->scene_path().rfind('/') + 1));
  return names;
}

}  // namespace wf::shell_testing
