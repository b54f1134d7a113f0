// A battle event as a row: the enemy met at one location of a region and the
// kind of fight, which picks the entry's icon and, for a special fight, the
// once-per-run rule and the lower offer weight. The page texts come from the
// event's text entry (one scene sentence; its name must be the enemy's) and
// the shared closing sentence under BATTLE_VICTORY_TEXT.
//
//   constexpr BattleEventRow ROWS[] = {
//       // event.kingroad_goblin
//       {.id = "event.kingroad_goblin", .enemy = "enemy.grave_goblin", .location = "idle_s1_road"}};
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/kit/kept_rows.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/battle_event_definition.h"
#include "model/definitions/definition_table.h"

namespace wf::content {

struct BattleEventRow {
  // BLADES: a weak or strong enemy; ELITE: an elite; SPECIAL: an elite met once per run.
  enum class Fight : uint8_t { BLADES, ELITE, SPECIAL };

  Name id{};  // a SPECIAL fight's begins with SPECIAL_BATTLE_PREFIX
  EnemyId enemy{};
  Name location{};
  Fight fight = Fight::BLADES;
};

inline constexpr std::string_view SPECIAL_BATTLE_PREFIX = "event.special.";
inline constexpr double SPECIAL_BATTLE_WEIGHT = 0.6;
// A shared phrase of the texts, not a definition.
inline constexpr const char* BATTLE_VICTORY_TEXT = "text.battle.victory";

class RowBattleEvent : public TextBound<BattleEventDefinition> {
 public:
  RowBattleEvent(const BattleEventRow& row, const ContentTexts* texts);

 private:
  // The one line of the entry of id, or empty with the problem noted.
  std::string single_line(const ContentTexts* texts, Id id);
};

void add_rows(DefinitionTable& table, std::span<const BattleEventRow> rows);

}  // namespace wf::content
