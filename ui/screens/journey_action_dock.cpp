/*
 * Offers the player's next steps outside a running battle as a row of slots. render has collect
 * turn the snapshot into entries_, each with a slot, a text and an operation, and apply spreads
 * those over the per-slot arrays. A press goes to activate, which either selects the slot and
 * shows its details or passes the operation to run, which calls the session. selected_ remembers
 * the first of two presses and is dropped whenever signature shows that the content has changed.
 */
#include "screens/journey_action_dock.h"

#include <algorithm>
#include <cstdio>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "model/definitions/enemy_definition.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "screens/journey_panel_parts.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/fit_label.h"
#include "toolkit/image_icons.h"

namespace wf {
namespace {

using journey_parts::current_event;
using journey_parts::filled;

// The slot starts at 4 and ends at 82, the caption runs from 84 to 110, and both fit the dock's
// minimum height of 116.
constexpr float SLOT_SIDE = 78;
constexpr float CAPTION_HEIGHT = 26;

// An operation is a small array, a name and at most one argument, so it can be stored per slot and
// compared as part of the signature.
Array op(const char* name) {
  return Array{name};
}
template <class Argument>
Array op(const char* name, Argument argument) {
  return Array{name, Value(argument)};
}

// Gives an empty name for an empty or malformed operation, which matches no branch in run.
std::string op_name(const Array& operation) {
  return !operation.empty() && operation[0].is_string() ? operation[0].as_string() : std::string();
}

std::string second_press_hint(const Array& operation) {
  return op_name(operation) == "imprint" ? "再按一次：永久保留此行动" : "再按一次：选定此项";
}

std::string first_line(const std::string& text) {
  // Without a line break find returns npos, and substr then yields the whole text.
  return text.substr(0, text.find('\n'));
}

}  // namespace

SlotGrid::SlotGrid() : Control("Grid") {
  // The grid and its captions ignore the mouse, leaving the slots to receive the presses.
  set_mouse_filter(ui::MouseFilter::IGNORE);
  for (int i = 0; i < COUNT; ++i) {
    slots_[size_t(i)] = make_child<IconSlot>("Slot" + std::to_string(i + 1));
    captions_[size_t(i)] = make_child<ui::FitLabel>("", "Caption" + std::to_string(i + 1));
    captions_[size_t(i)]->set_horizontal_alignment(ui::HAlign::CENTER);
    captions_[size_t(i)]->set_mouse_filter(ui::MouseFilter::IGNORE);
    captions_[size_t(i)]->add_font_size_override("font_size", 18);
  }
}

void SlotGrid::on_resized() {
  // One row of six cells, each slot centred over its caption.
  const float cell = size().x / COUNT;
  for (int i = 0; i < COUNT; ++i) {
    const float x = cell * float(i);
    // For a width of 900 and six cells of 150, the slot starts (150 - 78) / 2 = 36 into its cell
    // and the caption covers 4 to 146.
    slots_[size_t(i)]->set_rect({x + (cell - SLOT_SIDE) / 2, 4, SLOT_SIDE, SLOT_SIDE});
    captions_[size_t(i)]->set_rect({x + 4, 6 + SLOT_SIDE, cell - 8, CAPTION_HEIGHT});
  }
}

ActionDockPanel::ActionDockPanel() : SessionPanel("ActionDock") {
  set_custom_minimum_size({0, 116});
  grid_ = make_child<SlotGrid>();
  grid_->set_rect({0, 0, 880, 116});
  for (int i = 0; i < SLOTS; ++i) {
    IconSlot& s = slot(i);
    // Details are shown by activate on a press instead of on hover.
    s.hover_details = false;
    s.art_inset = 6;
    // The toggle flips by itself on a press, so each path through activate ends by setting it
    // right again through show_selection, directly or by way of a later render.
    s.set_toggle_mode(true);
    s.pressed.connect([this, i] { activate(i); });
  }
}

void ActionDockPanel::on_resized() {
  SessionPanel::on_resized();
  grid_->set_rect({0, 0, size().x, size().y});
}

void ActionDockPanel::initialize(GameSession& given, ScreenNavigator& nav) {
  SessionPanel::initialize(given, nav);
  // A reporter set beforehand is kept. The default one looks up the log at the time of the report,
  // so a log attached later is still used.
  if (!report_problem)
    report_problem = [this](const std::string& message) {
      if (navigation->log)
        navigation->log(message);
      else
        std::fprintf(stderr, "%s\n", message.c_str());
    };
}

SDL_Texture* ActionDockPanel::icon(std::string_view key) const {
  ui::ImageIcons* icons = navigation ? navigation->icons() : nullptr;
  return icons ? icons->icon(key) : nullptr;
}

SDL_Texture* ActionDockPanel::enemy_icon(Id enemy) const {
  // A choice of the current event that names this enemy supplies its picture; failing that, the
  // enemy's rank picks a general icon, with blades for any rank but boss and elite.
  for (const Value& choice : fields::list(current_event(current), "choices"))
    if (fields::id(choice, "enemy_id") == enemy)
      return journey_parts::picture_at(navigation, fields::text(choice, "icon"));
  const auto rank = int64_t(fields::number(session->enemy_details(enemy), "rank"));
  if (rank == int64_t(EnemyDefinition::Rank::BOSS)) return icon("boss");
  if (rank == int64_t(EnemyDefinition::Rank::ELITE)) return icon("elite");
  return icon("blades");
}

// Just appends. The slot number is not checked here: check_capacity reports a bad one and apply
// skips it.
void ActionDockPanel::add(int slot, SDL_Texture* texture, std::string text, Array operation, bool available,
                          bool confirmation, bool inspect_unavailable) {
  entries_.push_back(
      {slot, texture, std::move(text), std::move(operation), available, confirmation, inspect_unavailable});
}

void ActionDockPanel::body_offer(const Dict& offer) {
  // Choosing an imprint is the second stage of the same offer and replaces both entries below.
  if (fields::flag(offer, "choosing_imprint")) {
    imprint_choice(fields::list(offer, "imprints"));
    return;
  }
  // Back on the first stage, so the next imprint choice starts at its first page.
  imprint_page_ = 0;
  const bool required = fields::flag(offer, "required");
  // A required body can be taken whatever the available flag says, and the entry for declining is
  // then left out.
  add(3, icon("eye"), "夺舍", op("body", true), required || fields::flag(offer, "available"));
  if (!required)
    add(4, icon("forward"), fields::flag(offer, "advanced") ? "不屑" : "保留当前躯体", op("body", false));
}

void ActionDockPanel::imprint_choice(const Array& imprints) {
  const int count = int(imprints.size());
  // Paging starts when the imprints outnumber the slots, because the page buttons then need two
  // places and fewer slots remain for choices.
  const bool paged = count > SLOTS;
  const int page_size = paged ? int(IMPRINT_SLOTS.size()) : SLOTS;
  // Rounds up to whole pages and gives the last index. As an example, 9 imprints at 4 a page give
  // (9 + 3) / 4 - 1 = 2, so pages 0 to 2; an empty list would give -1 and is lifted to 0.
  const int last = std::max(0, (count + page_size - 1) / page_size - 1);
  // run moves the page without a limit and the list may have shrunk since, so the range is
  // enforced here.
  imprint_page_ = std::clamp(imprint_page_, 0, last);
  for (int k = 0; k < page_size && imprint_page_ * page_size + k < count; ++k) {
    const Value& id = imprints[size_t(imprint_page_ * page_size + k)];
    // A malformed id leaves its slot empty instead of shifting the others.
    if (!id.is_string()) continue;
    const Dict details = session->content_details(id.as_id());
    // An imprint is permanent, so it asks for a second press.
    add(paged ? IMPRINT_SLOTS[size_t(k)] : k, IconSlot::picture_of(navigation, details),
        JourneyDisplay::description(details, *session), op("imprint", id.as_string()), true, true);
  }
  if (!paged) return;
  add(PREVIOUS_SLOT, icon("return"), "上一页", op("page", -1), imprint_page_ > 0);
  add(NEXT_SLOT, icon("forward"), "下一页", op("page", 1), imprint_page_ < last);
}

void ActionDockPanel::courtyard() {
  const Value& courtyard = fields::part(current, "courtyard");
  const Id enemy = fields::id(courtyard, "enemy_id");
  // Without an enemy there is nothing to challenge, and leaving is the single entry.
  if (!enemy.empty()) {
    const bool can = fields::flag(courtyard, "can_challenge");
    // The fight stays in view when it is not possible, with the reason as its text.
    add(4, enemy_icon(enemy), can ? "挑战" : "本步已完成遭遇，前进后可挑战", op("courtyard_fight"), can);
  }
  add(5, icon("return"), "返回旅途", op("courtyard_leave"));
}

void ActionDockPanel::event_choices(const Value& event) {
  const Array& choices = fields::list(event, "choices");
  for (const Value& choice : choices) {
    std::string text = fields::text(choice, "text");
    const std::string description = fields::text(choice, "description");
    // The line break matters: the caption under the slot takes the first line, while the details
    // show everything.
    if (!description.empty()) text += "\n" + description;
    const double gold = fields::number(fields::part(choice, "costs"), "gold");
    if (gold > 0) text += wf::printf_format("\n消耗%s金币", JourneyDisplay::number(gold));
    // The slot comes from the event's data. A second press is needed when there are several
    // choices or the choice demands it, so a lone ordinary choice runs at once. One that costs
    // gold can still be pressed when unavailable, to read its price.
    add(int(fields::number(choice, "slot")),
        journey_parts::picture_at(navigation, fields::text(choice, "icon")), std::move(text),
        op("choice", fields::text(choice, "id")), fields::flag(choice, "available"),
        choices.size() > 1 || fields::flag(choice, "confirmation_required"), gold > 0);
  }
  const bool merchant = JourneyDisplay::merchant_open(current);
  if (fields::flag(event, "allow_leave")) add(5, icon("return"), merchant ? "离开" : "返回旅途", op("leave"));
  const Value& shop = fields::part(current, "merchant");
  if (merchant && fields::flag(shop, "refresh_available")) {
    const double cost = fields::number(shop, "refresh_cost");
    // A free refresh shows no price; a cost of 30 adds " 30G".
    const std::string price = cost == 0 ? "" : wf::printf_format(" %dG", int64_t(cost));
    add(4, icon("coin"), "刷新货架" + price, op("restock", fields::text(shop, "uid")),
        fields::flag(shop, "can_refresh"));
  }
}

void ActionDockPanel::journey_entries() {
  const Value& journey = fields::part(current, "journey");
  const Array& offered = fields::list(fields::part(current, "events"), "entries");
  const bool can_boss = fields::flag(journey, "can_challenge_boss");
  // Holds for an empty list too, since all_of is true of no elements. Blank entries are passed
  // over, so an offer of blanks counts as none.
  const bool only_boss = std::all_of(offered.begin(), offered.end(), [](const Value& entry) {
    return !filled(entry) || fields::text(entry, "kind") == "boss";
  });
  // With no ordinary event on offer the player moves on, and the boss gets an entry of its own if
  // it can be challenged.
  if (only_boss) {
    add(ADVANCE_SLOT, icon("forward"), "前进", op("advance"), fields::flag(journey, "can_advance"));
    if (can_boss) add(5, icon("boss"), "直面Boss", op("boss"));
    return;
  }
  // The position in the offer decides the slot, so a blank entry leaves its place free. Offers
  // beyond the last entry slot are not shown.
  for (size_t i = 0; i < offered.size() && i < ENTRY_SLOTS.size(); ++i) {
    if (!filled(offered[i])) continue;
    if (fields::text(offered[i], "kind") == "boss") {
      add(ENTRY_SLOTS[i], icon("boss"), fields::text(offered[i], "name"), op("boss"), can_boss);
    } else {
      // An empty text means no caption; the picture alone stands for the event.
      add(ENTRY_SLOTS[i], journey_parts::picture_at(navigation, fields::text(offered[i], "icon")), "",
          op("event", fields::text(offered[i], "uid")));
    }
  }
}

void ActionDockPanel::collect() {
  entries_.clear();
  const Value& offer = fields::part(current, "body_offer");
  const Value& battle = fields::part(current, "battle");
  const Value& event = current_event(current);
  // The order is a priority and the first match wins: a body offer comes before loot, loot before
  // the courtyard or a pending battle, and those before an open event. Ordinary travel is what
  // remains.
  if (filled(offer)) {
    body_offer(offer.as_dict());
  } else if (!fields::list(battle, "pending_rewards").empty()) {
    add(0, icon("chest"), "获取战利品", op("claim_battle"));
  } else if (filled(fields::part(battle, "reward_summary")) && !fields::list(current, "rewards").empty()) {
    add(0, icon("chest"), "领取战利品", op("reward_modal"));
  } else if (JourneyDisplay::courtyard_previewing(current)) {
    courtyard();
  } else if (JourneyDisplay::battle_pending(current)) {
    const Id enemy = fields::id(current, "pending_battle");
    add(4, enemy_icon(enemy), "迎战敌人", op("confirm"));
  } else if (filled(event)) {
    event_choices(event);
  } else {
    journey_entries();
  }
}

Array ActionDockPanel::signature() const {
  const Value& journey = fields::part(current, "journey");
  const Value& event = current_event(current);
  // The place and event are included so that a like-looking entry elsewhere does not inherit a
  // selection. The entries add slot, operation, availability and text; a change of picture alone
  // does not count.
  Array out{fields::part(journey, "region_id"),
            fields::part(journey, "completed_steps"),
            fields::part(event, "uid"),
            fields::part(event, "node"),
            fields::part(fields::part(current, "courtyard"), "enemy_id"),
            fields::part(current, "pending_battle")};
  for (const Entry& entry : entries_)
    out.push_back(Array{entry.slot, entry.operation, entry.available, entry.text});
  return out;
}

void ActionDockPanel::check_capacity() {
  // Reported once per content: a full dock or a slot claimed twice hides an
  // entry the player may need.
  std::array<int, SLOTS> claims{};
  bool collision = entries_.size() > size_t(SLOTS);
  for (const Entry& entry : entries_) {
    // An entry outside the row counts as a collision and must not reach the claims array.
    if (entry.slot < 0 || entry.slot >= SLOTS) {
      collision = true;
      continue;
    }
    // The increment stands left of the || so that each claim is counted even after a collision was
    // found. Two entries for slot 4 bring its count to 2, which is above 1.
    collision = ++claims[size_t(entry.slot)] > 1 || collision;
  }
  if (!collision || !report_problem) return;
  const std::string event = fields::text(current_event(current), "id");
  report_problem(event.empty() ? CAPACITY_EXCEEDED : wf::printf_format("%s: %s", CAPACITY_EXCEEDED, event));
}

void ActionDockPanel::render() {
  const bool shown = !JourneyDisplay::battle_running(current);
  set_visible(shown);
  // Forgetting the context makes the first render after the battle count as new content: a
  // signature has at least its six leading values and so never equals an empty array.
  if (!shown) {
    selected_ = -1;
    context_ = Array{};
    return;
  }
  collect();
  apply();
}

void ActionDockPanel::apply() {
  Array now = signature();
  // An unchanged signature keeps the selection, so a repeated snapshot between two presses does
  // not undo the first press.
  if (now != context_) {
    selected_ = -1;
    context_ = std::move(now);
    check_capacity();
  }
  for (int i = 0; i < SLOTS; ++i) {
    IconSlot& s = slot(i);
    // Every slot is reset first because the entries may fill only some; otherwise an old operation
    // would stay pressable.
    s.configure(nullptr, {}, navigation);
    s.set_pressed(false);
    s.set_unavailable(false);
    s.set_meta("sound_cue", "ui.confirm");
    grid_->captions()[size_t(i)]->set_text("");
    operations_[size_t(i)] = Array{};
    texts_[size_t(i)].clear();
    usable_[size_t(i)] = needs_confirmation_[size_t(i)] = inspectable_[size_t(i)] = false;
  }
  for (const Entry& entry : entries_) {
    // Of two entries for one slot, the later one overwrites the earlier.
    if (entry.slot < 0 || entry.slot >= SLOTS) continue;
    const auto at = size_t(entry.slot);
    IconSlot& s = slot(entry.slot);
    s.configure(entry.texture, entry.text, navigation);
    s.set_unavailable(!entry.available);
    if (op_name(entry.operation) == "page") s.set_meta("sound_cue", "ui.page_turn");
    grid_->captions()[at]->set_text(first_line(entry.text));
    operations_[at] = entry.operation;
    texts_[at] = entry.text;
    usable_[at] = entry.available;
    needs_confirmation_[at] = entry.confirmation;
    inspectable_[at] = entry.inspect_unavailable;
  }
  // Comes after the reset above, which has released every slot, the selected one included.
  show_selection();
  update_enabled();
}

void ActionDockPanel::show_selection() {
  for (int i = 0; i < SLOTS; ++i) {
    IconSlot& s = slot(i);
    s.set_pressed(i == selected_);
    s.art_material.tint = i == selected_ ? SELECTED_TINT : ui::Color{255, 255, 255, 255};
    s.queue_redraw();
  }
}

void ActionDockPanel::update_enabled() {
  const bool blocked =
      fields::flag(current, "busy") || fields::flag(fields::part(current, "draw"), "blocks_play");
  for (int i = 0; i < SLOTS; ++i) {
    const auto at = size_t(i);
    // Unavailable is not the same as disabled: an entry that cannot be used but may be inspected
    // stays pressable. While the game is busy or a draw blocks play, every slot is disabled.
    slot(i).set_disabled(blocked || operations_[at].empty() || (!usable_[at] && !inspectable_[at]));
  }
}

void ActionDockPanel::activate(int index) {
  const auto at = size_t(index);
  // The range tests come first and cut the condition short, so the arrays are not read with a bad
  // index. The session is asked directly as well, beside the busy flag of the last snapshot.
  if (index < 0 || index >= SLOTS || session->is_busy() || fields::flag(current, "busy") ||
      fields::flag(fields::part(current, "draw"), "blocks_play") || operations_[at].empty()) {
    // Puts back the look that the press has just toggled.
    show_selection();
    return;
  }
  // Say slot 2 needs confirmation: the first press finds selected_ at -1 and falls through to
  // select it, the second finds 2 and runs. An entry that is not usable never runs, however often
  // it is pressed.
  if (usable_[at] && (!needs_confirmation_[at] || selected_ == index)) {
    // Cleared before running, since the operation may render the dock anew or leave the page.
    selected_ = -1;
    show_selection();
    navigation->hide_details();
    run(operations_[at]);
    return;
  }
  selected_ = index;
  show_selection();
  // Above the slot, clear of the choices beside it, saying what the next press does.
  navigation->show_details(texts_[at] + "\n" + second_press_hint(operations_[at]), slot(index).global_rect(),
                           true);
}

void ActionDockPanel::run(const Array& operation) {
  // The name and the argument are copied out first, because turning a page renders the dock, which
  // empties the stored operation this reference points to.
  const std::string name = op_name(operation);
  const Value& argument = operation.size() > 1 ? operation[1] : Value();
  const std::string text = argument.is_string() ? argument.as_string() : std::string();
  GameSession& s = *session;
  if (name == "page") {
    // Adds -1 or 1, and imprint_choice clamps the result during the render. Paging stays within
    // the dock and sends nothing to the session.
    imprint_page_ += int(argument.is_number() ? argument.as_real() : 0);
    render();
  } else if (name == "body") {
    s.choose_body(argument.is_bool() && argument.as_bool());
  } else if (name == "imprint") {
    s.imprint_body(Id(text));
  } else if (name == "claim_battle") {
    s.claim_battle_rewards();
  } else if (name == "reward_modal") {
    // Opens the modal rather than claiming anything here.
    navigation->open_modal(REWARD_MODAL);
  } else if (name == "courtyard_fight") {
    s.challenge_courtyard();
  } else if (name == "courtyard_leave") {
    s.leave_courtyard();
  } else if (name == "confirm") {
    s.confirm_battle();
  } else if (name == "choice") {
    s.make_choice(Id(text));
  } else if (name == "leave") {
    s.leave_event();
  } else if (name == "restock") {
    s.trade_refresh(text);
  } else if (name == "advance") {
    s.advance();
  } else if (name == "boss") {
    s.challenge_boss();
  } else if (name == "event") {
    s.open_event(text);
  }
}

int ActionDockPanel::slot_of(const std::string& text) const {
  // Compares the full text, description lines included, and skips empty slots, so an empty text
  // finds an entry without a caption and not a vacant place. Gives -1 when nothing matches.
  for (int i = 0; i < SLOTS; ++i)
    if (!operations_[size_t(i)].empty() && texts_[size_t(i)] == text) return i;
  return -1;
}

}  // namespace wf
