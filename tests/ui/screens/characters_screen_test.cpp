/*
 * Drives the character selection page through a headless rig and checks what a player would read
 * and what the session receives. A set-up callback dresses three characters; the fixture then
 * opens the page, and tests pick a list row with a simulated click and read the sheet back as flat
 * strings. UI frames and game frames are advanced separately, which lets the tests look at the
 * time between pressing Begin and the run's first snapshot. The last test builds its own rig,
 * because it needs a cast in which no one can be selected.
 */
#include "screens/characters_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "headless.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/records/value_modifier.h"
#include "screens/characters/attribute_row.h"
#include "components/icon_slot.h"
#include "toolkit/fit_label.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;

// The rig's three characters as a player would meet them: names, stories,
// features, a kit and stats of their own.
void dress_cast(fixtures::SessionRig& game) {
  // Registers the action first and fills it through the returned reference, so the name and
  // category land on the definition held by the content, not on a copy.
  auto action = [&](const char* id, const char* name, ActionDefinition::Category category) {
    auto& made = game.f.content.define<ActionDefinition>(Id(id));
    made.display_name = name;
    made.category = category;
  };
  action("A1", "斩击", ActionDefinition::Category::ATTACK);
  action("A2", "格挡", ActionDefinition::Category::DEFENSE);
  action("A3", "火花", ActionDefinition::Category::MAGIC);
  game.f.content.item(Id("item.old_sword"), ItemCategory::WEAPON);
  game.f.content.item(Id("item.herb"), ItemCategory::CONSUMABLE, ContentDefinition::Kind::CONSUMABLE);

  CharacterDefinition& hero = *game.hero;
  hero.display_name = "旅人";
  hero.background = "从边境酒馆出发的年轻人，背着一把旧剑，要穿过白雾去看路的尽头。";
  hero.primary_attribute = Id("strength");
  // The first two lines open with a bracketed head and a colon, the third is plain prose, so the
  // golden picture holds both forms of a feature line.
  hero.mechanisms = {"「坚韧」：每次升级额外获得5点生命上限。", "「行囊」：开局多带一格背包。",
                     "没有特别之处的普通旅人。"};
  // Each entry gives the item, its quantity and whether it is worn. The sword has quantity 2 and
  // is worn, the herb has 3 and is not; the kit test relies on both quantities to tell a hidden
  // count from a shown one.
  hero.starting_items = {{Id("item.old_sword"), 2, true}, {Id("item.herb"), 3, false}};
  // These numbers come back in the stat rows: strength 12 with growth 2 reads "12|+2", and
  // crit_chance 0.08 reads "8%". No luck growth is given, which is why that row expects a dash.
  hero.innate_modifiers = {
      ValueModifier::flat("strength", 12),      ValueModifier::flat("agility", 8),
      ValueModifier::flat("intelligence", 5),   ValueModifier::flat("strength_growth", 2),
      ValueModifier::flat("agility_growth", 1), ValueModifier::flat("hp_max", 90),
      ValueModifier::flat("crit_chance", 0.08), ValueModifier::flat("talent_slots", 4)};
  CharacterDefinition& witch = *game.locked;
  witch.display_name = "猎巫人";
  witch.background = "她追着白夜魔女走了很多年。";
  // While the character is locked, this sentence becomes the text of the Begin button.
  witch.unlock_description = "击败白夜魔女后解锁";
  witch.primary_attribute = Id("intelligence");
  witch.starting_actions = {Id("A3")};
  CharacterDefinition& rival = *game.rival;
  rival.display_name = "同行者";
  rival.background = "总是走在你前面半步的人。";
  rival.starting_actions = {Id("A1"), Id("A3")};
  // No primary attribute is set for this character here, and the unlimited flag stands in place of
  // a slot number; the second half of the stat test uses both.
  rival.innate_modifiers = {ValueModifier::flat("unlimited_talents", 1)};
}

struct CharactersPage : ::testing::Test {
  ScreensRig rig{"characters", dress_cast};
  CharactersScreen* screen = nullptr;

