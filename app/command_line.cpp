/*
 * Turns the arguments into one CommandLine, reading left to right and ending at the first help,
 * version or refusal. Both options that take a value rely on the same strict number reader, and
 * each adds its own range. A refusal starts from a fresh CommandLine, so it carries none of the
 * values read before it.
 */
#include "command_line.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/build_identity.h"

namespace wf {

namespace {

// Beyond these a window cannot be made on any display we know of, and below
// them nothing on the canvas can be read.
constexpr int MIN_SIDE = 160;
constexpr int MAX_SIDE = 8192;
constexpr uint64_t MAX_FRAMES = 100000000;

// The whole text must be the number: "12abc" and "-3" are refused.
bool read_number(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  // A leading space or plus sign is not skipped, and a number beyond 64 bits comes back as an
  // error.
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
  return err == std::errc() && end == text.data() + text.size();
}

bool read_size(std::string_view text, int& width, int& height) {
  // Splits at the first x: "1600x900x2" leaves "900x2" for the height, which is refused.
  size_t x = text.find('x');
  uint64_t w = 0, h = 0;
  if (x == std::string_view::npos || !read_number(text.substr(0, x), w) ||
      !read_number(text.substr(x + 1), h))
    return false;
  // Checked while still 64 bits wide, so a huge number cannot wrap into the range when cast to
  // int.
  if (w < MIN_SIDE || w > MAX_SIDE || h < MIN_SIDE || h > MAX_SIDE) return false;
  width = int(w);
  height = int(h);
  return true;
}

CommandLine refuse(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::REFUSE;
  line.refusal = std::move(message);
  return line;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      line.action = CommandLine::Action::HELP;
      return line;
    }
    if (option == "--version") {
      line.action = CommandLine::Action::VERSION;
      return line;
    }
    if (option != "--frames" && option != "--size") return refuse("未知的选项：" + std::string(option));
    if (i + 1 >= argc) return refuse(std::string(option) + " 后面缺少取值");
    // Takes the next argument whatever it looks like: "--frames --help" is refused as a bad number
    // and shows no help. A repeated option overwrites its earlier value.
    std::string_view value = argv[++i];
    if (option == "--frames") {
      // Zero is refused because max_frames uses it for no limit.
      if (!read_number(value, line.max_frames) || line.max_frames == 0 || line.max_frames > MAX_FRAMES)
        return refuse("--frames 的取值应是 1 到 " + std::to_string(MAX_FRAMES) + " 之间的整数，而不是“" +
                      std::string(value) + "”");
    } else if (!read_size(value, line.width, line.height)) {
      return refuse("--size 的取值应写作“宽x高”，每边 " + std::to_string(MIN_SIDE) + " 到 " +
                    std::to_string(MAX_SIDE) + " 像素，而不是“" + std::string(value) + "”");
    }
  }
  return line;
}

std::string usage_text(const std::string& program) {
  return "用法：" + program +
         " [选项]\n"
         "\n"
         "选项：\n"
         "  --frames N    只显示 N 帧画面后退出（用于检查）\n"
         "  --size 宽x高  窗口的大小，例如 1600x900；不写时按屏幕决定\n"
         "  --version     显示版本后退出\n"
         "  -h, --help    显示本说明后退出\n";
}

std::string version_text() {
  return std::string("Wayfarer ") + WF_VERSION + "（构建 " + std::string(BUILD_IDENTITY).substr(0, 12) +
         "）\n";
}

}  // namespace wf
