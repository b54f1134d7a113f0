/*
 * Checks the texts and icon keys that JourneyDisplay and RewardSummaryText make from plain
 * dictionaries. A fake session answers the lookups for names, action figures, stat labels and
 * units, and the fixture fills it afresh for each test. Expected strings are compared whole, so
 * line breaks, separators and the order of parts are all pinned. The dictionaries hold just some
 * keys, so the code under test must cope with absent ones.
 */
#include "presentation/journey_display.h"

#include <gtest/gtest.h>

#include <map>

#include "battle/battle_state.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_definition.h"
#include "model/records/value_modifier.h"

namespace wf {
namespace {

using DefinitionKind = ContentDefinition::Kind;

// Dictionaries hold enums as integers, so each kind is converted before it is stored.
int64_t ordinal(DefinitionKind kind) {
  return static_cast<int64_t>(kind);
}

// The session's queries over a few hand-written details.
class FakeSession : public SessionQueries {
 public:
  std::map<std::string, Dict> details;
  std::map<std::string, Dict> actions;

  // An unknown id yields an empty dictionary, whereas action_info below throws std::out_of_range
  // for an action that was not registered.
  Dict content_details(Id id) const override {
    auto it = details.find(id.str());
    return it == details.end() ? Dict() : it->second;
  }
  Dict action_info(Id id) const override { return actions.at(id.str()); }
  Array action_effects(Id, Id) const override { return {"造成100%攻击的伤害"}; }
  // Differs on purpose from the figures action_info gives for the same action, MP 4 against 0 and
  // another effect text, so a description shows which of the two queries it used.
  Dict enemy_action_info(Id, Id) const override {
    return {{"mp_cost", 4}, {"costs", Dict{{"mp", 4}}}, {"cooldown", 1}, {"effects", Array{"撕咬"}}};
  }
  Dict stat_labels() const override {
    return {{"atk", "攻击"}, {"critical_chance", "暴击率"}, {"hp_max", "生命上限"}};
  }
  // The unit decides how an amount reads: 0.05 of critical_chance, a ratio, becomes +5%, while 3
  // of atk, in points, becomes +3.
  Dict stat_units() const override {
    return {{"atk", "points"}, {"critical_chance", "ratio"}, {"hp_max", "points"}};
  }
};

struct Display : ::testing::Test {
  Display() {
    // The effects list is empty here, so an effect line in a description of this action must have
    // come from action_effects or enemy_action_info.
    session.details["action.slash"] = {
        {"id", "action.slash"}, {"name", "斩击"},     {"kind", ordinal(DefinitionKind::ACTION)},
        {"action_category", 0}, {"effects", Array()}, {"possession_note", ""}};
    session.actions["action.slash"] = {{"capacity", 2},   {"weight", 3.0}, {"mp_cost", 0},
                                       {"costs", Dict()}, {"cooldown", 1}, {"category", 0}};
    session.details["enemy.wolf"] = {
        {"id", "enemy.wolf"}, {"name", "狼"}, {"kind", ordinal(DefinitionKind::ENEMY)}};
    session.details["item.herb"] = {
        {"id", "item.herb"}, {"name", "草药"}, {"kind", ordinal(DefinitionKind::CONSUMABLE)}};
  }
  FakeSession session;
};

TEST_F(Display, ValuesCostsAndTags) {
  EXPECT_EQ(JourneyDisplay::value(0.25, "ratio"), "25%");
  // Without a unit the number is shown whole, so 0.25 reads 0; the rate unit below keeps its
  // decimals.
  EXPECT_EQ(JourneyDisplay::value(0.25), "0");
  EXPECT_EQ(JourneyDisplay::value(0.44, "rate"), "0.44");
  EXPECT_EQ(JourneyDisplay::value(0, "switch"), "否");
  EXPECT_EQ(JourneyDisplay::value(1, "switch"), "是");
  // Costs of zero are left out, and when none remains the text says that there is no cost.
  EXPECT_EQ(JourneyDisplay::cost_text({{"costs", Dict{{"hp", 0}, {"mp", 0}}}}), "无消耗");
  EXPECT_EQ(JourneyDisplay::cost_text({{"costs", Dict{{"gold", 30}, {"hp", 5}, {"draw_chances", 1}}}}),
            "30G  5HP  1抽卡机会");
  EXPECT_EQ(JourneyDisplay::category_text(static_cast<int64_t>(ActionDefinition::Category::AUXILIARY)),
            "被动行动");
  EXPECT_EQ(JourneyDisplay::category_text(0), "主动行动");
  EXPECT_EQ(JourneyDisplay::tag_text({}), "无归类");
}

TEST_F(Display, IconKeys) {
  using Source = JourneyDisplay::IconKey::Source;
  struct Case {
    Dict details;
    Source source;
    const char* key;
  };
  // An icon path of its own wins over the kind, as the first talent shows. A talent tagged luck
  // gets the dice, but with lost listed ahead of luck it gets the compass, the same key as a
  // talent without tags.
  const Case cases[] = {
      {{{"icon", "assets/x.png"}, {"kind", ordinal(DefinitionKind::TALENT)}}, Source::PATH, "assets/x.png"},
      {{{"kind", ordinal(DefinitionKind::ACTION)}, {"action_category", 4}}, Source::ICON, "leaf"},
      {{{"kind", ordinal(DefinitionKind::EQUIPMENT)}}, Source::ITEM, "sword"},
      {{{"kind", ordinal(DefinitionKind::TALENT)}, {"tags", Array{"luck"}}}, Source::ICON, "dice"},
      {{{"kind", ordinal(DefinitionKind::TALENT)}, {"tags", Array{"lost", "luck"}}}, Source::ICON, "compass"},
      {{{"kind", ordinal(DefinitionKind::TALENT)}}, Source::ICON, "compass"},
  };
  for (const Case& c : cases) {
    JourneyDisplay::IconKey icon = JourneyDisplay::content_icon(c.details);
    EXPECT_EQ(icon.source, c.source) << c.key;
    EXPECT_EQ(icon.key, c.key);
  }
}

TEST_F(Display, DetailsTexts) {
  // The quality is set but appears nowhere in the expected text. An empty tag list still yields a
  // line of its own, and a blank line parts the effects from the formulas, with the possession
  // note last.
  Dict talent{{"id", "talent.x"},
              {"name", "远行"},
              {"kind", ordinal(DefinitionKind::TALENT)},
              {"quality", static_cast<int64_t>(ContentDefinition::Quality::UR_PLUS)},
              {"tags", Array()},
              {"effects", Array{"前进时多走一步"}},
              {"combination_formulas", Array{"「甲」+「乙」"}},
              {"possession_note", "本行动夺舍后无法发挥效果"}};
  EXPECT_EQ(JourneyDisplay::description(talent, session),
            "远行\n无归类\n前进时多走一步\n\n「甲」+「乙」\n本行动夺舍后无法发挥效果");

  Dict scroll{
      {"id", "scroll.slash"}, {"name", "斩击卷轴"},           {"kind", ordinal(DefinitionKind::CONSUMABLE)},
      {"item_quality", 2},    {"effects", Array{"学会斩击"}}, {"learned_action", "action.slash"}};
  // The learned action is looked up by id and described below the item's own lines. Its name comes
  // from content_details, capacity 2, weight 3.0 shown as 3, MP 0 and cooldown 1 from action_info,
  // and the last line from action_effects.
  EXPECT_EQ(JourneyDisplay::item_description(scroll, {}, session),
            "斩击卷轴\n学会斩击\n斩击\n主动行动\n占量 2   权重 3   MP 0   冷却 1转\n造成100%攻击的伤害");

  Dict armour{{"id", "item.mail"},
              {"name", "锁甲"},
              {"kind", ordinal(DefinitionKind::EQUIPMENT)},
              {"effects", Array{"护甲+5"}}};
  // The enhancement belongs to the owned piece, not the definition, so it comes in the second
  // dictionary and is added after the listed effects: 0.15 reads +15%.
  EXPECT_EQ(JourneyDisplay::item_effects(armour, {{"enhancement", 0.15}}),
            (std::vector<std::string>{"护甲+5", "此装备增幅+15%"}));
  EXPECT_EQ(JourneyDisplay::item_effects(armour, {{"enhancement", -0.1}}).back(), "此装备增幅-10%");
  EXPECT_EQ(
      JourneyDisplay::enemy_action_description(session.details["action.slash"], session, "enemy.wolf", false),
      "斩击\n主动行动\nMP 4\n撕咬");
  // The last argument makes the action passive: the category line changes and the MP line goes,
  // though the session still reports a cost of 4.
  EXPECT_EQ(
      JourneyDisplay::enemy_action_description(session.details["action.slash"], session, "enemy.wolf", true),
      "斩击\n被动行动\n撕咬");
}

TEST_F(Display, SnapshotPredicates) {
  const int64_t ready = static_cast<int64_t>(BattleState::Phase::READY);
  const int64_t ended = static_cast<int64_t>(BattleState::Phase::ENDED);
  EXPECT_TRUE(JourneyDisplay::battle_running({{"battle", Dict{{"phase", ready}}}}));
  EXPECT_FALSE(JourneyDisplay::battle_running({{"battle", Dict{{"phase", ended}}}}));
  EXPECT_TRUE(JourneyDisplay::battle_pending(
      {{"pending_battle", "enemy.wolf"}, {"pending_battle_confirmed", false}}));
  EXPECT_FALSE(
      JourneyDisplay::battle_pending({{"pending_battle", "enemy.wolf"}, {"pending_battle_confirmed", true}}));
  EXPECT_TRUE(JourneyDisplay::courtyard_previewing({{"courtyard", Dict{{"previewing", true}}}}));
  EXPECT_TRUE(JourneyDisplay::merchant_open({{"merchant", Dict{{"uid", "m1"}}}}));
  // The same merchant counts as closed as soon as a battle is running, here in the READY phase.
  EXPECT_FALSE(
      JourneyDisplay::merchant_open({{"merchant", Dict{{"uid", "m1"}}}, {"battle", Dict{{"phase", ready}}}}));
}

TEST_F(Display, RewardSummaries) {
  // compose speaks only of rewards still pending, so the 5 gold leaves the text unchanged;
  // received, further down, covers those already claimed.
  EXPECT_EQ(RewardSummaryText::compose("正文", {{"pending", false}, {"gold", 5}}, session), "正文");
  EXPECT_EQ(RewardSummaryText::compose("正文", {}, session), "正文");
  auto term = [](ValueModifier::Operation operation, Id stat, double amount) {
    ValueModifier modifier;
    modifier.target = stat;
    modifier.operation = operation;
    modifier.amount = amount;
    // Only increases are given a pool here; the factor and override terms are recorded without
    // one.
    if (operation == ValueModifier::Operation::INCREASE) modifier.pool = "growth";
    return modifier.to_record();
  };
  using Operation = ValueModifier::Operation;
  // Where a growth entry has a modifier, its operation picks the wording: an increase of 0.1 reads
  // +10%, a factor of 1.5 reads ×1.5 although the entry's amount is 0.5, and an override of 0.3
  // reads =30% with no amount at all. Entries without one read as plain signed sums.
  Dict summary{
      {"pending", true},
      {"enemy_id", "enemy.wolf"},
      {"gold", 25},
      {"experience", 0},
      {"received", Array{Dict{{"id", "item.herb"}, {"quantity", 2}}}},
      {"growth",
       Array{Dict{{"stat", "atk"}, {"amount", 3}}, Dict{{"stat", "critical_chance"}, {"amount", 0.05}},
             Dict{{"stat", "atk"}, {"amount", 0.1}, {"modifier", term(Operation::INCREASE, "atk", 0.1)}},
             Dict{{"stat", "hp_max"}, {"amount", 0.5}, {"modifier", term(Operation::FACTOR, "hp_max", 1.5)}},
             Dict{{"stat", "atk"}, {"amount", -2}},
             Dict{{"stat", "critical_chance"},
                  {"modifier", term(Operation::OVERRIDE, "critical_chance", 0.3)}}}}};
  // Experience of 0 is dropped from the loot line, and the six growth entries keep their order,
  // with the two plain atk changes, +3 and -2, listed apart and not summed.
  EXPECT_EQ(RewardSummaryText::compose("", summary, session),
            "你击败了狼。\n战利品：25金币。\n战利品：草药 ×2。\n"
            "通关奖励：攻击+3、暴击率+5%、攻击增幅+10%、生命上限 ×1.5、攻击-2、暴击率 =30%。");

  // Once claimed, the same lines tell what came; waiting or empty, nothing is said.
  Dict claimed{{"pending", false}, {"enemy_id", "enemy.wolf"}, {"gold", 25}, {"experience", 12},
               {"received", Array{Dict{{"id", "item.herb"}, {"quantity", 2}}}}};
  EXPECT_EQ(RewardSummaryText::received("正文", claimed, session),
            "正文\n\n你收下了战利品。\n战利品：25金币、12经验。\n战利品：草药 ×2。");
  // With no text before it, the summary starts at once, without the blank line that parts the two
  // above.
  EXPECT_EQ(RewardSummaryText::received("", claimed, session), "你收下了战利品。\n战利品：25金币、12经验。\n战利品：草药 ×2。");
  // This summary is still pending, so received adds nothing, the reverse of compose.
  EXPECT_EQ(RewardSummaryText::received("正文", summary, session), "正文");
  EXPECT_EQ(RewardSummaryText::received("正文", {{"pending", false}, {"gold", 0}}, session), "正文");
}

}  // namespace
}  // namespace wf
