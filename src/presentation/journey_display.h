// The text toolbox of the panels: numbers with units, costs, categories and
// tags, the details texts of content, items and enemy actions, quality colours
// and predicates over the snapshot. RewardSummaryText composes a won battle's
// spoils, waiting or received. Both read only what they are given and the session's queries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "presentation/session_queries.h"

namespace wf {

class JourneyDisplay {
 public:
  static constexpr std::string_view PAPER_COLOR = "#c7b8a6";

  static std::string number(double value);
  // What a pool's balance shows (HP, MP): never below 0. The rules may take a
  // balance below 0 (a subdued player, an overkill); the player reads empty.
  static double shown_balance(double balance) { return balance < 0 ? 0.0 : balance; }
  // "ratio" shows amount x 100 with "%"; "rate" keeps up to two decimals;
  // "switch" is "是" above 0, else "否"; every other unit the number itself.
  static std::string value(double amount, std::string_view unit = "points");
  static std::string cost_text(const Dict& action);
  static std::string category_text(int64_t category);
  static std::string tag_text(const Array& tags);
  // #rrggbb of a ContentDefinition::Quality ordinal; empty out of range.
  static std::string_view quality_color(int64_t quality);
  // The icon key of a build tag; empty for a tag without one.
  static std::string_view tag_icon(std::string_view tag);
  // The image a content item shows: its own path, an icon key or an item
  // picture key; the interface platform loads it.
  struct IconKey {
    enum class Source { PATH, ICON, ITEM };
    Source source = Source::ICON;
    std::string key;
  };
  static IconKey content_icon(const Dict& details);

  static std::string description(const Dict& details, const SessionQueries& session);
  static std::vector<std::string> item_effects(const Dict& details, const Dict& entry);
  static std::string item_description(const Dict& details, const Dict& entry, const SessionQueries& session);
  static std::string enemy_action_description(const Dict& details, const SessionQueries& session, Id enemy_id,
                                              bool passive);
  static std::string with_possession_note(std::vector<std::string> lines, const Dict& details);

  static bool battle_running(const Dict& snapshot);
  static bool battle_pending(const Dict& snapshot);
  static bool courtyard_previewing(const Dict& snapshot);
  static bool merchant_open(const Dict& snapshot);
};

class RewardSummaryText {
 public:
  // The text of a pending battle-reward summary, or body itself when the
  // summary is empty or not pending.
  static std::string compose(const std::string& body, const Dict& summary, const SessionQueries& session);
  // After the claim: body, then what came ("你收下了战利品。" and the same
  // lines); body itself while the spoils still wait or when nothing came.
  static std::string received(const std::string& body, const Dict& summary, const SessionQueries& session);
};

}  // namespace wf
