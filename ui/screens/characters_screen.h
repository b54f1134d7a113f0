// Choosing the character of a new run: the selectable characters, and for the
// chosen one its primary attribute, background, starting stats with their
// growth per level, its features, starting actions and items. Begin starts
// the run, seeded with the moment it was pressed, and hands over to the
// journey page once the run's first snapshot has arrived. The character list,
// with every stat preview, is fetched once on entering.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/value.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class HBoxContainer;
class ItemList;
class Label;
class RichTextLabel;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class ScenePicture;

class CharactersScreen : public UIScreen {
 public:
  static constexpr const char* BACKDROP = "assets/illustrations/scenes/old_kingroad.webp";
  static constexpr std::array<std::string_view, 9> CORE_STATS{
      "strength", "agility", "intelligence", "technique", "luck", "hp_max", "mp_max", "atk", "armor"};
  static constexpr std::array<std::string_view, 12> SECONDARY_STATS{"crit_chance",
                                                                    "crit_multiplier",
                                                                    "evade_chance",
                                                                    "physical_block_flat",
                                                                    "magical_block_flat",
                                                                    "hp_regeneration",
                                                                    "mp_regeneration",
                                                                    "physical_penetration_flat",
                                                                    "magical_penetration_flat",
                                                                    "roulette_capacity",
                                                                    "talent_slots",
                                                                    "inventory_slots"};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> STAT_CAPTIONS{{
      {"hp_max", "生命上限"},
      {"mp_max", "法力上限"},
      {"atk", "攻击力"},
      {"physical_block_flat", "物理格挡"},
      {"magical_block_flat", "魔法格挡"},
      {"hp_regeneration", "每转回血"},
      {"mp_regeneration", "每转回蓝"},
      {"physical_penetration_flat", "物理穿透"},
      {"magical_penetration_flat", "魔法穿透"},
  }};
  static constexpr std::array<std::string_view, 4> FEATURE_COLORS{"#721f17", "#4b522c", "#343e68", "#663f21"};

  CharactersScreen();
  ~CharactersScreen() override;

  void enter() override;
  void refresh_preferences() override;
  void leave() override;

  void select_character(int index);
  void begin();
  // The feature lines as rich text: a "「…」：" head tinted, the rest plain.
  static std::string feature_markup(const Array& mechanisms);

  const Array& entries() const { return entries_; }
  bool starting() const { return starting_; }

 private:
  void fill_stats(ui::VBoxContainer& box, const Value& entry, bool core);
  void fill_slots(const Value& entry);
  void add_slot(ui::HBoxContainer& box, const Dict& details, std::string quantity, bool worn);
  void stop_waiting();

  Array entries_;
  bool starting_ = false;
  uint64_t started_link_ = 0;
  ScenePicture* backdrop_;
  ui::ItemList* list_;
  ui::Button* begin_;
  ui::Button* back_;
  ui::Label* name_;
  ui::Label* primary_;
  ui::Label* background_;
  ui::VBoxContainer* core_stats_;
  ui::VBoxContainer* combat_stats_;
  ui::RichTextLabel* features_;
  ui::HBoxContainer* actions_;
  ui::HBoxContainer* equipment_;
  ui::HBoxContainer* consumables_;
};

}  // namespace wf
