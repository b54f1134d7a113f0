/*
 * Chooses one of four contents for the page from the snapshot, writes its text and shows or hides
 * the enemy preview beneath it. render() first lets show() choose and fill, then lay_out() divides
 * the height, because the text's share depends on whether the preview ended up visible. A body
 * offer comes before a courtyard preview, that before a waiting battle, and the ordinary event is
 * last.
 */
#include "screens/journey_event_panel.h"

#include <algorithm>

#include "components/enemy_preview_card.h"
#include "components/record_fields.h"
#include "components/scrolling_text.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "presentation/narrative_markup.h"
#include "presentation/number_format.h"
#include "screens/journey_panel_parts.h"
#include "session/game_session.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

// Entries that are not strings are skipped and leave no stray separator: "a", 3, "b" gives "a、b".
std::string joined(const Array& names) {
  std::string out;
  for (const Value& name : names)
    if (name.is_string()) out += (out.empty() ? "" : "、") + name.as_string();
  return out;
}

// A dictionary's text as plain rich text: its brackets never become markup.
std::string plain(const std::string& text) {
  // Replacing the opening bracket is enough, since no tag can start without one: "[b]" becomes
  // "[lb]b]". Going byte by byte is sound for UTF-8, where '[' never occurs inside a longer
  // character.
  std::string out;
  for (char c : text) out += c == '[' ? std::string("[lb]") : std::string(1, c);
  return out;
}

}  // namespace

ui::RichTextLabel& EventPanel::text() const {
  return text_->label();
}

EventPanel::EventPanel() : SessionPanel("Event") {
  // The page takes the room the dock leaves; what is still longer scrolls.
  set_custom_minimum_size({0, 300});
  set_v_size_flags(ui::SIZE_EXPAND_FILL);
  text_ = make_child<ScrollingText>();
  text_->set_rect({24, 16, 832, 170});
  preview_ = make_child<EnemyPreviewCard>("EnemyPreview");
}

void EventPanel::on_resized() {
  SessionPanel::on_resized();
  lay_out();
}

void EventPanel::lay_out() {
  // The preview at the bottom; the text takes what it leaves.
  const float w = std::max(0.f, size().x - 48);
  // At 880 by 300 the width is 832 and the preview starts at 300 - 140 - 6 = 154. The text then
  // ends at 146 and is 130 high; with the preview hidden it ends at 292 and is 276 high. On a very
  // low panel the preview stops at 16 and the text height is held at 0 rather than going negative.
  preview_->set_rect({24, std::max(16.f, size().y - PREVIEW_HEIGHT - 6), w, PREVIEW_HEIGHT});
  const float bottom = preview_->is_visible() ? preview_->position().y - 8 : size().y - 8;
  text_->set_rect({24, 16, w, std::max(0.f, bottom - 16)});
}

void EventPanel::render() {
  show();
  lay_out();
}

void EventPanel::show() {
  const Value& offer = fields::part(current, "body_offer");
  if (journey_parts::filled(offer)) {
    show_body_offer(offer.as_dict());
  } else if (JourneyDisplay::courtyard_previewing(current)) {
    show_courtyard(fields::part(current, "courtyard"));
  } else if (JourneyDisplay::battle_pending(current)) {
    set_visible(true);
    // The text of the page shown before is emptied, as the preview alone stands for the waiting
    // battle.
    text_->set_text("");
    preview(fields::id(current, "pending_battle"));
  } else {
    show_event(journey_parts::current_event(current));
  }
}

void EventPanel::preview(Id enemy) {
  // An empty id hides the card and leaves its old contents in place, so callers can pass on an id
  // without testing it.
  preview_->set_visible(!enemy.empty());
  if (!enemy.empty()) preview_->configure(enemy, *session, navigation);
}

void EventPanel::show_body_offer(const Dict& offer) {
  set_visible(true);
  preview_->set_visible(false);
  // While an imprint is being chosen the prompt replaces the new body's figures, and the return
  // keeps them from being written over it.
  if (fields::flag(offer, "choosing_imprint")) {
    text_->set_text("从旧躯体中选择一个行动，永久保留。");
    return;
  }
  std::string text = wf::printf_format(
      "「%s」 Lv.%d\n生命 %s\u3000攻击 %s\u3000护甲 %s\n天赋槽 %s\u3000物品槽 %s\u3000轮盘容量 "
      "%d\n继承行动\u3000%s",
      fields::text(offer, "name"), int64_t(fields::number(offer, "level")),
      JourneyDisplay::number(fields::number(offer, "hp_max")),
      JourneyDisplay::number(fields::number(offer, "atk")),
      JourneyDisplay::number(fields::number(offer, "armor")),
      JourneyDisplay::number(fields::number(offer, "talent_slots")),
      JourneyDisplay::number(fields::number(offer, "inventory_slots")),
      int64_t(fields::number(offer, "roulette_capacity")), joined(fields::list(offer, "action_names")));
  if (!fields::flag(offer, "available")) text += "\n现有天赋或物品超出新躯体的容量。";
  // Escaped as a whole after formatting, so brackets in the body's name and in the action names
  // are covered together.
  text_->set_text(plain(text));
}

void EventPanel::show_courtyard(const Value& courtyard) {
  set_visible(true);
  // No enemy means no floor is left: the text says so, and the same empty id makes preview() hide
  // the card.
  const Id enemy = fields::id(courtyard, "enemy_id");
  text_->set_text(
      enemy.empty() ? "未知庭院\n已通过全部挑战。"
                    : wf::printf_format("未知庭院 第%d层", int64_t(fields::number(courtyard, "next_floor"))));
  preview(enemy);
}

void EventPanel::show_event(const Value& event) {
  // A running battle or an open merchant hides the page even though the event stays current. The
  // early return leaves the old text and preview untouched until an event is shown again.
  const bool shown = journey_parts::filled(event) && !JourneyDisplay::battle_running(current) &&
                     !JourneyDisplay::merchant_open(current);
  set_visible(shown);
  if (!shown) return;
  std::string text = fields::text(event, "text");
  const Value& summary = fields::part(fields::part(current, "battle"), "reward_summary");
  if (fields::flag(event, "show_battle_rewards") && summary.is_dict()) {
    // A battle's closing page says the spoils were taken: while they wait it
    // names the fight and what waits instead, and says so once they came.
    const bool waiting = fields::flag(summary, "pending");
    // Only the "victory" node loses its own text while rewards wait. Other nodes keep theirs and
    // hand it to compose().
    if (waiting && fields::text(event, "node") == "victory") text.clear();
    text = waiting ? RewardSummaryText::compose(text, summary.as_dict(), *session)
                   : RewardSummaryText::received(text, summary.as_dict(), *session);
  }
  // Numbers are shortened in the raw text first, and the narrative markup is expanded from the
  // result.
  text_->set_text(NarrativeMarkup::format(NumberFormat::compact_text(text)));
  preview(fields::id(event, "enemy_id"));
}

}  // namespace wf
