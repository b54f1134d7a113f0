// The picture at the top of the journey page: the enemy fought or faced, the
// open event's or the place's illustration, a title line with the place or
// the enemy's nameplate, the enemy's battle statuses and, in a duel against
// the rival, the rival's profile. The picture takes the page's hits and burns;
// they are cleared when the picture changes or no battle runs.
#pragma once

#include <string>

#include "shell/session_panel.h"

namespace wf::ui {
class Label;
}

namespace wf {

class EnemyNameplate;
class HitIllustration;
class RivalProfile;
class StatusStrip;

class HeaderPanel : public SessionPanel {
 public:
  static constexpr float IMAGE_ASPECT = 2.9f;
  static constexpr float DUEL_LEFT = 0.35f;
  static constexpr float DUEL_RIGHT = 0.65f;
  // An enemy's own picture is painted at the band's size, its figure whole
  // above the title line. A taller one stands its figure from about a fifth of
  // its height down; the cut starts just above it, so the head stays in view.
  static constexpr float FIGURE_TOP = 0.19f;
  // A place's or an event's picture stands its props on a ground line near its
  // foot, their tops below the middle's skyline: cut from here, they stand in
  // the part above the title line rather than under it.
  static constexpr float SCENE_TOP = 0.44f;

  HeaderPanel();
  void render() override;

  HitIllustration& illustration() const { return *illustration_; }
  ui::Control& image_area() const { return *image_area_; }
  ui::Control& enemy_banner() const { return *banner_; }
  ui::Control& enemy_overlay() const { return *overlay_; }
  EnemyNameplate& enemy() const { return *nameplate_; }
  ui::Label& region() const { return *region_; }
  StatusStrip& enemy_statuses() const { return *statuses_; }
  RivalProfile& rival_profile() const { return *profile_; }
  // The asset path the illustration shows, empty for none.
  const std::string& shown_picture() const { return shown_picture_; }

 protected:
  void on_enter() override;
  void on_resized() override;

 private:
  void apply_layout(bool duel);
  std::string title_text() const;
  // The asset path to show and whether it is an enemy's own figure.
  struct Shown {
    std::string path;
    bool figure = false;
  };
  Shown picture(bool battle, bool duel);
  Shown battle_picture(const Dict& enemy) const;

  ui::Control* image_area_;
  HitIllustration* illustration_;
  ui::Control* banner_;
  ui::Control* overlay_;
  EnemyNameplate* nameplate_;
  ui::Label* region_;
  StatusStrip* statuses_;
  RivalProfile* profile_;
  std::string shown_picture_;
};

}  // namespace wf
