/*
 * Fills the portrait, the labels and the three bars from the current snapshot in render(), and
 * lets the HP and MP bars be moved between renders through show_resource(). The constructor builds
 * the child controls at fixed rectangles, and the later calls change only their contents. Values
 * set by show_resource() last until the next render() writes the snapshot's own balances over
 * them.
 */
#include "screens/journey_character_panel.h"

#include "components/record_fields.h"
#include "components/resource_bar.h"
#include "components/revival_flash.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "screens/journey_panel_parts.h"
#include "session/game_session.h"
#include "toolkit/label.h"

namespace wf {

using journey_parts::bar_at;
using journey_parts::label_at;
using ui::Color;

void PortraitPicture::set_picture(std::string path, ui::SharedPicture texture, bool crop) {
  path_ = std::move(path);
  texture_ = std::move(texture);
  crop_ = crop;
  queue_redraw();
}

void PortraitPicture::draw(ui::Painter& painter) {
  // A null texture is allowed here: draw_fitted() then paints nothing, so a picture that could not
  // be had leaves the area blank.
  journey_parts::draw_fitted(painter, texture_.get(), {0, 0, size().x, size().y}, crop_);
}

CharacterPanel::CharacterPanel() : SessionPanel("Character") {
  auto* identity = make_child<ui::Control>("Identity");
  identity->set_rect({16, 16, 124, 160});
  identity->set_mouse_filter(ui::MouseFilter::IGNORE);
  auto* portrait = identity->make_child<ui::Control>("Portrait");
  portrait->set_rect({0, 0, 124, 160});
  portrait->set_mouse_filter(ui::MouseFilter::IGNORE);
  print_ = portrait->make_child<PortraitPicture>();
  print_->set_rect({0, 0, 124, 160});
  revival_ = identity->make_child<RevivalFlash>();
  // The flash reaches 8 units past the portrait on every side: 124 + 16 = 140 wide and 160 + 16 =
  // 176 high.
  revival_->set_rect({-8, -8, 140, 176});
  name_ = label_at(*this, "Name", {152, 18, 160, 32}, 24);
  level_ = label_at(*this, "Level", {152, 56, 160, 28});
  gold_ = label_at(*this, "Gold", {152, 90, 160, 28});
  hp_ = bar_at(*this, "HP", "生命", {16, 180, 296, 34}, Color::rgb(0x803f43));
  mp_ = bar_at(*this, "MP", "法力", {16, 216, 296, 34}, Color::rgb(0x315f9b));
  xp_ = bar_at(*this, "XP", "经验", {16, 252, 296, 34}, Color::rgb(0x8b5c16));
}

bool CharacterPanel::unlimited_mp() const {
  return fields::number(fields::part(current, "stats"), "unlimited_mp") > 0;
}

void CharacterPanel::render() {
  const Dict portrait = session->portrait();
  const std::string path = fields::text(portrait, "path");
  // Loaded again only when the path changes; the scene's own picture for none.
  if (path != portrait_path_ || print_->picture().empty()) {
    // The session's path is kept, not the default put in its place. With no portrait,
    // portrait_path_ stays empty while print_ holds DEFAULT_PORTRAIT, so the next render finds
    // both tests false and loads nothing.
    portrait_path_ = path;
    const std::string shown = path.empty() ? DEFAULT_PORTRAIT : path;
    print_->set_picture(shown, journey_parts::illustration_at(navigation, shown),
                        fields::flag(portrait, "crop"));
  }
  const bool mirror = fields::flag(payload, "rival_view");
  // In a rival view the name comes from one fixed content id, and the snapshot's character_id is
  // not read.
  const Id who = mirror ? Id("enemy.rival_traveler") : fields::id(current, "character_id");
  name_->set_text(fields::text(session->content_details(who), "name"));
  level_->set_text(wf::printf_format("等级 %d", int64_t(fields::number(current, "level"))));
  gold_->set_text("金币  " + JourneyDisplay::number(fields::number(current, "gold")));
  const Value& stats = fields::part(current, "stats");
  const Value& player = journey_parts::player_of(current);
  const double hp = fields::number(player, "hp"), hp_max = fields::number(stats, "hp_max");
  hp_->set_values(hp, hp_max);
  hp_->set_pending(fields::number(player, "pending_damage"), hp, hp_max);
  mp_->set_values(fields::number(player, "mp"), fields::number(stats, "mp_max"), unlimited_mp());
  xp_->set_values(fields::number(current, "experience"), fields::number(current, "next_level"));
}

void CharacterPanel::show_resource(Id resource, double amount, double maximum) {
  if (resource == Id("hp")) {
    hp_->set_values(amount, maximum);
    return;
  }
  // Every resource other than "hp" lands on the MP bar. The unlimited flag is not part of the
  // call, so it is read from the snapshot again.
  mp_->set_values(amount, maximum, unlimited_mp());
}

void CharacterPanel::present_revival(ui::PresentationClock& clock) {
  revival_->exhibit(clock);
}

void CharacterPanel::clear_revival() {
  revival_->clear();
}

}  // namespace wf