  // A frame has to pass between asking for the page and looking it up. The fatal assertion in
  // SetUp keeps a test body from running with a null screen.
  void SetUp() override {
    rig.open();
    rig.navigator->open_screen("characters");
    rig.frame();
    screen = rig.page<CharactersScreen>();
    ASSERT_NE(screen, nullptr);
  }
  template <class T = ui::Control>
  T& at(const std::string& path) {
    return rig.at<T>(path);
  }
  // Looks the list up by its path on each call instead of keeping a pointer, so a renamed or moved
  // node fails here at the lookup.
  ui::ItemList& list() { return at<ui::ItemList>("ListPanel/CharactersScroll/Characters"); }
  ui::Button& begin() { return at<ui::Button>("Sheet/Rows/Kit/Begin"); }
  // A press on the list's row, as the player picks a character.
  void choose(int index) {
    // item_rect is in the list's own coordinates, so it goes through the global transform before
    // the click. The click lands in the middle: a row at x 10 that is 200 wide is pressed at x
    // 110.
    const ui::Rect row = list().global_transform().apply(list().item_rect(index));
    rig.click_at({row.x + row.w / 2, row.y + row.h / 2});
  }
  // The rows of a stat box as "caption|amount|growth".
  std::vector<std::string> rows(const char* box) {
    std::vector<std::string> out;
    // Children of another type are passed over, so indices into the result count attribute rows,
    // not child nodes.
    for (const auto& child : at(std::string("Sheet/Rows/Stats/") + box).children())
      if (auto* row = dynamic_cast<AttributeRow*>(child.get())) out.push_back(row_text(*row));
    return out;
  }
  static std::string row_text(const AttributeRow& row) {
    return row.caption().text() + "|" + row.amount().text() + "|" + row.growth().text();
  }
  // The slots of a kit row as "count|worn|inspect".
  std::vector<std::string> slots(const char* row) {
    std::vector<std::string> out;
    // The row's name appears twice in the path: "Actions" leads to
    // "Sheet/Rows/Kit/ActionsColumn/Actions". An item without count, mark or inspection reads
    // "||".
    for (const auto& child : at(std::string("Sheet/Rows/Kit/") + row + "Column/" + row).children())
      if (auto* slot = dynamic_cast<IconSlot*>(child.get()))
        out.push_back(slot->count().text() + "|" + (slot->marker().is_visible() ? "worn" : "") + "|" +
                      (slot->inspect_on_press ? "inspect" : ""));
    return out;
  }
};

TEST_F(CharactersPage, ShowsTheCastWithTheirStatsFeaturesAndKit) {
  choose(1);
  rig.frame(2);
  // The test owns the returned surface and frees it at the end. The golden comparison is a
  // non-fatal EXPECT, so a mismatch still reaches the free; an empty string means the picture
  // matched.
  SDL_Surface* frame = rig.picture();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(ui::testing::compare_with_golden(frame, "characters_screen"), "");
  SDL_FreeSurface(frame);
}

TEST_F(CharactersPage, ListsEveryoneAndBeginFollowsTheChosenOnesUnlock) {
  std::vector<std::string> items;
  for (int i = 0; i < list().item_count(); ++i) items.push_back(list().item_text(i));
  EXPECT_THAT(items, ElementsAre("猎巫人（未解锁）", "旅人", "同行者"));
  // The locked one comes first and shows in full, but cannot begin.
  EXPECT_EQ(list().selected(), 0);
  EXPECT_EQ(at<ui::Label>("Sheet/Rows/Heading/CharacterName").text(), "猎巫人");
  EXPECT_EQ(at<ui::Label>("Sheet/Rows/Background").text(), "她追着白夜魔女走了很多年。");
  EXPECT_TRUE(begin().is_disabled());
  EXPECT_EQ(begin().text(), "击败白夜魔女后解锁");
  // The witch's one starting action is not marked as worn, yet it can still be inspected.
  EXPECT_THAT(slots("Actions"), ElementsAre("||inspect"));

  choose(1);
  EXPECT_EQ(list().selected(), 1);
  EXPECT_EQ(at<ui::Label>("Sheet/Rows/Heading/CharacterName").text(), "旅人");
  EXPECT_FALSE(begin().is_disabled());
  EXPECT_EQ(begin().text(), "开始旅途");
}

