/*
 * Composes the texts, icons and yes-or-no answers that a journey view needs from loosely typed
 * dictionaries. Small readers at the top turn a missing key or a wrong type into an empty or
 * fallback value, so the code below them seldom checks for presence. Descriptions are gathered as
 * lists of lines, with details asked from the session where the dictionary lacks them, and joined
 * at the very end. The reward texts share one builder of spoil lines and differ in whether the
 * summary is still pending. Nothing here changes the session or the snapshot.
 */
#include "presentation/journey_display.h"


#include <array>
#include <cmath>
#include <utility>

#include "battle/battle_state.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_definition.h"
#include "model/records/value_modifier.h"
#include "model/values/build_tags.h"
#include "model/values/numeric.h"
#include "platform/printf_format.h"
#include "presentation/number_format.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;
using Category = ActionDefinition::Category;
using Operation = ValueModifier::Operation;

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> TAG_ICONS{{
    {"travel", "mountain"},
    {"martial", "blades"},
    {"magic", "star"},
    {"guard", "shield"},
    {"evasion", "wind"},
    {"critical", "eye"},
    {"blood", "blood"},
    {"echo", "echo"},
    {"rotation", "hourglass"},
    {"knowledge", "book"},
    {"trade", "coin"},
    {"artifact", "ring"},
    {"luck", "dice"},
    {"curse", "moon"},
}};

// The position is the quality, 0 to 5, so reordering the colors changes what each quality shows.
constexpr std::array<std::string_view, 6> QUALITY_COLORS{"#524935", "#4d6343", "#685379",
                                                         "#997135", "#976443", "#7d2821"};

// A missing key gives one shared nil Value, which lets callers test the type without a null check.
// The reference is otherwise into dict and lives no longer than it.
const Value& at(const Dict& dict, const char* key) {
  static const Value NIL;
  const Value* found = dict.find(key);
  return found ? *found : NIL;
}
std::string text(const Dict& dict, const char* key) {
  const Value& value = at(dict, key);
  return value.is_string() ? value.as_string() : std::string();
}
double real(const Dict& dict, const char* key) {
  const Value& value = at(dict, key);
  return value.is_number() ? value.as_real() : 0.0;
}
int64_t whole(const Dict& dict, const char* key, int64_t fallback = 0) {
  const Value& value = at(dict, key);
  if (value.is_int()) return value.as_int();
  // Infinities and NaN have no whole number and take the fallback, as a missing key does.
  if (value.is_real() && std::isfinite(value.as_real())) return Numeric::whole(value.as_real());
  return fallback;
}
const Dict& dict(const Dict& parent, const char* key) {
  static const Dict EMPTY;
  const Value& value = at(parent, key);
  return value.is_dict() ? value.as_dict() : EMPTY;
}
std::vector<std::string> strings(const Value& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const Value& each : value.as_array())
    if (each.is_string()) out.push_back(each.as_string());
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    // The test is on the text so far, not on the position, so empty parts at the front leave no
    // separator behind: "", "a" gives "a". An empty part further on does keep its separators,
    // which description uses for a blank line.
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

std::string cost_label(const std::string& resource) {
  if (resource == "hp") return "HP";
  if (resource == "mp") return "MP";
  if (resource == "gold") return "G";
  if (resource == "draw_chances") return "抽卡机会";
  return resource;
}

bool is_kind(const Dict& details, Kind kind) {
  // The fallback of -1 keeps a missing kind from passing for the enumerator with value 0.
  return whole(details, "kind", -1) == static_cast<int64_t>(kind);
}

std::string name_of(const SessionQueries& session, Id id) {
  std::string name = text(session.content_details(id), "name");
  return name.empty() ? id.str() : name;
}

}  // namespace

std::string JourneyDisplay::number(double value) {
  return NumberFormat::number(value);
}

std::string JourneyDisplay::value(double amount, std::string_view unit) {
  // A ratio is stored as a share, so 0.25 is formatted as 25 with a percent sign. A unit not named
  // here is shown as a bare number.
  if (unit == "ratio") return number(amount * 100.0) + "%";
  if (unit == "rate") return NumberFormat::rate(amount);
  if (unit == "switch") return amount > 0 ? "是" : "否";
  return number(amount);
}

