// The drawn roulette disc: weighted segments with their icons, cooldowns and
// marks, and the pollution arcs of its actor. It turns freely while a spin
// resolves and comes to rest on a given draw, so that the drawn point stands
// under the pointer at the top; it flashes the landed segment and tells the
// details of the segment under the pointer. It never reads the run: callers
// hand it entries, overlays and draws, and its own jitter (landing points,
// extra turns, durations) comes from a generator of its own.
//
// Positions on the disc are in turns clockwise from its zero point, which is
// drawn at the screen angle -pi/2 + disc_angle; a position p is under the
// pointer when disc_angle is -2 pi p modulo 2 pi. At rest the disc is drawn
// exactly; while it turns, one upright picture of it is turned.
#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "components/presentation_tweens.h"
#include "components/turned_picture.h"
#include "platform/id.h"
#include "platform/rng.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "toolkit/control.h"

namespace wf {

struct WheelEntry {
  Id id = {};
  double weight = 0;            // above 0: callers leave the others out
  SDL_Texture* icon = nullptr;  // not owned: the navigator's pictures
  int64_t cooldown = 0;         // above 0: shown and greyed
  std::string description = {};
  bool unavailable = false;
  bool marked = false;
  friend bool operator==(const WheelEntry&, const WheelEntry&) = default;
};

class WheelView : public ui::Control {
 public:
  static constexpr double FREE_TURNS_PER_SECOND = 3;
  static constexpr float HUB_RADIUS = 14;
  static constexpr const char* POLLUTED_NOTE = "\n污染区域：行动向相反目标释放。";
  static constexpr const char* FOREIGN_LANDING = "Landing must belong to the displayed wheel";
  // Cycled by entry index.
  static constexpr std::array<ui::Color, 17> SEGMENT_COLORS{
      ui::Color::rgb(0xded0a9), ui::Color::rgb(0x6e1b13), ui::Color::rgb(0x17160f), ui::Color::rgb(0xc4b58e),
      ui::Color::rgb(0x9b8570), ui::Color::rgb(0x455448), ui::Color::rgb(0xb39962), ui::Color::rgb(0x544656),
      ui::Color::rgb(0x87978b), ui::Color::rgb(0x764c37), ui::Color::rgb(0xaaa292), ui::Color::rgb(0x354856),
      ui::Color::rgb(0xa76853), ui::Color::rgb(0x656046), ui::Color::rgb(0xbd9483), ui::Color::rgb(0x523f34),
      ui::Color::rgb(0x818e9b)};

  explicit WheelView(std::string name = "Wheel");

  ui::PresentationClock* clock = nullptr;
  Id wheel_actor{"player"};

  void set_entries(std::vector<WheelEntry> entries);
  // Keeps copies of the records ({"actor_id", "start", "coverage"}) of its actor.
  void set_overlays(const Array& overlays);
  void start_spin();
  // Draw records {"id", "fraction"}, landed one after another; `landed` follows the last.
  void play_draws(const Array& draws);
  // A negative fraction lands at a random point inside the segment.
  void land(Id id, double fraction = -1);
  void flash(Id id);
  void halt();
  void reset();
  void show_details();

  double segment_angle(Id id, double fraction) const;
  double segment_center_angle(Id id) const { return segment_angle(id, 0.5); }
  // The entry index under a point of the view, or -1 (outside, on the hub).
  int segment_at(ui::Vec2 local) const;

  const std::vector<WheelEntry>& entries() const { return entries_; }
  double disc_angle() const { return disc_angle_; }
  void set_disc_angle(double angle);
  bool is_spinning() const { return spinning_; }
  bool free_spinning() const { return free_spin_; }
  bool has_landing() const { return has_landing_; }
  Id landed_id() const { return landed_id_; }
  double landed_fraction() const { return landed_fraction_; }
  double flash_amount() const { return flash_amount_; }
  int hovered_index() const { return hovered_index_; }
  bool hovered_polluted() const { return hovered_polluted_; }
  // Radius of the disc, 0 or less when the view is too small for one.
  float radius() const { return std::min(size().x, size().y) / 2 - 14; }
  ui::Vec2 centre() const { return size() * 0.5f; }
  // For tests: a fixed seed instead of the random one taken on entering.
  void seed_presentation(int64_t seed);

  Signal<> landed;
  Signal<> tick;
  Signal<const std::string&, const ui::Rect&> details_requested;  // anchor in canvas coordinates
  Signal<> details_hidden;

  void process(double delta) override;
  bool wants_frames() const override { return free_spin_ || tweens_.running(); }
  void gui_input(ui::InputEvent& event) override;
  void draw(ui::Painter& painter) override;

 protected:
  void on_enter() override;
  void on_resized() override { queue_redraw(); }

 private:
  struct Overlay {
    double start = 0;
    double coverage = 0;
    friend bool operator==(const Overlay&, const Overlay&) = default;
  };
  struct Draw {
    Id id;
    double fraction = 0;
  };

  void on_landed();
  void land_next();
  void update_hover(ui::Vec2 local);
  void reveal_at(ui::Vec2 local);
  void clear_hover();
  void draw_flash(ui::Painter& painter) const;
  void draw_icons(ui::Painter& painter) const;
  double total_weight() const;
  bool polluted(double position) const;
  // The icon square of entry i, in the view's coordinates.
  ui::Rect icon_rect(size_t index) const;

  std::vector<WheelEntry> entries_;
  std::vector<Overlay> overlays_;
  double disc_angle_ = 0;
  bool spinning_ = false;
  bool free_spin_ = false;
  bool has_landing_ = false;
  Id landed_id_;
  double landed_fraction_ = 0.5;
  std::vector<Draw> queued_draws_;
  ui::WeakRef<ui::Tween> settling_;
  ui::WeakRef<ui::Tween> flash_tween_;
  Id flash_id_;
  double flash_amount_ = 0;
  int hovered_index_ = -1;
  bool hovered_polluted_ = false;
  bool pointer_known_ = false;
  ui::Vec2 pointer_;  // the last pointer position over the view
  Rng presentation_rng_;
  bool fixed_seed_ = false;
  TurnedPicture turned_;
  PresentationTweens tweens_;
};

}  // namespace wf
