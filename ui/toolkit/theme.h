// The look of the controls: colours, constants, font sizes, fonts and styles by
// theme type and item name. A type may name a base type: a type variation such as
// "StampSlot" (based on "Button") or a control type such as "CheckBox" finds what
// it does not set itself in its base, and so on down the chain. A control uses
// the theme set on it or on the nearest control above it, else the fallback
// theme, which has the same look but no fonts.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/font_library.h"
#include "toolkit/geometry.h"

namespace wf::ui {

class TextEngine;

struct Margins {
  float left = 0, top = 0, right = 0, bottom = 0;
  Vec2 size() const { return {left + right, top + bottom}; }
  Rect shrink(const Rect& r) const {
    return {r.x + left, r.y + top, std::max(0.f, r.w - left - right), std::max(0.f, r.h - top - bottom)};
  }
  friend bool operator==(const Margins&, const Margins&) = default;
};

// A box drawn behind a control: fill, border, cut or rounded corners, a drop
// shadow, and the room it keeps inside for the content.
struct StyleBox {
  Color fill{0, 0, 0, 0};
  Color border{0, 0, 0, 0};
  float border_width = 0;
  float corner_cut = 0;  // each corner cut straight by this much along both edges
  float corner_radius = 0;
  Color shadow{0, 0, 0, 0};
  float shadow_size = 0;
  Vec2 shadow_offset;
  Margins content;
  bool draws_nothing() const { return fill.a == 0 && (border.a == 0 || border_width <= 0) && shadow.a == 0; }
  friend bool operator==(const StyleBox&, const StyleBox&) = default;
};

// The ink-on-parchment palette of the interface.
namespace palette {
inline constexpr Color INK = Color::rgb(0x2b2418);
inline constexpr Color INK_SOFT = Color::rgb(0x524935);
inline constexpr Color PARCHMENT = Color::rgb(0xe8dfc8);
inline constexpr Color PAPER = Color::rgb(0xf4eedd);
inline constexpr Color PAPER_SHADE = Color::rgb(0xd8cbb0);
inline constexpr Color DARK = Color::rgb(0x18170f);
inline constexpr Color LIGHT_TEXT = Color::rgb(0xf5eedd);
inline constexpr Color SEAL = Color::rgb(0x982d23);
inline constexpr Color QUALITY_R = Color::rgb(0x524935);
inline constexpr Color QUALITY_SR = Color::rgb(0x4d6343);
inline constexpr Color QUALITY_SSR = Color::rgb(0x685379);
inline constexpr Color QUALITY_UR = Color::rgb(0x997135);
inline constexpr Color QUALITY_UR_PLUS = Color::rgb(0x976443);
inline constexpr Color QUALITY_EX = Color::rgb(0x7d2821);
}  // namespace palette

class Theme {
 public:
  Theme() = default;

  // The game's own look, measuring and drawing text with `text` (may be null).
  static std::shared_ptr<Theme> make_default(TextEngine* text);
  // The look without fonts, for controls under no theme.
  static const Theme& fallback();

  void set_text_engine(TextEngine* text) { text_ = text; }
  TextEngine* text_engine() const { return text_; }

  void set_base(const std::string& type, const std::string& base);
  std::string_view base_of(std::string_view type) const;

  void set_color(std::string_view type, std::string_view name, Color value);
  void set_constant(std::string_view type, std::string_view name, float value);
  void set_font_size(std::string_view type, std::string_view name, int value);
  void set_font_weight(std::string_view type, std::string_view name, FontWeight value);
  void set_style(std::string_view type, std::string_view name, const StyleBox& value);

  // Looked up from `type` through its bases; nothing when none sets it.
  std::optional<Color> color(std::string_view type, std::string_view name) const;
  std::optional<float> constant(std::string_view type, std::string_view name) const;
  std::optional<int> font_size(std::string_view type, std::string_view name) const;
  std::optional<FontWeight> font_weight(std::string_view type, std::string_view name) const;
  const StyleBox* style(std::string_view type, std::string_view name) const;

  // Bumped by every change, so controls can keep what they looked up.
  uint64_t revision() const { return revision_; }

 private:
  template <class T>
  using Table = std::map<std::string, T, std::less<>>;
  template <class T>
  const T* find(const Table<T>& table, std::string_view type, std::string_view name) const;
  template <class T>
  void put(Table<T>& table, std::string_view type, std::string_view name, T value);

  TextEngine* text_ = nullptr;
  std::map<std::string, std::string, std::less<>> bases_;
  Table<Color> colors_;
  Table<float> constants_;
  Table<int> font_sizes_;
  Table<FontWeight> font_weights_;
  Table<StyleBox> styles_;
  uint64_t revision_ = 1;
};

}  // namespace wf::ui
