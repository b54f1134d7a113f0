/*
 * Handles NaN for Numeric::stored(): a failed debug check, otherwise 0.
 */
#include "model/values/numeric.h"

#include "platform/check.h"

namespace wf {

double Numeric::stored_nan() {
  WF_DEBUG_CHECK(false, "A term or growth amount computed as NaN");
  return 0.0;
}

}  // namespace wf
