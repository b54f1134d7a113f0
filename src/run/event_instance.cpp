/*
 * Turns an event instance into a record and back. ValueWriter and ValueBuilder share one template,
 * so both outputs have the same keys in the same order. Reading fills a separate instance and
 * hands it over only once the whole record has passed.
 */
#include "run/event_instance.h"

#include "model/values/numeric.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {

Value EventInstance::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void EventInstance::write(Out& out) const {
  // The 17 is the number of entries written before end(), the list included. A new field has to
  // raise it, and has to be read in from_record too.
  out.dict(17);
  out.field("uid", uid);
  out.field("source_uid", source_uid);
  out.field("definition_id", definition_id);
  out.field("node", node);
  out.field("combat", combat);
  out.field("traded", traded);
  out.field("entered", entered);
  out.field("waiting_battle", waiting_battle);
  out.field("waiting_draw", waiting_draw);
  out.field("pending_choice", pending_choice);
  out.field("progress", progress);
  out.list("choice_history", choice_history);
  out.field("last_payment", last_payment);
  out.field("last_progress_payment", last_progress_payment);
  out.field("reward_luck_success", reward_luck_success);
  out.field("reward_multiplier", reward_multiplier);
  out.field("outcome_multiplier", outcome_multiplier);
  out.end();
}

// The template's body is in this source file, so other files can link only to the two
// instantiations named here; a further output type needs its own line.
template void EventInstance::write(ValueWriter&) const;
template void EventInstance::write(ValueBuilder&) const;

Err EventInstance::from_record(const Value& record, EventInstance& out) {
  RecordReader r(record);
  EventInstance event;
  event.uid = r.string("uid");
  event.source_uid = r.string("source_uid");
  event.definition_id = r.id("definition_id");
  event.node = r.id("node");
  event.combat = r.boolean("combat");
  event.traded = r.boolean("traded");
  event.entered = r.boolean("entered");
  event.waiting_battle = r.boolean("waiting_battle");
  event.waiting_draw = r.boolean("waiting_draw");
  event.pending_choice = r.id("pending_choice");
  event.progress = r.dict("progress");
  // Only fetched here: read_id_list converts it below, after the reader has reported no error.
  const Value& history = r.value("choice_history");
  event.last_payment = r.dict("last_payment");
  const Array& progress_payments = r.array("last_progress_payment");
  event.reward_luck_success = r.boolean("reward_luck_success");
  event.reward_multiplier = Numeric::normalized(r.real("reward_multiplier"));
  event.outcome_multiplier = Numeric::normalized(r.real("outcome_multiplier"));
  if (!r.ok() || !read_id_list(history, event.choice_history)) return Err::INVALID_DATA;
  for (const Value& payment : progress_payments)
    if (!payment.is_dict()) return Err::INVALID_DATA;
  event.last_progress_payment = progress_payments;
  // Nothing before this touches out, so a refused record leaves the caller's instance as it was.
  out = std::move(event);
  return Err::OK;
}

}  // namespace wf
