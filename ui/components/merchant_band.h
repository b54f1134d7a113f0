// The picture band of the journey page while a merchant is open, where the
// header stands otherwise: the merchant's portrait, or the place's picture for
// a merchant without one. Hidden whenever no merchant is open.
#pragma once

#include <SDL.h>

#include <string>

#include "shell/session_panel.h"
#include "toolkit/shared_picture.h"

namespace wf {

class MerchantBand : public SessionPanel {
 public:
  MerchantBand();
  void render() override;
  void draw(ui::Painter& painter) override;

  // The asset path shown, empty for none.
  const std::string& shown_picture() const { return shown_; }
  // The navigator's picture for it: a placeholder for a file that is missing.
  const ui::Picture* picture() const { return texture_.get(); }

 private:
  std::string picture_path() const;

  std::string shown_;
  ui::SharedPicture texture_;  // the navigator's, held while shown
};

}  // namespace wf
