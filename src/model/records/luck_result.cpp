/*
 * Turns a luck check into fact data for listeners and into a record that can be read back. The
 * texts of the keys link to_record and from_record, so a field renamed or added in one must change
 * in the other as well.
 */
#include "model/records/luck_result.h"

#include "model/values/numeric.h"
#include "platform/record.h"

namespace wf {

Dict LuckResult::to_fact_data(Id actor, Id key) const {
  return {{"actor_id", actor},
          {"key", key},
          {"probability", probability},
          {"single_probability", single_probability},
          {"choices", choices},
          {"required_successes", required_successes},
          {"success", success},
          {"luck", luck},
          {"outcome_multiplier", outcome_multiplier}};
}

Value LuckResult::to_record() const {
  return Dict{{"success", success},
              {"luck", luck},
              {"luck_guaranteed", luck_guaranteed},
              {"probability", probability},
              {"single_probability", single_probability},
              {"choices", choices},
              {"required_successes", required_successes},
              {"outcome_multiplier", outcome_multiplier}};
}

// Reads into a local result and assigns it only when the reader reports no error, so out keeps its
// old contents on failure. The error is tested once, after the last field, so nothing read before
// that test may be used. Real numbers pass through Numeric::normalized; integers and booleans are
// taken as read.
Err LuckResult::from_record(const Value& record, LuckResult& out) {
  RecordReader reader(record);
  LuckResult read;
  read.success = reader.boolean("success");
  read.luck = Numeric::normalized(reader.real("luck"));
  read.luck_guaranteed = reader.boolean("luck_guaranteed");
  read.probability = Numeric::normalized(reader.real("probability"));
  read.single_probability = Numeric::normalized(reader.real("single_probability"));
  read.choices = reader.integer("choices");
  read.required_successes = reader.integer("required_successes");
  read.outcome_multiplier = Numeric::normalized(reader.real("outcome_multiplier"));
  if (!reader.ok()) return reader.error();
  out = read;
  return Err::OK;
}

}  // namespace wf
