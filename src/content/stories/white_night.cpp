/*
 * Builds the white night story: the player picks one of six gifts, may trade if the gift was the
 * fortune, and then fights the witch. The row supplies the fight and the endings, and its build
 * hook fills the gift and trader pages from two small tables. While the story runs, one hook turns
 * the chosen gift into an effect and another acts on entering certain pages. Pages, choices and
 * hooks are tied together only by their ids, so an id must be changed everywhere at once.
 */
#include "content/kit/names.h"
#include "content/kit/story_rows.h"
#include "content/stories/stories.h"
#include "model/contexts/world_context.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "platform/printf_format.h"

namespace wf::content::stories_white_night {
namespace {

using C = StoryCompletion;

// Used for both the gift's text and its effect, so the promised levels and the granted levels stay
// equal. The gold below works the same way.
constexpr int64_t AWAKENING_LEVELS = 66;
constexpr double FORTUNE_GOLD = 3000000.0;

struct Miracle {
  Name key;
  std::string_view label;
  Name icon;
  std::string_view description;  // %d: the levels or the gold of the gift
  // Left out of a table entry, this stays empty, and gift_of must then handle the gift by its key.
  StatusId status{};             // empty: a level change or gold
};

const Miracle MIRACLES[] = {
    {"undying", "不死不灭", "heart", "获得七次复活机会。每次复活，三围翻倍。", "status.miracle_undying"},
    {"blood", "疯狂之血", "blades", "敌人每次受到伤害，你的最终伤害+100%。你的所有伤害变为必中的真实伤害。",
     "status.miracle_blood"},
    {"chains", "双生锁链", "ring", "你失去生命时，敌人失去相应比例的生命。敌人恢复生命时，你恢复相应比例的生命。",
     "status.miracle_chains"},
    {"awakening", "觉醒", "star", "提升%d级。"},
    {"fortune", "无尽财富", "coin", "获得%d金币。三位商人会不断补货，你可以自由买卖。"},
    {"eternal", "永恒", "hourglass", "战斗每经过3回合，你的数值属性翻倍。", "status.miracle_eternal"},
};

// The key serves as the choice's id, the id of the trader's own page and the target that links
// them.
struct Trader {
  Name key;
  std::string_view label;
  Name icon;
  Name merchant;
  // Room for six items, which the equipment trader already fills.
  List<ItemId, 6> items;
};

const Trader TRADERS[] = {
    {"equipment", "装备商", "weapon", "merchant.roadside", {"GUW007", "GUW008", "GUD007", "GUD008", "GUA007", "GUA008"}},
    {"medicine", "药剂师", "vial", "merchant.apothecary", {"P004", "P009", "P013"}},
    {"scrolls", "卷轴师", "scrolls", "merchant.scrollwright", {"scroll.SP007", "scroll.SP015", "scroll.SP016"}},
};

const Id MIRACLES_PAGE("miracles");
const Id TRADERS_PAGE("traders");
// The fight in ROWS spells this id out again; the two must match for the refill to happen on the
// fight's page.
const Id WITCH_PAGE("s4_boss_true_encounter");

std::string gift_description(const Miracle& gift) {
  if (gift.key == Name("awakening")) return printf_format(std::string(gift.description), AWAKENING_LEVELS);
  if (gift.key == Name("fortune"))
    return printf_format(std::string(gift.description), static_cast<int64_t>(FORTUNE_GOLD));
  return std::string(gift.description);
}

void add_miracles(RowStory& story) {
  EventNode& page = story.node(MIRACLES_PAGE);
  // Choices already on the page are dropped, so the table alone decides what is offered.
  page.choices.clear();
  int64_t slot = 0;
  for (const Miracle& gift : MIRACLES) {
    // The fortune alone leads to the traders; the other five gifts skip them and go straight to
    // s4_boss_true_p4.
    const bool fortune = gift.key == Name("fortune");
    EventChoiceRef choice = RowStory::made_choice(
        {.id = gift.key, .label = gift.label, .next = fortune ? "traders" : "s4_boss_true_p4", .slot = slot++,
         .icon = gift.icon});
    choice->description = gift_description(gift);
    page.choices.push_back(std::move(choice));
    if (!gift.status.empty())
      story.typed_references.push_back(Ref(gift.status).typed(TypedReference::How::STORY_PAGE));
  }
}

void add_traders(RowStory& story) {
  std::vector<EventChoiceRef> counters;
  int64_t slot = 0;
  for (const Trader& trader : TRADERS) {
    counters.push_back(RowStory::made_choice(
        {.id = trader.key, .label = trader.label, .next = trader.key, .slot = slot++, .icon = trader.icon}));
    // The trader's page has one choice, back to the traders page, so the player can visit the
    // counters repeatedly until choosing finish_trading.
    EventNodeRef counter = EventNode::make(
        std::string(), {RowStory::made_choice({.id = "back", .label = "返回", .next = "traders", .slot = 5,
                                               .icon = "return"})});
    counter->merchant_id = trader.merchant.id();
    counter->merchant_auto_restock = true;
    counter->merchant_unrestricted = true;
    for (const ItemId& item : trader.items) counter->merchant_items.push_back(item.id());
    story.nodes[trader.key.id()] = std::move(counter);
  }
  counters.push_back(
      RowStory::made_choice({.id = "finish_trading", .label = "结束交易", .next = "s4_boss_true_p4"}));
  story.node(TRADERS_PAGE).choices = std::move(counters);
}

// The page is checked first, so a choice on another page grants nothing even if it shares a gift's
// id.
EffectList gift_of(const StoryRow&, Id node, Id choice, const WorldContext&) {
  if (node != MIRACLES_PAGE) return {};
  if (choice == Id("awakening")) return {RuleEffect::change_level(AWAKENING_LEVELS)};
  if (choice == Id("fortune")) return {RuleEffect::gold(FORTUNE_GOLD, false)};
  // Awakening and fortune were answered above; the remaining gifts each become a status on the
  // player.
  for (const Miracle& gift : MIRACLES)
    if (choice == gift.key.id() && !gift.status.empty())
      return {RuleEffect::status(gift.status.id(), names::PLAYER, Id("miracle"))};
  return {};
}

// hp to its maximum (unless healing is disabled) and mp filled exactly.
EffectList refilled(const WorldContext& context) {
  // The context's stats are read without a null test, so callers need a context that has them.
  ResourceRequest mana = ResourceRequest::fill(names::MP);
  mana.skip_adjustments = true;
  return {RuleEffect::restore_hp(context.stats->get(names::HP_MAX)), RuleEffect::resource_change(mana)};
}

EffectList page_effects(const StoryRow&, Id node, const WorldContext& context) {
  if (node == Id("end_true_p2") || node == Id("end_true_lose_p2_after")) return {RuleEffect::bell_ownership(false)};
  // The witch's page refills on entry too, so losses between choosing the gift and the fight do
  // not carry into it.
  if (node == MIRACLES_PAGE || node == WITCH_PAGE || node == Id("end_true_lose_p3")) return refilled(context);
  return {};
}

constexpr StoryChoice FINISH = {.id = "finish", .label = "结束旅途"};

const StoryRow ROWS[] = {
    // story.white_night: gifts, traders for the fortune, then the witch; both
    // endings complete the run with the player alive.
    {.id = "story.white_night",
     .manuscript = "content/game/stories/regions/white_night/story.md",
     .pages = {{.page = "end_true_p4", .choices = {FINISH}, .completion = C::RUN},
               {.page = "end_true_lose_p4", .choices = {FINISH}, .completion = C::RUN}},
     .fights = {{.page = "s4_boss_true_encounter",
                 .enemy = "enemy.white_night_witch",
                 .next = "end_true_p1",
                 .defeat = "end_true_lose_p1",
                 .stage_boss = true,
                 .allow_escape = false,
                 .escape = "s4_boss_true_encounter"}},
     .choice_made = gift_of,
     .node_entered = page_effects,
     .build = [](RowStory& story) {
       // The two helpers edit different pages, so either may run first.
       add_miracles(story);
       add_traders(story);
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::stories_white_night
