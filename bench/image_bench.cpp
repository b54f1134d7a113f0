// Decoding and uploading 100 icons (64×64 PNG) into textures on the software renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/resource_root.h"
#include "toolkit/image_cache.h"

namespace {

// A hundred icons in a directory of their own, removed with the fixture.
struct IconRoot {
  std::string dir;
  IconRoot() {
    namespace fs = std::filesystem;
    // mkdtemp() overwrites the X's in place, so it needs a writable string, and it creates a
    // directory with a unique name.
    std::string pattern = (fs::temp_directory_path() / "wf_image_bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directories(fs::path(dir) / "assets/ui/icons");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < 100; ++i) {
      // A different pattern in each, so none compresses to nothing.
      auto* pixels = static_cast<uint32_t*>(surface->pixels);
      // The unsigned products wrap around, which is well defined; the last mask sets the top byte,
      // alpha on little-endian machines, to opaque.
      for (int p = 0; p < 64 * 64; ++p) pixels[p] = uint32_t(p * 2654435761u + i * 40503u) | 0xff000000u;
      IMG_SavePNG(surface, (fs::path(dir) / ("assets/ui/icons/icon" + std::to_string(i) + ".png")).c_str());
    }
    SDL_FreeSurface(surface);
  }
  ~IconRoot() { std::filesystem::remove_all(dir); }
  // A copy would remove the same directory a second time, perhaps while the other was still in
  // use.
  IconRoot(const IconRoot&) = delete;
  IconRoot& operator=(const IconRoot&) = delete;
};

void BM_DecodeAndUpload100Icons(benchmark::State& state) {
  // The final 0 keeps a driver already chosen in the environment; this must come before the video
  // subsystem starts.
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  const IconRoot root;
  // Declared after root, so it ends before the directory is removed.
  wf::ResourceRootScope scope(root.dir);
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) paths.push_back("assets/ui/icons/icon" + std::to_string(i) + ".png");
  {
    // The inner block ends the cache before the renderer that its textures belong to is destroyed.
    wf::ui::ImageCache images(renderer);
    for (auto _ : state) {
      // Without this, later passes would find the textures already cached.
      images.clear();
      for (const std::string& path : paths) benchmark::DoNotOptimize(images.texture(path));
    }
    // The count runs over all passes: three passes must give 300.
    if (images.decoded() != size_t(100 * state.iterations())) state.SkipWithError("an icon did not decode");
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}
BENCHMARK(BM_DecodeAndUpload100Icons)->Unit(benchmark::kMillisecond);

}  // namespace
