/*
 * Runs queued checks one at a time through a fixed cycle. A check leaves the queue for current_,
 * fills and starts the wheel, and waits for the wheel's landed signal. Landing shows the outcome
 * and starts a closing tween, whose callback either takes the next check or hides the overlay and
 * emits finished. Animations run on tweens stepped by process, with weak references kept so that
 * clear can stop them midway.
 */
#include "components/event_check_overlay.h"

#include <algorithm>
#include <string>

#include "components/check_outcome_seal.h"
#include "components/record_fields.h"
#include "components/wheel_view.h"
#include "platform/printf_format.h"
#include "presentation/sound_cue.h"
#include "toolkit/container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"
#include "toolkit/text_layout.h"

namespace wf {
namespace {

using ui::Color;
using ui::Vec2;

constexpr Color RESULT_INK = Color::rgb(0x6e1c12);
constexpr Color SUCCESS_INK = Color::rgb(0x9b7224);
constexpr Color FAILURE_INK = Color::rgb(0xb12a20);
// Centred across the frame: 70 + 320 + 70 is FRAME_SIZE.x. Its bottom is at 396, so the result
// line starts at 410, and the shorter first-move frame of 420 still leaves 24 below the wheel.
constexpr ui::Rect WHEEL_RECT{70, 76, 320, 320};

bool succeeded(const Value& event) {
  return fields::flag(event, "success");
}

// Builds the payload for sounds_requested. Without a channel the "sound_channel" key is left out
// altogether.
Value sounds(Array cues, const char* channel = nullptr) {
  Dict event{{"sounds", std::move(cues)}};
  if (channel) event.set("sound_channel", channel);
  return event;
}

}  // namespace

EventCheckOverlay::EventCheckOverlay() : Control("EventCheck") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  frame_ = make_child<ui::Panel>("Frame");
  frame_->set_size(FRAME_SIZE);
  choice_ = frame_->make_child<ui::Label>("", "Choice");
  choice_->set_theme_type_variation("HeaderLabel");
  choice_->set_horizontal_alignment(ui::HAlign::CENTER);
  choice_->set_overrun(ui::TextOverrun::ELLIPSIS);
  choice_->set_rect({20, 20, FRAME_SIZE.x - 40, 48});
  wheel_ = frame_->make_child<WheelView>("Wheel");
  wheel_->set_rect(WHEEL_RECT);
  outcome_ = frame_->make_child<CheckOutcomeSeal>("Outcome");
  outcome_->set_rect(WHEEL_RECT);
  result_ = frame_->make_child<ui::Label>("", "Result");
  result_->set_horizontal_alignment(ui::HAlign::CENTER);
  result_->add_font_size_override("font_size", 26);
  result_origin_ = {20, WHEEL_RECT.bottom() + 14};
  result_->set_rect({result_origin_.x, result_origin_.y, FRAME_SIZE.x - 40, 36});
  // Both kinds of check end through this one signal; on_settled tells them apart by looking at
  // current_.
  wheel_->landed.connect([this] { on_settled(); });
  wheel_->tick.connect(
      [this] { sounds_requested.emit(sounds({SoundCue::make(Id("ui.confirm"), 0.0, Id(), -12.0)})); });
  // Hidden also means idle: play starts a check at once only while the overlay is invisible.
  set_visible(false);
}

SDL_Texture* EventCheckOverlay::icon(std::string_view key) const {
  return icons ? icons->icon(key) : nullptr;
}

void EventCheckOverlay::on_resized() {
  layout_frame();
}

// Sizes and centres the frame for the check in current_, so that must be set first. In a 1280 by
// 720 overlay a normal check sits at (410, 105) and a first-move draw, being 420 high, at (410,
// 150).
void EventCheckOverlay::layout_frame() {
  const bool first_move = fields::part(current_, "draw").is_dict();
  const ui::Vec2 frame_size{FRAME_SIZE.x, first_move ? DRAW_FRAME_HEIGHT : FRAME_SIZE.y};
  frame_->set_size(frame_size);
  frame_origin_ = (size() - frame_size) * 0.5f;
  const ui::Control* over = first_move ? first_move_over.get() : nullptr;
  if (over && over->is_visible_in_tree()) {
    // Across to it, at the page's middle height as every check.
    const ui::Rect area = over->global_rect();
    // The other control's rectangle is global while the frame is placed in local coordinates, so
    // the overlay's own left edge is subtracted.
    const float centre = area.x + area.w / 2 - global_rect().x;
    // Keeps the frame inside the overlay: at a width of 1280, a centre of 1200 would give 970 and
    // is cut to 820. The inner max holds the upper bound at 0 or more, since std::clamp needs
    // bounds in order.
    frame_origin_.x = std::clamp(centre - frame_size.x / 2, 0.f, std::max(0.f, size().x - frame_size.x));
  }
  // During the closing the failure shake may be moving the frame, so only the stored origin
  // changes then.
  if (!is_running(closing_)) frame_->set_position(frame_origin_);
}

