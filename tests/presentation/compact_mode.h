// Sets the process-wide compact-number flag for a scope and restores it.
#pragma once

#include "presentation/number_format.h"

namespace wf {

class CompactMode {
 public:
  explicit CompactMode(bool on) : saved_(NumberFormat::compact()) { NumberFormat::set_compact(on); }
  ~CompactMode() { NumberFormat::set_compact(saved_); }
  CompactMode(const CompactMode&) = delete;
  CompactMode& operator=(const CompactMode&) = delete;

 private:
  bool saved_;
};

}  // namespace wf
