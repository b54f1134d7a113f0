/*
 * Plays the defeat as one tween: a wait, the burn that draw paints, a short wait, then the
 * finished signal. The clock is slowed only during the first wait, and clock_ is set only while
 * its speed is still to be given back. Both clear and on_exit give it back, so a sequence cut
 * short does not leave other presentations slow.
 */
#include "components/player_defeat_overlay.h"

#include <algorithm>

#include "toolkit/painter.h"

namespace wf {
namespace {
constexpr ui::Color ASH = ui::Color::rgb(0x1b1510);
}

PlayerDefeatOverlay::PlayerDefeatOverlay(std::string name) : Control(std::move(name)) {
  set_visible(false);
}

void PlayerDefeatOverlay::on_enter() {
  Control::on_enter();
  fitted_to_ = parent_control();
  if (fitted_to_) fit_link_ = fitted_to_->item_rect_changed.connect([this] { fit(); });
  fit();
}

void PlayerDefeatOverlay::on_exit() {
  // The connected function captures this overlay, so the link must not outlast its stay under the
  // parent.
  if (fitted_to_) fitted_to_->item_rect_changed.disconnect(fit_link_);
  fitted_to_ = nullptr;
  restore_speed();
  Control::on_exit();
}

// It covers the page it stands on, whatever size the page has.
void PlayerDefeatOverlay::fit() {
  if (!fitted_to_) return;
  set_position({0, 0});
  set_size(fitted_to_->size());
  // A height below 1 counts as 1, which avoids dividing by zero on a page without a size.
  image_aspect_ = size().x / std::max(size().y, 1.f);
}

void PlayerDefeatOverlay::restore_speed() {
  if (clock_) clock_->set_slowdown(1.0);
  clock_ = nullptr;
}

void PlayerDefeatOverlay::exhibit(ui::PresentationClock* clock) {
  // Ends a sequence still playing and restores its clock before clock_ is replaced.
  clear();
  set_visible(true);
  clock_ = clock;
  if (clock_) clock_->set_slowdown(SLOWDOWN);
  ui::Tween& tween = tweens_.start(clock);
  // This tween follows the slowed clock too: at a normal replay rate, 0.32 at 0.4 speed lasts
  // about 0.8 seconds.
  tween.wait(0.32);
  tween.callback([this] { restore_speed(); });
  tween.property([this] { return double(burn_progress_); },
                 [this](double v) {
                   burn_progress_ = float(v);
                   queue_redraw();
                 },
                 BURNED, 0.7, ui::Ease::SINE_IN_OUT);
  tween.wait(0.12);
  tween.callback([this] {
    // Dropped before the signal, so listeners already find playing() false.
    sequence_ = {};
    finished.emit();
  });
  sequence_ = tween.ref();
}

void PlayerDefeatOverlay::clear() {
  stop(sequence_);
  restore_speed();
  burn_progress_ = 0;
  queue_redraw();
  set_visible(false);
}

void PlayerDefeatOverlay::draw(ui::Painter& painter) {
  painter.burn_cover({0, 0, size().x, size().y}, burn_progress_, ASH);
}

}  // namespace wf
