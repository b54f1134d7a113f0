#include "session/save_schema.h"

namespace wf {

std::vector<std::string> SaveSchema::validate(const Value& checkpoint, const ContentRegistry&) {
  auto version = [&](const char* key) -> const Value* {
    return checkpoint.is_dict() ? checkpoint.as_dict().find(key) : nullptr;
  };
  const Value* schema = version("schema_version");
  const Value* revision = version("content_revision");
  const bool supported = schema && schema->is_int() && schema->as_int() == SCHEMA_VERSION && revision &&
                         revision->is_int() && revision->as_int() >= OLDEST_CONTENT_REVISION &&
                         revision->as_int() <= CONTENT_REVISION;
  if (!supported) return {"Unsupported save/content version; migration required"};
  return {};
}

}  // namespace wf
