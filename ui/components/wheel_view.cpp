/*
 * Turns, lands and paints a weighted disc and tells which segment lies under the pointer.
 * start_spin lets process advance the angle freely; play_draws queues draws, and land_next hands
 * them one by one to land, whose tween ends in on_landed, which takes the next draw or emits
 * landed. The angle changes only through set_disc_angle, which also asks for the redraw and emits
 * tick. Hit testing, icons and drawing all derive their positions from that angle and the running
 * sum of weights, so they must keep the same order of entries.
 */
#include "components/wheel_view.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "components/record_fields.h"
#include "platform/clock.h"
#include "toolkit/draw_caches.h"
#include "toolkit/input_event.h"
#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"
#include "toolkit/vector_picture.h"

namespace wf {
namespace {

using ui::Color;
using ui::Rect;
using ui::Vec2;

constexpr double TAU = 2 * std::numbers::pi;
constexpr Color GREY = Color::rgb(0x77756e);
constexpr Color INK = Color::rgb(0x17160f);
constexpr Color FLASH_FILL = Color::rgb(0xfff5cf);
constexpr Color FLASH_RIM{250, 184, 71, 255};
constexpr Color POLLUTION{150, 31, 31, 230};
constexpr Color HATCH = Color::rgb(0x19120f);
constexpr Color HUB = Color::rgb(0xf0e7cd);
constexpr Color MARK = Color::rgb(0xb52719);
constexpr Color NUMBER_FILL = Color::rgb(0xf7f1df);
constexpr Color NUMBER_OUTLINE = Color::rgb(0x181710);
constexpr Color DIMMED{102, 102, 102, 255};  // 40 % brightness
constexpr float ICON_SIZE = 56;

// Brings x into [0, m) for a positive m. fmod keeps the sign of x, so x = -1 with m = 4 gives -1
// and then 3. A tiny negative x can round to m itself when m is added; the last test turns that
// into 0.
double wrap(double x, double m) {
  double r = std::fmod(x, m);
  if (r < 0) r += m;
  return r >= m ? 0 : r;
}

Vec2 along(Vec2 centre, double angle, double distance) {
  return centre + Vec2{float(std::cos(angle) * distance), float(std::sin(angle) * distance)};
}

bool entry_greyed(const WheelEntry& entry) {
  return entry.cooldown > 0 || entry.unavailable;
}

// The screen angle of disc position `turns` when the disc stands at `disc`.
double screen_angle(double disc, double turns) {
  // The quarter turn back puts position 0 at the top: with the disc at 0, position 0.25 gives
  // angle 0, which points right.
  return -std::numbers::pi / 2 + disc + TAU * turns;
}

}  // namespace

WheelView::WheelView(std::string name) : Control(std::move(name)) {
  // At rest the disc, its icons and numbers are one kept picture.
  set_draw_cached(true);
  // A segment's details must not outlast the hover, so losing the pointer and a change of
  // visibility both withdraw them.
  mouse_exited.connect([this] { clear_hover(); });
  visibility_changed.connect([this] { clear_hover(); });
}

void WheelView::on_enter() {
  Control::on_enter();
  // A seed given through seed_presentation survives entering; otherwise each entering seeds the
  // generator anew from the clock.
  if (!fixed_seed_) presentation_rng_.seed(SteadyClock::instance().now_usec());
  free_spin_ = false;
}

void WheelView::seed_presentation(int64_t seed) {
  fixed_seed_ = true;
  presentation_rng_.seed(seed);
}

double WheelView::total_weight() const {
  double total = 0;
  for (const WheelEntry& entry : entries_) total += entry.weight;
  return total;
}

// Numbers the twelfths of a turn and emits tick when the number changes during a spin: going from
// 29 to 31 degrees moves from twelfth 0 to 1. A step across several twelfths still gives one tick.
// The old number has to be taken before the angle is overwritten.
void WheelView::set_disc_angle(double angle) {
  if (angle == disc_angle_) return;
  const double before = std::floor(disc_angle_ * 12 / TAU);
  disc_angle_ = angle;
  queue_redraw();
  if (spinning_ && std::floor(angle * 12 / TAU) != before) tick.emit();
}

void WheelView::set_entries(std::vector<WheelEntry> entries) {
  // The hovered index refers to the old list, so it is dropped before the entries are replaced.
  clear_hover();
  if (entries == entries_) return;
  entries_ = std::move(entries);
  queue_redraw();
  if (!has_landing_) return;
  // An empty landed id stands for a landing on a wheel without entries, so it holds only while
  // there are still none.
  const bool still = landed_id_.empty()
                         ? entries_.empty()
                         : std::any_of(entries_.begin(), entries_.end(),
                                       [&](const WheelEntry& e) { return e.id == landed_id_; });
  if (!still) {
    has_landing_ = false;
    landed_id_ = Id();
    set_disc_angle(0);
    return;
  }
  // Changed weights move the landed point, so the disc is turned to bring it back under the
  // pointer. With weights 1 and 1 and the second entry landed at 0.5, the point is at 0.75 turns
  // and the disc at 0.25; if the first weight becomes 2, the point moves to 2.5 / 3 and the disc
  // to 1/6.
  set_disc_angle(wrap(-segment_angle(landed_id_, landed_fraction_), TAU));
}

void WheelView::set_overlays(const Array& overlays) {
  std::vector<Overlay> own;
  for (const Value& overlay : overlays) {
    if (fields::id(overlay, "actor_id") != wheel_actor) continue;
    own.push_back({fields::number(overlay, "start", 0), fields::number(overlay, "coverage", 0)});
  }
  // Unchanged overlays ask for no redraw, which keeps the cached picture of a resting disc in use.
  if (own == overlays_) return;
  overlays_ = std::move(own);
  queue_redraw();
}

// The free turning lasts until land, halt or a new entering ends it. While spinning_ is set,
// pointer motion starts no hover.
void WheelView::start_spin() {
  spinning_ = true;
  clear_hover();
  free_spin_ = true;
}

// Replaces draws still waiting. A record without a fraction lands in the middle of its segment;
// with an empty list nothing lands and landed is not emitted.
void WheelView::play_draws(const Array& draws) {
  queued_draws_.clear();
  for (const Value& draw : draws) {
    queued_draws_.push_back({fields::id(draw, "id"), fields::number(draw, "fraction", 0.5)});
  }
  land_next();
}

void WheelView::land_next() {
  if (queued_draws_.empty()) return;
  // Copied, because erasing the front element would invalidate a reference to it.
  const Draw next = queued_draws_.front();
  queued_draws_.erase(queued_draws_.begin());
  spinning_ = true;
  land(next.id, next.fraction);
}

// The clockwise angle from the disc's zero point to a point inside a segment. With weights 1 and
// 3, the second entry at fraction 0.5 gives TAU * (1 + 1.5) / 4, or 0.625 turns. An empty id
// treats the whole disc as one segment; an unknown id is logged and gives 0.
double WheelView::segment_angle(Id id, double fraction) const {
  if (id.empty()) return TAU * fraction;
  const double total = total_weight();
  double before = 0;
  for (const WheelEntry& entry : entries_) {
    if (entry.id == id) return total > 0 ? TAU * (before + entry.weight * fraction) / total : 0;
    before += entry.weight;
  }
  SDL_Log("%s: %s", FOREIGN_LANDING, id.str().c_str());
  return 0;
}

void WheelView::land(Id id, double fraction) {
  free_spin_ = false;
  spinning_ = true;
  // Two settling tweens would both drive the angle, so the earlier one goes first.
  stop(settling_);
  // From here landed_id_ names the target; the disc has reached it only once on_landed has cleared
  // spinning_.
  landed_id_ = id;
  // The random range stays clear of both edges, so the pointer does not rest on a separator.
  landed_fraction_ = fraction >= 0 ? fraction : presentation_rng_.random_real(0.12, 0.88);
  const auto turns = double(presentation_rng_.random_int(2, 4));
  // Adding whole turns and a wrapped remainder makes the disc run forward only. In turns: from 0.9
  // to a point at 0.25 the remainder is wrap(-0.25 - 0.9) = 0.85, and 0.9 + 0.85 = 1.75 leaves the
  // disc at 0.75, which puts 0.25 under the pointer.
  const double target =
      disc_angle_ + TAU * turns + wrap(-segment_angle(id, landed_fraction_) - disc_angle_, TAU);
  const double seconds = presentation_rng_.random_real(1.05, 1.4);
  ui::Tween& tween = tweens_.start(clock);
  tween.property([this] { return disc_angle_; }, [this](double angle) { set_disc_angle(angle); }, target,
                 seconds, ui::Ease::QUART_OUT);
  tween.callback([this] { on_landed(); });
  settling_ = tween.ref();
}

void WheelView::on_landed() {
  settling_ = {};
  // Cleared before the angle is folded back into one turn, as that jump would otherwise emit a
  // tick. land_next sets it again if another draw waits.
  spinning_ = false;
  set_disc_angle(wrap(disc_angle_, TAU));
  has_landing_ = true;
  if (!queued_draws_.empty()) {
    land_next();
    return;
  }
  landed.emit();
}

// Only the landed segment of a resting disc can flash; other requests are dropped. The amount
// falls from 1 to 0, and a second flash stops the first and starts again at 1.
void WheelView::flash(Id id) {
  if (spinning_ || !has_landing_ || id != landed_id_) return;
  stop(flash_tween_);
  flash_id_ = id;
  flash_amount_ = 1;
  queue_redraw();
  ui::Tween& tween = tweens_.start(clock);
  tween.property([this] { return flash_amount_; },
                 [this](double amount) {
                   flash_amount_ = amount;
                   queue_redraw();
                 },
                 0, 0.24, ui::Ease::QUAD_IN);
  flash_tween_ = tween.ref();
}

// Drops waiting draws and leaves the disc at the angle it has reached. An earlier landing stays
// known; reset forgets that as well.
void WheelView::halt() {
  queued_draws_.clear();
  spinning_ = false;
  clear_hover();
  free_spin_ = false;
  stop(settling_);
  stop(flash_tween_);
  if (flash_amount_ != 0) queue_redraw();
  flash_amount_ = 0;
}

void WheelView::reset() {
  halt();
  has_landing_ = false;
  landed_id_ = Id();
  landed_fraction_ = 0.5;
  // Silent, since halt has already cleared spinning_.
  set_disc_angle(0);
}

void WheelView::process(double delta) {
  if (free_spin_) {
    // The presentation clock, when there is one, decides how much time passes for the free
    // turning. At 3 turns a second, a step of 1/60 s turns the disc by 0.05 turns, or 18 degrees.
    const double d = clock ? clock->delta(delta) : delta;
    if (d > 0) set_disc_angle(disc_angle_ + d * TAU * FREE_TURNS_PER_SECOND);
  }
  tweens_.step(delta);
}

int WheelView::segment_at(Vec2 local) const {
  const float r = radius();
  if (r <= 0) return -1;
  const Vec2 offset = local - centre();
  const double length = std::hypot(offset.x, offset.y);
  if (length > r || length <= HUB_RADIUS) return -1;
  // Undoes screen_angle: a is the clockwise angle from the disc's zero point. With the disc at 0,
  // a point straight to the right gives a quarter turn.
  const double a = wrap(std::atan2(offset.y, offset.x) + std::numbers::pi / 2 - disc_angle_, TAU);
  const double total = total_weight();
  if (!(total > 0)) return -1;
  double sum = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    sum += entries_[i].weight;
    // The strict comparison gives a shared edge to the following segment and never picks an entry
    // of weight 0. With weights 1 and 3, a quarter turn belongs to the second entry.
    if (TAU * sum / total > a) return int(i);
  }
  return -1;
}

