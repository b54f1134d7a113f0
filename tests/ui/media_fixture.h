// Headless pieces for the text, image and audio tests: a software renderer drawing
// into a target texture, the fonts opened once, SDL log capture and golden images.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/font_library.h"

namespace wf::ui::testing {

class HeadlessRenderer {
 public:
  HeadlessRenderer(int width, int height);
  ~HeadlessRenderer();
  HeadlessRenderer(const HeadlessRenderer&) = delete;
  HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  void clear(SDL_Color color);
  // The target's pixels, RGBA in memory order; the caller frees the surface.
  SDL_Surface* read_pixels() const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  int width_, height_;
};

FontLibrary& shared_fonts();

// Collects what SDL_Log writes while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines;

 private:
  SDL_LogOutputFunction previous_ = nullptr;
  void* previous_data_ = nullptr;
};

// Compares a frame with tests/ui/golden/<name>.png and writes the frame beside the
// test output as <name>.actual.png. Empty when they match within the tolerance,
// else what differs. WF_UPDATE_GOLDEN=1 rewrites the golden image instead.
std::string compare_with_golden(SDL_Surface* frame, const std::string& name);

// A directory of its own under the test output, emptied first.
std::string scratch_directory(const std::string& name);

}  // namespace wf::ui::testing