std::string JourneyDisplay::cost_text(const Dict& action) {
  std::vector<std::string> parts;
  for (const auto& [resource, amount] : dict(action, "costs")) {
    // Written as a negation so that NaN is skipped along with zero and negative costs. When
    // nothing is left the text says that the action is free.
    if (!amount.is_number() || !(amount.as_real() > 0)) continue;
    parts.push_back(number(amount.as_real()) + cost_label(resource.text()));
  }
  return parts.empty() ? "无消耗" : join(parts, "  ");
}

std::string JourneyDisplay::category_text(int64_t category) {
  return category == static_cast<int64_t>(Category::AUXILIARY) ? "被动行动" : "主动行动";
}

std::string JourneyDisplay::tag_text(const Array& tags) {
  std::vector<std::string> labels;
  for (const Value& tag : tags)
    if (tag.is_string()) labels.push_back(BuildTags::label(tag.as_id()));
  return labels.empty() ? "无归类" : join(labels, " ");
}

std::string_view JourneyDisplay::quality_color(int64_t quality) {
  // The check comes before the index because the quality is taken from data; an empty view means
  // no color.
  if (quality < 0 || quality >= static_cast<int64_t>(QUALITY_COLORS.size())) return {};
  return QUALITY_COLORS[quality];
}

std::string_view JourneyDisplay::tag_icon(std::string_view tag) {
  for (const auto& [name, icon] : TAG_ICONS)
    if (name == tag) return icon;
  return {};
}

// The first source that fits wins: an explicit path, then the icon of an action's category, then
// that of the kind, then the first tag's, and last the compass. An action whose category is
// outside the table falls through to its tags. Only the first tag is looked at, so "trade" in
// second place does not bring the coin.
JourneyDisplay::IconKey JourneyDisplay::content_icon(const Dict& details) {
  using Source = IconKey::Source;
  std::string path = text(details, "icon");
  if (!path.empty()) return {Source::PATH, path};
  if (is_kind(details, Kind::ACTION)) {
    // Indexed by the category's number, so the order must follow the Category enumerators:
    // category 2 gives "shield".
    static constexpr std::array<const char*, 5> CATEGORY_ICONS{"blades", "star", "shield", "wind", "leaf"};
    int64_t category = whole(details, "action_category", -1);
    if (category >= 0 && category < static_cast<int64_t>(CATEGORY_ICONS.size()))
      return {Source::ICON, CATEGORY_ICONS[category]};
  }
  if (is_kind(details, Kind::EQUIPMENT)) return {Source::ITEM, "sword"};
  if (is_kind(details, Kind::CONSUMABLE)) return {Source::ITEM, "vial"};
  if (is_kind(details, Kind::CHARACTER)) return {Source::ICON, "portrait"};
  std::vector<std::string> tags = strings(at(details, "tags"));
  std::string_view icon = tags.empty() ? std::string_view() : tag_icon(tags.front());
  return {Source::ICON, icon.empty() ? "compass" : std::string(icon)};
}

std::string JourneyDisplay::description(const Dict& details, const SessionQueries& session) {
  std::vector<std::string> lines{text(details, "name")};
  const Id id = Id(text(details, "id"));
  // A talent's quality is stamped beside the text as a seal, not written into it.
  if (is_kind(details, Kind::TALENT)) {
    const Value& tags = at(details, "tags");
    lines.push_back(tag_text(tags.is_array() ? tags.as_array() : Array()));
  }
  if (is_kind(details, Kind::ACTION)) {
    // For an action the figures and effects come from the session, so an "effects" entry in
    // details is not read; the other kinds use that entry.
    Dict info = session.action_info(id);
    lines.push_back(category_text(whole(info, "category")));
    lines.push_back(wf::printf_format("占量 %d   权重 %s   MP %s   冷却 %d转", whole(info, "capacity"),
                                 number(real(info, "weight")), number(real(info, "mp_cost")),
                                 whole(info, "cooldown")));
    // strings copies the texts out, so the temporary Value may end before the loop starts, and the
    // lines can be moved.
    for (std::string& line : strings(Value(session.action_effects(id)))) lines.push_back(std::move(line));
  } else {
    for (std::string& line : strings(at(details, "effects"))) lines.push_back(std::move(line));
  }
  const std::string learned = text(details, "learned_action");
  // The learned action's whole description, with its own possession note, goes in as a single
  // entry. The recursion ends at content that names no learned action.
  if (!learned.empty()) lines.push_back(description(session.content_details(Id(learned)), session));
  std::vector<std::string> formulas = strings(at(details, "combination_formulas"));
  if (!formulas.empty()) {
    // The empty entry becomes a blank line above the formulas once the lines are joined.
    lines.push_back("");
    lines.insert(lines.end(), formulas.begin(), formulas.end());
  }
  return with_possession_note(std::move(lines), details);
}