// Measuring from the arc's start lets an arc cross the zero point: with start 0.9 and coverage
// 0.2, position 0.05 is 0.15 past the start and so inside.
bool WheelView::polluted(double position) const {
  return std::any_of(overlays_.begin(), overlays_.end(),
                     [&](const Overlay& o) { return wrap(position - o.start, 1.0) < o.coverage; });
}

// Only the centre of the square travels with the disc; the square itself stays upright. The index
// must be that of an existing entry.
Rect WheelView::icon_rect(size_t index) const {
  const double total = total_weight();
  double before = 0;
  for (size_t i = 0; i < index; ++i) before += entries_[i].weight;
  const double middle = total > 0 ? (before + entries_[index].weight / 2) / total : 0;
  const Vec2 at = along(centre(), screen_angle(disc_angle_, middle), 0.66 * radius());
  return {at.x - ICON_SIZE / 2, at.y - ICON_SIZE / 2, ICON_SIZE, ICON_SIZE};
}

void WheelView::update_hover(Vec2 local) {
  const int index = segment_at(local);
  bool on_arc = false;
  if (index >= 0) {
    const Vec2 offset = local - centre();
    const double a = wrap(std::atan2(offset.y, offset.x) + std::numbers::pi / 2 - disc_angle_, TAU);
    on_arc = polluted(a / TAU);
  }
  // Pollution counts as part of the hover, so crossing the edge of an arc within one segment asks
  // for the details again, with or without the note.
  if (index == hovered_index_ && on_arc == hovered_polluted_) return;
  // Has to come before the new values are stored, because it resets both fields. Listeners thus
  // get details_hidden for the old segment before the next request.
  clear_hover();
  hovered_index_ = index;
  hovered_polluted_ = on_arc;
  if (index < 0) return;
  std::string text = entries_[size_t(index)].description;
  if (on_arc) text += POLLUTED_NOTE;
  details_requested.emit(text, global_transform().apply(icon_rect(size_t(index))));
}

