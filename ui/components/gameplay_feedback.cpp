/*
 * Plays a batch of events through two chained queues. run_steps takes events in order, starts hit
 * effects, announces each event and pauses only after a timed one; text events pass into a second
 * queue, from which play_text brings in labels on a tween of its own. Each label then rises and
 * fades independently. Controls and tweens are held by weak reference, so a target may vanish
 * during play. queue_emptied marks the end of the events, and finished waits for the labels too.
 */
#include "components/gameplay_feedback.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "components/hit_illustration.h"
#include "components/record_fields.h"
#include "model/values/build_tags.h"
#include "platform/clock.h"
#include "presentation/journey_display.h"
#include "presentation/number_format.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using ui::Color;
using ui::Vec2;

// A kind listed here floats a label and never delays the queue; any other kind counts as timed.
constexpr std::array<std::string_view, 9> TEXT_KINDS{
    "action", "action_failed", "miss", "life", "search", "damage", "loss", "recovery", "attribute"};
constexpr Color OUTLINE = Color::rgb(0xf4e7c8);

Id kind_of(const Value& event) {
  return fields::id(event, "kind");
}

// A hit below half a point would float "−0", which tells of no loss; the hit
// itself still shows.
bool floats_label(const Value& event) {
  return kind_of(event) != Id("damage") || NumberFormat::whole(fields::number(event, "amount")) != 0;
}

std::string capitals(std::string text) {
  // The cast matters: toupper is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct LabelLook {
  std::string text;
  Color color;
  int size;
};

// Starts from the event's own text in brown, at size 36 if critical and 30 if not, and lets the
// kind override parts of that. "action" and unknown kinds keep the defaults. Only critical damage
// gets the bright red and size 44; a critical loss stays at 36 in the ordinary red.
LabelLook look_of(const Value& event) {
  const std::string kind = kind_of(event).str();
  const bool critical = fields::flag(event, "critical");
  LabelLook look{fields::text(event, "text"), Color::rgb(0x8b5c16), critical ? 36 : 30};
  if (kind == "action_failed") {
    look.color = Color::rgb(0xba241c);
  } else if (kind == "miss") {
    look = {"MISS", Color::rgb(0x5c6057), look.size};
  } else if (kind == "life") {
    look.color = Color::rgb(0x685379);
  } else if (kind == "search") {
    const std::string tag = fields::text(event, "tag");
    look = {"检索 " + (tag.empty() ? tag : BuildTags::label(Id(tag))), Color::rgb(0x685379), look.size};
  } else if (kind == "damage" || kind == "loss") {
    look.text = "\u2212" + JourneyDisplay::number(fields::number(event, "amount"));
    const bool heavy = kind == "damage" && critical;
    look.color = Color::rgb(heavy ? 0xe51e13 : 0xba241c);
    if (heavy) look.size = 44;
  } else if (kind == "recovery") {
    const std::string resource = fields::text(event, "resource");
    // Resource "hp" gives a text starting "HP +" in green; other resources are blue.
    look.text = capitals(resource) + " +" + JourneyDisplay::number(fields::number(event, "amount"));
    look.color = Color::rgb(resource == "hp" ? 0x297047 : 0x315f9b);
  } else if (kind == "attribute") {
    const std::string unit = fields::text(event, "unit");
    look.text = fields::text(event, "label") + " +" +
                JourneyDisplay::value(fields::number(event, "amount"), unit.empty() ? "points" : unit);
    look.size = 24;
  }
  return look;
}

}  // namespace

GameplayFeedback::GameplayFeedback() : Control("GameplayFeedback") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

GameplayFeedback::~GameplayFeedback() = default;

void GameplayFeedback::on_enter() {
  Control::on_enter();
  // Each entry into the tree reseeds from the clock, unless seed_presentation has fixed the seed.
  if (!fixed_seed_) presentation_rng_.seed(SteadyClock::instance().now_usec());
}

void GameplayFeedback::seed_presentation(int64_t seed) {
  fixed_seed_ = true;
  presentation_rng_.seed(seed);
}