std::vector<std::string> JourneyDisplay::item_effects(const Dict& details, const Dict& entry) {
  std::vector<std::string> lines = strings(at(details, "effects"));
  double enhancement = real(entry, "enhancement");
  // An enhancement of 0.15 is shown as 15 with a plus and a percent sign. For a negative one the
  // sign is left to number, and zero adds no line.
  if (is_kind(details, Kind::EQUIPMENT) && enhancement != 0)
    lines.push_back(
        wf::printf_format("此装备增幅%s%s%%", enhancement > 0 ? "+" : "", number(enhancement * 100.0)));
  return lines;
}

std::string JourneyDisplay::item_description(const Dict& details, const Dict& entry,
                                             const SessionQueries& session) {
  // The grade is stamped beside the text as a seal, as a talent's quality is.
  Dict shown = details;
  // The effects are replaced in a copy, so the caller's details stay as they were, and description
  // then lays out the item like any other content.
  Array effects;
  for (std::string& line : item_effects(details, entry)) effects.push_back(std::move(line));
  shown.set("effects", std::move(effects));
  return description(shown, session);
}

std::string JourneyDisplay::enemy_action_description(const Dict& details, const SessionQueries& session,
                                                     Id enemy_id, bool passive) {
  // Asked for this enemy and action together, so the cost and effects are those the session gives
  // for that pair and not the ones in details.
  Dict info = session.enemy_action_info(enemy_id, Id(text(details, "id")));
  std::vector<std::string> lines{text(details, "name"), passive ? "被动行动" : "主动行动"};
  if (!passive) lines.push_back("MP " + number(real(info, "mp_cost")));
  for (std::string& line : strings(at(info, "effects"))) lines.push_back(std::move(line));
  return with_possession_note(std::move(lines), details);
}

// Takes the lines by value because it adds to them. The note must come last, so callers finish
// their own lines first.
std::string JourneyDisplay::with_possession_note(std::vector<std::string> lines, const Dict& details) {
  std::string note = text(details, "possession_note");
  if (!note.empty()) lines.push_back(std::move(note));
  return join(lines, "\n");
}

bool JourneyDisplay::battle_running(const Dict& snapshot) {
  // Without a battle the phase reads as -1, which keeps it from matching an enumerator with value
  // 0. Other phases, such as a finished battle, count as not running.
  int64_t phase = whole(dict(snapshot, "battle"), "phase", -1);
  return phase == static_cast<int64_t>(BattleState::Phase::READY) ||
         phase == static_cast<int64_t>(BattleState::Phase::RESOLVING);
}

bool JourneyDisplay::battle_pending(const Dict& snapshot) {
  const Value& confirmed = at(snapshot, "pending_battle_confirmed");
  // A missing or mistyped confirmation counts as not confirmed, so the named battle stays pending.
  return !text(snapshot, "pending_battle").empty() && !(confirmed.is_bool() && confirmed.as_bool());
}

bool JourneyDisplay::courtyard_previewing(const Dict& snapshot) {
  const Value& previewing = at(dict(snapshot, "courtyard"), "previewing");
  return previewing.is_bool() && previewing.as_bool();
}

bool JourneyDisplay::merchant_open(const Dict& snapshot) {
  // Merchant data may still be in the snapshot during a battle; the battle takes precedence.
  return !dict(snapshot, "merchant").empty() && !battle_running(snapshot);
}

