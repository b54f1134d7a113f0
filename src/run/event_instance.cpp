#include "run/event_instance.h"

#include "model/values/numeric.h"
#include "platform/record.h"

namespace wf {

Value EventInstance::to_record() const {
  Dict record;
  record.reserve(17);
  record.append("uid", uid);
  record.append("source_uid", source_uid);
  record.append("definition_id", definition_id);
  record.append("node", node);
  record.append("combat", combat);
  record.append("traded", traded);
  record.append("entered", entered);
  record.append("waiting_battle", waiting_battle);
  record.append("waiting_draw", waiting_draw);
  record.append("pending_choice", pending_choice);
  record.append("progress", progress);
  record.append("choice_history", id_array(choice_history));
  record.append("last_payment", last_payment);
  record.append("last_progress_payment", last_progress_payment);
  record.append("reward_luck_success", reward_luck_success);
  record.append("reward_multiplier", reward_multiplier);
  record.append("outcome_multiplier", outcome_multiplier);
  return record;
}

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
  out = std::move(event);
  return Err::OK;
}

}  // namespace wf
