/*
 * Fills a side panel with stat cards and caption-amount rows, and registers the factory of the
 * sheet that the panel's button opens. The constructor builds the containers and button at fixed
 * places; render() then refills the containers from the current record, with labels and units
 * asked of the session, so initialize() has to come before it. The button and
 * register_attributes_modal() meet only through the ATTRIBUTES_MODAL key, under which the scene
 * must be registered before a press can open it.
 */
#include "components/attributes_panel.h"

#include <memory>

#include "components/record_fields.h"
#include "components/side_panel_kit.h"
#include "components/stat_card.h"
#include "components/stat_list_panel.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "shell/scene_library.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"

namespace wf {
namespace {

// With the grid 292 wide and 8 between its columns, this leaves 174 for the caption.
constexpr float AMOUNT_WIDTH = 110;

// A stat without a label shows its own key, so a gap in the labels stays visible instead of
// leaving a blank.
std::string label_of(const Dict& labels, const std::string& stat) {
  const std::string label = fields::text(labels, stat.c_str());
  return label.empty() ? stat : label;
}

// A stat without a unit is written as plain points.
std::string amount_of(const Dict& stats, const Dict& units, const char* stat) {
  const std::string unit = fields::text(units, stat);
  return JourneyDisplay::value(fields::real(stats, stat), unit.empty() ? "points" : unit);
}

// The modal's sheet: a dimmed page under a paper frame.
class ModalSheet : public ui::Control {
 public:
  ModalSheet() : Control("Sheet") { set_mouse_filter(ui::MouseFilter::STOP); }
  // In the sheet's own coordinates; the sheet sits at the modal's origin, so these match the rects
  // of the modal's other children.
  ui::Rect frame;
  void draw(ui::Painter& painter) override {
    painter.fill_rect({0, 0, size().x, size().y}, ui::Color{16, 14, 10, 150});
    painter.fill_rect(frame, ui::palette::PAPER);
    painter.frame(frame, ui::palette::INK_SOFT, 2);
  }
};

}  // namespace

// The fixed three decimals guarantee a point in the text, so stripping zeros cannot eat into a
// whole number: 100 goes "100.000", "100.", "100". A ratio is scaled first, so 0.02 becomes
// "2.000" and ends as "+2%".
std::string attribute_yield_text(double per_point, bool ratio) {
  std::string text = wf::printf_format("%.3f", ratio ? per_point * 100 : per_point);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A tiny negative such as -0.0001 rounds to "-0.000" and is stripped to "-0"; the sign is
  // dropped here.
  if (text == "-0") text = "0";
  return "+" + text + (ratio ? "%" : "");
}

AttributesPanel::AttributesPanel() : SessionPanel("Attributes") {
  primary_ = make_child<ui::HBoxContainer>("Primary");
  primary_->set_rect({12, 8, 232, 74});
  primary_->add_constant_override("separation", 6);
  values_ = make_child<ui::GridContainer>(2, "Values");
  values_->set_rect({18, 86, 292, 155});
  // The amounts' line boxes are taller than their figures: rows overlap a little.
  values_->add_constant_override("v_separation", -5);
  values_->add_constant_override("h_separation", 8);
  more_ = make_child<ui::Button>("更多", "More");
  more_->set_rect({252, 8, 64, 74});
  more_->add_font_size_override("font_size", 18);
}

void AttributesPanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  // A second initialize() still hands the base the new session and navigator but must not connect
  // again, or one press would open the modal twice. The handler reads the navigation member when
  // pressed, not the argument of the first call.
  if (wired_) return;
  wired_ = true;
  more_->pressed.connect([this] {
    if (navigation) navigation->open_modal(ATTRIBUTES_MODAL);
  });
}

// Without a character or a session only the heading remains, plus the fixed line for agility.
std::string AttributesPanel::yields_text(Id stat, const Dict& labels, const Dict& units) const {
  std::string text = "每点" + label_of(labels, stat.str()) + "提供：";
  const Id character = fields::id(current, "character_id");
  if (!character.empty() && session)
    for (const auto& [target, amount] : session->attribute_yields(stat, character)) {
      // Targets whose amount is not a number get no line.
      if (!amount.is_number()) continue;
      const std::string name = target.text();
      text += "\n" + label_of(labels, name) +
              attribute_yield_text(amount.as_real(), fields::text(units, name.c_str()) == "ratio");
    }
  if (stat == Id("agility")) text += "\n提高暴击伤害";
  return text;
}

void AttributesPanel::render() {
  // Every render makes its cards and rows anew, so both containers are emptied first; otherwise a
  // second render would append a second set.
  ui::ImageIcons::clear(*primary_);
  ui::ImageIcons::clear(*values_);
  const Dict labels = session->stat_labels();
  const Dict units = session->stat_units();
  const Dict& stats = fields::dict(current, "stats");
  for (const char* stat : ATTRIBUTE_STATS) {
    auto* card = primary_->make_child<StatCard>(std::string("Card_") + stat);
    card->set_h_size_flags(ui::SIZE_EXPAND_FILL);
    card->configure(label_of(labels, stat), amount_of(stats, units, stat),
                    yields_text(Id(stat), labels, units), navigation);
  }
  // The grid has two columns, so each caption must be followed at once by its amount to share a
  // row with it.
  for (const char* stat : COMBAT_STATS) {
    auto* caption = values_->make_child<ui::Label>(label_of(labels, stat), std::string("Caption_") + stat);
    caption->add_font_size_override("font_size", 18);
    caption->set_h_size_flags(ui::SIZE_EXPAND_FILL);
    caption->set_vertical_alignment(ui::VAlign::CENTER);
    auto* amount =
        values_->make_child<ui::FitLabel>(amount_of(stats, units, stat), std::string("Amount_") + stat);
    amount->add_font_size_override("font_size", 24);
    amount->set_horizontal_alignment(ui::HAlign::RIGHT);
    amount->set_custom_minimum_size({AMOUNT_WIDTH, 0});
  }
}

void AttributesPanel::draw(ui::Painter& painter) {
  side_panels::draw_paper(painter, size());
}

void register_attributes_modal(SceneLibrary& scenes) {
  scenes.add(std::string(AttributesPanel::ATTRIBUTES_MODAL), [] {
    // The path starts with "Sheet", the name ModalSheet gives itself, so the two have to change
    // together.
    auto modal = std::make_unique<PanelModal>("AttributesModal", "全部属性", "Sheet/StatList");
    auto* sheet = modal->make_child<ModalSheet>();
    sheet->set_rect({0, 0, modal->size().x, modal->size().y});
    // Spans 440 to 1160 across and 40 to 840 down. The rects below keep inside it: the list ends
    // at 770, the message starts at 776 and the busy mark ends at 834.
    sheet->frame = {440, 40, 720, 800};
    // Under the title, the close button, the error line and the busy mark,
    // all inside the frame.
    modal->move_child(sheet, 0);
    modal->title_label().set_rect({460, 56, 680, 48});
    modal->close_button().set_rect({1028, 56, 112, 48});
    modal->message().set_rect({460, 776, 680, 30});
    modal->busy_mark().set_rect({460, 806, 680, 28});
    auto* stats = sheet->make_child<StatListPanel>();
    stats->set_rect({470, 120, 660, 650});
    return modal;
  });
}

}  // namespace wf
