#include "presentation/number_format.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace wf {
namespace {

std::atomic<bool> g_compact{false};

constexpr const char* SUFFIXES[] = {"", "k", "m", "b", "t"};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}

// Characters that keep a digit run from starting a number: it is part of a
// word, an id, a dotted number or a hex colour.
bool blocks_number(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || is_lower(c) || c == '_' || c == '.' || c == '#';
}

// Written with "{:.0f}" only after whole(), so ties never reach the printer's
// own (binary, ties-to-even) rounding; -0 prints as 0.
std::string whole_text(double rounded) {
  if (rounded == 0.0) return "0";
  return fmt::format("{:.0f}", rounded);
}

size_t digit_run(std::string_view text, size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

struct NumberToken {
  size_t end = 0;       // one past the token
  size_t core_end = 0;  // one past sign, digits and fraction
  bool suffixed = false;
};

// Matches the number alternative of the token pattern at `at`, reproducing the
// pattern's backtracking: a suffix that does not fit falls back to the bare
// number, which then only needs no digit or point after it.
bool match_number(std::string_view text, size_t at, NumberToken& token) {
  if (at > 0 && blocks_number(text[at - 1])) return false;
  size_t pos = at;
  if (text[pos] == '+' || text[pos] == '-') ++pos;
  if (pos >= text.size() || !is_digit(text[pos])) return false;
  pos = digit_run(text, pos);
  if (pos + 1 < text.size() && text[pos] == '.' && is_digit(text[pos + 1])) pos = digit_run(text, pos + 1);
  token.core_end = pos;
  auto free_after = [&](size_t end) {
    return end >= text.size() || !(is_digit(text[end]) || text[end] == '.');
  };
  if (pos < text.size()) {
    char c = text[pos];
    size_t end = 0;
    if (c == 'e' || c == 'E') {
      size_t digits = pos + 1;
      if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
      if (digits < text.size() && is_digit(text[digits])) end = digit_run(text, digits);
    } else if ((c == 'k' || c == 'm' || c == 'b' || c == 't') &&
               !(pos + 1 < text.size() && is_lower(text[pos + 1]))) {
      end = pos + 1;
    }
    if (end != 0 && free_after(end)) {
      token.end = end;
      token.suffixed = true;
      return true;
    }
  }
  if (!free_after(pos)) return false;
  token.end = pos;
  token.suffixed = false;
  return true;
}

}  // namespace

bool NumberFormat::compact() {
  return g_compact.load(std::memory_order_relaxed);
}
void NumberFormat::set_compact(bool on) {
  g_compact.store(on, std::memory_order_relaxed);
}

double NumberFormat::whole(double value) {
  return std::round(value);
}

std::string NumberFormat::number(double value) {
  if (std::isnan(value)) value = std::numeric_limits<double>::infinity();
  if (std::isinf(value)) return value > 0 ? "∞" : "\u2212∞";
  double magnitude = std::fabs(value);
  if (!compact() || whole(magnitude) < COMPACT_THRESHOLD) return whole_text(whole(value));
  int units = 1;
  double scale = 1000.0;
  while (whole(magnitude / scale) >= COMPACT_THRESHOLD) {
    ++units;
    scale *= 1000.0;
  }
  std::string text = whole_text(whole(value / scale));
  if (units < 5) return text + SUFFIXES[units];
  return text + "e" + std::to_string(3 * units);
}

std::string NumberFormat::rate(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1000.0) return number(value);
  return factor(value);
}

std::string NumberFormat::factor(double value) {
  if (std::isnan(value) || std::isinf(value)) return number(value);
  double hundredths = whole(value * 100.0);
  if (std::fabs(hundredths) >= 1e15) return number(value);
  std::string text = fmt::format("{:.2f}", hundredths / 100.0);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

std::string NumberFormat::compact_text(std::string_view text) {
  if (!compact()) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  size_t copied = 0;
  size_t pos = 0;
  NumberToken token;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '[') {
      size_t close = text.find_first_of("]\n", pos + 1);
      if (close != std::string_view::npos && text[close] == ']') {
        pos = close + 1;  // tags are copied as they are
        continue;
      }
      ++pos;
      continue;
    }
    if (!(is_digit(c) || c == '+' || c == '-') || !match_number(text, pos, token)) {
      ++pos;
      continue;
    }
    if (!token.suffixed) {
      std::string core(text.substr(pos, token.core_end - pos));
      double value = std::strtod(core.c_str(), nullptr);
      if (whole(std::fabs(value)) >= COMPACT_THRESHOLD) {
        out.append(text.substr(copied, pos - copied));
        if (c == '+') out.push_back('+');
        out.append(number(value));
        copied = token.end;
      }
    }
    pos = token.end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace wf
