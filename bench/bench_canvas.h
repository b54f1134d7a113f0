// A hidden 1920x1080 window with the software renderer drawing into a canvas
// target of its size, for benchmarks that draw without the toolkit's window.
#pragma once

#include <SDL.h>

namespace wf::ui::bench {

struct CanvasTarget {
  CanvasTarget() {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window = SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    SDL_SetRenderTarget(renderer, target);
  }
  ~CanvasTarget() {
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
  CanvasTarget(const CanvasTarget&) = delete;
  CanvasTarget& operator=(const CanvasTarget&) = delete;

  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* target;
};

}  // namespace wf::ui::bench
