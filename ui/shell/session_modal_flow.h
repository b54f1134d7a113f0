// Which of the run's obligatory modals is on screen: the notices of settled
// commands one at a time, then the run's result, then (unless a body offer is
// open) the reward claim, the blocking talent draw, and the equipment or
// loadout check before a confirmed battle. One flow lives per page; it keeps
// only the notice queue and two once-only marks and derives the rest from
// the snapshot on every run, so a modal still wanted comes back and one no
// longer wanted closes by itself.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ScreenNavigator;

class SessionModalFlow {
 public:
  static constexpr std::string_view REWARD = "ui/modals/reward_modal";
  static constexpr std::string_view DRAW = "ui/modals/draw_modal";
  static constexpr std::string_view LOADOUT_REQUIRED = "ui/modals/loadout_required";
  static constexpr std::string_view EQUIPMENT = "ui/modals/equipment_required";
  static constexpr std::string_view RESULT = "ui/modals/run_result";
  static constexpr std::string_view NOTICE = "ui/modals/gameplay_notice";
  static constexpr std::array<std::string_view, 6> MODALS{REWARD,    DRAW,   LOADOUT_REQUIRED,
                                                          EQUIPMENT, RESULT, NOTICE};
  static constexpr const char* OPENING_DRAW_HINT =
      "角色每次升级，获得一次抽取天赋的机会。\n\n"
      "检定：检定触发时，会将下一次抽卡中的一个随机卡替换为指定标签的卡。当抽卡中的所有卡都是指定卡时，检定不"
      "再生效。";

  // The five kinds of presentation event that the flow shows as notices.
  static bool is_notice(Id kind);
  static bool is_flow_modal(std::string_view scene);

  // Keeps its own copy; a second level-save notice is dropped.
  void queue_notice(const Value& event);
  void reset_flow();
  // Makes the modal stack match the snapshot.
  void present(ScreenNavigator& navigation, const Value& snapshot);

  const std::vector<Value>& notices() const { return notices_; }
  bool result_presented() const { return result_presented_; }
  bool opening_hint_shown() const { return opening_hint_shown_; }

 private:
  // Opens the next notice that may go; false when none may.
  bool present_notice(ScreenNavigator& navigation, const Value& snapshot);

  std::vector<Value> notices_;  // oldest first
  bool result_presented_ = false;
  bool opening_hint_shown_ = false;
};

}  // namespace wf