void WheelView::clear_hover() {
  const bool shown = hovered_index_ >= 0;
  // Reset before the signal goes out, so a listener already sees no hover. The signal is sent only
  // if a segment was hovered.
  hovered_index_ = -1;
  hovered_polluted_ = false;
  if (shown) details_hidden.emit();
}

void WheelView::reveal_at(Vec2 local) {
  // Without this, update_hover would return early for an unchanged segment and the details would
  // not be requested again.
  clear_hover();
  if (!spinning_) update_hover(local);
}

void WheelView::show_details() {
  // Until a first pointer event arrives, pointer_ holds no real position and must not be used.
  if (pointer_known_) reveal_at(pointer_);
}

void WheelView::gui_input(ui::InputEvent& event) {
  if (!event.is_pointer()) return;
  const Vec2 local = global_transform().inverse(event.position);
  // Recorded during a spin too, so that show_details can use the position once the disc rests.
  pointer_ = local;
  pointer_known_ = true;
  if (event.kind == ui::InputEvent::Kind::POINTER_MOTION) {
    if (!spinning_) update_hover(local);
  } else if (event.is_left_release() && !event.cancelled && has_point(local)) {
    reveal_at(local);
  }
}

namespace {

// The parts of the disc that turn with it, at disc angle `disc`.
struct DiscDrawing {
  // Borrowed from the view: a drawing must not outlive the list or a change to it.
  const std::vector<WheelEntry>* entries;
  std::vector<std::pair<double, double>> overlays;  // start, coverage
  Vec2 c;
  float r;
  double disc;