// While a check is showing, the event just waits in the queue; close_check picks it up.
void EventCheckOverlay::play(const Value& event) {
  queued_.push_back(event);
  if (!is_visible()) next();
}

void EventCheckOverlay::next() {
  if (queued_.empty()) return;
  current_ = std::move(queued_.front());
  queued_.pop_front();
  // clock is a public field that may be set after construction, so the wheel gets it anew before
  // each check.
  wheel_->clock = clock;
  wheel_->reset();
  // Puts the seal at the end of its animation; settle_check rewinds it to 0 once the wheel has
  // landed.
  outcome_->set_progress(1);
  const Value& draw = fields::part(current_, "draw");
  result_->set_visible(!draw.is_dict());
  layout_frame();
  if (draw.is_dict()) {
    play_initiative(draw);
  } else {
    play_check();
  }
}

void EventCheckOverlay::play_initiative(const Value& draw) {
  choice_->set_text("先手判定");
  const Value& weights = fields::part(draw, "weights");
  // A missing, short or non-numeric weights array reads as 0, and a side with weight 0 gets no
  // segment. Weights of [3, 1] give two segments, [1, 0] only the player's.
  auto weight = [&](size_t i) {
    return weights.is_array() && weights.as_array().size() > i && weights.as_array()[i].is_number()
               ? weights.as_array()[i].as_real()
               : 0.0;
  };
  const std::string opponent = fields::text(current_, "opponent_name");
  std::vector<WheelEntry> entries;
  if (weight(0) > 0)
    entries.push_back(
        {.id = Id("player"), .weight = weight(0), .icon = icon("sword"), .description = "你先手"});
  if (weight(1) > 0)
    entries.push_back({.id = Id("enemy"),
                       .weight = weight(1),
                       .icon = icon("eye"),
                       .description = wf::printf_format("%s先手", opponent)});
  wheel_->set_entries(std::move(entries));
  set_visible(true);
  wheel_->play_draws(Array{draw});
}

void EventCheckOverlay::play_check() {
  choice_->set_text(fields::text(current_, "choice"));
  const std::string shown = fields::text(current_, "probability_text");
  result_->set_text(shown);
  // The same label serves each check, and settle_check leaves it recoloured, so its look and place
  // are restored here.
  result_->set_opacity(1);
  result_->add_color_override("font_color", RESULT_INK);
  result_->set_scale(1);
  result_->set_position(result_origin_);
  ui::TextEngine* text = result_->text_engine();
  // The probability text counts as one line or two, however many breaks it holds. Without a text
  // engine a line is taken as 32 high, so two lines make 64.
  const int lines = shown.find('\n') == std::string::npos ? 1 : 2;
  const float line = text ? float(text->line_height(result_->font_key())) : 32.f;
  result_->set_custom_minimum_size({0, line * float(lines)});
  result_->set_size({FRAME_SIZE.x - 40, line * float(lines)});
  // A percentage: 65 gives segments weighted 65 and 35, while 100 or 0 leaves a single full
  // segment.
  const double probability = fields::number(current_, "probability");
  std::vector<WheelEntry> entries;
  if (probability > 0)
    entries.push_back({.id = Id("success"),
                       .weight = probability,
                       .icon = icon("star"),
                       .description = fields::text(current_, "success_label")});
  if (100 - probability > 0)
    entries.push_back({.id = Id("failure"),
                       .weight = 100 - probability,
                       .icon = icon("blood"),
                       .description = fields::text(current_, "failure_label")});
  wheel_->set_entries(std::move(entries));
  set_visible(true);
  wheel_->start_spin();
  // The spin decides nothing. The wheel is told which segment to stop on by the id given to the
  // entries above.
  wheel_->land(Id(succeeded(current_) ? "success" : "failure"));
}

