/*
 * Picks a picture for the open merchant in render, keeps it as a shared texture while the path
 * stays the same, and paints it on paper inside a thin frame in draw.
 */
#include "components/merchant_band.h"

#include "components/record_fields.h"
#include "platform/id.h"
#include "presentation/journey_display.h"
#include "screens/journey_panel_parts.h"
#include "session/game_session.h"
#include "toolkit/painter.h"
#include "toolkit/theme.h"

namespace wf {

MerchantBand::MerchantBand() : SessionPanel("MerchantBand") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_clip_contents(true);
  set_visible(false);
}

std::string MerchantBand::picture_path() const {
  const std::string portrait = fields::text(fields::dict(current, "merchant"), "portrait");
  // A portrait wins over the place's picture. Without a session the empty path goes back as it is,
  // because the illustration can only be looked up through the session.
  if (!portrait.empty() || !session) return portrait;
  const Value& journey = fields::part(current, "journey");
  const Id region = fields::id(journey, "region_id");
  if (region.empty()) return {};
  return fields::text(session->region_details(region, fields::id(journey, "location_id")), "illustration");
}

void MerchantBand::render() {
  set_visible(JourneyDisplay::merchant_open(current));
  if (!is_visible()) return;
  const std::string path = picture_path();
  // A null texture is asked for again on the next render even when the path has not changed.
  if (path == shown_ && texture_) return;
  shown_ = path;
  texture_ = journey_parts::illustration_at(navigation, path);
  queue_redraw();
}

void MerchantBand::draw(ui::Painter& painter) {
  const ui::Rect box{0, 0, size().x, size().y};
  painter.fill_rect(box, ui::palette::PAPER);
  journey_parts::draw_fitted(painter, texture_.get(), box, true);
  painter.frame(box, ui::palette::INK_SOFT.with_alpha(120), 1);
}

}  // namespace wf
