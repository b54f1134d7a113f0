/*
 * Shows the talents of the current snapshot and passes the player's choices on: a stamp opens a
 * modal, the draw button calls the session. The constructor makes the fixed parts and initialize
 * wires them once, while render makes the stamps of the shown page anew and connects them each
 * time. render ends in update_enabled, which settles whether a draw can be pressed, and
 * draw_refusal words the reason when it cannot.
 */
#include "components/talents_panel.h"

#include <algorithm>
#include <cmath>

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "components/side_panel_kit.h"
#include "model/definitions/content_definition.h"
#include "model/values/build_tags.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {
namespace {

// Four slots of 68 with three gaps of 8 fill the grid's width of 296, and three rows with two gaps
// its height of 220.
constexpr float SLOT_SIZE = 68;
constexpr float FADED = 0.4f;
constexpr size_t SHOWN_TAGS = 3;

bool is_talent(const Value& entry) {
  return fields::whole(entry.is_dict() ? entry.as_dict() : Dict(), "kind") ==
         int64_t(ContentDefinition::Kind::TALENT);
}

}  // namespace

TalentsPanel::TalentsPanel() : SessionPanel("Talents") {
  title_ = make_child<ui::Label>("", "Title");
  title_->set_rect({16, 10, 296, 36});
  title_->add_font_size_override("font_size", 24);
  tags_ = make_child<ui::Label>("", "Tags");
  tags_->set_theme_type_variation("CaptionLabel");
  tags_->set_rect({16, 48, 296, 28});
  tags_->set_overrun(ui::TextOverrun::ELLIPSIS);
  talents_ = make_child<ui::GridContainer>(COLUMNS, "Talents");
  talents_->set_rect({16, 82, 296, 220});
  talents_->add_constant_override("h_separation", 8);
  talents_->add_constant_override("v_separation", 8);
  previous_ = side_panels::pager_button(*this, "Previous", "上一页", {16, 312, 110, 40});
  next_ = side_panels::pager_button(*this, "Next", "下一页", {202, 312, 110, 40});
  draw_button_ = make_child<ui::Button>("", "DrawButton");
  draw_button_->set_theme_type_variation("SealButton");
  draw_button_->set_rect({16, 362, 296, 56});
  draw_count_ = draw_button_->make_child<ui::Label>("", "DrawCount");
  draw_count_->set_rect({0, 0, 296, 56});
  draw_count_->set_horizontal_alignment(ui::HAlign::CENTER);
  draw_count_->set_vertical_alignment(ui::VAlign::CENTER);
  draw_count_->set_theme_type_variation("LightLabel");
  // The label covers the whole button and would otherwise take the pointer from it.
  draw_count_->set_mouse_filter(ui::MouseFilter::IGNORE);
}

// The base is initialised on each call, the signals are connected only on the first; a second
// connection would draw twice for one press.
void TalentsPanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  if (wired_) return;
  wired_ = true;
  draw_button_->pressed.connect([this] {
    if (!draw_button_->is_disabled()) session->draw_cards();
  });
  // A greyed draw says why it cannot be pressed.
  draw_button_->mouse_entered.connect([this] {
    const std::string why = draw_button_->is_disabled() ? draw_refusal(current) : std::string();
    if (navigation && !why.empty()) navigation->show_details(why, draw_button_->global_rect(), true);
  });
  draw_button_->mouse_exited.connect([this] {
    if (navigation) navigation->hide_details();
  });
  previous_->pressed.connect([this] { turn_page(-1); });
  next_->pressed.connect([this] { turn_page(1); });
}

// The popup goes first, as render replaces the slot it may belong to. page may step out of range
// here and is clamped in render.
void TalentsPanel::turn_page(int direction) {
  if (navigation) navigation->hide_details();
  page += direction;
  render();
}

// index is the place on the shown page, not among all talents, and needs a render before it. The
// cast relies on render putting only IconSlots into the grid.
IconSlot& TalentsPanel::slot(int index) const {
  return *static_cast<IconSlot*>(talents_->child(size_t(index)));
}

std::string TalentsPanel::tag_line(const std::vector<std::pair<std::string, int>>& counts) {
  std::vector<std::pair<std::string, int>> ranked = counts;
  // Stable, so that equal counts keep their order: a 1, b 3, c 1, d 2 gives b 3, d 2, a 1 and the
  // ellipsis.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string line;
  for (size_t i = 0; i < ranked.size() && i < SHOWN_TAGS; ++i) {
    if (!line.empty()) line += " ";
    line += wf::printf_format("%s %d", BuildTags::label(Id(ranked[i].first)), int64_t(ranked[i].second));
  }
  if (ranked.size() > SHOWN_TAGS) line += " …";
  return line;
}

