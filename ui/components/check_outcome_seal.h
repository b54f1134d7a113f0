// The stamp of a check's outcome over its wheel: a golden ring of rays with a
// cross for a success, a red broken ring with an X for a failure. As its
// progress runs from 0 to 1 it bursts outward and fades; at 1 it is gone.
#pragma once

#include <string>

#include "toolkit/control.h"

namespace wf {

class CheckOutcomeSeal : public ui::Control {
 public:
  explicit CheckOutcomeSeal(std::string name = "Outcome");

  void set_success(bool success);
  bool success() const { return success_; }
  void set_progress(float progress);
  float progress() const { return progress_; }

  void draw(ui::Painter& painter) override;

 private:
  bool success_ = true;
  float progress_ = 1;
};

}  // namespace wf
