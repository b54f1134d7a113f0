// The enemy's picture in the header: it flashes when the enemy is hit, burns
// away when the enemy is defeated or changes into its next form, and burns
// away and back when it revives. The flash and the burn run independently;
// a new hit restarts the flash, a new burn restarts from nothing.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>

#include "components/presentation_tweens.h"
#include "platform/signal.h"
#include "toolkit/control.h"
#include "toolkit/shared_picture.h"

namespace wf {

class HitIllustration : public ui::Control {
 public:
  static constexpr float HIT_PEAK = 0.65f;
  static constexpr float CRITICAL_PEAK = 0.9f;
  static constexpr float BURNED = 1.2f;

  explicit HitIllustration(std::string name = "Illustration");

  // The navigator's picture, held while shown; none shows nothing.
  void set_picture(ui::SharedPicture picture);
  const ui::Picture* picture() const { return picture_.get(); }
  // Filling the control and cut to it, or (the default) whole and centred.
  void set_cover(bool on);
  bool covers() const { return cover_; }
  // Where a covering picture is cut: through its middle (none), or from this
  // fraction of its height down, as far as the picture reaches.
  void set_cover_top(std::optional<float> fraction);
  std::optional<float> cover_top() const { return cover_top_; }
  // The part of a picture of `picture` pixels that covers `area`.
  static ui::Rect cover_source(ui::Vec2 picture, ui::Vec2 area, std::optional<float> top);

  void present_hit(ui::PresentationClock* clock, bool critical);
  void clear_hit();
  // Emits `defeat_presented` at its end; with `restore` the picture comes back
  // and `restore` runs before that.
  void present_defeat(ui::PresentationClock* clock, std::function<void()> restore = nullptr);
  void clear_effects();

  // What the picture's look is made of: the flash (0 none), the burn (0 none,
  // BURNED gone) and the width over the height.
  float hit_amount() const { return hit_amount_; }
  float burn_progress() const { return burn_progress_; }
  float image_aspect() const { return image_aspect_; }
  bool presenting_defeat() const { return is_running(defeat_); }

  Signal<> defeat_presented;

  void process(double delta) override { tweens_.step(delta); }
  bool wants_frames() const override { return tweens_.running(); }
  void draw(ui::Painter& painter) override;

 protected:
  void on_enter() override;
  void on_resized() override;

 private:
  void set_hit(double amount);
  void set_burn(double amount);

  ui::SharedPicture picture_;
  float hit_amount_ = 0;
  float burn_progress_ = 0;
  float image_aspect_ = 1;
  bool cover_ = false;
  std::optional<float> cover_top_;
  ui::WeakRef<ui::Tween> hit_;
  ui::WeakRef<ui::Tween> defeat_;
  PresentationTweens tweens_;
};

}  // namespace wf