bool GameplayFeedback::is_text_kind(Id kind) {
  return std::find(TEXT_KINDS.begin(), TEXT_KINDS.end(), kind.str()) != TEXT_KINDS.end();
}

void GameplayFeedback::process(double delta) {
  tweens_.step(delta);
}

void GameplayFeedback::play(const Array& events, const std::map<std::string, ui::Control*>& targets,
                            const std::map<std::string, ui::Control*>& anchors) {
  for (const Value& event : events) queued_.push_back(event);
  // Only a batch with events arms queue_emptied; an empty one merely replaces the targets and
  // anchors.
  if (!events.empty()) draining_ = true;
  auto keep = [](const std::map<std::string, ui::Control*>& given) {
    std::map<std::string, ui::WeakRef<ui::Control, ui::Node>> kept;
    for (const auto& [side, control] : given)
      if (control) kept[side] = control->ref<ui::Control>();
    return kept;
  };
  targets_ = keep(targets);
  anchors_ = keep(anchors);
  // With a step already pending, or the layer held, the new events simply join the queue and are
  // reached in turn.
  if (!is_running(sequence_) && !held_ && !queued_.empty()) schedule_step(0);
}

// Stops no tween: labels go on, and a running interval runs out. run_steps and resume_steps check
// the flag before they take another event.
void GameplayFeedback::hold() {
  held_ = true;
}

void GameplayFeedback::resume() {
  held_ = false;
  // If an interval is still running, its own callback carries on, and a second chain of steps is
  // not started.
  if (!is_running(sequence_)) resume_steps();
}

// A step on the next frame, or after a timed event's interval: either way on
// the clock, so a paused replay holds it too.
void GameplayFeedback::schedule_step(double seconds) {
  ui::Tween& tween = tweens_.start(clock);
  if (seconds > 0) {
    tween.wait(seconds);
    // After an interval, resume_steps checks for a hold and then schedules run_steps, so the next
    // event comes on a further tween step.
    tween.callback([this] { resume_steps(); });
  } else {
    tween.callback([this] { run_steps(); });
  }
  sequence_ = tween.ref();
}

ui::Control* GameplayFeedback::element(const std::map<std::string, ui::WeakRef<ui::Control, ui::Node>>& of,
                                       const Value& event) const {
  auto it = of.find(fields::text(event, "target_id"));
  // Null both for an unknown target and for a control that has since been destroyed.
  return it == of.end() ? nullptr : it->second.get();
}

// Handles events until a timed one, a hold or the end of the queue. For damage, loss, a "wheel" of
// interval 0.5 and a miss, the first three are announced in one go and the miss about half a
// second later.
void GameplayFeedback::run_steps() {
  sequence_ = {};
  const uint64_t generation = generation_;
  while (!held_ && !queued_.empty()) {
    // Moved out of the queue before anything else, because a listener may call play or clear and
    // change the queue.
    const Value event = std::move(queued_.front());
    queued_.pop_front();
    const Id kind = kind_of(event);
    const bool text = is_text_kind(kind);
    if (text) {
      if (floats_label(event)) {
        ui::Control* anchor = element(anchors_, event);
        // The anchor's place is recorded now, so a label that waits its turn no longer depends on
        // the control. Without an anchor the rectangle is empty.
        queued_text_.push_back({event, anchor ? anchor->global_rect() : ui::Rect{}});
        if (!is_running(text_sequence_)) play_text();
      }
      if (kind == Id("damage")) {
        if (ui::Control* target = element(targets_, event)) {
          if (auto* picture = dynamic_cast<HitIllustration*>(target)) {
            picture->present_hit(clock, fields::flag(event, "critical"));
          } else {
            shake(*target);
          }
        }
      }
    }
    event_started.emit(event);
    // A listener that cleared the layer has ended this batch.
    if (generation != generation_) return;
    const double interval = fields::number(event, "interval");
    // A text event's interval is not waited for here; play_text uses it to space the labels.
    if (!text && interval > 0) {
      schedule_step(interval);
      return;
    }
  }
  queue_done();
}

