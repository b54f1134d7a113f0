#include "components/stat_card.h"

#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/fit_label.h"
#include "toolkit/label.h"

namespace wf {

StatCard::StatCard(std::string name) : PanelContainer(std::move(name)) {
  set_theme_type_variation("StatCard");
  auto* column = make_child<ui::VBoxContainer>("Column");
  column->add_constant_override("separation", 0);
  column->set_mouse_filter(ui::MouseFilter::IGNORE);  // the card itself takes the pointer
  caption_ = column->make_child<ui::Label>("", "Caption");
  caption_->set_theme_type_variation("StatCaption");
  // Scaled down, not spread: a figure of four digits or more would push the
  // last card of a row under its neighbour.
  amount_ = column->make_child<ui::FitLabel>("", "Amount");
  amount_->set_theme_type_variation("StatAmount");
}

void StatCard::on_enter() {
  PanelContainer::on_enter();
  if (connected_) return;
  connected_ = true;
  mouse_entered.connect([this] { show_tooltip(); });
  mouse_exited.connect([this] {
    if (navigation_) navigation_->hide_details();
  });
}

void StatCard::configure(const std::string& label, const std::string& amount, std::string details,
                         ScreenNavigator* navigation) {
  caption_->set_text(label);
  amount_->set_text(amount);
  details_ = std::move(details);
  navigation_ = navigation;
  if (navigation_) navigation_->bind_touch_details(*this, [this] { show_tooltip(); });
}

void StatCard::show_tooltip() {
  if (navigation_) navigation_->show_details(details_, global_rect());
}

}  // namespace wf
