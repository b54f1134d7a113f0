// What a preview, an estimate, the engine's view or a session query answers
// when a content hook raised a check inside it: "unavailable", the check's
// message and the definition whose hook raised it (else the one asked about).
// Whatever asked only read the run, so the run is as it was.
#pragma once

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CheckFailure;

// {"error": the ordinal of Err::UNAVAILABLE, "message", "definition_id"}.
Dict unavailable_answer(const CheckFailure& failure, Id subject = Id());
// The answer where a list is asked for: a list of that one record.
Array unavailable_list(const CheckFailure& failure, Id subject = Id());
bool is_unavailable_answer(const Value& answer);

}  // namespace wf
