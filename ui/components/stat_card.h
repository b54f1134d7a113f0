// A caption over an amount (the attribute panels) that shows its details on
// hover and on a long press.
#pragma once

#include <string>

#include "toolkit/container.h"

namespace wf::ui {
class FitLabel;
class Label;
}

namespace wf {

class ScreenNavigator;

class StatCard : public ui::PanelContainer {
 public:
  explicit StatCard(std::string name = "StatCard");

  void configure(const std::string& label, const std::string& amount, std::string details,
                 ScreenNavigator* navigation);
  void show_tooltip();

  ui::Label& caption() const { return *caption_; }
  ui::FitLabel& amount() const { return *amount_; }
  const std::string& details() const { return details_; }

 protected:
  void on_enter() override;

 private:
  ui::Label* caption_;
  ui::FitLabel* amount_;
  std::string details_;
  ScreenNavigator* navigation_ = nullptr;
  bool connected_ = false;
};

}  // namespace wf
