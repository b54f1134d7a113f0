/*
 * Keeps one icon slot per status uid in step with the latest list of statuses. show_statuses
 * stores the records, drops slots whose uid is gone, makes or updates the others and puts them in
 * list order. The details are not built then: each slot holds a callback that looks its record up
 * in records_ when the text is asked for. The session is kept as a bare pointer for that, so it
 * must outlive the strip's use of it.
 */
#include "components/status_strip.h"

#include <algorithm>

#include "components/icon_slot.h"
#include "components/record_fields.h"
#include "model/values/game_clock.h"
#include "platform/printf_format.h"
#include "session/game_session.h"
#include "shell/screen_navigator.h"
#include "toolkit/scene_tree.h"

namespace wf {
namespace {

using Unit = GameClock::Unit;

bool has_category(const Dict& status, std::string_view category) {
  const Array& categories = fields::array(status, "categories");
  return std::any_of(categories.begin(), categories.end(),
                     [&](const Value& c) { return c.is_string() && c.as_string() == category; });
}

std::string duration_line(const Dict& status) {
  const int64_t clock = fields::whole(status, "clock");
  const int64_t remaining = fields::whole(status, "remaining");
  // A status bound to the run ignores its remaining count. One bound to the battle does so only at
  // 1; at 2 it falls through to the counted form.
  if (clock == int64_t(Unit::RUN)) return "持续至本局结束";
  if (clock == int64_t(Unit::BATTLE) && remaining == 1) return "持续至战斗结束";
  // A clock outside the table gives an empty word instead of an index out of range, and the count
  // then stands without a unit.
  const std::string_view word = clock >= 0 && clock < int64_t(StatusStrip::CLOCK_UNITS.size())
                                    ? StatusStrip::CLOCK_UNITS[size_t(clock)]
                                    : "";
  return printf_format("剩余 %d%s", remaining, std::string(word));
}

}  // namespace

StatusStrip::StatusStrip(std::string name) : HBoxContainer(std::move(name)) {
  add_constant_override("separation", 4);
  set_mouse_filter(ui::MouseFilter::IGNORE);  // only the slots take the pointer
  set_visible(false);
}

IconSlot* StatusStrip::slot(const std::string& uid) const {
  auto it = slots_.find(uid);
  return it == slots_.end() ? nullptr : it->second;
}

// Walks the children, not slots_, so the uids come in the order shown on screen.
std::vector<std::string> StatusStrip::uids() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < child_count(); ++i)
    for (const auto& [uid, slot] : slots_)
      if (slot == child(i)) out.push_back(uid);
  return out;
}

