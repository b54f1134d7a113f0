// Who the player is now: portrait, name, level, the HP, MP and experience
// bars and gold, and the revival flash. During a presentation the journey page
// steps the bars through the balances the events carry.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/id.h"
#include "shell/session_panel.h"
#include "toolkit/control.h"
#include "toolkit/shared_picture.h"

namespace wf::ui {
class Label;
class PresentationClock;
}  // namespace wf::ui

namespace wf {

class ResourceBar;
class RevivalFlash;

// A picture by asset path, shown whole or cut to fill its rectangle.
class PortraitPicture : public ui::Control {
 public:
  explicit PortraitPicture(std::string name = "Print") : Control(std::move(name)) {
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  void set_picture(std::string path, ui::SharedPicture texture, bool crop);
  const std::string& picture() const { return path_; }
  bool cropped() const { return crop_; }
  void draw(ui::Painter& painter) override;

 private:
  std::string path_;
  ui::SharedPicture texture_;  // the navigator's, held while shown
  bool crop_ = false;
};

class CharacterPanel : public SessionPanel {
 public:
  static constexpr const char* DEFAULT_PORTRAIT = "assets/ui/icons/portrait.png";
  CharacterPanel();
  void render() override;
  // Called for each presented event that carries a balance.
  void show_resource(Id resource, double amount, double maximum);
  void present_revival(ui::PresentationClock& clock);
  void clear_revival();

  PortraitPicture& portrait_image() const { return *print_; }
  // The session's portrait path last loaded, empty for the panel's own.
  const std::string& portrait_path() const { return portrait_path_; }
  ui::Label& name_label() const { return *name_; }
  ui::Label& level_label() const { return *level_; }
  ui::Label& gold_label() const { return *gold_; }
  ResourceBar& hp() const { return *hp_; }
  ResourceBar& mp() const { return *mp_; }
  ResourceBar& xp() const { return *xp_; }
  RevivalFlash& revival() const { return *revival_; }

 private:
  bool unlimited_mp() const;

  PortraitPicture* print_;
  ui::Label* name_;
  ui::Label* level_;
  ui::Label* gold_;
  ResourceBar* hp_;
  ResourceBar* mp_;
  ResourceBar* xp_;
  RevivalFlash* revival_;
  std::string portrait_path_;
};

}  // namespace wf
