/*
 * Builds the card once in the constructor, as a printed face, an owned stamp and a tint layer, and
 * lets configure refill the same parts for another talent. The art and tint layers read the card's
 * fields when they paint, so a change is stored first and a redraw asked for after. Pointer and
 * focus signals end in set_lifted, and place then moves print and stamp together. Effect text
 * passes through the helpers at the top, which keep counters and quoted names on one line.
 */
#include "components/talent_card.h"

#include <algorithm>

#include "components/icon_slot.h"
#include "components/paint_layer.h"
#include "components/quality_seal.h"
#include "components/recipe_formulas.h"
#include "components/record_fields.h"
#include "presentation/journey_display.h"
#include "presentation/number_format.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/container.h"
#include "toolkit/fit_label.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/text_utf8.h"

namespace wf {
namespace {

using ui::Painter;
using ui::Vec2;

constexpr float ART_HEIGHT = 150;
constexpr float ART_MAX = 132;
constexpr Vec2 STAMP_SIZE{92, 40};

// Goes down the whole subtree, through nodes that are not controls too, but leaves the given node
// as it was. The card itself can therefore still be pressed through what is printed on it.
void ignore_pointer(ui::Node& node) {
  for (const std::unique_ptr<ui::Node>& child : node.children()) {
    if (auto* control = dynamic_cast<ui::Control*>(child.get()))
      control->set_mouse_filter(ui::MouseFilter::IGNORE);
    ignore_pointer(*child);
  }
}

// A progress counter such as "[迷失：3/7]": digits and a slash in brackets,
// which no markup tag has.
bool is_counter(std::u32string_view inside) {
  const bool digit = inside.find_first_of(U"0123456789") != std::u32string_view::npos;
  const size_t slash = inside.find(U'/');
  // The inside of a closing tag such as /h1 has a digit and a slash too, but its slash comes
  // first, so slash > 0 turns it away; an equals sign marks a tag with a value. In 迷失：3/7 the
  // slash is at index 4 and the span passes.
  return digit && slash != std::u32string_view::npos && slash > 0 && inside.find(U'=') == inside.npos &&
         inside.find(U'\n') == inside.npos;
}

// A name in corner brackets such as "「兽韧」": short, on one line.
bool is_name(std::u32string_view inside) {
  // Counted in code points, so a Chinese character is one. A longer quotation stays breakable,
  // since joined up it could be wider than the card.
  constexpr size_t LONGEST = 12;
  return !inside.empty() && inside.size() <= LONGEST && inside.find(U'\n') == inside.npos;
}

// Where the span that opens at `at` closes, when it is a counter or a name
// that must stay on one line; npos otherwise.
size_t kept_span_end(std::u32string_view chars, size_t at) {
  const char32_t open = chars[at];
  if (open != U'[' && open != U'\u300c') return std::u32string_view::npos;
  const size_t close = chars.find(open == U'[' ? U']' : U'\u300d', at);
  if (close == std::u32string_view::npos) return close;
  const std::u32string_view inside = chars.substr(at + 1, close - at - 1);
  return (open == U'[' ? is_counter(inside) : is_name(inside)) ? close : std::u32string_view::npos;
}

// Word joiners inside each counter and each quoted name, so that a narrow
// card breaks the line before it and never between a count and its goal or
// within a name.
std::string counters_kept_whole(const std::string& text) {
  static constexpr char32_t JOINER = U'\u2060';
  const std::u32string chars = ui::decode_utf8(text);
  std::u32string out;
  size_t i = 0;
  while (i < chars.size()) {
    const size_t close = kept_span_end(chars, i);
    if (close == std::u32string::npos) {
      out += chars[i++];
      continue;
    }
    for (size_t k = i; k <= close; ++k) {
      out += chars[k];
      // No joiner follows the closing mark, so the line may still break after the span. The four
      // characters of 「兽韧」 come out as seven.
      if (k < close) out += JOINER;
    }
    i = close + 1;
  }
  return ui::encode_utf8(out);
}

std::string joined_effects(const Dict& details) {
  std::string text;
  for (const Value& line : fields::array(details, "effects")) {
    if (!line.is_string()) continue;
    if (!text.empty()) text += "\n";
    text += line.as_string();
  }
  // The text is compacted first, while no joiner stands between the digits of a number.
  return counters_kept_whole(NumberFormat::compact_text(text));
}

}  // namespace

TalentCard::TalentCard(std::string name) : BaseButton(std::move(name)) {
  print_ = make_child<ui::PanelContainer>("Print");
  print_->set_theme_type_variation("TalentPrint");
  auto* face = print_->make_child<ui::VBoxContainer>("Face");
  face->add_constant_override("separation", 8);
  quality_ = face->make_child<QualitySeal>("Quality");
  quality_->add_font_size_override("font_size", 20);
  quality_->set_theme_type_variation("HeaderLabel");
  name_ = face->make_child<ui::FitLabel>("", "Name");
  name_->set_theme_type_variation("HeaderLabel");
  name_->add_font_size_override("font_size", 30);
  name_->set_horizontal_alignment(ui::HAlign::CENTER);
  face->make_child<PaintLayer>(
          "Rule",
          [](Painter& p, Vec2 size) {
            const float y = size.y / 2;
            p.line({size.x * 0.12f, y - 2}, {size.x * 0.88f, y - 2}, ui::palette::INK_SOFT.with_alpha(150),
                   1);
            p.line({size.x * 0.2f, y + 2}, {size.x * 0.8f, y + 2}, ui::palette::INK_SOFT.with_alpha(90), 1);
          })
      ->set_custom_minimum_size({0, 8});
  // Without a picture the space stays blank. On a layer of 200 by 150 the side is 132 and the
  // picture is placed at 34, 9.
  art_ = face->make_child<PaintLayer>("Art", [this](Painter& p, Vec2 size) {
    if (!picture_) return;
    const float side = std::min({ART_MAX, size.x, size.y});
    p.texture(picture_, {(size.x - side) / 2, (size.y - side) / 2, side, side});
  });
  art_->set_custom_minimum_size({0, ART_HEIGHT});
  tags_ = face->make_child<ui::Label>("", "Tags");
  tags_->set_theme_type_variation("CaptionLabel");
  tags_->set_horizontal_alignment(ui::HAlign::CENTER);
  tags_->set_overrun(ui::TextOverrun::ELLIPSIS);
  effects_ = face->make_child<ui::FitRichText>("", "Effects");
  effects_->set_default_font_size(20);
  effects_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  recipes_ = face->make_child<RecipeFormulas>("Recipes");

  owned_ = make_child<PaintLayer>("Owned", [](Painter& p, Vec2 size) {
    p.fill_rect({0, 0, size.x, size.y}, ui::palette::PAPER.with_alpha(230));
    p.frame({0, 0, size.x, size.y}, ui::palette::SEAL, 2);
    p.frame({4, 4, size.x - 8, size.y - 8}, ui::palette::SEAL.with_alpha(140), 1);
  });
  auto* stamp = owned_->make_child<ui::Label>("已拥有", "Text");
  stamp->set_rect({0, 0, STAMP_SIZE.x, STAMP_SIZE.y});
  stamp->set_horizontal_alignment(ui::HAlign::CENTER);
  stamp->set_vertical_alignment(ui::VAlign::CENTER);
  stamp->add_font_size_override("font_size", 20);
  stamp->add_color_override("font_color", ui::palette::SEAL);
  owned_->set_visible(false);
  // This layer keeps the card's own rectangle while the print may stand 10 above it, so the
  // painted area starts at the print's top: -10 when lifted, 0 at rest. It is made last, to
  // multiply both print and stamp.
  tint_layer_ = make_child<PaintLayer>("Tint", [this](Painter& p, Vec2 size) {
    if (tint_) p.multiply_rect({0, std::min(0.f, print_->position().y), size.x, size.y}, *tint_);
  });
}

// connected_ keeps the signals from being connected twice if the card enters again. Pointer and
// focus each hold the card up: when one leaves, it drops only if the other is absent too.
void TalentCard::on_enter() {
  BaseButton::on_enter();
  ignore_pointer(*this);
  if (!connected_) {
    connected_ = true;
    mouse_entered.connect([this] { set_lifted(true); });
    focus_entered.connect([this] { set_lifted(true); });
    mouse_exited.connect([this] { set_lifted(has_focus()); });
    focus_exited.connect([this] { set_lifted(is_hovered()); });
  }
  place();
}

void TalentCard::on_resized() {
  BaseButton::on_resized();
  place();
}

void TalentCard::set_lifted(bool on) {
  if (on == lifted_) return;
  lifted_ = on;
  place();
}

void TalentCard::place() {
  const float lift = lifted_ ? LIFT : 0;
  print_->set_rect({0, lift, size().x, size().y});
  const char* look = lifted_ ? "panel_lifted" : "panel";
  if (const ui::StyleBox* style = theme().style("TalentPrint", look))
    print_->add_style_override("panel", *style);
  // Shares the lift, so the stamp stays fixed to the print. On a card 300 wide it starts at x 194,
  // and at y 14 or, lifted, 4.
  owned_->set_rect({size().x - STAMP_SIZE.x - 14, lift + 14, STAMP_SIZE.x, STAMP_SIZE.y});
  tint_layer_->set_rect({0, 0, size().x, size().y});
  queue_redraw();
}

// Sets each part anew, so one card can show talent after talent. The picture is stored before the
// art layer is told to redraw, and the recipe states come from the session by id, not from
// details.
void TalentCard::configure(const Dict& details, GameSession& session, ScreenNavigator* navigation,
                           bool owned) {
  name_->set_text(fields::text(details, "name"));
  quality_->show(QualitySeal::of_talent(fields::whole(details, "quality")));
  picture_ = IconSlot::picture_of(navigation, details);
  art_->queue_redraw();
  tags_->set_text(JourneyDisplay::tag_text(fields::array(details, "tags")));
  effects_->set_text(joined_effects(details));
  recipes_->configure(session.combination_status(Id(fields::text(details, "id"))));
  owned_->set_visible(owned);
  set_disabled(owned);
}

void TalentCard::set_tint(std::optional<ui::Color> tint) {
  if (tint == tint_) return;
  tint_ = tint;
  tint_layer_->queue_redraw();
}

// Defined here because the header only declares QualitySeal, and turning it into a Label needs the
// full class.
ui::Label& TalentCard::quality_label() const {
  return *quality_;
}


}  // namespace wf
