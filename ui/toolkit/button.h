// A button with a text and an optional icon on the theme's state styles
// ("normal", "hover", "pressed", "disabled", and "focus" over them while it has
// the focus) and state colours ("font_color", "font_hover_color",
// "font_pressed_color", "font_disabled_color"); type "Button". A text wider than
// the button ends in "…". With toggle mode it is a toggle.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "toolkit/base_button.h"
#include "toolkit/font_library.h"
#include "toolkit/label.h"

namespace wf::ui {

struct TextLayout;

class Button : public BaseButton {
 public:
  explicit Button(std::string text = {}, std::string name = "Button");

  void set_text(std::string text);
  const std::string& text() const { return text_; }
  // Not owned: textures come from the image cache. Drawn at `size` (its own by default).
  void set_icon(SDL_Texture* icon, Vec2 size = {});
  SDL_Texture* icon() const { return icon_; }
  void set_text_alignment(HAlign alignment);

  std::string_view theme_type() const override { return "Button"; }
  Vec2 content_minimum_size() const override;
  void draw(Painter& painter) override;

  FontKey font_key() const;
  // The state style and text colour in force now.
  StyleBox current_style() const;
  Color current_font_color() const;

 protected:
  std::shared_ptr<const TextLayout> text_layout() const;
  Vec2 icon_size() const;

 private:
  std::string text_;
  SDL_Texture* icon_ = nullptr;
  Vec2 icon_size_;
  HAlign alignment_ = HAlign::CENTER;
};

// A tick box: a toggle drawn as a box ("box_fill", "box_color", "check_size")
// with a tick ("check_color") before its text; type "CheckBox".
class CheckBox : public Button {
 public:
  explicit CheckBox(std::string text = {}, std::string name = "CheckBox");
  std::string_view theme_type() const override { return "CheckBox"; }
  std::string_view theme_base_type() const override { return "Button"; }
  Vec2 content_minimum_size() const override;
  void draw(Painter& painter) override;
};

}  // namespace wf::ui
