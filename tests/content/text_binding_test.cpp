#include "content/kit/text_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/kit/action_row.h"
#include "content/kit/character_rows.h"
#include "content/kit/enemy_row.h"
#include "content/kit/item_rows.h"
#include "content/kit/status_row.h"
#include "content/kit/text_bound.h"
#include "model/contexts/action_context.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/content_texts.h"

namespace wf::content {
namespace {

using Messages = std::vector<std::string>;

// Offers a parameter, a number {a}, a constant term and the optional {duration}.
constexpr StatusRow BOUND_ROW = {.id = "status.test.bound",
                                 .clock = clock::SPIN,
                                 .duration = 3,
                                 .params = {"amount"},
                                 .terms = {multiply(stat::ARMOR, 0.7), flat(stat::ATK, param("amount"))},
                                 .n = {.a = stat::ATK * 1.5}};

ContentTexts texts_of(const std::string& text) {
  ContentTexts texts;
  Messages problems;
  texts.parse(text, "t.md", problems);
  EXPECT_EQ(problems, Messages{});
  return texts;
}

TEST(TextBinding, TheRowsNumbersFillTheText) {
  const ContentTexts texts = texts_of(
      "## status.test.bound | 试炼\n"
      "护甲变为原来的{armor}，ATK+{amount}，持续{duration}转。\n"
      "命中时造成{a}的伤害，并施加{@status.test.other}。\n"
      "## status.test.other | 灼烧\n");
  RowStatus status(BOUND_ROW, &texts);
  EXPECT_EQ(status.validate(), Messages{});
  EXPECT_EQ(status.display_name, "试炼");
  EXPECT_EQ(status.describe_content(), (std::vector<std::string>{"护甲变为原来的70%，ATK+若干，持续3转。",
                                                                 "命中时造成150%ATK的伤害，并施加灼烧。"}));
  EXPECT_EQ(status.describe_progress(Dict{{"amount", -12.0}}).front(),
            "护甲变为原来的70%，ATK+12，持续3转。");
  // A named definition is a reference the catalog checks.
  EXPECT_EQ(status.references, std::vector<Id>{"status.test.other"});
}

// A unit right after a formula of several terms, or of a product, would read
// as the last term's: the formula stands in parentheses before it, and a
// figure shown against a context keeps its own.
TEST(TextBinding, AFormulaBeforeAUnitReadsWithItsParentheses) {
  constexpr StatusRow status = {.id = "status.test.unit",
                                .n = {.a = num(20) + stat::ATK * 0.05, .b = stat::ATK * 0.5, .c = num(3)}};
  const ContentTexts status_texts = texts_of(
      "## status.test.unit | 门槛\n"
      "低于{a}%时，每{c}转造成{b}点伤害；门槛为{a}。\n");
  RowStatus bound(status, &status_texts);
  EXPECT_EQ(bound.validate(), Messages{});
  EXPECT_EQ(bound.describe_content(),
            std::vector<std::string>{"低于（20+5%ATK）%时，每3转造成50%ATK点伤害；门槛为20+5%ATK。"});

  constexpr ActionRow verdict = {
      .id = "action.test.verdict",
      .n = {.a = num(20) + quantity::THRESHOLD_BONUS * 1.0, .b = quantity::LEVEL_SHARE * 100.0}};
  const ContentTexts action_texts = texts_of(
      "## action.test.verdict | 裁决\n"
      "HP低于{a}%时处决，生还几率{b}%。\n");
  RowAction action(verdict, &action_texts);
  EXPECT_EQ(action.validate(), Messages{});
  ASSERT_EQ(action.description_lines.size(), 1u);
  EXPECT_EQ(action.description_lines[0].render(),
            "HP低于（20+1×迷失天赋数）%时处决，生还几率（100×等级占比）%。");
  ActionContext c;
  c.actor_stats = {{Id("action_threshold_bonus"), 5.0}};
  c.actor_level = 1;
  c.target_level = 3;
  EXPECT_EQ(action.description_lines[0].render(&c),
            "HP低于25(20+1×迷失天赋数)%时处决，生还几率25(100×等级占比)%。");
}

// {=id} shows what the named definition does, rendered from its own row once
// the registry hands its description over; until then the placeholder stays,
// and a chain that leads back to itself stays unresolved.
TEST(TextBinding, AnEffectPlaceholderShowsWhatTheNamedDefinitionDoes) {
  const ContentTexts texts = texts_of(
      "## status.test.giver | 赠礼\n"
      "获得「{@status.test.gift}」：{=status.test.gift}\n"
      "## status.test.gift | 礼物\n"
      "ATK+{a}，持续{duration}转。\n"
      "## status.test.echo | 回声\n"
      "{=status.test.echo}\n");
  std::vector<std::unique_ptr<ContentDefinition>> made;
  made.push_back(std::make_unique<RowStatus>(StatusRow{.id = "status.test.giver"}, &texts));
  made.push_back(std::make_unique<RowStatus>(
      StatusRow{.id = "status.test.gift", .duration = 2, .n = {.a = num(5)}}, &texts));
  made.push_back(std::make_unique<RowStatus>(StatusRow{.id = "status.test.echo"}, &texts));
  const auto& giver = static_cast<const RowStatus&>(*made[0]);
  EXPECT_EQ(giver.validate(), Messages{});
  EXPECT_EQ(giver.references, std::vector<Id>{"status.test.gift"});
  EXPECT_EQ(giver.described_references, std::vector<Id>{"status.test.gift"});
  EXPECT_EQ(giver.describe_content(), std::vector<std::string>{"获得「礼物」：{=status.test.gift}"});

  ContentRegistry::describe_effects(made);
  EXPECT_EQ(giver.describe_content(), std::vector<std::string>{"获得「礼物」：ATK+5，持续2转。"});
  EXPECT_EQ(giver.describe_progress(Dict{}), std::vector<std::string>{"获得「礼物」：ATK+5，持续2转。"});
  EXPECT_EQ(made[2]->describe_content(), std::vector<std::string>{"{=status.test.echo}"});

  const ContentTexts unnamed = texts_of("## status.test.giver | 赠礼\n获得{=status.test.none}\n");
  EXPECT_EQ(RowStatus(StatusRow{.id = "status.test.giver"}, &unnamed).validate(),
            Messages{"t.md:2: {=status.test.none} names no definition with a text"});
  // An action renders its lines against its context, never again with effects.
  const ContentTexts action = texts_of(
      "## action.test.giver | 赠礼\n获得{=status.test.gift}\n"
      "## status.test.gift | 礼物\n");
  EXPECT_EQ(RowAction(ActionRow{.id = "action.test.giver"}, &action).validate(),
            Messages{"t.md:2: {=status.test.gift} in the lines of the action action.test.giver"});
}

TEST(TextBinding, EveryPlaceholderBoundAndEveryNumberShown) {
  struct Case {
    const char* text;
    Messages problems;
  };
  const char* header = "## status.test.bound | 试炼\n";
  const Case cases[] = {
      {"护甲{armor}，ATK+{amount}，造成{a}。\n", {}},
      {"护甲{armor}，ATK+{amount}。\n", {"t.md:1: the text of status.test.bound does not show {a}"}},
      {"护甲{armor}，ATK+{amont}，造成{a}。\n",
       {"t.md:2: {amont} is not bound by the row of status.test.bound",
        "t.md:1: the text of status.test.bound does not show {amount}"}},
      {"护甲{armor}，ATK+{amount}，造成{a}，持续3转。\n",
       {"t.md:2: a number written in the text of status.test.bound; bind it from the row"}},
      {"护甲{armor}，ATK+{amount}，造成{a}，施加{@status.test.none}。\n",
       {"t.md:2: {@status.test.none} names no definition with a text"}},
  };
  for (const Case& c : cases) {
    const ContentTexts texts = texts_of(std::string(header) + c.text);
    EXPECT_EQ(RowStatus(BOUND_ROW, &texts).validate(), c.problems) << c.text;
  }
  EXPECT_EQ(RowStatus(BOUND_ROW, nullptr).validate(),
            (Messages{"Missing display name: status.test.bound", "no text entry for status.test.bound"}));
}

// A row reports what its definition found, then what its making and its
// binding noted, then its own checks, in that order.
TEST(TextBinding, ARowsProblemsFollowItsDefinitionsAndPrecedeItsOwnChecks) {
  constexpr StatusRow status = {
      .id = "status.test.faulty", .duration = 0, .terms = {flat(stat::ATK, param("amount"))}};
  EXPECT_EQ(RowStatus(status, nullptr).validate(),
            (Messages{"Missing display name: status.test.faulty", "no text entry for status.test.faulty",
                      "A term of status.test.faulty reads the undeclared parameter amount",
                      "Status duration must be at least 1: status.test.faulty"}));
  constexpr ActionRow action = {.id = "action.test.faulty",
                                .weight = 0,
                                .counter = growth_counter(stat::ARMOR),
                                .steps = {luck_check("gamble", pct(30), 1)}};
  EXPECT_EQ(
      RowAction(action, nullptr).validate(),
      (Messages{"Missing display name: action.test.faulty", "Invalid action parameters: action.test.faulty",
                "The counter of action.test.faulty counts no constant term it grows: armor",
                "no text entry for action.test.faulty",
                "A luck check of action.test.faulty has branches beyond its steps"}));
  constexpr EnemyRow enemy = {.id = "enemy.test.faulty", .level = 0, .stats = {{stat::MP_MAX, 1}}};
  EXPECT_EQ(RowEnemy(enemy, nullptr).validate(), (Messages{"Missing display name: enemy.test.faulty",
                                                           "Enemy level must be positive: enemy.test.faulty",
                                                           "no text entry for enemy.test.faulty"}));
}

// Two constant terms on one target would both be {armor}: the row must name one by a number instead.
TEST(TextBinding, ATargetOfferedTwiceIsRefused) {
  constexpr StatusRow twice = {.id = "status.test.twice",
                               .terms = {flat(stat::ARMOR, 5), multiply(stat::ARMOR, 0.5)}};
  const ContentTexts texts = texts_of("## status.test.twice | 两回\n护甲{armor}。\n");
  EXPECT_EQ(RowStatus(twice, &texts).validate(),
            Messages{"t.md:1: {armor} is offered twice by the row of status.test.twice"});
}

// Terms that read alike share one name, by their target or by the name the row
// gives them; the six numbers of a row all bind.
TEST(TextBinding, TermsThatReadAlikeShareOneName) {
  constexpr StatusRow shared = {
      .id = "status.test.shared",
      .terms = {increase(stat::STRENGTH, 0.4, pool::ATTRIBUTE).shown_as("each"),
                increase(stat::AGILITY, 0.4, pool::ATTRIBUTE).shown_as("each"),
                increase(stat::DAMAGE, 0.05, pool::DAMAGE_TYPE).when(scope::PHYSICAL),
                increase(stat::DAMAGE, 0.05, pool::DAMAGE_TYPE).when(scope::MAGICAL)},
      .n = {.e = num(3), .f = pct(60)}};
  const ContentTexts texts =
      texts_of("## status.test.shared | 同调\n力量与敏捷各提高{each}，伤害提高{damage}，{e}与{f}。\n");
  RowStatus status(shared, &texts);
  EXPECT_EQ(status.validate(), Messages{});
  EXPECT_EQ(status.describe_content().front(), "力量与敏捷各提高40%，伤害提高5%，3与60%。");
  EXPECT_EQ(status.declared_terms().size(), 4u);

  constexpr StatusRow unlike = {
      .id = "status.test.unlike",
      .terms = {flat(stat::STRENGTH, 4).shown_as("each"), flat(stat::AGILITY, 5).shown_as("each")}};
  const ContentTexts unlike_texts = texts_of("## status.test.unlike | 异调\n各+{each}。\n");
  EXPECT_EQ(RowStatus(unlike, &unlike_texts).validate(),
            Messages{"t.md:1: {each} is offered twice by the row of status.test.unlike"});
}

// A switch is said in words: the text need not show it as a number, but may.
TEST(TextBinding, ASwitchNeedNotBeShown) {
  constexpr StatusRow silence = {.id = "status.test.silence",
                                 .terms = {switch_on(stat::HEALING_DISABLED), multiply(stat::HEALING, 0.5)}};
  for (const char* line :
       {"无法恢复HP，HP恢复量变为原来的{healing}。\n", "禁疗{healing_disabled}，{healing}。\n"}) {
    const ContentTexts texts = texts_of(std::string("## status.test.silence | 寂静\n") + line);
    EXPECT_EQ(RowStatus(silence, &texts).validate(), Messages{}) << line;
  }
  const ContentTexts texts = texts_of("## status.test.silence | 寂静\n无法恢复HP。\n");
  EXPECT_EQ(RowStatus(silence, &texts).validate(),
            Messages{"t.md:1: the text of status.test.silence does not show {healing}"});
}

// A variant runs its base's row: the same numbers under its own id, name and icon.
TEST(TextBinding, AVariantKeepsItsBasesRowUnderItsOwnText) {
  constexpr StatusRow copy = variant(BOUND_ROW, "status.test.copy", "flame");
  const ContentTexts texts =
      texts_of("## status.test.copy | 仿制\n护甲变为原来的{armor}，ATK+{amount}，造成{a}。\n");
  RowStatus status(copy, &texts);
  EXPECT_EQ(status.validate(), Messages{});
  EXPECT_EQ(status.id, Id("status.test.copy"));
  EXPECT_EQ(status.icon_path, "assets/ui/icons/flame.png");
  EXPECT_EQ(status.duration, 3);
  EXPECT_EQ(status.describe_content().front(), "护甲变为原来的70%，ATK+若干，造成150%ATK。");
}

// A character that runs another's kit under lines of its own need not show
// the kit's numbers; it may still show them, and nothing unbound passes.
TEST(TextBinding, AKitRunUnderOtherLinesNeedNotShowItsNumbers) {
  constexpr CharacterRow KIT = {
      .id = "character.test.kit", .terms = {flat(stat::INVENTORY_SLOTS, 2)}, .n = {.a = num(30)}};
  struct Case {
    const char* lines;
    bool shows_kit;
    Messages problems;
  };
  const char* header = "## character.test.kit | 试者\n一句背景。\n";
  const Case cases[] = {
      {"「赛跑」：另一套规则。\n",
       true,
       {"t.md:1: the text of character.test.kit does not show {a}",
        "t.md:1: the text of character.test.kit does not show {inventory_slots}"}},
      {"「赛跑」：另一套规则。\n", false, {}},
      {"「行囊」：物品栏+{inventory_slots}。\n", false, {}},
      {"「赛跑」：{b}。\n", false, {"t.md:3: {b} is not bound by the row of character.test.kit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    CharacterRow row = KIT;
    row.shows_kit = c.shows_kit;
    const ContentTexts texts = texts_of(std::string(header) + c.lines);
    RowCharacter character(row, &texts);
    EXPECT_EQ(character.validate(), c.problems);
    if (c.problems.empty()) {
      EXPECT_EQ(character.mechanisms.size(), 1u);
    }
  }
}

// An item's stat lines come from its terms, ahead of its text; its shop
// fields from the ladder, with the row's own values first.
TEST(TextBinding, EquipmentShowsItsTermsAndTakesItsShopFields) {
  constexpr EquipmentRow sword = {
      .id = "item.test.sword",
      .quality = Grade::B,
      .terms = {flat(stat::STRENGTH, 100), increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE)},
      .shop = {.price = 120.0, .stock = 2}};
  const ContentTexts texts = texts_of("## item.test.sword | 试剑\n挥动时嗡嗡作响。\n");
  RowEquipment item(sword, &texts);
  EXPECT_EQ(item.validate(), Messages{});
  EXPECT_EQ(item.describe_content(),
            (std::vector<std::string>{"1. 力量+100", "2. HP上限+20%", "3. 挥动时嗡嗡作响。"}));
  EXPECT_EQ(item.shop_price, std::optional<double>(120));
  EXPECT_EQ(item.sale_price, std::optional<double>(30));
  EXPECT_EQ(item.shop_stock, 2);
  EXPECT_EQ(item.stat_modifiers.size(), 2u);
}

// A scroll names its action as the action's text does; an exception says so
// in its row and has an entry of its own, and nothing else may.
TEST(TextBinding, AScrollTakesItsTextsFromItsAction) {
  using Text = ScrollRow::Text;
  struct Case {
    ScrollRow row;
    const char* own;  // the scroll's entry, if any
    const char* name;
    std::vector<std::string> lines;
    Messages problems;
  };
  const char* action = "## action.test.bolt | 雷击\n";
  const Case cases[] = {
      {{.quality = Grade::C, .teaches = "action.test.bolt"}, "", "雷击卷轴", {"1. 习得「雷击」。"}, {}},
      {{.teaches = "action.test.bolt"},
       "## scroll.action.test.bolt | 雷击卷轴\n习得雷击。\n",
       "雷击卷轴",
       {"1. 习得「雷击」。"},
       {"t.md:2: scroll.action.test.bolt takes its texts from its action and has no entry of its own"}},
      {{.teaches = "action.test.bolt", .text = Text::OWN_LINE},
       "## scroll.action.test.bolt | 雷击卷轴\n习得{@action.test.bolt}。\n",
       "雷击卷轴",
       {"1. 习得雷击。"},
       {}},
      {{.teaches = "action.test.bolt", .text = Text::OWN_LINE},
       "## scroll.action.test.bolt | 雷鸣卷轴\n习得雷击。\n",
       "雷鸣卷轴",
       {"1. 习得雷击。"},
       {"t.md:2: scroll.action.test.bolt is named after its action: 雷击卷轴"}},
      {{.id = "S.test", .teaches = "action.test.bolt", .text = Text::OWN},
       "## S.test | 惊雷卷轴\n习得「惊雷」。\n",
       "惊雷卷轴",
       {"1. 习得「惊雷」。"},
       {}},
      {{.teaches = "action.test.none"},
       "",
       "",
       {},
       {"Missing display name: scroll.action.test.none",
        "no text entry for action.test.none, the action scroll.action.test.none teaches"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own);
    const ContentTexts texts = texts_of(std::string(action) + c.own);
    RowScroll scroll(c.row, &texts);
    Messages problems = scroll.validate();
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(scroll.display_name, c.name);
    EXPECT_EQ(scroll.describe_content(), c.lines);
    EXPECT_EQ(scroll.learned_action, Id(c.row.teaches.text));
  }
  RowScroll named({.quality = Grade::B, .teaches = "action.test.bolt"}, nullptr);
  EXPECT_EQ(named.id, Id("scroll.action.test.bolt"));
  EXPECT_EQ(named.shop_price, std::optional<double>(1800));
  EXPECT_EQ(named.sale_price, std::optional<double>(450));
  EXPECT_EQ(named.shop_stage, 3);
}

// Hook terms are no stat terms: the text names them, and it must.
TEST(TextBinding, EquipmentHookTermsAreNamedByTheText) {
  constexpr EquipmentRow gear = {
      .id = "item.test.gear",
      .category = ItemCategory::ACCESSORY,
      .hook_terms = {override_to(stat::ACTION_WEIGHT, 0.0).keyed("quiet")},
      .phases = {phase::RECOVERY},
      .observed = {phase::RECOVERY}};
  const ContentTexts named = texts_of("## item.test.gear | 静轮\n行动权重变为{action_weight}。\n");
  RowEquipment item(gear, &named);
  EXPECT_EQ(item.validate(), Messages{});
  EXPECT_EQ(item.describe_content(), (std::vector<std::string>{"1. 行动权重变为0。"}));
  EXPECT_TRUE(item.stat_modifiers.empty());
  EXPECT_EQ(item.observed_phases, (std::vector<AdjustmentPhase>{AdjustmentPhase::RECOVERY}));

  const ContentTexts silent = texts_of("## item.test.gear | 静轮\n行动权重变为零。\n");
  EXPECT_NE(RowEquipment(gear, &silent).validate(), Messages{});
}

// A definition made by a class of its own on the shared binder: its lines as
// one text, and what its making notes after the binding's problems.
class MadeProbe : public TextBound<ContentDefinition> {
 public:
  MadeProbe(Id made, const ContentTexts* texts) {
    id = made;
    binding().word("mark", "甲");
    bind_texts(texts);
    text = binding().joined();
    entry_of(texts, Id("text.test.absent"));
    note("a problem of its own");
  }
  std::string text;
};

TEST(TextBinding, AClassMadeDefinitionReportsItsBindingThenItsOwnProblems) {
  const ContentTexts texts = texts_of(
      "## probe.test.bound | 探针\n"
      "第一行{mark}。\n"
      "第二行{marc}。\n");
  const MadeProbe bound(Id("probe.test.bound"), &texts);
  EXPECT_EQ(bound.display_name, "探针");
  EXPECT_EQ(bound.text, "第一行甲。\n第二行。");
  EXPECT_EQ(bound.validate(), (Messages{"t.md:3: {marc} is not bound by the row of probe.test.bound",
                                        "no text entry for text.test.absent", "a problem of its own"}));

  const MadeProbe unnamed(Id("probe.test.unnamed"), &texts);
  EXPECT_EQ(unnamed.text, "");
  EXPECT_EQ(unnamed.validate(),
            (Messages{"Missing display name: probe.test.unnamed", "no text entry for probe.test.unnamed",
                      "no text entry for text.test.absent", "a problem of its own"}));
}

}  // namespace
}  // namespace wf::content
