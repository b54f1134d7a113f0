#include "model/values/stat_map.h"

#include "model/values/numeric.h"
#include "platform/value_builder.h"

namespace wf {

Value StatMap::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

Err StatMap::from_record(const Value& record, StatMap& out) {
  if (!record.is_dict()) return Err::INVALID_DATA;
  StatMap result;
  for (const auto& [key, value] : record.as_dict()) {
    if (!key.is_string() || !value.is_number()) return Err::INVALID_DATA;
    result.set(Id(key.as_string()), Numeric::normalized(value.as_real()));
  }
  out = std::move(result);
  return Err::OK;
}

}  // namespace wf