void EventCheckOverlay::on_settled() {
  // Takes the place where the frame really stands as the rest position that the shake returns to
  // and clear restores.
  frame_origin_ = frame_->position();
  const Value& draw = fields::part(current_, "draw");
  if (!draw.is_dict()) {
    settle_check();
    return;
  }
  const std::string opponent = fields::text(current_, "opponent_name");
  choice_->set_text(fields::text(draw, "id") == "player" ? std::string("你先手")
                                                         : wf::printf_format("%s先手", opponent));
  ui::Tween& closing = tweens_.start(clock);
  closing.wait(DRAW_PAUSE);
  closing.callback([this] { close_check(); });
  closing_ = closing.ref();
}

void EventCheckOverlay::settle_check() {
  const bool success = succeeded(current_);
  result_->set_text(fields::text(current_, success ? "success_label" : "failure_label"));
  result_->add_color_override("font_color", success ? SUCCESS_INK : FAILURE_INK);
  // The label starts small so that the stamp tween can swell it from 0.65 past full size to 1.35
  // and settle it at 1.
  set_pivot_scale(*result_, result_origin_, 0.65f);
  outcome_->set_success(success);
  outcome_->set_progress(0);
  if (success) {
    sounds_requested.emit(sounds({SoundCue::make(Id("ui.talent_reveal"), 0.0, Id(), -3.0),
                                  SoundCue::make(Id("journey.bronze_bell"), 0.08, Id(), -7.0)},
                                 "luck_result"));
  } else {
    sounds_requested.emit(sounds({SoundCue::make(Id("combat.metal_block"), 0.0, Id(), -2.0),
                                  SoundCue::make(Id("journey.metal_latch"), 0.06, Id(), -5.0)},
                                 "luck_result"));
  }

  parts_.clear();
  ui::Tween& stamp = tweens_.start(clock);
  auto scale_get = [this] { return double(result_->scale()); };
  auto scale_set = [this](double s) { set_pivot_scale(*result_, result_origin_, float(s)); };
  stamp.property(scale_get, scale_set, 1.35, 0.10, ui::Ease::BACK_OUT);
  stamp.property(scale_get, scale_set, 1.0, 0.12, ui::Ease::QUAD_OUT);
  parts_.push_back(stamp.ref());
  // The length of the stamp, 0.10 + 0.12. The closing waits for the longest animation, so a change
  // to any duration here must be carried into longest as well.
  double longest = 0.22;
  ui::Tween& seal = tweens_.start(clock);
  seal.property([this] { return double(outcome_->progress()); },
                [this](double v) { outcome_->set_progress(float(v)); }, 1, 0.65, ui::Ease::QUAD_OUT);
  parts_.push_back(seal.ref());
  longest = std::max(longest, 0.65);
  if (!success) {
    ui::Tween& shake = tweens_.start(clock);
    auto x_get = [this] { return double(frame_->position().x); };
    auto x_set = [this](double x) { frame_->set_position({float(x), frame_origin_.y}); };
    // A kick of 6 to the left, then a springy return to the origin. Only x is animated; y is held
    // at the origin's.
    shake.property(x_get, x_set, frame_origin_.x - 6, 0.04, ui::Ease::LINEAR);
    shake.property(x_get, x_set, frame_origin_.x, 0.12, ui::Ease::ELASTIC_OUT);
    parts_.push_back(shake.ref());
    longest = std::max(longest, 0.16);
  }
  ui::Tween& closing = tweens_.start(clock);
  closing.wait(longest + CLOSING_PAUSE);
  closing.callback([this] { close_check(); });
  closing_ = closing.ref();
}

void EventCheckOverlay::close_check() {
  // Dropped before next runs, because layout_frame does not place the frame while closing_ counts
  // as running.
  closing_ = {};
  parts_.clear();
  current_ = Value();
  if (!queued_.empty()) {
    next();
    return;
  }
  // Hiding comes before the signal, so a listener that calls play from finished starts its check
  // straight away.
  set_visible(false);
  finished.emit();
}

// Abandons the current check and the queue without emitting finished. Stopped tweens leave their
// values wherever they were, so the frame, seal and result label are put back by hand.
void EventCheckOverlay::clear() {
  wheel_->reset();
  stop(closing_);
  for (ui::WeakRef<ui::Tween>& part : parts_) stop(part);
  parts_.clear();
  frame_->set_position(frame_origin_);
  outcome_->set_progress(1);
  set_pivot_scale(*result_, result_origin_, 1);
  queued_.clear();
  current_ = Value();
  set_visible(false);
}

}  // namespace wf
