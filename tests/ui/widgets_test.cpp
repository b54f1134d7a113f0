/*
 * Puts each widget into a ThemedWindow, sends it pointer and key events or sets its properties,
 * and checks the signals, values and sizes that result. Events go through the window's input
 * rather than to the widget's handlers, so hit areas, disabled parents and focus take part. Text
 * tests work out most expected sizes from the window's own measuring with the widget's font key
 * instead of fixed pixel widths. Fitting and freeing wait for the end of a frame, so those tests
 * call w.frame() before they look again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "headless.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/label.h"
#include "toolkit/message_box.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/slider.h"
#include "toolkit/tab_bar.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_utf8.h"

namespace wf::ui {
namespace {

using testing::ThemedWindow;
using Kind = InputEvent::Kind;
using Mode = BaseButton::DrawMode;

// Joins the code points of the glyphs actually placed, so a cut label gives its shortened text
// with the ellipsis, not the text it was set to.
std::string shown_text(const TextLayout& layout) {
  std::u32string chars;
  for (const PlacedGlyph& g : layout.glyphs) chars += g.cp;
  return encode_utf8(chars);
}

TEST(ButtonWidget, PressesOnAReleaseOverItAndShowsItsStates) {
  ThemedWindow w;
  auto* button = w.canvas().make_child<Button>("出发");
  button->set_rect({100, 100, 200, 60});
  int presses = 0;
  button->pressed.connect([&] { ++presses; });

  EXPECT_EQ(button->draw_mode(), Mode::NORMAL);
  w.pointer(Kind::POINTER_MOTION, {150, 120});
  EXPECT_EQ(button->draw_mode(), Mode::HOVER);
  w.pointer(Kind::POINTER_PRESS, {150, 120});
  EXPECT_EQ(button->draw_mode(), Mode::PRESSED);
  EXPECT_EQ(presses, 0);  // not yet: a press acts on its release
  w.pointer(Kind::POINTER_RELEASE, {150, 120});
  EXPECT_EQ(presses, 1);

  struct Release {
    Vec2 at;
    bool cancelled;
  };
  // The button spans x 100 to 300. One release is inside but cancelled, the other outside at x
  // 400; both follow a press that landed, so the release alone withholds the signal.
  for (Release r : {Release{{150, 120}, true}, Release{{400, 120}, false}}) {
    w.pointer(Kind::POINTER_PRESS, {150, 120});
    w.pointer(Kind::POINTER_RELEASE, r.at, r.cancelled);
  }
  EXPECT_EQ(presses, 1);  // neither a cancelled release nor one outside presses

  // Disabled from above: the look and the refusal come with the parent.
  button->set_disabled(false);
  // The button's own flag is off, so the disabled look and the ignored click can only come from
  // the canvas.
  w.canvas().set_disabled(true);
  EXPECT_EQ(button->draw_mode(), Mode::DISABLED);
  w.click({150, 120});
  EXPECT_EQ(presses, 1);
  w.canvas().set_disabled(false);
  w.click({150, 120});
  EXPECT_EQ(presses, 2);

  // The accept key presses the button that has the focus.
  w.loop->input().grab_focus(button);
  EXPECT_TRUE(button->has_focus());
  // The event carries no position: focus decides who gets it. Accept acts on the key's press,
  // without waiting for a release as the pointer does.
  InputEvent accept;
  accept.kind = Kind::KEY;
  accept.pressed = true;
  accept.action = "accept";
  w.loop->input().dispatch(accept);
  EXPECT_EQ(presses, 3);
}

TEST(ButtonWidget, TogglesAndExclusiveGroups) {
  ThemedWindow w;
  auto group = std::make_shared<ButtonGroup>();
  std::vector<Button*> buttons;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    auto* b = w.canvas().make_child<Button>(std::string(1, char('a' + i)));
    b->set_rect({100.f + 120 * float(i), 100, 100, 50});
    // Joining a group turns toggle mode on; nothing else here sets it, and the check after the
    // loop relies on that.
    b->set_button_group(group);
    b->toggled.connect(
        [&log, i](bool on) { log.push_back(std::string(1, char('a' + i)) + (on ? "+" : "-")); });
    buttons.push_back(b);
  }
  BaseButton* reported = nullptr;
  group->changed.connect([&](BaseButton* on) { reported = on; });
  EXPECT_TRUE(buttons[0]->toggle_mode());
  EXPECT_EQ(group->pressed_button(), nullptr);

  // The buttons start at x 100, 220 and 340, so these clicks hit the first and the second. The log
  // fixes the order: the old one reports off before the new one reports on.
  w.click({150, 120});
  w.click({270, 120});
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
  EXPECT_EQ(group->pressed_button(), buttons[1]);
  EXPECT_EQ(reported, buttons[1]);
  EXPECT_EQ(buttons[1]->draw_mode(), Mode::PRESSED);
  w.click({270, 120});  // pressing the one that is on keeps it on
  EXPECT_TRUE(buttons[1]->is_pressed());
  group->set_allow_unpress(true);
  w.click({270, 120});
  EXPECT_EQ(group->pressed_button(), nullptr);

  // A lone toggle flips; a tick box is one.
  auto* tick = w.canvas().make_child<CheckBox>("自动战斗");
  tick->set_rect({100, 300, 240, 40});
  w.click({120, 320});
  EXPECT_TRUE(tick->is_pressed());
  w.click({120, 320});
  EXPECT_FALSE(tick->is_pressed());
}

TEST(ButtonWidget, MeasuresItsTextAndIconInsideItsStyle) {
  ThemedWindow w;
  auto* button = w.canvas().make_child<Button>("出发");
  const Margins m = button->theme_style("normal").content;
  const int text_width = w.text.line_width("出发", button->font_key());
  EXPECT_FLOAT_EQ(button->minimum_size().x, float(text_width) + m.left + m.right);
  // The variation must reach both the font key and the colour, so text measured from now on uses
  // the bold weight.
  button->set_theme_type_variation("SealButton");
  EXPECT_EQ(button->font_key().weight, FontWeight::BOLD);
  EXPECT_EQ(button->current_font_color(), palette::LIGHT_TEXT);
}

TEST(SliderWidget, ClampsSnapsAndFollowsPressDragAndWheel) {
  ThemedWindow w;
  auto* slider = w.canvas().make_child<Slider>();
  slider->set_rect({100, 100, 424, 30});  // grabber radius 12: 400 of travel
  slider->set_range(0, 100);
  slider->set_step(5);
  std::vector<double> seen;
  slider->value_changed.connect([&](double v) { seen.push_back(v); });

  // 42 snaps to the nearest multiple of 5, 1e9 is clamped to 100 and NAN leaves the value alone.
  // Only two of the four calls change anything, so seen holds two entries.
  slider->set_value(42);
  EXPECT_EQ(slider->value(), 40);
  slider->set_value(1e9);
  EXPECT_EQ(slider->value(), 100);
  slider->set_value(NAN);
  EXPECT_EQ(slider->value(), 100);
  slider->set_value(100);  // unchanged: not told again
  EXPECT_EQ(seen, (std::vector<double>{40, 100}));

  // The travel runs from x 112 to 512: (212 - 112) / 400 = 0.25 gives 25, and x 412 gives 75. At x
  // 0 the fraction is negative and clamps to 0; the pointer has left the slider, but the drag
  // keeps following it until the release.
  w.pointer(Kind::POINTER_PRESS, {112 + 100, 115});  // a quarter of the travel
  EXPECT_EQ(slider->value(), 25);
  EXPECT_TRUE(slider->is_dragging());
  w.pointer(Kind::POINTER_MOTION, {112 + 300, 115});
  EXPECT_EQ(slider->value(), 75);
  w.pointer(Kind::POINTER_MOTION, {0, 115});  // held past the end
  EXPECT_EQ(slider->value(), 0);
  bool changed = false;
  slider->drag_ended.connect([&](bool c) { changed = c; });
  w.pointer(Kind::POINTER_RELEASE, {0, 115});
  EXPECT_TRUE(changed);

  InputEvent wheel;
  wheel.kind = Kind::POINTER_WHEEL;
  wheel.position = {200, 115};
  // The wheel moves by whole steps: 0 + 2 x 5 = 10.
  wheel.wheel = {0, 2};
  w.loop->input().dispatch(wheel);
  EXPECT_EQ(slider->value(), 10);

  slider->set_disabled(true);
  w.pointer(Kind::POINTER_PRESS, {112 + 400, 115});
  EXPECT_EQ(slider->value(), 10);
}

TEST(TabBarWidget, APressOnAnEnabledTabMakesItCurrent) {
  ThemedWindow w;
  auto* tabs = w.canvas().make_child<TabBar>();
  for (const char* title : {"行囊", "天赋", "装备"}) tabs->add_tab(title);
  tabs->set_rect({0, 0, 600, 50});
  tabs->set_tab_disabled(2, true);
  std::vector<int> changes;
  tabs->tab_changed.connect([&](int t) { changes.push_back(t); });
  EXPECT_EQ(tabs->current_tab(), 0);

  auto centre_of = [&](int t) {
    Rect r = tabs->tab_rect(t);
    return Vec2{r.x + r.w / 2, r.y + r.h / 2};
  };
  EXPECT_LT(tabs->tab_rect(0).right(), tabs->tab_rect(1).x);
  w.click(centre_of(1));
  w.click(centre_of(1));  // already current
  w.click(centre_of(2));  // disabled
  // Three tabs make 0 to 2 the valid range, so 7 is ignored and, like the repeated and the
  // disabled click, sends no signal.
  tabs->set_current_tab(7);
  EXPECT_EQ(changes, (std::vector<int>{1}));
  EXPECT_EQ(tabs->current_tab(), 1);
}

TEST(LabelWidget, CutsWithAnEllipsisAndMeasuresItsText) {
  ThemedWindow w;
  auto* label = w.canvas().make_child<Label>("一二三四五六七八九十");
  const FontKey key = label->font_key();
  const int glyph = w.text.line_width("一", key);
  EXPECT_FLOAT_EQ(label->minimum_size().x, float(10 * glyph));  // as wide as its text

  label->set_overrun(TextOverrun::ELLIPSIS);
  EXPECT_FLOAT_EQ(label->minimum_size().x, 0.f);  // it may be narrower now
  label->set_size({float(5 * glyph), 40});
  std::shared_ptr<const TextLayout> shown = label->layout();
  EXPECT_TRUE(label->is_cut());
  EXPECT_LE(shown->width(), 5 * glyph);
  const std::u32string chars = decode_utf8(shown_text(*shown));
  EXPECT_EQ(chars.back(), U'…');
  // The five glyph widths must hold the ellipsis too, so only the first three characters are asked
  // for.
  EXPECT_EQ(chars.substr(0, 3), U"一二三");
  label->set_size({float(11 * glyph), 40});
  EXPECT_FALSE(label->is_cut());

  // Wrapped, at most two lines: the second ends in the ellipsis.
  label->set_autowrap(true);
  label->set_max_lines(2);
  // At four glyphs a line, ten characters need three lines (4 + 4 + 2), one more than allowed, so
  // the second is cut.
  label->set_size({float(4 * glyph), 100});
  shown = label->layout();
  ASSERT_EQ(shown->lines.size(), 2u);
  EXPECT_EQ(decode_utf8(shown_text(*shown)).back(), U'…');
  EXPECT_FLOAT_EQ(label->minimum_size().y, float(2 * w.text.line_height(key)));

  // Centred lines keep their room on both sides.
  auto* centred = w.canvas().make_child<Label>("一二");
  centred->set_horizontal_alignment(HAlign::CENTER);
  centred->set_size({float(6 * glyph), 40});
  // Six glyph widths less two of text leave four, half of them before the line.
  EXPECT_EQ(centred->layout()->lines[0].offset, 2 * glyph);
}

TEST(LabelWidget, ABoldFontKeyHoldsForPlainText) {
  ThemedWindow w;
  auto* label = w.canvas().make_child<Label>("粗体字");
  label->set_theme_type_variation("HeaderLabel");
  ASSERT_EQ(label->font_key().weight, FontWeight::BOLD);
  label->set_size({400, 60});
  const TextLayout& shown = *label->layout();
  FontKey bold = label->font_key();
  EXPECT_EQ(shown.glyphs[0].glyph.fill, testing::shared_fonts().font(bold));
  bold.weight = FontWeight::REGULAR;
  // Shows that the two weights give different fonts; otherwise the check above could pass with one
  // font for both.
  EXPECT_NE(shown.glyphs[0].glyph.fill, testing::shared_fonts().font(bold));
}

TEST(FitLabelWidget, ScalesItsTextDownToItsWidthOnly) {
  ThemedWindow w;
  auto* fit = w.canvas().make_child<FitLabel>("1235k");
  const float natural = float(w.text.layout("1235k", fit->font_key())->width());
  struct Case {
    float width, factor;
  };
  // The factor is the given width over the natural one, capped at 1: triple room still gives 1,
  // half gives 0.5.
  for (Case c : {Case{natural * 3, 1}, Case{natural, 1}, Case{natural / 2, 0.5f}}) {
    fit->set_size({c.width, 30});
    EXPECT_NEAR(fit->fit_factor(), c.factor, 1e-4) << c.width;
  }
  EXPECT_EQ(fit->minimum_size().x, 0);
  EXPECT_EQ(fit->mouse_filter(), MouseFilter::IGNORE);
}

TEST(FitRichTextWidget, LowersItsFontUntilTheContentFitsOnce) {
  ThemedWindow w;
  auto* box = w.canvas().make_child<FitRichText>("[b]短[/b]");
  box->set_size({300, 200});
  w.frame();
  EXPECT_EQ(box->font_size(), 22);  // room enough

  std::string page;
  for (int i = 0; i < 12; ++i) page += testing::PARAGRAPH;
  box->set_text(page);
  EXPECT_TRUE(box->fit_pending());  // at the end of the frame
  w.frame();
  const int fitted = box->font_size();
  EXPECT_LT(fitted, 22);
  EXPECT_LE(box->content_height(), 200);
  box->set_font_size(fitted + 1);
  EXPECT_GT(box->content_height(), 200);  // one step larger would not fit

  // A size set by hand shows whether a fit ran: neither text nor box has changed since the last
  // one, so 30 stays even though the page overflows at it.
  box->set_font_size(30);
  box->request_fit();  // same text, same size: no fit again
  EXPECT_FALSE(box->fit_pending());
  EXPECT_EQ(box->font_size(), 30);
  // A new box size does schedule a fit, and the search stops at 1 even if the content is still too
  // large.
  box->set_size({4, 4});  // nothing fits: down to 1
  w.frame();
  EXPECT_EQ(box->font_size(), 1);
}

TEST(MessageBoxWidget, CentresItselfAndGoesOnConfirmWithoutBlockingThePage) {
  ThemedWindow w;
  auto* page_button = w.canvas().make_child<Button>("页面");
  page_button->set_rect({10, 10, 120, 50});
  int page_presses = 0;
  page_button->pressed.connect([&] { ++page_presses; });
  auto* box = w.canvas().make_child<MessageBox>("临时存档", "无法更新临时存档：磁盘已满");
  int confirmed = 0;
  box->confirmed.connect([&] { ++confirmed; });
  w.frame();
  w.frame();
  const Rect r = box->rect();
  EXPECT_NEAR(r.x + r.w / 2, 800, 1);
  EXPECT_NEAR(r.y + r.h / 2, 450, 1);
  EXPECT_GE(r.w, MessageBox::TEXT_WIDTH);

  w.click({70, 35});  // the page beside it still takes input
  EXPECT_EQ(page_presses, 1);
  // The confirm button's place comes from the box's layout, so its rectangle is read after the
  // frames above have run.
  const Rect b = box->confirm_button()->global_rect();
  w.click({b.x + b.w / 2, b.y + b.h / 2});
  EXPECT_EQ(confirmed, 1);
  // Confirming only queues the box for deletion, so a handle can still be taken here.
  WeakRef<Node> handle = box->ref();
  EXPECT_TRUE(handle);  // freed at the end of the frame
  w.frame();
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace wf::ui