void GameplayFeedback::resume_steps() {
  sequence_ = {};
  if (held_) return;
  if (!queued_.empty()) {
    schedule_step(0);
    return;
  }
  queue_done();
}

void GameplayFeedback::queue_done() {
  if (held_ || !queued_.empty()) return;
  if (draining_) {
    // Reset before the signal, so a listener that plays a new batch arms it again.
    draining_ = false;
    queue_emptied.emit();
  }
  finish_test();
}

// Tried wherever the last activity may have ended: the queue, the text sequence or a label's rise.
// Events still queued are checked separately, since is_playing does not count them.
void GameplayFeedback::finish_test() {
  if (!is_playing() && queued_.empty()) finished.emit();
}

// Shakes are not counted, so finished can be emitted while a portrait is still moving.
bool GameplayFeedback::is_playing() const {
  return held_ || is_running(sequence_) || is_running(text_sequence_) || !queued_text_.empty() ||
         std::any_of(motions_.begin(), motions_.end(), [](const Motion& m) { return is_running(m.tween); });
}

std::vector<ui::Label*> GameplayFeedback::labels() const {
  std::vector<ui::Label*> out;
  for (const auto& child : children())
    if (auto* label = dynamic_cast<ui::Label*>(child.get()); label && !label->is_queued_for_deletion())
      out.push_back(label);
  return out;
}

ui::Label* GameplayFeedback::make_label(const Value& event, const ui::Rect& anchor, Vec2* origin) {
  const LabelLook look = look_of(event);
  auto* label = make_child<ui::Label>(look.text, "Floating");
  label->set_mouse_filter(ui::MouseFilter::IGNORE);
  label->add_font_size_override("font_size", look.size);
  label->add_constant_override("outline_size", 5);
  label->add_color_override("font_color", look.color);
  label->add_color_override("font_outline_color", OUTLINE);
  label->set_visible(false);
  label->set_size(label->minimum_size());
  const double jitter = presentation_rng_.random_real(-JITTER, JITTER);
  const Vec2 spot{anchor.x + anchor.w / 2 + float(jitter), anchor.y + anchor.h / 2 + 10};
  // The spot is global. The inverse transform brings it into this layer, and half the label's size
  // is taken off to centre the text on it.
  Vec2 at = global_transform().inverse(spot) - label->size() * 0.5f;
  // Keeps EDGE free on both sides: a label 100 wide in a layer of 800 stays between 12 and 688.
  // The outer max lets the left edge win if the label is too wide to fit.
  at.x = std::max(EDGE, std::min(at.x, size().x - label->size().x - EDGE));
  *origin = at;
  set_pivot_scale(*label, at, 0.65f);
  return label;
}

void GameplayFeedback::play_text() {
  if (queued_text_.empty()) return;
  const Waiting next = std::move(queued_text_.front());
  queued_text_.pop_front();
  Vec2 origin;
  ui::Label* made = make_label(next.event, next.anchor, &origin);
  const auto label = made->ref<ui::Label>();
  const Id kind = kind_of(next.event);
  const bool heavy = kind == Id("damage") && fields::flag(next.event, "critical");
  auto get = [label] { return label ? double(label->scale()) : 1.0; };
  auto set = [label, origin](double scale) {
    if (label) set_pivot_scale(*label.get(), origin, float(scale));
  };
  ui::Tween& tween = tweens_.start(clock);
  tween.callback([label] {
    if (label) label->set_visible(true);
  });
  tween.property(get, set, heavy ? 1.55 : 1.32, 0.05, ui::Ease::QUAD_OUT);
  tween.property(get, set, 1.0, 0.07, ui::Ease::QUAD_IN_OUT);
  // A label enters in 0.12 s and the next follows after the interval, 0.16 s apart by default.
  // These two kinds stay in place longer, which makes it 0.31 s.
  if (kind == Id("search") || kind == Id("life")) tween.wait(0.15);
  tween.callback([this, label, origin] {
    if (label) float_away(label.get(), origin);
  });
  tween.wait(fields::number(next.event, "interval", TEXT_INTERVAL));
  tween.callback([this] {
    // Cleared first, because is_playing, asked by finish_test, would otherwise still see this
    // sequence.
    text_sequence_ = {};
    if (!queued_text_.empty()) {
      play_text();
    } else {
      finish_test();
    }
  });
  text_sequence_ = tween.ref();
}

