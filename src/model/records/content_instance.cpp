/*
 * Implements copying, merging of stat terms, the frozen view of progress and the record form of an
 * instance. Writing goes through one field list whichever output is used, and from_record reads
 * the same keys back, so a field added to one side has to be added to the other. The revision ties
 * the rest together: accumulate renews it, and refrozen_progress trusts its held value for as long
 * as the number stands.
 */
#include "model/records/content_instance.h"

#include <bit>

#include "engine/game_state.h"
#include "model/values/calculation_rules.h"
#include "platform/check.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {

// Fills a dict aside and moves it over at the end, so a non-string key or non-numeric value leaves
// out untouched. Integers are accepted and become reals: 3 is stored as 3.0.
bool ContentInstance::read_real_dict(const Dict& in, Dict& out) {
  Dict reals;
  for (const auto& [key, value] : in) {
    if (!key.is_string() || !value.is_number()) return false;
    reals.set(key, value.as_real());
  }
  out = std::move(reals);
  return true;
}

bool ContentInstance::read_terms(const Array& in, std::vector<ValueModifier>& out) {
  std::vector<ValueModifier> terms;
  terms.reserve(in.size());
  for (const Value& record : in) {
    ValueModifier term;
    if (ValueModifier::from_record(record, term) != Err::OK) return false;
    terms.push_back(std::move(term));
  }
  out = std::move(terms);
  return true;
}

void ContentInstance::accumulate(const ValueModifier& term) {
  // Renewed ahead of the search because both ways out, merging and appending, change what readers
  // of the terms see.
  revision.renew();
  for (ValueModifier& existing : accumulated) {
    if (existing.target == term.target && existing.operation == term.operation &&
        existing.pool == term.pool && existing.key == term.key && existing.scope == term.scope) {
      existing.accumulate(term.amount, CalculationRules::standard().profile(term.target));
      return;
    }
  }
  accumulated.push_back(term.copy());
}

ContentInstance ContentInstance::copy() const {
  ContentInstance result;
  copy_into(result);
  return result;
}

// Serial, revision, watcher and the cached progress stay behind, so the copy has an identity of
// its own. Progress is assigned here without renewing result's revision, another reason result has
// to be fresh.
void ContentInstance::copy_into(ContentInstance& result) const {
  result.enhancement = enhancement;
  result.location = location;
  result.uid = uid;
  result.definition_id = definition_id;
  result.order = order;
  result.owner_id = owner_id;
  result.progress = progress;
  result.equipped = equipped;
  result.quantity = quantity;
  result.permanent_action = permanent_action;
  result.action_sources = action_sources;
  result.item_growth = item_growth;
  for (const ValueModifier& term : accumulated) result.accumulated.push_back(term.copy());
}

const Frozen<Dict>& ContentInstance::refrozen_progress() const {
  Frozen<Dict>& held = progress_cache_.value;
  // Every write of the progress renews the revision: while it stands, the
  // value made or found the same at it stands too, uncompared.
  if (progress_cache_.revision == revision.value()) {
    // With verify_holdings on, the shortcut is proved by a bitwise comparison; a write to progress
    // that bypassed edit_progress() stops here instead of serving a stale value.
    WF_CHECK(!GameState::verify_holdings ||
                 (held.has_value() ? same_bits(held.get(), progress) : progress.empty()),
             "The progress of %s changed under an unchanged revision", uid);
    return held;
  }
  if (progress.empty()) {
    if (held.has_value()) held = Frozen<Dict>();  // empty progress needs no allocation
  } else if (!held.has_value() || !same_bits(held.get(), progress)) {
    // A value nobody else holds is seen by none: refilled in place, not made anew.
    if (held.sole())
      held.sole_value() = progress;
    else
      held = Frozen<Dict>(progress);
  }
  // Recorded also when the comparison found no difference, so a revision renewed for another
  // reason, such as accumulate, costs one comparison and not one per call.
  progress_cache_.revision = revision.value();
  return held;
}

Value ContentInstance::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void ContentInstance::write(Out& out) const {
  // FIELDS announces the entry count before the entries are written; it must equal the 13 that
  // write_fields emits.
  out.dict(FIELDS);
  write_fields(out);
  out.end();
}

template <class Out>
void ContentInstance::write_fields(Out& out) const {
  out.field("enhancement", enhancement);
  out.field("location", static_cast<int64_t>(location));
  out.field("uid", uid);
  out.field("definition_id", definition_id);
  out.field("order", order);
  out.field("owner_id", owner_id);
  out.field("progress", progress);
  out.field("equipped", equipped);
  out.field("quantity", quantity);
  out.field("permanent_action", permanent_action);
  out.list("action_sources", action_sources);
  out.field("item_growth", item_growth);
  out.records("accumulated", accumulated);
}

// The template bodies are visible only here, so another output type needs its own instantiation in
// this list or its callers fail to link.
template void ContentInstance::write(ValueWriter&) const;
template void ContentInstance::write(ValueBuilder&) const;
template void ContentInstance::write_fields(ValueWriter&) const;
template void ContentInstance::write_fields(ValueBuilder&) const;

Err ContentInstance::from_record(const Value& record, ContentInstance& out) {
  RecordReader r(record);
  ContentInstance instance;
  instance.enhancement = r.real("enhancement");
  instance.location = r.enumeration<Location>("location", LOCATION_COUNT);
  instance.uid = r.string("uid");
  instance.definition_id = r.id("definition_id");
  instance.order = r.integer("order");
  instance.owner_id = r.id("owner_id");
  instance.progress = r.dict("progress");
  instance.equipped = r.boolean("equipped");
  instance.quantity = r.integer("quantity");
  instance.permanent_action = r.boolean("permanent_action");
  bool ok = read_string_list(r.value("action_sources"), instance.action_sources);
  // The reader stands left of && so that it runs even when an earlier one failed; ok only gathers
  // the outcome.
  ok = read_real_dict(r.dict("item_growth"), instance.item_growth) && ok;
  ok = read_terms(r.array("accumulated"), instance.accumulated) && ok;
  // Nothing reaches out before this check, so a failed read leaves the caller's instance as it
  // was.
  if (!r.ok() || !ok) return Err::INVALID_DATA;
  out = std::move(instance);
  return Err::OK;
}

}  // namespace wf