TEST_F(CharactersPage, StatRowsShowCaptionsUnitsGrowthAndThePrimaryMark) {
  choose(1);
  EXPECT_EQ(at<ui::Label>("Sheet/Rows/Heading/Primary").text(), "主属性：力量");
  const std::vector<std::string> core = rows("CoreColumn/CoreStats");
  // Fatal on purpose: the lines below index into the vector, and a short one would be read past
  // its end.
  ASSERT_EQ(core.size(), CharactersScreen::CORE_STATS.size());
  EXPECT_EQ(core[0], "◆ 力量|12|+2");
  EXPECT_EQ(core[1], "敏捷|8|+1");
  EXPECT_EQ(core[4], "幸运|0|—") << "a growth the stats do not hold";
  // Only the caption before the first bar is compared, which leaves the amount open.
  EXPECT_EQ(core[5].substr(0, core[5].find('|')), "生命上限");
  const std::vector<std::string> combat = rows("CombatColumn/CombatStats");
  ASSERT_EQ(combat.size(), CharactersScreen::SECONDARY_STATS.size());
  EXPECT_EQ(combat[0], "暴击率|8%|") << "a ratio as a percentage, and never a growth";
  EXPECT_EQ(combat[5].substr(0, combat[5].find('|')), "每转回血");
  EXPECT_EQ(combat[10].substr(0, combat[10].find('|')), "天赋槽");
  EXPECT_EQ(combat[10].find("∞"), std::string::npos);
  const auto& primary_row =
      *dynamic_cast<AttributeRow*>(at("Sheet/Rows/Stats/CoreColumn/CoreStats").child(0));
  EXPECT_EQ(primary_row.caption().theme_color("font_color"), AttributeRow::PRIMARY_COLOR);

  // Unlimited talents show as ∞ whatever the slot count; no primary, no mark.
  choose(2);
  EXPECT_EQ(rows("CombatColumn/CombatStats")[10], "天赋槽|∞|");
  EXPECT_EQ(at<ui::Label>("Sheet/Rows/Heading/Primary").text(), "主属性：无");
  for (const std::string& row : rows("CoreColumn/CoreStats"))
    EXPECT_EQ(row.find("◆"), std::string::npos) << row;
}

TEST_F(CharactersPage, TheKitShowsEachActionOnceAndCountsOnlyConsumables) {
  choose(1);
  // A1 starts and is on the wheel; A2 is only on the wheel, so it follows.
  EXPECT_THAT(slots("Actions"), ElementsAre("|worn|inspect", "|worn|inspect"));
  // Quantity 2 from the set-up must not show up as a count, and unlike an action the slot does not
  // inspect on press.
  EXPECT_THAT(slots("Equipment"), ElementsAre("|worn|")) << "two swords, and still no count";
  EXPECT_THAT(slots("Consumables"), ElementsAre("3||"));
  auto* first = dynamic_cast<IconSlot*>(at("Sheet/Rows/Kit/ActionsColumn/Actions").child(0));
  ASSERT_NE(first, nullptr);
  // Only the first line of the details, up to the newline, has to be the action's name; what
  // follows is free to change.
  const std::string details = first->details_text();
  EXPECT_EQ(details.substr(0, details.find('\n')), "斩击");
  EXPECT_NE(first->texture(), nullptr);
  EXPECT_EQ(first->custom_minimum_size(), ui::Vec2(64, 64));
}

TEST(CharactersScreenFeatures, OnlyALineOpeningWithAHeadAndItsColonIsTinted) {
  const Array lines{"「坚韧」：升级时回复", "「无冒号」后文", "前文「头」：后文",
                    "「甲」：一",           "「乙」：二",     "「丙」：[三]"};
  EXPECT_EQ(CharactersScreen::feature_markup(lines),
            "[color=#721f17]「坚韧」[/color]：升级时回复\n"
            "「无冒号」后文\n"
            "前文「头」：后文\n"
            "[color=#663f21]「甲」[/color]：一\n"
            "[color=#721f17]「乙」[/color]：二\n"
            "[color=#4b522c]「丙」[/color]：[lb]三[rb]");
}

