/*
 * Gives the interface tests their shared fonts, log capture, test tones, scratch directories and
 * golden picture checks. A canvas read back from a window is cut down by canvas_part and handed to
 * compare_with_golden, which answers with an empty string or with what is wrong. Environment
 * variables choose the source and output directories and whether golden pictures are rewritten.
 */
#include "headless.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "toolkit/text_utf8.h"

namespace wf::ui::testing {
namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  return value && *value ? value : fallback;
}

void log_to_capture(void* data, int, SDL_LogPriority, const char* message) {
  static_cast<LogCapture*>(data)->lines.emplace_back(message);
}

}  // namespace

std::vector<std::string> line_texts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const TextLine& line : layout.lines) {
    std::u32string chars;
    // A line is only a range into the layout's one glyph array. Just the plain space is trimmed
    // below; a full-width space stays.
    for (uint32_t g = line.first; g < line.first + line.count; ++g) chars += layout.glyphs[g].cp;
    while (!chars.empty() && chars.back() == U' ') chars.pop_back();
    out.push_back(encode_utf8(chars));
  }
  return out;
}

FontLibrary& shared_fonts() {
  // Opened on the first call and kept until the program ends. The function returns a reference and
  // so has nothing to give on failure, which is why it stops the whole run.
  static std::unique_ptr<FontLibrary> fonts = [] {
    std::string error;
    auto opened = FontLibrary::open(FontLibrary::FAMILY, &error);
    if (!opened) {
      ADD_FAILURE() << error;
      std::abort();
    }
    return opened;
  }();
  return *fonts;
}

LogCapture::LogCapture() {
  // The old function is saved before it is replaced, and the destructor puts it back, so nested
  // captures must end in reverse order. SDL holds this object's address meanwhile.
  SDL_LogGetOutputFunction(&previous_, &previous_data_);
  SDL_LogSetOutputFunction(log_to_capture, this);
}

LogCapture::~LogCapture() {
  SDL_LogSetOutputFunction(previous_, previous_data_);
}

void write_tone(const std::string& path, int milliseconds) {
  const int rate = 22050;
  // 100 ms give 2205 samples. The product fits an int up to 97391 ms.
  const int samples = rate * milliseconds / 1000;
  std::vector<int16_t> pcm(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) pcm[size_t(i)] = int16_t(8000 * std::sin(i * 0.05));
  auto u32 = [](std::FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [](std::FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Leaves only this function; the caller goes on without a file.
  ASSERT_NE(f, nullptr) << path;
  // The RIFF length leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
  // for the data chunk's head make 36, plus 2 bytes a sample.
  std::fwrite("RIFF", 1, 4, f), u32(f, 36 + uint32_t(samples) * 2), std::fwrite("WAVEfmt ", 1, 8, f);
  u32(f, 16), u16(f, 1), u16(f, 1), u32(f, rate), u32(f, rate * 2), u16(f, 2), u16(f, 16);
  std::fwrite("data", 1, 4, f), u32(f, uint32_t(samples) * 2);
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  std::fclose(f);
}

std::string scratch_directory(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(env_or("WF_UI_OUTPUT_DIR", fs::temp_directory_path().string())) / name;
  // Tests that share a name clear each other's files.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

SDL_Surface* canvas_part(SDL_Surface* canvas, const Rect& part, float scale) {
  // Rounded, since a float product may fall just short of a whole pixel.
  const SDL_Rect pixels{int(std::lround(part.x * scale)), int(std::lround(part.y * scale)),
                        int(std::lround(part.w * scale)), int(std::lround(part.h * scale))};
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, pixels.w, pixels.h, 32, SDL_PIXELFORMAT_RGBA32);
  // Copies alpha as it is instead of blending onto the blank surface. The mode stays set on the
  // canvas.
  SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(canvas, &pixels, out, nullptr);
  return out;
}

std::string compare_with_golden(SDL_Surface* frame, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path golden = fs::path(env_or("WF_SOURCE_DIR", ".")) / "tests/ui/golden" / (name + ".png");
  const fs::path actual = fs::path(env_or("WF_UI_OUTPUT_DIR", ".")) / (name + ".actual.png");
  // Written before any check, so the frame is there to look at whatever the result.
  IMG_SavePNG(frame, actual.string().c_str());
  if (env_or("WF_UPDATE_GOLDEN", "") == "1") {
    fs::create_directories(golden.parent_path());
    if (IMG_SavePNG(frame, golden.string().c_str()) != 0) return "cannot write " + golden.string();
    return {};
  }
  SDL_Surface* loaded = IMG_Load(golden.string().c_str());
  if (!loaded) return "no golden image " + golden.string() + " (WF_UPDATE_GOLDEN=1 writes it)";
  // The byte loop below needs both pictures in the same layout, whatever the PNG was stored as.
  SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  std::string problem;
  // Equal sizes keep the loop inside both surfaces.
  if (expected->w != frame->w || expected->h != frame->h) {
    problem = "size differs from " + golden.string();
  } else {
    // A font or rasteriser update may move edges by a shade; a wrong colour or a
    // real fault moves more, or many pixels.
    long differing = 0;
    for (int y = 0; y < frame->h; ++y) {
      const auto* a = static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch;
      const auto* b = static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch;
      for (int x = 0; x < frame->w * 4; x += 4) {
        int worst = 0;
        // The worst channel decides, so a pixel counts once at most, and a difference of 24 still
        // passes.
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a[x + c]) - int(b[x + c])));
        if (worst > 24) ++differing;
      }
    }
    // One pixel in 500: 900 by 600 allows 1080. The cast comes first so that the product is made
    // in long.
    const long allowed = long(frame->w) * frame->h / 500;
    if (differing > allowed)
      problem = std::to_string(differing) + " pixels differ from " + golden.string() + " (allowed " +
                std::to_string(allowed) + "); the frame is at " + actual.string();
  }
  SDL_FreeSurface(expected);
  return problem;
}

}  // namespace wf::ui::testing
