// Stand-ins for the journey page's panels until each real panel lands, under
// the real names and node names: plain panels that only show whether they
// would be visible. Each goes when its panel is built.
#pragma once

#include <functional>
#include <string>

#include "platform/value.h"
#include "shell/session_panel.h"
#include "toolkit/control.h"

namespace wf::ui {
class Label;
}  // namespace wf::ui

namespace wf {

// A panel not built yet: its frame and name while the snapshot would show it.
class PlainPanel : public SessionPanel {
 public:
  using Shown = std::function<bool(const Dict& snapshot)>;
  PlainPanel(std::string name, Shown shown = nullptr);
  void render() override;
  void draw(ui::Painter& painter) override;

 private:
  Shown shown_;
  ui::Label* caption_;
};

}  // namespace wf
