/*
 * Both entry points run the same left-to-right scan, so problem() accepts exactly the texts that
 * format() can turn into rich text. A stack of open roles makes tags close in reverse order:
 * nesting is allowed, crossing is an error. The error travels back as a string, empty on success,
 * and only format() turns it into a failed check.
 */
#include "presentation/narrative_markup.h"


#include <array>
#include <utility>
#include <vector>

#include "platform/check.h"

namespace wf {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> ROLE_COLORS{{
    {"item", "#8b5c16"},
    {"relic", "#685379"},
    {"danger", "#982d23"},
    {"reward", "#386747"},
}};

struct Tag {
  size_t length = 0;  // 0: no tag here
  bool closing = false;
  int role = 0;
};

// Expects a '[' at `at` and yields the length of the whole tag, brackets included: "[/item]" gives
// 2 + 4 + 1 = 7, closing, role 0. A name must be followed directly by ']', so "[items]" is no tag.
Tag tag_at(std::string_view text, size_t at) {
  size_t pos = at + 1;
  bool closing = pos < text.size() && text[pos] == '/';
  if (closing) ++pos;
  for (int role = 0; role < static_cast<int>(ROLE_COLORS.size()); ++role) {
    std::string_view name = ROLE_COLORS[role].first;
    if (text.compare(pos, name.size(), name) == 0 && pos + name.size() < text.size() &&
        text[pos + name.size()] == ']')
      return {pos + name.size() + 1 - at, closing, role};
  }
  return {};
}

// One pass for both format() and problem(): writes into out when given.
std::string convert(std::string_view source, std::string* out) {
  std::vector<int> open;
  size_t pos = 0;
  while (pos < source.size()) {
    size_t bracket = source.find('[', pos);
    if (bracket == std::string_view::npos) break;
    if (out) out->append(source.substr(pos, bracket - pos));
    Tag tag = tag_at(source, bracket);
    // Only the opening bracket is replaced: "[x]" becomes "[lb]x]".
    if (tag.length == 0) {
      if (out) out->append("[lb]");
      pos = bracket + 1;
      continue;
    }
    if (tag.closing) {
      if (open.empty() || open.back() != tag.role)
        return wf::printf_format("Mismatched narrative markup: %s", source.substr(bracket, tag.length));
      open.pop_back();
      if (out) out->append("[/color]");
    } else {
      open.push_back(tag.role);
      if (out) out->append(wf::printf_format("[color=%s]", ROLE_COLORS[tag.role].second));
    }
    pos = bracket + tag.length;
  }
  if (out && pos < source.size()) out->append(source.substr(pos));
  // An empty stack at the end means that each opened role was closed.
  if (!open.empty()) return wf::printf_format("Unclosed narrative markup: %s", source);
  return {};
}

}  // namespace

std::string NarrativeMarkup::format(std::string_view source) {
  std::string out;
  out.reserve(source.size() + 32);
  std::string error = convert(source, &out);
  WF_CHECK(error.empty(), "%s", error);
  return out;
}

std::string NarrativeMarkup::problem(std::string_view source) {
  return convert(source, nullptr);
}

std::string_view NarrativeMarkup::role_color(std::string_view role) {
  for (const auto& [name, color] : ROLE_COLORS)
    if (name == role) return color;
  return {};
}

}  // namespace wf
