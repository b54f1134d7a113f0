/*
 * Builds a scripted session, window and navigator for the side panel tests, along with the
 * dictionaries those panels are fed. The content definitions and the snapshot entries draw on the
 * same ids and tags, so an entry handed to a panel names something the session's content knows.
 * Construction goes from content through command handlers and the save and replay helpers to the
 * navigator, and then starts a run. Teardown takes the panels off the canvas before the navigator
 * goes, while the session and window still exist.
 */
#include "side_panel_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "battle/battle_state.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/equipment_definition.h"
#include "platform/err.h"

namespace wf::side_panel_testing {
namespace {

using Kind = ContentDefinition::Kind;

// Pads to eight digits, so 1 gives "i00000001", the form in which tests compare a modal's payload.
std::string uid_of(int uid) {
  char text[16];
  std::snprintf(text, sizeof text, "i%08d", uid);
  return text;
}

// Serves both the content definitions and the snapshot entries, so the two cannot disagree on a
// talent's tags. An id outside TALENTS gets no tags.
std::vector<Id> rig_talent_tags(const std::string& id) {
  if (id == TALENTS[0]) return {Id("travel")};
  if (id == TALENTS[1]) return {Id("knowledge")};
  if (id == TALENTS[2]) return {Id("trade")};
  if (id == TALENTS[3]) return {Id("magic")};
  if (id == TALENTS[4]) return {Id("magic"), Id("curse")};
  return {};
}

}  // namespace

Dict talent_entry(const char* id, int uid, bool dormant, bool occupies) {
  Array tag_list;
  for (Id tag : rig_talent_tags(id)) tag_list.emplace_back(tag.str());
  return Dict{{"uid", uid_of(uid)},          {"id", id},           {"kind", int64_t(Kind::TALENT)},
              {"tags", std::move(tag_list)}, {"dormant", dormant}, {"occupies_talent_slot", occupies}};
}

Dict item_entry(const char* id, int uid, int64_t quantity, bool equipped, bool dormant) {
  // The std::string makes this a comparison of characters rather than of pointers. Every id other
  // than TONIC is written as equipment.
  const bool consumable = std::string(id) == TONIC;
  return Dict{{"uid", uid_of(uid)},
              {"id", id},
              {"kind", int64_t(consumable ? Kind::CONSUMABLE : Kind::EQUIPMENT)},
              {"quantity", quantity},
              {"equipped", equipped},
              {"dormant", dormant},
              {"enhancement", 0}};
}

// The index picks the goods in a cycle of three, so offer 5 is a TONIC (5 % 3 = 2) with the id
// "offer5". Affordability is the caller's word: it sets the status and is not worked out from the
// price.
Dict offer(int index, double price, int64_t remaining, bool affordable) {
  static const char* const GOODS[] = {HELMET, SWORD, TONIC};
  return Dict{{"offer_id", "offer" + std::to_string(index)},
              {"item_id", GOODS[index % 3]},
              {"price", price},
              {"remaining", remaining},
              {"status", int64_t(affordable ? Err::OK : Err::NOT_ENOUGH)}};
}

Dict side_snapshot(const Dict& parts) {
  Dict snapshot{
      {"character_id", SCRIBE},
      {"busy", false},
      {"completed_steps", 4},
      {"stats", Dict{{"strength", 6.0},
                     {"agility", 3.0},
                     {"intelligence", 4.0},
                     {"atk", 14.0},
                     {"armor", 2.5},
                     {"crit_chance", 0.08},
                     {"crit_multiplier", 1.5},
                     {"evade_chance", 0.05},
                     {"hp_max", 50.0},
                     {"talent_slots", 8.0},
                     {"inventory_slots", 6.0}}},
      {"owned", Array{}},
      {"inventory", Dict{{"used", 0}}},
      {"courtyard", Dict{{"bell_owned", false},
                         {"cleared_floor", 0},
                         {"definition_id", COURTYARD},
                         {"can_open", false},
                         {"challenge_ready", false}}},
      {"rival_available", false},
      {"draw", Dict{{"candidates", Array{}}, {"chances", 0}, {"can_open", false}}},
      {"battle", Dict{{"phase", int64_t(BattleState::Phase::INACTIVE)}}},
      {"merchant", Dict{}},
  };
  // A part replaces its whole top-level key and is not merged into it. Passing "stats" with one
  // entry would drop the other ten defaults, so callers copy the default stats and change the
  // copy.
  for (const auto& [key, value] : parts) snapshot.set(key, value);
  return snapshot;
}

SidePanelRig::SidePanelRig(const std::string& name) : root(ui::testing::scratch_directory(name)) {
  journey_testing::write_program_sounds(root);
  auto& content = game.f.content;
  auto& scribe = content.define<CharacterDefinition>(Id(SCRIBE));
  scribe.display_name = "书吏";
  scribe.primary_attribute = Id("strength");
  // Runs parallel to TALENTS: the loop below reads both by the same index, so a talent added there
  // needs its name at the same place here.
  const char* const talent_names[] = {"行路人", "博闻", "精打细算", "星辉", "月下七咒"};
  for (size_t i = 0; i < std::size(TALENTS); ++i) {
    auto& talent = content.define<ContentDefinition>(Id(TALENTS[i]));
    talent.kind = Kind::TALENT;
    talent.display_name = talent_names[i];
    talent.description_text = {"1. 每前进一步，获得1金币"};
    talent.tags = rig_talent_tags(TALENTS[i]);
  }
  auto& helmet = content.define<EquipmentDefinition>(Id(HELMET));
  helmet.display_name = "铁盔";
  helmet.icon_path = "assets/ui/items/helmet.png";
  auto& sword = content.define<EquipmentDefinition>(Id(SWORD));
  sword.display_name = "青锋剑";
  sword.icon_path = "assets/ui/items/sword.png";
  auto& tonic = content.define<ConsumableDefinition>(Id(TONIC));
  tonic.display_name = "回春散";
  tonic.icon_path = "assets/ui/items/vial_red.png";
  auto& tower = content.define<CourtyardDefinition>(Id(COURTYARD));
  tower.display_name = "未知庭院";
  tower.description_text = {"每清理一层，获得一次抽取天赋的机会"};
  for (const char* op : {"draw", "courtyard_open"}) {
    // The handler keeps op by value. It points at a string literal, so it stays valid long after
    // the loop has ended.
    game.table->set_handler(Id(op), [this, op](GameEngine& engine, const Array&) {
      // A refused command returns its error before anything is recorded, so commands lists just
      // the ones the engine let start.
      if (Err err = engine.start_command(Id(op)); err != Err::OK) return CommandResult{err, ""};
      commands.emplace_back(op);
      return CommandResult{};
    });
  }
  GameSession& s = game.session();
  // The recorder is built on the store, the slots on the recorder and the navigator on the slots,
  // so this order is fixed. The members are declared in the same order and are therefore destroyed
  // in reverse.
  store = std::make_unique<ReplayStore>(root + "/replays");
  recorder = std::make_unique<ReplayRecorder>(s, *store, "test");
  slots = std::make_unique<SaveSlots>(s, root + "/saves", *recorder);
  navigator = &journey_testing::add_navigator(window, root, s, *slots);
  // The run belongs to another character than the scribe, who appears in the panels through the
  // snapshot's "character_id". EXPECT is used because a fatal assertion returns from its function,
  // which a constructor does not allow.
  EXPECT_EQ(s.new_run(Id("character.hero"), 3), Err::OK);
  game.run_frames();
  // The pictures come with the first frame that draws.
  window.frame();
}

SidePanelRig::~SidePanelRig() {
  // The canvas owns the panels. remove_child hands that ownership back and reset destroys the
  // panel here, while the session and navigator it was initialized with are still alive.
  for (SessionPanel* panel : panels) window.canvas().remove_child(panel).reset();
  journey_testing::remove_navigator(window, navigator);
}

// Goes straight to the panel without the session's signal, so no other panel sees the snapshot. No
// frame is run, which is why tests call frame() before they click or measure.
void SidePanelRig::feed(SessionPanel& panel, const Dict& snapshot) {
  panel.apply_refresh(snapshot);
}

}  // namespace wf::side_panel_testing