TEST_F(CharactersPage, BeginStartsARunSeededNowAndOpensTheJourneyOnItsFirstSnapshot) {
  choose(1);
  // The baseline is taken with the page already open, so later differences come from Begin and
  // from the change of page.
  const size_t listeners = rig.game.session().changed.connection_count();
  Value accepted;
  rig.game.session().command_accepted.connect([&](const Value& command) { accepted = command; });
  // The clock is read before the click, so the seed cannot be smaller; five seconds of slack above
  // it allow for a slow machine.
  const int64_t before =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  rig.click(begin());
  EXPECT_EQ(accepted["op"].as_string(), "start");
  EXPECT_GE(accepted["seed"].as_int(), before);
  EXPECT_LE(accepted["seed"].as_int(), before + 5);
  EXPECT_TRUE(screen->starting());
  EXPECT_TRUE(begin().is_disabled());
  // This advances the UI alone. The game has not run a frame since the click, so no snapshot
  // exists to open the journey.
  rig.frame();
  EXPECT_EQ(rig.page_name(), "CharactersScreen") << "not before the run's first snapshot";

  // Another character while starting: browsing again, and a second Begin is refused.
  choose(2);
  EXPECT_FALSE(begin().is_disabled());
  rig.click(begin());
  EXPECT_EQ(rig.page_name(), "CharactersScreen");

  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
  // The journey page follows the session itself; the one-shot handler is gone.
  EXPECT_EQ(rig.game.session().changed.connection_count(), listeners + 1);
}

TEST_F(CharactersPage, LeavingBeforeTheFirstSnapshotLetsTheRunStartWithoutOpeningTheJourney) {
  choose(1);
  const size_t listeners = rig.game.session().changed.connection_count();
  rig.click(begin());
  // The extra connection is the handler that waits for the first snapshot. Leaving the page must
  // drop it at once, before any game frame, or it would later pull the player from the start page
  // into the journey.
  EXPECT_EQ(rig.game.session().changed.connection_count(), listeners + 1);
  rig.navigator->open_screen("start");
  EXPECT_EQ(rig.game.session().changed.connection_count(), listeners);
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(rig.page_name(), "StartScreen");
  EXPECT_TRUE(rig.game.session().has_run());
}

TEST_F(CharactersPage, ARefusedBeginLeavesTheScreenBrowsing) {
  choose(1);
  // Starts a run behind the screen's back. The click is then refused, and the snapshot that this
  // other run brings must not be taken for the answer to Begin.
  ASSERT_EQ(rig.game.session().new_run(Id("character.hero"), 1), Err::OK);  // now busy
  rig.click(begin());
  EXPECT_FALSE(screen->starting());
  EXPECT_FALSE(begin().is_disabled());
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(rig.page_name(), "CharactersScreen");
}

TEST(CharactersScreenEmpty, NoSelectableCharacterLeavesEverythingEmpty) {
  ScreensRig rig("characters_empty", [](fixtures::SessionRig& game) {
    // Clears the flag on all three characters, so the list has nothing to offer and its selection
    // is -1.
    for (CharacterDefinition* c : {game.hero, game.locked, game.rival}) c->selectable = false;
  });
  rig.open();
  rig.navigator->open_screen("characters");
  rig.frame();
  EXPECT_EQ(rig.at<ui::ItemList>("ListPanel/CharactersScroll/Characters").item_count(), 0);
  EXPECT_EQ(rig.at<ui::ItemList>("ListPanel/CharactersScroll/Characters").selected(), -1);
  EXPECT_TRUE(rig.at<ui::Button>("Sheet/Rows/Kit/Begin").is_disabled());
  for (const char* box :
       {"Sheet/Rows/Stats/CoreColumn/CoreStats", "Sheet/Rows/Stats/CombatColumn/CombatStats",
        "Sheet/Rows/Kit/ActionsColumn/Actions", "Sheet/Rows/Kit/EquipmentColumn/Equipment",
        "Sheet/Rows/Kit/ConsumablesColumn/Consumables"})
    EXPECT_EQ(rig.at(box).child_count(), 0u) << box;
  EXPECT_EQ(rig.at<ui::RichTextLabel>("Sheet/Rows/Stats/FeatureColumn/Features").text(), "");
  // With no one chosen the button is disabled, and pressing it must leave the session without a
  // run.
  rig.click(rig.at<ui::Button>("Sheet/Rows/Kit/Begin"));
  EXPECT_FALSE(rig.game.session().has_run());
}

}  // namespace
}  // namespace wf
