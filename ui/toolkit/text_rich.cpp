/*
 * Turns plain text or bracket markup into parallel per-character arrays: code points, style
 * indices and centring flags. The parser cuts the markup at brackets and feeds text runs and tags
 * to a builder, which keeps the open bold, colour and centre state and stamps it on each character
 * as it arrives. No tree is built, so tags of different kinds may overlap, and a closing tag with
 * nothing open changes nothing.
 */
#include "toolkit/text_rich.h"

#include <algorithm>
#include <optional>

#include "toolkit/text_utf8.h"

namespace wf::ui {
namespace {

std::optional<uint32_t> parse_hex_color(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint32_t value = 0;
  for (char c : text.substr(1)) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + uint32_t(digit);
  }
  return value;
}

class RichBuilder {
 public:
  void text(std::string_view utf8) {
    scratch_.clear();
    append_utf8_decoded(utf8, scratch_);
    for (char32_t cp : scratch_) push(cp);
  }
  // The break after a centred paragraph is held back until the next character, so text that ends
  // in [/center] gains no empty line. a[center]b[/center]c becomes a, newline, b, newline, c; if a
  // newline already follows [/center], that one serves as the break.
  void push(char32_t cp) {
    if (break_pending_) {
      break_pending_ = false;
      if (cp != U'\n') push_raw(U'\n', true);
    }
    push_raw(cp, center_depth_ > 0);
  }
  void bold(bool on) { bold_depth_ = std::max(0, bold_depth_ + (on ? 1 : -1)); }
  void color(std::optional<uint32_t> value) {
    if (value)
      colors_.push_back(*value);
    else if (!colors_.empty())
      colors_.pop_back();
  }
  void center(bool on) {
    if (on) {
      if (!out_.chars.empty() && out_.chars.back() != U'\n' && !break_pending_) push_raw(U'\n', false);
      break_pending_ = false;
      ++center_depth_;
    } else if (center_depth_ > 0) {
      --center_depth_;
      break_pending_ = center_depth_ == 0;
    }
  }
  StyledText take() { return std::move(out_); }

 private:
  void push_raw(char32_t cp, bool centered) {
    TextStyle style;
    style.weight = bold_depth_ > 0 ? FontWeight::BOLD : FontWeight::REGULAR;
    if (!colors_.empty()) style.has_color = true, style.color = colors_.back();
    // Equal styles share one index, so the list grows only with distinct looks. Index 0 is the
    // default style StyledText starts with, which is why plain_text can fill its indices with
    // zeros.
    auto it = std::find(out_.styles.begin(), out_.styles.end(), style);
    if (it == out_.styles.end()) it = out_.styles.insert(out_.styles.end(), style);
    out_.chars.push_back(cp);
    out_.style.push_back(uint16_t(it - out_.styles.begin()));
    out_.centered.push_back(centered);
  }

  StyledText out_;
  std::u32string scratch_;
  std::vector<uint32_t> colors_;
  int bold_depth_ = 0;
  int center_depth_ = 0;
  bool break_pending_ = false;  // a centred paragraph ended; what follows starts a line
};

}  // namespace

StyledText plain_text(std::string_view utf8) {
  StyledText out;
  out.chars = decode_utf8(utf8);
  out.style.assign(out.chars.size(), 0);
  out.centered.assign(out.chars.size(), false);
  return out;
}

StyledText parse_rich_text(std::string_view markup) {
  RichBuilder builder;
  size_t i = 0;
  while (i < markup.size()) {
    size_t open = markup.find('[', i);
    if (open == std::string_view::npos) {
      builder.text(markup.substr(i));
      break;
    }
    builder.text(markup.substr(i, open - i));
    size_t close = markup.find(']', open);
    if (close == std::string_view::npos) {
      builder.text(markup.substr(open));
      break;
    }
    std::string_view tag = markup.substr(open + 1, close - open - 1);
    std::optional<uint32_t> color;
    if (tag == "lb") {
      builder.push(U'[');
    } else if (tag == "rb") {
      builder.push(U']');
    } else if (tag == "b" || tag == "/b") {
      builder.bold(tag == "b");
    } else if (tag == "center" || tag == "/center") {
      builder.center(tag == "center");
    } else if (tag == "/color") {
      builder.color(std::nullopt);
    } else if (tag.starts_with("color=") && (color = parse_hex_color(tag.substr(6)))) {
      builder.color(color);
    } else {
      // Not ours: the bracket is text, and the scan goes on right after it.
      builder.push(U'[');
      // Skipping only the bracket lets a tag further in be found: in [a[b]c the first try reads
      // the tag as a[b, then the next passes show a and turn bold on for c.
      i = open + 1;
      continue;
    }
    i = close + 1;
  }
  return builder.take();
}

}  // namespace wf::ui