void GameplayFeedback::float_away(ui::Label* made, Vec2 origin) {
  const auto label = made->ref<ui::Label>();
  // The height is shared between the getter and setter, so the tween reads back what it last
  // wrote, even after the label is gone.
  auto lift = std::make_shared<double>(0);
  ui::Tween& rise = tweens_.start(clock);
  rise.property([lift] { return *lift; },
                [label, lift, origin](double v) {
                  *lift = v;
                  if (label) label->set_position(origin - Vec2{0, float(v)});
                },
                RISE, 0.30, ui::Ease::QUAD_OUT);
  rise.callback([this, label] {
    // The motion is removed before finish_test, or this label's own rise could hold back finished.
    std::erase_if(motions_, [&](const Motion& m) { return m.label == label; });
    if (label) label->queue_free();
    finish_test();
  });
  ui::Tween& fade = tweens_.start(clock);
  // 0.08 + 0.22 s makes the fade end together with the 0.30 s rise that frees the label.
  fade.wait(0.08);
  fade.property([label] { return label ? double(label->opacity()) : 0.0; },
                [label](double v) {
                  if (label) label->set_opacity(float(v));
                },
                0, 0.22, ui::Ease::LINEAR);
  motions_.push_back({label, rise.ref(), fade.ref()});
}

void GameplayFeedback::shake(ui::Control& target) {
  auto same = [&](const Shake& s) { return s.target.get() == &target; };
  auto it = std::find_if(shakes_.begin(), shakes_.end(), same);
  Vec2 origin = target.position();
  // A second hit during a shake finds the control off its place. The origin kept from the first
  // hit is reused, so repeated hits do not make it drift.
  if (it != shakes_.end()) {
    stop(it->tween);
    origin = it->origin;
    shakes_.erase(it);
  }
  const auto handle = target.ref<ui::Control>();
  ui::Tween& tween = tweens_.start(clock);
  auto from = std::make_shared<Vec2>();
  // Five legs of 0.035 s, 0.175 s in all. The last offset is zero, which brings the control back
  // to its origin.
  for (Vec2 offset : {Vec2{-4, 0}, Vec2{4, -2}, Vec2{-3, 1}, Vec2{2, 0}, Vec2{0, 0}}) {
    // Each leg begins where the control actually is, read just before the leg runs.
    tween.callback([handle, from] {
      if (handle) *from = handle->position();
    });
    tween.property([] { return 0.0; },
                   [handle, from, to = origin + offset](double t) {
                     if (handle) handle->set_position(*from + (to - *from) * float(t));
                   },
                   1, 0.035, ui::Ease::LINEAR);
  }
  tween.callback(
      [this, handle] { std::erase_if(shakes_, [&](const Shake& s) { return s.target == handle; }); });
  shakes_.push_back({handle, origin, tween.ref()});
}

void GameplayFeedback::clear() {
  // Tells a run_steps call that is still emitting event_started to return without touching the new
  // state.
  ++generation_;
  stop(sequence_);
  stop(text_sequence_);
  queued_text_.clear();
  held_ = false;
  draining_ = false;
  queued_.clear();
  for (Motion& motion : motions_) {
    stop(motion.tween);
    stop(motion.fade);
  }
  motions_.clear();
  for (Shake& s : shakes_) {
    stop(s.tween);
    // A stopped shake would leave the control displaced, so it goes back to its rest position.
    if (ui::Control* target = s.target.get()) target->set_position(s.origin);
  }
  shakes_.clear();
  for (const auto& [side, target] : targets_)
    if (auto* picture = dynamic_cast<HitIllustration*>(target.get())) picture->clear_hit();
  // Also catches labels still entering, which have no entry in motions_ yet. None of this emits
  // queue_emptied or finished.
  for (ui::Label* label : labels()) label->queue_free();
}

}  // namespace wf
