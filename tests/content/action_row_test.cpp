// The action and enemy rows of the kit: what a row offers its text, what a
// variant takes from its base, the counters and terms a passive states, and
// the fields an enemy takes from its id and rank.
#include "content/kit/action_row.h"

#include <gtest/gtest.h>

#include "battle/action_windup.h"
#include "content/kit/enemy_row.h"
#include "model/contexts/action_context.h"
#include "model/contexts/world_context.h"
#include "model/definitions/content_texts.h"

namespace wf::content {
namespace {

using Messages = std::vector<std::string>;
using enum AttackRequest::DamageType;

ContentTexts row_texts(const std::string& text) {
  ContentTexts texts;
  Messages problems;
  texts.parse(text, "r.md", problems);
  EXPECT_EQ(problems, Messages{});
  return texts;
}

// Two equal strikes, a hit that breaks armour by 8, and a cost of a share of MP.
constexpr ActionRow STRIKES = {
    .id = "action.test.strikes",
    .cost = {.resource = "mp", .share = pct(60)},
    .steps = {attack(PHYSICAL, stat::ATK * 0.6).keyed("hit"),
              attack(PHYSICAL, stat::ATK * 0.6)
                  .keyed("hit")
                  .on_hit("status.test.broken", Who::TARGET, "broken", {{"amount", num(-8)}})}};

TEST(ActionRow, ARepeatedStepShowsOneNumberAndAParameterItsSize) {
  const ContentTexts texts = row_texts(
      "## action.test.strikes | 两击\n"
      "消耗{cost}当前MP。\n"
      "连打两下，每下{hit}；命中时护甲降低{amount}。\n");
  RowAction action(STRIKES, &texts);
  EXPECT_EQ(action.validate(), Messages{});
  EXPECT_EQ(action.describe_content(),
            (std::vector<std::string>{"消耗60%当前MP。", "连打两下，每下60%ATK；命中时护甲降低8。"}));
  // The status a hit leaves is a typed reference.
  ASSERT_EQ(action.typed_references.size(), 1u);
  EXPECT_EQ(action.typed_references.front().id, Id("status.test.broken"));
}

TEST(ActionRow, TwoDifferentNumbersUnderOneKeyAreRefused) {
  constexpr ActionRow uneven = {.id = "action.test.uneven",
                                .steps = {attack(PHYSICAL, stat::ATK * 0.6).keyed("hit"),
                                          attack(PHYSICAL, stat::ATK * 0.7).keyed("hit")}};
  const ContentTexts texts = row_texts("## action.test.uneven | 不齐\n造成{hit}。\n");
  EXPECT_EQ(RowAction(uneven, &texts).validate(),
            Messages{"r.md:1: {hit} is offered twice by the row of action.test.uneven"});
}

// A variant without lines of its own shows its base's under its own name; with
// lines it shows its own, bound to the same numbers.
TEST(ActionRow, AVariantShowsItsBasesLinesUnlessItHasItsOwn) {
  constexpr ActionRow copy = variant(STRIKES, "action.test.copy", "blades");
  constexpr ActionRow told = variant(STRIKES, "action.test.told");
  const ContentTexts texts = row_texts(
      "## action.test.strikes | 两击\n"
      "消耗{cost}当前MP；每下{hit}，护甲降低{amount}。\n"
      "## action.test.copy | 双刃\n"
      "## action.test.told | 讲述\n"
      "耗{cost}MP，打{hit}，破甲{amount}。\n");
  RowAction plain(copy, &texts);
  EXPECT_EQ(plain.validate(), Messages{});
  EXPECT_EQ(plain.display_name, "双刃");
  EXPECT_EQ(plain.icon_path, "assets/ui/icons/blades.png");
  EXPECT_EQ(plain.describe_content(), std::vector<std::string>{"消耗60%当前MP；每下60%ATK，护甲降低8。"});
  RowAction own(told, &texts);
  EXPECT_EQ(own.validate(), Messages{});
  EXPECT_EQ(own.describe_content(), std::vector<std::string>{"耗60%MP，打60%ATK，破甲8。"});
}

// A growth counter counts the row's growing term in its own steps; a counter
// toward a number of the row shows that number as its maximum.
TEST(ActionRow, CountersReadTheRowsOwnNumbers) {
  static constexpr TermRow GROWING[] = {increase(stat::ATK, 0.3, pool::ATTRIBUTE).keyed("growing")};
  static constexpr TermRow UNKEYED[] = {increase(stat::ATK, 0.3, pool::ATTRIBUTE)};
  constexpr ActionRow growing = {.id = "action.test.growing",
                                 .category = ActionRow::Category::AUXILIARY,
                                 .counter = growth_counter(stat::ATK),
                                 .grows = GROWING};
  constexpr ActionRow counting = {.id = "action.test.counting",
                                  .category = ActionRow::Category::AUXILIARY,
                                  .counter = progress_counter("renewal", &Numbers::a),
                                  .n = {.a = num(3)}};
  constexpr ActionRow miscounted = {.id = "action.test.miscounted",
                                    .category = ActionRow::Category::AUXILIARY,
                                    .counter = growth_counter(stat::ARMOR),
                                    .grows = UNKEYED};
  const ContentTexts texts = row_texts(
      "## action.test.growing | 渐强\nATK提高{atk}。\n"
      "## action.test.counting | 计数\n每{a}次。\n"
      "## action.test.miscounted | 错数\nATK提高{atk}。\n");
  RowAction grows(growing, &texts);
  ASSERT_TRUE(grows.counter.has_value());
  EXPECT_EQ(grows.counter->kind, ActionCounter::Kind::ACCUMULATED);
  EXPECT_DOUBLE_EQ(grows.counter->step, 0.3);
  // The growing terms are declared, so the catalog checks them.
  EXPECT_EQ(grows.declared_terms(),
            std::vector<ValueModifier>{ValueModifier::pool_increase("atk", 0.3, "attribute", "growing")});
  RowAction counts(counting, &texts);
  ASSERT_TRUE(counts.counter.has_value());
  EXPECT_EQ(counts.counter->threshold, 3);
  EXPECT_TRUE(counts.counter->source_id.empty());
  // A passive that tells its enemy's mechanism reads the enemy's instance.
  constexpr ActionRow told = {.id = "action.test.counting",
                              .category = ActionRow::Category::AUXILIARY,
                              .counter = collection_counter("eaten", &Numbers::a).from("enemy.test.eater"),
                              .n = {.a = num(4)}};
  RowAction tells(told, &texts);
  ASSERT_TRUE(tells.counter.has_value());
  EXPECT_EQ(tells.counter->kind, ActionCounter::Kind::COLLECTION_SIZE);
  EXPECT_EQ(tells.counter->key, Id("eaten"));
  EXPECT_EQ(tells.counter->threshold, 4);
  EXPECT_EQ(tells.counter->source_id, Id("enemy.test.eater"));
  EXPECT_EQ(RowAction(miscounted, &texts).validate(),
            Messages{"The counter of action.test.miscounted counts no constant term it grows: armor"});
}

// A derived term is a conversion of the owner's computed stats, so it may read stats only.
TEST(ActionRow, DerivedTermsReadStatsOnly) {
  static constexpr TermRow FROM_ATK[] = {flat(stat::FINAL_DAMAGE_REDUCTION, stat::ATK * 0.8)};
  static constexpr TermRow FROM_PARAM[] = {flat(stat::FINAL_DAMAGE_REDUCTION, param("amount"))};
  constexpr ActionRow hide = {
      .id = "action.test.hide", .category = ActionRow::Category::AUXILIARY, .derived = FROM_ATK};
  constexpr ActionRow odd = {
      .id = "action.test.odd", .category = ActionRow::Category::AUXILIARY, .derived = FROM_PARAM};
  const ContentTexts texts = row_texts(
      "## action.test.hide | 硬皮\n减伤+{final_damage_reduction}。\n"
      "## action.test.odd | 怪皮\n减伤。\n");
  RowAction hidden(hide, &texts);
  EXPECT_EQ(hidden.validate(), Messages{});
  EXPECT_EQ(hidden.describe_content(), std::vector<std::string>{"减伤+80%ATK。"});
  EXPECT_EQ(RowAction(odd, &texts).validate(),
            Messages{"A derived term of action.test.odd reads more than stats: amount"});
}

// A step repeats by the count its hook takes from the execution, none for 0
// and never more than an execution may strike; a repeated step may still be
// critical though it cannot be evaded.
constexpr ActionRow VOLLEY = {
    .id = "action.test.volley",
    .steps = {attack(PHYSICAL, stat::ATK * 1.0)
                  .keyed("hit")
                  .never_evaded()
                  .repeated([](const ActionRow&, const ActionContext& c) -> int64_t {
                    return static_cast<int64_t>(c.target_mp);
                  })}};

TEST(ActionRow, AStepRepeatsByItsCountWithinTheBound) {
  const ContentTexts texts = row_texts("## action.test.volley | 齐射\n每发{hit}。\n");
  RowAction action(VOLLEY, &texts);
  EXPECT_EQ(action.validate(), Messages{});
  for (const auto& [asked, made] : {std::pair<double, size_t>{0, 0}, {3, 3}, {1e6, 128}}) {
    ActionContext context;
    context.target_mp = asked;
    EXPECT_EQ(action.steps(context).size(), made) << asked;
  }
}

// A wind-up makes the action listen while slotted, show the charge counter
// and offer the hits that break it to its text.
TEST(ActionRow, AWindupIsHandedToTheEngineWithItsNumbers) {
  constexpr ActionRow charged = {.id = "action.test.charged",
                                 .windup = {.ticks = 1, .hits = num(5)},
                                 .steps = {attack(PHYSICAL, stat::ATK * 2.0).keyed("hit")}};
  const ContentTexts bare = row_texts("## action.test.charged | 蓄力\n造成{hit}。\n");
  EXPECT_EQ(RowAction(charged, &bare).validate(),
            Messages{"r.md:1: the text of action.test.charged does not show {hits}"});
  const ContentTexts texts =
      row_texts("## action.test.charged | 蓄力\n蓄力，被命中{hits}次打断，之后造成{hit}。\n");
  RowAction action(charged, &texts);
  EXPECT_EQ(action.validate(), Messages{});
  ASSERT_NE(action.windup, nullptr);
  EXPECT_EQ(action.windup->required_hits, 5);
  EXPECT_TRUE(action.listens_while_slotted);
  EXPECT_TRUE(RowAction::hooks_of(charged).react);
}

// Its picture is named by its id, its icon by its rank, unless the row names them.
// An amount times a quantity of the context shows the product it computes,
// with the formula in parentheses when it has several parts; a step the
// build repeats runs as often as the row's count says.
TEST(ActionRow, AnAmountTimesAQuantityShowsWhatItComputes) {
  constexpr ActionRow gap = {
      .id = "action.test.gap",
      .features = {"fixed_block"},
      .steps = {attack(MAGICAL, target(stat::HP_MAX) * 0.01).keyed("hit").times_quantity(quantity::LEVEL_GAP),
                attack(PHYSICAL, stat::ATK * 8.0 + stat::STRENGTH * 1.0)
                    .keyed("shot")
                    .times_quantity(quantity::TRIGGER_MULTIPLIER)},
      .n = {.a = num(3)},
      .build = [](const ActionRow& s, const ActionContext&) { return repeat_step(s, 1, s.n.a); }};
  const ContentTexts texts = row_texts("## action.test.gap | 差距\n造成{hit}。\n再开{a}枪，每枪{shot}。\n");
  RowAction action(gap, &texts);
  EXPECT_EQ(action.validate(), Messages{});
  EXPECT_EQ(action.action_features, std::vector<Id>{Id("fixed_block")});
  EXPECT_EQ(
      action.describe_content(),
      (std::vector<std::string>{"造成1%目标HP上限×等级差。", "再开3枪，每枪(800%ATK+100%力量)×连发倍数。"}));

  ActionContext c;
  c.actor_stats = {{Id("atk"), 10.0}, {Id("strength"), 20.0}};
  c.target_stats = {{Id("hp_max"), 1000.0}};
  c.actor_level = 1;
  c.target_level = 4;
  c.trigger_multiplier = 4;
  std::vector<std::string> shown;
  for (const DescriptionLine& line : action.description_lines) shown.push_back(line.render(&c));
  EXPECT_EQ(shown, (std::vector<std::string>{"造成30(1%目标HP上限×等级差)。",
                                             "再开3枪，每枪400((800%ATK+100%力量)×连发倍数)。"}));
  const ActionSteps steps = action.steps(c);
  ASSERT_EQ(steps.size(), 4u);  // the two of the row, the second twice more
  EXPECT_EQ(steps[0]->attack_request(c).amount, 30);
  EXPECT_EQ(steps[3]->attack_request(c).amount, 400);
}

// The slotted actions of one category in loadout order; entries without an
// id or category text are passed over.
TEST(ActionRow, SlottedActionsOfACategoryKeepTheLoadoutOrder) {
  ActionContext context;
  context.loadout = {Dict{{"id", "B"}, {"category", "attack"}}, Dict{{"id", "A"}, {"category", "magic"}},
                     Dict{{"category", "attack"}}, Dict{{"id", "C"}, {"category", "attack"}},
                     Dict{{"id", "D"}, {"category", 1}}};
  EXPECT_EQ(slotted_of_category(context, Id("attack")), (std::vector<Id>{Id("B"), Id("C")}));
  EXPECT_EQ(slotted_of_category(context, Id("defense")), std::vector<Id>{});
}

// A luck check takes the row's next steps as its branches, success first;
// its base percent is shown under its own name. Repeated, each check numbers
// its key and its branch's resource keys by its run.
constexpr ActionRow GAMBLE = {
    .id = "action.test.gamble",
    .steps = {luck_check("gamble", pct(30), 1, 2)
                  .shown_as("chance")
                  .repeated([](const ActionRow&, const ActionContext& c) -> int64_t {
                    return static_cast<int64_t>(c.target_mp);
                  }),
              attack(PHYSICAL, stat::ATK * 2.0).keyed("hit"),
              recover("mp", num(5)).keyed("refund"),
              attack(PHYSICAL, stat::ATK * 1.0).keyed("graze")}};

TEST(ActionRow, ALuckCheckTakesItsBranchesFromTheNextSteps) {
  const ContentTexts texts =
      row_texts("## action.test.gamble | 豪赌\n{chance}成功造成{hit}，失败回复{refund}再造成{graze}。\n");
  RowAction action(GAMBLE, &texts);
  EXPECT_EQ(action.validate(), Messages{});
  EXPECT_EQ(action.describe_content(), Messages{"30%成功造成200%ATK，失败回复5再造成100%ATK。"});
  constexpr ActionRow short_of_steps = {.id = "action.test.short",
                                        .steps = {luck_check("gamble", pct(30), 1, 1)}};
  const ContentTexts short_texts = row_texts("## action.test.short | 短缺\n{gamble}。\n");
  EXPECT_EQ(RowAction(short_of_steps, &short_texts).validate(),
            Messages{"A luck check of action.test.short has branches beyond its steps"});

  ActionContext c;
  c.actor_stats = {{Id("atk"), 10.0}};
  for (const auto& [runs, keys] :
       {std::pair<double, std::vector<Id>>{1, {Id("gamble")}}, {2, {Id("gamble_1"), Id("gamble_2")}}}) {
    SCOPED_TRACE(runs);
    c.target_mp = runs;
    const ActionSteps steps = action.steps(c);
    ASSERT_EQ(steps.size(), keys.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      const ActionStep& check = *steps[i];
      ASSERT_EQ(check.kind, ActionStep::Kind::LUCKY);
      EXPECT_EQ(check.result_key, keys[i]);
      EXPECT_DOUBLE_EQ(check.luck_percent(c), 30);
      ASSERT_EQ(check.on_success.size(), 1u);
      EXPECT_EQ(check.on_success[0]->attack_request(c).amount, 20);
      ASSERT_EQ(check.on_failure.size(), 2u);
      EXPECT_EQ(check.on_failure[0]->kind, ActionStep::Kind::RESOURCE);
      EXPECT_EQ(check.on_failure[0]->result_key,
                runs > 1 ? Id("refund_" + std::to_string(i + 1)) : Id("refund"));
      EXPECT_EQ(check.on_failure[1]->attack_request(c).amount, 10);
    }
  }
}

// A status step whose hook picks its parameters, a hook's number shown under
// a key of its own, and a strike whose line reads the frame a preview keeps
// for it.
TEST(ActionRow, StepsNameTheirOwnParametersFiguresAndFrames) {
  constexpr ActionRow raise = {
      .id = "action.test.raise",
      .steps = {apply("status.test.raised", Who::SELF, "raised")
                    .params_by([](const ActionRow&, const ActionContext& c) {
                      Dict picked;
                      if (c.actor_stats.get(Id("atk")) < 50) picked.set(Id("atk"), 50.0);
                      return picked;
                    }),
                attack(PHYSICAL, stat::ATK * 2.0).keyed("strike").shown_as("damage").in_frame(),
                effects_step([](const ActionRow&, const ActionContext&) { return EffectList{}; })
                    .showing("mend", stat::ATK * 0.1)}};
  const ContentTexts texts = row_texts("## action.test.raise | 拔高\n造成{damage}。\n回复{mend}。\n");
  RowAction action(raise, &texts);
  ASSERT_EQ(action.validate(), Messages{});
  ASSERT_EQ(action.description_lines.size(), 2u);
  EXPECT_EQ(action.description_lines[0].frame_key, Id("strike"));
  EXPECT_TRUE(action.description_lines[1].frame_key.empty());
  EXPECT_EQ(action.describe_content(), (std::vector<std::string>{"造成200%ATK。", "回复10%ATK。"}));

  ActionContext c;
  c.actor_id = Id("player");
  for (double atk : {10.0, 80.0}) {
    c.actor_stats = {{Id("atk"), atk}};
    const ActionSteps steps = action.steps(c);
    ASSERT_EQ(steps.size(), 3u);
    const EffectList applied = steps[0]->build_effects(c);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.front()->parameters.contains(Id("atk")), atk < 50) << atk;
    EXPECT_EQ(steps[1]->result_key, Id("strike"));
  }
  EXPECT_DOUBLE_EQ(raise.steps[2].figure(c), 8);
}

// A hook's number shows under the text's own name, not as {a}; naming a
// number the row does not set is a problem of the row. The quantities of the
// execution's start read the MP and the target's HP before anything was paid.
TEST(ActionRow, AHooksNumberShowsUnderTheTextsName) {
  constexpr ActionRow aura = {.id = "action.test.aura",
                              .category = ActionRow::Category::AUXILIARY,
                              .n = {.a = stat::INTELLIGENCE * 2.5, .b = num(20)},
                              .named = {{.number = &Numbers::a, .shown = "value"}}};
  struct Case {
    const char* text;
    Messages problems;
  };
  const Case cases[] = {
      {"消耗{b}MP，造成{value}。\n", {}},
      {"消耗{b}MP，造成{a}。\n",
       {"r.md:2: {a} is not bound by the row of action.test.aura",
        "r.md:1: the text of action.test.aura does not show {value}"}},
  };
  for (const Case& c : cases) {
    const ContentTexts texts = row_texts(std::string("## action.test.aura | 光环\n") + c.text);
    EXPECT_EQ(RowAction(aura, &texts).validate(), c.problems) << c.text;
  }
  const ContentTexts texts = row_texts("## action.test.aura | 光环\n消耗{b}MP，造成{value}。\n");
  EXPECT_EQ(RowAction(aura, &texts).describe_content(), Messages{"消耗20MP，造成250%智力。"});

  constexpr ActionRow unset = {.id = "action.test.unset",
                               .named = {{.number = &Numbers::c, .shown = "value"}}};
  const ContentTexts none = row_texts("## action.test.unset | 空名\n什么也不做。\n");
  EXPECT_EQ(RowAction(unset, &none).validate(),
            Messages{"action.test.unset shows a number it does not set as {value}"});

  ActionContext c;
  c.initial_mp = 35;
  c.current_mp = 0;
  c.target_hp = 5000;
  c.target_current_hp = 10;
  const ActionInputs inputs(c);
  EXPECT_EQ((quantity::INITIAL_MP * 0.3).evaluate(inputs), 10.5);
  EXPECT_EQ((quantity::TARGET_HP * 0.08).evaluate(inputs), 400);
  EXPECT_EQ((quantity::INITIAL_MP * 0.3 + quantity::TARGET_HP * 0.08).text(), "30%行动前MP+8%目标当前HP");
}

// Numbers that grow with the action power: a count held to 1..128, a value
// (a percent shown as its hundredfold) and a formula shown as a scaled step's.
TEST(ActionRow, PoweredNumbersFollowTheActionPower) {
  static constexpr PoweredNumber HITS_AND_CHANCE[] = {powered_count("hits", 3), powered_value("chance", pct(100))};
  static constexpr PoweredNumber BONUS[] = {powered_formula("bonus", target(stat::HP_MAX) * 0.05)};
  constexpr ActionRow powered = {.id = "action.test.powered", .powered = HITS_AND_CHANCE};
  constexpr ActionRow bonus = {.id = "action.test.bonus", .powered = BONUS};
  const ContentTexts texts = row_texts(
      "## action.test.powered | 增幅\n掷出{hits}片，暴击率+{chance}%。\n"
      "## action.test.bonus | 追加\n再造成{bonus}。\n");
  RowAction action(powered, &texts);
  RowAction extra(bonus, &texts);
  EXPECT_EQ(action.validate(), Messages{});
  EXPECT_EQ(extra.validate(), Messages{});
  EXPECT_EQ(action.describe_content(), std::vector<std::string>{"掷出3片，暴击率+100%。"});
  struct Case {
    double power;
    const char* line;
    const char* bonus_line;
  };
  for (const Case& c : {Case{0.2, "掷出1片，暴击率+20%。", "再造成10((5%目标HP上限)×0.2)。"},
                        Case{1, "掷出3片，暴击率+100%。", "再造成50(5%目标HP上限)。"},
                        Case{100, "掷出128片，暴击率+10000%。", "再造成5000((5%目标HP上限)×100)。"}}) {
    SCOPED_TRACE(c.power);
    ActionContext context;
    context.actor_stats = {{Id("action_power"), c.power}};
    context.target_stats = {{Id("hp_max"), 1000.0}};
    EXPECT_EQ(action.description_lines.at(0).render(&context), c.line);
    EXPECT_EQ(extra.description_lines.at(0).render(&context), c.bonus_line);
    EXPECT_EQ(action.row().powered[0].in(context), c.power == 100 ? 128 : c.power == 1 ? 3 : 1);
  }
}

TEST(EnemyRow, PictureAndIconComeFromTheIdAndTheRank) {
  struct Case {
    EnemyRow row;
    const char* illustration;
    const char* icon;
  };
  const Case cases[] = {
      {{.id = "enemy.test.imp", .stats = {{stat::MP_MAX, 1}}},
       "assets/illustrations/enemies/test_imp.webp",
       "assets/ui/icons/special_battle.png"},
      {{.id = "enemy.test.lord", .rank = EnemyRow::Rank::ELITE, .stats = {{stat::MP_MAX, 1}}},
       "assets/illustrations/enemies/test_lord.webp",
       "assets/ui/icons/elite.png"},
      {{.id = "enemy.test.king",
        .rank = EnemyRow::Rank::BOSS,
        .stats = {{stat::MP_MAX, 1}},
        .icon = "portrait",
        .illustration = "crown",
        .hit_sound = "journey.object_contact",
        .hit_sound_role = "wood"},
       "assets/illustrations/enemies/crown.webp",
       "assets/ui/icons/portrait.png"},
  };
  for (const Case& c : cases) {
    const RowEnemy enemy(c.row, nullptr);
    EXPECT_EQ(enemy.illustration, c.illustration);
    EXPECT_EQ(enemy.icon_path, c.icon);
  }
  EXPECT_EQ(RowEnemy(cases[2].row, nullptr).hit_sound_role, Id("wood"));
}

// A row that copies another actor's stats names it and each stat's factor;
// a row with its own defeat hook has no default hooks.
TEST(EnemyRow, SnapshotFactorsAndDefeatHookReachTheDefinition) {
  constexpr EnemyRow mirror = {.id = "enemy.test.mirror",
                               .stats = {{stat::MP_MAX, 1}},
                               .snapshot_from = "player",
                               .snapshot_factors = {{stat::ATK, 100}, {stat::HP_MAX, 10}},
                               .defeated = [](const EnemyRow&, const WorldContext&) -> EffectList {
                                 return {RuleEffect::gold(7, false, Id("kill"))};
                               }};
  const RowEnemy enemy(mirror, nullptr);
  EXPECT_EQ(enemy.snapshot_from, Id("player"));
  EXPECT_EQ(enemy.snapshot_factors, (StatMap{{"atk", 100}, {"hp_max", 10}}));
  EXPECT_FALSE(enemy.default_hooks());
  const EffectList rewards = enemy.defeated(WorldContext());
  ASSERT_FALSE(rewards.empty());
  EXPECT_EQ(rewards.back()->amount, 7);  // after the kill rewards
}

}  // namespace
}  // namespace wf::content
