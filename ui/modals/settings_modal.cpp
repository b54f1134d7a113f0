/*
 * Builds the settings sheet and keeps its controls and the settings store in step. The constructor
 * only lays out widgets; the store is first reached in enter, through the navigator. From then on
 * a control's signal writes its one setting to the store, and the store's change signal runs
 * refresh_preferences, which sets all the controls again.
 */
#include "modals/settings_modal.h"

#include <cmath>

#include "modals/modal_sheet.h"
#include "platform/printf_format.h"
#include "presentation/settings_store.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

namespace wf {

SettingsModal::SettingsModal() : UIScreen("SettingsModal") {
  ModalSheet sheet = ModalSheet::add_to(*this, {640, 420}, "设置");
  sheet.body->add_constant_override("separation", 14);
  auto* volume_row = sheet.body->make_child<ui::HBoxContainer>("VolumeRow");
  volume_row->add_constant_override("separation", 16);
  auto* caption = volume_row->make_child<ui::Label>("音量", "VolumeCaption");
  caption->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  volume_ = volume_row->make_child<ui::Slider>("Volume");
  volume_->set_range(0, 100);
  volume_->set_step(1);
  volume_->set_custom_minimum_size({0, 36});
  volume_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  volume_value_ = volume_row->make_child<ui::Label>("", "VolumeValue");
  volume_value_->set_custom_minimum_size({70, 0});
  volume_value_->set_horizontal_alignment(ui::HAlign::RIGHT);
  volume_value_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  mute_ = sheet.body->make_child<ui::CheckBox>("静音", "Mute");
  compact_numbers_ = sheet.body->make_child<ui::CheckBox>("大数字缩写（如 1235k）", "CompactNumbers");
  initial_hints_ = sheet.body->make_child<ui::CheckBox>("开局提示", "InitialHints");
  auto* gap = sheet.body->make_child<ui::Control>("Gap");
  gap->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  close_ = sheet.body->make_child<ui::Button>("关闭", "Close");
  close_->set_h_size_flags(ui::SIZE_SHRINK_END);
  close_->set_custom_minimum_size({160, 0});
}

void SettingsModal::enter() {
  SettingsStore& settings = navigation->settings();
  close_->pressed.connect([this] { ModalSheet::close_later(*this); });
  // The slider runs from 0 to 100 while the store holds a fraction: 35 on the slider is written as
  // 0.35.
  volume_->value_changed.connect([this](double value) {
    if (!syncing_) navigation->settings().set_volume(value / 100.0);
  });
  mute_->toggled.connect([this](bool on) {
    if (!syncing_) navigation->settings().set_muted(on);
  });
  compact_numbers_->toggled.connect([this](bool on) {
    if (!syncing_) navigation->settings().set_compact_numbers(on);
  });
  initial_hints_->toggled.connect([this](bool on) {
    if (!syncing_) navigation->settings().set_initial_hints(on);
  });
  // The signal's argument is ignored: whatever has changed, all the controls are read again from
  // the store.
  follow(settings.changed, [this](const std::string&) { refresh_preferences(); });
  refresh_preferences();
}

void SettingsModal::refresh_preferences() {
  const SettingsStore& settings = navigation->settings();
  // The four setters must stay between the two writes of this flag, since the handlers connected
  // in enter test it before they touch the store.
  syncing_ = true;
  volume_->set_value(settings.volume * 100.0);
  mute_->set_pressed(settings.muted);
  compact_numbers_->set_pressed(settings.compact_numbers);
  initial_hints_->set_pressed(settings.initial_hints);
  syncing_ = false;
  // The label shows the stored fraction, rounded and not cut off: 0.29 * 100 comes out just below
  // 29 in a double, which a plain cast would show as 28%.
  volume_value_->set_text(printf_format("%d%%", std::llround(settings.volume * 100.0)));
}

}  // namespace wf