void TalentsPanel::render() {
  ui::ImageIcons::clear(*talents_);
  std::vector<const Dict*> owned;
  int used = 0;
  std::vector<std::pair<std::string, int>> tag_counts;
  for (const Value& entry : fields::list(current, "owned")) {
    if (!is_talent(entry)) continue;
    const Dict& talent = entry.as_dict();
    owned.push_back(&talent);
    // A dormant talent is already in owned and gets its stamp, but it takes no slot and adds no
    // tags.
    if (fields::flag(talent, "dormant")) continue;
    if (fields::flag(talent, "occupies_talent_slot")) ++used;
    for (const Value& tag : fields::array(talent, "tags")) {
      if (!tag.is_string()) continue;
      // A list searched in order rather than a map, because tag_line settles ties by which tag was
      // met first.
      auto counted = std::find_if(tag_counts.begin(), tag_counts.end(),
                                  [&](const auto& c) { return c.first == tag.as_string(); });
      if (counted == tag_counts.end())
        tag_counts.emplace_back(tag.as_string(), 1);
      else
        ++counted->second;
    }
  }
  const Dict& stats = fields::dict(current, "stats");
  const double slots_stat = fields::real(stats, "talent_slots");
  // A value that is not finite has no int to become, so it counts as no slots; 5.9 gives 5 and -2
  // gives 0.
  const int capacity = std::isfinite(slots_stat) ? int(std::max(0.0, std::trunc(slots_stat))) : 0;
  const bool unlimited = fields::real(stats, "unlimited_talents") > 0;
  // Owned talents beyond the capacity still get a place: 5 slots and 14 talents make 14. Without a
  // limit at least one full page is shown.
  const size_t shown = std::max(unlimited ? size_t(PAGE_SIZE) : size_t(capacity), owned.size());
  pages_ = side_panels::page_count(shown, PAGE_SIZE);
  // The list may have shrunk since the page was chosen.
  page = side_panels::clamp_page(page, pages_);

  title_->set_text(unlimited ? wf::printf_format("天赋 %d / ∞", int64_t(used))
                             : wf::printf_format("天赋 %d / %d", int64_t(used), int64_t(capacity)));
  const Value& draw = fields::part(current, "draw");
  draw_count_->set_text(!fields::list(draw, "candidates").empty()
                            ? std::string("继续选天赋")
                            : wf::printf_format("抽取天赋 ×%d", int64_t(fields::number(draw, "chances"))));
  for (int i = page * PAGE_SIZE; i < (page + 1) * PAGE_SIZE; ++i) {
    auto* slot = talents_->make_child<IconSlot>("Slot" + std::to_string(i - page * PAGE_SIZE));
    slot->set_theme_type_variation("StampSlot");
    slot->set_custom_minimum_size({SLOT_SIZE, SLOT_SIZE});
    slot->stamped = true;
    slot->empty_cross = true;
    slot->art_inset = 6;
    if (size_t(i) >= owned.size()) {
      slot->configure(nullptr, {}, navigation);
      // With 5 slots and 3 talents, places 3 and 4 stay open and 5 to 11 are faded.
      if (!unlimited && i >= capacity) slot->set_opacity(FADED);
      continue;
    }
    const Dict& talent = *owned[size_t(i)];
    const Id id = fields::id(talent, "id");
    const Dict details = session->content_details(id);
    SDL_Texture* picture = IconSlot::picture_of(navigation, details);
    // Leaves before a press is connected, so this stamp opens no modal.
    if (fields::flag(talent, "dormant")) {
      const std::string name = fields::text(details, "name");
      side_panels::show_dormant(*slot, picture, name.empty() ? id.str() : name, navigation);
      continue;
    }
    GameSession* s = session;
    // The callback holds copies of the session pointer and the id, since it can run after render
    // has returned and its locals are gone.
    slot->configure_lazy(
        picture, [s, id] { return JourneyDisplay::description(s->content_details(id), *s); }, navigation);
    slot->set_quality(QualitySeal::of(details));
    const std::string uid = fields::text(talent, "uid");
    ScreenNavigator* nav = navigation;
    slot->pressed.connect([nav, uid] {
      if (nav) nav->open_modal(ScreenNavigator::CONTENT_MODAL, Dict{{"uid", uid}});
    });
  }
  tags_->set_text(tag_line(tag_counts));
  previous_->set_disabled(page <= 0);
  next_->set_disabled(page >= pages_ - 1);
  update_enabled();
}

// Candidates are looked at before chances, so a draw under way with no chances left is not
// answered with the lack of them. Each case in which update_enabled greys the button has a reason
// here, so the two must change together.
std::string TalentsPanel::draw_refusal(const Dict& snapshot) {
  const Value& draw = fields::part(snapshot, "draw");
  if (fields::flag(snapshot, "busy")) return "请等待操作结算完成";
  if (fields::flag(draw, "can_open")) return "";
  if (!fields::list(draw, "candidates").empty()) return "请先结束眼下的战斗或领取战利品";
  if (fields::number(draw, "chances") < 1) return "没有抽卡机会：每次升级得一次";
  if (fields::number(draw, "available_count") < 1) return "已没有可抽取的天赋";
  return "请先结束眼下的战斗或领取战利品";
}

// A colour override from a disabled pass would outlast it, so the overrides are removed before the
// new state is applied. While disabled the label takes the button's own disabled colour.
void TalentsPanel::update_enabled() {
  const bool disabled =
      fields::flag(current, "busy") || !fields::flag(fields::part(current, "draw"), "can_open");
  draw_button_->set_disabled(disabled);
  // Light on the seal, the button's own dimmed ink while it cannot be pressed.
  draw_count_->remove_overrides();
  draw_count_->set_theme_type_variation(disabled ? "" : "LightLabel");
  if (disabled)
    draw_count_->add_color_override("font_color", draw_button_->theme_color("font_disabled_color"));
}

void TalentsPanel::draw(ui::Painter& painter) {
  side_panels::draw_paper(painter, size());
}

}  // namespace wf