  double total() const {
    double sum = 0;
    for (const WheelEntry& e : *entries) sum += e.weight;
    return sum;
  }

  // The arc of entry i in turns; empty for an entry that has none.
  std::pair<double, double> arc(size_t index) const {
    // When all weights are 0 the divisions give NaN. Callers therefore test end > start, which is
    // false for NaN as well as for an empty arc.
    const double all = total();
    double before = 0;
    for (size_t i = 0; i < index; ++i) before += (*entries)[i].weight;
    return {before / all, (before + (*entries)[index].weight) / all};
  }

  void sector(ui::VectorPicture& pic, double start, double end, float inner, float outer, Color color) const {
    // Over a full turn both edges fall on the same screen direction, so a whole circle or ring is
    // drawn instead of a sector.
    if (end - start >= 1) {
      if (inner <= 0) {
        pic.circle(c, outer, color);
      } else {
        pic.ring(c, inner, outer, color);
      }
      return;
    }
    pic.ring_sector(c, inner, outer, float(screen_angle(disc, start)), float(screen_angle(disc, end)), color);
  }

  void fills(ui::VectorPicture& pic) const {
    if (entries->empty()) {
      pic.circle(c, r, GREY);
      return;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
      const auto [start, end] = arc(i);
      if (!(end > start)) continue;
      const WheelEntry& e = (*entries)[i];
      // The colour follows the entry's index, so skipped or greyed entries do not shift the
      // others' colours. Index 17 takes the first colour again.
      sector(pic, start, end, 0, r,
             entry_greyed(e) ? GREY : WheelView::SEGMENT_COLORS[i % WheelView::SEGMENT_COLORS.size()]);
    }
  }

  void separators(ui::VectorPicture& pic) const {
    if (entries->empty()) {
      pic.line(c, along(c, screen_angle(disc, 0), r), 3, INK);
      return;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
      const auto [start, end] = arc(i);
      // Only the starting edge is drawn, since each segment ends where the next one starts.
      if (end > start) pic.line(c, along(c, screen_angle(disc, start), r), 3, INK);
    }
  }

  void pollution(ui::VectorPicture& pic) const {
    for (const auto& [start, coverage] : overlays) {
      sector(pic, start, start + coverage, r - 16.5f, r - 1.5f, POLLUTION);
      const double from = screen_angle(disc, start), to = from + TAU * coverage;
      // One slanted stroke every 0.07 radians, its outer end 0.015 further on. An arc of a quarter
      // turn, about 1.571 radians, gets 23 strokes.
      for (double a = from; a < to; a += 0.07)
        pic.line(along(c, a, r - 17), along(c, a + 0.015, r - 2), 2, HATCH);
    }
  }
};

// The parts that do not turn. Painted last, the hub covers the inner tips of the segments and the
// pointer reaches 5 pixels inside the rim.
ui::VectorPicture frame_picture(Vec2 c, float r) {
  ui::VectorPicture pic;
  pic.ring(c, r - 1.5f, r + 1.5f, INK);
  pic.circle(c, WheelView::HUB_RADIUS, HUB);
  pic.ring(c, WheelView::HUB_RADIUS - 0.75f, WheelView::HUB_RADIUS + 0.75f, INK);
  const std::array<Vec2, 3> pointer{c + Vec2{-8, -r - 10}, c + Vec2{8, -r - 10}, c + Vec2{0, -r + 5}};
  pic.polygon(pointer, INK);
  return pic;
}

}  // namespace

