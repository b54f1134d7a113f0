/*
 * Turns the "draw" record of the current snapshot into a row of cards and a footer. render()
 * refills both from that record, fit_cards() shares out the width and update_enabled() blocks what
 * cannot be pressed. A press on a card goes through select() to the session, or to the replacement
 * modal when a talent has to be given up. If the payload asks for the rival replay, the panel also
 * listens to the replay player and repaints the rival's choice when its state changes;
 * leave_rival() must cut that link before the panel goes.
 */
#include "modals/draw_modal.h"

#include <algorithm>
#include <cmath>

#include "components/record_fields.h"
#include "components/talent_card.h"
#include "modals/modal_sheet.h"
#include "platform/printf_format.h"
#include "session/game_session.h"
#include "session/replay_player.h"
#include "shell/panel_modal.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/landscape_layout.h"

namespace wf {
namespace {

constexpr float CANVAS_MARGIN = 96;

Id id_of(const Value& value) {
  return value.is_string() ? value.as_id() : Id();
}

// Matches on the talent's "id", not on the "uid" of one owned entry, so any owned copy counts.
bool owns(const Dict& snapshot, const Value& id) {
  for (const Value& entry : fields::array(snapshot, "owned"))
    if (entry.is_dict() && fields::at(entry.as_dict(), "id") == id) return true;
  return false;
}

}  // namespace

std::unique_ptr<UIScreen> DrawPanel::make_scene() {
  // The path names the child made below: DrawPanel calls itself "Body" and is put under "Center".
  auto modal = std::make_unique<PanelModal>("DrawModal", "选择天赋", "Center/Body");
  // Back puts the draw away; closing it otherwise would only bring it back.
  modal->closable = false;
  const ui::Rect body = ModalSheet::frame_panel(*modal, {1568, 868});
  modal->find("Center")->make_child<DrawPanel>()->set_rect(body);
  return modal;
}

DrawPanel::DrawPanel() : SessionPanel("Body") {
  rows_ = make_child<ui::VBoxContainer>("Rows");
  rows_->add_constant_override("separation", 24);
  candidates_ = rows_->make_child<ui::HBoxContainer>("Candidates");
  candidates_->set_alignment(ui::BoxAlignment::CENTER);
  candidates_->set_custom_minimum_size({0, CARD_HEIGHT + 12});
  candidates_->set_v_size_flags(ui::SIZE_EXPAND | ui::SIZE_SHRINK_END);
  auto* footer = rows_->make_child<ui::HBoxContainer>("Footer");
  footer->add_constant_override("separation", 16);
  budget_ = footer->make_child<ui::Label>("", "Budget");
  budget_->add_font_size_override("font_size", 26);
  budget_->set_vertical_alignment(ui::VAlign::CENTER);
  // The label takes the spare width, which pushes the two buttons to the right end of the footer.
  budget_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  back_ = footer->make_child<ui::Button>("稍后再选", "Back");
  back_->set_custom_minimum_size({180, 56});
  refresh_ = footer->make_child<ui::Button>("", "Refresh");
  refresh_->set_theme_type_variation("SealButton");
  refresh_->set_custom_minimum_size({180, 56});
  refresh_->pressed.connect([this] {
    if (session) session->refresh_draw();
  });
  back_->pressed.connect([this] {
    if (session) session->suspend_draw();
  });
}

DrawPanel::~DrawPanel() {
  leave_rival();
}

void DrawPanel::initialize(GameSession& session, ScreenNavigator& navigation) {
  SessionPanel::initialize(session, navigation);
  // Drops a link left by an earlier call, so the player does not keep two callbacks to this panel.
  leave_rival();
  if (!fields::flag(payload, "rival_replay")) return;
  rival_ = navigation.rival_replay();
  // Only the rival's choice shows: it is not the player's to redraw.
  refresh_->set_visible(false);
  if (rival_) rival_link_ = rival_->state_changed.connect([this] { show_rival_choice(); });
}

void DrawPanel::unbind() {
  leave_rival();
  SessionPanel::unbind();
}

void DrawPanel::leave_rival() {
  // The callback captures this panel, so it is disconnected before the pointer is forgotten. A
  // repeated call finds rival_ null and does nothing, which lets initialize(), unbind() and the
  // destructor all call it.
  if (rival_) rival_->state_changed.disconnect(rival_link_);
  rival_ = nullptr;
}

void DrawPanel::render() {
  const Dict& draw = fields::dict(current, "draw");
  const Array& candidates = fields::array(draw, "candidates");
  // With no candidates there is nothing to choose: the modal asks to be closed and the cards are
  // left as they were.
  if (candidates.empty()) {
    close_requested.emit();
    return;
  }
  const int64_t chances = fields::whole(draw, "chances");
  budget_->set_text(printf_format("抽卡机会 %d", chances));
  // The button adds the free refreshes to the chances: 2 free and 3 chances read as 5 here, while
  // the budget label shows the 3 alone.
  refresh_->set_text(printf_format("重抽 %d次", fields::whole(draw, "free_refreshes") + chances));
  while (cards_.size() < candidates.size()) add_card();
  // Cards are reused and surplus ones hidden, not removed. Hidden cards get a false flag too, so
  // an index means the same card in both vectors.
  owned_flags_.assign(cards_.size(), false);
  for (size_t i = 0; i < cards_.size(); ++i) {
    const bool shown = i < candidates.size();
    cards_[i]->set_visible(shown);
    if (!shown) continue;
    const Value& id = candidates[i];
    const bool owned = owns(current, id);
    cards_[i]->configure(session->content_details(id_of(id)), *session, navigation, owned);
    owned_flags_[i] = owned;
  }
  // Counts the visible cards, so it has to follow the loop that shows and hides them.
  fit_cards();
  back_->set_visible(!fields::flag(payload, "rival_replay") && !fields::flag(draw, "required"));
  // Replaces the budget text set above, so it must come later.
  if (rival_) show_rival_choice();
  update_enabled();
}

void DrawPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  for (size_t i = 0; i < cards_.size(); ++i)
    cards_[i]->set_disabled(busy || (i < owned_flags_.size() && owned_flags_[i]));
  refresh_->set_disabled(busy || !fields::flag(fields::dict(current, "draw"), "can_refresh"));
  back_->set_disabled(busy);
}

