/*
 * Turns the run's event state into a record and back. One template writes the fields to either
 * output, so both give the same layout, while reading fills a local state and checks it before the
 * caller's state is replaced. Choices become shared records whether they are appended or loaded,
 * so every write can rely on that.
 */
#include "run/event_state.h"

#include <string_view>
#include <unordered_set>

#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// Checks types only: each key a string, each value an integer. An empty dict passes.
bool counts(const Dict& values) {
  for (const auto& [key, value] : values)
    if (!key.is_string() || !value.is_int()) return false;
  return true;
}

}  // namespace

std::shared_ptr<EventInstance> EventState::find(const std::string& uid) const {
  for (const auto& instance : instances)
    if (instance->uid == uid) return instance;
  return nullptr;
}

void EventState::add_choice(Dict choice) {
  Value record(std::move(choice));
  record.share();
  choices.push_back(std::move(record));
}

Value EventState::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void EventState::write(Out& out) const {
  // The 11 is the number of keys that follow, so adding or dropping a field must change it, and
  // from_record must read the same keys.
  out.dict(11);
  out.list("slots", slots);
  out.key("instances");
  out.array(instances.size());
  for (const auto& instance : instances) instance->write(out);
  out.end();
  out.field("active_uid", active_uid);
  out.field("entry_selected", entry_selected);
  out.list("waiting", waiting);
  out.field("flags", flags);
  out.field("chains", chains);
  out.field("completed", written_completed_.of(completed));
  out.field("experienced", written_experienced_.of(experienced));
  out.field("offered", written_offered_.of(offered));
  out.field("choices", written_choices_.of(choices));
  out.end();
}

template void EventState::write(ValueWriter&) const;
template void EventState::write(ValueBuilder&) const;

Err EventState::from_record(const Value& record, EventState& out) {
  RecordReader r(record);
  EventState state;
  const Array& slots = r.array("slots");
  const Array& instances = r.array("instances");
  state.active_uid = r.string("active_uid");
  state.entry_selected = r.boolean("entry_selected");
  const Value& waiting = r.value("waiting");
  state.flags = r.dict("flags");
  state.chains = r.dict("chains");
  state.completed = r.dict("completed");
  state.experienced = r.dict("experienced");
  state.offered = r.dict("offered");
  state.choices = r.array("choices");
  // Asked once after all the reads, so a bad field surfaces here. A list of 4 or 6 slots is
  // refused before the loop below indexes the fixed array of 5.
  if (!r.ok() || slots.size() != SLOT_COUNT || !read_string_list(waiting, state.waiting))
    return Err::INVALID_DATA;
  if (!counts(state.completed) || !counts(state.experienced) || !counts(state.offered))
    return Err::INVALID_DATA;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].is_string()) return Err::INVALID_DATA;
    state.slots[i] = slots[i].as_string();
  }
  // These three texts are required; further keys in a choice are kept as they came.
  for (const Value& choice : state.choices) {
    const Dict* entry = choice.is_dict() ? &choice.as_dict() : nullptr;
    if (!entry) return Err::INVALID_DATA;
    for (const char* key : {"event_id", "node", "choice"}) {
      const Value* text = entry->find(key);
      if (!text || !text->is_string()) return Err::INVALID_DATA;
    }
  }
  for (Value& choice : state.choices) choice.share();
  // The views point into uids held by heap instances, so moving a shared_ptr into the list leaves
  // them valid.
  std::unordered_set<std::string_view> uids;  // one record per uid
  uids.reserve(instances.size());
  state.instances.reserve(instances.size());
  for (const Value& instance_record : instances) {
    auto instance = std::make_shared<EventInstance>();
    if (EventInstance::from_record(instance_record, *instance) != Err::OK) return Err::INVALID_DATA;
    if (!uids.insert(instance->uid).second) return Err::INVALID_DATA;
    state.instances.push_back(std::move(instance));
  }
  // Reached only when everything passed: an earlier return leaves out untouched.
  out = std::move(state);
  return Err::OK;
}

}  // namespace wf