void StatusStrip::show_statuses(const Array& statuses, GameSession& session, ScreenNavigator* navigation) {
  session_ = &session;
  navigation_ = navigation;
  // The former records are kept for the comparison below. The clear is needed because a moved-from
  // vector has no promised content.
  std::vector<std::pair<std::string, Dict>> old = std::move(records_);
  records_.clear();
  for (const Value& status : statuses) {
    if (!status.is_dict()) continue;
    const std::string uid = fields::text(status.as_dict(), "uid");
    // The uid keys both slots_ and the lookups, so a record without one is dropped, and of two
    // with the same uid the first stays.
    if (uid.empty() ||
        std::any_of(records_.begin(), records_.end(), [&](const auto& r) { return r.first == uid; }))
      continue;
    records_.emplace_back(uid, status.as_dict());
  }
  const auto find = [](const std::vector<std::pair<std::string, Dict>>& in, const std::string& uid) {
    auto it = std::find_if(in.begin(), in.end(), [&](const auto& r) { return r.first == uid; });
    return it == in.end() ? nullptr : &it->second;
  };
  for (auto it = slots_.begin(); it != slots_.end();) {
    if (find(records_, it->first)) {
      ++it;
      continue;
    }
    IconSlot* gone = it->second;
    // Details open for this slot would otherwise stay on screen after it has gone.
    if ((gone->is_hovered() || gone->has_focus()) && navigation_) navigation_->hide_details();
    std::unique_ptr<ui::Node> removed = remove_child(gone);
    // The slot may be removed while one of its own events is running, so its release is put off.
    // The shared_ptr lets the lambda be copied, which a captured unique_ptr would not. Without a
    // tree the slot is freed at the end of this pass.
    if (tree()) tree()->call_deferred([freed = std::shared_ptr<ui::Node>(std::move(removed))] {});
    it = slots_.erase(it);
  }
  for (size_t index = 0; index < records_.size(); ++index) {
    const auto& [uid, record] = records_[index];
    // A reference into the map: an unknown uid is entered as null, and the new slot is written
    // straight into its entry.
    IconSlot*& slot = slots_[uid];
    const bool fresh = slot == nullptr;
    if (fresh) {
      slot = make_child<IconSlot>("Status_" + uid);
      slot->set_custom_minimum_size({SLOT_SIZE, SLOT_SIZE});
      slot->inspect_on_press = true;
    }
    // The icon is worked out again only when id or source_id changed. A new remaining count needs
    // no call here, since the text is read from records_ on demand.
    const Dict* before = find(old, uid);
    if (fresh || !before || fields::text(*before, "id") != fields::text(record, "id") ||
        fields::text(*before, "source_id") != fields::text(record, "source_id"))
      configure_slot(*slot, uid, record);
    // Places before index are already right. If a and c remain and the list says c, a, then c
    // moves to 0 and a is found in place at 1.
    if (child(index) != slot) move_child(slot, index);
  }
  set_visible(!slots_.empty());
}

void StatusStrip::configure_slot(IconSlot& slot, const std::string& uid, const Dict& record) {
  // Captures the uid and not the record, because the next show_statuses replaces records_.
  slot.configure_lazy(
      IconSlot::picture(navigation_, status_icon(record)), [this, uid] { return status_text(uid); },
      navigation_);
}

// The first source that yields something wins: the status's own icon, then the first matching
// category in CATEGORY_ICONS, then the icon of its source, and last a general one for harmful or
// other statuses.
JourneyDisplay::IconKey StatusStrip::status_icon(const Dict& status) const {
  using Source = JourneyDisplay::IconKey::Source;
  const std::string id = fields::text(status, "id");
  if (session_ && !id.empty()) {
    const std::string own = fields::text(session_->content_details(Id(id)), "icon");
    if (!own.empty()) return {Source::PATH, own};
  }
  for (const auto& [category, icon] : CATEGORY_ICONS)
    if (has_category(status, category)) return {Source::ICON, std::string(icon)};
  const std::string source = fields::text(status, "source_id");
  if (session_ && !source.empty()) return JourneyDisplay::content_icon(session_->content_details(Id(source)));
  const bool negative = has_category(status, "debuff") || has_category(status, "negative") ||
                        has_category(status, "temporary_debuff");
  return {Source::ICON, negative ? "moon" : "leaf"};
}

std::string StatusStrip::status_text(const std::string& uid) const {
  auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.first == uid; });
  // The uid may have left the list since the callback was made; the text is then empty.
  if (it == records_.end() || !session_) return {};
  const Dict& record = it->second;
  const Dict details = session_->status_details(record);
  const std::string name = fields::text(details, "name");
  std::vector<std::string> lines{name};
  for (const Value& line : fields::array(details, "effects"))
    if (line.is_string()) lines.push_back(line.as_string());
  lines.push_back(duration_line(record));
  if (const int64_t charges = fields::whole(record, "charges"); charges > 0)
    lines.push_back(printf_format("剩余 %d次", charges));
  const std::string source = fields::text(details, "source");
  // A source named like the status itself would just repeat the first line.
  if (!source.empty() && source != name) lines.push_back("来源  " + source);
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace wf