namespace {

bool pending_summary(const Dict& summary) {
  const Value& pending = at(summary, "pending");
  return pending.is_bool() && pending.as_bool();
}

// The spoils of a summary, a line per kind: gold and experience, items, growth.
std::vector<std::string> spoil_lines(const Dict& summary, const SessionQueries& session) {
  std::vector<std::string> lines;
  std::vector<std::string> proceeds;
  if (real(summary, "gold") > 0) proceeds.push_back(JourneyDisplay::number(real(summary, "gold")) + "金币");
  if (real(summary, "experience") > 0)
    proceeds.push_back(JourneyDisplay::number(real(summary, "experience")) + "经验");
  if (!proceeds.empty()) lines.push_back(wf::printf_format("战利品：%s。", join(proceeds, "、")));

  std::vector<std::string> items;
  const Value& received = at(summary, "received");
  // Entries that are not dictionaries are skipped, here and in the growth list, and a kind with
  // nothing to tell adds no line at all.
  if (received.is_array()) {
    for (const Value& entry : received.as_array()) {
      if (!entry.is_dict()) continue;
      items.push_back(wf::printf_format("%s ×%d", name_of(session, Id(text(entry.as_dict(), "id"))),
                                   whole(entry.as_dict(), "quantity")));
    }
  }
  if (!items.empty()) lines.push_back(wf::printf_format("战利品：%s。", join(items, "、")));

  std::vector<std::string> growth;
  const Value& grown = at(summary, "growth");
  if (grown.is_array()) {
    const Dict labels = session.stat_labels();
    const Dict units = session.stat_units();
    for (const Value& entry : grown.as_array()) {
      if (!entry.is_dict()) continue;
      const Dict& row = entry.as_dict();
      const std::string stat = text(row, "stat");
      std::string label = text(labels, stat.c_str());
      // A stat without a label shows its own id, and one without a unit is formatted as points.
      if (label.empty()) label = stat;
      std::string unit = text(units, stat.c_str());
      if (unit.empty()) unit = "points";
      ValueModifier modifier;
      const Value* record = row.find("modifier");
      // A row whose modifier is missing or fails to read ends in the last branch and shows its own
      // "amount"; a factor or an override shows the modifier's amount instead.
      bool has_modifier = record && ValueModifier::from_record(*record, modifier) == Err::OK;
      if (has_modifier && modifier.operation == Operation::FACTOR) {
        // A factor read as a whole number would be wrong (x1.5 is not x2).
        growth.push_back(label + " ×" + NumberFormat::factor(modifier.amount));
      } else if (has_modifier && modifier.operation == Operation::OVERRIDE) {
        growth.push_back(label + " =" + JourneyDisplay::value(modifier.amount, unit));
      } else {
        // An increase is a share of the stat, so its unit becomes "ratio" whatever the stat's own
        // unit is: 0.2 reads as 20 with a percent sign.
        if (has_modifier && modifier.operation == Operation::INCREASE) {
          label += "增幅";
          unit = "ratio";
        }
        double amount = real(row, "amount");
        growth.push_back(label + (amount >= 0 ? "+" : "") + JourneyDisplay::value(amount, unit));
      }
    }
  }
  if (!growth.empty()) lines.push_back(wf::printf_format("通关奖励：%s。", join(growth, "、")));
  return lines;
}

}  // namespace

std::string RewardSummaryText::compose(const std::string& body, const Dict& summary,
                                       const SessionQueries& session) {
  // The counterpart of received: this one speaks only while the summary is pending, that one only
  // afterwards, and each returns the body untouched in the other's case. For one summary at most
  // one of them adds the spoils.
  if (summary.empty() || !pending_summary(summary)) return body;
  std::vector<std::string> lines{
      !body.empty() ? body : wf::printf_format("你击败了%s。", name_of(session, Id(text(summary, "enemy_id"))))};
  for (std::string& line : spoil_lines(summary, session)) lines.push_back(std::move(line));
  return join(lines, "\n");
}

std::string RewardSummaryText::received(const std::string& body, const Dict& summary,
                                        const SessionQueries& session) {
  if (summary.empty() || pending_summary(summary)) return body;
  std::vector<std::string> spoils = spoil_lines(summary, session);
  // Without spoils the sentence about taking them would stand alone, so the body is returned as it
  // is.
  if (spoils.empty()) return body;
  std::vector<std::string> lines{"你收下了战利品。"};
  for (std::string& line : spoils) lines.push_back(std::move(line));
  const std::string told = join(lines, "\n");
  return body.empty() ? told : body + "\n\n" + told;
}

}  // namespace wf
