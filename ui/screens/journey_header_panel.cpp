/*
 * Decides which picture, title and overlays head the page, and arranges them for two layouts: full
 * width, or a middle column with the rival's profile in a duel. render() settles the duel flag and
 * layout first, then the visibilities, then picture(), which also fills the nameplate and the
 * profile. The profile's visibility doubles as the record of the current layout, which a resize
 * reads back. shown_picture_ remembers the last path, so an unchanged picture is not fetched
 * again.
 */
#include "screens/journey_header_panel.h"

#include "components/enemy_nameplate.h"
#include "components/hit_illustration.h"
#include "components/record_fields.h"
#include "components/status_strip.h"
#include "presentation/journey_display.h"
#include "run/journey_state.h"
#include "screens/journey_panel_parts.h"
#include "screens/journey_rival_profile.h"
#include "session/game_session.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"

namespace wf {
namespace {

using journey_parts::current_event;
using journey_parts::enemy_of;
using journey_parts::filled;
using ui::Color;

constexpr float BANNER_HEIGHT = 46;
constexpr float STATUS_SPAN = 0.30f;

// The band under the title line: paper through which the picture shows.
class BannerShade : public ui::Control {
 public:
  BannerShade() : Control("EnemyOverlay") { set_mouse_filter(ui::MouseFilter::IGNORE); }
  void draw(ui::Painter& painter) override {
    painter.fill_rect({0, 0, size().x, size().y}, Color{239, 230, 207, 210});
    painter.line({0, 0}, {size().x, 0}, Color{120, 104, 80, 160}, 1);
  }
};

int64_t journey_phase(const Dict& snapshot) {
  // A snapshot without a journey phase reads as -1, so a missing phase is not mistaken for phase
  // 0.
  return int64_t(fields::number(fields::part(snapshot, "journey"), "phase", -1));
}

}  // namespace

HeaderPanel::HeaderPanel() : SessionPanel("Header") {
  set_clip_contents(true);
  image_area_ = make_child<ui::Control>("ImageArea");
  image_area_->set_mouse_filter(ui::MouseFilter::IGNORE);
  illustration_ = image_area_->make_child<HitIllustration>();
  banner_ = make_child<ui::Control>("EnemyBanner");
  banner_->set_mouse_filter(ui::MouseFilter::IGNORE);
  overlay_ = banner_->make_child<BannerShade>();
  nameplate_ = banner_->make_child<EnemyNameplate>("Enemy");
  region_ = journey_parts::label_at(*banner_, "Region", {}, 26);
  region_->set_theme_type_variation("HeaderLabel");
  region_->set_vertical_alignment(ui::VAlign::CENTER);
  statuses_ = make_child<StatusStrip>("EnemyStatuses");
  profile_ = make_child<RivalProfile>();
  profile_->set_visible(false);
}

void HeaderPanel::on_enter() {
  SessionPanel::on_enter();
  // Lays the children out on entry as well, so their rectangles do not depend on a later resize.
  on_resized();
}

void HeaderPanel::on_resized() {
  const float w = size().x;
  // The minimum height follows the width: 870 wide asks for 870 / 2.9 = 300. The rectangle below
  // still uses the height the panel really has.
  image_area_->set_custom_minimum_size({0, w / IMAGE_ASPECT});
  image_area_->set_rect({0, 0, w, size().y});
  profile_->set_rect({0, 0, w, size().y});
  // No snapshot is needed here: the profile is visible exactly when the last render() found a
  // duel.
  apply_layout(profile_->is_visible());
}

void HeaderPanel::apply_layout(bool duel) {
  const float w = size().x, h = size().y;
  // At a width of 1000 a duel puts picture and banner at 350 with a span of 300, leaving 350 on
  // either side. Otherwise they start at 0 and span all 1000, and the statuses take 300 at the
  // left.
  const float left = duel ? w * DUEL_LEFT : 0, span = duel ? w * (DUEL_RIGHT - DUEL_LEFT) : w;
  illustration_->set_cover(!duel);
  illustration_->set_rect({left, 0, span, h});
  banner_->set_rect({left, h - BANNER_HEIGHT, span, BANNER_HEIGHT});
  overlay_->set_rect({0, 0, span, BANNER_HEIGHT});
  nameplate_->set_rect({16, 6, span - 32, BANNER_HEIGHT - 12});
  region_->set_rect({16, 4, span - 32, BANNER_HEIGHT - 8});
  statuses_->set_rect(duel ? ui::Rect{left, 6, span, 40} : ui::Rect{6, 6, w * STATUS_SPAN, 40});
}

HeaderPanel::Shown HeaderPanel::battle_picture(const Dict& enemy) const {
  const Value& event = current_event(current);
  const std::string own = fields::text(event, "illustration");
  // The event's own picture is used only if it asks for that, has one, and names the same enemy;
  // otherwise a battle with someone else would show the wrong scene. It returns with figure false,
  // so it is cut at SCENE_TOP, while the enemy's own picture is cut at FIGURE_TOP.
  if (fields::flag(event, "use_illustration_in_battle") && !own.empty() &&
      fields::text(event, "enemy_id") == fields::text(enemy, "id"))
    return {own};
  return {fields::text(enemy, "illustration"), true};
}

std::string HeaderPanel::title_text() const {
  const Value& journey = fields::part(current, "journey");
  const Value& event = current_event(current);
  const Value& battle_record = fields::part(current, "battle");
  std::string title = filled(event) ? fields::text(event, "title") : fields::text(journey, "location_title");
  // Loot waits if the battle still lists pending rewards, or if it has a summary and the
  // snapshot's own reward list is not empty. The place's title then replaces the event's.
  const bool loot_waits =
      !fields::list(battle_record, "pending_rewards").empty() ||
      (filled(fields::part(battle_record, "reward_summary")) && !fields::list(current, "rewards").empty());
  if (loot_waits) title = fields::text(journey, "location_title");
  // These tests come last so that an ended journey overrides both the event's title and the
  // place's.
  if (journey_phase(current) == int64_t(JourneyState::Phase::DEFEATED)) title = "旅途终止";
  if (journey_phase(current) == int64_t(JourneyState::Phase::COMPLETE)) title = "此行告一段落";
  return title;
}

// The first source that applies wins: running battle, waiting battle, courtyard enemy, the event's
// enemy, the event's illustration, then the place. It is not const because the battle branch also
// configures the nameplate and, in a duel, the profile.
HeaderPanel::Shown HeaderPanel::picture(bool battle, bool duel) {
  const Value& event = current_event(current);
  if (battle) {
    const Dict enemy = session->enemy_details(fields::id(enemy_of(current), "definition_id"));
    nameplate_->configure(enemy);
    const Value& stats = fields::part(enemy_of(current), "stats");
    if (duel) {
      profile_->show_owner(fields::text(enemy, "name"));
      // Stats that are not a dictionary are passed on as an empty one, since as_dict() is meant
      // for a value that holds one.
      profile_->configure(stats.is_dict() ? stats.as_dict() : Dict{}, *session, navigation);
    }
    return battle_picture(enemy);
  }
  if (JourneyDisplay::battle_pending(current))
    return battle_picture(session->enemy_details(fields::id(current, "pending_battle")));
  const Id courtyard_enemy = fields::id(fields::part(current, "courtyard"), "enemy_id");
  // A courtyard preview without an enemy falls through to the event or the place.
  if (JourneyDisplay::courtyard_previewing(current) && !courtyard_enemy.empty())
    return {fields::text(session->enemy_details(courtyard_enemy), "illustration"), true};
  if (filled(event) && !fields::id(event, "enemy_id").empty())
    return battle_picture(session->enemy_details(fields::id(event, "enemy_id")));
  if (filled(event) && !fields::text(event, "illustration").empty())
    return {fields::text(event, "illustration")};
  const Value& journey = fields::part(current, "journey");
  const Id region = fields::id(journey, "region_id");
  // Without a region there is nothing to look up, and the empty path makes render() clear the
  // picture.
  if (region.empty()) return {};
  return {fields::text(session->region_details(region, fields::id(journey, "location_id")), "illustration")};
}

void HeaderPanel::render() {
  const bool battle = JourneyDisplay::battle_running(current);
  const bool duel =
      battle && fields::flag(fields::part(fields::part(current, "battle"), "encounter"), "rival_duel");
  // Set before apply_layout() and before the merchant return below, so a resize while the header
  // is hidden still lays out for the right mode.
  profile_->set_visible(duel);
  apply_layout(duel);
  statuses_->show_statuses(battle ? fields::list(enemy_of(current), "battle_statuses") : Array{}, *session,
                           navigation);
  set_visible(!JourneyDisplay::merchant_open(current));
  // With the merchant open nothing below runs, so shown_picture_ still matches what the
  // illustration holds when the header returns.
  if (!is_visible()) return;
  const Value& event = current_event(current);
  nameplate_->set_visible(battle);
  // The title gives way wherever an enemy is fought or previewed, including an event that names
  // one.
  region_->set_visible(!battle && !JourneyDisplay::battle_pending(current) &&
                       !JourneyDisplay::courtyard_previewing(current) &&
                       (!filled(event) || fields::id(event, "enemy_id").empty()));
  overlay_->set_visible(nameplate_->is_visible() || region_->is_visible());
  region_->set_text(title_text());
  const Shown shown = picture(battle, duel);
  // Both comparisons need the old shown_picture_, which is why it is updated last. Leaving battle
  // clears the effects even if the path stays the same.
  if (shown.path != shown_picture_ || !battle) illustration_->clear_effects();
  if (shown.path != shown_picture_) illustration_->set_picture(journey_parts::illustration_at(navigation, shown.path));
  illustration_->set_cover_top(shown.figure ? FIGURE_TOP : SCENE_TOP);
  shown_picture_ = shown.path;
}

}  // namespace wf
