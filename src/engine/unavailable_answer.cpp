/*
 * Turns a raised check into an answer dictionary and recognises such a dictionary again.
 */
#include "engine/unavailable_answer.h"

#include "platform/check.h"
#include "platform/err.h"

namespace wf {

Dict unavailable_answer(const CheckFailure& failure, Id subject) {
  const Id named = failure.definition_id().empty() ? subject : failure.definition_id();
  return Dict{{"error", static_cast<int64_t>(Err::UNAVAILABLE)},
              {"message", std::string(failure.what())},
              {"definition_id", named.str()}};
}

Array unavailable_list(const CheckFailure& failure, Id subject) {
  return Array{unavailable_answer(failure, subject)};
}

bool is_unavailable_answer(const Value& answer) {
  if (!answer.is_dict()) return false;
  const Value* error = answer.as_dict().find("error");
  // The type is tested before as_int() reads the value. The definition_id key need only be
  // present, whatever it holds, so an UNAVAILABLE error without that key does not count.
  return error && error->is_int() && error->as_int() == static_cast<int64_t>(Err::UNAVAILABLE) &&
         answer.as_dict().find("definition_id");
}

}  // namespace wf
