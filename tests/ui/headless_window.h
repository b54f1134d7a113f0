// A hidden window on the offscreen driver with the software renderer, and the
// tree and frame loop around it, for tests that draw or take SDL events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "toolkit/canvas_window.h"
#include "toolkit/frame_loop.h"
#include "toolkit/scene_tree.h"

namespace wf::ui::testing {

struct HeadlessWindow {
  explicit HeadlessWindow(int width = 1600, int height = 900, WindowOptions options = {}) {
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.software = true;
    std::string error;
    window = CanvasWindow::open(options, &error);
    if (!window) ADD_FAILURE() << "no headless window: " << error;
    if (window) window->attach(tree);
    loop = std::make_unique<FrameLoop>(tree, window.get(), clock, options.is_mobile);
  }
  // Resizes and lets the window see the change as SDL reports it.
  void resize(int width, int height) {
    SDL_SetWindowSize(window->window(), width, height);
    window->relayout();
  }
  Control& canvas() { return *window->canvas(); }

  ManualClock clock;
  SceneTree tree;
  std::unique_ptr<CanvasWindow> window;
  std::unique_ptr<FrameLoop> loop;
};

}  // namespace wf::ui::testing
