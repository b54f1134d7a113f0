/*
 * Turns game facts into the sentences of the player's log and keeps the latest of them. The
 * formatter's constructor ties fact kinds to the functions in this file, and format_fact picks the
 * function by the fact's kind. Empty text means that there is nothing to tell, and append drops
 * it, so a function can stay silent by returning "". Amounts go through value, which rounds them,
 * and several functions test the rounded text to leave out changes that would read as zero.
 * attributes works apart from facts, comparing two sets of stats.
 */
#include "session/activity_log.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/game_state.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/region_definition.h"
#include "model/values/battle_outcome.h"
#include "model/values/build_tags.h"
#include "model/values/calculation_rules.h"
#include "presentation/feedback_events.h"
#include "presentation/number_format.h"
#include "presentation/resource_label.h"

namespace wf {

// A full log loses its oldest entry before the new one goes in, so it stays at LIMIT entries.
// Empty text is dropped first and pushes nothing out.
void ActivityLog::append(std::string text) {
  if (text.empty()) return;
  if (entries_.size() >= LIMIT) entries_.pop_front();
  entries_.push_back(std::move(text));
}

namespace {

namespace fd = fact_data;
using Kind = ContentDefinition::Kind;

// An id without a definition is shown as it stands, and an empty id gives empty text, so a
// sentence can still be built.
std::string name_of(const ContentRegistry& registry, Id id) {
  const ContentDefinition* definition = id.empty() ? nullptr : registry.find(id);
  return definition ? definition->display_name : id.str();
}

// The player is told apart by id before the state is searched. Another actor gets the name of its
// definition, or its bare id when the state no longer has it.
std::string actor_name(Id actor_id, const ContentRegistry& registry, const GameState& state) {
  if (actor_id == Id("player")) return "你";
  const ActorState* actor = state.find_actor(actor_id);
  return actor ? name_of(registry, actor->definition_id) : actor_id.str();
}

bool is_player(const Dict& data) {
  return fd::text_is(data, "actor_id", "player");
}

// A missing value or one that is not text reads as empty, so callers can compare the result
// without a test of their own.
std::string text_of(const Dict& data, std::string_view key) {
  Value text = fd::text(data, key);
  return text.is_string() ? text.as_string() : "";
}

std::string stat_label(Id stat) {
  const CalculationProfile* profile = CalculationRules::standard().find(stat);
  return profile ? profile->label : stat.str();
}

// As the interface spells them everywhere; another stat by its label.
std::string resource_text(const std::string& resource) {
  const std::string_view word = resource_label(resource);
  return word.empty() ? stat_label(Id(resource)) : std::string(word);
}

// A number written as "0" or "0%" ("恢复0HP", "+0%") tells the player of no change.
bool writes_nothing(const std::string& written) {
  return written == "0" || written == "0%";
}

// Judges the number as the player would see it: 0.4 is above zero but is written "0", so it fails,
// while 0.6 is written "1" and passes. A NaN fails the first comparison.
bool written_above_zero(double amount) {
  return amount > 0 && !writes_nothing(ActivityLogFormatter::value(amount));
}

// The unit decides how value writes an amount: "ratio" gives a percentage, and a stat without a
// profile counts in plain points.
Id stat_unit(Id stat) {
  const CalculationProfile* profile = CalculationRules::standard().find(stat);
  return profile ? profile->unit : Id("points");
}

const RegionDefinition* region_of(const ContentRegistry& registry, const Dict& data) {
  return registry.find_as<RegionDefinition>(fd::id(data, "region_id"));
}

// Falls back step by step: without a region the bare location id, without a location the region's
// name, and for a location that the region does not list its default title.
std::string location_title(const ContentRegistry& registry, const Dict& data) {
  const RegionDefinition* region = region_of(registry, data);
  Id location = fd::id(data, "location_id");
  if (!region) return location.str();
  if (location.empty()) return region->display_name;
  auto found = region->locations.find(location);
  return found != region->locations.end() ? found->second->title : region->default_location_title;
}

std::string region_name(const ContentRegistry& registry, const Dict& data) {
  const RegionDefinition* region = region_of(registry, data);
  return region ? region->display_name : text_of(data, "region_id");
}

std::string journey(const GameFact& fact, const ContentRegistry& registry, const GameState&) {
  const Dict& d = fact.data;
  const std::string kind = fact.kind.str();
  // The region, the location and the total read here are those that RunStep::advance puts into the
  // fact.
  if (kind == "advanced")
    return fmt::format("前进至{}，已走{}步。", location_title(registry, d),
                       static_cast<int64_t>(fd::real(d, "total")));
  if (kind == "location_entered") return fmt::format("抵达{}。", location_title(registry, d));
  if (kind == "outside_entered") return fmt::format("进入{}。", region_name(registry, d));
  if (kind == "stage_cleared") return fmt::format("完成{}。", region_name(registry, d));
  const std::string event = name_of(registry, fd::id(d, "event_id"));
  // What remains is an event entered or completed. The pattern is chosen while running, so it
  // needs fmt::runtime to get past the check of format strings at compile time.
  return fmt::format(fmt::runtime(kind == "event_entered" ? "遭遇{}。" : "结束{}。"), event);
}

std::string gains(const GameFact& fact, const ContentRegistry& registry, const GameState&) {
  const Dict& d = fact.data;
  const std::string kind = fact.kind.str();
  const auto quantity = static_cast<int64_t>(fd::real(d, "quantity"));
  // Combining and searching are told before the player test below, so they are written whether or
  // not the fact names the player as its actor.
  if (kind == "combined") return fmt::format("合成{}。", name_of(registry, fd::id(d, "product_id")));
  if (kind == "search_succeeded") {
    std::string label = text_of(d, "tag");
    // Puts the display label in place of the tag; a tag without a label is shown as stored.
    for (const auto& [tag, text] : BuildTags::tag_labels())
      if (tag.str() == label) label = text;
    return ActivityLogFormatter::fact_lead_in(fact, registry) + fmt::format("检索{}。", label);
  }
  if (!is_player(d)) return "";
  if (kind == "reward_offered")
    return fmt::format("待领取奖励：{}×{}。", name_of(registry, fd::id(d, "id")), quantity);
  if (kind == "acquired") {
    const ContentDefinition* definition = registry.find(fd::id(d, "id"));
    // The character itself is acquired at the start of a run, as the first of the starting
    // effects, and that is not worth a line.
    if (!definition || definition->kind == Kind::CHARACTER) return "";
    return fmt::format("{}{}×{}。", definition->kind == Kind::ACTION ? "学会" : "获得",
                       definition->display_name, quantity);
  }
  if (kind == "leveled")
    return fmt::format("你升到了{}级，获得一次天赋抽取机会。", static_cast<int64_t>(fd::real(d, "level")));
  // Gold and experience are left. A gain that rounds to 0 is not mentioned.
  const double amount = fd::real(d, "amount");
  if (!written_above_zero(amount)) return "";
  return ActivityLogFormatter::fact_lead_in(fact, registry) +
         fmt::format("获得{}{}。", ActivityLogFormatter::value(amount),
                     kind == "gold_gained" ? "金币" : "经验");
}

std::string items(const GameFact& fact, const ContentRegistry& registry, const GameState& state) {
  const Dict& d = fact.data;
  const std::string kind = fact.kind.str();
  if (kind == "item_stat_gained") {
    const std::string uid = text_of(d, "uid");
    // This fact is tied to the player through the owner of the instance, not through an actor id,
    // which is why it comes before the is_player test. An item no longer among the instances gives
    // no line.
    for (const InstanceRef& instance : state.instances) {
      if (instance->uid != uid) continue;
      if (instance->owner_id != Id("player")) return "";
      const Id stat = fd::id(d, "stat");
      const double amount = fd::real(d, "amount");
      // The direction is in the word, so the amount is written without its sign: -3 becomes "降低"
      // and "3".
      return ActivityLogFormatter::fact_lead_in(fact, registry) +
             fmt::format("{}的{}{}{}。", name_of(registry, instance->definition_id), stat_label(stat),
                         amount >= 0 ? "增长" : "降低",
                         ActivityLogFormatter::value(std::fabs(amount), stat_unit(stat)));
    }
    return "";
  }
  if (!is_player(d)) return "";
  const auto quantity = static_cast<int64_t>(fd::real(d, "quantity"));
  // A missing "consumed" reads as 1, so the remark that the item was not used up appears just when
  // the fact says 0.
  if (kind == "item_used")
    return fmt::format("使用{}{}。", name_of(registry, fd::id(d, "id")),
                       fd::real(d, "consumed", 1) == 0 ? "，本次未消耗物品" : "");
  if (kind == "item_purchased")
    return fmt::format("购买{}×{}，花费{}金币。", name_of(registry, fd::id(d, "item_id")), quantity,
                       ActivityLogFormatter::value(fd::real(d, "spent")));
  if (kind == "item_sold")
    return fmt::format("出售{}×{}，卖价{}金币。", name_of(registry, fd::id(d, "item_id")), quantity,
                       ActivityLogFormatter::value(fd::real(d, "received")));
  // What is left is equipment_changed, and its flag tells putting on from taking off.
  return fmt::format("{}{}。", fd::flag(d, "equipped") ? "装备" : "卸下", name_of(registry, fd::id(d, "id")));
}

// A reason without wording of its own reads as conditions not met.
std::string idle_reason(const std::string& reason) {
  if (reason == "cooldown") return "冷却中";
  if (reason == "prevented") return "被阻止";
  if (reason == "insufficient_resources") return "资源不足";
  return "条件不足";
}

// Unlike most of the other groups, this one has no player test: the deeds of both sides are
// logged, and actor names whoever is meant.
std::string battle(const GameFact& fact, const ContentRegistry& registry, const GameState& state) {
  const Dict& d = fact.data;
  const std::string kind = fact.kind.str();
  auto actor = [&](const char* key) { return actor_name(fd::id(d, key), registry, state); };
  const std::string enemy = name_of(registry, fd::id(d, "enemy_id"));
  if (kind == "battle_started") return fmt::format("开始与{}战斗。", enemy);
  if (kind == "enemy_phase_changed")
    return fmt::format("{}倒下，{}显现。", name_of(registry, fd::id(d, "previous_id")), enemy);
  if (kind == "battle_ended") {
    // The outcome is stored as a number. One that matches none of the cases gives no line.
    switch (static_cast<BattleOutcome>(static_cast<int>(fd::real(d, "outcome")))) {
      case BattleOutcome::VICTORY:
        return fmt::format("{}{}。", fd::flag(d, "kill") ? "击败" : "战胜", enemy);
      case BattleOutcome::DEFEAT:
        return fmt::format("你在与{}的战斗中战败。", enemy);
      case BattleOutcome::ESCAPED:
        return fmt::format("你逃离了与{}的战斗。", enemy);
      case BattleOutcome::ENEMY_ESCAPED:
        return fmt::format("{}逃走了。", enemy);
      default:
        return "";
    }
  }
  if (kind == "action_used")
    return fmt::format("{}发动{}。", actor("actor_id"), name_of(registry, fd::id(d, "action_id")));
  if (kind == "damage_dealt") {
    const double loss = fd::real(d, "hp_loss");
    // Written as a negation so that a NaN is left out along with zero and negative losses.
    if (!(loss > 0)) return "";
    const std::string target = actor("target_id");
    return ActivityLogFormatter::fact_lead_in(fact, registry) +
           fmt::format("{}{}{}，{}损失{}HP。", actor("actor_id"),
                       fd::flag(d, "critical") ? "暴击命中" : "命中", target, target,
                       ActivityLogFormatter::value(loss));
  }
  if (kind == "damage_resolved") {
    // Of the resolved attacks, just the evaded ones are told here; a hit is told by damage_dealt,
    // which carries the loss.
    if (!fd::flag(d, "evaded")) return "";
    return fmt::format("{}闪避了{}的攻击。", actor("target_id"), actor("actor_id"));
  }
  if (kind == "revived")
    return ActivityLogFormatter::lead_in(registry.find(fd::id(d, "source_id"))) +
           fmt::format("{}复活了，HP恢复至{}，MP恢复至{}。", actor("actor_id"),
                       ActivityLogFormatter::value(fd::real(d, "hp")),
                       ActivityLogFormatter::value(fd::real(d, "mp")));
  // "idled"
  const std::string reason = text_of(d, "reason");
  // An action that stayed idle because the fight was over is no news, as battle_ended already
  // tells the end.
  if (reason == "combat_finished") return "";
  if (reason == "empty_wheel") return "你转动了空盘，未行动。";
  return fmt::format("{}未能发动{}：{}。", actor("actor_id"), name_of(registry, fd::id(d, "landing")),
                     idle_reason(reason));
}

std::string resources(const GameFact& fact, const ContentRegistry& registry, const GameState& state) {
  const Dict& d = fact.data;
  // Payments are told for the player alone, while the recoveries and losses further down name
  // their target, whoever it is.
  if (fact.kind == Id("cost_paid")) {
    if (!is_player(d)) return "";
    const Value* paid = fd::find(d, "paid");
    if (!paid || !paid->is_dict()) return "";
    std::string parts;
    for (const auto& [resource, amount] : paid->as_dict()) {
      // Tested part by part: of the costs 5 and 0.2 just the 5 is written, and if no part is left
      // the whole sentence is dropped.
      if (!amount.is_number() || !written_above_zero(amount.as_real())) continue;
      if (!parts.empty()) parts += "、";
      parts += ActivityLogFormatter::value(amount.as_real()) + resource_text(resource.text());
    }
    if (parts.empty()) return "";
    return ActivityLogFormatter::fact_lead_in(fact, registry) + "支付" + parts + "。";
  }
  const double actual = fd::real(d, "actual");
  if (!written_above_zero(actual)) return "";
  return ActivityLogFormatter::fact_lead_in(fact, registry) +
         fmt::format("{}{}{}{}。", actor_name(fd::id(d, "target_id"), registry, state),
                     fact.kind == Id("resource_recovered") ? "恢复" : "失去",
                     ActivityLogFormatter::value(actual), resource_text(text_of(d, "resource")));
}

std::string stat_gained(const GameFact& fact, const ContentRegistry& registry, const GameState&) {
  if (!is_player(fact.data)) return "";
  const Value* record = fd::find(fact.data, "modifier");
  ValueModifier term;
  // A modifier without a scope is passed over here, as is a record that cannot be read.
  if (!record || ValueModifier::from_record(*record, term) != Err::OK || term.scope.empty()) return "";
  using Op = ValueModifier::Operation;
  // These operations add something, so an amount that rounds to zero is no change: an INCREASE of
  // 0.004 would read "0%". The others go on without this test, since setting a stat to 0 does
  // change it.
  if (term.operation == Op::ADD || term.operation == Op::FINAL_ADD || term.operation == Op::INCREASE) {
    const std::string shown = ActivityLogFormatter::value(
        std::fabs(term.amount), term.operation == Op::INCREASE ? Id("ratio") : stat_unit(term.target));
    if (writes_nothing(shown)) return "";
  }
  return ActivityLogFormatter::fact_lead_in(fact, registry) + "你的" + ActivityLogFormatter::term_text(term) +
         "。";
}

std::string luck(const GameFact& fact, const ContentRegistry&, const GameState&) {
  // A check that is not marked visible must stay hidden from the player, so it leaves no trace in
  // the log.
  if (!fd::flag(fact.data, "check_visible")) return "";
  return fmt::format("幸运检定{}。", fd::flag(fact.data, "success") ? "成功" : "失败");
}

}  // namespace

// Several of these functions handle their last kind without testing for it. A kind added to a list
// therefore needs a branch of its own, or it gets the wording of that last one: in journey, for
// example, that of a finished event.
ActivityLogFormatter::ActivityLogFormatter() {
  add({"advanced", "location_entered", "outside_entered", "stage_cleared", "event_entered",
       "event_completed"},
      journey);
  add({"combined", "search_succeeded", "reward_offered", "acquired", "gold_gained", "experience_gained",
       "leveled"},
      gains);
  add({"item_stat_gained", "item_used", "item_purchased", "item_sold", "equipment_changed"}, items);
  add({"battle_started", "enemy_phase_changed", "battle_ended", "action_used", "damage_dealt",
       "damage_resolved", "revived", "idled"},
      battle);
  add({"cost_paid", "resource_recovered", "resource_lost"}, resources);
  add({"stat_gained"}, stat_gained);
  add({"luck_checked"}, luck);
}

void ActivityLogFormatter::add(std::initializer_list<const char*> kinds, Formatter formatter) {
  for (const char* kind : kinds) formatters_.emplace_back(Id(kind), formatter);
}

std::string ActivityLogFormatter::format_fact(const GameFact& fact, const ContentRegistry& registry,
                                              const GameState& state) const {
  // The first entry with the fact's kind wins, so a kind listed twice would use the earlier
  // function. A kind that is not listed gives no line.
  for (const auto& [kind, formatter] : formatters_)
    if (kind == fact.kind) return formatter(fact, registry, state);
  return "";
}

// A missing source gets a general heading for changed attributes, whereas fact_lead_in gives no
// heading at all when it finds no source.
std::string ActivityLogFormatter::lead_in(const ContentDefinition* source) {
  if (!source) return "属性变化：";
  if (source->kind == Kind::TALENT) return source->display_name + "天赋触发：";
  return source->display_name + "：";
}

std::string ActivityLogFormatter::fact_lead_in(const GameFact& fact, const ContentRegistry& registry) {
  // The direct source goes before the reward's origin. A source id that the registry does not know
  // does not end the search; the origin is still tried.
  if (!fact.source_definition_id.empty())
    if (const ContentDefinition* source = registry.find(fact.source_definition_id)) return lead_in(source);
  const Id origin = fd::id(fact.data, "reward_origin");
  if (!origin.empty())
    if (const ContentDefinition* source = registry.find(origin)) return lead_in(source);
  return "";
}

std::string ActivityLogFormatter::value(double amount, Id unit) {
  // NaN is shown as infinity. Both must leave before the cast below, because converting them to an
  // integer is undefined.
  if (std::isnan(amount)) amount = std::numeric_limits<double>::infinity();
  if (std::isinf(amount)) return NumberFormat::number(amount);
  const bool ratio = unit == Id("ratio");
  // A ratio is scaled before rounding, and halves go to the even neighbour: 0.125 becomes 12.5 and
  // is written "12%", while 0.375 becomes 37.5 and is written "38%".
  const double whole = std::nearbyint(ratio ? amount * 100 : amount);  // ties to even
  return fmt::format("{}{}", static_cast<int64_t>(whole == 0 ? 0 : whole), ratio ? "%" : "");
}

std::string ActivityLogFormatter::term_text(const ValueModifier& term) {
  std::string words;
  // Words are put before the label in the order of the scope's entries. An unknown damage type, a
  // false normal_attack or another key adds no word.
  for (const auto& [key, scoped] : term.scope) {
    if (key == Id("damage_type") && scoped.is_string()) {
      const std::string& type = scoped.as_string();
      words += type == "physical" ? "物理" : type == "magical" ? "魔法" : type == "true" ? "真实" : "";
    } else if (key == Id("normal_attack") && scoped.is_bool() && scoped.as_bool()) {
      words += "普攻";
    }
  }
  const std::string label = words + stat_label(term.target);
  const Id unit = stat_unit(term.target);
  // Just the plus has to be supplied, since a negative amount brings its own minus: 0.25 as an
  // INCREASE ends in "+25%", -0.25 in "-25%".
  const std::string sign = term.amount >= 0 ? "+" : "";
  using Op = ValueModifier::Operation;
  switch (term.operation) {
    case Op::INCREASE:
      return label + "增幅" + sign + value(term.amount, Id("ratio"));
    case Op::FACTOR:
      // A multiplier reads with its decimals: ×1.25, not a rounded ×1.
      return label + "倍率×" + NumberFormat::factor(term.amount);
    case Op::OVERRIDE:
      return label + "设为" + value(term.amount, unit);
    // The remaining operations read as plain additions in the stat's own unit.
    default:
      return label + sign + value(term.amount, unit);
  }
}

namespace {
// A stat missing before counts as 0. The test for equality comes first because infinity minus
// infinity is NaN, which would look like a change; a NaN that still arises is returned as
// infinity, so it is shown.
double change_of(const StatMap& before, Id stat, double after) {
  const double* old = before.find(stat);
  const double previous = old ? *old : 0.0;
  if (previous == after) return 0.0;  // equal infinities too
  const double change = after - previous;
  return std::isnan(change) ? std::numeric_limits<double>::infinity() : change;
}
}  // namespace

std::string ActivityLogFormatter::attributes(const StatMap& before, const StatMap& after,
                                             const ContentDefinition* source) {
  std::string parts;
  // The loop follows the stats in after, so one found just in before is not mentioned.
  for (const auto& [stat, amount] : after) {
    const double change = change_of(before, stat, amount);
    // Drops the tiny differences that calculation with reals leaves behind.
    if (std::fabs(change) < 0.00001) continue;
    // A change too small to write is left out.
    const std::string written = value(std::fabs(change), stat_unit(stat));
    if (writes_nothing(written)) continue;
    if (!parts.empty()) parts += "，";
    // The direction comes from the signed change and the number from its size: from 10 to 7 reads
    // "降低3".
    parts += stat_label(stat) + (change > 0 ? "增长" : "降低") + written;
  }
  // With no part left there is no sentence, not even the heading.
  return parts.empty() ? "" : lead_in(source) + "你的" + parts + "。";
}

}  // namespace wf
