/*
 * Turns battle rows into event definitions, with the page texts looked up by id. Construction
 * never stops on bad content: each mismatch it detects goes to note() and the event is still
 * built. The id is set first because the later messages and the text lookup use it, and the icon
 * must be in place before encounter() runs.
 */
#include "content/kit/battle_event_rows.h"

#include "content/kit/row_support.h"
#include "model/definitions/content_texts.h"
#include "platform/printf_format.h"

namespace wf::content {

namespace {

// Indexed by the numeric value of BattleEventRow::Fight, so the order must follow the enum: BLADES
// is 0, ELITE 1, SPECIAL 2. A new kind of fight needs its icon at the same position.
constexpr const char* FIGHT_ICONS[] = {"blades", "elite", "special_battle"};

}  // namespace

std::string RowBattleEvent::single_line(const ContentTexts* texts, Id of) {
  const TextEntry* entry = entry_of(texts, of);
  // Without an entry there is no file or line to report, so this returns before the message below
  // is built.
  if (entry == nullptr) return {};
  if (entry->lines.size() != 1)
    note(wf::printf_format("%s: the text of %s must be one line",
                           ContentTexts::where(entry->file, entry->line), of.str()));
  // With two or more lines the problem is noted and the first line is still used.
  return entry->lines.empty() ? std::string() : entry->lines.front().text;
}

RowBattleEvent::RowBattleEvent(const BattleEventRow& row, const ContentTexts* texts) {
  id = row.id.id();
  const bool special = row.fight == BattleEventRow::Fight::SPECIAL;
  // Checks both directions: a SPECIAL fight without the prefix is noted, and so is a BLADES or
  // ELITE row whose id starts with "event.special.".
  if (special != row.id.text.starts_with(SPECIAL_BATTLE_PREFIX))
    note(wf::printf_format("%s: a special fight's id, and only its, begins with %s", id.str(),
                           std::string(SPECIAL_BATTLE_PREFIX)));
  // Before encounter(): the fight choice copies the icon.
  icon_path = icon_file(FIGHT_ICONS[static_cast<size_t>(row.fight)]);
  if (special) {
    repeatable = false;
    offer_weight = SPECIAL_BATTLE_WEIGHT;
  }
  location_ids = {row.location.id()};
  typed_references.push_back(Ref(row.enemy).typed());

  encounter(row.enemy.id(), single_line(texts, id));
  node(Id("victory")).text = single_line(texts, Id(BATTLE_VICTORY_TEXT));

  // The entry shows the enemy's name: the text's header must agree with the enemy's.
  const TextEntry* own = texts ? texts->find(id) : nullptr;
  // With null texts both pointers stay null, so neither the display name nor the name check below
  // is touched.
  const TextEntry* foe = texts ? texts->find(row.enemy.id()) : nullptr;
  if (own != nullptr) display_name = own->name;
  if (own != nullptr && foe != nullptr && own->name != foe->name)
    note(wf::printf_format("%s: %s is named %s, but its enemy %s is %s",
                           ContentTexts::where(own->file, own->line), id.str(), own->name, foe->id.str(),
                           foe->name));
}

void add_rows(DefinitionTable& table, std::span<const BattleEventRow> rows) {
  for (const BattleEventRow& row : rows) table.add<RowBattleEvent>(std::string(row.id.text), row);
}

}  // namespace wf::content
