// One icon slot per status of an actor in battle, kept in step with the
// snapshot by status uid: a status that only ticks keeps its slot, so an open
// details popup survives a snapshot, and its details are composed from the
// latest record whenever they are shown. Hidden while it holds no status.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"
#include "presentation/journey_display.h"
#include "toolkit/box_container.h"

namespace wf {

class GameSession;
class IconSlot;
class ScreenNavigator;

class StatusStrip : public ui::HBoxContainer {
 public:
  static constexpr float SLOT_SIZE = 32;
  // Status category to icon key, tried in this order.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> CATEGORY_ICONS{{
      {"shield", "shield"},
      {"poison", "vial"},
      {"burning", "flame"},
      {"periodic_damage", "blood"},
      {"curse", "moon"},
      {"wound", "blood"},
      {"armor_break", "armor"},
      {"armor_reduction", "armor"},
      {"control", "hourglass"},
      {"vulnerable", "eye"},
      {"defensive", "shield"},
  }};
  // The word after a remaining count, by clock unit (the RUN clock has none).
  static constexpr std::array<std::string_view, 6> CLOCK_UNITS{"步",         "转",     "回合",
                                                               "次敌方行动", "场战斗", "个阶段"};

  explicit StatusStrip(std::string name = "StatusStrip");

  // The snapshot's "battle_statuses" of one actor; an empty list empties and hides it.
  void show_statuses(const Array& statuses, GameSession& session, ScreenNavigator* navigation);
  // The details of the status with that uid, from its latest record.
  std::string status_text(const std::string& uid) const;
  // The picture a status record shows.
  JourneyDisplay::IconKey status_icon(const Dict& status) const;

  IconSlot* slot(const std::string& uid) const;
  std::vector<std::string> uids() const;

 private:
  void configure_slot(IconSlot& slot, const std::string& uid, const Dict& record);

  GameSession* session_ = nullptr;
  ScreenNavigator* navigation_ = nullptr;
  std::vector<std::pair<std::string, Dict>> records_;  // in list order
  std::map<std::string, IconSlot*> slots_;
};

}  // namespace wf
