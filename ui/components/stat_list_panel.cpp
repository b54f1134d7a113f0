/*
 * Fills a two-column grid with one page of stats, a caption and an amount for each. The buttons go
 * through turn, which moves page and calls render; render reads labels and units from the session
 * and values from the current snapshot, brings page back into range and rebuilds the grid. A stat
 * that also has a rate entry is worded by scaled_text, the others as plain values.
 */
#include "components/stat_list_panel.h"

#include <cmath>
#include <string>

#include "components/record_fields.h"
#include "components/side_panel_kit.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "presentation/number_format.h"
#include "session/game_session.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {
namespace {

// A stat that scales what passes through it (a gain, a cost, a price) holds
// on its own base of 0 only its flat part: it reads as the share it keeps,
// and the flat part beside when it has one.
std::string scaled_text(double on_one, double on_zero, const std::string& unit) {
  // Infinity minus infinity is NaN, so the share is not worked out unless both figures are finite.
  if (!std::isfinite(on_one) || !std::isfinite(on_zero)) return JourneyDisplay::value(on_zero, unit);
  // A stat giving 6.2 on a base of 1 and 5 on a base of 0 keeps a share of 1.2, shown as 120% with
  // the flat 5 beside it.
  const double share = on_one - on_zero;
  // When nothing of the base passes through, the flat part is the whole stat and stands alone.
  // With both at zero the text goes on to read as a zero share.
  if (share == 0 && on_zero != 0) return JourneyDisplay::value(on_zero, unit);
  std::string text = NumberFormat::rate(share * 100.0) + "%";
  // A flat part too small to count in hundredths is left out. A positive one gets its plus here,
  // and the unit "points" is swapped for "rate".
  if (NumberFormat::whole(on_zero * 100.0) != 0)
    text += (on_zero > 0 ? " +" : " ") + JourneyDisplay::value(on_zero, unit == "points" ? "rate" : unit);
  return text;
}

}  // namespace

StatListPanel::StatListPanel() : SessionPanel("StatList") {
  stats_ = make_child<ui::GridContainer>(2, "Stats");
  stats_->set_rect({20, 0, 620, 580});
  stats_->add_constant_override("v_separation", 2);
  stats_->add_constant_override("h_separation", 16);
  previous_ = make_child<ui::Button>("上一页", "Previous");
  previous_->set_rect({20, 600, 140, 48});
  page_label_ = make_child<ui::Label>("", "Page");
  page_label_->set_rect({180, 600, 300, 48});
  page_label_->set_horizontal_alignment(ui::HAlign::CENTER);
  page_label_->set_vertical_alignment(ui::VAlign::CENTER);
  next_ = make_child<ui::Button>("下一页", "Next");
  next_->set_rect({500, 600, 140, 48});
}

void StatListPanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  // Connecting again on a second initialize would make one press turn two pages.
  if (wired_) return;
  wired_ = true;
  previous_->pressed.connect([this] { turn(-1); });
  next_->pressed.connect([this] { turn(1); });
}

void StatListPanel::turn(int direction) {
  // This may step past either end; render clamps it before use.
  page += direction;
  render();
}

void StatListPanel::render() {
  ui::ImageIcons::clear(*stats_);
  const Dict labels = session->stat_labels();
  const Dict units = session->stat_units();
  const Dict& values = fields::dict(current, "stats");
  const Dict& rates = fields::dict(current, "stat_rates");
  const bool unlimited_talents = fields::real(values, "unlimited_talents") > 0;
  // With 40 labels there are 3 pages, and page 2, counted from 0, shows entries 32 to 39. If the
  // list shrinks while a later page is open, the clamp falls back to the last one left.
  pages_ = side_panels::page_count(labels.size(), PAGE_SIZE);
  page = side_panels::clamp_page(page, pages_);
  size_t index = 0;
  for (const auto& [key, label] : labels) {
    // Counted before the skip, so at is the place among all labels and not among those shown.
    const size_t at = index++;
    if (at < size_t(page) * PAGE_SIZE || at >= size_t(page + 1) * PAGE_SIZE) continue;
    const std::string stat = key.text();
    // The caption has to be made before its amount, as the grid fills its two columns in child
    // order.
    auto* caption =
        stats_->make_child<ui::Label>(label.is_string() ? label.as_string() : stat, "Caption_" + stat);
    caption->set_h_size_flags(ui::SIZE_EXPAND_FILL);
    const std::string unit = fields::text(units, stat.c_str());
    // The requirement as the experience bar has it: the stat alone holds only its terms.
    const double value = stat == "experience_requirement" ? fields::real(current, "next_level")
                                                          : fields::real(values, stat.c_str());
    // The requirement is read from next_level, so a rate on the stat would not belong to the value
    // shown.
    const Value* rate = stat == "experience_requirement" ? nullptr : rates.find(stat);
    const std::string shown_unit = unit.empty() ? "points" : unit;
    // Unlimited talents win over both the rate and the plain value.
    const std::string amount = stat == "talent_slots" && unlimited_talents ? "∞"
                               : rate && rate->is_number() ? scaled_text(rate->as_real(), value, shown_unit)
                                                           : JourneyDisplay::value(value, shown_unit);
    auto* shown = stats_->make_child<ui::Label>(amount, "Amount_" + stat);
    shown->set_horizontal_alignment(ui::HAlign::RIGHT);
  }
  page_label_->set_text(wf::printf_format("%d / %d", int64_t(page + 1), int64_t(pages_)));
  previous_->set_disabled(page <= 0);
  next_->set_disabled(page >= pages_ - 1);
}

}  // namespace wf
