/*
 * Shows the place's text when nothing of higher rank claims the middle of the page, and puts the
 * state of a battle's rewards into that text. render() asks shown_for() first and leaves the old
 * text alone when the panel is hidden. Resizing only refits the scrolling text.
 */
#include "screens/journey_exploration_panel.h"

#include <algorithm>

#include "components/record_fields.h"
#include "components/scrolling_text.h"
#include "presentation/journey_display.h"
#include "presentation/narrative_markup.h"
#include "presentation/number_format.h"
#include "screens/journey_panel_parts.h"
#include "session/game_session.h"
#include "toolkit/rich_text_label.h"

namespace wf {

ui::RichTextLabel& ExplorationPanel::text() const {
  return text_->label();
}

ExplorationPanel::ExplorationPanel() : SessionPanel("Exploration") {
  // The place's text takes the room the dock leaves; what is still longer scrolls.
  set_custom_minimum_size({0, 150});
  set_v_size_flags(ui::SIZE_EXPAND_FILL);
  text_ = make_child<ScrollingText>();
  text_->set_rect({24, 16, 832, 200});
}

bool ExplorationPanel::shown_for(const Dict& s) {
  // An empty record counts as absent, so a body offer or event that is an empty dictionary does
  // not hide the place's text.
  return !journey_parts::filled(fields::part(s, "body_offer")) &&
         !journey_parts::filled(journey_parts::current_event(s)) && !JourneyDisplay::battle_running(s) &&
         !JourneyDisplay::battle_pending(s) && !JourneyDisplay::courtyard_previewing(s);
}

void ExplorationPanel::on_resized() {
  SessionPanel::on_resized();
  // The 24 taken from the height are 16 above and 8 below; the clamps keep a tiny panel from
  // giving a negative size.
  text_->set_rect({24, 16, std::max(0.f, size().x - 48), std::max(0.f, size().y - 24)});
}

void ExplorationPanel::render() {
  const bool shown = shown_for(current);
  set_visible(shown);
  if (!shown) return;
  const Value& summary = fields::part(fields::part(current, "battle"), "reward_summary");
  std::string body = fields::text(fields::part(current, "journey"), "location_text");
  // Pending rewards replace the place's text altogether, as compose() starts from an empty string.
  // Once they are no longer pending, received() is given the place's text to work from. Without a
  // summary that text stays as it is.
  if (summary.is_dict() && fields::flag(summary, "pending"))
    body = RewardSummaryText::compose("", summary.as_dict(), *session);
  else if (summary.is_dict())
    body = RewardSummaryText::received(body, summary.as_dict(), *session);
  text_->set_text(NarrativeMarkup::format(NumberFormat::compact_text(body)));
}

}  // namespace wf