void DrawPanel::add_card() {
  const int64_t index = int64_t(cards_.size());
  auto* card = candidates_->make_child<TalentCard>("Card" + std::to_string(index));
  card->set_v_size_flags(ui::SIZE_SHRINK_END);
  // The captured index stays right because cards are only appended: card i stands for candidate i.
  card->pressed.connect([this, index] { select(index); });
  cards_.push_back(card);
}

void DrawPanel::select(int64_t index) {
  if (!session || fields::flag(current, "busy")) return;
  const Dict& draw = fields::dict(current, "draw");
  const Array& candidates = fields::array(draw, "candidates");
  // The index is checked against the current snapshot, not the row on screen: with 3 candidates, 3
  // or -1 is ignored.
  if (index < 0 || size_t(index) >= candidates.size()) return;
  // Runs parallel to candidates: flag i tells whether taking candidate i needs a replacement
  // first. In that case nothing is selected here; the modal gets the index and id.
  const Array& replacement = fields::array(draw, "replacement_required");
  if (fields::flag_at(replacement, size_t(index))) {
    navigation->open_modal(REPLACEMENT_MODAL, Dict{{"index", index}, {"id", candidates[size_t(index)]}});
  } else {
    session->select_card(index);
  }
}

float DrawPanel::card_spacing(int shown) {
  return shown > 3 ? 20 : 40;
}

float DrawPanel::card_width(int shown) {
  // What is left for cards after the margin and the gaps. Three cards lose 96 + 2 * 40 = 176 and
  // five lose 96 + 4 * 20 = 176 too. The share is rounded down so the row cannot outgrow the
  // space, and capped at 420. The max() calls keep a count of 0 from giving a negative gap or
  // dividing by zero.
  const float available = ui::LandscapeLayout::DESIGN_SIZE.x - CANVAS_MARGIN -
                          card_spacing(shown) * float(std::max(0, shown - 1));
  return std::min(CARD_WIDTH, std::floor(available / float(std::max(1, shown))));
}

void DrawPanel::fit_cards() {
  const int shown =
      int(std::count_if(cards_.begin(), cards_.end(), [](TalentCard* c) { return c->is_visible(); }));
  // A resize can come before the first render, when there are no cards yet.
  if (shown == 0) return;
  candidates_->add_constant_override("separation", card_spacing(shown));
  const float width = card_width(shown);
  for (TalentCard* card : cards_) card->set_custom_minimum_size({width, CARD_HEIGHT});
}

void DrawPanel::on_resized() {
  SessionPanel::on_resized();
  rows_->set_rect({0, 0, size().x, size().y});
  fit_cards();
}

void DrawPanel::show_rival_choice() {
  const Dict& draw = fields::dict(current, "draw");
  if (!rival_ || !fields::flag(draw, "blocks_play")) return;
  const Array& candidates = fields::array(draw, "candidates");
  const Value command = rival_->current_command();
  // An empty Dict stands in for a command that is not one, so "select" below also proves that
  // command.as_dict() is valid.
  const std::string op = fields::text(command.is_dict() ? command.as_dict() : Dict(), "op");
  // -1 means that no card is picked, which also clears the tints below.
  int64_t selected = -1;
  if (op == "select") {
    const Array& args = fields::array(command.as_dict(), "args");
    if (!args.empty() && args[0].is_int()) selected = args[0].as_int();
  }
  const std::string rival = session->rival_name();
  if (selected >= 0 && size_t(selected) < candidates.size()) {
    const Dict details = session->content_details(id_of(candidates[size_t(selected)]));
    budget_->set_text(printf_format("%s选择「%s」", rival, fields::text(details, "name")));
  } else if (op == "refresh") {
    budget_->set_text(printf_format("%s重抽", rival));
  } else {
    budget_->set_text(printf_format("抽卡机会 %d", fields::whole(draw, "chances")));
  }
  // With card 1 of 3 selected, cards 0 and 2 are dimmed and card 1 loses any tint it had.
  for (size_t i = 0; i < cards_.size(); ++i)
    cards_[i]->set_tint(selected >= 0 && int64_t(i) != selected ? std::optional(DIMMED_COLOR) : std::nullopt);
}

}  // namespace wf