void WheelView::draw(ui::Painter& painter) {
  const float r = radius();
  if (r <= 0) return;
  DiscDrawing disc{&entries_, {}, centre(), r, disc_angle_};
  for (const Overlay& o : overlays_) disc.overlays.emplace_back(o.start, o.coverage);
  if (spinning_ && painter.caches()) {
    DiscDrawing upright = disc;
    // Drawn at angle 0, the picture stays the same while only the disc turns; the angle goes to
    // turned_ separately.
    upright.disc = 0;
    ui::VectorPicture whole;
    upright.fills(whole);
    upright.separators(whole);
    upright.pollution(whole);
    turned_.draw(painter, whole, disc.c, disc_angle_);
    draw_icons(painter);
  } else {
    ui::VectorPicture fills, separators, pollution;
    disc.fills(fills);
    painter.picture(fills);
    // Laid between fills and separators, so the lines stay visible over the flash.
    draw_flash(painter);
    disc.separators(separators);
    painter.picture(separators);
    draw_icons(painter);
    disc.pollution(pollution);
    if (!pollution.empty()) painter.picture(pollution);
  }
  painter.picture(frame_picture(disc.c, r));
}

// The flashed segment's fill blended toward the flash colour is that colour
// laid over it at the blend's strength, so the two pictures stay the same
// through the flash and only their opacity changes.
void WheelView::draw_flash(ui::Painter& painter) const {
  if (!(flash_amount_ > 0) || !has_landing_) return;
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const WheelEntry& e) { return e.id == flash_id_; });
  if (found == entries_.end()) return;
  const DiscDrawing disc{&entries_, {}, centre(), radius(), disc_angle_};
  const auto [start, end] = disc.arc(size_t(found - entries_.begin()));
  if (!(end > start)) return;
  ui::VectorPicture fill, rim;
  disc.sector(fill, start, end, 0, disc.r, FLASH_FILL);
  disc.sector(rim, start, end, disc.r - 5, disc.r - 1, FLASH_RIM);
  // The flash multiplies the opacity already in force and puts it back afterwards, so later
  // drawing is unaffected. At amount 0.5 the fill is laid on at 0.4 and the rim at 0.5 of that
  // base.
  const float base = painter.opacity();
  painter.set_opacity(base * float(0.8 * flash_amount_));
  painter.picture(fill);
  painter.set_opacity(base * float(flash_amount_));
  painter.picture(rim);
  painter.set_opacity(base);
}

void WheelView::draw_icons(ui::Painter& painter) const {
  ui::TextEngine* text = text_engine();
  const DiscDrawing disc{&entries_, {}, centre(), radius(), disc_angle_};
  for (size_t i = 0; i < entries_.size(); ++i) {
    const WheelEntry& e = entries_[i];
    const auto [start, end] = disc.arc(i);
    if (!(end > start)) continue;
    const Rect square = icon_rect(i);
    const Vec2 middle{square.x + square.w / 2, square.y + square.h / 2};
    if (e.icon) {
      ui::TextureDraw how;
      if (entry_greyed(e)) how.tint = DIMMED;
      painter.texture(e.icon, square, how);
    }
    if (e.marked) painter.circle(middle + Vec2{22, -22}, 7, MARK);
    if (e.cooldown <= 0 || !text) continue;
    // The number grows with the arc's length at the rim. With a radius of 200, a twentieth of the
    // disc is about 62.8 pixels long and gives size 40, while a quarter would give 204 and is held
    // at 72.
    const int size = std::clamp(int(disc.r * TAU * (end - start) * 0.65), 24, 72);
    const auto layout = text->layout(std::to_string(e.cooldown), ui::FontKey{size, 5});
    const Vec2 at{middle.x - float(layout->width()) / 2, middle.y - float(layout->height() + 10) / 2};
    painter.text(layout, at,
                 {{NUMBER_FILL.r, NUMBER_FILL.g, NUMBER_FILL.b, 255},
                  {NUMBER_OUTLINE.r, NUMBER_OUTLINE.g, NUMBER_OUTLINE.b, 255}});
  }
}

}  // namespace wf
